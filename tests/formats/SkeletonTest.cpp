#include <gtest/gtest.h>

#include "formats/Skeleton.h"
#include "support/SkeletonWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using W = testing::SkeletonWriter;

using testing::errorOf;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(Skeleton, DecodesLimbRowsAfterTheFirstLimbTag) {
    const std::vector<Limb> limbs = {
        {"PELVISXYZ", -1, {1, -2, 3}, {-32768, 32767, 0}, 120, {0, 10, -2000000000}},
        {"HEAD", 0, {64, 0, -64}, {0, 0, 5}, -7, {1, 2, 3}},
    };
    // Leading bytes before the tag are skipped; a 9-letter name has no zero byte and is read whole.
    const Skeleton skeleton(join({Bytes{'S', 'K', 'L', 0, 9}, W::skeleton(limbs)}));
    EXPECT_EQ(skeleton.limbs, limbs);

    // The stored 0xFFFF is the root marker -1.
    Bytes row = W::limbRow(limbs[1]);
    row[9] = row[10] = 0xFF;
    EXPECT_EQ(Skeleton(W::section("LIMB", row)).limbs.at(0).parent, -1);

    // A section of 80 bytes holds two rows; the last two bytes are ignored.
    const Bytes rows = join({W::limbRow(limbs[0]), W::limbRow(limbs[1]), Bytes{0xAA, 0xBB}});
    EXPECT_EQ(Skeleton(W::section("LIMB", rows)).limbs, limbs);
    // A section below one row gives no limbs.
    EXPECT_TRUE(Skeleton(W::section("LIMB", Bytes(38, 1))).limbs.empty());
}

TEST(Skeleton, FirstTagWinsEvenInsideEarlierData) {
    // Earlier bytes that spell the tag are taken as the section: its size of 0 hides the real one.
    const Limb limb{"A", -1, {}, {}, 5, {}};
    EXPECT_TRUE(Skeleton(join({Bytes{'L', 'I', 'M', 'B', 0, 0, 0, 0}, W::skeleton({limb})})).limbs.empty());
}

TEST(Skeleton, TruncatedFilesFail) {
    const Limb limb{"A", -1, {}, {}, 5, {}};
    Bytes cut = W::skeleton({limb});
    cut.pop_back();
    struct Case {
        Bytes file;
        std::string error;
    };
    const Case cases[] = {
        {Bytes{'L', 'I', 'M'}, "tag LIMB not found"},
        {Bytes{'L', 'I', 'M', 'B', 0, 0}, "read of 4 bytes at 4 outside 6-byte buffer"},
        // The size claims two rows; the second starts at 47, where the file ends, and fails at
        // its parent field (the name is cut to the file instead).
        {W::section("LIMB", W::limbRow(limb), 78), "read of 2 bytes at 56 outside 47-byte buffer"},
        // The last field of the only row (offset z) lacks its last byte.
        {cut, "read of 4 bytes at 43 outside 46-byte buffer"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { Skeleton{c.file}; }), c.error);
}

TEST(Skin, DecodesLinks) {
    EXPECT_EQ(Skin(W::skin({0, 3, 65535})).links, (std::vector<std::int32_t>{0, 3, 65535}));
    // A size of 7 gives three links; the odd byte is ignored.
    EXPECT_EQ(Skin(W::section("LINK", Bytes{1, 0, 2, 0, 3, 0, 9})).links, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(Skin(W::section("LINK", Bytes{1})).links.empty());
    EXPECT_EQ(errorOf([] { Skin{Bytes{'L', 'I', 'M', 'B'}}; }), "tag LINK not found");
    EXPECT_EQ(errorOf([] { Skin{W::section("LINK", Bytes{1, 0, 2}, 4)}; }), "read of 2 bytes at 10 outside 11-byte buffer");
}

TEST(ColVolume, WholeRecordsWithNonZeroHalfSizes) {
    // 13 bytes: two records with half-sizes 12 and 0, then one stray byte.
    Bytes file = W::collision({{3, 1, 12}, {4, 2, 0}});
    file.push_back(7);
    EXPECT_EQ(ColVolume::load(file), (std::vector<ColVolume>{{3, 1, 12}}));
    const std::vector<ColVolume> kept = {{255, 255, -1}, {0, 0, 2147483647}, {9, 8, -2147483647 - 1}};
    EXPECT_EQ(ColVolume::load(W::collision(kept)), kept);
    EXPECT_TRUE(ColVolume::load(Bytes{1, 2, 3, 4, 5}).empty());
}

}  // namespace
}  // namespace quarvane
