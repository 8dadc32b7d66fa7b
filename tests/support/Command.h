#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "formats/Bytes.h"

namespace quarvane::testing {

// Runs a shell command and returns what it wrote to standard output; absent when it could not be
// started or exited with a non-zero status. For judging our output with real tools.
std::optional<std::string> commandOutput(const std::string& command);

// The Python interpreter of the system (with zlib and hashlib), else the first on the path.
std::string python3();

// A path quoted for the shell.
std::string shellQuoted(const std::filesystem::path& path);

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& data);

}  // namespace quarvane::testing
