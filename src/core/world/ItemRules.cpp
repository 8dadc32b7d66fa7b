#include "world/ItemRules.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "formats/PlainText.h"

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

std::int64_t numberOr0(const std::map<std::string, std::int64_t>& numbers, const char* name) {
    const auto found = numbers.find(name);
    return found == numbers.end() ? 0 : found->second;
}

// Degrees to 1/256 of a turn, truncated toward zero. Script numbers: the product wraps.
std::int64_t attachTurn(std::int64_t degrees) { return truncDiv(wrapMul(degrees, 32), 45); }
// Centimetres to world units (1 gives 20, 10 gives 204), each division truncating.
std::int64_t attachUnits(std::int64_t value) { return truncDiv(wrapMul(truncDiv(wrapMul(value, 80), 10), 256), 100); }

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

std::map<std::string, std::int64_t> ItemRules::attachmentNumbers(const std::vector<std::string>& texts) {
    static constexpr std::array<const char*, 7> order{"I", "J", "K", "LENGTH", "X", "Y", "Z"};
    if (texts.size() != order.size()) return parseNumbers(texts);
    std::map<std::string, std::int64_t> plain;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto value = parseDecimal(texts[i], true);
        if (!value) return parseNumbers(texts);
        plain[order[i]] = *value;
    }
    return plain;
}

ItemRules::Attachment ItemRules::attach(const Mat3& base, const Vec3d& at,
                                        const std::map<std::string, std::int64_t>& numbers) {
    const Mat3 turned = base.rotated(attachTurn(numberOr0(numbers, "K")), 2)
                            .rotated(attachTurn(numberOr0(numbers, "I")), 0)
                            .rotated(attachTurn(numberOr0(numbers, "J")), 1);
    const Vec3d offset = base.apply({static_cast<double>(attachUnits(numberOr0(numbers, "X"))),
                                     static_cast<double>(attachUnits(numberOr0(numbers, "Y"))),
                                     static_cast<double>(attachUnits(numberOr0(numbers, "Z")))});
    const auto reach = static_cast<double>(attachUnits(numberOr0(numbers, "LENGTH")));
    Attachment out;
    out.matrix = turned;
    for (std::size_t k = 0; k < 3; ++k) out.pos[k] = (at[k] + offset[k]) + turned.r[1][k] * reach;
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
