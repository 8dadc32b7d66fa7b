/*
 * Checks the built-in keyword tables against text copies of the format's tables. ScriptTokens
 * lists statements as name and byte and functions as id and name, both in a fixed order.
 * ScriptSyntax builds lookup sets over them. The rows helper turns each comma-separated text into
 * field pairs, so the texts must keep their item order. A last test covers the byte-to-statement
 * map keyed by UTF-8 text and the operator and reserved-word sets.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "formats/Bytes.h"
#include "script/ScriptTokens.h"

namespace quarvane {
namespace {

// The published keyword tables, as the file format fixes them.
const char* const kStatementTable =
        "SUSPENDWHILE 0x0E, KILLPROCESS 0x0F, MON_SETPTR 0x10, MON_SETPTRFRAME 0x11, MON_SETFRAME 0x12, "
        "MON_JUMP 0x13, MON_DEFINEVIEWPORT 0x14, MON_STOP 0x15, MON_DEFINETEXT 0x16, MON_DEFINEBUTTON 0x17, "
        "MON_START 0x18, STOPAMBIENT 0x19, STOPSOUND 0x1A, REPLACESOUND 0x1B, SETVOLUME 0x1C, ADDTOPITCH "
        "0x1D, SETPITCH 0x1E, ADDVIEWINGCAMS 0x1F, DEBUG 0x21, AI 0x41, BANKINSFX 0x42, CAMERA 0x43, DAMAGE "
        "0x44, ELSE 0x45, CREATEFIGURE 0x46, GO 0x47, FORCERELOAD 0x48, IF 0x49, JUMP 0x4A, KILL 0x4B, LOOP "
        "0x4C, MOTION 0x4D, SWITCH 0x4E, MUSIC 0x4F, LOCALVAR 0x50, CAPTION 0x51, LEAP 0x52, LOADLEVEL 0x53, "
        "TURN 0x54, CASE 0x55, DEFAULT 0x56, WAIT 0x57, BREAK 0x58, DEFINEVIEWINGCAMS 0x59, GRAVITY 0x5A, "
        "SETFLAG 0x61, CLEARFLAG 0x62, TOGGLEFLAG 0x63, STOPALLSOUNDS 0x64, CREATEITEM 0x65, PLACEITEM 0x66, "
        "MON_MAKEINVENTORY 0x67, MON_SETITEM 0x68, ADDLOGENTRY 0x69, MON_DEFINELIST 0x6A, MON_SCROLLLIST "
        "0x6B, EXPLODE 0x6C, MON_HIDEALL 0x6D, INDIVIDUALIZE 0x6E, STOPMOTION 0x6F, TURNTOENEMY 0x70, "
        "SNAPTOPOSE 0x71, BOUNCINESS 0x72, MON_SETSCALE 0x73, CAMERAFOLLOW 0x74, COLLISIONS 0x75, ANIMATE "
        "0x76, APPLY 0x77, RUNEDITORTOOL 0x78, PLANTFEET 0x79, RESTARTGAME 0x7A, SETREFERENT 0x81, RETURN "
        "0x82, SUSPEND 0x83, REVERTSOUND 0x84, MON_CODE 0x85, SET_PTR_MOVEMENT 0x86, SET_PTR_PRESS_TIME "
        "0x87, MON_DEFINETEXTAREA 0x88, REMOVELOGENTRY 0x89, COMBATMODE 0x8A, DEFINEENEMY 0x8B, ADDKEY 0x8C, "
        "RUMBLE 0x8D, LIMB 0x8E, MON_ENABLEINPUT 0x8F, FREEHAND 0x90, CAPTUREKEYBOARD 0x91, RELEASEKEYBOARD "
        "0x92, BLUR 0x93, SETAI 0x94, RESETREALTIME 0x95, SETFIGUREBYINDEX 0x96, CHANGEMYFORM 0x97, "
        "SUSPENDPROCESS 0x98, RESUMEPROCESS 0x99, CHANGEPALETTE 0x9A, ROTATEPALETTE 0x9B, FACE 0x9C, "
        "ADDAVOIDANCEPOINT 0x9D, REMOVEAVOIDANCEPOINT 0x9E, CAMERAAUTOACTIVATE 0x9F, MON_SET_TAB_STOPS 0xA0, "
        "INT3 0xA1, LINKMETOCAMERAS 0xA2, MAKEFLATOBJECT 0xA3, STOPVELOCITY 0xA4, CONTROL 0xA5, "
        "FLOATATHEIGHT 0xA6, SETFLOOROFPHYS 0xA7, CONTROLALLINTRIG 0xA8, RELEASEALLINTRIG 0xA9, "
        "TELEPORTALLINTRIG 0xAA, FINDFIRSTFIGURE 0xAB, TELEPORTALLONPHYS 0xAC, REMOVEENTRY 0xAD, ADDENTRY "
        "0xAE, SETVELOCITY 0xAF, GRABCRITTER 0xB0, STARTFLIC 0xB1, JUMPON 0xB2, STOPFLIC 0xB3, KILLCURITEM "
        "0xB4, RELEASEFROMLIMB 0xB5, THROWCURITEM 0xB6, SETFLICRATE 0xB7, BANKOUTSFX 0xB8, FINDFIRSTITEM "
        "0xB9, INVULNERABLE 0xBA, FREEZE 0xBB, THAW 0xBC, SETOPTDATA 0xBD, MENU 0xBE, UNMENU 0xBF, EXIT "
        "0xC0, CONFRONTENEMY 0xC1, SPARWITHPLAYER 0xC2, FLICLOOP 0xC3, MON_SETPTRPOS 0xC4, DEBUGINFO 0xC5, "
        "MON_SIMULATE 0xC6, SETSOUNDCACHE 0xC7, REVERTSOUNDCACHE 0xC8, INCVIRTUALSECONDS 0xC9, "
        "MON_DESTROYOPTIONS 0xCA"    ;

const char* const kFunctionTable =
        "1 COORDX, 2 COORDY, 3 COORDZ, 4 COMPASS, 5 RANDOM, 6 SOUND, 7 AMBIENT, 8 GETROOMAMBIENT, 9 "
        "GETCAMERAAMBIENT, 10 MODIFYVAREVERYNTH, 11 MODIFYPITCHOVERTIME, 12 MODIFYVOLUMEOVERTIME, 13 "
        "PROCESS, 14 ISCURRENTCAMERA, 15 GETFLAG, 16 GETDATA, 17 ISCARRYING, 18 ISCARRYINGANYTHING, 19 "
        "ISMYMOTION, 20 ISPLAYERSMOTION, 21 DISTFROMENEMY, 22 ISHANDLEPLAYING, 23 ISSOUNDPLAYING, 24 "
        "GETSOUNDHANDLE, 25 ANGLEFROMENEMY, 26 SETCURRENTITEM, 27 SETCURRENTFIGURE, 28 FADE, 29 CALL, 30 "
        "MON_LISTGETINDEX, 31 ISINCOMBATMODE, 32 DISTFROMTRIGGER, 33 AMINTRIGGER, 34 ISPROCESSVALID, 35 "
        "ISMONITORRUNNING, 36 ISKEYPRESSED, 37 WASALTPRESSED, 38 WASSHIFTPRESSED, 39 WASCONTROLPRESSED, 40 "
        "ANGLEFROMTRIGGER, 41 ISMYFORM, 42 GETFIGUREINDEX, 43 MOTIONEXISTS, 44 DISTFROMEXTENT, 45 "
        "AMINEXTENT, 46 ANGLEFROMEXTENT, 47 COUNTBITS, 48 MON_INVITEMFRAME, 49 DISTFROMWAYPOINT, 50 "
        "AMINWAYPOINT, 51 ANGLEFROMWAYPOINT, 52 ATTACKRADIUS, 53 PLAYFLIC, 54 FIRE, 55 HEADING, 56 "
        "CHANNELOPEN, 57 MAKEMISSILE, 58 SUBTITLE, 59 2DDISTFROMWAYPOINT, 60 2DDISTFROMTRIGGER, 61 "
        "2DDISTFROMEXTENT, 62 ISAION, 63 ISKEYBOARDCAPTURED, 64 2DDISTFROMITEM, 65 DISTFROMITEM, 66 "
        "VELOCITYX, 67 VELOCITYY, 68 VELOCITYZ, 69 DISTFROMCOORDS, 70 2DDISTFROMCOORDS, 71 ISGRAVITYON, 72 "
        "ISHIDDEN, 73 FINDNEXTFIGURE, 74 FINDNEXTITEM, 75 RUNFLIC, 76 GETOPTDATA, 77 MINORSUBTITLE, 78 "
        "ISLEVEL, 79 ISINVULNERABLE, 80 CREDITSSTATE, "    ;

// Splits on commas and keeps the first two whitespace-separated words of each item. An item with
// fewer than two words is dropped, which is why the trailing comma and spaces of kFunctionTable
// add no row. Pairs come out in table order: (name, byte text) for statements and (id text, name)
// for functions.
std::vector<std::pair<std::string, std::string>> rows(const char* table) {
    std::vector<std::pair<std::string, std::string>> out;
    std::stringstream in(table);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::stringstream fields(item);
        std::string a, b;
        if (fields >> a >> b) out.emplace_back(a, b);
    }
    return out;
}

TEST(ScriptTokens, StatementTableMatchesTheFileFormat) {
    const auto expected = rows(kStatementTable);
    const auto table = ScriptTokens::statements();
    ASSERT_EQ(expected.size(), 145u);
    ASSERT_EQ(table.size(), 145u);
    std::set<int> bytes;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, expected[i].first) << i;
        // std::stoi with base 16 accepts the 0x prefix, so "0x57" gives 87.
        EXPECT_EQ(table[i].byte, std::stoi(expected[i].second, nullptr, 16)) << expected[i].first;
        bytes.insert(table[i].byte);
    }
    // Exactly 0x0E-0x1F, 0x21, 0x41-0x5A, 0x61-0x7A and 0x81-0xCA.
    std::set<int> ranges{0x21};
    for (auto [lo, hi] : {std::pair{0x0E, 0x1F}, {0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xCA}})
        for (int b = lo; b <= hi; ++b) ranges.insert(b);
    // Comparing sets also proves that no two statements share a byte. The ranges hold 18 + 1 + 26
    // + 26 + 74 = 145 values, exactly the table size.
    EXPECT_EQ(bytes, ranges);
    // The syntax set must have as many entries as the token table has rows.
    EXPECT_EQ(ScriptSyntax::statements().size(), 145u);
}

TEST(ScriptTokens, FunctionTableMatchesTheFileFormat) {
    const auto expected = rows(kFunctionTable);
    const auto table = ScriptTokens::functions();
    ASSERT_EQ(expected.size(), 80u);
    ASSERT_EQ(table.size(), 80u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Ids must be consecutive from 1 in table order, so table[i] carries id i + 1.
        EXPECT_EQ(table[i].id, static_cast<int>(i) + 1);
        EXPECT_EQ(std::to_string(table[i].id), expected[i].first);
        EXPECT_EQ(table[i].name, expected[i].second);
    }
    EXPECT_EQ(ScriptSyntax::functions().size(), 80u);
    EXPECT_TRUE(ScriptSyntax::functions().count("2DDISTFROMCOORDS"));
}

TEST(ScriptSyntax, TokenByteAndLiteralSets) {
    const auto& tb = ScriptSyntax::tokenByte();
    EXPECT_EQ(tb.size(), 145u);
    // Keys are the one-character text of each statement byte: 0x49 is 'I' and 0x41 is 'A', so
    // these keys give IF and AI.
    EXPECT_EQ(tb.at("I"), "IF");
    EXPECT_EQ(tb.at("A"), "AI");
    // A byte above 0x7F is keyed by its Latin-1 character written in UTF-8, so byte 0x82 becomes
    // C2 82. Both lookups reach RETURN, whose byte is 0x82.
    EXPECT_EQ(tb.at(latin1ToUtf8(std::string_view("\x82", 1))), "RETURN");
    EXPECT_EQ(tb.at("\xC2\x82"), "RETURN");
    // Byte 0x20 lies outside every statement range, so a space is no key.
    EXPECT_FALSE(tb.count(" "));
    EXPECT_FALSE(tb.count("\x82"));  // keys are UTF-8 text, not raw bytes

    // A single '=' is both a comparison and an assignment, while '==' only compares and '++' and
    // '--' only assign.
    EXPECT_TRUE(ScriptSyntax::comparisons().count("=") && ScriptSyntax::assignOps().count("="));
    EXPECT_TRUE(ScriptSyntax::comparisons().count("==") && !ScriptSyntax::assignOps().count("=="));
    for (const char* op : {"++", "--"})
        EXPECT_TRUE(!ScriptSyntax::comparisons().count(op) && ScriptSyntax::assignOps().count(op));
    EXPECT_EQ(ScriptSyntax::comparisons().size(), 9u);
    EXPECT_EQ(ScriptSyntax::reserved().size(), 6u);
    EXPECT_TRUE(ScriptSyntax::namesOnly().count("MOTION"));
}

}  // namespace
}  // namespace quarvane
