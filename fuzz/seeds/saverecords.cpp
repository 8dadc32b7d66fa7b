/*
 * Registers five seeds for a save-record target. input packs each one as a tag, a little-endian
 * length, a record built by the LevelFileWriter helpers, and 200 state bytes.
 */
#include "Seeds.h"
#include "support/LevelFileWriter.h"

namespace {
using namespace quarvane::testing;
using quarvane::Bytes;

// The fuzz target's input: the tag (0 FIGR, 1 PLAY, 2 ITEM), the record's 16-bit length and bytes,
// then the bytes the states are drawn from.
Bytes input(std::uint8_t tag, const Bytes& record, std::uint8_t stateSeed) {
    // The length is written low byte first, so a 300-byte record gives 0x2C, 0x01.
    Bytes out{tag, static_cast<std::uint8_t>(record.size()), static_cast<std::uint8_t>(record.size() >> 8)};
    out.insert(out.end(), record.begin(), record.end());
    // State byte i is stateSeed * 37 + i * 11, modulo 256. For stateSeed 1 the bytes run 37, 48,
    // 59, so each seed's states differ.
    for (int i = 0; i < 200; ++i) out.push_back(static_cast<std::uint8_t>(stateSeed * 37 + i * 11));
    return out;
}

[[maybe_unused]] const int registered = quarvane::seeds::add("saverecords", [] {
    FigrRecord guard;
    guard.type = "GUARD";
    guard.instance = "GUARD1";
    guard.inTrig = {1, 0, 1};
    guard.viewCams = {"HALL", "YARD"};
    guard.avoid = {{3, 40}, {4, 10}};
    FigrRecord player;
    player.player = true;
    player.inTrig = {1, 2, 3, 4};
    player.hookTask = 7;
    // figure-plain uses a default FigrRecord. item-held passes an empty list, an empty string and
    // 0xFF to itemRecord.
    return std::vector<quarvane::seeds::Seed>{
        {"figure", input(0, figrRecord(guard), 1)},
        {"figure-plain", input(0, figrRecord({}), 2)},
        {"player", input(1, figrRecord(player), 3)},
        {"item", input(2, itemRecord("KEY", {1, 2, 3}, "KEY1"), 4)},
        {"item-held", input(2, itemRecord("TORCH", {}, "", 0xFF), 5)},
    };
});

}  // namespace
