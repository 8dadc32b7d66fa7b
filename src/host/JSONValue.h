#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "formats/Bytes.h"
#include "formats/Latin1Case.h"  // isValidUtf8
#include "game/Settings.h"

namespace quarvane {

// A settings value in the form settings.json can hold: a boolean, a signed 64-bit integer, a
// text (valid UTF-8), a list or a map. Real numbers and null have no place in the file.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue, std::less<>>;

    // The deepest nesting of lists and maps the file may hold, its top-level map included.
    static constexpr int maxDepth = 64;

    JSONValue(bool value) : value_(value) {}
    JSONValue(std::int64_t value) : value_(value) {}
    JSONValue(std::string value) : value_(std::move(value)) {}
    JSONValue(Array value) : value_(std::move(value)) {}
    JSONValue(Object value) : value_(std::move(value)) {}

    // The file form of a plain value; none for a kind the file cannot hold (a real number), a text
    // or key that is not valid UTF-8, or lists and maps nested deeper than the file may be.
    static std::optional<JSONValue> from(const SettingsValue& value);
    // The plain value: the same kind and payload.
    SettingsValue native() const;

    // The payload when the value is of that kind, else null.
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }

    friend bool operator==(const JSONValue& a, const JSONValue& b) = default;

private:
    std::variant<bool, std::int64_t, std::string, Array, Object> value_;
};

// settings.json could not be decoded; what() describes the fault (and the member it lies in).
class SettingsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The members of a settings.json file. The top level must be an object; a real number that is not
// an integer, null, an integer outside signed 64 bits or nesting deeper than maxDepth anywhere
// makes the whole file unreadable (SettingsFileError). Never recurses on the input's nesting.
JSONValue::Object decodeSettingsFile(ByteView bytes);
// The file as the store writes it: pretty-printed, members sorted by key at every level.
// Throws SettingsFileError for a text that is not valid UTF-8 (which from() never lets through).
Bytes encodeSettingsFile(const JSONValue::Object& members);

}  // namespace quarvane
