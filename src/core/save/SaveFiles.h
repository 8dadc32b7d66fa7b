#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "formats/Bytes.h"

namespace quarvane {

// Whether a name from a save may become a path in a folder: not empty, not "." or "..", and without
// "/", "\", ":" or NUL. Saves are shared between players, so their member names are outside data.
bool isPlainFileName(std::string_view name);

// Reads a whole file. Throws std::filesystem::filesystem_error naming it.
Bytes readWholeFile(const std::filesystem::path& path);

// Writes a whole file, replacing one of that name. Throws std::filesystem::filesystem_error.
void writeWholeFile(const std::filesystem::path& path, ByteView bytes);

// Writes a file so that it is either wholly replaced or left as it was: the bytes go to a temporary
// file in the same folder, which is flushed to disk and renamed over the target, then the folder is
// flushed. On any failure the temporary file is removed and the error passed on
// (std::filesystem::filesystem_error for the file system's own failures).
void writeFileAtomically(const std::filesystem::path& path, ByteView bytes);

// Test seam: when set, called with the temporary file's path after it is written and flushed and
// before it is renamed into place; whatever it throws fails the write.
extern std::function<void(const std::filesystem::path& temporary)> afterTemporaryFileWritten;

}  // namespace quarvane
