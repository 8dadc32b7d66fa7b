#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "formats/CAMFrame.h"
#include "formats/DrawFigure.h"
#include "formats/FixedRotation.h"
#include "formats/Framebuffer.h"
#include "formats/Mat3.h"
#include "formats/Motion.h"
#include "formats/Scene.h"
#include "render/FlatCel.h"
#include "save/ExportedState.h"
#include "script/ScriptEngine.h"
#include "world/ArrivalPoint.h"
#include "world/DrawInput.h"
#include "world/ItemPose.h"
#include "world/ItemState.h"
#include "world/LimbGeometry.h"
#include "world/ProcessStates.h"
#include "world/ScriptObject.h"
#include "world/ScriptWords.h"
#include "world/ShownPictureArt.h"
#include "world/StatementRoute.h"
#include "world/TargetPoint.h"
#include "world/WordsAndNumbers.h"
#include "world/WorldAudioState.h"
#include "world/WorldCameraState.h"
#include "world/WorldInputState.h"
#include "world/WorldLevelState.h"
#include "world/WorldLogState.h"
#include "world/WorldProbes.h"
#include "world/WorldSaveState.h"
#include "world/WorldScreenState.h"

namespace quarvane {

class Compositor;
class Figure;
class FlicPlayer;
class GameResources;
class GameSession;
struct HiResFrame;
class HiResPack;
class Item;
class ItemState;
class Missile;
class MonitorScreen;
struct ScreenPoint;
class ObjRec;
class Options;
class ScriptBlock;
struct SoundBank;
class WorldAssets;
struct TextureAnim;
struct VelocityObject;

// The whole state of one running game: the loaded level, its figures and items, the camera, the
// player's input, the logs that audio and captions read, the open screens and the settings. One per
// game session, owned by it (std::shared_ptr); the script VM of the same session talks to it as its
// engine, and the world holds that VM only weakly (RecordingEngine::vm), so every operation that
// needs the VM does nothing, or answers the neutral value, while none is attached.
//
// The state is grouped by topic in the World*State bases (their headers name the fields); the
// operations are spread over World<Topic>.cpp files. The VM hands every statement and function it
// does not run itself to `call` (WorldCall.cpp). A callback or wait condition that
// outlives its call holds the world weakly (weak_from_this(): empty for a world not owned by a
// std::shared_ptr) and gives its "world gone" answer once the world is released. Game thread only.
class World : public RecordingEngine,
              public WorldSaveState,
              public WorldLevelState,
              public WorldCameraState,
              public WorldLogState,
              public WorldProbes,
              public WorldScreenState,
              public WorldAudioState,
              public WorldInputState,
              public std::enable_shared_from_this<World> {
public:
    // Builds the world and loads the level (`loadObjects`); fails with whatever loading fails with.
    // No VM is attached yet: the session attaches one right after, which seeds its object records.
    World(std::shared_ptr<GameResources> resources, const std::string& level, std::optional<std::string> camera,
          std::optional<std::filesystem::path> stateDirectory);
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Fixed for the world's life (World.cpp) ---
    const std::shared_ptr<GameResources> resources;  // shared with the folder's other sessions
    // The folder of an unpacked save: level files are looked up there instead of in INITGAME. Set
    // at construction; only GameSession::saveFolderMoved changes it, when a load has moved the
    // folder it built the session on into the slot's place.
    std::optional<std::filesystem::path> stateDirectory;
    const std::shared_ptr<ItemState> itemState;

    // --- Warnings (World.cpp) ---
    // Keeps the text unless the same text (case counts) is already kept. Callers write
    // "<statement>: <problem>" with " (error 0x<hex>)" where the game has a number.
    void warn(const std::string& text);
    const std::vector<std::string>& warnings() const { return warnings_; }

    // --- Fields with observers (World.cpp; setGodMode WorldInput.cpp) ---
    const std::optional<std::string>& playerName() const { return playerName_; }
    // Both refresh the VM's god-mode key when a VM is attached.
    void setPlayerName(std::optional<std::string> name);
    bool godMode() const { return godMode_; }
    // An input entry point (WorldInput.cpp): recorded like the keys.
    void setGodMode(bool on);
    const std::shared_ptr<Options>& options() const { return options_; }
    // An installed screen receives the current readableText.
    void setOptions(std::shared_ptr<Options> screen);
    const std::shared_ptr<MonitorScreen>& monitor() const { return monitor_; }
    void setMonitor(std::shared_ptr<MonitorScreen> screen);
    bool readableText() const { return readableText_; }
    // Passes the value on to the running monitor screen and the options screen's monitor screen.
    void setReadableText(bool on);

    // --- Shared small operations (World.cpp) ---
    // The figure stored under the player's name; null when no name is set or no such figure exists
    // yet. Never creates one.
    std::shared_ptr<Figure> player() const;
    // The shared assets of a figure type; null when its files or the cosine table are missing.
    std::shared_ptr<WorldAssets> asset(std::string_view type) const;
    // Installs the host's settings object (kept, so later changes through it are seen) and takes
    // its gamma, effects level (as the one entry of sfxLog) and music level.
    void configureSettings(std::shared_ptr<Settings> settings);
    // The pending file error, cleared.
    std::optional<FileError> takeFileError();
    bool flicOpen() const;  // a film is open
    bool isFrozen() const { return show.frozen; }

    // --- Engine answers (World.cpp) ---
    // Keeps the VM weakly, then seeds its object records from the level.
    void attach(ScriptVM& vm) override;
    // The empty name stays empty; others are upper-cased, "PLAYER" becoming the player's name.
    std::string objectKey(const std::string& name) override;

    // --- Engine answers and shared services (WorldEngine.cpp) ---
    // An options screen is installed, not closed and not resumed. Always computed: setPaused does
    // nothing.
    bool paused() const override;
    void setPaused(bool paused) override;
    // The figure (by the process's current figure) or else the item (by its current item) the
    // process is about, looked up as named and never created; null when the named one is missing.
    std::shared_ptr<void> processReferent(ScriptProcess& process) override;
    std::shared_ptr<void> referent(const ScriptProcess& process) const;
    // The enemy of an existing figure ("PLAYER" is the player); never creates the figure.
    std::optional<std::string> enemy(const std::string& of) override;
    // A film is open and running.
    bool sceneAlive() const override;
    // Starts the pending idle motion of every figure whose idle tick is before the VM's tick.
    void endOfWalk() override;
    // Starts the loaded block of exactly that name with owner "level", at once, and logs it in
    // `events`; nothing without a VM or such a block.
    void fireEvent(const std::string& name);
    // Starts the loaded block of exactly that name for the figure (its current figure) and the
    // item (its current item key); false without a VM or such a block.
    bool spawnFor(const Figure& figure, const std::string& block, const Item* item = nullptr);
    // Where the named figure (an existing placed one first, then one created from the level) or
    // level point is.
    std::optional<TargetPoint> target(const std::string& name);
    // As target, except that a name of no figure and no way point is first looked up as an IMAG
    // box of the level, whose centre it answers.
    std::optional<TargetPoint> goTarget(const std::string& name);

    // --- Script dispatch (WorldCall.cpp) ---
    // A statement or function from the VM: recorded in log() first while recordLog is set, noted
    // once in `unmodelled` when the world does not model the name (names beginning "MON_" never),
    // then, with the process's current figure resolved (created from the level's definitions when
    // needed; none for CREATEFIGURE), a function is answered by callFunction (no value answers 0)
    // and a statement is carried out by the first row of the statement list whose keyword matches
    // and whose guard holds; any other statement goes to callFigure when there is a current figure.
    // A statement answers 0.
    ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                     ScriptProcess& process) override;
    // The routine `call` would hand this statement to now (the name of a row's routine, "cmdMonitor"
    // for the monitor's names, "callFigure" for the current figure), by the same rows and guards;
    // none when the statement would reach nothing. Carries nothing out (though, as for `call`, the
    // current figure may be made from the level's definitions).
    std::optional<std::string_view> statementRoutine(const std::string& name, const std::vector<ScriptValue>& args,
                                                     ScriptProcess& process);
    // The VM leaves SETCURRENTITEM's current item to the world, which sets the key of the item it finds.
    bool isGameWorld() const override { return true; }
    // The 88 statement keywords the world models (JUMPON, DEBUG and DEBUGINFO accepted silently).
    static const std::set<std::string> modelledStmts;
    // The 62 function names the world models (MON_LISTGETINDEX and MON_INVITEMFRAME are answered too).
    static const std::set<std::string> modelledFuncs;
    // DISTFROMWAYPOINT, 2DDISTFROMWAYPOINT, ANGLEFROMWAYPOINT and AMINWAYPOINT.
    static const std::set<std::string> waypointFuncs;

    // --- Statements carried out by the dispatch itself (WorldInline.cpp) ---
    // Each is reached only when its row's guard held; `fig` is the current figure (null for none).
    // They share one shape so that the statement list can name them alike.
    // ADDLOGENTRY log entry: adds the entry and starts "<LOG>_LOG_ADDED" for the figure the log names.
    void cmdAddLogEntry(ScriptProcess& process, const std::vector<ScriptValue>& args,
                        const std::shared_ptr<Figure>& fig);
    // CAMERA name, UNLOCK, SHOW picture, AT ...: locks, unlocks or only logs a camera request.
    void cmdCamera(ScriptProcess& process, const std::vector<ScriptValue>& args,
                   const std::shared_ptr<Figure>& fig);
    // KILL [figure]: removes the named figure, or the current one.
    void cmdKill(ScriptProcess& process, const std::vector<ScriptValue>& args,
                 const std::shared_ptr<Figure>& fig);
    // CREATEFIGURE type [name] [PLAYER]: makes an unplaced figure, the process's current figure.
    void cmdCreateFigure(ScriptProcess& process, const std::vector<ScriptValue>& args,
                         const std::shared_ptr<Figure>& fig);
    // CREATEITEM type: a new item of the current figure, the process's current item.
    void cmdCreateItem(ScriptProcess& process, const std::vector<ScriptValue>& args,
                       const std::shared_ptr<Figure>& fig);
    // INDIVIDUALIZE CURITEM name: renames the current item.
    void cmdIndividualizeItem(ScriptProcess& process, const std::vector<ScriptValue>& args,
                              const std::shared_ptr<Figure>& fig);
    // PLACEITEM where ...: places the current item.
    void cmdPlaceItem(ScriptProcess& process, const std::vector<ScriptValue>& args,
                      const std::shared_ptr<Figure>& fig);
    // KILLCURITEM: removes the current item and ends the processes tied to it.
    void cmdKillCurItem(ScriptProcess& process, const std::vector<ScriptValue>& args,
                        const std::shared_ptr<Figure>& fig);
    // CAMERAAUTOACTIVATE camera ON/OFF: excludes a camera from automatic activation, or readmits it.
    void cmdCameraAutoActivate(ScriptProcess& process, const std::vector<ScriptValue>& args,
                               const std::shared_ptr<Figure>& fig);
    // CAMERAFOLLOW figure: the figure the automatic camera follows.
    void cmdCameraFollow(ScriptProcess& process, const std::vector<ScriptValue>& args,
                         const std::shared_ptr<Figure>& fig);
    // GRAVITY CURFIG|CURITEM ON/OFF.
    void cmdGravity(ScriptProcess& process, const std::vector<ScriptValue>& args,
                    const std::shared_ptr<Figure>& fig);
    // COLLISIONS CURFIG [ON]: collisions of the current figure.
    void cmdCollisions(ScriptProcess& process, const std::vector<ScriptValue>& args,
                       const std::shared_ptr<Figure>& fig);
    // BOUNCINESS figure ON/OFF.
    void cmdBounciness(ScriptProcess& process, const std::vector<ScriptValue>& args,
                       const std::shared_ptr<Figure>& fig);
    // STOPVELOCITY object: velocity and step become zero.
    void cmdStopVelocity(ScriptProcess& process, const std::vector<ScriptValue>& args,
                         const std::shared_ptr<Figure>& fig);
    // SETVELOCITY object x y z.
    void cmdSetVelocity(ScriptProcess& process, const std::vector<ScriptValue>& args,
                        const std::shared_ptr<Figure>& fig);
    // LEAP object [target] pitch speed: decodes the arguments for `leap`.
    void cmdLeap(ScriptProcess& process, const std::vector<ScriptValue>& args,
                 const std::shared_ptr<Figure>& fig);
    // DEFINEVIEWINGCAMS and ADDVIEWINGCAMS camera ...: the current figure's viewing cameras.
    void cmdDefineViewingCams(ScriptProcess& process, const std::vector<ScriptValue>& args,
                              const std::shared_ptr<Figure>& fig);
    void cmdAddViewingCams(ScriptProcess& process, const std::vector<ScriptValue>& args,
                           const std::shared_ptr<Figure>& fig);
    // STOPSOUND handle, STOPALLSOUNDS and STOPAMBIENT handle.
    void cmdStopSound(ScriptProcess& process, const std::vector<ScriptValue>& args,
                      const std::shared_ptr<Figure>& fig);
    void cmdStopAllSounds(ScriptProcess& process, const std::vector<ScriptValue>& args,
                          const std::shared_ptr<Figure>& fig);
    void cmdStopAmbient(ScriptProcess& process, const std::vector<ScriptValue>& args,
                        const std::shared_ptr<Figure>& fig);
    // MUSIC song: a music request.
    void cmdMusic(ScriptProcess& process, const std::vector<ScriptValue>& args,
                  const std::shared_ptr<Figure>& fig);
    // APPLY figure ...: resolves the figure for `applyDecal`.
    void cmdApply(ScriptProcess& process, const std::vector<ScriptValue>& args,
                  const std::shared_ptr<Figure>& fig);
    // AI ON/OFF [figure] [NO_STOP_MOTION]: decodes the words for `cmdAI`.
    void cmdAIWords(ScriptProcess& process, const std::vector<ScriptValue>& args,
                    const std::shared_ptr<Figure>& fig);

