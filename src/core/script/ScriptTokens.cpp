/*
 * Holds the fixed statement byte codes and function numbers of tokenised scripts and derives the
 * parser's lookup tables from them. ScriptTokens hands out the raw rows. ScriptSyntax turns them
 * into name sets and a byte-to-name map, next to small literal sets of words and operators. Each
 * table is built once, on first call, into a function-local static and shared from then on.
 */
#include "script/ScriptTokens.h"

#include "formats/Bytes.h"

namespace quarvane {

namespace {

// Kept in ascending byte order, as statements() promises. The bytes are not contiguous (0x1F is
// followed by 0x21, and 0x21 by 0x41), so a byte cannot be turned into a row index by subtraction.
constexpr ScriptTokens::Statement kStatements[] = {
    {0x0E, "SUSPENDWHILE"}, {0x0F, "KILLPROCESS"}, {0x10, "MON_SETPTR"}, {0x11, "MON_SETPTRFRAME"}, {0x12, "MON_SETFRAME"},
    {0x13, "MON_JUMP"}, {0x14, "MON_DEFINEVIEWPORT"}, {0x15, "MON_STOP"}, {0x16, "MON_DEFINETEXT"}, {0x17, "MON_DEFINEBUTTON"},
    {0x18, "MON_START"}, {0x19, "STOPAMBIENT"}, {0x1A, "STOPSOUND"}, {0x1B, "REPLACESOUND"}, {0x1C, "SETVOLUME"},
    {0x1D, "ADDTOPITCH"}, {0x1E, "SETPITCH"}, {0x1F, "ADDVIEWINGCAMS"}, {0x21, "DEBUG"}, {0x41, "AI"},
    {0x42, "BANKINSFX"}, {0x43, "CAMERA"}, {0x44, "DAMAGE"}, {0x45, "ELSE"}, {0x46, "CREATEFIGURE"},
    {0x47, "GO"}, {0x48, "FORCERELOAD"}, {0x49, "IF"}, {0x4A, "JUMP"}, {0x4B, "KILL"},
    {0x4C, "LOOP"}, {0x4D, "MOTION"}, {0x4E, "SWITCH"}, {0x4F, "MUSIC"}, {0x50, "LOCALVAR"},
    {0x51, "CAPTION"}, {0x52, "LEAP"}, {0x53, "LOADLEVEL"}, {0x54, "TURN"}, {0x55, "CASE"},
    {0x56, "DEFAULT"}, {0x57, "WAIT"}, {0x58, "BREAK"}, {0x59, "DEFINEVIEWINGCAMS"}, {0x5A, "GRAVITY"},
    {0x61, "SETFLAG"}, {0x62, "CLEARFLAG"}, {0x63, "TOGGLEFLAG"}, {0x64, "STOPALLSOUNDS"}, {0x65, "CREATEITEM"},
    {0x66, "PLACEITEM"}, {0x67, "MON_MAKEINVENTORY"}, {0x68, "MON_SETITEM"}, {0x69, "ADDLOGENTRY"}, {0x6A, "MON_DEFINELIST"},
    {0x6B, "MON_SCROLLLIST"}, {0x6C, "EXPLODE"}, {0x6D, "MON_HIDEALL"}, {0x6E, "INDIVIDUALIZE"}, {0x6F, "STOPMOTION"},
    {0x70, "TURNTOENEMY"}, {0x71, "SNAPTOPOSE"}, {0x72, "BOUNCINESS"}, {0x73, "MON_SETSCALE"}, {0x74, "CAMERAFOLLOW"},
    {0x75, "COLLISIONS"}, {0x76, "ANIMATE"}, {0x77, "APPLY"}, {0x78, "RUNEDITORTOOL"}, {0x79, "PLANTFEET"},
    {0x7A, "RESTARTGAME"}, {0x81, "SETREFERENT"}, {0x82, "RETURN"}, {0x83, "SUSPEND"}, {0x84, "REVERTSOUND"},
    {0x85, "MON_CODE"}, {0x86, "SET_PTR_MOVEMENT"}, {0x87, "SET_PTR_PRESS_TIME"}, {0x88, "MON_DEFINETEXTAREA"}, {0x89, "REMOVELOGENTRY"},
    {0x8A, "COMBATMODE"}, {0x8B, "DEFINEENEMY"}, {0x8C, "ADDKEY"}, {0x8D, "RUMBLE"}, {0x8E, "LIMB"},
    {0x8F, "MON_ENABLEINPUT"}, {0x90, "FREEHAND"}, {0x91, "CAPTUREKEYBOARD"}, {0x92, "RELEASEKEYBOARD"}, {0x93, "BLUR"},
    {0x94, "SETAI"}, {0x95, "RESETREALTIME"}, {0x96, "SETFIGUREBYINDEX"}, {0x97, "CHANGEMYFORM"}, {0x98, "SUSPENDPROCESS"},
    {0x99, "RESUMEPROCESS"}, {0x9A, "CHANGEPALETTE"}, {0x9B, "ROTATEPALETTE"}, {0x9C, "FACE"}, {0x9D, "ADDAVOIDANCEPOINT"},
    {0x9E, "REMOVEAVOIDANCEPOINT"}, {0x9F, "CAMERAAUTOACTIVATE"}, {0xA0, "MON_SET_TAB_STOPS"}, {0xA1, "INT3"}, {0xA2, "LINKMETOCAMERAS"},
    {0xA3, "MAKEFLATOBJECT"}, {0xA4, "STOPVELOCITY"}, {0xA5, "CONTROL"}, {0xA6, "FLOATATHEIGHT"}, {0xA7, "SETFLOOROFPHYS"},
    {0xA8, "CONTROLALLINTRIG"}, {0xA9, "RELEASEALLINTRIG"}, {0xAA, "TELEPORTALLINTRIG"}, {0xAB, "FINDFIRSTFIGURE"}, {0xAC, "TELEPORTALLONPHYS"},
    {0xAD, "REMOVEENTRY"}, {0xAE, "ADDENTRY"}, {0xAF, "SETVELOCITY"}, {0xB0, "GRABCRITTER"}, {0xB1, "STARTFLIC"},
    {0xB2, "JUMPON"}, {0xB3, "STOPFLIC"}, {0xB4, "KILLCURITEM"}, {0xB5, "RELEASEFROMLIMB"}, {0xB6, "THROWCURITEM"},
    {0xB7, "SETFLICRATE"}, {0xB8, "BANKOUTSFX"}, {0xB9, "FINDFIRSTITEM"}, {0xBA, "INVULNERABLE"}, {0xBB, "FREEZE"},
    {0xBC, "THAW"}, {0xBD, "SETOPTDATA"}, {0xBE, "MENU"}, {0xBF, "UNMENU"}, {0xC0, "EXIT"},
    {0xC1, "CONFRONTENEMY"}, {0xC2, "SPARWITHPLAYER"}, {0xC3, "FLICLOOP"}, {0xC4, "MON_SETPTRPOS"}, {0xC5, "DEBUGINFO"},
    {0xC6, "MON_SIMULATE"}, {0xC7, "SETSOUNDCACHE"}, {0xC8, "REVERTSOUNDCACHE"}, {0xC9, "INCVIRTUALSECONDS"}, {0xCA, "MON_DESTROYOPTIONS"},
};

// Numbers run from 1 to 80 without gaps, so row i holds number i + 1; ScriptSymbols still keys
// them by number rather than by position.
constexpr ScriptTokens::Function kFunctions[] = {
    {1, "COORDX"}, {2, "COORDY"}, {3, "COORDZ"}, {4, "COMPASS"}, {5, "RANDOM"},
    {6, "SOUND"}, {7, "AMBIENT"}, {8, "GETROOMAMBIENT"}, {9, "GETCAMERAAMBIENT"}, {10, "MODIFYVAREVERYNTH"},
    {11, "MODIFYPITCHOVERTIME"}, {12, "MODIFYVOLUMEOVERTIME"}, {13, "PROCESS"}, {14, "ISCURRENTCAMERA"}, {15, "GETFLAG"},
    {16, "GETDATA"}, {17, "ISCARRYING"}, {18, "ISCARRYINGANYTHING"}, {19, "ISMYMOTION"}, {20, "ISPLAYERSMOTION"},
    {21, "DISTFROMENEMY"}, {22, "ISHANDLEPLAYING"}, {23, "ISSOUNDPLAYING"}, {24, "GETSOUNDHANDLE"}, {25, "ANGLEFROMENEMY"},
    {26, "SETCURRENTITEM"}, {27, "SETCURRENTFIGURE"}, {28, "FADE"}, {29, "CALL"}, {30, "MON_LISTGETINDEX"},
    {31, "ISINCOMBATMODE"}, {32, "DISTFROMTRIGGER"}, {33, "AMINTRIGGER"}, {34, "ISPROCESSVALID"}, {35, "ISMONITORRUNNING"},
    {36, "ISKEYPRESSED"}, {37, "WASALTPRESSED"}, {38, "WASSHIFTPRESSED"}, {39, "WASCONTROLPRESSED"}, {40, "ANGLEFROMTRIGGER"},
    {41, "ISMYFORM"}, {42, "GETFIGUREINDEX"}, {43, "MOTIONEXISTS"}, {44, "DISTFROMEXTENT"}, {45, "AMINEXTENT"},
    {46, "ANGLEFROMEXTENT"}, {47, "COUNTBITS"}, {48, "MON_INVITEMFRAME"}, {49, "DISTFROMWAYPOINT"}, {50, "AMINWAYPOINT"},
    {51, "ANGLEFROMWAYPOINT"}, {52, "ATTACKRADIUS"}, {53, "PLAYFLIC"}, {54, "FIRE"}, {55, "HEADING"},
    {56, "CHANNELOPEN"}, {57, "MAKEMISSILE"}, {58, "SUBTITLE"}, {59, "2DDISTFROMWAYPOINT"}, {60, "2DDISTFROMTRIGGER"},
    {61, "2DDISTFROMEXTENT"}, {62, "ISAION"}, {63, "ISKEYBOARDCAPTURED"}, {64, "2DDISTFROMITEM"}, {65, "DISTFROMITEM"},
    {66, "VELOCITYX"}, {67, "VELOCITYY"}, {68, "VELOCITYZ"}, {69, "DISTFROMCOORDS"}, {70, "2DDISTFROMCOORDS"},
    {71, "ISGRAVITYON"}, {72, "ISHIDDEN"}, {73, "FINDNEXTFIGURE"}, {74, "FINDNEXTITEM"}, {75, "RUNFLIC"},
    {76, "GETOPTDATA"}, {77, "MINORSUBTITLE"}, {78, "ISLEVEL"}, {79, "ISINVULNERABLE"}, {80, "CREDITSSTATE"},
};

}  // namespace

// The spans view the static arrays directly and stay valid for the program's whole life.
std::span<const ScriptTokens::Statement> ScriptTokens::statements() { return kStatements; }
std::span<const ScriptTokens::Function> ScriptTokens::functions() { return kFunctions; }

// C++ initialises the function-local static once, even when several threads make the first call
// together. Only names go in; the byte codes are dropped, so membership says nothing about which
// token a name is.
const ScriptSyntax::Set& ScriptSyntax::statements() {
    static const Set set = [] {
        Set s;
        for (const auto& row : kStatements) s.emplace(row.name);
        return s;
    }();
    return set;
}

// Holds every function name exactly as written in the table, including those that begin with a
// digit, such as "2DDISTFROMWAYPOINT".
const ScriptSyntax::Set& ScriptSyntax::functions() {
    static const Set set = [] {
        Set s;
        for (const auto& row : kFunctions) s.emplace(row.name);
        return s;
    }();
    return set;
}

// Maps a token byte, written as text, to its keyword. With insert_or_assign, a later row would win
// over an earlier one with the same byte.
const std::unordered_map<std::string, std::string>& ScriptSyntax::tokenByte() {
    static const std::unordered_map<std::string, std::string> map = [] {
        std::unordered_map<std::string, std::string> m;
        m.reserve(std::size(kStatements));
        for (const auto& row : kStatements) {
            const char byte = static_cast<char>(row.byte);
            // latin1ToUtf8 of one byte: 0x45 stays the one byte "E", while 0xC0 becomes the two
            // bytes C3 80.
            m.insert_or_assign(latin1ToUtf8(std::string_view(&byte, 1)), std::string(row.name));
        }
        return m;
    }();
    return map;
}

// ELSE is also a statement name (0x45), so a word can be in both this set and statements().
const ScriptSyntax::Set& ScriptSyntax::reserved() {
    static const Set set{"AND", "OR", "THEN", "IN", "NOTIN", "ELSE"};
    return set;
}

// '=' is in both this set and assignOps(). Both spellings "<=" and "=<" are accepted, as are ">="
// and "=>".
const ScriptSyntax::Set& ScriptSyntax::comparisons() {
    static const Set set{"=", "==", "!=", "<", ">", "<=", ">=", "=<", "=>"};
    return set;
}

const ScriptSyntax::Set& ScriptSyntax::assignOps() {
    static const Set set{"=", "+=", "-=", "*=", "/=", "++", "--"};
    return set;
}

// MOTION is also a statement (0x4D) and appears in no function row.
const ScriptSyntax::Set& ScriptSyntax::namesOnly() {
    static const Set set{"MOTION"};
    return set;
}

}  // namespace quarvane
