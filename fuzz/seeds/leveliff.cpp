/*
 * Registers four level IFF seeds: a LevelFileWriter file with a player PLAY record and an ITEM
 * record, the mini game's title level, the cellar level with three stray bytes after it, and a
 * LEVL form cut one byte short.
 */
#include "Seeds.h"
#include "support/IFFWriter.h"
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"

namespace {
using namespace quarvane::testing;

[[maybe_unused]] const int registered = quarvane::seeds::add("leveliff", [] {
    quarvane::Bytes shortPad = IFFWriter::form("LEVL", {IFFWriter::chunk("NOTE", quarvane::Bytes{1, 2, 3})});
    // Dropping the last byte leaves the form one byte shorter than the data the writer produced.
    shortPad.pop_back();
    quarvane::Bytes trailer = MiniGame::cellarLevel();
    // The appended bytes sit past the end of the level's data.
    trailer.insert(trailer.end(), {'e', 'n', 'd'});
    // The player flag is set and each list field is filled, so the record carries triggers, view
    // cameras, avoid pairs, a motion and an AI name.
    FigrRecord player;
    player.player = true;
    player.inTrig = {1, 2, 3};
    player.viewCams = {"HALL"};
    player.avoid = {{4, 100}, {5, 200}};
    player.motion = "walk";
    player.aiName = "guard";
    const quarvane::Bytes records = LevelFileWriter()
                                        .version()
                                        .record("PLAY", figrRecord(player))
                                        .record("ITEM", itemRecord("KEY", {1, 2, 3}, "GOLDKEY"))
                                        .file();
    return std::vector<quarvane::seeds::Seed>{
        {"records.iff", records},
        {"title.iff", MiniGame::standardSave().levels.at("TITLE.IFF")},
        {"trailer.iff", trailer},
        {"shortpad.iff", shortPad},
    };
});

}  // namespace