    // --- Log entries, figure removal and the carrying test (WorldLogEntries.cpp) ---
    // Adds the entry (upper-cased) to the named log (upper-cased), stamped with the script time
    // less the time the show spent frozen; false when the log already has it.
    bool addLogEntry(const std::string& log, const std::string& entry);
    // Drops the entry and its stamp; a log not there yet is created empty.
    void removeLogEntry(const std::string& log, const std::string& entry);
    // Removes the figure from the world for good (kept in deadFigures): with a VM, its hit points
    // become -666 (through the god-mode guard), its AI process ends unless it is the caller, and
    // the sounds attached to it stop.
    void killFigure(Figure& figure, ScriptProcess* caller);
    // Whether the figure owns an item in that slot ("ANYWHERE": in any) of that type, when given.
    bool isCarrying(const Figure* figure, const std::string& slot, const std::optional<std::string>& type) const;

    // --- The scripts' figure and position queries (WorldScriptQueries.cpp) ---
    // The figure of that type to make current: an existing one, else one the level defines.
    std::shared_ptr<Figure> figureByType(const std::string& type);
    // FINDFIRSTFIGURE (first) and FINDNEXTFIGURE: moves the process's figure cursor on.
    std::int64_t findFigure(ScriptProcess& process, bool first);
    // COMPASS: the figure's facing in whole degrees.
    std::int64_t compass(const Figure* figure) const;
    // HEADING object: the direction of the object's last displacement.
    std::int64_t motionHeading(ScriptProcess& process, const ScriptValue& value);
    // AMINTRIGGER and AMINEXTENT object box: 1 when the object is in the trigger or extent.
    std::int64_t amInTrigger(ScriptProcess& process, const ScriptValue& object, const ScriptValue& box);
    std::int64_t amInExtent(ScriptProcess& process, const ScriptValue& object, const ScriptValue& box);
    // The four waypoint functions, selected by name.
    std::int64_t waypointQuery(ScriptProcess& process, const std::string& name, const ScriptValue& object,
                               const ScriptValue& waypoint);
    // DISTFROMEXTENT and DISTFROMTRIGGER.
    std::int64_t boxDistance(ScriptProcess& process, const std::string& name, const ScriptValue& object,
                             const ScriptValue& box);
    // DISTFROMITEM and 2DDISTFROMITEM: the current figure's distance from the current item.
    std::int64_t itemDistance(ScriptProcess& process, const std::string& name);
    // 2DDISTFROMCOORDS object x y.
    std::int64_t distanceFromCoords(ScriptProcess& process, const ScriptValue& object, std::int64_t x, std::int64_t y);
    // DISTFROMENEMY, ANGLEFROMENEMY and ATTACKRADIUS of the figure.
    std::int64_t combatQuery(const Figure* figure, const std::string& name);

    // --- Option actions and world settings (WorldOptions.cpp) ---
    // The version caption: the game's title, two blanks and "ver f1.01", the caption's line break,
    // the notice.
    static constexpr std::string_view versionText = "Quarvane  ver f1.01~Engine for your own game data";
    // Logs the options screen's action and carries it out (difficulty, save, load, exit, new game,
    // unsupported actions); any action first ends a finished credits page. Answers its argument.
    std::optional<std::string> recordOptionAction(const std::optional<std::string>& action);
    // Activates "MEDX" while the options screen shows its difficulty page, and records the action.
    void chooseDefaultDifficulty();
    // "E", "G" or "F", when it differs from the setting: stored, passed to the running monitor
    // screen and persisted.
    void setLanguage(const std::string& code);
    // Logs changed effects and music levels; effects at 0 end every playing sound's process.
    void applyAudio(std::int64_t sfx, std::int64_t music);
    // Moves gamma by a step (unbounded, but no further up from 100 or down from below 1) and makes
    // the next picture rebuild its palette.
    void adjustGamma(std::int64_t step);
    void showVersion();

    // --- The host's queries (WorldHostQueries.cpp) ---
    // A forced reload is in progress: the world's flag, or the VM global "_forcing_reload" holding
    // an integer other than 0.
    bool forcingReloadOn() const;
    // Starts the named block with the player as its current figure; false without a VM or such a block.
    bool runAsPlayer(const std::string& block);
    bool isMonitorRunning() const { return monitor_ != nullptr; }
    // The running monitor screen's name; none without one.
    std::optional<std::string> monitorName() const;
    // Where the host should move its pointer, handed out once: the open options menu's screen,
    // else the monitor screen; none without either.
    std::optional<ScreenPoint> takeMouseWarp();
    // Saving is allowed now: the keyboard is not captured, no visible invulnerable figure is alive
    // (its object record holds 1 or more hit points; judged only with a VM) and no item is a GRENADE.
    bool saveSafe() const;
    // The level's automatic save is due: not yet saved on this level, the player figure exists and
    // stands (not falling, no vertical speed, no hold), no film runs, the options menu is not
    // holding the game, no save is being written, saving is safe, no reload is forced and the
    // scripts' exit monitor is not running.
    bool levelAutosaveDue() const;
    // Ends a freeze of the show, adding the ticks it lasted to frozenTicks; nothing when not frozen.
    void resumeWorld();
    // Plays the song noted when the options menu opened, unless it plays already: a stop of the
    // current music first (when there is any, or none is noted), then the song when one is noted.
    void restartDialogSong();

    // --- Screens (WorldScreens.cpp) ---
    // Opens the options menu with a request mask (it chooses the page): nothing while the VM global
    // "_isexitmonrunning" holds an integer other than 0, or while the menu is open (not resumed)
    // and the mask lacks 2. While saving is not safe or a reload is forced, a save request (8) only
    // runs the player's CANNOT_SAVE block; a main-page request (1) runs it and opens; the menu then
    // opens with 0x800 (no saving). A closed menu of another language is dropped; a missing menu is
    // built (a failure warns "options dialog unavailable: " and the error, once, and opens nothing).
    // The held keys are forgotten, the song of the moment noted (unless the mask has 16), the
    // credits hook installed and the menu's answer recorded.
    void openOptions(std::int64_t mask);
    // The options menu is there and not closed.
    bool isOptionsOpen() const;
    // MON_ statements, ADDENTRY and REMOVEENTRY: the monitor screen's statements. Arguments are
    // split into integers and texts (lists are ignored); a statement missing what it needs does
    // nothing, and only a MON_START that cannot build its screen warns.
    void cmdMonitor(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process);

    // --- Input entry points: keys, player input and the two screens (WorldInput.cpp) ---
    // The host calls these between ticks, the replay of a recording too; each first writes its
    // line to the session recording unless it runs inside another recorded entry point.
    // A key went down: held keys, the open screen, the hot keys and the player's key actions
    // (queued for the next step, or done at once). A repeat of a held key only changes keyMods.
    void keyDown(std::int64_t scan, std::int64_t mods);
    // A key went up: it leaves the open screen, keysHeld and keysCaptured; keyMods changes only
    // when a mask is given.
    void keyUp(std::int64_t scan, std::optional<std::int64_t> mods = std::nullopt);
    void setKeyMods(std::int64_t mods);
    // Forgets every held and captured key.
    void releaseKeys();
    // The player's hit points become its maximum (slot 5) when that is 1 or more, else 100.
    void refillHealth();
    // Stores the signs of forward and turn (-1, 0 or 1) and the two flags; records the raw values.
    void setPlayerInput(std::int64_t forward, std::int64_t turn, bool run, bool attack);
    // One whole key tap (a press and its release); scan code 0 does nothing. Escape goes to an open
    // options menu or monitor screen as "ESCAPE". While the keyboard is captured the key joins
    // keysCaptured and restarts the key hook, and only S without Alt, while no film is open, also
    // reaches the game.
    void keyEvent(std::int64_t scan, std::int64_t mods);
    // Delivers the key presses the show queued, once per tick, through keyEvent without recording
    // them again, and empties the queue.
    void drainKeys();
    // The input entry points of the monitor screen and the options menu. Each writes its line to the
    // session recording (as the key entry points do), then does nothing more without its screen.
    // monitorKey reports the key name (upper-cased) as pressed, while the screen takes input.
    void monitorPointerMove(std::int64_t x, std::int64_t y);
    void monitorMouseDown();
    void monitorMouseUp();
    void monitorKey(const std::string& name);
    void monitorRightClick();
    // These act whether or not the menu is closed. The menu's action is recorded
    // (recordOptionAction) and answered; optionPointerMove answers the control under the pointer.
    std::optional<std::string> optionKey(const std::string& name);
    std::optional<std::string> optionActivate(const std::string& control);
    std::optional<std::string> optionClick(std::int64_t x, std::int64_t y);
    std::optional<std::string> optionPointerMove(std::int64_t x, std::int64_t y);
    void optionMouseDown();
    void optionMouseUp();
    std::optional<std::string> optionRightClick();

