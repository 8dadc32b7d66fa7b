/*
 * Registers four seeds for the script pipeline. Each is made by encodeScript from source text and
 * the shared name table. The routine seed has a local, a label, conditions and nested IF/ELSE. The
 * switch seed nests one SWITCH in another and uses BREAK. The timeline seed has a header, timed
 * lines and a stray line after its block. The last seed is a run of malformed statements.
 */
#include "Seeds.h"
#include "support/ScriptWriter.h"

namespace {

using namespace quarvane::testing;

// The three name groups hold _HP and SCORE, then _MAX, then BOOM. The scripts below refer to each
// of them.
const ScriptNames names{{"_HP", "SCORE"}, {"_MAX"}, {"BOOM"}};

static const int registered = quarvane::seeds::add("pipeline", [] {
    // failures holds an assignment after WAIT, an empty jump target, a SWITCH on a bare name, an
    // ELSE with no IF, an assignment with no value, an IF with two operands, unclosed blocks,
    // routines opened inside another routine, and an eighteen-digit time.
    return std::vector<quarvane::seeds::Seed>{
        {"routine", encodeScript("{ MAIN\n"
                                 "\tLOCALVAR COUNT = RANDOM 5\n"
                                 "\t:TOP\n"
                                 "\tIF _HP < _MAX THEN SETFLAG CURFIG.~3 = 1\n"
                                 "\tIF SCORE > 10 AND ~1 IN (1, 2)\n"
                                 "\t{\n"
                                 "\t\t~1 += 2\n"
                                 "\t\tSOUND(BOOM)\n"
                                 "\t}\n"
                                 "\tELSE IF ~2 THEN IF ~3 THEN WAIT 1\n"
                                 "\tELSE\n"
                                 "\t\tJUMP #TOP\n"
                                 "\tCAPTION \"a // text\" // comment\n"
                                 "}\n",
                                 names)},
        {"switch", encodeScript("{ CHOOSE\n"
                                "\tSWITCH ~1\n"
                                "\t{\n"
                                "\tCASE 1: WAIT 1\n"
                                "\tCASE 2:\n"
                                "\t\tSWITCH ~2\n"
                                "\t\t{\n"
                                "\t\tDEFAULT:\n"
                                "\t\t\tBREAK 1\n"
                                "\t\t}\n"
                                "\t\tBREAK\n"
                                "\tDEFAULT:\n"
                                "\t\t~4 ++\n"
                                "\t}\n"
                                "}\n",
                                names)},
        {"timeline", encodeScript("< SPEED = 4 -2 >\n"
                                  "[ INTRO\n"
                                  "0:15 WAIT 2\n"
                                  "1:00\n"
                                  "MUSIC BOOM\n"
                                  "2:10 MOTION WALK\n"
                                  "< STEPS 1 2 3 >\n"
                                  "]\n"
                                  "stray line\n",
                                  names)},
        {"failures", encodeScript("{ BAD\n"
                                  "\tWAIT = 1\n"
                                  "\tJUMP #\n"
                                  "\tSWITCH X\n"
                                  "\tELSE WAIT 1\n"
                                  "\t~1 =\n"
                                  "\tIF X Y THEN WAIT\n"
                                  "\t{\n"
                                  "\t{OTHER\n"
                                  "{NEXT\n"
                                  "\t999999999999999999:00 WAIT\n",
                                  names)},
    };
});

}  // namespace
