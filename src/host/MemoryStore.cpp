/*
 * Keeps settings values in a map by key and reads them back through typed getters. The getters
 * convert among bool, integer and real values where that makes sense and give 0, false or none
 * otherwise. Calling set with no value removes the key.
 */
#include "host/MemoryStore.h"

#include <cmath>
#include <limits>

namespace quarvane {

namespace {

// The integer part of a real number; values beyond the 64-bit range stick at its ends, and a
// value that is not a number reads as 0, so that a hand-edited store cannot make this undefined.
std::int64_t integerPart(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the int64 range, and the largest int64 has no exact double, so
    // >= catches every value that is too large, infinity included.
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself fits in int64, so it and everything below it, minus infinity included, give the
    // minimum.
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    // The cast drops the fraction toward zero, so -2.7 gives -2.
    return static_cast<std::int64_t>(value);
}

}  // namespace

const SettingsValue* MemoryStore::find(std::string_view key) const {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

std::optional<SettingsValue> MemoryStore::object(std::string_view forKey) const {
    if (const SettingsValue* value = find(forKey)) return *value;
    return std::nullopt;
}

std::int64_t MemoryStore::integer(std::string_view forKey) const {
    const SettingsValue* value = find(forKey);
    if (value == nullptr) return 0;
    if (const bool* b = value->get<bool>()) return *b ? 1 : 0;
    if (const std::int64_t* n = value->get<std::int64_t>()) return *n;
    if (const double* r = value->get<double>()) return integerPart(*r);
    // A text or dictionary value reads as 0, the same as a missing key.
    return 0;
}

bool MemoryStore::boolean(std::string_view forKey) const {
    const SettingsValue* value = find(forKey);
    if (value == nullptr) return false;
    if (const bool* b = value->get<bool>()) return *b;
    if (const std::int64_t* n = value->get<std::int64_t>()) return *n != 0;
    // NaN compares unequal to 0.0, so a stored NaN reads as true.
    if (const double* r = value->get<double>()) return *r != 0.0;
    return false;
}

std::optional<std::string> MemoryStore::string(std::string_view forKey) const {
    const SettingsValue* value = find(forKey);
    if (value == nullptr) return std::nullopt;
    // There is no conversion here: a stored number gives none, not its text.
    if (const std::string* text = value->get<std::string>()) return *text;
    return std::nullopt;
}

std::optional<SettingsValue::Map> MemoryStore::dictionary(std::string_view forKey) const {
    const SettingsValue* value = find(forKey);
    if (value == nullptr) return std::nullopt;
    if (const SettingsValue::Map* map = value->get<SettingsValue::Map>()) return *map;
    return std::nullopt;
}

void MemoryStore::set(std::optional<SettingsValue> value, std::string_view forKey) {
    if (!value) {
        // Removing a key that is absent changes nothing.
        if (const auto it = values.find(forKey); it != values.end()) values.erase(it);
        return;
    }
    // This replaces any earlier value, whatever its type.
    values.insert_or_assign(std::string(forKey), std::move(*value));
}

}  // namespace quarvane