    // --- Presentation (WorldPresentation.cpp) ---
    // The picture named by `shownPicture` from the room pictures (decoded once per name by the
    // game resources); none when none is shown or it cannot be read.
    std::optional<ShownPictureArt> shownPictureArt() const;
    // CHANGEPALETTE, RUMBLE, CAPTION, SET_PTR_MOVEMENT and SET_PTR_PRESS_TIME: the statements that
    // go to cmdPresentation. Numbers are cut to 16 bits, missing ones count as 0. CHANGEPALETTE r g b
    // ticks sets the palette offsets (signed) for that many ticks (0 or less: until changed); the
    // pointer statements (unsigned numbers) tune the running monitor screen's pointer, else nothing.
    static const std::set<std::string> presentationStmts;
    void cmdPresentation(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process);
    // The texts and the integers of script arguments, each in argument order; a list argument
    // gives its elements in its place, and lists inside it are dropped.
    static WordsAndNumbers wordsAndNumbers(const std::vector<ScriptValue>& args);
    // RUMBLE: MOVE x y xp yp holds the picture at that offset (signed bytes; all four 0 stops it);
    // a number with non-zero low 32 bits sets the strength to its low byte (signed), the shake
    // going on from where it is; none or 0 stops the shake and centres the picture.
    void cmdRumble(const std::vector<std::string>& words, const std::vector<std::int64_t>& nums);
    // One step of an automatic shake (strength 1 ... 127, else nothing): the offset springs back by
    // half, the 32-bit generator kicks each velocity by one either way, and the velocities, capped at
    // the strength, move the offset. Called after each shaken frame.
    void rumbleStep();
    // CAPTION text [PAUSE] numbers: the text formatted by sprintf16 with the numbers, cut to the
    // settings' language, shown as a caption (colour 117, no speech) for (7 L + 1) / 2 ticks (L its
    // scalars) even with subtitles off; nothing for 351 scalars or more or without a VM. PAUSE (any
    // case) makes the process wait until the caption ends; another second word warns.
    void cmdCaption(ScriptProcess& process, const std::vector<std::string>& words, const std::vector<std::int64_t>& nums);
    // Once per tick: counts the age of timed CHANGEPALETTE offsets and clears them when their ticks
    // have passed.
    void stepPresentation();
    // Once per drawn frame, before the picture is shown: the shake (unless the options menu holds the
    // game or a show is frozen) shifts the picture and the high-resolution frame alike, filling
    // with the darkest colour, then steps; then the picture's palette becomes the output palette
    // (gamma, CHANGEPALETTE offsets, fade), or black for one frame on an abrupt palette change.
    void applyPresentation(Framebuffer& to, HiResFrame* hiRes);
    void applyPresentation(Framebuffer& to) { applyPresentation(to, nullptr); }
    // Whether this frame is to be black: while shown (palState 0) and with a whole palette, when one
    // of colours 0 to 254 moved by 13 or more six-bit steps (red, green and blue together) from the
    // palette installed before. Installs the palette it tests.
    bool paletteCut(ByteView palette);
    // The FADE function. HIDE and SHOW turn the picture black or back at once (answer 0). DOWN and
    // UP [ticks] (16-bit unsigned; 0 or none is 20) start a native process "Fade" that scales the
    // palette once a tick from the next tick on and answer its handle, which scripts may wait on;
    // 0 without a VM or when the picture already goes that way. Another word warns (error 0x69).
    std::int64_t cmdFade(ScriptProcess& process, const std::vector<ScriptValue>& args);

    // --- Room view and the figures posed into it (WorldView.cpp) ---
    // The room of a camera (upper-cased here) into the picture, with the flat objects it sees; no
    // name, no room picture or no camera record gives a black picture (all pixels 0, all-zero
    // palette).
    void renderRoom(const std::optional<std::string>& camera, Framebuffer& into);
    // The camera's compositor and record (the current level's, else the level index's) with the
    // figures to draw: every figure with a position, frames and a pose, not exploded, seen from
    // the camera (its view cameras, when it has any, name it) and wholly farther than 200 in depth;
    // then the items and fragments. `frames` holds each sprite's integer VM global
    // "_<sprite>_frame". None without a room picture or camera record. `camera` is upper-case.
    std::optional<DrawInput> drawInput(const std::string& camera);
    // A fresh picture of the camera's room view (a monitor viewport); none without a room picture.
    std::optional<Framebuffer> viewportFrame(const std::string& camera);
    // The figure's current pose from its running motion: its motion, frames, frame index (capped
    // at the last) and the fraction of the frame passed (0 while frozen or for a period of 0 or
    // less); none without frames.
    std::optional<HeldPose> poseState(const Figure& figure) const;
    // The world points of the figure's mesh vertices in its held pose, else its current one, moved
    // by the pose's root movement and placed at the figure's position and heading; none without a
    // pose, a position or the pose's motion in the figure's type.
    std::optional<std::vector<Point3>> posed(const Figure& figure) const;
    // The root movement from frame idx towards frame idx + 1 by `fraction` (whole units in the
    // figure's own frame), turned into the world by the figure's orientation; zero for no next
    // frame or a fraction of 0 or less.
    Vec3d subframeRoot(const Figure& figure, const std::vector<MotionFrame>& frames, std::int64_t idx,
                       double fraction) const;

    // --- Captions and the composition of the picture of one moment (WorldPresentation.cpp) ---
    // The caption to show now: the newest caption-log record with tick <= the VM's tick < end that
    // subtitles allow (the setting is on, or it is a CAPTION text); none when none is.
    std::optional<SubtitleEvent> captionEvent() const;
    // The picture of this moment from exactly one source, first present: the open options menu,
    // the running monitor screen, the film, the shown picture, the current camera's room; then the
    // current caption over the last three.
    void renderPresentation(Framebuffer& into);
    // The picture beneath the options menu: the shown picture first (no caption), else the monitor
    // screen (no caption), else the film or the room with the caption.
    Framebuffer optionsUnderlay();
    // The film's frame while a film is open, else the current camera's room; no caption.
    void renderFilmOrRoom(Framebuffer& into);

