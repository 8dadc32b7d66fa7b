#pragma once

#include <string>
#include <string_view>

#include "host/HostLog.h"

namespace quarvane {

// The host log of the desktop program: every line goes to standard error as
// "category: message\n", in one write so that lines of other threads never split it. Keeps
// nothing and filters nothing; info and error look the same.
struct SDLLog final : HostLog {
    void info(std::string_view category, std::string_view message) override;
    void error(std::string_view category, std::string_view message) override;

    // The line as written.
    static std::string line(std::string_view category, std::string_view message);
};

}  // namespace quarvane
