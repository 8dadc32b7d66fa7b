/*
 * Registers seeds for the detokenizer target. Two scripts are tokenised with the names below, one
 * a block and one a timeline, and a third seed is a literal byte sequence.
 */
#include "Seeds.h"
#include "support/ScriptWriter.h"

namespace {

using namespace quarvane::testing;

const ScriptNames names{{"HP", "SCORE"}, {"_MAX"}, {"BOOM"}};

// The routine puts "//" both inside a string and as a comment, and uses SWITCH, CASE, BREAK and
// JUMP; the timeline mixes time spellings and spacing.
static const int registered = quarvane::seeds::add("detokenizer", [] {
    return std::vector<quarvane::seeds::Seed>{
        {"routine", encodeScript("{ MAIN\n\tIF HP < _MAX THEN SETFLAG CURFIG.~3 RANDOM 5\n"
                                 "\tCAPTION \"HP // raw\" // BOOM\n\tSWITCH ~1\n\tCASE 1:\n\tBREAK 2\n\tJUMP #MAIN\n}\n",
                                 names)},
        {"timeline", encodeScript("[ INTRO\n0:15 WAIT 2\n1:00   MUSIC BOOM\n2: SOUND(BOOM)\n]\n: LOOSE\n", names)},
        {"unresolved", quarvane::Bytes{0x82, '(', '\r', '\n', '^', 0x81, 0xC3, ' ', '.', 0x85, 0x80, 0x80, 0x80,
                                       '\n', '#', 0x80, 0x87, '~', 0x80, 0x8A}},
    };
});

}  // namespace
