#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_version.h>
#include <SDL3/SDL_video.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "formats/CaptionFont.h"
#include "formats/Framebuffer.h"
#include "formats/GameData.h"
#include "formats/GameFolder.h"
#include "game/Settings.h"
#include "host/GameHost.h"
#include "host/HostPaths.h"
#include "host/HostPlatform.h"
#include "host/InputRouter.h"
#include "host/PictureLayout.h"
#include "host/SettingsScreen.h"
#include "host/SoundFontSearch.h"
#include "shell/ArtBuild.h"
#include "shell/SDLGamepad.h"

namespace quarvane {

class GameResources;
class GameSession;
class HiResPack;
class PlayLog;
class SDLAudio;
class Upscaler;
class World;

// The desktop program's one window and everything it drives: the renderer and the streaming
// texture of the 320 x 200 picture, the game host and its session, input, audio, the play log and
// the gamepad. Built once by SDLApp::run and held by std::shared_ptr (the host holds it weakly as
// its platform). Its operations are split by topic: lifetime and main loop (SDLShell.cpp), window
// and picture (SDLShellWindow.cpp), events (SDLShellEvents.cpp). Main thread only.
class SDLShell final : public HostPlatform, public std::enable_shared_from_this<SDLShell> {
public:
    using UpscalerFactory = ArtBuild::UpscalerFactory;

    // A mouse position in window coordinates.
    struct MousePoint {
        float x = 0;
        float y = 0;
        friend bool operator==(const MousePoint&, const MousePoint&) = default;
    };

    // What one main-loop iteration does with the time that passed: how many pad samples it takes,
    // the poll time still owed afterwards and the time the host advances by.
    struct LoopStep {
        int padSamples = 0;
        double padOwed = 0;
        double hostDt = 0;
    };
    static constexpr double padInterval = 1.0 / 60;  // the pad is read at 60 Hz
    static constexpr int maxPadSamples = 4;           // per iteration; owed polls beyond are dropped
    static constexpr double maxAdvance = 0.25;        // seconds of game time per iteration at most

    // The window's size at start and the picture texture's.
    static constexpr int windowWidth = 960;
    static constexpr int windowHeight = 720;
    // Sharp pixels at any window size: the pixel-art mode where the SDL in use has it, else nearest.
    static constexpr SDL_ScaleMode pictureScaleMode =
#if SDL_VERSION_ATLEAST(3, 4, 0)
        SDL_SCALEMODE_PIXELART;
#else
        SDL_SCALEMODE_NEAREST;
#endif

    // Builds the shell and makes it the host's platform. Opens no window: see start.
    static std::shared_ptr<SDLShell> make(HostPaths paths, std::shared_ptr<SettingsStore> store,
                                          HostPaths::Environment environment, std::shared_ptr<HostLog> log,
                                          std::string buildStamp, const SoundFontSearch& soundFonts,
                                          UpscalerFactory upscaler);
    ~SDLShell() override;
    SDLShell(const SDLShell&) = delete;
    SDLShell& operator=(const SDLShell&) = delete;

    // The pure rules of the main loop and of the start-up window.
    static LoopStep loopStep(double padOwed, double dt);
    // FullScreen when stored, else whether the environment says SteamDeck=1.
    static bool startsFullScreen(const SettingsStore& store, const HostPaths::Environment& environment);

    // --- Lifetime and main loop ---
    // Opens the window, its renderer and texture. Without a window or renderer it logs "sdl: no
    // window: ...", shuts down and sets `quit`.
    void start();
    // The main loop until `quit`, then shutdown. 0 after a normal quit, 1 when start could make no
    // window.
    int run();
    // One iteration's work after the event poll: pad samples, game time, the owed redraw.
    void frame(double dt);
    // Ends the play log and the audio, forgets the pad and destroys the textures, the renderer and
    // the window. Only the first call does anything.
    void shutdown();