    // --- Shows and keyboard capture (WorldShows.cpp; key entry WorldInput.cpp) ---
    // STARTFLIC, STOPFLIC, SETFLICRATE, FLICLOOP, FREEZE, THAW, MENU, UNMENU and ADDKEY: the
    // statements that go to cmdShow. Numbers are cut to 16 bits (unsigned), missing ones count as 0;
    // the film statements do nothing without an open show; MENU and UNMENU are accepted and ignored.
    // ADDKEY queues a press (scan: low byte of the first number; mods: OR of the low bytes of the
    // next five) for the next tick's drainKeys.
    static const std::set<std::string> showStmts;
    void cmdShow(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process);
    // Closes the open show and opens "SHOW/<NAME>.SHO" idle (not armed, no frame decoded). A file
    // that is missing, unreadable or no film warns once per text and leaves no show open.
    void startFlic(const std::string& name);
    // FREEZE: suspends every live process but the caller, those already suspended and native
    // processes with a generator; they replace the previous freeze's list. THAW resumes the listed
    // processes still suspended, moving their wake (when after the freeze) and timeline start on by
    // the ticks the freeze lasted, and counts the frozen ticks.
    void cmdFreeze(ScriptProcess& process);
    void cmdThaw();
    // RUNFLIC, WASALTPRESSED (1 when the first number has bit 6 or 7 set), GETOPTDATA and
    // CREDITSSTATE (the options menu's credits state while it is open on its credits page); any
    // other name 0.
    std::int64_t cmdShowFunc(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process);
    // RUNFLIC [block [variable]] [limit]: arms the open show (limit, followed global) and starts the
    // block as a scene process, which ends once the show stops or closes; its handle. Without such a
    // block a timer handle of one tick; without a VM 0.
    std::int64_t cmdRunFlic(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // One tick of a running, armed show: up to the followed global's value plus one frame, else one
    // frame per `interval` of the show clock; stops at the limit or (without a variable) the end.
    void advanceFlic(FlicPlayer& player);
    // The show's picture: all 0, the frame (cut at 320 x 200) at the top left and its palette cut
    // to six bits and widened again; an all-black palette before the first frame.
    void renderFlic(const FlicPlayer& player, Framebuffer& into) const;
    // CAPTUREKEYBOARD [block]: every key press then restarts the block (when the VM has it) with the
    // scan, the mods and 0, owned by the caller's owner; a second capture warns and changes nothing.
    // RELEASEKEYBOARD ends the capture and the hook process; keysCaptured stays.
    void cmdCaptureKeyboard(ScriptProcess& process, const std::vector<ScriptValue>& args);
    void cmdReleaseKeyboard();
    // Ends the hook process of the previous captured key and starts the key hook for this one.
    void runKeyHook(std::int64_t scan, std::int64_t mods);
    // GETOPTDATA: "language" answers the settings' language letter; any other option the leading
    // decimal digits of its first value (0 when they do not fit), else the code of its first
    // character, 0 for an absent or empty option. INSTALL.OPT is read once, on first use.
    std::int64_t installOption(const std::string& name);

    // --- Sounds, voices, the sound statements and captions with their speech (WorldAudio.cpp) ---
    // The sound bank of the settings' language (the main bank when that language has none).
    std::shared_ptr<const SoundBank> soundBank() const;
    // Shows a caption and answers its handle (0 without a VM, or for a minor caption while one
    // runs): the longest text argument other than a first text argument, in the settings'
    // language; the first argument its speech sound (a sample, played at priority 2), the second
    // its colour (non-zero, else 117), the third of four its volume (non-zero, else 255). It lasts
    // `ticks`, else the speech's length at 11025 Hz plus a tick per character. It replaces the
    // running caption (whose log record ends now) and that caption's speech.
    std::int64_t subtitle(const std::vector<ScriptValue>& args, bool minor, std::optional<std::int64_t> ticks);
    // The sample a script value names, when it is one of the bank's: an integer itself; a name,
    // lower-cased, through soundOverrides, else the bank's name table (names are not cut here);
    // a list none. While soundNameProbe is set, names go to it instead and it answers.
    std::optional<std::int64_t> soundIndex(const ScriptValue& value);
    // The sample of an ambient name: a name of 26 characters or more cut to its first 24, then
    // tried and, while not found, cut before its last "_" (when that is not its first character)
    // and tried again; -1 when nothing is found.
    std::int64_t ambientId(const std::string& name);
    // Starts a sample of the current bank on one of the eight voices and answers its handle, a
    // timed process of the VM lasting the sample's duration at its rate less the pitch (10^9 ticks
    // for a loop of a sample that loops; that handle joins soundLoops). A free voice (empty or no
    // longer live) is taken first, else the lowest priority one when the request's priority is not
    // lower (its sound is stopped); a refused request is logged in soundDrops and answers 0. The
    // sound is logged in soundLog, soundHandles and voiceState; with a figure or item its volume
    // follows the distance to the camera (soundPos, soundVolumes). Without a VM the sound is only
    // logged (handle 0). A number outside the bank answers 0 and logs nothing.
    std::int64_t playSound(std::int64_t index, std::int64_t volume, std::int64_t pitch, bool loop,
                           std::int64_t priority, const Figure* fig, const Item* item);
    // The volume of a sound at a position heard from the current camera: 65536 / u^2 (at most 255)
    // for a distance of u steps of 128 (u at least 1); half the script volume without a camera of
    // the level or a position; 0 for a distance not finite or of 2^53 or more.
    std::int64_t positionalVolume(const std::optional<Vec3d>& at, std::int64_t scriptVolume) const;
    // Ends the sound's process when it is live, logging the stop in soundStops when the handle is
    // one of soundHandles; an ended or unknown handle, or no VM, logs nothing.
    void stopSound(std::int64_t handle);
    // Once per tick, in handle order: a positioned sound whose handle ended or whose figure or item
    // is gone or unplaced leaves soundPos; the others take the volume of their distance to the
    // camera (127 without a camera of the level), a change logged in soundVolumes.
    void refreshSoundVolumes();
    // SETVOLUME, SETPITCH, ADDTOPITCH, REPLACESOUND, REVERTSOUND, BANKINSFX, SETSOUNDCACHE and
    // REVERTSOUNDCACHE: the statements that go to cmdAudio. SETVOLUME h v sets the level (v as an
    // unsigned 16-bit value, at most 255) and, on an ambient handle, the camera's binding; SETPITCH
    // and ADDTOPITCH set or add to the rate (modulo 65536); REPLACESOUND and REVERTSOUND keep or
    // drop a name's override in soundOverrides; SETSOUNDCACHE only checks its three values;
    // BANKINSFX and REVERTSOUNDCACHE do nothing. Problems are warnings; the statement is skipped.
    static const std::set<std::string> audioStmts;
    void cmdAudio(const std::string& name, const std::vector<ScriptValue>& args);
    // A playing loop stops looping: it goes on from its place in the loop to the end of the
    // sample, and its handle ends then (soundReleases). Nothing for a handle that is not a live loop.
    void releaseLoop(std::int64_t handle);
    // MODIFYVOLUMEOVERTIME and MODIFYPITCHOVERTIME h, a, b, c: a ramp from a to b over c ticks, or
    // (c 0) by a over b ticks from the current value, as a native process of "level" stepping every
    // tick (or one unit every period / |change| ticks); answers its handle, or 0 (with a warning)
    // when there is nothing to ramp, or without a VM. Volume steps stay within 0...255.
    std::int64_t cmdOvertime(const std::string& name, const std::vector<ScriptValue>& args);
    // The handle's sound state while the handle is live; null otherwise. Valid until the next
    // sound is started.
    VoiceState* liveVoice(std::int64_t handle);
    // The level of a live sound: min(level modulo 65536, 255) (so -1 is 255), logged in
    // soundVolumes and followed by its positioned entry; nothing for a handle that is not live.
    void setLevel(std::int64_t handle, std::int64_t level);
    // Appends (tick, handle, volume) to soundVolumes.
    void logVolume(std::int64_t handle, std::int64_t volume);
    // The sample of a name in the bank's own table (lower-cased, not cut), ignoring overrides.
    std::optional<std::int64_t> baseSoundIndex(const std::string& name);

    // --- Ambient loops of the camera and its room, and their volume bindings (WorldAmbients.cpp) ---
    // The volume binding of a camera, made on first use from the global "_<camera>_volume", else
    // "_<room>_volume" (lower case; room: the first three characters), else none (volume 255).
    std::shared_ptr<AmbientBinding> binding(const std::string& camera);
    // Writes the binding's volume (and its variable); a new value marks it changed.
    void bindingSet(AmbientBinding& binding, std::int64_t value);
    // Reads the binding's volume (its variable's integer, else 0; without one the cached value).
    std::int64_t bindingGet(AmbientBinding& binding);
    // Whether the volume changed since it was last read.
    bool bindingChanged(const AmbientBinding& binding) const;
    // The ambient loop of a name: keeps the handle while it plays the same sample (at the level),
    // else stops it and starts a loop of the name's sample (0 when there is none).
    std::int64_t startOrKeep(std::int64_t handle, const std::string& name, std::int64_t level);
    // Once per tick, after refreshSoundVolumes: after a camera change (ambientPending) chooses the
    // camera's and the room's ambient loops ("_<camera>_AMBIENT", "_<room>_AMBIENT") at the bound
    // volume; otherwise follows the binding's volume.
    void updateAmbients();

    // --- The tick (WorldTick.cpp) ---
    // Advances the world by one tick: the pointers, then (unless the options menu holds the game)
    // the queued keys, the film and the ending of scene processes, then (unless the show is frozen)
    // presentation, input, missiles, free items, every figure, textures, limb holds, effects, the
    // camera and the sounds, in that fixed order.
    void step();
    // Updates the monitor screen, then the options menu, recording each option action it chose.
    void stepPointers();
    // The options menu's credits state while it is open (not closed) on its credits page; else 0.
    std::int64_t creditsState() const;

    // --- The figure motion clock (WorldMotion.cpp) ---
    // The length of one frame of the figure's current motion in 1/512 of a tick, cached against its
    // motId: speed x frameTime, plus 128 at difficulty 0 or minus difficulty x 64 for any figure
    // but the player; for the player the repetition of an attack adds difficulty x count x 1024
    // (as a signed 16-bit value). Can be 0 or less; the tick then advances one frame a tick.
    std::int64_t motionDuration(Figure& figure);
    // Moves the figure one frame on (wrapping, looping or finishing its motion) and gathers the
    // frame's root movement in rootDelta; a GO step that would end within the goal's radius sets
    // `arriving` instead. Nothing while frozen, arriving or without frames.
    void advance(Figure& figure);
    // The sub-steps a frame's root movement is split into: the tick boundaries within the span of
    // frame `frame` counted from the motion's start, at least 1.
    static std::int64_t subSteps(std::int64_t frame, std::int64_t duration);
    // Frame 0's root offset of a motion that has just started, applied once.
    void applyFirstRoot(Figure& figure);
    // Runs the block "<TYPE>_<motion>" for the figure when the scripts have it, else starts the
    // type's motion of that name (manual control off); a missing motion is ignored.
    void requestMotion(Figure& figure, const std::string& motion, bool loop);
    // Starts the idle stance (ATK_STAND in combat, else STAND); while the VM walks its processes
    // the request is parked in pendingIdle and started at the end of the walk.
    void requestIdle(Figure& figure);
    // A motion's frames loop back to the start: fewer than two frames, a first frame without
    // limbs, or every limb angle of the last frame within 20 of the first (with `turning`, limb 0's
    // turn is left out).
    static bool isCycle(const std::vector<MotionFrame>& frames, bool turning);

    // --- Figure statements (WorldFigureStmts.cpp) ---
    // The motions the engine starts itself (landings, stumbles, mantles); once finished, the figure
    // returns to its idle or GO motion.
    static const std::set<std::string> engineOneshots;
    // The player's controllable moves: ATK_M1 to ATK_M9 without ATK_M5, WALK, RUN, WALK_BACK and
    // the two sidesteps.
    static const std::set<std::string> manualMoves;
    static const std::set<std::string> turnMotions;
    // The extent in centimetres of a figure type that has none.
    static constexpr std::array<double, 3> defaultExtentCM{10.0, 10.0, 10.0};
    // The statements the dispatch leaves to the current figure (AI type, enemy, flags, walking,
    // facing, motions, damage); other names are ignored.
    void callFigure(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process,
                    Figure& figure);
    // The routine callFigure hands this statement to, with the values it passes; none when the
    // statement's guard fails or the figure carries it out itself (a flag, TURN, STOPMOTION).
    std::optional<StatementRoute> figureRoute(const std::string& name, const std::vector<ScriptValue>& args);

    // --- Cameras (WorldCameras.cpp) ---
    // The chosen camera, else the default camera, else the level's first camera; none without any.
    std::optional<std::string> currentCamera() const;
    // Where positional sound is heard from: the current camera's position; none without it.
    std::optional<Vec3d> listenerPos() const;
    // Hides the figure in the cameras its viewing list leaves out (and once it has exploded), shows
    // it again in the others, and suspends or resumes its AI process with it. The player and the
    // followed figure are never hidden by the list.
    void updateHidden(Figure& figure, const std::optional<std::string>& camera);
    // The automatic camera selection: a trigger's forced camera, else the current camera while it
    // holds the followed figure, else the nearest accepting camera (confirmed on a second tick once
    // a switch has been made).
    void updateCamera();
    // Where the followed figure stands; none without it.
    std::optional<Vec3d> followedPos() const;
    // Whether the camera's view volume holds the position, and the position's distance score.
    static std::pair<bool, double> accepts(const Camera& camera, const Vec3d& at);
    // The room a camera belongs to: the first three characters of its name (all of a shorter one).
    static std::string roomOf(const std::string& camera);
    // The room and camera load and unload events of a change to the camera.
    void cameraEvents(const std::string& camera);
    // Starts the level's block of that name at once, recorded in events, when the scripts have it.
    void fireCameraEvent(const std::string& block);
    // Switches to the camera, for the reason given: records the change, runs the room and camera
    // events, suspends the linked processes of other cameras and drops the shown picture. A switch
    // asked for by those events waits until this one is complete and then follows at once; one
    // asked for by the follow-up's own events waits for the next camera update.
    void setCamera(const std::string& camera, const std::string& reason);
    // Every process linked to cameras runs exactly while the camera is one of its own: the others
    // are suspended. Nothing without a VM.
    void applyCameraLinks(const std::string& camera);
    // LINKMETOCAMERAS camera ...: links the process to cameras of the level (ten at most); the
    // link counts from the next switch. Unknown cameras and a full list warn.
    void linkToCameras(ScriptProcess& process, const std::vector<ScriptValue>& args);

    // --- Player control, use and the combat toggle (WorldPlayer.cpp) ---
    // The motions during which the turning keys and the input's turn turn the figure.
    static const std::set<std::string> turnWhileMoving;
    // The turning keys (game key codes) and their direction: -1 left, +1 right.
    static const std::map<std::int64_t, std::int64_t> turnKeys;
    // Once a tick: takes the queued key actions (always emptying the queue) and turns them, the held
    // keys and playerInput into the player's motions, once the keys may drive the figure.
    void applyPlayerInput();
    // The motion the held keys ask of the figure (upper case): the newest held real move, else the
    // newest held turn or side move; none when no held key asks for a motion.
    std::optional<std::string> heldMotion(const Figure& figure) const;
    // The names of the triggers of the figure's area that touch its hull, in the area's order.
    std::vector<std::string> usableObjects(Figure& figure);
    // The use key: starts the first script block there is for what the figure stands in and what
    // its hands hold, logs it in keyLog and answers its name; none when nothing answers.
    std::optional<std::string> playerUse(Figure& figure);
    // Flips the figure's combat stance, starts "<name>_ENTER_COMBAT" or "_LEAVE_COMBAT" (else the
    // same with its type for its name), logs the new stance and answers whether a block started.
    bool toggleCombat(Figure& figure);

    // --- Physics boxes, hulls and areas (WorldBoxes.cpp); overlap scores, floors, placement (WorldSupport.cpp) ---
    // Inside a tick (`boxes` set) the box list is the tick's snapshot and the areas are built once
    // and kept in `areaCache`; outside a tick every call builds them afresh and stores nothing.
    // The box's state as a script may have switched it: the lowest byte of its space global
    // (Phys::spaceGlobal) while the VM holds an integer there, else the level record's state.
    std::int64_t physState(const Phys& phys) const;
    // The stored box list inside a tick, else one built from the level and the VM's globals.
    std::vector<PhysBox> physBoxes() const;
    // physBoxes without copying a stored list: the stored one, else `scratch` filled.
    const std::vector<PhysBox>& boxList(std::vector<PhysBox>& scratch) const;
    // The areas of the box list: one per anchor (a free-space box, or a box whose space global
    // exists, whatever its state), in box order.
    std::vector<PhysArea> physAreas();
    // physAreas without copying a stored list: the stored one, else `scratch` filled.
    const std::vector<PhysArea>& areaList(std::vector<PhysArea>& scratch);
    // The first area whose anchor is the figure's; none when it has none or no area has that anchor.
    std::optional<PhysArea> area(const Figure& of);
    // The figure's area at a position (its reference point, the position rounded with the root
    // height added): the current area while its anchor box holds the point, else the first area
    // whose anchor box holds it, else the first whose anchor box meets the hull (the figure's hull
    // there when none is given), else the current area. A new area is assigned.
    std::optional<PhysArea> updateArea(Figure& figure, const Vec3d& at, const Hull* hull = nullptr);
    // Makes the anchor the figure's area; entering another area clears the figure's in-trigger
    // flags of the triggers outside it (no trigger block runs).
    void assignArea(Figure& figure, std::int64_t anchor);
    // The figure's hull at a position (z replaced when given): the type's EXTENT (defaultExtentCM
    // without one) around the rounded position raised by the root height, reaching the foot depth
    // below it.
    Hull hull(const Figure& figure, const Vec3d& at, std::optional<double> z = std::nullopt) const;
    // The hull at the position (the figure's own when none is given; the origin for an unplaced
    // figure) with the support under it in the figure's area; a bottom just below the support is
    // raised onto it.
    QueryHull queryHull(const Figure& figure, const std::optional<Vec3d>& at = std::nullopt);
    // With an item, its physics read (loadItemPhysics) and its extent around its engine position
    // (none without one); else the query hull of a placed figure with frames; else none.
    std::optional<Hull> objectHull(const Figure* fig, Item* item);
    // The figure at the position would overlap what is not free space or solid, or stand below
    // its support. Updates the figure's area.
    bool figureBlocked(Figure& figure, const Vec3d& at);
    // How much of the hull lies outside free space or inside solid boxes, as a signed 32-bit
    // volume / 65536 over the listed boxes; 0 or less means it fits.
    std::int64_t collisionScore(const Hull& hull, const std::vector<std::int64_t>& members) const;
    // The floor height under a hull, searched among the area's members (all boxes without an area);
    // noFloorSupport when nothing below counts as a floor.
    std::int64_t support(const IntVec3& lo, const IntVec3& hi, const PhysArea* area = nullptr) const;
    // The floor height under the vertical segment from zLo to zHi at (x, y), searched as support
    // searches. The one "floor under a point" rule of the world.
    std::int64_t pointFloor(std::int64_t x, std::int64_t y, std::int64_t zLo, std::int64_t zHi,
                            const PhysArea* area = nullptr) const;
    // Puts the figure at the position, at rest, updating its area; unless `raw`, a figure with
    // gravity, an area and frames that does not rise lands on the support among all boxes (its
    // foot offset above it). Appended to setPosTrace while tracing.
    void setPos(Figure& figure, const Vec3d& at, bool raw);

    // --- Figure movement (WorldMovement.cpp) ---
    // Once a tick for a placed figure that is neither carried nor held: gravity (a fall starts when
    // the floor lies more than half the hull's height below it; it takes the figure's control away
    // and suspends its AI), the ledge check of a figure at rest, then the frame move.
    void settle(Figure& figure);
    // Starts the teeter motion (WHOAH_FORWARD, _BACKWARD, _LEFT, _RIGHT, probed in that order, half
    // the hull's width out) of the first side whose floor lies below `threshold`; `teeter` keeps
    // it from restarting until a check finds no drop. A side over no floor at all never counts.
    void whoah(Figure& figure, const IntVec3& lo, const IntVec3& hi, std::int64_t threshold, const PhysArea* area);
    // Moves the figure by this tick's root movement and velocity (pushed off other figures), and
    // completes a GO walk whose last move arrived.
    void frameMove(Figure& figure);
    // The target moved out of the personal circles of the other living figures and off the figure's
    // avoided targets; unchanged for a figure without hit points.
    Vec3d pushTarget(Figure& figure, Vec3d target);
    // `mover`, then the collision response (or a bounce) when the figure ends up blocked. True when
    // the target was reached with no collision.
    bool moveAndRespond(Figure& figure, const Vec3d& target);
    // Moves the figure toward the target in sub-steps about as long as its hull's smallest size,
    // stopping at the first blocked sub-step (standing in it) or where a trigger stops it, with its
    // step scaled to the part made. True when it reached the target.
    bool mover(Figure& figure, Vec3d target);
    // A figure's PERSONAL_RADIUS in world units: the world's override, else its type's property
    // (45 cm without one), kept per type since the game's figure tables do not change.
    std::int64_t personalRadius(const Figure& figure);
    std::map<std::string, std::int64_t, std::less<>> personalRadii;

    // --- Collision response, landing and bouncing (WorldCollision.cpp) ---
    // A move ended blocked at `blocked`: a vertical move lands (or falls on), a low step is climbed,
    // a wall is slid along or the figure goes back to `good`; velocity ends at zero. A walking
    // figure may then start a mantle onto a climbable box, and the box's bump sound plays.
    void collisionResponse(Figure& figure, const Vec3d& start, const Vec3d& blocked, const Vec3d& good);
    // The solid box of the figure's area sharing the most volume with its query hull, else its
    // area's anchor box; none without either.
    std::optional<CollisionBox> collider(Figure& figure);
    // The figure, facing along an axis (within 15 degrees), stands within the box's sides by the
    // mantle margin and the box top is within reach of its floor; on a fit its heading snaps to
    // the axis.
    bool mantleFits(Figure& figure, const IntVec3& lo, const IntVec3& hi);
    // A blocked vertical move: a rising figure goes back to `good`; the player may fall on straight
    // down; otherwise the figure lands on its floor (ending its fall) and plays LAND_SOFT, _MEDIUM
    // or _HARD by the speed it came down with.
    void verticalResponse(Figure& figure, const Vec3d& start, const Vec3d& good, std::int64_t bottom0);
    // A bouncy figure ran into something: its step is what it moved since the tick began; a fall
    // ends; then it bounces.
    void bounceCollision(Figure& figure, const Vec3d& start);
    // Backs the figure off along the first axis set that frees it and reverses those velocity
    // axes; velocity and step lose `elasticity` / 256 of themselves; "_<type>_BOUNCE" plays.
    void bounce(Figure& figure);

    // --- Triggers (WorldTriggers.cpp) ---
    // The trigger's block for the figure: the trigger's name for the player, else the name + "_" +
    // the figure's name.
    std::string triggerBlock(const Trigger& trigger, const Figure& figure) const;
    // Whether the scripts have the trigger's block for any figure of the table.
    bool triggerHasBlock(const Trigger& trigger) const;
    // Forces the trigger's camera when the figure is the followed one, and starts its block (at
    // once, recorded in events) when the scripts have it.
    void fireTrigger(const Trigger& trigger, Figure& figure);
    // Once a tick: fires the triggers of the figure's area that its hull overlaps (a `once` trigger
    // on entry only) and clears the flags of those it left.
    void updateTriggers(Figure& figure);
    // Whether a move should stop at the position: the hull there enters a trigger of the figure's
    // area that it is not yet in and that has a block.
    bool triggerStop(Figure& figure, const Vec3d& at);
    // The indices of the level's triggers whose boxes overlap the physics box (closed test on the
    // box's corners truncated toward zero), computed once per level and cached. An index outside
    // the boxes gives the empty list.
    std::vector<std::int64_t> areaTriggers(std::int64_t box);

    // --- AI and confront (WorldAI.cpp) ---
    // Once a tick: starts the block "<aiType>_AI" for the figure (to run in the VM's next tick) when
    // it is not held, hidden, unplaced or dead and its last AI process is done.
    void startEnabledAI(Figure& figure);
    // Once a tick: advances the figure's CONFRONTENEMY turn (its turning motion towards the enemy);
    // a settled turn ends two ticks later.
    void updateConfront(Figure& figure);
    // AI: switches the figure's AI block on or off (stop: its motion stops too).
    void cmdAI(Figure& figure, bool on, bool stop, ScriptProcess* proc);
    // CONFRONTENEMY: turns the figure towards its enemy; the process waits for the turn.
    void startConfront(Figure& figure, ScriptProcess& process);
    // TURNTOENEMY: turns the figure towards its enemy, at most `limit` degrees when given.
    void turnToEnemy(Figure& figure, std::optional<double> limit);
    // ADDAVOIDANCEPOINT and REMOVEAVOIDANCEPOINT: points the figure's steering keeps away from.
    void addAvoidance(Figure& figure, const std::string& point, const ScriptValue& radius);
    void removeAvoidance(Figure& figure, const std::string& point);
    // INDIVIDUALIZE CURFIG name: renames the figure, its object record and everything that names it
    // (renameFigureLinks); refused, with a warning, onto the name of another live figure.
    void renameFigure(Figure& figure, const std::string& name, ScriptProcess& process);
    // Moves every link to a renamed figure from the old name to the new one, as renaming an item
    // does for its key: item owners, other figures' enemy and limb-holder links, the current figure
    // of every process, the pick targets, event walks, positioned sounds and the camera's follow
    // target. The old name counts as removed from the level, so nothing rebuilds it.
    void renameFigureLinks(const std::string& oldName, const std::string& newName);

    // --- GO and steering (WorldGo.cpp) ---
    // Keeps a walking figure turned towards its goal: at most 10 degrees a tick, the last step
    // landing on the wanted heading exactly (not reduced to a range).
    void steerGo(Figure& figure);
    // Puts the figure at `p`, at rest, and ends its walk goal.
    void goSnap(Figure& figure, const Vec3d& p);
    // The bearing of `p` from a placed figure, degrees relative to its facing (0 straight ahead).
    double relAngle(const Figure& figure, const Vec3d& p) const;
    // Motion names ending in one of these never loop.
    static const std::vector<std::string> gestures;
    // GO target ...: gives the figure a walking goal; the process waits for it.
    void cmdGo(Figure& figure, const std::vector<ScriptValue>& args, ScriptProcess& process);
    // FACE target: turns the figure.
    void cmdFace(Figure& figure, const ScriptValue& target);
    // MOTION name [words]: plays a motion; without CONTINUE the process waits for it.
    void cmdMotion(Figure& figure, const std::string& motion, const std::vector<std::string>& words,
                   ScriptProcess& process);
    // SNAPTOPOSE motion ...: puts the figure into a pose at once.
    void cmdSnapToPose(Figure& figure, const std::vector<ScriptValue>& args);
    // The height of the root of the figure's current motion frame: appliedRootZ while the motion
    // has just started, else frame min(idx, last)'s root z; 0 without frames.
    std::int64_t modelRootZ(const Figure& figure) const;
    // Stops the figure on its current frame and asks for the idle stance unless noIdle; with
    // `tasks`, its CONFRONTENEMY turn is dropped too. Nothing during an unfinished DIE or
    // without frames.
    void stopFigure(Figure& figure, bool tasks);

    // --- Velocities and LEAP (WorldVelocity.cpp) ---
    // The figure or item whose velocity a script value names: "CURITEM" the process's current item,
    // "CURFIG" the current figure, else the figure of that name, else the first item of that type;
    // an item has its physics loaded first. Both null for none.
    ScriptObject velocityFigure(const ScriptValue& value, const std::shared_ptr<Figure>& current, ScriptProcess& process);
    // Adds speed x 2048 / 100 along the forward row (row 1) after turning rows 1 and 2 by `pitch`
    // degrees with the game's cosine table; the rows are changed in place.
    void addLeap(VelocityObject object, FixedMat3& rows, std::int64_t pitch, std::int64_t speed);
    void addLeap(Item& item, FixedMat3& rows, std::int64_t pitch, std::int64_t speed);
    // LEAP: pushes the figure or item along its facing tilted by `pitch` degrees, or towards the target.
    void leap(const ScriptObject& object, std::int64_t pitch, std::int64_t speed,
              const std::optional<ScriptValue>& target);

    // --- Combat (WorldCombat.cpp) ---
    // The names of the six hit zones by index: "TL", "TR", "ML", "MR", "BL", "BR" (top, middle,
    // bottom; left for the even index, right for the odd one).
    static const std::vector<std::string> hitZones;
    // Once a tick per placed figure: when it is inside the striking window of an attack motion (frames
    // 4 to count - 5) and its striking limb's end or tip touches a collision volume of its enemy, the
    // blow is parried (clank, "BLOCKED" in hits) or handed to `damage`. A swing lands at most once.
    void updateHit(Figure& figure);
    // Once a tick, after updateHit: the player in combat, standing in ATK_STAND or SHOOT, turns
    // towards its enemy every AUTO_TURN_SPEED-th tick (by half the bearing up to 6 degrees; bearings
    // below 3 or above 54 degrees are left alone).
    void autoTurn(Figure& figure);
    // The figure's limb geometry in its current frame; empty without frames, a position or assets.
    LimbGeometry limbGeometry(const Figure& figure) const;
    // Whether the point lies strictly inside one of the target's collision cubes placed on the given
    // geometry of that target; volumes on a limb the geometry has no end for are skipped.
    bool colHit(const Figure& target, const Vec3d& point, const LimbGeometry& geometry) const;
    // A figure property as an integer: the world's override of that property when there is one,
    // else the figure type's property (the type as name and type), else `fallback`.
    std::int64_t prop(const Figure& figure, const std::string& name, std::int64_t fallback) const;
    // The first MATERIAL value of the figure's type, as text, upper-cased; none without one.
    std::optional<std::string> material(const Figure& figure);
    // Local 0 of the figure's object record; 0 without a VM.
    std::int64_t hitPoints(const Figure& figure) const;
    // Starts "<name>_STIMULUS" at the label (upper-cased) with `value` as its local 0 and the
    // figure as current figure, and runs it at once (nested runs are capped by the VM). False
    // without a VM, the block or the label.
    bool raiseLabel(const Figure& figure, const std::string& label, std::int64_t value);
    // Starts the block of exactly that name for the figure, at once; false without a VM or the block.
    bool runFigureBlock(const Figure& figure, const std::string& block);
    // Takes hit points from the target: kind 1 energy, else impact; zone 0 to 5, 6 or more none.
    // Applies difficulty and armour, plays the hit or block sound, raises the stimulus labels of
    // both figures, starts a recoil, runs the type's WOUNDS and DEATH blocks and appends to `hits`.
    // The labels run at once and may remove either figure or change the level: both figures are
    // kept alive for the call, and the VM is asked for again after each label.
    void damage(Figure& target, Figure* attacker, std::int64_t amount, std::int64_t kind, std::int64_t zone,
                bool strong);

    // --- Missiles (WorldMissiles.cpp) ---
    // Moves the missile one tick: sub-steps against walls, touching figures on the way.
    void moveMissile(Missile& missile);
    // Places the missile's payload at its carry pose, when it carries one: an item's position and
    // matrix, a figure's position (also as its last and last good position).
    void placeCarried(Missile& missile);
    // Where the payload rides on the missile: the payload's "ON_<missile type>" numbers (an item's
    // from its type, a figure's from its own block, else its type's) applied to the missile's pose.
    // (The payload's type is Missile.h's Carried, spelled out to keep that header out of this one.)
    ItemPose carryPose(const Missile& missile,
                       const std::variant<std::shared_ptr<Figure>, std::shared_ptr<Item>>& payload) const;
    // The late-tick test of a live missile: a figure touched this tick is hit (or deflects it); a
    // stop, a used-up flight or no speed runs the wall block; both end the missile.
    void tickMissile(Missile& missile);
    // Records in `hit` the first shown figure the missile's box touches at `at`, unless one is set.
    void missileTouch(Missile& missile, const IntVec3& at);
    // Resolves the touched figure: true when its hit block ran and the missile is gone.
    bool missileHit(Missile& missile);
    // Runs the block at once (current figure `fig`, current item the missile) when it exists.
    void runMissileBlock(Missile& missile, const std::string& block, const Figure* fig);
    // Ends the missile once: its sound, payload, table entry and processes.
    void destroyMissile(Missile& missile);
    // Ends the processes tied to the missile (waiters kept) and finishes its placeholder process.
    void endMissileProcesses(Missile& missile);
    // Lets the payload go where it was last placed.
    void detachCarried(Missile& missile);
    // FIRE type start destination|AT x y z [speed spin...] [CARRY object]: launches a missile from
    // a named point; the answer is its handle, 0 when none flies.
    std::int64_t cmdFire(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // MAKEMISSILE type [limb] [speed length spin...]: launches a missile from the current item's
    // pose, else from the base of a limb of the current figure; 0 when none flies.
    std::int64_t cmdMakeMissile(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // Makes the missile under a free name (TYPE, TYPE_2, ...) at the end of the item table: its
    // rows with row 1 turned against the flight, its velocity from the speed along rows[1], pushed
    // clear of the owner's hull, its handle, sounds and the check that it starts in the open.
    std::shared_ptr<Missile> spawnMissile(const std::string& type, const IntVec3& start, const FixedMat3& rows,
                                          std::int64_t speed, std::int64_t dist, const IntVec3& spin,
                                          const std::shared_ptr<Figure>& owner);
    // Overwrites the missile's physics properties from its type (extent only when the type has one).
    void missileTypeProps(Missile& missile);
    // Rows that point row 1 against the missile's velocity; its own rows when there is no velocity
    // or it flies along its row 2.
    FixedMat3 aimRows(const Missile& missile) const;
    // The item's box placed at `at`: at - extent to at + extent.
    static Hull missileBox(const Item& item, const IntVec3& at);
    // The item's position, each component truncated toward zero (zeros without one).
    static IntVec3 ipos(const Item& item);
    // The point a script value names: a way point, else a physics box (any case), else a trigger
    // (exact name), else a figure's or item's position; none when nothing of the name has one.
    std::optional<IntVec3> scriptPoint(const ScriptProcess& process, const ScriptValue& value);

    // --- Thrown and free items (WorldThrow.cpp) ---
    // Reads the item type's physics properties into the item once (IS_BOUNCY, IS_REFLECTIVE,
    // HAS_GRAVITY, ELASTICITY and EXTENT in centimetres); nothing for a missile or a second time.
    void loadItemPhysics(Item& item);
    // The type's physics properties read into the item: the rule loadItemPhysics and
    // missileTypeProps share.
    void typePhysics(Item& item);
    // THROWCURITEM [pitch speed]: the current figure lets go of the current item with a push.
    void cmdThrowCurItem(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // A blocked item at `to` (moved from `from`; `last` the last free point): it bounces when bouncy,
    // or reflective against a reflecting box, else stops at `last` (keeping `stoppedStep` as its
    // step when given); the bonk sound of the surface it hit plays either way.
    void itemBlocked(Item& item, const IntVec3& from, const IntVec3& to, const IntVec3& last,
                     const std::optional<IntVec3>& stoppedStep);
    // The item's box at `at` collides with some physics box of the tick.
    bool pointBlocked(const Item& item, const IntVec3& at);

    // --- Effects (WorldEffects.cpp) ---
    // Once per tick: drops the pieces marked dead at the last tick, then moves, bounces (with the
    // "_METAL_HITS_<box>" sound), ages, spins and pulls down each live piece.
    void tickFragments();
    // Cuts the figure's posed mesh into pieces of one to five polygons, one piece per ten polygons,
    // and appends them to `fragments`; four numbers drawn from `rng` per piece. Nothing for a figure
    // that cannot be posed or has fewer than 11 polygons.
    void spawnShrapnel(const Figure& figure);
    // The pieces the camera sees, as "SHRAPNEL" drawings at their spin and place; a piece with any
    // vertex at depth 200 or less is left out.
    std::vector<DrawFigure> fragmentFigures(const Camera& camera) const;
    // EXPLODE [figure] [CONTINUE]: blows the current figure apart once (its carried items hidden)
    // and, unless CONTINUE, holds the process 150 ticks. Another figure's name only warns.
    void cmdExplode(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // --- Flat objects (WorldEffects.cpp) ---
    // MAKEFLATOBJECT cam sequence [x y depth] | cam sequence point | cam DELETE: places the named
    // sprite sequence of the camera's picture at a screen position or a level point, or removes
    // the flat objects of that camera. A point that names nothing adds nothing, silently.
    void cmdMakeFlatObject(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // Once per tick: sequences of three or more frames advance one frame; played-out ones go.
    void tickFlatObjects();
    // One cel per drawable flat object, in order, the frame centred on its anchor by w and h; a
    // point anchor is projected through `camera` and left out when behind it or beyond 1e9.
    std::vector<FlatCel> flatCels(const Camera& camera) const;
    // APPLY figure mode [texture [word [prefix]]] [frame]: marks, clears or restores decals in the
    // figure's table (the first argument named the figure and is not read); nothing for no figure.
    void applyDecal(Figure* figure, const std::vector<ScriptValue>& args);

    // --- Texture animation (WorldTextures.cpp) ---
    // The mode words of ANIMATE and their bits: the step (1 forward, 2 backward, 3 random), the
    // bound (4 back and forth, 8 stop at the ends; 0 wraps), 16 the reset request, 32 one step only.
    static const std::map<std::string, std::int64_t> animWords;
    // The VM's tick (0 without a VM), held at the tick the show froze while it is frozen.
    std::int64_t gameTick() const;
    // Two units a tick, leaving out the ticks the show spent frozen.
    std::int64_t textureClock() const;
    // ANIMATE object texture [words ...] [period]: starts, changes or stops the animation of one
    // animated texture of a figure's or an item's mesh. Silent on every failure.
    void cmdAnimate(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // Advances every texture animation of every figure, then every item, once; called each tick.
    void stepTextures();
    // One animation's step when it is due at `clock`; `rand(a, b)` gives an integer from a to b.
    static void advanceTexture(TextureAnim& anim, std::int64_t clock,
                               const std::function<std::int64_t(std::int64_t, std::int64_t)>& rand);

    // --- Limb holding (WorldLimbs.cpp) ---
    // A hold lives on the held figure (`limbHolder`: the holder's name and the upper-case limb).
    // GRABCRITTER object limb: the process's current figure starts holding the object's figure by
    // that limb (an earlier hold of it is replaced; the limb is not checked here).
    void cmdGrabCritter(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // RELEASEFROMLIMB limb: the first figure in table order that the current figure holds by that
    // limb is let go.
    void cmdReleaseFromLimb(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // FREEHAND hand: the left hand's item goes to the inventory at once; the right hand starts
    // PUT_DOWN_RTHAND and the process waits until that motion ends, is replaced or the figure is gone.
    void cmdFreeHand(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // An item in the figure's LTHAND or RTHAND goes to its inventory (losing its position): true;
    // any other item: false, nothing changed.
    bool stowItem(const Figure& figure, Item& item);
    // Once per tick, after movement: every held figure is put where its holder's limb holds it; a
    // hold whose holder has left the figure table ends (the figure stays where it is).
    void placeLimbHeld();
    // Where the holder's limb puts the held figure in the world: the limb's end moved by the held
    // figure's ON_<limb> attachment numbers. None when the holder has no position, no frames or no
    // such limb.
    std::optional<Vec3d> limbHeldPose(const Figure& holder, const Figure& held, const std::string& limb) const;
    // The texts of a figure property from the figure's own block when it has values there, else
    // from its type's block; none when neither has any.
    std::vector<std::string> figurePropTexts(const Figure& figure, const std::string& prop) const;
    // --- Body events of items (WorldBodyEvents.cpp) ---
    // The item events of a figure type's motions, by motion name: (frame index, code) for every
    // code from 224 to 253. Read once per type from its body files (a missing or bad file gives no
    // lists) and kept with the raw lists in the item tables.
    const std::map<std::string, std::vector<ItemState::ItemEvent>>& figureEvents(const std::string& type);
    // The raw event list of a type's motion (an absent motion counts as the empty name); empty
    // when there is none.
    const Bytes& eventList(const std::string& type, const std::optional<std::string>& motion);
    // Once per tick for each figure: performs the events its frame has reached; then a player's
    // finished pick-up or put-down motion returns to a looping STAND unless it is walking somewhere.
    void motionEvents(Figure& fig);
    // Performs, in list order, every entry of the figure's event list whose frame the figure has
    // reached since it was last walked (a new motion, or a restart of one, walks from the start).
    void eventWalk(Figure& fig);
    // Drops what the drop code's hand holds (238: the left hand, else the right, else the
    // figure's MY_HAND place; 243 the right; 244 the left) and starts "<figure>_<item>_DROP".
    void dropEvent(Figure& fig, std::uint8_t code);
    // Takes the recorded pick target, or else the item in front, into the figure's hand and starts
    // "<figure>_<item>_TAKE".
    void grabEvent(Figure& fig);
    // Starts "<weapon>_FIRE" for the weapon in the figure's right hand, else "<figure>_FIRE".
    void fireEventItem(Figure& fig);
    // Plays the figure's motion sound cue (1 to 4): the first sound found of
    // "_<motion>_<cue>_<type>_<camera>", the same with the room, "_<motion>_<cue>_<camera>" and
    // "_<motion>_<cue>_<room>", else the ambient sound of "_<motion>_<cue>_<type>", at priority 0
    // from the figure's position. motionCueProbe hears of it first.
    void motionCue(Figure& fig, std::int64_t cue);
    // Starts "<figure>_<item>_<suffix>" for the figure and item, logging it in keyLog; nothing
    // without a VM or such a block.
    void spawnItemBlock(Figure& fig, Item& item, const std::string& suffix);

    // --- Figure mechanics statements (WorldMechanics.cpp) ---
    // The figure or item a script value names for a process: "CURITEM" the process's current
    // item; otherwise the figure of that name ("CURFIG" the current figure, created from the
    // level's definitions when needed), else, when no figure is found, the first item of that type.
    ScriptObject scriptObject(const ScriptProcess& process, const ScriptValue& value);
    // CHANGEMYFORM form: gives the current figure another body type, keeping its motion where the
    // new type has it (else starting STAND); warns and changes nothing when it cannot.
    void cmdChangeMyForm(const ScriptProcess& process, const std::vector<ScriptValue>& args);
    // SETREFERENT object: ties the process to the named figure, else item; nothing when neither exists.
    void cmdSetReferent(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // Ends every process tied to the removed item: the caller after its current statement, the
    // others at once, their waiters left waiting (and logged by the VM).
    void killItemReferents(const Item* item, ScriptProcess* caller);
    // INCVIRTUALSECONDS [n]: a non-zero integer sets the VM global "_timetest" to 0; otherwise the
    // speed factor rises by one, up to 20.
    void cmdIncVirtualSeconds(const std::vector<ScriptValue>& args);
    // FORCERELOAD: the player's hit points become -1 (through the god-mode guard), the options
    // screen opens, and the caller pauses until the next tick.
    void cmdForceReload(ScriptProcess& process);

    // --- Level loading (WorldLevels.cpp) ---
    // Loads a level: the figures named by `travelling` and the items keyed by `carryItems` go along
    // (the caller puts the figures back afterwards). Throws FormatError or FileReadError before
    // anything has changed.
    void loadObjects(const std::string& level, const std::vector<std::string>& travelling,
                     const std::set<std::string>& carryItems);
    // The level's file: "<LEVEL>.IFF" in the state folder when there is one, else in INITGAME. A
    // name that is empty or holds a path separator names no file.
    std::optional<std::filesystem::path> levelFile(const std::string& level) const;
    // Parks the figures of the level being left (all but the player and the travelling figures),
    // brought to rest, under the level's name.
    void stashLevelFigures(const std::vector<std::string>& travelling);
    // Gives every figure of the level's records that has no object record in the VM its stored locals.
    void seedObjectLocals();
    // The objects of the level's file, read and parsed. Throws FormatError (no such file, bad
    // data) or FileReadError, having changed nothing.
    std::vector<LevelObject> readLevelObjects(const std::string& level) const;
    // loadObjects with the level's objects already read: from here on nothing fails.
    void installLevel(const std::string& level, std::vector<LevelObject> objects,
                      const std::vector<std::string>& travelling, const std::set<std::string>& carryItems);

    // --- Items (WorldItems.cpp) ---
    // Registers the item under a unique key: its name, else the name with "#2", "#3", ... Sets
    // the item's key and answers the item.
    std::shared_ptr<Item> addItem(std::shared_ptr<Item> item);
    // The first item (in table order) of the type, upper-cased; null for none.
    std::shared_ptr<Item> itemByType(const std::string& type) const;
    // "LTHAND" or "RTHAND" (any case): the item in that hand of the figure (null without a figure).
    // Any other name: the items of that type or name; with a placed player the one nearest to it
    // in the plan (the earlier on equal distance), else the first.
    std::shared_ptr<Item> findItem(const Figure* figure, const std::string& name) const;
    // Makes the found item the process's current item (by key) and answers 1; 0, leaving the
    // current item alone, when findItem finds none. The answer of SETCURRENTITEM.
    std::int64_t setCurrentItem(ScriptProcess& process, const Figure* figure, const std::string& name);
    // Gives the item a new name (kept as passed) and a key made from it as addItem makes one (its
    // own key counting as free); the table order, the VM's object record, processes' current items,
    // pick targets and an open monitor screen follow the new key.
    void renameItem(Item& item, const std::string& name);
    // Parks the level's items, with their object records, under the level's name: all but those
    // held by the travellers or the player and those keyed in `carryItems`.
    void stashLevelItems(const std::vector<std::string>& travelling, const std::set<std::string>& carryItems);
    // Brings back the items parked with the level, or on a first visit makes them from its ITEM records.
    void loadFloorItems();
    // A property of an item type from its script block's tables (the first whose name, upper-cased,
    // is `prop`), each value as text; none without a VM, a block or such a table.
    std::optional<std::vector<std::string>> itemProp(const std::string& type, const std::string& prop) const;
    // The hand the item prefers: its type's HANDEDNESS, upper-cased, or "LTHAND".
    std::string itemHand(const Item& item) const;
    // The mesh "ITEMS/<type>.IFF", read once per world (a missing or bad file too: it stays absent).
    // The pointer shares the world's item tables, so a mesh is never copied.
    std::shared_ptr<const EORMesh> itemMesh(const std::string& type) const;
    // Where the item is: held, at its grip in the world, else at its holder; lying, its position.
    // None when its holder is no placed figure of the world, or a lying item has no position.
    std::optional<Vec3d> itemEnginePos(const Item& item) const;

    // --- Hands (WorldHands.cpp) ---
    // PLACEITEM: "CARRY" (into the figure's hand, false when taken), "GROUND" (dropped at the
    // figure), "COORDS" x y z (times 256), "WAYPT" name (an arrival point), or any other word as a
    // slot of the figure. False for CARRY and GROUND without a figure, an unknown way point, and
    // COORDS with fewer than three values (which changes nothing).
    bool placeItem(const Figure* figure, Item& item, const std::string& where, const std::vector<ScriptValue>& values);
    // ISCARRYING: "INVENTORY" or "ANYWHERE" with the item found by name; any other slot with an
    // item of that type there.
    bool isCarryingItem(const Figure* figure, const std::string& slot, const std::optional<std::string>& name) const;
    // The figure's MY_HAND property (its name's block first, then its type's), upper-cased.
    std::optional<std::string> myHand(const Figure& figure) const;
    // The hand the figure takes the item in.
    std::string attachHand(const Figure& figure, const Item& item) const;
    // The first item in table order that the figure holds in that slot; null for none.
    std::shared_ptr<Item> heldItem(const Figure& figure, const std::string& hand) const;
    // Puts the item into that hand; false, changing nothing, when the hand holds an item already.
    bool attachItem(const Figure& figure, Item& item);
    // Lays the item on the floor below the figure's hand, its lowest turned vertex on the floor.
    void dropItem(const Figure& figure, Item& item);
    // The orientation of the item lying on the floor: its ON_GROUND turn.
    Mat3 groundMatrix(const Item& item) const;
    // The lying item in front of the figure (within `reach` and `cone` degrees) that the pick-up
    // key takes, nearer steps of 256 winning; near a dead figure the search is wider.
    std::shared_ptr<Item> pickupCandidate(const Figure& figure, std::int64_t reach, double cone) const;
    // The pick-up key: starts the pick-up or put-down motion that the hands and the item in front
    // call for; false when there is nothing to do or the motion does not start.
    bool playerPickup(Figure& figure);
    // Starts the block "<type>_<motion>" for the figure when the VM has it, else the motion.
    bool startItemMotion(Figure& figure, const std::string& motion);
    // The held item's grip point and turn in the figure's own frame, from its current frame and the
    // item's ON_<slot> property; none without frames or a limb named as the slot.
    std::optional<ItemPose> handPose(const Figure& figure, const Item& item) const;
    // Where the item is in the world and how it is turned: held, its hand pose placed at the
    // holder; lying, its position and matrix. None when either is missing.
    std::optional<ItemPose> itemWorldPose(const Item& item) const;

    // --- Item drawing (WorldItemCels.cpp) ---
    // The visible items for a camera, placed in world space: lying items, and items in the hands
    // of placed figures seen from that camera; an item reaching within depth 200 is left out.
    std::vector<DrawFigure> itemCels(const std::string& cameraName, const Camera& camera) const;

    // --- Arrival points and the floor statements (WorldFloors.cpp) ---
    // The arrival point of the level object of that name (upper case): a WAYP object first, else
    // the first object of the name; a box gives its centre in the plan and its bottom.
    std::optional<ArrivalPoint> arrivalPoint(const std::string& name) const;
    // SETFLOOROFPHYS box height: moves the first box stored under the name (a word upper-cased) so
    // that its bottom (free space) or top (solid) lies at height x 256 (its low 16 bits, signed);
    // the figures' query hulls are stored first, stamped with the script tick. The box list is
    // rebuilt when a tick holds one, the areas dropped.
    void cmdSetFloorOfPhys(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // TELEPORTALLONPHYS source destination: every item and figure strictly inside the source box
    // in the plan goes to the same place scaled across the destination box, its bottom on the
    // destination's floor (a figure's hull bottom; its stored hull when stamped this script tick).
    void cmdTeleportAllOnPhys(ScriptProcess& process, const std::vector<ScriptValue>& args);
    // FLOATATHEIGHT waypoint [MAXIMUM]: the waypoint's height above its floor becomes the figure's
    // hover height (floatAtHeight); with MAXIMUM, its height above the figure's area's anchor box
    // becomes the figure's height cap instead. A waypoint over no floor only warns.
    void cmdFloatAtHeight(Figure& figure, const std::vector<ScriptValue>& args);

    // --- Level change (WorldLevelChange.cpp) and the floor helpers (WorldFloors.cpp) ---
    // LOADLEVEL level [arrival] | level volume arrival, [sound handle to keep]:
    // changes the level, taking along the figures and loose items in the volume and putting the
    // player at the arrival point. A level that cannot be found or read, or a volume not found,
    // changes nothing (the latter finishes the caller).
    void cmdLoadLevel(const std::vector<ScriptValue>& args, ScriptProcess& process);
    // The volume of that name (upper case): the first IMAG object of the name with a second corner,
    // else the first such PHYS object; its corner-wise minimum and maximum. None when neither exists.
    std::optional<std::pair<Vec3d, Vec3d>> levelVolume(const std::string& name) const;
    // Puts a figure down in the level just loaded: at `at`, at rest, without its walk goal and
    // manual control. Unless it ignores collisions: a figure with gravity goes onto the floor under
    // it (searched from height zq at first; the first attempt keeps `at` with `firstDone`), and while
    // its hull overlaps what it may not it is pushed 204 units along x and along y toward `dest`,
    // at most 21 times, the last push unchecked.
    void placeAfterLevelChange(Figure& figure, const Vec3d& at, double zq, const std::array<double, 2>& dest,
                               bool firstDone);
    // Counts the levels installed. Code that runs script blocks compares it before and after a
    // block to learn that the block changed the level (the same level loaded again included).
    std::int64_t levelChanges = 0;
    // A statement's arguments flattened one level: its texts upper-cased, in order, in `words`
    // and its integers in `nums`; lists inside lists are dropped.
    static ScriptWords scriptWords(const std::vector<ScriptValue>& values);
    // The hover height of the figure becomes the point's height above the floor under it (a free
    // space's bottom or a solid's top, as pointFloor finds it among all boxes); a placed figure is
    // moved at once to that height above the floor under its own hull (when it has one). False,
    // changing nothing, when no floor lies under the point.
    bool floatAtHeight(Figure& figure, const Vec3d& point);

    // --- Figures (WorldFigures.cpp) ---
    // Finds or creates the named figure ("PLAYER" is the player); null for none or "", a killed
    // name, a name the level does not define (except the undefined player), or a type without assets.
    std::shared_ptr<Figure> figure(const std::optional<std::string>& name);
    // The figure a script value names: a text, an integer's decimal text, a list's quoted form;
    // none, 0, "" and [] name none.
    std::shared_ptr<Figure> figure(const std::optional<ScriptValue>& value);
    // The existing figures in table order.
    std::vector<std::shared_ptr<Figure>> allFigures() const;
    // Writes local `index` (0 to 9) of the figure's VM object record, through the god-mode guard.
    // Nothing without a VM or for another index.
    void setLocal(const Figure& figure, std::int64_t index, std::int64_t value);

    // --- Motion (WorldMotion.cpp) ---
    // The figure's rows (256 = 1.0) turned about the vertical axis by minus its heading, through the
    // game's cosine table; unturned without the table.
    FixedMat3 orientation(const Figure& figure) const;
    // A root movement (x, y) in the figure's own frame, split over `updates` sub-steps by floor
    // division and turned into the world by its orientation; (0, 0) for no or negative sub-steps.
    std::array<double, 2> rootStep(const Figure& fig, std::int64_t x, std::int64_t y, std::int64_t updates) const;

    // --- A figure's state from its save record (WorldRecords.cpp) ---
    // Maps a 1-based object index of the level to that object's name or tag; none when out of range.
    using ObjectLookup = std::function<std::optional<std::string>(std::int64_t)>;
    // Gives a new figure the state its FIGR (or PLAY) record holds.
    void applyFigureRecord(Figure& figure, const ObjRec& record, const std::string& key, const ObjectLookup& name,
                           const ObjectLookup& tag);

    // --- Save slots (WorldSlots.cpp) ---
    // Writes the running game into slot "GAME<slot>.IM1" of the saves folder and answers its
    // location; on failure it warns, sets fileError and answers none.
    std::optional<std::filesystem::path> saveNative(std::int64_t slot);
    // The same save of that slot, written to `archive` in place of the slot's file (the autosave
    // names its own files); no saves folder is needed.
    std::optional<std::filesystem::path> saveNative(std::int64_t slot, const std::filesystem::path& archive);
    // Unpacks the slot's archive into a fresh folder, builds a session from it with this world's
    // saves folder and settings, and only then puts that folder in the place of "GAME<slot>.d" of
    // the saves folder (which then holds exactly the save's files) and parks the session in
    // pendingLoad. On failure it warns, sets fileError and answers null, pendingLoad unchanged, and
    // "GAME<slot>.d" stays as it was. The running world is otherwise untouched.
    std::shared_ptr<GameSession> loadNative(std::int64_t slot);

    // --- Where the player is, for bug reports (WorldWhereAmI.cpp) ---
    // The player's situation as lines of text: level, camera, tick and difficulty; god mode; the
    // player figure's hit points, motion, position and what it carries; the other placed figures
    // with their hit points; the running scripts; the last keys; the last warnings.
    std::vector<std::string> whereAmI() const;

    // --- State export for the save writer (WorldSave.cpp) ---
    // All of these only read the world and its VM. Without a VM every value taken from it is
    // empty: no globals, no tasks, empty locals.
    // The whole running game as plain values.
    ExportedState exportState() const;
    // The states of the placed figures among `figs`, keyed by their keys upper-cased. A finished
    // one-shot motion is saved as the idle stance it ends in; the position carries the root height
    // of the saved motion's first frame.
    std::map<std::string, SaveWrite::FigureState> figureStates(const OrderedMap<std::shared_ptr<Figure>>& figs) const;
    // The missiles worth saving, in item table order: live, placed, and with their placeholder
    // process still running.
    std::vector<std::pair<std::string, std::shared_ptr<Missile>>> savedMissiles() const;
    // The script machine's suspended work as save tasks, and the live script processes left out.
    ProcessStates processStates() const;
    // The item's owner, slot, position and orientation rows. (`itemState` names the item tables.)
    static SaveWrite::ItemState exportItemState(const Item& item);
    // How many locals a saved process of the block declares: the larger of its LOCALVAR statements
    // and 1 + the index of its last non-zero local, at most 10.
    static std::int64_t declaredLocals(const ScriptBlock& block, const std::vector<std::int64_t>& locals);
    // The parked objects of another level: its items (with `items`' locals) and the figures parked
    // under the same level name.
    ExportedState::OtherLevel levelItemStates(const std::string& level, const std::vector<ParkedItem>& items) const;

    // --- High-resolution frames (WorldHiRes.cpp) ---
    // The high-resolution picture of this moment at the pack's scale, shown through the palette of
    // `indexed` (the finished indexed picture), first rule that applies: the open options menu (none
    // on its credits page) over both underlays; the running monitor screen; the film (none without
    // a caption), enlarged; the shown picture; the current camera's room. The caption goes over the
    // last three. None for a pack of a scale other than 2 or 4, or a camera the level lacks.
    std::optional<HiResFrame> hiResFrame(const Framebuffer& indexed, HiResPack& pack);

private:
    // (WorldHiRes.cpp)
    // The current camera's room composed from its cels and the pack, with the caption; none
    // without a camera or a room picture and record for it.
    std::optional<HiResFrame> roomHiRes(HiResPack& pack, ByteView palette);
    // The picture under the options menu: the shown picture (no caption), else the running monitor
    // screen, else the room with the caption; a film is not drawn here.
    std::optional<HiResFrame> optionsUnderlayHiRes(HiResPack& pack, ByteView palette);

public:
    // --- State digest (WorldDigest.cpp) ---
    // The SHA-256 (64 lower-case hex digits) of stateDigestText. Reads only; same twice without a tick.
    std::string stateDigest() const;
    // One line for the world (frames, VM tick, level, camera, player, generator, god mode), one per
    // figure and per item in table order, then, with a VM attached, one per global and per object
    // record (ascending keys) and one per live process (creation order). Each line ends with "\n".
    std::string stateDigestText() const;

private:
    // (WorldAudio.cpp)
    // A live sound's playback rate from now on; its handle then ends when the rest of the sample
    // has played at that rate (never at rate 0; a loop's handle is left alone).
    void changeRate(std::int64_t handle, std::int64_t rate);
    // The tick at which the rest of a one-shot sound has played at its rate, from tick t.
    static std::int64_t soundEnd(const VoiceState& voice, std::int64_t t);

    // (WorldFunctions.cpp, WorldCall.cpp)
    // A script function's value (an integer) or no value; called only by `call`.
    std::optional<std::int64_t> callFunction(const std::string& name, const std::vector<ScriptValue>& args,
                                             ScriptProcess& process, const std::shared_ptr<Figure>& figure);
    // Appends the note to `unmodelled` unless the same text is there.
    void noteUnmodelled(const std::string& note);

    // (World.cpp)
    // objectKey, for the const operations.
    std::string objectKeyOf(const std::string& name) const;
    void refreshGodKey();

    // (WorldTick.cpp)
    // One figure's step within the tick, with the camera taken once for the pass.
    void stepFigure(Figure& figure, const std::optional<std::string>& camera);
    // Ends every scene process of the VM while no film runs.
    void endSceneProcesses();
    // Clears the recoil lock (local 3) when the figure's recoil has ended.
    void endRecoil(Figure& figure);
    // The idle stance after an idle request, a finished motion or a finished engine one-shot.
    void idleFigure(Figure& figure);

    // (WorldCombat.cpp)
    // Slot `index` of the figure's object record as an integer: 0 without a VM, for a short
    // record or for a slot holding a text or a list.
    std::int64_t local(const Figure& figure, std::size_t index) const;

    // (WorldMotion.cpp)
    // The player's attack repetition: the extra frame time of the player's current motion.
    std::int64_t repetitionTerm(Figure& player, std::int64_t difficulty);

    // (WorldThrow.cpp)
    // The free items move by their velocity.
    void moveFreeItem(Item& item);

    // (WorldInput.cpp)
    // A monitor screen runs, or the options menu is open (not closed).
    bool screenUp() const;
    // Hands a key to the open screen (the options menu's when it is open, else the monitor screen).
    void screenKey(std::int64_t scan, std::int64_t mods, bool down);
    // The load and quit keys, which work even while a screen is up.
    void globalHotkey(const KeyAction& action, std::int64_t mods);

    // (WorldHostQueries.cpp)
    // A VM global counts as set only while it holds an integer other than 0; none is set without
    // a VM.
    bool vmFlag(const std::string& global) const;

    // (WorldSlots.cpp)
    // A failed save or load: the warning once, and the player's message in fileError.
    void fileFailure(bool load, std::int64_t slot, const std::string& warning, const std::string& reason);
    // Inside a catch block: the "save: slot N: " or "load: slot N: " failure of the error being
    // handled (for a file-system error the player's message is the system's own).
    void slotFailure(bool load, std::int64_t slot);

    // (WorldFigures.cpp)
    std::shared_ptr<Figure> makeDefinedFigure(const std::string& name, const FigureDef& def);
    std::shared_ptr<Figure> makeUndefinedPlayer();

    std::vector<std::string> warnings_;
    std::set<std::string> warned_;  // the same texts, so that a warning raised every tick costs a look-up
    std::set<std::string> noted_;   // the texts of `unmodelled`, for the same reason
    std::optional<std::string> playerName_;
    bool godMode_ = false;
    std::shared_ptr<Options> options_;
    std::shared_ptr<MonitorScreen> monitor_;
    bool readableText_ = false;
};

}  // namespace quarvane
