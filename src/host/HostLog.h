#pragma once

#include <string_view>

namespace quarvane {

// Where the host, the settings store and the audio scheduler report what happened: the shell's
// log. Each line has a category ("settings", "game", ...) and a message. Implementations decide
// where the lines go; none of them may throw.
class HostLog {
public:
    virtual ~HostLog() = default;

    virtual void info(std::string_view category, std::string_view message) = 0;
    virtual void error(std::string_view category, std::string_view message) = 0;
};

}  // namespace quarvane
