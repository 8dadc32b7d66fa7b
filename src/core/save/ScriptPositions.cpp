// The block starts of a script file, found by hand: the game's numbering needs a look-behind for
// digits before ":", which std::regex lacks.
#include "save/ScriptPositions.h"

#include <algorithm>
#include <optional>

namespace quarvane {

namespace {

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Word characters of Unicode matching on Latin-1 text: letters, digits and "_"; of the upper half
// the letters only (0xD7 and 0xF7 are the multiplication and division signs).
bool isWordByte(std::uint8_t c) {
    if (c < 0x80) {
        const auto lower = static_cast<std::uint8_t>(c | 0x20);
        return isDigit(c) || c == '_' || (lower >= 'a' && lower <= 'z');
    }
    return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// Where a double-quoted string or a "//" comment that starts at `i` ends; none when none starts
// there (a quote without a closing one starts no string).
std::optional<std::size_t> skippedEnd(ByteView text, std::size_t i) {
    const std::size_t n = text.size();
    if (text[i] == '"') {
        const auto close = std::find(text.begin() + static_cast<std::ptrdiff_t>(i) + 1, text.end(), '"');
        if (close == text.end()) return std::nullopt;
        return static_cast<std::size_t>(close - text.begin()) + 1;
    }
    if (text[i] == '/' && i + 1 < n && text[i + 1] == '/') {
        const auto lineEnd = std::find(text.begin() + static_cast<std::ptrdiff_t>(i) + 2, text.end(), '\n');
        return static_cast<std::size_t>(lineEnd - text.begin());
    }
    return std::nullopt;
}

std::size_t skipBlanks(ByteView text, std::size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i;
}

std::size_t skipWord(ByteView text, std::size_t i) {
    while (i < text.size() && isWordByte(text[i])) ++i;
    return i;
}

}  // namespace

std::vector<ScriptBlockStart> scriptBlockStarts(ByteView text) {
    std::vector<ScriptBlockStart> starts;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (const auto end = skippedEnd(text, i)) {
            i = *end;
            continue;
        }
        const std::uint8_t c = text[i];
        const bool label = c == ':' && (i == 0 || !isDigit(text[i - 1])) && (i + 1 == n || !isDigit(text[i + 1]));
        if (c == '[' || c == '{' || label) {
            const std::size_t word = skipBlanks(text, i + 1);
            const std::size_t end = skipWord(text, word);
            // A routine block needs its name: "{" alone opens a nested body.
            if (c != '{' || end > word) {
                starts.push_back({static_cast<std::int64_t>(i), c == '[', latin1ToUtf8(text.subspan(word, end - word))});
                i = end;
                continue;
            }
        }
        ++i;
    }
    return starts;
}

std::vector<std::string> scriptBlockNames(ByteView text) {
    std::vector<std::string> names;
    for (ScriptBlockStart& start : scriptBlockStarts(text))
        names.push_back(start.name.empty() ? "#" + std::to_string(names.size()) : std::move(start.name));
    return names;
}

SaveWrite::Nesting blockNestingIn(ByteView text, const std::vector<ScriptBlockStart>& starts, std::int64_t block,
                                  std::int64_t pc) {
    if (block < 1 || block > static_cast<std::int64_t>(starts.size())) return {};
    const ScriptBlockStart& start = starts[static_cast<std::size_t>(block - 1)];
    const std::int64_t end = std::min(pc, static_cast<std::int64_t>(text.size()));
    const ByteView segment = clampedRange(text, start.offset, std::max(end, start.offset));
    // Braces inside strings and comments do not count; the segment may cut one in half, and
    // then what is left of it is no string or comment.
    std::int64_t depth = start.timeline ? 1 : 0;
    for (std::size_t i = 0; i < segment.size();) {
        if (const auto skipped = skippedEnd(segment, i)) {
            i = *skipped;
            continue;
        }
        if (segment[i] == '{') ++depth;
        if (segment[i] == '}') --depth;
        ++i;
    }
    return {std::max<std::int64_t>(depth, 1), start.timeline};
}

std::optional<Bytes> readScriptFile(const GameFolder& game, std::string_view script) {
    try {
        return game.read("SCRIPT/" + std::string(script));
    } catch (const FormatError&) {
        return std::nullopt;  // not found
    } catch (const FileReadError&) {
        return std::nullopt;  // a folder, or unreadable
    }
}

std::vector<std::string> scriptBlocks(std::string_view script, const GameFolder& in) {
    const std::optional<Bytes> text = readScriptFile(in, script);
    return text ? scriptBlockNames(*text) : std::vector<std::string>{};
}

SaveWrite::Nesting SaveWrite::blockNesting(const GameFolder& game, std::string_view script, std::int64_t block,
                                           std::int64_t pc) {
    const std::optional<Bytes> text = readScriptFile(game, script);
    if (!text) return {};
    return blockNestingIn(*text, scriptBlockStarts(*text), block, pc);
}

std::optional<std::string> Proc::blockName(const GameFolder& in) const {
    const std::vector<std::string> names = scriptBlocks(script(), in);
    if (block < 1 || block > static_cast<std::int64_t>(names.size())) return std::nullopt;
    return names[static_cast<std::size_t>(block - 1)];
}

}  // namespace quarvane
