/*
 * Builds the numbered name tables of tokenised scripts: the variable, define and sound lists come
 * from definition files, and the keyword maps are copied from ScriptTokens. Each accepted line of
 * a definition file gives one name. An index therefore counts accepted lines, not file lines, and
 * skipped lines shift nothing.
 */
#include "script/ScriptSymbols.h"

#include "script/ScriptText.h"
#include "script/ScriptTokens.h"

namespace quarvane {

// CR LF counts as one break. "a\r\nb" gives "a","b"; "a\n\nb" gives "a","","b"; empty input gives
// no lines at all.
std::vector<Bytes> pySplitLines(ByteView bytes) {
    std::vector<Bytes> lines;
    Bytes current;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        switch (b) {
            case 0x0D:
                if (i + 1 < bytes.size() && bytes[i + 1] == 0x0A) ++i;
                [[fallthrough]];
            case 0x0A: case 0x0B: case 0x0C: case 0x1C: case 0x1D: case 0x1E: case 0x85:
                lines.push_back(std::move(current));
                current.clear();
                break;
            default:
                current.push_back(b);
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::vector<Bytes> ScriptSymbols::definitionNames(ByteView file) {
    std::vector<Bytes> names;
    for (const Bytes& line : pySplitLines(file)) {
        std::size_t i = 0;
        while (i < line.size() && isScriptSpace(line[i])) ++i;
        // Latin-1 letters may continue a name but cannot start one, so a line such as "#x" or "9a"
        // gives no name.
        if (i == line.size() || !(isAsciiLetter(line[i]) || line[i] == '_')) continue;
        std::size_t end = i;
        while (end < line.size() && isWordByte(line[end])) ++end;
        names.emplace_back(line.begin() + static_cast<std::ptrdiff_t>(i), line.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return names;
}

ScriptSymbols::ScriptSymbols(std::vector<Bytes> variables_, std::vector<Bytes> defines_, std::vector<Bytes> sounds_)
    : variables(std::move(variables_)), defines(std::move(defines_)), sounds(std::move(sounds_)) {
    // emplace keeps the first row for a repeated key.
    for (const auto& row : ScriptTokens::statements()) statements.emplace(row.byte, Bytes(row.name.begin(), row.name.end()));
    for (const auto& row : ScriptTokens::functions()) functions.emplace(row.id, Bytes(row.name.begin(), row.name.end()));
}

namespace {
std::vector<Bytes> readDefinitionFile(const GameFolder& game, const char* name) {
    return ScriptSymbols::definitionNames(game.read(std::string("SCRIPT/") + name));
}
}  // namespace

// Delegating first fills the keyword maps; the three lists it left empty are then replaced.
ScriptSymbols::ScriptSymbols(const GameFolder& game) : ScriptSymbols() {
    variables = readDefinitionFile(game, "VARS.DEF");
    defines = readDefinitionFile(game, "DEFINES.DEF");
    sounds = readDefinitionFile(game, "SOUNDS.DEF");
    auto more = readDefinitionFile(game, "SOUNDS2.DEF");
    // SOUNDS2 names continue the numbering after the last SOUNDS name.
    sounds.insert(sounds.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace quarvane
