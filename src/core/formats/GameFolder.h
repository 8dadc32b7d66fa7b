#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Bytes.h"
#include "formats/FormatError.h"

namespace quarvane {

// A location as shown to the user or the log: its path with every '/' turned into '\'.
std::string displayPath(const std::filesystem::path& location);

// Runs `parse`, a reader of the bytes of `file`; a FormatError it throws comes out naming the
// file: its display path, ": " and the fault.
template <typename Parse>
auto namingFile(const std::filesystem::path& file, Parse&& parse) -> decltype(parse()) {
    try {
        return parse();
    } catch (const FormatError& error) {
        throw FormatError(displayPath(file) + ": " + error.what());
    }
}

// Case-insensitive equality of two names (ASCII and the Latin-1 letters), as the game's
// file system compared them.
bool namesEqualIgnoringCase(std::string_view a, std::string_view b);

// The user's copy of the game's data folder. A plain value: it holds no cache and no open files,
// and every operation looks at the disk anew.
class GameFolder {
public:
    explicit GameFolder(std::filesystem::path url) : url_(std::move(url)) {}

    const std::filesystem::path& url() const { return url_; }

    // Finds an entry by a relative path of '/'-separated names, matching each name against the real
    // folder listing ignoring case. Only names taken from a listing are ever appended, so no path
    // ("..", an absolute path, "C:") can leave the game folder.
    std::optional<std::filesystem::path> resolve(std::string_view path) const;
    // Reads a whole file; a path that does not resolve throws FormatError
    // "<path> not found in <displayPath>". A folder, or a file that cannot be read, throws
    // FileReadError.
    Bytes read(std::string_view path) const;
    // Reads a file as `read` does and hands its bytes to `parse`; a FormatError of `parse` comes
    // out naming the file (see namingFile).
    template <typename Parse>
    auto parse(std::string_view path, Parse&& parse) const -> decltype(parse(std::declval<Bytes>())) {
        const std::filesystem::path file = locate(path);
        Bytes bytes = readAt(file);
        return namingFile(file, [&] { return parse(std::move(bytes)); });
    }
    // Names in a folder (optionally only those with the extension, ignoring case), sorted by code point.
    std::vector<std::string> list(std::string_view folder, std::optional<std::string_view> ext = std::nullopt) const;

    // The game folder in or below a folder the user chose: breadth first over the chosen folder,
    // its subfolders and theirs, in the file system's listing order; the first folder where both
    // QUARVANE.EXE and ROOMS resolve. Hidden entries, entries that are not folders and folders that
    // cannot be listed are skipped. None when three levels hold no game.
    static std::optional<GameFolder> find(const std::filesystem::path& in);
    // QUARVANE_DATA when it is set and not empty.
    static std::optional<GameFolder> fromEnvironment();

    bool isValid() const;
    std::optional<std::filesystem::path> initgame() const;
    // The folder GAMEDAT beside the game folder (a relative game folder counts from the working
    // directory).
    std::optional<std::filesystem::path> gamedat() const;

private:
    // Where a path resolves; throws FormatError "<path> not found in <displayPath>" when it does not.
    std::filesystem::path locate(std::string_view path) const;
    // The whole file at a resolved location; FileReadError when it cannot be read.
    static Bytes readAt(const std::filesystem::path& location);

    std::filesystem::path url_;
};

// The platform failed to read a file that exists (permissions, I/O error).
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quarvane
