/*
 * Records a short new game on the mini game through a SessionRecorder and reads back the
 * session.jsonl it wrote. That recording is registered alongside hand-made variants: calls with
 * too few or too many arguments, an out-of-range mt entry, another version, and an empty file.
 */
#include <filesystem>

#include "Seeds.h"
#include "diag/SessionRecorder.h"
#include "save/SaveFiles.h"
#include "support/TempGameFolder.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace {

using quarvane::Bytes;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

const int registered = quarvane::seeds::add("session_replay", [] {
    // A new game on MiniGame recorded by the recorder itself: inputs of every shape and checkpoints.
    quarvane::testing::WorldHarness h(quarvane::testing::MiniGame::standard(),
                                      quarvane::testing::WorldHarness::Start::newGame);
    quarvane::World& w = h.world();
    quarvane::testing::TempGameFolder logs;
    const std::filesystem::path folder = logs.path() / "Session";
    // The recorder writes into a Session folder under a temporary folder and is attached to the
    // world, so the calls that follow can be recorded.
    const auto recorder = std::make_shared<quarvane::SessionRecorder>(folder, *h.session);
    w.recorder = recorder;
    w.keyDown(30, 12);
    h.tick(2);
    w.keyUp(30);
    w.keyUp(31, 4);
    w.setPlayerInput(1, -1, true, false);
    w.setGodMode(true);
    // One checkpoint is taken after the key, player-input and god-mode calls, and another after
    // the options, monitor and release calls and a tick.
    recorder->checkpoint(w);
    w.optionKey("ESCAPE");
    w.optionClick(10, 20);
    w.monitorKey("A");
    w.releaseKeys();
    h.tick();
    recorder->checkpoint(w);
    w.recorder = nullptr;
    const Bytes recorded = quarvane::readWholeFile(folder / "session.jsonl");
    const std::string text(recorded.begin(), recorded.end());
    // The header is the first line. If no newline were found, find would return npos and substr
    // would take the whole text.
    const std::string header = text.substr(0, text.find('\n'));

    std::string badMt = header;
    // The number 4294967296 is 2^32, one past the largest 32-bit unsigned value. It is inserted as
    // the first mt entry right after the bracket, and 6 is the length of "mt":[.
    badMt.replace(badMt.find("\"mt\":[") + 6, 0, "4294967296,");
    return std::vector<quarvane::seeds::Seed>{
        {"recorded.jsonl", recorded},
        {"short-arguments.jsonl", bytesOf(header + "\n{\"a\":[1],\"e\":\"keyDown\",\"t\":1}\n{\"a\":[1,2,3],\"e\":\"setPlayerInput\",\"t\":1}\n")},
        {"bad-mt.jsonl", bytesOf(badMt + "\n")},
        {"version-2.jsonl", bytesOf("{\"version\":2}\n")},
        {"empty.jsonl", Bytes{}},
    };
});

}  // namespace
