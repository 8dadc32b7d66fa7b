/*
 * Checks loading a figure type from a game folder. The BODY definition names mesh, skeleton, skin
 * and motion files through keys such as REAL, SKEL, SKIN, LIST and MOTN. FigureAssets reads them
 * into one object whose motions can be looked up by name and whose mesh can be posed by a motion
 * frame. Each test writes a sample type into a temporary folder, then edits the BED text or files
 * to test key precedence, missing files and load errors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "formats/FigureAssets.h"
#include "support/FigureTypeWriter.h"
#include "support/IFFWriter.h"
#include "support/MotionWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::BedWriter;
using testing::FigureTypeWriter;
using testing::TempGameFolder;

using testing::errorOf;

// Every frame gets two zeroed limb entries.
Motion namedMotion(std::string name, int frames) {
    Motion m;
    m.name = std::move(name);
    for (int i = 0; i < frames; ++i) {
        MotionFrame f;
        f.limbs = {{0, 0, 0}, {0, 0, 0}};
        m.frames.push_back(f);
    }
    return m;
}

std::vector<std::string> namesOf(const FigureAssets& assets) {
    std::vector<std::string> names;
    for (const Motion& m : assets.motions) names.push_back(m.name);
    return names;
}

TEST(FigureAssets, LoadsATypeAndPosesItsMesh) {
    TempGameFolder folder;
    FigureTypeWriter::sample().write(folder);
    const FigureAssets assets("hero", GameFolder(folder.path()));  // file names resolve ignoring case

    EXPECT_EQ(assets.type, "hero");
    EXPECT_EQ(assets.mesh.verts.size(), 4u);
    EXPECT_EQ(assets.skeleton.limbs.size(), 2u);
    EXPECT_EQ(assets.skin.links, (std::vector<std::int32_t>{0, 0, 1, 1}));
    // Motion names come back upper-cased and lookups ignore case, so walk, WALK and Walk all
    // match.
    EXPECT_EQ(namesOf(assets), (std::vector<std::string>{"STAND", "WALK", "TURN", "RISE", "DIE", "STILL"}));
    EXPECT_EQ(assets.col, (std::vector<ColVolume>{{1, 2, 12}}));
    ASSERT_NE(assets.motion("walk"), nullptr);
    EXPECT_EQ(assets.motion("walk")->frames.size(), 2u);
    EXPECT_EQ(assets.motion("run"), nullptr);
    // STAND exists, so it becomes the initial motion.
    EXPECT_EQ(assets.initialMotion(), assets.motion("STAND"));

    // Walk frame 0: the figure stands 30 high and the leg swings an eighth turn forward.
    const std::vector<Vec3d> posed = assets.pose(assets.motion("WALK")->frames[0]);
    ASSERT_EQ(posed.size(), 4u);
    // An eighth turn is 45 degrees, so each component of a 10-unit step along the swung leg is 10
    // × √0.5 ≈ 7.07. Vertices 2 and 3 sit 10 and 30 units from (0, 50, 30) along that diagonal.
    const double h = 10 * std::sqrt(0.5);
    const Vec3d expected[] = {{0, 10, 30}, {0, 40, 30}, {0, 50 + h, 30 - h}, {0, 50 + 3 * h, 30 - 3 * h}};
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(posed[v][k], expected[v][k], 1e-9) << v << " " << k;
}

TEST(FigureAssets, MotionFilesFirstNameWinsAndMissingFilesAreSkipped) {
    TempGameFolder folder;
    FigureTypeWriter w = FigureTypeWriter::sample();
    w.motionFiles = {{"A.MTN", {namedMotion("Jump", 1), namedMotion("walk", 1)}},
                     {"B.MTN", {namedMotion("WALK", 3), namedMotion("Kick", 1)}}};
    // With col reset, the loaded col list comes back empty.
    w.col.reset();
    BedWriter bed = w.bed();
    // Listed files are read in order, and gone.mtn, never written, is skipped; B's three-frame
    // WALK then loses to A's one-frame walk.
    bed.lines.back().second = {"a.mtn", "gone.mtn", "b.mtn"};
    bed.set("MOTN", {"b.mtn"});  // LIST wins over MOTN
    w.write(folder, bed);
    const FigureAssets assets("Hero", GameFolder(folder.path()));
    EXPECT_EQ(namesOf(assets), (std::vector<std::string>{"JUMP", "WALK", "KICK"}));
    EXPECT_EQ(assets.motion("Walk")->frames.size(), 1u);
    EXPECT_EQ(assets.initialMotion(), &assets.motions[0]);  // no STAND: the first motion
    EXPECT_TRUE(assets.col.empty());
}

TEST(FigureAssets, MotionListKeys) {
    struct Case {
        const char* what;
        std::string lines;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"MOTN without LIST", "MOTN = b.mtn\n", {"KICK"}},
        {"a LIST of a lone plus is empty and hides MOTN", "LIST = +\nMOTN = b.mtn\n", {}},
        {"neither", "", {}},
    };
    for (const auto& c : cases) {
        TempGameFolder folder;
        FigureTypeWriter w = FigureTypeWriter::sample();
        w.motionFiles = {{"B.MTN", {namedMotion("Kick", 1)}}};
        // The BED written here is replaced next, so each case's key lines alone decide the motion
        // list.
        w.write(folder, BedWriter{});
        folder.write("BODY/Hero.BED", "REAL = Hero.EOR\nSKEL = Hero.SKL\nSKIN = Hero.SKN\n" + c.lines);
        const FigureAssets assets("Hero", GameFolder(folder.path()));
        EXPECT_EQ(namesOf(assets), c.names) << c.what;
        // initialMotion is null exactly when no motion was loaded.
        EXPECT_EQ(assets.initialMotion() == nullptr, c.names.empty()) << c.what;
    }
}

TEST(FigureAssets, LoadFailures) {
    struct Case {
        const char* what;
        std::string bed;  // the body definition text; empty: no BED file at all
        std::string error;
    };
    const std::string files = "SKEL = Hero.SKL\nSKIN = Hero.SKN\n";
    const Case cases[] = {
        {"no body definition", "", "BODY/Hero.BED not found in "},
        {"no mesh key", files, "Hero.BED has no REAL"},
        {"a lone plus", "REAL = Hero.EOR\nSKEL = +\nSKIN = Hero.SKN\n", "Hero.BED has no SKEL"},
        {"a missing skin file", "REAL = Hero.EOR\nSKEL = Hero.SKL\nSKIN = Other.SKN\n", "BODY/Other.SKN not found in "},
        {"a motion file that does not decode", "REAL = Hero.EOR\n" + files + "LIST = BAD.MTN\n",
         "<folder>\\BODY\\BAD.MTN: MTN is not an IFF FORM"},
    };
    for (const auto& c : cases) {
        TempGameFolder folder;
        FigureTypeWriter::sample().write(folder);
        // BAD.MTN is a lone JUNK chunk rather than a FORM, so decoding it fails.
        folder.write("BODY/BAD.MTN", testing::IFFWriter::chunk("JUNK", Bytes{}));
        if (c.bed.empty())
            std::filesystem::remove(folder.path() / "BODY/Hero.BED");
        else
            folder.write("BODY/Hero.BED", c.bed);
        // Only the start is compared, since some messages go on to name the folder.
        const std::string error = errorOf([&] { FigureAssets("Hero", GameFolder(folder.path())); });
        std::string expected = c.error;
        // The 8 characters of <folder> are replaced by the folder as displayPath shows it,
        // followed by backslash separators.
        if (const auto at = expected.find("<folder>"); at != std::string::npos)
            expected.replace(at, 8, displayPath(folder.path()));
        EXPECT_EQ(error.substr(0, expected.size()), expected) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace quarvane
