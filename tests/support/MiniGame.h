#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "formats/EORMesh.h"
#include "formats/GameFolder.h"
#include "support/FigureTypeWriter.h"
#include "support/SaveFolderBuilder.h"
#include "support/ScriptLibraryBuilder.h"
#include "support/SoundSamplesWriter.h"
#include "support/TempGameFolder.h"

namespace quarvane::testing {

// The one synthetic game folder of the world, game-session, save and shell tests: the least set of
// files with which the game resources open, plus the content those tests look at.
//
// A MiniGame is a plain description: `MiniGame::standard()` fills every part, a test then changes,
// spoils or leaves out parts (set an optional to std::nullopt, clear a list, or replace the bytes
// or text), and `writeTo` lays the files out. Files a test needs beyond the parts it adds to
// `extraFiles` (written last, so they can also replace a part's file by its path) or writes to the
// folder itself afterwards.
//
// Parts and their files (standard content):
// - `scripts`: SCRIPT/ of ScriptLibraryBuilder::small() (DEFINES.DEF, VARS.DEF, GAME.SCP,
//   TITLE.LVL) with SOUNDS.DEF naming _BOOM and _HISS and SOUNDS2.DEF the alias _BANG = _BOOM,
//   and EVENTS.SCP (eventsText()), which TITLE.LVL lists too;
// - `figures`: SCRIPT/FIGURES.SCP, the figure property and EXTENT tables (figuresText()); written
//   only with `scripts`;
// - `font`: DATA/1.FNT, a font of 128 glyphs (3 x 5 boxes; the space and codes below it blank);
// - `samples`: SOUND/ESAMPLES.FLX, two samples (BOOM with a loop, HISS) and their name table;
//   `languageBanks`: SOUND/<code>SAMPLES.FLX per entry, the banks G and F (languageBank()): the
//   same two names over samples of their own;
// - `executable`: QUARVANE.EXE holding the cosine table;
// - `figureTypes`: BODY/ files of the sample figure type HERO and the player type PLR, which is
//   HERO with two more limbs, LTHAND and RTHAND (length 10, from the body's end, turned a quarter
//   turn either way about z) and the three-frame motions PICK_UP_LTHAND, PICK_UP_RTHAND,
//   PUT_DOWN_LTHAND and PUT_DOWN_RTHAND, whose item event lists grab on frame 1 of a pick-up
//   (1, 239, 2, 254) and drop from that hand on frame 1 of a put-down (1, 244 or 243, 254); the
//   sample type's second form BEAST (otherForm); HERO's mesh carries the textures of animatedTextures();
// - `rooms`: ROOMS/<camera>.CAM per entry: the room HALL with the layers FLOOR (depth 1000, two
//   frames) and DOOR (depth 300, one frame), and the still picture SPLASH (stillPicture());
// - `installOpt`: INSTALL.OPT when set (the standard game's is addShows()'s);
// - `music`: MUSIC/MUSIC.FLX of musicArchive(): song 0 a short tune with its own AdLib version,
//   song 1 a looping one (loop measure 1), the other songs one note each; the table leads from
//   song 0 to song 1 through transition 1 (a General MIDI and an AdLib one). The AdLib song 0
//   plays program 5 on channel 1 and the percussion key 36 on channel 9, the AdLib transition
//   program 5 on channel 1; their TIMB chunks name the timbre keys 5 and 36 | 127 << 8, which the
//   timbre library holds (with key 36 sounding note 48), beside a timbre of key 9 that no song
//   names.
// - `levels`: INITGAME/<name>.IFF per entry: TITLE (titleLevel()), CELLAR (cellarLevel()) and the
//   play level ARENA (arenaLevel()), whose script list SCRIPT/ARENA.LVL names GAME, FIGURES and
//   EVENTS;
// - the figure type GUARD (guardFigureType()) in `figureTypes`, with its FIGURES.SCP block;
// - `monitors`: MONITORS/<name>.CAM per entry: the options screen OPTS (optionsScreen()) and the
//   screen TEST (testScreen()); `monitorTexts`: MONITORS/TEXT.FLX (monitorTextArchive());
//   `optionStrings`: the options menu's strings SCRIPT/PIMM.SCP (OptionsScreenWriter::pimmText());
// - `gamedat`: the save folder GAMEDAT beside the game folder, the game's shipped save template:
//   standardSave() with the SCRIPT.DAT of gameDatScript(), the MISC.DAT, VARS.DEF, SOUNDS.DEF and
//   LISTS.FLX of the shipped template and the level CHAOS.IFF with its PLAY record (addGameDat()).
// - items: SCRIPT/ITEMS.SCP (itemsText()), which TITLE.LVL lists, and `itemMeshes`, ITEMS/<type>.IFF
//   per entry: KEY (vertices (0, 0, 0), (10, 0, 0), (0, 5, -4)) and SWORD ((0, 0, 0), (0, 30, 0),
//   (2, 0, -1)); the type CHEESE has neither a block nor a mesh.
// - art-pack inputs: `palette`, DATA/PALETTE.IFF holding the base palette in a PALT chunk
//   (paletteFile()); textures in the figure types' meshes (HERO: STONE and the all-255 BLANK;
//   PLR: STONE again and CLOTH, partly 255), the item mesh LAMP (lampMesh(), the animated FLAME
//   of two frames); the room CRYPT (cryptPicture()); the monitor screens MAP, a background, and
//   PANEL, an element image (monitorPicture()).
// - monitor screens of every kind: the screen DESK (deskScreenFile()), the pointer POINTER
//   (MONITORS/POINTER.CAM), `germanMonitorTexts` and `frenchMonitorTexts` (MONITORS/GTEXT.FLX and
//   FTEXT.FLX, localizedMonitorTexts()) and `monitorFont`, DATA/0.FNT (monitorFontFile()).
//
// - saving: the globals _ISEXITMONRUNNING and _FORCING_RELOAD (0) in VARS.DEF; SCRIPT/SAVING.SCP,
//   which every level lists, with the block CANNOT_SAVE (sets _SCORE to 1) and the item type
//   GRENADE (IS_WEAPON 1; any item of that type makes saving unsafe); `saves`, the saves folder
//   SAVES beside the game folder (MiniGameFolder::savesDir), holding GAME3.IM1, the standard save
//   packed.
//
// Later parts (level lists, event blocks, further sound banks, monitor screens, films, saves) join
// as fields here.
struct MiniGame {
    static constexpr const char* sampleType = "HERO";
    static constexpr const char* playerType = "PLR";
    // The sample type's second form (for CHANGEMYFORM): WALK of five frames, no TURN.
    static constexpr const char* otherForm = "BEAST";
    static constexpr const char* room = "HALL";
    static constexpr const char* still = "SPLASH";  // a full-screen picture the scripts can show
    // A figure instance with its own block in FIGURES.SCP (it overrides MY_SPEED of its type HERO).
    static constexpr const char* figure = "HERO1";
    // The two levels and what they define.
    static constexpr const char* title = "TITLE";
    static constexpr const char* cellar = "CELLAR";
    static constexpr const char* guard = "GUARD";  // a second HERO of TITLE, facing 0 degrees
    static constexpr const char* rat = "RAT";      // the one figure of CELLAR
    // The play level and its two figures of the type GUARD.
    static constexpr const char* arena = "ARENA";
    static constexpr const char* guardType = "GUARD";
    static constexpr const char* guard1 = "GUARD1";
    static constexpr const char* guard2 = "GUARD2";

