#include "shell/SDLLog.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quarvane {

namespace {

void writeLine(const std::string& text) {
#ifdef _WIN32
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
#else
    // One write(2) for the whole line; a pipe or terminal may still take less, so finish the rest.
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t wrote = ::write(STDERR_FILENO, data, left);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere to report a failing standard error
        }
        data += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
#endif
}

}  // namespace

std::string SDLLog::line(std::string_view category, std::string_view message) {
    std::string text;
    text.reserve(category.size() + message.size() + 3);
    text.append(category).append(": ").append(message).push_back('\n');
    return text;
}

void SDLLog::info(std::string_view category, std::string_view message) { writeLine(line(category, message)); }

void SDLLog::error(std::string_view category, std::string_view message) { writeLine(line(category, message)); }

}  // namespace quarvane
