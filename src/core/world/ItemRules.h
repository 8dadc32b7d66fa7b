#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Mat3.h"
#include "formats/Vec3.h"

namespace quarvane {

// The rules the item code shares: the pick-up and put-down motions, the two hands, the number
// words of item properties and the fractional turn of items lying on the floor.
namespace ItemRules {

// "PICK_UP_LTHAND", "PICK_UP_RTHAND", "PUT_DOWN_LTHAND" and "PUT_DOWN_RTHAND".
const std::set<std::string, std::less<>>& itemMotions();

// The hands a figure carries items in, left first.
inline constexpr std::array<std::string_view, 2> hands{"LTHAND", "RTHAND"};
// Whether the slot is one of the hands.
constexpr bool isHand(std::string_view slot) { return slot == hands[0] || slot == hands[1]; }

// Reads number words: a bare number (named I, J and K at positions 0, 1 and 2; ignored further on)
// or a number followed by a name of upper-case letters (90, -5Y, 30LENGTH). Words are upper-cased
// first; a word without digits, with a number outside 64 bits or with any other character in its
// name is ignored, though it still counts for the positions. A later word of a name wins.
std::map<std::string, std::int64_t> parseNumbers(const std::vector<std::string>& words);

// Attachment numbers by name (I, J, K, LENGTH, X, Y, Z) from a property's texts: exactly seven
// plain integers are taken in that order; anything else is read as number words (parseNumbers).
std::map<std::string, std::int64_t> attachmentNumbers(const std::vector<std::string>& texts);

// Where attachment numbers put a thing that rides on a frame at `at` turned by `base`: the turn is
// `base` turned by K about axis 2, then I about axis 0, then J about axis 1 (degrees, taken in
// whole 1/256 turns); the point is `at` moved by (X, Y, Z) in the base frame and by LENGTH along
// row 1 of the turn (centimetres, taken in whole world units). Missing numbers count as 0.
struct Attachment {
    Vec3d pos{};
    Mat3 matrix = Mat3::identity;
};
Attachment attach(const Mat3& base, const Vec3d& at, const std::map<std::string, std::int64_t>& numbers);

// The matrix turned by `angle` (1/256 of a turn, not necessarily whole) about axis 0, 1 or 2: the
// turn of Mat3::rotated without the whole-number angle. An angle of exactly 0, or another axis,
// leaves it unchanged.
Mat3 rot(const Mat3& m, double angle, int axis);

}  // namespace ItemRules

}  // namespace quarvane
