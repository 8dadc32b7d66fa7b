// APPLY: decal marks on the textures of a figure's mesh, cleared and restored.
#include <gtest/gtest.h>

#include <tuple>

#include "world/Figure.h"
#include "world/StatementScripts.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::runLines;
using testing::WorldHarness;
// A figure's decal table as comparable values: texture, then (mode, frame, prefix).
using Decal = std::tuple<std::string, std::optional<std::int64_t>, std::optional<std::string>>;
using Decals = std::map<std::string, Decal>;

// GUARDIAN's mesh holds the textures Face and Body.
struct DecalGame : WorldHarness {
    DecalGame() : WorldHarness(MiniGame::withFoundry(), Start::built, MiniGame::foundry) {}
    Decals apply(const std::string& line) {
        runLines(*this, "APPLY " + line + "\n", MiniGame::guardian);
        return decals();
    }
    Decals decals() const {
        Decals out;
        for (const auto& [texture, d] : figure(MiniGame::guardian)->decals) out[texture] = {d.mode, d.frame, d.prefix};
        return out;
    }
};

TEST(Decals, ModesMarkClearAndRestore) {
    const Decal clear{"CLEAR", std::nullopt, std::nullopt};
    struct Case {
        const char* line;
        Decals want;
    };
    const Case cases[] = {
        // Three texts: the first number is the frame, the type's first three letters the prefix.
        {"CURFIG DRAW FACE SCAR 3", {{"FACE", {"DRAW", 3, "GUA"}}}},
        {"CURFIG DRAW FACE SCAR blood", {{"FACE", {"DRAW", 0, "BLOOD"}}}},
        {"CURFIG 7 drawonly body 9 mark", {{"BODY", {"DRAWONLY", 7, "GUA"}}}},
        {"guardian CLEAR face", {{"FACE", clear}}},
        {"CURFIG clear ALL", {{"BODY", clear}, {"FACE", clear}}},
        {"CURFIG DRAW all x 2", {{"BODY", {"DRAW", 2, "GUA"}}, {"FACE", {"DRAW", 2, "GUA"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DecalGame h;
        EXPECT_EQ(h.apply(c.line), c.want);
        EXPECT_TRUE(h.world().warnings().empty());
    }

    DecalGame h;
    h.apply("CURFIG DRAW ALL SCAR 1");
    EXPECT_EQ(h.apply("CURFIG RESTORE FACE"), (Decals{{"BODY", {"DRAW", 1, "GUA"}}}));
    h.apply("CURFIG CLEAR FACE");
    EXPECT_EQ(h.apply("CURFIG restore face"), (Decals{{"BODY", {"DRAW", 1, "GUA"}}}));
    // DRAW or DRAWONLY with fewer than three texts takes the marks away.
    h.apply("CURFIG CLEAR FACE");
    EXPECT_EQ(h.apply("CURFIG draw all"), Decals{});
    h.apply("CURFIG CLEAR FACE");
    EXPECT_EQ(h.apply("CURFIG DRAWONLY FACE 4"), Decals{});
    EXPECT_TRUE(h.world().warnings().empty());
}

TEST(Decals, RefusalsChangeNothing) {
    DecalGame h;
    h.apply("CURFIG CLEAR FACE");
    const Decals before = h.decals();
    EXPECT_EQ(h.apply("CURFIG"), before);
    EXPECT_EQ(h.apply("CURFIG 3 splash FACE"), before);
    EXPECT_EQ(h.apply("CURFIG DRAW NOSE SCAR 3"), before);
    EXPECT_EQ(h.apply("CURFIG DRAW"), before);
    EXPECT_EQ(h.apply("nobody DRAW FACE SCAR 3"), before);  // no figure: not even a warning
    EXPECT_EQ(h.world().warnings(), (std::vector<std::string>{"APPLY : unknown mode", "APPLY SPLASH: unknown mode",
                                                              "APPLY GUARDIAN NOSE: no such texture",
                                                              "APPLY GUARDIAN : no such texture"}));
}

}  // namespace
}  // namespace quarvane
