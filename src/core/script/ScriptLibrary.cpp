#include "script/ScriptLibrary.h"

#include "script/ScriptLexer.h"
#include "script/ScriptText.h"

namespace quarvane {

ScriptLibrary::ScriptLibrary(GameFolder game) : game_(std::move(game)) {
    const ScriptDetokenizer detokenizer{ScriptSymbols(game_)};
    // The names come from the folder's listing as they are on disk: each file is read by its own
    // path, without looking its name up again.
    const std::vector<std::string> files = game_.list("SCRIPT", "SCP");
    const auto where = game_.resolve("SCRIPT");
    // When SCRIPT does not resolve, the folder's own url joined with SCRIPT is used.
    const std::filesystem::path folder = where ? *where : game_.url() / "SCRIPT";
    for (const std::string& file : files) {
        const Bytes bytes = GameFolder(folder / file).read("");
        const auto dot = file.rfind('.');
        // Only the extension changes: "GAME.SCP" gives "GAME.scr". With no dot, rfind gives npos
        // and the whole name is kept.
        const std::string name = file.substr(0, dot) + ".scr";
        scripts_.push_back(std::make_shared<const DecodedScript>(detokenizer.decode(bytes, name)));
    }
    // Names that differ only in case collide in the map, and the later one in listing order wins.
    for (const auto& script : scripts_) byName_.insert_or_assign(scriptLower(script->name), script);
}

std::shared_ptr<const DecodedScript> ScriptLibrary::script(std::string_view named) const {
    const auto it = byName_.find(scriptLower(named));
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> ScriptLibrary::levelScripts(std::string_view level) const {
    const Bytes bytes = game_.read("SCRIPT/" + scriptUpper(level) + ".LVL");
    std::vector<std::string> names;
    std::size_t start = 0;
    // Letting i reach size() also ends the last line when the file has no trailing newline.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n') continue;
        ByteView piece = ByteView(bytes).subspan(start, i - start);
        start = i + 1;
        for (std::size_t k = 0; k + 1 < piece.size(); ++k) {
            if (piece[k] == '/' && piece[k + 1] == '/') {
                piece = piece.first(k);
                break;
            }
        }
        std::string text = latin1String(pyStrip(piece));
        const std::string lower = scriptLower(text);
        if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".scr") == 0) names.push_back(std::move(text));
    }
    return names;
}

}  // namespace quarvane