    // The animated textures of HERO's mesh. The flame's name is longer than the 8 characters a
    // mesh file keeps, so the mesh holds it as "FlameLig".
    static constexpr const char* flameTexture = "FlameLight";
    static constexpr int flameFrames = 4;
    static constexpr const char* eyesTexture = "Eyes";  // a single frame
    static constexpr const char* crypt = "CRYPT";  // a room of no level, with sprites of all depths
    static constexpr const char* mapScreen = "MAP";      // a monitor screen with a background
    static constexpr const char* panelScreen = "PANEL";  // a monitor screen with an element image
    static constexpr const char* deskScreen = "DESK";    // a monitor screen of every element kind
    static constexpr const char* grenade = "GRENADE";     // an item type that makes saving unsafe
    static constexpr const char* savesFolder = "SAVES";   // beside the game folder
    static constexpr int usedSlot = 3;                    // the save slot `saves` fills

    std::optional<ScriptLibraryBuilder> scripts;
    std::optional<std::string> figures;
    std::optional<Bytes> font;
    std::optional<std::vector<SoundSampleSpec>> samples;
    std::vector<std::string> sampleNames;
    std::map<std::string, SoundBankSpec> languageBanks;  // by language code
    std::optional<Bytes> executable;
    std::vector<FigureTypeWriter> figureTypes;
    std::map<std::string, Bytes> rooms;
    std::optional<std::string> installOpt;
    std::optional<Bytes> music;
    std::map<std::string, Bytes> levels;
    std::map<std::string, Bytes> monitors;
    std::optional<Bytes> monitorTexts;
    std::optional<std::string> optionStrings;  // SCRIPT/PIMM.SCP, written in Latin-1
    std::optional<Bytes> germanMonitorTexts;  // MONITORS/GTEXT.FLX
    std::optional<Bytes> frenchMonitorTexts;  // MONITORS/FTEXT.FLX
    std::optional<Bytes> monitorFont;         // DATA/0.FNT
    std::optional<SaveFolderBuilder> gamedat;
    std::map<std::string, Bytes> itemMeshes;  // by item type
    std::optional<Bytes> palette;
    std::vector<std::pair<std::string, Bytes>> extraFiles;
    std::map<std::string, Bytes> saves;  // files of the saves folder, by name

    // Every part filled as listed above. The description is built once per process; each call
    // returns a fresh copy of it.
    static MiniGame standard();
    // The standard game without the textures of animatedTextures(): HERO's mesh holds only STONE and
    // BLANK; and without the studio (its room, level and figure type MODEL) (for tests that count
    // the game's distinct textures and rooms).
    static MiniGame withoutAnimatedTextures();

    // The standard FIGURES.SCP text:
    //   HERO:  MY_SPEED 4, ELASTICITY 50, IS_BOUNCY "0", ARM LENGTH = 12 (unnamed form), EXTENT 10 20 30,
    //          MY_HAND "body", ON_LTHAND 0 0 90 10X 0 0 0 (seven words, one with a name: read as
    //          number words, X = 10)
    //   HERO1: MY_SPEED 9, ON_RTHAND 0 0 90 10 0 0 0 (seven plain integers: K = 90, LENGTH = 10),
    //          the attachment when a limb holds it
    //   PLR:   MY_SPEED 6, ELASTICITY 80, EXTENT 8 16 24
    //   GUARD: MY_SPEED 512, EXTENT 25 25 90, PERSONAL_RADIUS 60, MAX HPS 50 (the block of the figure
    //          type GUARD, which also matches the TITLE figure GUARD by its name)
    //   BEAST: MY_SPEED 7, ELASTICITY 120, IS_BOUNCY 1, MAX HPS 40 (what CREATEFIGURE reads)
    static std::string figuresText();
    // The standard ITEMS.SCP text:
    //   KEY:   HANDEDNESS "rthand", ON_GROUND 0 90 0, ON_RTHAND 0 0 90 10Y 5LENGTH, IS_WEAPON "0"
    //   SWORD: IS_WEAPON 1, ON_LTHAND 90 0 0 25Z
    //   HERO_PICK_UP_LTHAND: sets CURFIG.~3 to 7 (HERO's pick-up block, run in place of the motion)
    //   PLAYER_KEY_TAKE, PLAYER_KEY_DROP, PLAYER_FIRE and SWORD_FIRE (the item action blocks of the
    //   figure PLAYER): set CURFIG.~4 to 1, 2, 3 and 4
    static std::string itemsText();
    // The standard room: a palette of grey steps and the two layers.
    static Bytes roomPicture();
    // SPLASH: a palette whose entry i is (i / 4, 63 - i / 4, 7) and one image, PICTURE, of two
    // frames: 100 x 50 of index 12 with its hot spot at (5, 6), then 10 x 10 of index 13.
    static Bytes stillPicture();
    // The standard EVENTS.SCP text:
    //   TITLE_LOAD:     _SCORE = _SCORE + 1, then waits a tick
    //   CREDITSROLLING: waits 60 ticks
    //   FIGURE_TICK:    a per-figure block: adds 1 to CURFIG.~2 every tick, for ever
    static std::string eventsText();
    // The sound bank of language G or F: BOOM loops samples 8 to 20 of 40 at 11025 Hz, HISS plays
    // once, 30 samples at 22050 Hz (G) or 8000 Hz (F); their PCM differs from the main bank's.
    static SoundBankSpec languageBank(char language);
    // The standard music archive.
    static Bytes musicArchive();
    // Adds to a mesh the plain texture STONE and then the animated textures flameTexture
    // (flameFrames frames of 2 x 2, frame i all of index 40 + i) and eyesTexture (one frame).
    static void animatedTextures(EORMesh& mesh);

