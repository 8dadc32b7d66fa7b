#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/FormatError.h"
#include "formats/PyRandom.h"

namespace quarvane {
namespace {

// Reference values in this file come from python3's own generator (random.Random(seed)), which
// uses the same algorithm; the last test asks python3 directly when it is installed.

std::vector<std::uint32_t> words(PyRandom& r, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.next32());
    return out;
}

TEST(PyRandom, SeedSequences) {
    struct Case {
        std::int64_t seed;
        std::vector<std::uint32_t> first;
    };
    const Case cases[] = {
        {0, {3626764237u, 1654615998u, 3255389356u}},
        {1, {577090037u, 2444712010u, 3639700191u}},
        {5, {2675342405u, 1097127993u, 3185950873u}},
        {-5, {2675342405u, 1097127993u, 3185950873u}},  // the sign is ignored
        {(1LL << 40) + 7, {2635837658u, 3209733218u, 3500038837u}},  // two-word key (7, 256)
        {INT64_MIN, {2377109768u, 1691753470u, 4039908392u}},  // magnitude 2^63, key (0, 2^31)
    };
    for (const auto& c : cases) {
        PyRandom r(c.seed);
        EXPECT_EQ(words(r, 3), c.first) << "seed " << c.seed;
    }
}

TEST(PyRandom, RegeneratesAtThe625thDraw) {
    PyRandom r(0);
    EXPECT_EQ(r.state().index, 624);  // seeding leaves the first pass to the first draw
    const auto first = words(r, 623);
    EXPECT_EQ(first[0], 3626764237u);
    EXPECT_EQ(r.next32(), 2390040247u);  // 624th draw: last word of the first pass
    EXPECT_EQ(r.state().index, 624);
    const auto before = r.state().mt;
    EXPECT_EQ(r.next32(), 2229104038u);  // 625th draw runs the second pass
    EXPECT_EQ(r.state().index, 1);
    EXPECT_NE(r.state().mt, before);
    EXPECT_EQ(r.next32(), 1244770883u);
}

TEST(PyRandom, GetRandBits) {
    PyRandom r(0);
    EXPECT_EQ(r.getrandbits(1), 1u);               // top bit of 3626764237
    EXPECT_EQ(r.getrandbits(32), 1654615998u);     // the word unchanged
    EXPECT_EQ(r.getrandbits(40), 978212965548u);   // low word first, top 8 bits of the next above it
    // 70 bits: three words, the low 64 bits kept (python: 295894710194757342293 mod 2^64).
    EXPECT_EQ(r.getrandbits(70), 746805015404516437u);
    EXPECT_EQ(r.getrandbits(32), 4146640122u);     // the stream continues after the third word

    // The same draws spelled out in words.
    PyRandom a(7), b(7);
    const std::uint64_t w0 = b.next32(), w1 = b.next32();
    EXPECT_EQ(a.getrandbits(40), ((w1 >> 24) << 32) | w0);
    const std::uint64_t w2 = b.next32(), w3 = b.next32();
    b.next32();
    EXPECT_EQ(a.getrandbits(70), (w3 << 32) | w2);
    // k of 0 or below spends one word and gives 0.
    b.next32();
    EXPECT_EQ(a.getrandbits(0), 0u);
    EXPECT_EQ(a.next32(), b.next32());
}

TEST(PyRandom, RandBelowRejectsDrawsOutOfRange) {
    PyRandom r(0);
    std::vector<std::int64_t> got;
    for (int i = 0; i < 8; ++i) got.push_back(r.randbelow(10));
    EXPECT_EQ(got, (std::vector<std::int64_t>{6, 6, 0, 4, 8, 7, 6, 4}));

    // randbelow(10) is getrandbits(4) with every result of 10 or more drawn again.
    PyRandom a(3), b(3);
    int rejected = 0;
    for (int i = 0; i < 50; ++i) {
        std::uint64_t bits = b.getrandbits(4);
        for (; bits >= 10; bits = b.getrandbits(4)) ++rejected;
        EXPECT_EQ(a.randbelow(10), static_cast<std::int64_t>(bits));
    }
    EXPECT_GT(rejected, 0);

    // randbelow(1) draws one bit until it is 0.
    PyRandom c(0);
    EXPECT_EQ(c.randbelow(1), 0);
    EXPECT_EQ(c.randbelow(1), 0);
    EXPECT_EQ(c.randbelow(1), 0);
    EXPECT_EQ(c.next32(), 1112038970u);

    PyRandom d(1);
    for (std::int64_t want : {2, 5, 1, 3, 1, 4}) EXPECT_EQ(d.randint(1, 6), want);
    EXPECT_EQ(d.randbelow((1LL << 62) + 1), 4145823292899356484LL);  // 63-bit draws take two words
    EXPECT_EQ(d.randbelow(INT64_MAX), 6009884435798102113LL);
}

TEST(PyRandom, RandIntOverTheWholeRange) {
    PyRandom r(0);
    EXPECT_EQ(r.randint(INT64_MIN, INT64_MAX), -1465195632138975614LL);
    EXPECT_EQ(r.randint(INT64_MIN, INT64_MAX), 6084712057446794809LL);
    EXPECT_EQ(r.next32(), 4156669319u);
    EXPECT_EQ(r.randint(4, 4), 4);
}

TEST(PyRandom, EmptyRangesAreRefused) {
    PyRandom r(0);
    const auto before = r.state();
    EXPECT_THROW(r.randbelow(0), std::invalid_argument);
    EXPECT_THROW(r.randbelow(-3), std::invalid_argument);
    EXPECT_THROW(r.randint(3, 2), std::invalid_argument);
    EXPECT_EQ(r.state(), before);
}

TEST(PyRandom, StateRestoreReplaysDraws) {
    PyRandom r(42);
    words(r, 500);  // the saved point lies shortly before a regeneration pass
    const PyRandom::State saved = r.state();
    std::vector<std::uint64_t> first;
    for (int i = 0; i < 300; ++i) first.push_back(static_cast<std::uint64_t>(r.randbelow(513)) + r.getrandbits(40));
    r.setState(saved);
    EXPECT_EQ(r.state(), saved);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(static_cast<std::uint64_t>(r.randbelow(513)) + r.getrandbits(40), first[i]) << "draw " << i;

    // A copy is an independent generator with the same future.
    PyRandom copy = r;
    EXPECT_EQ(words(copy, 5), words(r, 5));
}

TEST(PyRandom, BrokenStatesAreNeverInstalled) {
    PyRandom r(9);
    const auto good = r.state();
    struct Case {
        PyRandom::State state;
        const char* message;
    };
    const Case cases[] = {
        {{std::vector<std::uint32_t>(623, 1), 0}, "random generator state has 623 words, not 624"},
        {{std::vector<std::uint32_t>(625, 1), 0}, "random generator state has 625 words, not 624"},
        {{std::vector<std::uint32_t>(624, 1), 625}, "random generator state index 625 outside 0...624"},
        {{std::vector<std::uint32_t>(624, 1), -1}, "random generator state index -1 outside 0...624"},
    };
    for (const auto& c : cases) {
        try {
            r.setState(c.state);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(r.state(), good);
    }
    PyRandom::State edge = good;
    edge.index = 0;
    r.setState(edge);  // both ends of the index range are valid
    edge.index = 624;
    r.setState(edge);
    EXPECT_EQ(r.state(), edge);
}

// Runs python3 over a longer mix of seeds and draws and compares every value.
TEST(PyRandom, MatchesPython) {
    const auto script = std::filesystem::temp_directory_path() / ("pyrandom_" + std::to_string(::getpid()) + ".py");
    {
        std::ofstream out(script);
        out << "import random\n"
               "M = 2**64 - 1\n"
               "for seed in [0, 1, 42, -7, 2**32, 2**40 + 7, 2**63 - 1, -2**63]:\n"
               "    r = random.Random(seed)\n"
               "    v = [r.getrandbits(32) for _ in range(1300)]\n"
               "    v += [r.getrandbits(k) & M for k in range(1, 100)]\n"
               "    v += [r.randrange(n) for n in [1, 2, 3, 10, 41, 60, 351, 513, 515, 517, 2**31, 2**32 + 1, 2**62 + 5, 2**63 - 1]]\n"
               "    v += [r.randint(-5, 5) for _ in range(20)] + [r.randint(-2**63, 2**63 - 1) for _ in range(5)]\n"
               "    print(' '.join(str(x) for x in v))\n";
    }
    FILE* pipe = ::popen(("python3 '" + script.string() + "' 2>/dev/null").c_str(), "r");
    std::string expected;
    if (pipe) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) expected.append(buffer, n);
        const int status = ::pclose(pipe);
        if (status != 0) expected.clear();
    }
    std::filesystem::remove(script);
    if (expected.empty()) GTEST_SKIP() << "python3 is not available";

