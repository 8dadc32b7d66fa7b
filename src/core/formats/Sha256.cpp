/*
 * Computes the SHA-256 digest of a byte view and returns it as 64 lowercase hex digits. hex runs
 * compress over each whole 64-byte block, then pads the leftover bytes in a local buffer into one
 * or two final blocks. compress updates the eight-word state in place, so blocks must pass through
 * in order.
 */
#include "formats/Sha256.h"

#include <array>
#include <cstdint>

namespace quarvane::Sha256 {

namespace {

using Word = std::uint32_t;

// One constant per round, added in round i of compress.
constexpr std::array<Word, 64> roundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Callers pass n from 2 to 25, so neither shift reaches 32, which would be undefined for a 32-bit
// word.
Word rotr(Word x, int n) { return (x >> n) | (x << (32 - n)); }

void compress(std::array<Word, 8>& state, const std::uint8_t* block) {
    Word w[64];
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* p = block + 4 * i;
        // Each schedule word is read big-endian, with the first byte as the most significant.
        w[i] = Word(p[0]) << 24 | Word(p[1]) << 16 | Word(p[2]) << 8 | Word(p[3]);
    }
    // The remaining 48 words are each built from four earlier ones, so this loop must run in
    // increasing i.
    for (int i = 16; i < 64; ++i) {
        const Word s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const Word s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    Word a = state[0], b = state[1], c = state[2], d = state[3];
    Word e = state[4], f = state[5], g = state[6], h = state[7];
    // Each round shifts the eight working values down by one. Only a and e take new sums.
    for (int i = 0; i < 64; ++i) {
        const Word s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        const Word choose = (e & f) ^ (~e & g);
        const Word t1 = h + s1 + choose + roundConstants[static_cast<std::size_t>(i)] + w[i];
        const Word s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        const Word majority = (a & b) ^ (a & c) ^ (b & c);
        const Word t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the state it started from, not stored in place of it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

std::string hex(ByteView bytes) {
    std::array<Word, 8> state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // For example, 100 bytes give whole = 64, and the remaining 36 go to the tail.
    const std::size_t whole = bytes.size() / 64 * 64;
    for (std::size_t i = 0; i < whole; i += 64) compress(state, bytes.data() + i);

    // The tail, 0x80, zeros, and the bit length (big-endian, 64 bits) fill one or two blocks.
    std::uint8_t tail[128] = {};
    const std::size_t rest = bytes.size() - whole;
    for (std::size_t i = 0; i < rest; ++i) tail[i] = bytes[whole + i];
    tail[rest] = 0x80;
    // With rest below 56, the 0x80 byte and the 8 length bytes fit in one block: rest 55 puts 0x80
    // at 55 and the length at 56..63. Rest 56 would overlap them, so two blocks are used.
    const std::size_t tailLength = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8u;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 1 - static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t i = 0; i < tailLength; i += 64) compress(state, tail + i);

    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    // Each state word gives eight digits, most significant nibble first, for 64 characters in all.
    for (Word word : state) {
        for (int shift = 28; shift >= 0; shift -= 4) out += digits[(word >> shift) & 15];
    }
    return out;
}

}  // namespace quarvane::Sha256
