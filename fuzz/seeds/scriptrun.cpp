/*
 * Registers four seeds for running scripts. The first byte of each seed picks the form: 0 for
 * source text from text, or 1 for bytes encoded by tokenised through encodeScript.
 */
#include <string>

#include "Seeds.h"
#include "support/ScriptWriter.h"

namespace {

using namespace quarvane::testing;

// The name table holds HP and DOOR, then _MAX, then BOOM, and the routines and timeline refer to
// these names.
const ScriptNames names{{"HP", "DOOR"}, {"_MAX"}, {"BOOM"}};

quarvane::Bytes text(const std::string& script) {
    quarvane::Bytes out{0};
    out.insert(out.end(), script.begin(), script.end());
    return out;
}

quarvane::Bytes tokenised(const std::string& script) {
    quarvane::Bytes out{1};
    const quarvane::Bytes bytes = encodeScript(script, names);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// routines has MAIN call HELPER, which calls itself, start WORKER as a process and wait on it,
// jump on a door event, and LOOP back to TOP four times.
const std::string routines =
    "{ MAIN\n"
    "LOCALVAR ~2 = RANDOM 5\n"
    "JUMPON DOOR OPENED\n"
    ":TOP\n"
    "~0 += 1\n"
    "IF ~0 % 3 == 0 THEN ~1 += ~0\n"
    "ELSE IF ~0 IN (4, 8) THEN _g = (_g ~0)\n"
    "SWITCH ~0\n"
    "{\n"
    "CASE 5: _door = 1\n"
    "BREAK\n"
    "DEFAULT: WAIT 1\n"
    "}\n"
    "~3 = CALL HELPER ~0\n"
    "~4 = PROCESS WORKER\n"
    "SUSPENDWHILE ~4\n"
    "LOOP TOP 4\n"
    ":OPENED\n"
    "SETFLAG _hp 3\n"
    "CURFIG.~1 = COORDX PLAYER\n"
    "MODIFYVAREVERYNTH _hp 1 0 5 2\n"
    "RETURN ~1\n"
    "}\n"
    "{ HELPER\n"
    "IF ~0 > 2 THEN RETURN CALL HELPER (~0 - 1)\n"
    "RETURN ~0 * 2\n"
    "}\n"
    "{ WORKER\n"
    "FREEZE\n"
    "GO DONE\n"
    "WAIT 1 SECOND\n"
    ":DONE\n"
    "APPLY EVENT\n"
    "}\n"
    "{ EVENT\n"
    "CONTROL EVENT\n"
    "ANIMATE EVENT LATER\n"
    "WAIT 2\n"
    ":LATER\n"
    "KILLPROCESS ~0\n"
    "}\n";

const std::string timeline =
    "[ INTRO\n"
    "0:15 MUSIC BOOM\n"
    "1:00 FADE\n"
    "1:05 FACE\n"
    "RESETREALTIME\n"
    "2:00 LOADLEVEL ONE\n"
    "]\n";

// deep jumps back to its own label forever around an assignment with nested operands. timeline
// puts the timeline before the routines, and tokenised puts it after them.
static const int registered = quarvane::seeds::add("scriptrun", [] {
    return std::vector<quarvane::seeds::Seed>{
        {"routines", text(routines)},
        {"timeline", text(timeline + routines)},
        {"deep", text("{ DEEP\n:T\n_g = (_g _g 0)\nJUMP T\n}\n")},
        {"tokenised", tokenised(routines + timeline)},
    };
});

}  // namespace