    std::ostringstream got;
    for (std::int64_t seed : std::initializer_list<std::int64_t>{0, 1LL, 42LL, -7LL, 1LL << 32, (1LL << 40) + 7, INT64_MAX, INT64_MIN}) {
        PyRandom r(seed);
        std::vector<std::string> v;
        for (int i = 0; i < 1300; ++i) v.push_back(std::to_string(r.next32()));
        for (int k = 1; k < 100; ++k) v.push_back(std::to_string(r.getrandbits(k)));
        for (std::int64_t n : std::initializer_list<std::int64_t>{1, 2, 3, 10, 41, 60, 351, 513, 515, 517, 1LL << 31, (1LL << 32) + 1,
                               (1LL << 62) + 5, INT64_MAX})
            v.push_back(std::to_string(r.randbelow(n)));
        for (int i = 0; i < 20; ++i) v.push_back(std::to_string(r.randint(-5, 5)));
        for (int i = 0; i < 5; ++i) v.push_back(std::to_string(r.randint(INT64_MIN, INT64_MAX)));
        for (std::size_t i = 0; i < v.size(); ++i) got << (i ? " " : "") << v[i];
        got << "\n";
    }
    EXPECT_EQ(got.str(), expected);
}

}  // namespace
}  // namespace quarvane
