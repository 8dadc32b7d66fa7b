#include "world/ItemRules.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

// A cased letter after upper-casing. Item properties come from Latin-1 scripts, so the only
// upper-case letters they can hold are A to Z, À to Þ (without ×), and the capitals that ÿ and µ
// become (U+0178, U+039C). Any other character is not taken as a letter.
bool isUpperLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x178 || c == 0x39C;
}

// The decimal digits as a value of magnitude at most `limit`; none beyond it.
std::optional<std::uint64_t> digitsValue(std::string_view digits, std::uint64_t limit) {
    std::uint64_t value = 0;
    for (const char d : digits) {
        const auto digit = static_cast<std::uint64_t>(d - '0');
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

const std::set<std::string, std::less<>>& ItemRules::itemMotions() {
    static const std::set<std::string, std::less<>> motions{"PICK_UP_LTHAND", "PICK_UP_RTHAND", "PUT_DOWN_LTHAND",
                                                            "PUT_DOWN_RTHAND"};
    return motions;
}

std::map<std::string, std::int64_t> ItemRules::parseNumbers(const std::vector<std::string>& words) {
    static constexpr std::array<const char*, 3> positional{"I", "J", "K"};
    std::map<std::string, std::int64_t> out;
    for (std::size_t position = 0; position < words.size(); ++position) {
        const std::string word = latin1UpperCased(words[position]);
        std::size_t i = 0;
        const bool negative = !word.empty() && word[0] == '-';
        if (negative) ++i;
        const std::size_t digitsStart = i;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
        if (i == digitsStart) continue;
        const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
        const auto magnitude = digitsValue(std::string_view(word).substr(digitsStart, i - digitsStart), limit);
        if (!magnitude) continue;

        std::string name = word.substr(i);
        bool letters = true;
        for (std::size_t at = 0; at < name.size() && letters;) letters = isUpperLetter(nextUtf8Scalar(name, at));
        if (!letters) continue;
        if (name.empty()) {
            if (position >= positional.size()) continue;
            name = positional[position];
        }
        // Two's complement: the magnitude 2^63 of a negative number is the smallest value itself.
        const auto value = static_cast<std::int64_t>(negative ? 0 - *magnitude : *magnitude);
        out[name] = value;
    }
    return out;
}

Mat3 ItemRules::rot(const Mat3& m, double angle, int axis) {
    if (angle == 0) return m;
    int a = 0;
    int b = 0;
    switch (axis) {
        case 0: a = 1; b = 2; break;
        case 1: a = 0; b = 2; break;
        case 2: a = 0; b = 1; break;
        default: return m;
    }
    const double t = angle * 2 * std::numbers::pi / 256;
    const double c = std::cos(t);
    const double s = axis == 1 ? -std::sin(t) : std::sin(t);
    Mat3 out = m;
    for (int k = 0; k < 3; ++k) {
        out.r[a][k] = c * m.r[a][k] + s * m.r[b][k];
        out.r[b][k] = c * m.r[b][k] - s * m.r[a][k];
    }
    return out;
}

}  // namespace quarvane
