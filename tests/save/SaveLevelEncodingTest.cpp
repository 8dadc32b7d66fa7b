// The save writer's encoding of a level file: records patched from the states, the first VERS
// chunk only, and the pad bytes and short final pad the game's files have.
#include <gtest/gtest.h>

#include "save/ObjRec.h"
#include "save/SaveWrite.h"
#include "support/Errors.h"
#include "support/IFFWriter.h"
#include "support/LevelFileWriter.h"
#include "support/SaveFolderBuilder.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::FigrRecord;
using testing::LevelFileWriter;
using testing::figrRecord;
using testing::imagRecord;
using testing::itemRecord;
using ItemStates = std::map<std::string, SaveWrite::ItemState>;

// Builds a FIGR record with the given type, instance and cameras and nothing else set.
Bytes figure(std::string_view type, std::string_view instance, std::vector<std::string> cams = {}) {
    FigrRecord record;
    record.type = std::string(type);
    record.instance = std::string(instance);
    record.viewCams = std::move(cams);
    return figrRecord(record);
}

// Builds a PLAY record; player = true adds the 8-byte play field.
Bytes player(std::string_view type) {
    FigrRecord record;
    record.type = std::string(type);
    record.player = true;
    return figrRecord(record);
}

// An IMAG chunk, which the tests only expect to be carried through.
Bytes imag() { return imagRecord("TRIG", {0, 0, 0}, {10, 10, 10}, false, "HALL"); }

// The arguments of levelLayout and encodeLevel, defaulted to "nothing to change".
struct EncodeCall {
    // Instance names whose records are dropped from the written level.
    std::set<std::string> killed;
    std::optional<std::string> player;
    // Keyed by instance name; a state's position and cameras are written into the matching record,
    // and its position beats positions.
    std::map<std::string, SaveWrite::FigureState> figureStates;
    // Left unset by default; unset and empty both leave item records as laid out.
    std::optional<ItemStates> itemStates;
    std::map<std::string, SaveWrite::ItemExtra> itemExtra;
    // Keyed by the first nine characters of a figure's name.
    std::map<std::string, Vec3d> positions;
    // The first three values become the item's velocity, and flags keep their low byte.
    std::map<std::string, SaveWrite::MissileState> missiles;
};

class SaveLevelEncoding : public ::testing::Test {
protected:
    // Lays out TITLE.IFF holding `file`.
    SaveWrite::LevelLayout layoutOf(const Bytes& file, const EncodeCall& call) {
        // Writes a save folder holding only TITLE.IFF, overwriting the previous call's file.
        testing::SaveFolderBuilder save;
        save.levels = {{"TITLE.IFF", file}};
        save.writeTo(folder.path());
        // Reads the level back from the folder under the name TITLE.
        return SaveWrite::levelLayout(folder.path(), "TITLE", call.killed, call.player, call.figureStates, {},
                                      std::nullopt, call.itemStates, {}, call.itemExtra, true);
    }
    // Lays out and encodes TITLE.IFF holding `file`.
    Bytes encode(const Bytes& file, const EncodeCall& call = {}) {
        // figureStates, itemStates and itemExtra are passed to both the layout and the encoding.
        return SaveWrite::encodeLevel(layoutOf(file, call), call.positions, call.figureStates, call.itemStates,
                                      call.itemExtra, call.missiles);
    }

    testing::TempGameFolder folder;
};

SaveWrite::FigureState stateAt(Vec3d pos, std::vector<std::string> cams = {}) {
    SaveWrite::FigureState state;
    state.type = "GUARD";
    state.pos = pos;
    // The cameras are set only when some are given.
    if (!cams.empty()) state.viewCams = std::move(cams);
    return state;
}

