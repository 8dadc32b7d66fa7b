#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quarvane {

// A version 4 UUID in its usual text form with upper-case digits, from the system's entropy (never
// from the world's generator).
std::string newUUID();

// A folder named `prefix` + a new UUID inside `parent`, created only for this caller: mode 0700
// where the system has modes, and never an existing folder or link of that name. Throws
// std::filesystem::filesystem_error when it cannot be made.
std::filesystem::path makePrivateFolder(const std::filesystem::path& parent, std::string_view prefix);

}  // namespace quarvane
