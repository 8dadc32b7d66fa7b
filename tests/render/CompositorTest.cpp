#include "render/Compositor.h"

#include <gtest/gtest.h>

#include "support/CAMWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using namespace testing;

const Bytes kPalette(768, 0x3F);

TEST(Compositor, SpritesTakeTheirDepthByNameAndKeepFileOrder) {
    FlexWriter writer(21);
    writer.add(kPalette, "PALETTE", 7);
    writer.add(camImage({camFrame(solidFrame(4, 4, 1)), camFrame(solidFrame(2, 2, 2))}), "wall", 500);
    writer.add(camImage({}), "EMPTY", 10);                         // no frames: dropped
    writer.add(camImage({camFrame(solidFrame(3, 3, 3))}), "SKY", 0);  // a stored 0 means no depth
    writer.add(Bytes{}, "WALL", 40);                               // later depth of the same name (no data: no image)
    const Compositor compositor{CAMFile(writer.write())};

    ASSERT_EQ(compositor.sprites().size(), 2u);
    EXPECT_EQ(compositor.spriteNames(), (std::vector<std::string>{"WALL", "SKY"}));
    EXPECT_EQ(compositor.sprites()[0].depth, 40);
    EXPECT_EQ(compositor.sprites()[1].depth, Compositor::noDepth);
    EXPECT_EQ(compositor.sprites()[0].frames.size(), 2u);
    EXPECT_EQ(compositor.sprites()[0].frames[1], solidFrame(2, 2, 2));
    EXPECT_EQ(compositor.palette(), CAMFile(writer.write()).palette);

    ASSERT_NE(compositor.frames("SKY"), nullptr);
    EXPECT_EQ(compositor.frames("SKY")->front(), solidFrame(3, 3, 3));
    EXPECT_EQ(compositor.frames("sky"), nullptr);  // names compare exactly
    EXPECT_EQ(compositor.frames("EMPTY"), nullptr);
}

TEST(Compositor, AFrameThatDoesNotDecodeFailsConstruction) {
    Bytes frame = camFrame(solidFrame(4, 4, 1));
    frame.resize(12);  // rows cut off
    const Bytes file = camFile(kPalette, {{camImage({frame}), "BAD", 5}});
    EXPECT_NE(errorOf([&] { Compositor{CAMFile(file)}; }), "(no error)");
}

}  // namespace
}  // namespace quarvane
