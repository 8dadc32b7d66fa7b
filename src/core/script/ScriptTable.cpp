/*
 * Parses one literal data line into a ScriptTable. The angle brackets and white space around the
 * line are dropped, and an optional name before '=' is split off. The rest is cut at white space,
 * parentheses and commas into integer or text values, where quoted text may hold separators.
 */
#include "script/ScriptTable.h"

#include <algorithm>

#include "script/ScriptDefs.h"
#include "script/ScriptParser.h"
#include "script/ScriptText.h"

namespace quarvane {

namespace {
bool isSeparator(std::uint8_t b) { return isScriptSpace(b) || b == '(' || b == ')' || b == ','; }
}  // namespace

void ScriptParser::table(const Line& line, std::vector<ScriptTable>& tables) {
    ByteView content = pyStrip(line.text);
    while (!content.empty() && content.front() == '<') content = content.subspan(1);
    while (!content.empty() && content.back() == '>') content = content.first(content.size() - 1);
    content = pyStrip(content);

    ScriptTable table;
    table.line = line.no;
    const std::size_t n = content.size();
    std::size_t w = 0;
    while (w < n && !isScriptSpace(content[w])) ++w;
    std::size_t start = 0;
    std::size_t afterSpace = w;
    while (afterSpace < n && isScriptSpace(content[afterSpace])) ++afterSpace;
    // Name form "NAME = ...": the first word, at least one space, then '='. "SPEED = 4" gives name
    // SPEED, with values starting after the '='. A line whose first word holds no '=' keeps no
    // name and reads every word, the first included, as a value.
    if (w > 0 && afterSpace > w && afterSpace < n && content[afterSpace] == '=') {
        table.name = latin1String(content.first(w));
        start = afterSpace + 1;
    } else {
        const ByteView word = content.first(w);
        const auto last = std::find(word.rbegin(), word.rend(), std::uint8_t{'='});
        // Position of the last '=' in the first word. For "A=B=3" the reverse distance is 4, so at
        // is 3: the name is "A=B" and the values start at "3". The check at >= 1 keeps the name
        // non-empty.
        const std::size_t at = last == word.rend() ? 0 : static_cast<std::size_t>(word.rend() - last) - 1;
        if (last != word.rend() && at >= 1) {
            table.name = latin1String(content.first(at));
            start = at + 1;
        }
    }

    std::size_t i = start;
    while (i < n) {
        const std::uint8_t b = content[i];
        if (isSeparator(b)) {
            ++i;
            continue;
        }
        if (b == '"') {
            // A closing quote ends the text even past separators: "\"a b\", 3" gives text "a b"
            // and integer 3.
            const auto close = std::find(content.begin() + static_cast<std::ptrdiff_t>(i) + 1, content.end(), std::uint8_t{'"'});
            if (close != content.end()) {
                const std::size_t c = static_cast<std::size_t>(close - content.begin());
                table.values.push_back(ScriptValue::ofStr(latin1String(content.subspan(i + 1, c - i - 1))));
                i = c + 1;
                continue;
            }
        }
        std::size_t end = i;
        while (end < n && !isSeparator(content[end])) ++end;
        const ByteView word = content.subspan(i, end - i);
        const std::string text = latin1String(word);
        if (const auto value = pyInt(text)) {
            table.values.push_back(ScriptValue::ofInt(*value));
        } else if (word.front() == '"') {
            // An unpartnered quote: the word loses its first and last byte; a lone quote is empty text.
            table.values.push_back(ScriptValue::ofStr(word.size() < 2 ? std::string() : latin1String(word.subspan(1, word.size() - 2))));
        } else {
            table.values.push_back(ScriptValue::ofStr(text));
        }
        i = end;
    }
    tables.push_back(std::move(table));
}

}  // namespace quarvane