    // TITLE: the camera HALL; the PHYS box FLOOR (-100, -100, 0)..(100, 100, 10), state 3; the
    // IMAG trigger DOORWAY (50, -10, 0)..(60, 10, 40), once, camera HALL; the way point DOOR at
    // (55, 0, 0); the FIGR records HERO1 (type HERO at (10, 20, 0), facing 90 degrees, seen from
    // HALL, script HERO_AI, hit points 100, no gravity) and GUARD (type HERO at (30, 20, 0));
    // the ITEM KEY (no name of its own) at (20, 20, 0).
    static Bytes titleLevel();
    // CELLAR: the PHYS box CELLARFLOOR and the FIGR record RAT (type HERO at (5, 5, 0), hit points 10),
    // then ITEM records: CHEESE named "lunch", hidden, held by RAT (object 2) with an empty slot and
    // the locals 3 1 4 1 5 9 2 6 5 3; two BONEs whose owners are object 1 (the PHYS box) and object
    // 9 (none); and CRUMB records of 190 and 192 bytes. Only the CHEESE makes an item.
    // ARENA, the play level (world units; z up), in this order:
    // - the cameras ARENA_N at (0, -8000, 3000), extra values 1 to 6, and ARENA_S at (0, 8000, 3000),
    //   extra values 7 to 12;
    // - the PHYS boxes ROOM (-8192, -8192, 0)..(8192, 8192, 4096), state 0 (free space); BLOCK
    //   (1024, 1024, 0)..(2048, 2048, 512), state 1, flags 2 (climbable), surface STONE; QDOOR
    //   (-512, 4096, 0)..(512, 4352, 2048), state 1, surface WOOD; and PIT (-8192, -8192, -2048)..
    //   (-4096, -4096, 0), state 0 (46-byte records for ROOM and PIT, 55 bytes for the others);
    // - the IMAG triggers GATE (-1024, 3000, 0)..(1024, 4000, 2048), once, camera ARENA_S, and ALARM
    //   (4000, -1000, 0)..(5000, 1000, 2048), every tick, no camera;
    // - the way points POST1 (0, 0, 0) and POST2 (3000, -3000, 0);
    // - the FIGR records GUARD1 (type GUARD at (0, -2048, 0), facing 0 degrees, gravity, hit points
    //   50 in local 0 and 50 in local 5) and GUARD2 (type GUARD at (2048, -2048, 0), facing 180
    //   degrees, gravity, hit points 30 in local 0 and 50 in local 5).
    static Bytes arenaLevel();
    // The figure type GUARD: limbs BODY (the root, length 1000), HEAD (300), ARM (700) and LEG
    // (900); collision volumes on BODY (middle, half 300), HEAD (far end, 150) and ARM (far end,
    // 120); motions (two ticks a frame) STAND (root height 900), WALK and RUN (looping, the root
    // moving 64 and 160 units a frame along -y, flag 1), ATK_STAND (the arm swinging, strength 10,
    // strike limb 2, kind 1), TURN_LEFT and TURN_RIGHT (the root turning 16 a frame either way,
    // flag 1), DIE (falling to root height 100) and TAUNT1 (three frames, no loop marker, its
    // last frame that of its first).
    static FigureTypeWriter guardFigureType();

    // The movement course, COURSE (world units, z up; its script list names GAME, FIGURES and
    // EVENTS), in this order:
    // - the PHYS boxes HALL (-8192, -8192, 0)..(8192, 8192, 8192), free space; SHAFT (-8192, 8192,
    //   -40960)..(-4096, 12288, 8192), free space, a deep pit beside the hall; STAGE (2048, -2048,
    //   0)..(6144, 2048, 1024), solid, a ledge to stand on; STEP (-2048, -6144, 0)..(2048, -4096,
    //   256), solid, a low step; WALL (-6144, -2048, 0)..(-4096, 2048, 8192), solid, a pillar to the
    //   ceiling; CRATE (-2048, 4096, 0)..(2048, 6144, 1536), solid, climbable, surface METAL; CELL
    //   (10240, -512, 0)..(10688, 512, 1024), free space, a closed cell just wider than a ball
    //   (HALL and SHAFT 46-byte records, the others 55 bytes with an empty surface but CRATE's);
    // - the way point POST (6000, -6000, 0);
    // - the FIGR records WALKER1 (type WALKER at (0, 0, 0), facing 0 degrees, gravity, hit points
    //   50 in locals 0 and 5) and BOUNCER (type RUBBER at (10464, 0, 0), gravity and bouncy).
    static constexpr const char* course = "COURSE";
    static constexpr const char* walkerType = "WALKER";
    static constexpr const char* ballType = "RUBBER";
    static constexpr const char* walker = "WALKER1";
    static constexpr const char* bouncer = "BOUNCER";
    static Bytes courseLevel();
    // WALKER: one limb BODY (the root, length 1000, lying along y, so no foot depth); motions of two
    // ticks a frame, all at root height 0: STAND, WALK (four frames, looping, the root moving 64
    // a frame along -y, flag 1), and the engine's own two-frame LAND_SOFT, LAND_MEDIUM,
    // LAND_HARD, WHOAH_FORWARD, WHOAH_BACKWARD, WHOAH_LEFT, WHOAH_RIGHT, MANTLE_3, MANTLE_6 and
    // MANTLE_9. RUBBER: the same body standing at root height 32 (its hull clear of the floor).
    static FigureTypeWriter walkerFigureType();
    static FigureTypeWriter ballFigureType();
    // Their FIGURES.SCP blocks, which standard() appends to figuresText():
    //   WALKER: EXTENT 25 25 90 (no PERSONAL_RADIUS: 45 cm)
    //   RUBBER: IS_BOUNCY 1, ELASTICITY 200, EXTENT 10 10 10
    static std::string courseFiguresText();
    // OPTS: every element of the options menu's pages (OptionsScreenWriter::screenFile()).
    static Bytes optionsScreen();
    // TEST: the background TEST; the elements YESB (a button of two frames: 1 x 1, then 30 x 10 at
    // (20, 30)), lstT (a list, 100 x 50 at (100, 40)), VOLS (a scale bar), a second image named
    // TEST, which is an element, and CAMV (a camera viewport, 64 x 40 at (200, 120)).
    static Bytes testScreen();
    // TEXT.FLX: the record ITEMS of the entries "[] head", "[A] first", "[B] second", "[A] third"
    // and "[KEY] a key" (CR LF line ends), and the record CREDITS (OptionsScreenWriter::creditsText()).
    static Bytes monitorTextArchive();
    // GTEXT.FLX ("G") and FTEXT.FLX (any other letter): the record ITEMS with one entry of key A
    // ("[] Kopf", "[A] erste", "[B] zweite", "[KEY] ein Schlüssel"; "[] tête", "[A] premier").
    static Bytes localizedMonitorTexts(char language);
    // DESK (monitorScreenFile): a palette whose entries 0 to 127 are greys; the button OKAB
    // (40 x 12 at (20, 30)) and its label OKAL (40 x 10 at (20, 50), style 10...14, font 0); the
    // list INVT (100 x 40 at (100, 40), style 20...24, font 128); the scale bar VOLS (3 frames at
    // (10, 180)); the viewport CAMV (64 x 40 at (200, 120)); the picture LOGO (two frames at
    // (0, 14)); the label SMLL whose only frame has 6 pixels; SLIM, whose frames are 1 pixel wide;
    // the three-letter ABC. And POINTER (monitorPointerFile): the image ARROW of 4 frames.
    static Bytes deskScreenFile();
    // DATA/0.FNT: line height 8; glyphs 32 to 127, the space 2 pixels wide, the others 4.
    static Bytes monitorFontFile();
    // CELLAR: the PHYS box CELLARFLOOR and the FIGR record RAT (type HERO at (5, 5, 0), hit points 10).
    static Bytes cellarLevel();

