/*
 * Finds, reads and lists entries of the user's game folder. Each name is matched against the live
 * folder listing, ignoring case. resolveIn walks a '/'-separated path one name at a time, and
 * resolve, locate, read, parse, list, isValid, initgame and gamedat all go through it. Nothing is
 * cached, so every name in a path costs one directory listing. A path that is not found throws
 * FormatError in locate, and a failed read throws FileReadError in readAt; list and the lookups
 * return empty instead.
 */
#include "formats/GameFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "formats/Latin1Case.h"

namespace quarvane {

namespace fs = std::filesystem;

std::string displayPath(const fs::path& location) {
    std::string text = location.generic_string();
    // generic_string always separates with '/', so "game/ROOMS" is shown as "game\ROOMS".
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

namespace {

// Names of a folder in the platform's listing order; nothing when it cannot be listed.
std::optional<std::vector<std::string>> listing(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    std::vector<std::string> names;
    // increment(ec) reports errors through ec instead of throwing. A listing that fails part way
    // gives nothing at all rather than a partial list.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    if (ec) return std::nullopt;
    return names;
}

std::optional<fs::path> resolveIn(const fs::path& start, std::string_view path) {
    fs::path current = start;
    std::size_t pos = 0;
    // The `<=` lets the text after the last slash be handled. An empty piece, from a leading,
    // doubled or trailing slash, is skipped, so "ROOMS//A.CAM/" resolves like "ROOMS/A.CAM", and
    // an empty path resolves to start itself.
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view piece = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (piece.empty()) continue;
        auto names = listing(current);
        if (!names) return std::nullopt;
        // When two entries fold to the same name, the first in listing order is the one taken.
        auto match = std::find_if(names->begin(), names->end(),
                                  [&](const std::string& name) { return namesEqualIgnoringCase(name, piece); });
        if (match == names->end()) return std::nullopt;
        current /= *match;
    }
    return current;
}

std::string extensionOf(std::string_view name) {
    const auto dot = name.rfind('.');
    // "A.B.CAM" gives "CAM", while "README" and "FILE." both give an empty extension.
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

}  // namespace

bool namesEqualIgnoringCase(std::string_view a, std::string_view b) { return latin1LowerCased(a) == latin1LowerCased(b); }

std::optional<fs::path> GameFolder::resolve(std::string_view path) const { return resolveIn(url_, path); }

Bytes GameFolder::read(std::string_view path) const { return readAt(locate(path)); }

fs::path GameFolder::locate(std::string_view path) const {
    auto location = resolve(path);
    if (!location) throw FormatError(std::string(path) + " not found in " + displayPath(url_));
    return *location;
}

Bytes GameFolder::readAt(const fs::path& location) {
    const std::string shown = displayPath(location);
    std::error_code ec;
    // An error while checking counts as not a folder; opening the file then decides.
    if (fs::is_directory(location, ec)) throw FileReadError("could not read " + shown + ": it is a folder");
    std::ifstream in(location, std::ios::binary);
    if (!in) throw FileReadError("could not read " + shown + ": " + std::strerror(errno));
    Bytes data;
    const auto size = fs::file_size(location, ec);
    // The size is only used to reserve space; when it cannot be read, the loop still reads the
    // whole file.
    if (!ec) data.reserve(static_cast<std::size_t>(size));
    // istream::read turns the stream buffer's own exceptions into badbit; reading through
    // istreambuf_iterator would let them escape as std::ios_base::failure.
    std::vector<char> buffer(std::size_t{1} << 16);
    // A short last chunk makes read fail but still sets gcount, so those bytes are appended; the
    // loop ends once gcount is 0.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        data.insert(data.end(), buffer.begin(), buffer.begin() + in.gcount());
    if (in.bad()) throw FileReadError("could not read " + shown);
    return data;
}

std::vector<std::string> GameFolder::list(std::string_view folder, std::optional<std::string_view> ext) const {
    auto location = resolve(folder);
    if (!location) return {};
    auto names = listing(*location);
    if (!names) return {};
    std::vector<std::string> kept;
    for (auto& name : *names) {
        // A name without a dot never matches an extension. An empty ext keeps the names that end
        // in a dot.
        if (!ext || (name.find('.') != std::string::npos && namesEqualIgnoringCase(extensionOf(name), *ext)))
            kept.push_back(std::move(name));
    }
    // Plain code-point order: for UTF-8 text this is the order of the bytes as unsigned values.
    std::sort(kept.begin(), kept.end(), [](const std::string& x, const std::string& y) {
        // Comparing as unsigned puts bytes of 0x80 and above after ASCII, whether or not char is
        // signed.
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
    });
    return kept;
}

std::optional<GameFolder> GameFolder::find(const fs::path& in) {
    // Depth 1 is `in` itself, depth 2 its subfolders, and depth 3 the subfolders of those.
    constexpr int levels = 3;
    std::vector<fs::path> level{in};
    for (int depth = 1; depth <= levels && !level.empty(); ++depth) {
        for (const fs::path& folder : level) {
            GameFolder candidate(folder);
            if (candidate.isValid()) return candidate;
        }
        // The last level is checked but not listed.
        if (depth == levels) break;
        std::vector<fs::path> next;
        for (const fs::path& folder : level) {
            std::error_code ec;
            fs::directory_iterator it(folder, ec);
            std::vector<fs::path> subfolders;
            for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                if (name.empty() || name.front() == '.') continue;
                std::error_code kind;
                if (it->is_directory(kind) && !kind) subfolders.push_back(it->path());
            }
            // A folder that cannot be listed (or fails part way) contributes nothing.
            if (!ec) next.insert(next.end(), subfolders.begin(), subfolders.end());
        }
        level = std::move(next);
    }
    return std::nullopt;
}

std::optional<GameFolder> GameFolder::fromEnvironment() {
    const char* value = std::getenv("QUARVANE_DATA");
    // An empty value counts the same as an unset one.
    if (value == nullptr || *value == '\0') return std::nullopt;
    fs::path p(value);
    if (p.is_relative()) {
        std::error_code ec;
        auto cwd = fs::current_path(ec);
        // If the working directory cannot be read, the path stays relative.
        if (!ec) p = cwd / p;
    }
    // The folder is not checked here; callers use isValid.
    return GameFolder(p);
}

// Both names must resolve, but neither is checked for being a file or a folder.
bool GameFolder::isValid() const { return resolve("QUARVANE.EXE").has_value() && resolve("ROOMS").has_value(); }

std::optional<fs::path> GameFolder::initgame() const { return resolve("INITGAME"); }

std::optional<fs::path> GameFolder::gamedat() const {
    // A relative game folder is taken from the working directory, as `resolve` takes it, so that
    // "game" or "." still has a parent to look in.
    std::error_code ec;
    // If absolute fails, the path is used as given.
    fs::path normal = fs::absolute(url_, ec);
    if (ec) normal = url_;
    normal = normal.lexically_normal();
    // A trailing separator leaves an empty last component; drop it before taking the parent.
    if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
    // GAMEDAT is matched ignoring case, like any other name.
    return resolveIn(normal.parent_path(), "GAMEDAT");
}

}  // namespace quarvane
