/*
 * Computes MD5 digests. hex feeds each whole 64-byte block to compress, then pads the remainder
 * into one or two more blocks and prints the four state words. compress mixes one block into the
 * running state using the sine-derived step constants and the per-step rotation amounts.
 */
#include "formats/MD5.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace quarvane {

namespace {

using Word = std::uint32_t;

// The step constants: the integer part of |sin(i)| * 2^32 for i = 1 ... 64, made once on first use.
const std::array<Word, 64>& stepConstants() {
    static const std::array<Word, 64> table = [] {
        std::array<Word, 64> t{};
        for (int i = 0; i < 64; ++i)
            t[static_cast<std::size_t>(i)] =
                static_cast<Word>(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));
        return t;
    }();
    return table;
}

// Rotation amounts per step, four per round, repeated over four rounds; all lie between 4 and 23,
// so rotl never shifts by 0 or 32.
constexpr std::array<int, 64> shifts = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

Word rotl(Word x, int n) { return (x << n) | (x >> (32 - n)); }

void compress(std::array<Word, 4>& state, const std::uint8_t* block) {
    const auto& k = stepConstants();
    Word m[16];
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* p = block + 4 * i;
        // Words are assembled byte by byte as little-endian, independent of the host's byte order.
        m[i] = Word(p[0]) | Word(p[1]) << 8 | Word(p[2]) << 16 | Word(p[3]) << 24;
    }
    Word a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        Word f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // g picks the message word in each round's order; the four working words then rotate one
        // place.
        const Word next = b + rotl(a + f + k[static_cast<std::size_t>(i)] + m[g], shifts[static_cast<std::size_t>(i)]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding the block's result to the incoming state chains the blocks.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

std::string MD5::hex(ByteView bytes) {
    std::array<Word, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const std::size_t whole = bytes.size() / 64 * 64;
    for (std::size_t i = 0; i < whole; i += 64) compress(state, bytes.data() + i);

    // The tail, 0x80, zeros, and the bit length (modulo 2^64, little-endian) fill one or two blocks.
    std::uint8_t tail[128] = {};
    const std::size_t rest = bytes.size() - whole;
    for (std::size_t i = 0; i < rest; ++i) tail[i] = bytes[whole + i];
    tail[rest] = 0x80;
    // The 0x80 byte and the eight length bytes need rest + 9 bytes, so a rest of 55 fits in 64 and
    // 56 needs 128. An empty input gives one block holding only 0x80 and a zero length.
    const std::size_t tailLength = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8u;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t i = 0; i < tailLength; i += 64) compress(state, tail + i);

    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    // Each word is written least significant byte first, high nibble first, so 0x67452301 becomes
    // "01234567".
    for (Word w : state) {
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<std::uint8_t>(w >> (8 * i));
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

}  // namespace quarvane
