/*
 * Records every info and error call as a Line, in call order.
 */
#include "support/RecordingLog.h"

namespace quarvane::testing {

void RecordingLog::info(std::string_view category, std::string_view message) {
    lines.push_back({false, std::string(category), std::string(message)});
}

void RecordingLog::error(std::string_view category, std::string_view message) {
    lines.push_back({true, std::string(category), std::string(message)});
}

// Categories must match exactly, and the original order is kept; an unknown category gives an
// empty list.
std::vector<std::string> RecordingLog::messages(std::string_view category) const {
    std::vector<std::string> out;
    for (const Line& line : lines)
        if (line.category == category) out.push_back(line.message);
    return out;
}

}  // namespace quarvane::testing
