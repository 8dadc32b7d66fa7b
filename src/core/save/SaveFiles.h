#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The program's own temporary names beside a file or folder named B: "." + B + "." + a number of
// one to six digits + ".tmp". The B a name of that form stands for; none for any other name.
std::optional<std::string> temporaryNameBase(std::string_view name);

// Makes a new, empty folder under a temporary name beside `path` (never taking over an existing
// entry of that name). Throws std::filesystem::filesystem_error when it cannot be made.
std::filesystem::path makeTemporaryFolderBeside(const std::filesystem::path& path);

// What writes killed part-way left in `folder`: the entries of the given type (by their own type,
// so a link is never taken for what it points to) whose names are temporary names of a B for which
// `ours` holds. None when the folder cannot be read.
std::vector<std::filesystem::path> temporaryLeftovers(const std::filesystem::path& folder, std::filesystem::file_type type,
                                                      const std::function<bool(std::string_view base)>& ours);

// Removes those leftovers (regular files, or folders with everything in them; links are never
// followed or removed). Failures are ignored; a leftover that stays is tried again the next time.
void removeTemporaryLeftovers(const std::filesystem::path& folder, std::filesystem::file_type type,
                              const std::function<bool(std::string_view base)>& ours);

// Test seam: when set, called with the temporary file's path after it is written and flushed and
// before it is renamed into place; whatever it throws fails the write.
extern std::function<void(const std::filesystem::path& temporary)> afterTemporaryFileWritten;

}  // namespace quarvane
