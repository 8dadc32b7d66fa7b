/*
 * Builds byte streams for the world_call fuzz target with the Input builder and registers five of
 * them: statements, functions, a forced reload, a monitor session and missiles. Each builder
 * method appends a tag byte and its operands to bytes and returns the builder, so calls chain.
 * tick, figure, item, stmt and fn write step tags 0, 1, 2, 3 and 11. The argument builders reuse
 * 0, 1 and 2 for small, smallest and largest, so a byte's meaning depends on where it falls. The
 * caller must follow each call with exactly argc arguments.
 */
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include "Seeds.h"

namespace {

using quarvane::Bytes;

// Builders of the fuzz input (see fuzz/world_call.cpp): names and texts are written out in full,
// so that the seeds keep their meaning when the name tables change.
struct Input {
    // bytes accumulates the encoded input in call order, and the seeds take it as it stands.
    Bytes bytes;

    Input& tick() { return put({0}); }
    Input& figure(std::uint8_t index) { return put({1, index}); }  // 1 HERO1, 2 GUARD, 3 PLAYER, 4 NOBODY
    Input& item(std::uint8_t index) { return put({2, index}); }    // 1 KEY, 2 GONE
    Input& call(bool function, const std::string& name, std::uint8_t argc) {
        // For stmt("GRAVITY", 2) this writes 3, 200, 7, the seven letters, then 2. A function call
        // writes 11 in place of 3.
        put({static_cast<std::uint8_t>(function ? 11 : 3), 200, static_cast<std::uint8_t>(name.size())});
        bytes.insert(bytes.end(), name.begin(), name.end());
        return put({argc});
    }
    Input& stmt(const std::string& name, std::uint8_t argc) { return call(false, name, argc); }
    Input& fn(const std::string& name, std::uint8_t argc) { return call(true, name, argc); }
    // small writes 0 and then the value as an unsigned byte, so small(-1) gives 0, 255 and
    // small(4) gives 0, 4.
    Input& small(std::int8_t v) { return put({0, static_cast<std::uint8_t>(v)}); }
    // smallest and largest are single tag bytes with no operand.
    Input& smallest() { return put({1}); }
    Input& largest() { return put({2}); }
    Input& word(std::uint8_t index) { return put({4, index}); }  // 0 CURFIG, 3 HERO1, 4 GUARD, 6 ON, 9 LTHAND, 11 BODY
    // text("KEY") writes 5, 3, 'K', 'E', 'Y'. The length takes one byte.
    Input& text(const std::string& t) {
        put({5, static_cast<std::uint8_t>(t.size())});
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    // list writes only its tag and count, and in these seeds the count elements follow it. For
    // example, list(2).small(1).list(1).text("x") nests a one-text list as the second element.
    Input& list(std::uint8_t count) { return put({6, count}); }
    Input& put(std::initializer_list<std::uint8_t> b) {
        bytes.insert(bytes.end(), b);
        return *this;
    }
};

const int registered = quarvane::seeds::add("world_call", [] {
    // statements runs on HERO1. It puts a tick between grabbing with GUARD's BODY and releasing
    // that limb, nests a list inside a list, and calls a MON_ name with no arguments.
    Input statements;
    statements.figure(1)
        .stmt("GRAVITY", 2).word(0).word(6)
        .stmt("ANIMATE", 4).word(0).text("FlameLight").text("INCREMENT").small(4)
        .stmt("GRABCRITTER", 2).word(4).word(11)
        .tick()
        .stmt("RELEASEFROMLIMB", 1).word(11)
        .stmt("FREEHAND", 1).word(9)
        .stmt("CHANGEMYFORM", 1).text("BEAST")
        .stmt("SETVELOCITY", 4).word(0).small(1).small(2).small(3)
        .stmt("WOBBLE", 1).list(2).small(1).list(1).text("x")
        .stmt("MON_FOO", 0)
        .stmt("REMOVELOGENTRY", 3).text("QUESTS").small(1).text("FOUND")
        .tick();

    // functions gives RANDOM and COUNTBITS the extremes, changes the current figure and item
    // mid-stream, passes names such as NOSUCH, and ends on figure NOBODY.
    Input functions;
    functions.figure(1)
        .fn("RANDOM", 2).smallest().largest()
        .fn("COUNTBITS", 3).small(-1).smallest().largest()
        .fn("COORDX", 1).word(0)
        .fn("VELOCITYX", 1).word(0)
        .fn("SOUND", 1).text("NOSUCH")
        .fn("ISHANDLEPLAYING", 1).small(1)
        .fn("SETCURRENTFIGURE", 1).word(2)
        .item(1)
        .fn("SETCURRENTITEM", 1).text("KEY")
        .fn("VELOCITYZ", 1).text("CURITEM")
        .fn("ISGRAVITYON", 1).text("NOSUCH")
        .fn("MON_INVITEMFRAME", 1).text("LSTT")
        .figure(4)
        .fn("SOUND", 2).small(1).small(80)
        .fn("ISAION", 0)
        .tick();

    Input forced;
    // forced selects PLAYER and puts a tick after FORCERELOAD, before the further calls.
    forced.figure(3).stmt("FORCERELOAD", 0).tick().fn("ISMONITORRUNNING", 0).stmt("INCVIRTUALSECONDS", 1).largest();

    // monitor starts, fills and drives a screen, then stops it, starts one with a ../ path, and
    // calls MON_JUMP after MON_STOP.
    Input monitor;
    monitor.item(1)
        .stmt("MON_START", 1).text("TEST")
        .stmt("MON_DEFINEBUTTON", 3).text("YESB").text("Yes").largest()
        .stmt("MON_DEFINELIST", 2).text("LSTT").text("ITEMS")
        .stmt("MON_MAKEINVENTORY", 1).text("LSTT")
        .stmt("MON_SETITEM", 1).text("LSTT")
        .stmt("MON_SETSCALE", 3).text("VOLS").smallest().largest()
        .stmt("MON_SETPTRPOS", 2).smallest().largest()
        .stmt("MON_SIMULATE", 1).largest()
        .stmt("MON_JUMP", 0)
        .tick()
        .stmt("MON_CODE", 1).small(8)
        .stmt("MON_DESTROYOPTIONS", 0)
        .stmt("MON_START", 1).text("../TEST")
        .stmt("MON_STOP", 0)
        .stmt("MON_JUMP", 0)
        .tick();

    // Missiles from named points, at explicit and extreme coordinates, carrying a figure, and from
    // the current item and a limb of the current figure.
    Input missiles;
    // The three FIRE calls take four, seven and six arguments, and the third uses a lower-case
    // missile name. item(0) then sets an index outside the listed items before the limb-based
    // MAKEMISSILE calls.
    missiles.figure(1)
        .fn("FIRE", 4).text("BOLT").word(3).word(4).small(3)
        .fn("FIRE", 7).text("BOLT").word(3).text("AT").smallest().largest().largest().text("CARRY")
        .fn("FIRE", 6).text("bolt").word(4).word(3).text("CARRY").word(4).smallest()
        .item(1)
        .fn("MAKEMISSILE", 3).text("BOLT").largest().smallest()
        .item(0)
        .fn("MAKEMISSILE", 4).text("BOLT").word(11).small(2).small(9)
        .fn("MAKEMISSILE", 1).list(3).text("BOLT").word(11).largest()
        .tick()
        .tick();

    return std::vector<quarvane::seeds::Seed>{
        {"missiles.bin", missiles.bytes},
        {"statements.bin", statements.bytes},
        {"functions.bin", functions.bytes},
        {"forced.bin", forced.bytes},
        {"monitor.bin", monitor.bytes},
    };
});

}  // namespace