    // --- Window and picture ---
    void applyAspect();
    void setFullScreen(bool on);
    void toggleFullScreen() { setFullScreen(!fullScreen); }
    void redrawGame() override;
    void drawPicture();
    void updateTitle(World& world);
    void saveShot(const std::filesystem::path& path);
    // The picture's place in the renderer's current output.
    PictureLayout layout() const;
    // The preferred high-resolution art scale: 0 without an upscaler, else the stored ArtScale
    // when it is 2 or 4, else 0.
    int artScale() const;
    // Whether the settings overlay is open (it takes the keys and stops game time).
    bool settingsOpen() const;

    // --- Events ---
    void handle(const SDL_Event& event);
    void handleKey(const SDL_KeyboardEvent& event, bool down);
    void handlePointer(float x, float y, PointerPhase phase);
    void updateSuspended();
    void dropReleasedModifiers(World& world);
    void syncPointer(World& world);

    // --- HostPlatform ---
    void terminate() override;
    void startNewGame() override;
    void startPendingLoad() override;
    void reportFileError(World& world) override;
    void afterTicks(World& world) override;
    double now() override;

    // --- Gamepad and settings overlay (SDLShellSettings.cpp) ---
    // Adds dt to the time owed to the 60 Hz pad poll, then takes and routes the samples owed.
    void pollPad(double dt);
    // One pad sample to the overlay while it is open, else to the game.
    void route(const SDLGamepad::Sample& sample);
    // A gamepad was removed: when it is ours, close it, release what it held and open the next.
    void padRemoved(SDL_JoystickID which);
    // The overlay, made on first use (needs a session and the overlay font).
    void openSettings();
    void closeSettings();
    // A key or a pad event while the overlay is open.
    void screenKey(const KeyEvent& event);
    void screenPad(const PadTracker::Event& event);
    // The keys the overlay refuses to bind: F1 opens and closes it, F11 toggles full screen.
    static constexpr std::uint16_t usageF1 = 58;
    std::unique_ptr<SettingsScreen> screen;

    // --- Game folder and sessions (SDLShellFolder.cpp) ---
    // The folder choice at the end of start: QUARVANE_DATA, else the stored GameFolderPath, else
    // the prompt.
    void chooseFolderAtStart();
    // The folder prompt, with a problem text in place of the plain prompt and its second
    // paragraph when given.
    void askForFolder(const std::optional<std::string>& problem, std::string_view info = {});
    void folderChosen(const std::optional<std::string>& path);
    // The folder picker could not open (no picker on the system): the prompt says so and names
    // QUARVANE_DATA.
    void folderPickerFailed(const std::string& reason);
    // False when the folder was refused (the shell is then unchanged).
    bool open(const GameFolder& folder);
    void offerUnknownDataNotice(const GameDataReport& report, const GameFolder& folder);
    // Starts a session from a save folder or a save file (.IM1).
    void loadSave(const std::filesystem::path& url, bool fallBackToNewGame);
    // Makes the session the running one.
    void start(std::shared_ptr<GameSession> session);
    void newGame() { startNewGame(); }
    // Test seams: the answer of a message box (by default Dialogs::box over the window), the
    // folder picker (by default the system's), and the known-file table (none: the built-in one).
    using BoxAnswer = std::function<int(std::string_view message, std::string_view info,
                                        const std::vector<std::string>& buttons, bool warning)>;
    BoxAnswer showBox;
    std::function<void()> showFolderPicker;
    std::optional<std::vector<KnownFile>> knownFiles;

    // --- High-resolution art (SDLShellArt.cpp) ---
    // The art pack reader of a scale, opened on first use (opening touches no file).
    std::shared_ptr<HiResPack> artPack(int scale);
    // The pack folder of a scale: "HD/<scale>x" in the support folder.
    std::filesystem::path artFolder(int scale) const;
    // The streaming texture of a scale, made on first use; null without a renderer or when it
    // cannot be made (then the next redraw tries again).
    SDL_Texture* hiResTexture(int scale);
    // The player's choice of scale (0 for off): stored, noted, shown, and for 2 or 4 the offer to
    // build that pack.
    void chooseArtScale(int scale);
    // Offers to build (or update) the pack of a scale when it is not complete and no build of that
    // scale runs.
    void offerArtBuild(int scale);
    // The one-time offer after a game folder opens.
    void offerFirstArtBuild();
    // Starts the background build of a scale; a running build of the other scale is asked to stop
    // and kept until its thread has ended.
    void startArtBuild(int scale);
    // Asks the running build to stop; the poll drops it once its thread has ended.
    void stopArtBuild();
    // Once per main-loop iteration: the title while a build runs, its end (note, box, a fresh
    // pack reader) once it has finished, and the joining of a finished stopping build.
    void pollArtBuild();
    // At shutdown: asks every build to stop and waits for its thread.
    void endArtBuild();
    // The window title's art text while a build runs: "Preparing 2x Art", "Building 2x Art 37%".
    std::optional<std::string> artTitle() const;
    // Test seam: how a high-resolution texture is made (by default a streaming ABGR8888 texture).
    std::function<SDL_Texture*(SDL_Renderer*, int width, int height)> makeHiResTexture;

