/*
 * Joins entries into key=value lines in the given order, each followed by lineBreak, with no
 * escaping; duplicate keys are all written.
 */
#include "support/InstallOptWriter.h"

namespace quarvane::testing {

std::string installOptText(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view lineBreak) {
    std::string text;
    for (const auto& [key, value] : entries) {
        text += key;
        text += '=';
        text += value;
        text += lineBreak;
    }
    return text;
}

}  // namespace quarvane::testing