    // The missile range RANGE (rangeLevel(); SCRIPT/RANGE.LVL names GAME, FIGURES, ITEMS and
    // MISSILES), in world units, in this order: the PHYS boxes ROOM (-8192, -8192, -4096)..(8192,
    // 8192, 4096), state 0, and WALL (2048, -512, -512)..(2304, 512, 1024), state 1; the way points
    // GUN (0, 0, 0) and TARGET (4096, 0, 0); the FIGR record ARCHER (type PLR at (-4096, 0, 0),
    // facing 0 degrees, no gravity), whose hands LTHAND and RTHAND are named limbs; and the ITEM
    // CROSSBOW held by ARCHER (object 5) in RTHAND. MISSILES.SCP (missilesText()) holds the missile
    // type BOLT: IS_BOUNCY 1, IS_REFLECTIVE 1, HAS_GRAVITY 0, ELASTICITY 120, EXTENT 10 10 10 (204
    // units each way); the samples BOLT_FIRE and BOLT_TRAVEL follow BOOM and HISS.
    static constexpr const char* range = "RANGE";
    static constexpr const char* archer = "ARCHER";
    static constexpr const char* crossbow = "CROSSBOW";
    static constexpr const char* bolt = "BOLT";
    static Bytes rangeLevel();
    static std::string missilesText();

    // A save of a game in progress on TITLE: MISC.DAT naming TITLE.IFF and the camera HALL; VARS.DEF
    // with _HEALTH 75 and _SCORE 12; SOUNDS.DEF with _BOOM 1; LISTS.FLX with the list QUESTS
    // (KEY_FOUND at 40); TITLE.IFF, the title level with the PLAY record of the player (type PLR
    // at (0, 0, 0)) appended as object 8 (objects 1 to 7: CAMR HALL, PHYS FLOOR, IMAG DOORWAY, WAYP
    // DOOR, the FIGR records HERO1 and GUARD, ITEM KEY); and SCRIPT.DAT with the six handlers and, in slots 6
    // to 11: a script process of GAME.SCP (block 1, pc 0x20, current object 5, locals 5 and -1,
    // camera object 1) in a WAIT on the wait task of slot 7 (owned by it, 4 ticks left); a timed
    // wait of 3 ticks; a ramp (value 2, step 1, from 0 to 10 every 5 ticks, 2 left); a missile
    // (owner object 5, item object 7, flight 90, spin 1, 2, 3); and the motion task of object 5
    // playing "walk".
    static SaveFolderBuilder standardSave();

    // The shipped save template (MiniGameGameDat.cpp). gameDatScript(): the six handlers and one
    // clean template object per task class, in slots 6 to 11: the wait task 0x6677 (68 bytes), the
    // ramp 0x2EA0 (85), the motion task 0x46F5 (77), the missile 0x47A9 (86), and the script
    // processes 0x3031 (3746) and 0x307F (3754), each with depth 1 (byte 65), no locals (byte 112),
    // bytes 117 to 126 zero and empty lists. Bytes the task writer does not write are marked:
    // 0xA5 at 10 to 13 of every task object; the processes' flag word at 14 is 0x0106, their words
    // at 22 and 32 are 0x1234, bytes 127 to 199 and 3707 to the end are 0x5A.
    static ScriptDatBuilder gameDatScript();
    // Sets `gamedat` (standard() does): standardSave() with gameDatScript(), and files that tell the
    // shipped template apart from a save: MISC.DAT named "GAMEDAT" at TITLE.IFF with objA 1, objB 2,
    // next serial 30 and serials 21 to 26 in slots 6 to 11; VARS.DEF with the head gameDatVarsHead
    // and the variables _SCORE 99 and _SHIPPED 1; SOUNDS.DEF naming _BOOM 0 and _HISS 1; LISTS.FLX
    // with the list SHIPPED; and CHAOS.IFF (chaosLevel()).
    void addGameDat();
    static constexpr const char* chaos = "CHAOS";
    static constexpr const char* gameDatVarsHead = "; the shipped variables\r\n";
    // CHAOS: the PHYS box VOID and the PLAY record of the player template: type PLR named PLAYER at
    // (1, 2, 3), no gravity, the AI name SHIPPED, the trigger bytes 1 1 and the player clock 4242.
    static Bytes chaosLevel();
    // A level folder of a save (file name to bytes): TITLE.IFF (titleLevel()), CELLAR.IFF
    // (cellarLevel()), Level1.iff (a PHYS box and a WAYP, followed by two trailing bytes after
    // the FORM), and the files NOTES.TXT and TITLE.IF, which are no level files.
    static std::map<std::string, Bytes> saveLevelFolder();
    // Script files as raw Latin-1 bytes (not tokenised), by name, for the tests that find block
    // starts and nesting in them; tests write them under SCRIPT/ themselves. POS.SCP holds the
    // routine MAIN (a string and a comment with brace and word before it; an "IF 1 {" and a
    // comment "// }" inside) and the timeline TL (a "10: {" inside); the other files hold one case
    // each of the block-start rules (see ScriptPositionsTest).
    static std::map<std::string, Bytes> positionScripts();

    // DATA/PALETTE.IFF: FORM PALS { PALT: four zero bytes, then the 6-bit palette whose entry i is
    // (i % 64, i / 4, 63 - i % 64) }.
    static Bytes paletteFile();
    // The mesh textures: STONE 4 x 4 (indices 10 to 25), BLANK 4 x 4 of 255, CLOTH 3 x 2 (20, 255,
    // 21 / 255, 22, 23) and the animated FLAME 2 x 2 (frames of 40 to 43 and of 44 to 47).
    static EORTexture stoneTexture();
    static EORTexture blankTexture();
    static EORTexture clothTexture();
    static EORMesh lampMesh();
    // CRYPT (grey steps), its images in archive order with their depths:
    //   BACK (900): 64 x 40 of 20;
    //   STATUE (200): 8 x 8 of 30, 8 x 8 of 31 at (-100, -80);
    //   PILLAR (300): 6 x 10 of 40 at (-20, -30), then a 5 x 5 frame with no pixel set;
    //   STATUE (500): 8 x 8 of 50, 51 and 52 at (-100, -80).
    // Sorted by depth the layers are BACK, STATUE, STATUE, PILLAR (the later STATUE's depth holds).
    static Bytes cryptPicture();
    // MAP: the image EXTRA (10 x 10 of 60), then MAP (60 x 40 of 70 at (-10, -10)).
    // PANEL: the image BUTTONS: 12 x 8 of 80, 1 x 1 of 81, 10 x 6 with no pixel set, 12 x 8 of 82.
    static Bytes monitorPicture(const std::string& screen);

