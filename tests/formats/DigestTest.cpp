/*
 * Checks the MD5 and SHA-256 hex digests three ways. First against known test strings, then
 * against Python's hashlib for every length from 0 to 199 bytes, and last against the md5sum and
 * sha256sum tools on a megabyte of seeded random data. The last two tests run python3 and the
 * coreutils tools through commandOutput and need them on the path.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "formats/MD5.h"
#include "formats/Sha256.h"
#include "support/Command.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using namespace quarvane::testing;

// Copies the characters as raw bytes with no terminator, so "" gives zero bytes.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(Digest, Md5TestSuite) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [input, digest] : cases) EXPECT_EQ(MD5::hex(text(input)), digest) << input;
}

TEST(Digest, Sha256Examples) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Only the input length is printed on failure, since one input is a million characters long.
    for (const auto& [input, digest] : cases) EXPECT_EQ(Sha256::hex(text(input)), digest) << input.size();
}

// Every length around the one- and two-block padding edges, judged by Python's hashlib.
TEST(Digest, AgreesWithHashlibAtEveryPaddingEdge) {
    // Both hashes work in 64-byte blocks and add at least 9 padding bytes. So length 55 fits one
    // block while 56 needs two, and 119/120 and 183/184 are the next edges; lengths 0 to 199 cover
    // all three.
    const auto out =
        commandOutput(python3() +
                      " -c \"import hashlib\nfor n in range(200):\n b = bytes((i * 7 + n) % 256 for i in range(n))\n "
                      "print(hashlib.md5(b).hexdigest(), hashlib.sha256(b).hexdigest())\"");
    ASSERT_TRUE(out) << "python3 with hashlib is needed";
    std::istringstream lines(*out);
    for (int n = 0; n < 200; ++n) {
        std::string md5, sha;
        ASSERT_TRUE(lines >> md5 >> sha);
        Bytes b(static_cast<std::size_t>(n));
        // Builds the same byte pattern as the Python generator, so line n of its output matches
        // input n.
        for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7 + n) % 256);
        EXPECT_EQ(MD5::hex(b), md5) << n;
        EXPECT_EQ(Sha256::hex(b), sha) << n;
    }
}

TEST(Digest, AgreesWithCoreutilsOnARandomMegabyte) {
    TempGameFolder t;
    Bytes data(1 << 20);
    // A fixed seed keeps the megabyte identical on every run.
    std::mt19937_64 random(20261214);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    const auto file = t.write("random.bin", data);
    const auto md5 = commandOutput("md5sum " + shellQuoted(file));
    const auto sha = commandOutput("sha256sum " + shellQuoted(file));
    ASSERT_TRUE(md5 && sha);
    // The tools print the digest followed by the file name, so only the first 32 or 64 hex
    // characters are compared.
    EXPECT_EQ(MD5::hex(data), md5->substr(0, 32));
    EXPECT_EQ(Sha256::hex(data), sha->substr(0, 64));
}

}  // namespace
}  // namespace quarvane