TEST_F(SaveLevelEncoding, AnUnchangedLevelIsWrittenByteForByte) {
    // The last chunk is an ITEM of 191 bytes, which is odd, so the final pad matters.
    const LevelFileWriter oddLast = LevelFileWriter()
                                        .version()
                                        .record("IMAG", imag())
                                        .record("FIGR", figure("GUARD", "GUARD1"))
                                        .record("NOTE", Bytes{1, 2, 3})
                                        .record("PLAY", player("HERO"))
                                        .record("ITEM", itemRecord("KEY", {}));
    // Here the last chunk is a 364-byte PLAY, which is even.
    const LevelFileWriter evenLast = LevelFileWriter()
                                         .record("ITEM", itemRecord("KEY", {}))
                                         .record("FIGR", figure("GUARD", "GUARD1"))
                                         .record("PLAY", player("HERO"));
    const std::vector<std::pair<std::string, Bytes>> files{
        {"final pad", oddLast.file()},
        {"no final pad", oddLast.fileWithoutFinalPad()},
        {"even last chunk", evenLast.file()},
        {"trailer", testing::IFFWriter::concat({oddLast.file(), Bytes{9, 9}})},
    };
    // An empty level file comes back identical.
    EXPECT_EQ(encode(LevelFileWriter().file()), LevelFileWriter().file());
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        // With no states, every byte comes back unchanged.
        EXPECT_EQ(encode(file), file);
        // States that keep every record's size keep the pads as well.
        EncodeCall call;
        call.figureStates = {{"GUARD1", stateAt({1, 2, 3})}, {"HERO", stateAt({4, 5, 6})}};
        call.itemStates = ItemStates{{"KEY", {}}};
        // No record changes size, so the pads and the total length stay.
        EXPECT_EQ(encode(file, call).size(), file.size());
    }
}

TEST_F(SaveLevelEncoding, AChangedLevelGetsItsPadsAnew) {
    const LevelFileWriter level = LevelFileWriter()
                                      .record("FIGR", figure("GUARD", "GUARD1"))
                                      .record("NOTE", Bytes{1, 2, 3})
                                      .record("FIGR", figure("GUARD", "GUARD2"))
                                      .record("ITEM", itemRecord("KEY", {}));
    EncodeCall killed;
    // Dropping GUARD2 changes the level.
    killed.killed = {"GUARD2"};
    const LevelFileWriter expected = LevelFileWriter()
                                         .record("FIGR", figure("GUARD", "GUARD1"))
                                         .record("NOTE", Bytes{1, 2, 3})
                                         .record("ITEM", itemRecord("KEY", {}));
    for (const Bytes& file : {level.file(), level.fileWithoutFinalPad()}) {
        const Bytes written = encode(file, killed);
        // The output has no final pad after the odd 191-byte ITEM, whether or not the input had
        // one.
        EXPECT_EQ(written, expected.fileWithoutFinalPad());
        EXPECT_TRUE(LevelIff::parse(written).shortPad);
    }

    // One camera fewer makes the figure 9 bytes shorter: odd, so the file's pads are set anew.
    EncodeCall cams;
    // One camera where the record holds two.
    cams.figureStates = {{"GUARD1", stateAt({}, {"HALL"})}};
    const Bytes twoCams = LevelFileWriter()
                              .record("FIGR", figure("GUARD", "GUARD1", {"HALL", "YARD"}))
                              .record("NOTE", Bytes{1, 2})
                              .record("NOTE", Bytes{1, 2, 3})
                              .fileWithoutFinalPad();
    const LevelIff fewer = LevelIff::parse(encode(twoCams, cams));
    ASSERT_EQ(fewer.chunks.size(), 3u);
    // Two cameras make 374 bytes and one makes 365, which is odd, so a zero pad follows.
    EXPECT_EQ(fewer.chunks[0].data.size() % 2, 1u);
    EXPECT_EQ(fewer.chunks[0].pad, Bytes{0});
    // The last NOTE has 3 bytes, which is odd, so the file ends on a short pad.
    EXPECT_TRUE(fewer.shortPad);

    // An even last chunk clears the flag; a trailer keeps the last pad byte, or its first byte would
    // be read back as the pad.
    EncodeCall gone;
    gone.killed = {"GUARD1"};
    const LevelIff even = LevelIff::parse(encode(LevelFileWriter()
                                                     .record("FIGR", figure("GUARD", "GUARD1"))
                                                     .record("NOTE", Bytes{1})
                                                     .record("NOTE", Bytes{1, 2})
                                                     .file(),
                                                 gone));
    // The last chunk, NOTE {1,2}, is even.
    EXPECT_FALSE(even.shortPad);
    // NOTE {1} is odd and gets a zero pad.
    EXPECT_EQ(even.chunks[0].pad, Bytes{0});
    const Bytes trailed = testing::IFFWriter::concat({level.file(), Bytes{7}});
    const LevelIff withTrailer = LevelIff::parse(encode(trailed, killed));
    EXPECT_FALSE(withTrailer.shortPad);
    EXPECT_EQ(withTrailer.chunks.back().pad, Bytes{0});
    // The trailer byte is kept after the last chunk.
    EXPECT_EQ(withTrailer.trailer, Bytes{7});
}