    // Player control (MiniGamePlayer.cpp). The player type PLR also has the key moves of
    // playerMoves(): ATK_STAND, RUN, WALK_BACK, TURN_LEFT_FAST, TURN_RIGHT_FAST, ATK_M4, ATK_M6 and
    // ATK_M8 (two frames each) and ATK_SHOOT (three frames of frame time 255).
    static constexpr const char* study = "STUDY";
    static std::vector<Motion> playerMoves();
    // STUDY: the PHYS box ROOM (-4096, -4096, 0)..(4096, 4096, 4096), state 0; the IMAG triggers
    // LEVER (-512, -512, 0)..(512, 512, 2048) and SHELF (0, -1024, 0)..(1024, 1024, 2048), both
    // holding the origin; the lying ITEMs KEY (its name its type) at (2000, 2000, 0), BRASSKEY (a
    // KEY) at (2100, 2000, 0) and BLADE (a SWORD) at (2200, 2000, 0). No camera, no figure. Its
    // list names GAME, FIGURES, EVENTS, ITEMS and STUDY.
    static Bytes studyLevel();
    // SCRIPT/STUDY.SCP: each block leaves its mark in the current figure's locals (and the current
    // item's local 1 where it names an item): LEVER_USE ~8 = 1; SHELF_USE ~8 = 2;
    // LEVER_BRASSKEY_USE ~8 = 3; SWORD_LEVER_USE ~8 = 4; LEVER_KEY_USE ~8 += 10; BRASSKEY_USE
    // ~8 = 5; SWORD_USE ~8 = 6; PLAYER_ATK_SHOOT ~6 += 1; and ~9 = ~9 x 10 + 1, 2, 3, 4 for
    // PLAYER_ENTER_COMBAT, PLAYER_LEAVE_COMBAT, PLR_ENTER_COMBAT and PLR_LEAVE_COMBAT.
    static std::string studyText();
    // Adds the moves, the level and its script to this game (standard() does).
    void addPlayerControl();
    // Explosions and decals: withFoundry() is the standard game plus the figure types GUARDIAN (a
    // mesh of 60 textured triangles) and IMP (11), each triangle over three vertices of a column
    // on the sample skeleton, their textures Face (triangles 0 to 9) and Body (the rest); the level
    // FOUNDRY: the camera FURNACE at (0, -4000, 500) looking along +y, the free-space PHYS box
    // TANK (-2048, -2048, 0)..(2048, 2048, 4096) of surface METAL, and the FIGR records GUARDIAN at
    // (0, 0, 0) and IMP at (512, 0, 0), both without gravity; and a third sample, _METAL_HITS_TANK.
    static constexpr const char* foundry = "FOUNDRY";
    static constexpr const char* foundryCamera = "FURNACE";
    static constexpr const char* guardian = "GUARDIAN";  // type and figure of 60 triangles
    static constexpr const char* imp = "IMP";            // type and figure of 11 triangles
    static constexpr const char* tank = "TANK";
    static constexpr const char* metalHits = "_METAL_HITS_TANK";
    static MiniGame withFoundry();
    // A figure type whose mesh holds `triangles` triangles as described above.
    static FigureTypeWriter shrapnelFigureType(const std::string& type, int triangles);

