#pragma once

#include <string>
#include <vector>

#include "host/HostLog.h"

namespace quarvane::testing {

// A host log that keeps every line, for tests that check what was reported.
class RecordingLog : public HostLog {
public:
    struct Line {
        bool error = false;
        std::string category;
        std::string message;
        friend bool operator==(const Line&, const Line&) = default;
    };

    void info(std::string_view category, std::string_view message) override;
    void error(std::string_view category, std::string_view message) override;

    // The messages of one category in order, errors and infos alike.
    std::vector<std::string> messages(std::string_view category) const;

    std::vector<Line> lines;
};

}  // namespace quarvane::testing
