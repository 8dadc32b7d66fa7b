#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace quarvane {

// Cosines and sines of the joint angles -256 to 511 (1/256 of a turn), stored as the exact bit
// patterns one libm gave once, so that every build poses figures bit for bit alike. Entry i is the
// angle i - 256. Made by tools/make_joint_angle_table.py (see JointAngleTable.cpp for the library).
struct JointAngleTable {
    static constexpr int first = -256;
    static constexpr int count = 768;

    static const std::array<std::uint64_t, count> cosBits;
    static const std::array<std::uint64_t, count> sinBits;

    static double cosAt(int index) { return std::bit_cast<double>(cosBits[index]); }
    static double sinAt(int index) { return std::bit_cast<double>(sinBits[index]); }
};

}  // namespace quarvane