    // AI, the confront turn and the position queries (MiniGameAI.cpp). The figure type DUELIST is
    // GUARD with the turning attack moves ATK_M4 and ATK_M6 (flag 1, four frames of two ticks, the
    // root turning 8 a frame, to the left and to the right: 11.25 degrees a frame); its FIGURES.SCP
    // block gives EXTENT 25 25 90 and no PERSONAL_RADIUS (45 cm).
    // DOJO (world units, z up; its list names GAME, FIGURES, EVENTS, ITEMS and DOJO), in this order:
    // - the PHYS boxes ROOM (-8192, -8192, 0)..(8192, 8192, 4096), free space, and "mat" (a lower-
    //   case name) (2048, 2048, 0)..(3072, 3072, 256), solid;
    // - the IMAG triggers BELL (-6000, 5000, 0)..(-5000, 6000, 2048) and "gong" (5000, 5000, 0)..
    //   (6000, 6000, 2048), neither once nor with a camera, with no blocks;
    // - the way points POST (0, 2048, 0) and "spot" (-2048, 0, 0);
    // - the FIGR records FIGHTER (DUELIST at the origin, facing 0 degrees, AI "guard", hit points
    //   50), RIVAL (DUELIST at (0, -4096, 0), facing 180 degrees, hit points 50) and REFEREE
    //   (GUARD at (4096, 0, 0), hit points 40), none with gravity;
    // - the lying ITEM KEY at (-4096, -4096, 0).
    // SCRIPT/DOJO.SCP: GUARD_AI, the AI block of FIGHTER: DEFINEENEMY RIVAL, then CURFIG.~2 += 1.
    static constexpr const char* dojo = "DOJO";
    static constexpr const char* duelistType = "DUELIST";
    static constexpr const char* fighter = "FIGHTER";
    static constexpr const char* rival = "RIVAL";
    static constexpr const char* referee = "REFEREE";
    static FigureTypeWriter duelistFigureType();
    static Bytes dojoLevel();
    static std::string dojoText();
    // Adds the type, the level and its script to this game (standard() does).
    void addDojo();
    // Melee combat (MiniGameCombat.cpp). The figure type FENCER: three limbs, BODY (the root, length
    // 0), ARM (from BODY's end, length 1000, turned half a turn about z, so it reaches forward) and
    // LEG (from BODY's end, length 1000, turned a quarter turn down: a foot offset of 1000, so a
    // figure standing on a floor has its root and arm 1000 above it); one collision volume, a cube
    // of half 300 at ARM's far end; all frames at root height 0 with the arm level and the leg
    // straight down. Motions (two ticks a frame): STAND and ATK_STAND; the attacks (kind 1,
    // strike limb 1) ATK_M1 (9 frames, strength 12, every frame's root angle carrying the guard
    // bytes 1 (top), 2 (middle) and 3 (bottom) for both sides), ATK_M2 (10 frames, strength 25, the
    // arm raised a quarter turn on frame 4) and ATK_M3 (8 frames, strength 12); RECOIL_TL,
    // RECOIL_TR, SUPER_REC_MR (two frames each) and DIE (three frames).
    // Its FIGURES.SCP block: MY_SPEED 512, EXTENT 25 25 90, PERSONAL_RADIUS 1, MATERIAL "metal",
    // IMPACT_ARMOR 0, ENERGY_ARMOR 5, AUTO_TURN_SPEED 1, MAX HPS 100.
    // SCRIPT/COMBAT.SCP (combatText(), listed by ARENA): the stimulus blocks FENCER_STIMULUS and
    // RIVAL_STIMULUS (for figures of those names), each label of combatLabels() leaving the trace
    // DEBUG "<figure>" "<label>" ~0 and returning; FENCER_WOUNDS and FENCER_DEATH leave DEBUG
    // "WOUNDS" and DEBUG "DEATH" with the current figure's hit points. The samples "_metal_clank_1",
    // "_METAL_HITS_METAL" and "_BLOCK_METAL" follow the missile samples.
    static constexpr const char* fencerType = "FENCER";
    static constexpr const char* fencer = "FENCER";  // a figure name with its stimulus block
    // (RIVAL, the second one, is `rival` above.)
    static FigureTypeWriter fencerFigureType();
    static std::vector<std::string> combatLabels();
    static std::string combatText();
    void addCombat();
    // Cameras and triggers (MiniGameCameras.cpp): the level GALLERY (its list names GAME, FIGURES
    // and GALLERY), world units, z up, in this order:
    // - the cameras C01 at (-4000, 0, 0) looking along +x, C01B at (4000, 0, 0) looking along -x
    //   (the same room, "C01") and D02 at (0, 8000, 0) looking along -y (the room "D02"), each with
    //   the extra values 60 (half the view angle), 0, 6000 (farthest), 0 (nearest), 0 and 0;
    // - the PHYS box HALL (-8192, -8192, 0)..(8192, 8192, 4096), free space;
    // - the IMAG triggers TRIG (-1000, -3000, 0)..(1000, -2000, 2048), once, camera D02, and LOOK
    //   (-3500, -500, 0)..(-3000, 500, 2048), every tick, camera C01 (no block);
    // - the FIGR records WATCHER (type GUARD at (0, 3000, 0), no gravity, hit points 50, seen only
    //   from C01B, AI WATCH) and GUARD (type GUARD at (0, -6000, 0), no gravity, hit points 50,
    //   seen from all three cameras: a level figure without a list is seen from none).
    // SCRIPT/GALLERY.SCP (galleryText()): TRIG and TRIG_GUARD add 1 to CURFIG.~8; C01_LOAD,
    // C01_UNLOAD, C01B_LOAD, C01B_UNLOAD, D02_LOAD and D02_UNLOAD add 1 to CURFIG.~1, ~2, ~3, ~4,
    // ~6 and ~7 (the player's, for camera events); WATCH_AI links itself to C01B, adds 1 to
    // CURFIG.~1 and waits.
    static constexpr const char* gallery = "GALLERY";
    static constexpr const char* galleryWatcher = "WATCHER";
    static constexpr const char* galleryGuard = "GUARD";
    static Bytes galleryLevel();
    static std::string galleryText();
    // Adds the level and its script to this game (standard() does).
    void addCameraGallery();
    // Missile flight, payloads and thrown items (MiniGameMissiles.cpp). CORRIDOR (world units, z
    // up; its list names GAME, FIGURES, MISSILES and CORRIDOR), in this order:
    // - the PHYS boxes HALLWAY (-4096, -4096, 0)..(16384, 4096, 4096), free space (46 bytes); FLOOR
    //   (-4096, -4096, -1024)..(16384, 4096, 0), solid, surface TILE; and MIRROR (12288, -4096,
    //   0)..(12800, 4096, 4096), solid, reflecting (flags 4), surface GLASS;
    // - the way points GUN (0, 0, 1024) and FAR (12000, 0, 1024) down the middle lane, GUNL and FARL
    //   the same at y -2048, GUNR and FARR at y 2048, and NEAR (9000, 0, 1024) before the mirror;
    // - the FIGR records, of type DUMMY without gravity: GHOST (2048, 0, 0), hidden; STATUE (4096, 0,
    //   0); DUMMY1 (6144, 0, 0); SHIELD (6144, -2048, 0), of type KNIGHT; SCARECROW (6144, 2048, 0);
    //   RIDER (0, -3584, 0); then PITCHER (type PLR at (-2048, 3072, 1024), in the air, heading 90
    //   so that THROWCURITEM throws along +x, no gravity) (object 17) holding the ITEM ROCK in RTHAND.
    // DUMMY and KNIGHT are WALKER's body standing still at root height 0. FIGURES.SCP blocks
    // (corridorFiguresText()): DUMMY: EXTENT 25 25 90, ON_BOLT 0 0 0 0 0 0 50 (seven plain
    // integers: Z = 50); KNIGHT: EXTENT 25 25 90, IS_REFLECTIVE 1, ON_BOLT 0 0 0 0 0 0 25; RIDER:
    // ON_BOLT 0 0 90 50 0 0 0 (K = 90, LENGTH = 50); SHIELD: MY_SPEED 3 (a block without ON_BOLT);
    // and PIN: EXTENT 0 0 0, a figure type (without body files) whose hull is a point.
    // CORRIDOR.SCP (corridorText()): the item types ROCK (EXTENT 10 10 10, HAS_GRAVITY 1,
    // IS_BOUNCY 0, ON_BOLT 30X -12Z), BALL (EXTENT 10 10 10, IS_BOUNCY 1, ELASTICITY 200) and DISC
    // (EXTENT 10 10 10, IS_REFLECTIVE 1, HAS_GRAVITY 0); the missile type DART (EXTENT 20 20 20,
    // HAS_GRAVITY 0: neither bouncy nor reflective); the blocks BOLT_HIT_DUMMY1 (CURFIG.~8 += 1,
    // CURITEM.~1 = 1), BOLT_HIT (CURFIG.~8 += 10, CURITEM.~1 = 2), BOLT_HIT_WALL (CURITEM.~1 = 3),
    // DART_HIT_WALL (CURITEM.~1 = 4) and HARDEN (INVULNERABLE ON for its current figure). The
    // samples of corridorSamples follow the others.
    static constexpr const char* corridor = "CORRIDOR";
    static constexpr const char* dummyType = "DUMMY";
    static constexpr const char* knightType = "KNIGHT";
    static constexpr const char* mirror = "MIRROR";
    static constexpr const char* ghost = "GHOST";
    static constexpr const char* statue = "STATUE";
    static constexpr const char* dummy = "DUMMY1";
    static constexpr const char* shield = "SHIELD";
    static constexpr const char* scarecrow = "SCARECROW";
    static constexpr const char* rider = "RIDER";
    static constexpr const char* pitcher = "PITCHER";
    static constexpr const char* rock = "ROCK";
    static constexpr const char* pinType = "PIN";
    static constexpr std::array<const char*, 3> corridorSamples{"_BALL_BOUNCE", "_ROCK_BONK_TILE", "_DART_BONK"};
    static Bytes corridorLevel();
    static FigureTypeWriter dummyFigureType(const std::string& type);
    static std::string corridorFiguresText();
    static std::string corridorText();
    // Adds the level, its script, figure type, figure blocks and samples to this game (standard()
    // does).
    void addCorridor();
    // Ambient loops (MiniGameAmbients.cpp): the looping samples _C01_AMBIENT (a 100 Hz sine, the
    // whole sample one loop), which the gallery's room C01 plays (camera C01 twice: as camera and
    // as room), and _D02 (200 Hz, likewise), which D02 plays as its camera's ambient for lack of a
    // _D02_AMBIENT; the global _C01_VOLUME (90) in VARS.DEF, the volume of the room C01's
    // ambients; and _DRONE: 60 samples rising by 2 at 30 samples a second (one sample a tick),
    // looping over samples 10 to 29. The three are named in SOUNDS2.DEF by their numbers.
    static constexpr const char* roomLoop = "_C01_AMBIENT";
    static constexpr const char* cameraLoop = "_D02";
    static constexpr const char* drone = "_DRONE";
    static constexpr const char* roomVolume = "_C01_VOLUME";
    static constexpr int roomVolumeStart = 90;
    // Adds the samples and the variable to this game (standard() does).
    void addAmbients();
    // Level change, floors and hovering (MiniGameLevels.cpp). ATRIUM, the level left (world units,
    // z up; its list names GAME, FIGURES, ITEMS, MISSILES and ATRIUM), in this order:
    // - the PHYS boxes ROOM (-8192, -8192, 0)..(8192, 8192, 4096), free space; A (0, 0, 0)..(1000,
    //   1000, 1024) and B (5000, 0, 100)..(5500, 1000, 612), free space, for the floor statements;
    // - the IMAG triggers LIFT (-5120, -1024, 0)..(-1024, 1024, 2048), the volume that travels
    //   (its floor's middle (-3072, 0, 0)), and EXIT and EXIT2, both (4000, -4000, 0)..(5000, -3000,
    //   2048), none once, none with a camera;
    // - the way points GUNSPOT (-6000, 6000, 1024) and TARGET (6000, 6000, 1024);
    // - the FIGR records (type GUARD, gravity, hit points 50 of 50) PORTER at (-3072, 0, 0), in the
    //   lift, LODGER at (-512, 0, 0), its hull touching the lift's face, and WARDEN at (6000,
    //   -6000, 0); the ITEM PARCEL (a KEY) at (-2048, 512, 0), in the lift.
    // ATRIUM.SCP: EXIT runs LOADLEVEL BASTION; EXIT2 adds 1 to CURFIG.~7.
    // BASTION, the level reached (its list names GAME, FIGURES, ITEMS and BASTION), in this order:
    // - the PHYS boxes HALL (-8192, -8192, 0)..(8192, 8192, 8192), free space; PLINTH (-400, -2448,
    //   0)..(400, -1648, 8192), solid, on the arrival point; WALL (1500, -5000, 0)..(2500, 1000,
    //   8192), solid; LOFT (2000, 5000, 1000)..(3000, 6000, 3000) and ROOF (-3000, 5000, 3000)..(-2000,
    //   6000, 6000), free space; CRAG (-3000, -7000, 0)..(-2000, -6000, 1200), solid; QWELL (2000,
    //   -7000, -1000)..(3000, -6000, 2000), free space, with PILLAR (2000, -7000, 0)..(3000, -6000,
    //   1000), solid, inside it; QPIT (4500, -7000, -200)..(5500, -6000, 300), free space;
    // - the IMAG triggers PORCH (-1000, -3048, 0)..(3000, -1048, 10000) and WELCOME (-3428,
    //   -2548, 0)..(-2428, -1548, 2048), both once;
    // - the way points ARRIVE (0, -2048, 0), HOVER (2500, 5500, 1500) over LOFT, PERCH (-2500, -6500,
    //   1500) over CRAG, INPILLAR (2500, -6500, 500) inside PILLAR, SINK (5000, -6500, 50) in QPIT
    //   and VOID (20000, 20000, 0) over no box.
    // BASTION.SCP: BASTION_LOAD adds 10 to _SCORE; PORCH_LODGER and WELCOME add 1 to CURFIG.~8.
    static constexpr const char* atrium = "ATRIUM";
    static constexpr const char* bastion = "BASTION";
    static constexpr const char* lift = "LIFT";
    static constexpr const char* arrive = "ARRIVE";
    static constexpr const char* porter = "PORTER";
    static constexpr const char* lodger = "LODGER";
    static constexpr const char* warden = "WARDEN";
    static constexpr const char* parcel = "PARCEL";
    static Bytes atriumLevel();
    static Bytes bastionLevel();
    static std::string atriumText();
    static std::string bastionText();
    // Adds both levels and their scripts to this game (standard() does).
    void addLevelChange();