TEST_F(SaveLevelEncoding, OnlyTheFirstVersionChunkIsWritten) {
    // VERS chunks 1 and 2 surround the ITEM.
    const Bytes file = LevelFileWriter().version(1).record("ITEM", itemRecord("KEY", {})).version(2).file();
    const LevelIff written = LevelIff::parse(encode(file));
    ASSERT_EQ(written.chunks.size(), 2u);
    // The kept VERS holds 1 in four bytes, with no pad.
    EXPECT_EQ(written.chunks[0], (LevelIff::Chunk{"VERS", {1, 0, 0, 0}, {}}));
    EXPECT_EQ(written.chunks[1].id, "ITEM");
    EXPECT_FALSE(written.shortPad);

    // A dropped second VERS that came last leaves no short pad behind it.
    const Bytes cut = LevelFileWriter()
                          .version(1)
                          .record("ITEM", itemRecord("KEY", {}))
                          .record("VERS", Bytes{2, 0, 0})
                          .fileWithoutFinalPad();
    // The input ends on a 3-byte VERS with no final pad.
    ASSERT_TRUE(LevelIff::parse(cut).shortPad);
    // The ITEM becomes the last chunk and gets its pad, as .file() writes it.
    EXPECT_EQ(encode(cut), LevelFileWriter().version(1).record("ITEM", itemRecord("KEY", {})).file());
}

TEST_F(SaveLevelEncoding, FiguresTakeTheirPositions) {
    const Bytes file = LevelFileWriter()
                           .record("PLAY", player("HERO"))
                           .record("FIGR", figure("GUARD", "GUARD1"))
                           .record("FIGR", figure("GUARD", "GUARD2"))
                           .record("FIGR", figure("GUARD", "LONGNAMEDGUARD"))
                           .file();
    EncodeCall call;
    // LONGNAMED is the first nine characters of LONGNAMEDGUARD.
    call.positions = {{"HERO", {1.5, 2.5, -3}}, {"GUARD1", {7, 8, 9}}, {"GUARD2", {0, 0, 0}}, {"LONGNAMED", {5, 5, 5}}};
    call.figureStates = {{"GUARD2", stateAt({40, 41, 42})}};
    const LevelIff written = LevelIff::parse(encode(file, call));
    // 1.5 and 2.5 both land on 2, so halves round to the even neighbour.
    EXPECT_EQ(ObjRec("PLAY", written.chunks[0].data).pos(), (std::array<std::int64_t, 3>{2, 2, -3}));
    EXPECT_EQ(ObjRec("FIGR", written.chunks[1].data).pos(), (std::array<std::int64_t, 3>{7, 8, 9}));
    // GUARD2's position entry {0,0,0} loses to its state's {40,41,42}.
    EXPECT_EQ(ObjRec("FIGR", written.chunks[2].data).pos(), (std::array<std::int64_t, 3>{40, 41, 42}))
        << "the state's position wins";
    // The position key is the name's first nine characters.
    EXPECT_EQ(ObjRec("FIGR", written.chunks[3].data).pos(), (std::array<std::int64_t, 3>{5, 5, 5}));
}

