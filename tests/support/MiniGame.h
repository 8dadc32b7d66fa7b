#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"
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
// - `executable`: QUARVANE.EXE holding the cosine table;
// - `figureTypes`: BODY/ files of the sample figure type HERO and the player type PLR;
// - `rooms`: ROOMS/<camera>.CAM per entry: the room HALL with the layers FLOOR (depth 1000, two
//   frames) and DOOR (depth 300, one frame), and the still picture SPLASH (stillPicture());
// - `installOpt`: INSTALL.OPT when set (none in the standard game);
// - `music`: MUSIC/MUSIC.FLX of musicArchive(): song 0 a short tune with its own AdLib version,
//   song 1 a looping one (loop measure 1), the other songs one note each; the table leads from
//   song 0 to song 1 through transition 1 (a General MIDI and an AdLib one). The AdLib song 0
//   plays program 5 on channel 1 and the percussion key 36 on channel 9, the AdLib transition
//   program 5 on channel 1; their TIMB chunks name the timbre keys 5 and 36 | 127 << 8, which the
//   timbre library holds (with key 36 sounding note 48), beside a timbre of key 9 that no song
//   names.
// - `levels`: INITGAME/<name>.IFF per entry: TITLE (titleLevel()) and CELLAR (cellarLevel());
// - `gamedat`: the save folder GAMEDAT beside the game folder, the game's shipped save template
//   (standardSave()).
// - art-pack inputs: `palette`, DATA/PALETTE.IFF holding the base palette in a PALT chunk
//   (paletteFile()); textures in the figure types' meshes (HERO: STONE and the all-255 BLANK;
//   PLR: STONE again and CLOTH, partly 255) and `itemMeshes`, ITEMS/<name>.IFF (LAMP: the
//   animated FLAME of two frames); the room CRYPT (cryptPicture()); `monitors`,
//   MONITORS/<screen>.CAM: MAP, a background, and PANEL, an element image (monitorPicture()).
//
// Later parts (level lists, event blocks, items, motion event lists, limb and texture
// properties, further sound banks, monitor screens, films, saves) join as fields here.
struct MiniGame {
    static constexpr const char* sampleType = "HERO";
    static constexpr const char* playerType = "PLR";
    static constexpr const char* room = "HALL";
    static constexpr const char* still = "SPLASH";  // a full-screen picture the scripts can show
    // A figure instance with its own block in FIGURES.SCP (it overrides MY_SPEED of its type HERO).
    static constexpr const char* figure = "HERO1";
    // The two levels and what they define.
    static constexpr const char* title = "TITLE";
    static constexpr const char* cellar = "CELLAR";
    static constexpr const char* guard = "GUARD";  // a second HERO of TITLE, facing 0 degrees
    static constexpr const char* rat = "RAT";      // the one figure of CELLAR
    static constexpr const char* crypt = "CRYPT";  // a room of no level, with sprites of all depths
    static constexpr const char* mapScreen = "MAP";      // a monitor screen with a background
    static constexpr const char* panelScreen = "PANEL";  // a monitor screen with an element image

    std::optional<ScriptLibraryBuilder> scripts;
    std::optional<std::string> figures;
    std::optional<Bytes> font;
    std::optional<std::vector<SoundSampleSpec>> samples;
    std::vector<std::string> sampleNames;
    std::optional<Bytes> executable;
    std::vector<FigureTypeWriter> figureTypes;
    std::map<std::string, Bytes> rooms;
    std::optional<std::string> installOpt;
    std::optional<Bytes> music;
    std::map<std::string, Bytes> levels;
    std::optional<SaveFolderBuilder> gamedat;
    std::optional<Bytes> palette;
    std::map<std::string, EORMesh> itemMeshes;
    std::map<std::string, Bytes> monitors;
    std::vector<std::pair<std::string, Bytes>> extraFiles;

    // Every part filled as listed above.
    static MiniGame standard();

    // The standard FIGURES.SCP text:
    //   HERO:  MY_SPEED 4, ELASTICITY 50, IS_BOUNCY "0", ARM LENGTH = 12 (unnamed form), EXTENT 10 20 30
    //   HERO1: MY_SPEED 9
    //   PLR:   MY_SPEED 6, ELASTICITY 80, EXTENT 8 16 24
    static std::string figuresText();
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
    // The standard music archive.
    static Bytes musicArchive();

    // TITLE: the camera HALL; the PHYS box FLOOR (-100, -100, 0)..(100, 100, 10), state 3; the
    // IMAG trigger DOORWAY (50, -10, 0)..(60, 10, 40), once, camera HALL; the way point DOOR at
    // (55, 0, 0); the FIGR records HERO1 (type HERO at (10, 20, 0), facing 90 degrees, seen from
    // HALL, script HERO_AI, hit points 100, no gravity) and GUARD (type HERO at (30, 20, 0));
    // the ITEM KEY.
    static Bytes titleLevel();
    // CELLAR: the PHYS box CELLARFLOOR and the FIGR record RAT (type HERO at (5, 5, 0), hit points 10).
    static Bytes cellarLevel();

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

    // Writes every present part into the folder.
    void writeTo(TempGameFolder& folder) const;
};

// A MiniGame written into a temporary folder of its own (removed with it).
struct MiniGameFolder {
    explicit MiniGameFolder(const MiniGame& game = MiniGame::standard()) { game.writeTo(folder); }

    GameFolder game() const { return GameFolder(folder.path()); }

    TempGameFolder folder;
};

}  // namespace quarvane::testing