    // The room view, captions and frame composition (MiniGameRoom.cpp). STUDIO (world units, z
    // up; its list names GAME, FIGURES, ITEMS and STUDIO): the camera STUDIO at (0, -300, 40)
    // looking along +y, the solid PHYS box FLOOR below z = 0, and the FIGR records (no gravity, hit
    // points 50 of 50, each seen from STUDIO only) DANCER (MODEL at (-70, 60, 0)), HOLDER (PLR at
    // (20, 0, 0)), POSER (MODEL at (90, 150, 0)) and GUEST (MODEL at (-20, 250, 0)); the item mesh
    // BANNER (bannerMesh(), a pyramid of four flat triangles) for HOLDER to carry.
    // ROOMS/STUDIO.CAM (studioPicture()): a palette of 64 grey steps then 64 steps each of red,
    // green and blue; the layers BACKDROP (depth 4000, full screen, indices 200 to 230), SHELF (depth
    // 1500, a band from row 120), RAIL (depth 260, three frames of indices 130, 150 and 170 from row
    // 178) and SPARK (no depth; frame 0 empty, frame 1 a diamond of index 100, 15 x 15 about its
    // centre), the sequence of the flat object.
    // The figure type MODEL (modelFigureType()): the sample skeleton and motions with a box mesh,
    // one broad face textured by glowTexture (two 2 x 2 frames of index 90, then 170), the other by
    // the checker CHECKER. STUDIO.SCP: STUDIO_SHOW places SPARK as a flat object at (250, 60),
    // depth 300, and shows the caption "Four figures~in the studio".
    static constexpr const char* studio = "STUDIO";
    static constexpr const char* modelType = "MODEL";
    static constexpr const char* glowTexture = "GLOW";
    static constexpr const char* dancer = "DANCER";
    static constexpr const char* holder = "HOLDER";
    static constexpr const char* poser = "POSER";
    static constexpr const char* guest = "GUEST";
    static constexpr const char* banner = "BANNER";
    static Bytes studioPicture();
    static FigureTypeWriter modelFigureType();
    static Bytes studioLevel();
    static EORMesh bannerMesh();
    static std::string studioText();
    // Adds the room, the type, the level and its script to this game (standard() does).
    void addStudio();