TEST_F(SaveLevelEncoding, ItemsTakeStatesLocalsAndMissileData) {
    Bytes keyRecord = itemRecord("KEY", {1, 1, 1});
    Bytes boltRecord = itemRecord("BOLT", {2, 2, 2});
    // Bytes 106 to 145 hold the ten locals, set to 0x11 so that kept values show.
    for (std::size_t i = 106; i < 146; ++i) keyRecord[i] = boltRecord[i] = 0x11;
    const Bytes file = LevelFileWriter().record("ITEM", boltRecord).record("ITEM", keyRecord).file();
    EncodeCall call;
    SaveWrite::ItemState bolt;
    bolt.pos = Vec3d{20, 21, 22};
    // KEY gets a default state, and BOLT gets a position.
    call.itemStates = ItemStates{{"KEY", {}}, {"BOLT", bolt}};
    // BOLT's item extra supplies locals {6, 7}.
    call.itemExtra = {{"BOLT", {"BOLT", {6, 7}}}};
    // Each missile entry holds velocity values and flags; BOLT's flags are 0x133.
    call.missiles = {{"BOLT", {{100, -200, 300, 400}, 0x133}}, {"KEY", {{5, 5, 5}, 1}}};
    // KEY's flags are then changed to 0x21.
    call.missiles.at("KEY").flags = 0x21;

    const LevelIff written = LevelIff::parse(encode(file, call));
    const ObjRec flying("ITEM", written.chunks[0].data);
    const ObjRec key("ITEM", written.chunks[1].data);
    EXPECT_EQ(key.locals()[0], 0x11111111) << "no item extra: the locals stay";
    EXPECT_EQ(key.flags(), 0x21);
    EXPECT_EQ(key.velocity(), (std::array<std::int64_t, 3>{5, 5, 5}));
    EXPECT_EQ(flying.pos(), (std::array<std::int64_t, 3>{20, 21, 22}));
    // The two extra locals are followed by eight zeros.
    EXPECT_EQ(flying.locals(), (std::array<std::int64_t, 10>{6, 7}));
    // 0x133 is cut to its low byte, 0x33.
    EXPECT_EQ(flying.flags(), 0x33);
    EXPECT_EQ(flying.velocity(), (std::array<std::int64_t, 3>{100, -200, 300}));
    // Bytes 70 to 105 are untouched, so the fourth missile value, 400, is not written there.
    EXPECT_EQ(slice(written.chunks[0].data, 70, 106), slice(boltRecord, 70, 106));

    // Without item states, or with none, the records are written as laid out.
    EncodeCall unlisted = call;
    unlisted.itemStates.reset();
    const SaveWrite::LevelLayout layout = layoutOf(file, unlisted);
    // With item states unset or empty, the output equals the input despite the extras and
    // missiles.
    for (const std::optional<ItemStates>& states : {std::optional<ItemStates>{}, std::optional(ItemStates{})})
        EXPECT_EQ(SaveWrite::encodeLevel(layout, {}, {}, states, call.itemExtra, call.missiles), file);
}

TEST_F(SaveLevelEncoding, AFigureOffTheLayoutFailsTheLevel) {
    Bytes broken = figure("GUARD", "GUARD1");
    // One extra byte takes the FIGR off its layout.
    broken.push_back(0);
    EncodeCall call;
    call.figureStates = {{"GUARD1", stateAt({})}};
    const Bytes file = LevelFileWriter().record("FIGR", broken).file();
    // With a state, the record is decoded and refused with its 357-byte size.
    EXPECT_EQ(testing::errorOf([&] { encode(file, call); }),
              "FIGR record of " + std::to_string(broken.size()) + " bytes does not match the decoded layout");
    EXPECT_EQ(encode(file), file) << "without a state the record is not read";
}

}  // namespace
}  // namespace quarvane
