// The game's shipped save template GAMEDAT: the save the task writer copies its kernel objects from.
#include <algorithm>

#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

// Appends six task slots after the handler slots from ScriptDatBuilder::handlers(), then stamps
// fixed byte patterns into the raw bytes a of each one.
ScriptDatBuilder MiniGame::gameDatScript() {
    ScriptDatBuilder script = ScriptDatBuilder::handlers();
    // Sets only index, serial and the timeline flag, so the slots at 10 and 11 differ only in that
    // flag.
    auto process = [](std::int64_t index, std::uint32_t serial, bool timeline) {
        ProcessSlot p;
        p.index = index;
        p.serial = serial;
        p.timeline = timeline;
        return processSlot(p);
    };
    // Each serial is its index plus 15, so 6 gets 21 and 11 gets 26. These are the same pairs
    // addGameDat writes into misc.serials.
    std::vector<ScriptSlot> tasks{
        waitTaskSlot(6, 21, 0, 0),
        rampSlot({.index = 7, .serial = 22}),
        motionTaskSlot(8, 23, 0, ""),
        missileSlot(9, 24, 0, 0, 0, {0, 0, 0}),
        process(10, 25, false),
        process(11, 26, true),
    };
    for (ScriptSlot& task : tasks) {
        // Every slot, short or long, gets 0xA5 in bytes 10 to 13, so each a must hold at least 14
        // bytes for begin() + 14 to stay in range.
        std::fill(task.a.begin() + 10, task.a.begin() + 14, 0xA5);
        // Only slots of 3746 bytes or more take the writes below, which keeps index 3707 and the
        // range up to 199 in bounds.
        if (task.a.size() < 3746) continue;
        task.a[14] = 0x06;
        task.a[15] = 0x01;
        for (std::size_t at : {22u, 32u}) {
            task.a[at] = 0x34;
            task.a[at + 1] = 0x12;
        }
        std::fill(task.a.begin() + 127, task.a.begin() + 200, 0x5A);
        // Runs from 3707 to the end of the slot: 39 bytes for a slot of exactly 3746.
        std::fill(task.a.begin() + 3707, task.a.end(), 0x5A);
    }
    script.slots.insert(script.slots.end(), tasks.begin(), tasks.end());
    return script;
}

void MiniGame::addGameDat() {
    gamedat = standardSave();
    gamedat->script = gameDatScript();
    gamedat->misc = Misc::create("GAMEDAT", std::string(title) + ".IFF", "");
    gamedat->misc.objA = 1;
    gamedat->misc.objB = 2;
    // 30 is above every serial in use, the largest being 26 for slot 11.
    gamedat->misc.nextSerial = 30;
    for (std::size_t slot = 6; slot < 12; ++slot) gamedat->misc.serials[slot] = static_cast<std::int64_t>(15 + slot);
    const std::string head = gameDatVarsHead;
    // _SCORE starts at 99 here; BASTION_LOAD in the level-change scripts adds 10 to _SCORE.
    gamedat->vars = DefFile{Bytes(head.begin(), head.end()), "VARS", {{"_SCORE", 99}, {"_SHIPPED", 1}}};
    gamedat->sounds.items = {{"_BOOM", 0}, {"_HISS", 1}};
    gamedat->lists = {{"SHIPPED", {}}};
    gamedat->levels[std::string(chaos) + ".IFF"] = chaosLevel();
}

// The player's aiName SHIPPED is the name of the empty list that addGameDat registers. The PHYS
// box spans -100 to 100 on each axis, around the player at (1, 2, 3).
Bytes MiniGame::chaosLevel() {
    FigrRecord player;
    player.type = playerType;
    player.instance = "PLAYER";
    player.pos = {1, 2, 3};
    player.flags = 0;
    player.aiName = "SHIPPED";
    player.inTrig = {1, 1};
    player.player = true;
    player.playerClock = 4242;
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("VOID", {-100, -100, -100}, {100, 100, 100}))
        .record("PLAY", figrRecord(player))
        .file();
}

std::map<std::string, Bytes> MiniGame::saveLevelFolder() {
    // Unlike the other levels in the folder, Level1.iff is written without version() and gets two
    // bytes after the writer's output.
    Bytes level1 = LevelFileWriter()
                       .record("PHYS", physRecord("ROOM1", {0, 0, 0}, {64, 64, 64}))
                       .record("WAYP", waypRecord("SPOT", {8, 8, 0}))
                       .file();
    level1.insert(level1.end(), {0xEE, 0xEF});
    return {
        {std::string(title) + ".IFF", titleLevel()},
        {std::string(cellar) + ".IFF", cellarLevel()},
        {"Level1.iff", level1},
        {"NOTES.TXT", Bytes{'h', 'i'}},
        {"TITLE.IF", titleLevel()},
    };
}

std::map<std::string, Bytes> MiniGame::positionScripts() {
    auto raw = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
    // Each text mixes the block openers { and [ with cases around them: braces inside quotes and
    // after //, CRLF lines, an unclosed quote, bare braces, empty [ lines, labels with colons, and
    // bytes above 0x7F. The literal is split after \xF7 so that b is not read as part of that hex
    // escape.
    return {
        {"POS.SCP", raw("\"{ NOT_A_BLOCK\" // { NOR_THIS\r\n"
                        "{ MAIN\r\n"
                        "\tIF 1 {\r\n"
                        "\t\t// }\r\n"
                        "\t\tX = \"}\"\r\n"
                        "\t}\r\n"
                        "}\r\n"
                        "[ TL\r\n"
                        "\t10: {\r\n"
                        "\t\tY = 2\r\n"
                        "]\r\n")},
        {"STRING.SCP", raw("\"{ Fake\" { Main\n}\n")},
        {"UNCLOSED.SCP", raw("\"{ Open\n")},
        {"BRACES.SCP", raw("{\n{\t\n{ Main\n}\n")},
        {"TIMELINE.SCP", raw("{ A }\n[\n[ \n[\tT\n")},
        {"LABELS.SCP", raw("10: 1:x a:1 a:x :\n[1:y\n")},
        {"COMMENTS.SCP", raw("// { A\n/{ B\n")},
        {"LATIN1.SCP", raw("{ \xC0\xFF\n{ \xD7\n{ a\xF7" "b\n{ \xAA\xB5\xBA\n[ \xB2\n")},
    };
}

}  // namespace quarvane::testing