    // Cut-scene films and the options file (MiniGameShows.cpp). Films are written to SHOW/<name>.SHO
    // (extraFiles); frame k of each (counting from 1) is filled with palette index k, so the pixels
    // tell which frame was decoded last. COUNT: 50 frames of 4 x 2, its palette (in frame 1) the
    // components 0, 1, 2, ... 255, 0, 1, ...; WIDE: 2 frames of 330 x 210; SMALL: 1 frame of 10 x 5.
    // INSTALL.OPT (installOpt) holds options no setting reads: PORT=220, QUOTED="220", CARD=SB16,
    // MIXED=12abc, IRQ=7,8, HUGE=99999999999999999999 and BLANK= (empty).
    static constexpr const char* countFilm = "COUNT";
    static constexpr int countFrames = 50;
    static constexpr const char* wideFilm = "WIDE";
    static constexpr const char* smallFilm = "SMALL";
    // A film of `frames` frames of width x height, frame k filled with k; `palette` (768 bytes) in
    // frame 1 when given.
    static Bytes countingFilm(int width, int height, int frames, const std::optional<Bytes>& palette = std::nullopt);
    // Adds the films and INSTALL.OPT to this game (standard() does).
    void addShows();
    // The headless game (MiniGameHeadless.cpp): the play level PLAZA and the level VAULT, whose
    // scripts between them use every statement and function the world models, for the end-to-end
    // run; standard() adds the levels and scripts, headless() the rest. FOIL is FENCER under its own
    // name (with its FIGURES.SCP block); the player type CHAMP is FOIL with WALK, RUN, WALK_BACK,
    // TURN_LEFT and TURN_RIGHT (all at root height 0); BOMB has 24 triangles (enough to explode); the
    // room PLAZA_N (ROOMS/PLAZA_N.CAM) holds the five-frame sequence SPARK. PLAZA (world units, z
    // up; its list names GAME, FIGURES, EVENTS, ITEMS, MISSILES, CORRIDOR, COMBAT and PLAZA), in
    // this order:
    // - the cameras PLAZA_N at (0, -8000, 3000) looking along +y and PLAZA_S at (0, 8000, 3000)
    //   looking along -y;
    // - the PHYS boxes ROOM (-8192, -8192, 0)..(8192, 8192, 4096), free space; BLOCK (1024, 1024,
    //   0)..(2048, 2048, 512), solid; WALL (6000, -8192, 0)..(6400, 8192, 4096), solid; PADA (-8000,
    //   -8000, 0)..(-6000, -6000, 1024) and PADB (-8000, 6000, 0)..(-6000, 8000, 1024), free space;
    // - the IMAG boxes LIFT (-5120, -1024, 0)..(-3072, 1024, 2048), the volume that travels, and
    //   ALARM (3000, -1000, 0)..(4000, 1000, 2048);
    // - the way points ENTRY (0, -4000, 1000) (the arrival point), POST1 (-2000, 2000, 0), POST2
    //   (2000, 3000, 0), POST3 (2000, -1000, 0), GUNSPOT (-5000, 4000, 300), TARGET (5000, 4000,
    //   300), NEST (-5000, -4000, 1024) and HOVER (0, 6000, 1500);
    // - the FIGR records (hit points in local 0 and its maximum in local 5; all seen from both
    //   cameras; every one with gravity and collisions): the FOIL RIVAL at (0, -6000, 1000) facing
    //   30 degrees off +y towards -x (heading 150) (30 of 100); the GUARDs PACER1 (-2000, 0, 0) and
    //   PACER2 (2000, 0, 0) with the AI PATROL; the GUARD FALLER at (-7100, -7100, 1500), over
    //   PADA; the DUMMYs SCARE1 (4500, 4000, 0) and SCARE2 (4500, -4000, 0); the BOMB SHELL (0,
    //   2500, 0); the GUARD RIDER (-4096, 0, 0), in the lift; the HERO IDOL (-3000, -5000, 0) and
    //   the PLR THROWER (-3000, 5000, 0).
    // PLAZA.SCP (plazaText()) runs the show from PLAZA_LOAD: the first visit starts the blocks of
    // the fight, the missiles, the bodies, the hands, the noises, the monitor screen, the trip
    // (LOADLEVEL VAULT LIFT ARRIVE at tick 1500) and the bolt from the player's arm; the second visit KILLs, EXITs and sends the game
    // to ARENA (no arrival point) at tick 2730, where GAME.SCP's ARENA_LOAD forces a reload.
    // VAULT (its list names GAME, FIGURES, EVENTS and VAULT): the PHYS box HALL (-8192, -8192, 0)..
    // (8192, 8192, 4096), free space; the IMAG box BACKLIFT (-3000, -1024, 0)..(1024, 1024, 2048);
    // the way point ARRIVE (0, 0, 0). VAULT.SCP: VAULT_LOAD sends the game back, by LOADLEVEL PLAZA
    // BACKLIFT ENTRY, 30 ticks later.
    static constexpr const char* plaza = "PLAZA";
    static constexpr const char* vault = "VAULT";
    static constexpr const char* champType = "CHAMP";
    static constexpr const char* bombType = "BOMB";
    static constexpr const char* foilType = "FOIL";
    static FigureTypeWriter champFigureType();
    static Bytes plazaLevel();
    static Bytes vaultLevel();
    static std::string plazaText();
    static std::string vaultText();
    // Adds both levels and their scripts to this game (standard() does).
    void addHeadless();
    // The standard game with the headless types, figure blocks and room, whose GAME block makes
    // the player (CHAMPION, a CHAMP with gravity and collisions, like every figure of the run) and
    // sends it, by LOADLEVEL, to PLAZA's arrival point.
    static MiniGame headless();

    // --- Save slots (MiniGameSaves.cpp) ---
    // SLOTS.SCP, which TITLE lists: the play state a save slot's round trip carries. SLOT_PLAY
    // (with a current figure) adds the log entries QUESTS KEY_FOUND and MAP DOOR, makes that figure
    // hold a new SWORD and plays _HISS slowly (a timed sound); SLOT_WAITER starts a ramp of _SCORE
    // and waits 300 ticks in a WAIT; SLOT_CALLER waits in a CALL of SLOT_WORKER, which waits 200.
    static constexpr const char* slotsScript = "SLOTS.SCP";
    static std::string slotsText();
    // Adds the script to this game (standard() does).
    void addSaves();

    // --- Settings overlay (MiniGameSettings.cpp) ---
    // DATA/SMALL.FNT, the overlay's font: settingsFontFile(8, true), of line height 8 with a
    // glyph at 0x87 (standard() adds it).
    void addSettingsFont();

    // Writes every present part into the folder.
    void writeTo(TempGameFolder& folder) const;

private:
    static MiniGame buildStandard();
    static MiniGame buildHeadless();
};

// Pieces the MiniGame files share (MiniGame.cpp).
// An ITEM record held by the level's object `owner` (counted from 1) in `slot`, with its locals.
Bytes heldItemRecord(std::string_view type, std::string_view name, std::uint16_t owner, std::string_view slot,
                     std::uint8_t flags, const std::array<std::int32_t, 10>& locals);
// 8-bit PCM of `length` samples rising by `step` (wrapping).
Bytes pcmRamp(int length, int step);

// A MiniGame written into a temporary folder of its own (removed with it).
struct MiniGameFolder {
    explicit MiniGameFolder(const MiniGame& game = MiniGame::standard()) { game.writeTo(folder); }

    GameFolder game() const { return GameFolder(folder.path()); }
    // The saves folder the game's `saves` fill (it exists only when they hold a file).
    std::filesystem::path savesDir() const { return folder.root() / MiniGame::savesFolder; }

    TempGameFolder folder;
};

}  // namespace quarvane::testing
