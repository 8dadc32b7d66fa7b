#include "formats/GameData.h"

#include <fstream>
#include <map>
#include <optional>
#include <system_error>

#include "formats/Latin1Case.h"
#include "formats/MD5.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// Entry names of one folder, holding the name as the disk has it. They are keyed folded to lower
// case, as GameFolder compares names, so that the check finds exactly the entries the engine reads;
// for the table's paths, all in capitals, that is the same as keying the names by their capitals.
using NameMap = std::map<std::string, std::string>;

NameMap nameMap(const fs::path& folder) {
    NameMap names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return {};
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return {};
        std::string name = it->path().filename().string();
        names.emplace(latin1LowerCased(name), name);  // the first of two same-case names keeps the key
    }
    if (ec) return {};
    return names;
}

// Walks a table path through the cached listings; absent when a piece is not in its folder.
std::optional<fs::path> locate(const fs::path& root, std::string_view path, std::map<std::string, NameMap>& cache) {
    fs::path current = root;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string piece = latin1LowerCased(path.substr(pos, slash - pos));
        pos = slash + 1;
        if (piece.empty()) continue;
        auto [cached, fresh] = cache.try_emplace(current.string());
        if (fresh) cached->second = nameMap(current);
        auto match = cached->second.find(piece);
        if (match == cached->second.end()) return std::nullopt;
        current /= match->second;
    }
    return current;
}

struct Head {
    std::int64_t length;
    Bytes bytes;
};

// The file's length and its first bytes; absent when it is not a readable file. Only regular
// files are opened, so a folder, pipe or device under a known name cannot block or mislead.
std::optional<Head> readHead(const fs::path& location) {
    std::error_code ec;
    if (!fs::is_regular_file(location, ec) || ec) return std::nullopt;
    std::ifstream in(location, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (!in || end < 0) return std::nullopt;
    in.seekg(0, std::ios::beg);
    if (!in) return std::nullopt;
    Head head{static_cast<std::int64_t>(end), Bytes(GameData::prefixLength)};
    in.read(reinterpret_cast<char*>(head.bytes.data()), static_cast<std::streamsize>(head.bytes.size()));
    if (in.bad()) return std::nullopt;
    head.bytes.resize(static_cast<std::size_t>(in.gcount()));
    // Nothing read from a file that has bytes is a failed read. An empty file reads as empty: a file
    // of the release may be empty, and its row (size 0, the digest of no bytes) must still match.
    if (head.bytes.empty() && head.length != 0) return std::nullopt;
    return head;
}

std::string part(const std::vector<std::string>& paths, std::string_view word) {
    std::string text = std::to_string(paths.size()) + " " + std::string(word) + " (";
    for (std::size_t i = 0; i < paths.size() && i < 5; ++i) text += (i ? ", " : "") + paths[i];
    if (paths.size() > 5) text += ", ...";
    return text + ")";
}

}  // namespace

std::string GameDataReport::summary() const {
    if (!tableBuiltIn)
        return "game data: not checked: no table of the known release " + std::string(GameData::knownRelease) +
               " is built in";
    if (missing.empty() && unknown.empty()) return "game data: recognised as " + std::string(GameData::knownRelease);
    std::string text = "game data: not " + std::string(GameData::knownRelease) + ": ";
    if (!missing.empty()) text += part(missing, "missing");
    if (!unknown.empty()) text += (missing.empty() ? "" : ", ") + part(unknown, "unknown");
    return text;
}

std::vector<std::string> GameDataReport::lines() const {
    std::vector<std::string> out{summary()};
    for (const auto& path : missing) out.push_back("  missing: " + path);
    for (const auto& path : unknown) out.push_back("  unknown: " + path);
    return out;
}

GameDataReport GameData::check(const GameFolder& game) { return check(game, KnownData::files()); }

GameDataReport GameData::check(const GameFolder& game, std::span<const KnownFile> table) {
    GameDataReport report;
    if (table.empty()) {
        report.tableBuiltIn = false;
        return report;
    }
    std::map<std::string, NameMap> listings;
    for (const KnownFile& row : table) {
        const std::string path(row.path);
        const auto location = locate(game.url(), row.path, listings);
        if (!location) {
            report.missing.push_back(path);
            continue;
        }
        const auto head = readHead(*location);
        if (!head || head->length != row.size || MD5::hex(head->bytes) != row.md5) report.unknown.push_back(path);
    }
    return report;
}

}  // namespace quarvane
