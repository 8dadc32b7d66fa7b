#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvane::testing {

// The text of a game options file (INSTALL.OPT): one "key=value" line per entry, each ended by
// `lineBreak` (the game's own files use CR LF).
std::string installOptText(const std::vector<std::pair<std::string, std::string>>& entries,
                           std::string_view lineBreak = "\r\n");

}  // namespace quarvane::testing