    // --- Smoke tests (SDLShellSmoke.cpp) ---
    // QUARVANE_SDL_SMOKE of the environment copy as a frame count: present when it holds a whole
    // decimal number; a negative one counts as 0. While present, start-up asks the player nothing.
    std::optional<std::int64_t> smokeTicks() const;
    // Runs `ticks` frames back to back on the virtual clock and prints the smoke line with the
    // digest of the last picture (and saves the shot QUARVANE_SDL_SHOT names): 0, or 1 when no
    // game runs.
    int smoke(std::int64_t ticks);
    // The frame digest: 64-bit FNV-1a over the bytes.
    static std::uint64_t frameDigest(ByteView bytes);
    // "smoke: level ... tick ... camera ... frame ..." for a session and a digest (no line feed).
    static std::string smokeLine(const GameSession& session, std::uint64_t digest);
    // The time from process start to the first presented game picture, once one was presented.
    std::optional<double> firstFrameSeconds;

    // Test seams: how the window and the renderer are made.
    std::function<SDL_Window*()> makeWindow;
    std::function<SDL_Renderer*(SDL_Window*)> makeRenderer;

    // The fields, in the order of the shell's description.
    const HostPaths paths;
    const std::shared_ptr<SettingsStore> store;
    const HostPaths::Environment environment;
    const std::shared_ptr<HostLog> log;
    const std::string buildStamp;
    const std::shared_ptr<InputRouter> input;
    const std::shared_ptr<PlayLog> playLog;
    std::unique_ptr<GameHost> host;
    std::shared_ptr<SDLAudio> audio;
    std::shared_ptr<Settings> settings;
    std::optional<GameFolder> game;
    std::optional<GameDataReport> dataReport;
    std::shared_ptr<GameResources> resources;
    Framebuffer framebuffer;
    Bytes rgba;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool vsync = false;
    bool quit = false;
    bool focused = true;
    bool hidden = false;
    bool suspended = false;
    bool needsRedraw = false;
    std::string titleShown;
    bool fullScreen = false;
    bool keyHidden = false;
    bool pointerHidden = false;
    bool cursorHidden = false;
    std::optional<CaptionFont> font;
    SDLGamepad pad;
    std::optional<MousePoint> lastMouse;
    bool mouseSeen = false;
    std::optional<double> virtualNow;
    UpscalerFactory makeUpscaler;
    std::map<int, std::shared_ptr<HiResPack>> artPacks;
    std::map<int, SDL_Texture*> hiResTextures;
    Bytes hiResRGBA;
    std::shared_ptr<ArtBuild> artBuild;
    ArtBuildLimits artBuildLimits;
    SDL_Texture* shownTexture = nullptr;
    // A build a choice of the other scale replaced: asked to stop, no longer polled, joined once its
    // thread has ended (or at shutdown).
    std::shared_ptr<ArtBuild> stoppingArtBuild;

    // start could make no window or renderer (the run then ends with status 1).
    bool noWindow = false;

private:
    SDLShell(HostPaths paths, std::shared_ptr<SettingsStore> store, HostPaths::Environment environment,
             std::shared_ptr<HostLog> log, std::string buildStamp, const SoundFontSearch& soundFonts,
             UpscalerFactory upscaler);

    // Shows or hides the system cursor, only on a change.
    void setCursorHidden(bool hide);
    // The running world, or null.
    World* runningWorld() const;

    bool shutDown_ = false;
};

}  // namespace quarvane
