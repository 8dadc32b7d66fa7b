#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace quarvane {

// The detail of one entry of the world's key log (a list of tick, action and detail): the cases bool,
// int, str and none. Two values are equal when they hold the same case with equal payloads.
struct LogValue {
    std::variant<std::monostate, bool, std::int64_t, std::string> value;

    static LogValue none() { return {}; }
    static LogValue boolean(bool b) { return {b}; }
    static LogValue integer(std::int64_t i) { return {i}; }
    static LogValue text(std::string s) { return {std::move(s)}; }

    bool operator==(const LogValue&) const = default;
};

}  // namespace quarvane
