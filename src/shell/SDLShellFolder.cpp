// The game folder and game sessions: finding and opening the folder, building its resources and
// settings, starting new games and loads, and the shell's answers to the host about sessions.
#include "shell/SDLShell.h"

#include <SDL3/SDL.h>

#include <exception>
#include <system_error>

#include "diag/PlayLog.h"
#include "diag/SessionRecorder.h"
#include "host/HostText.h"
#include "host/SettingsScreen.h"
#include "save/Im1.h"
#include "save/SaveFiles.h"
#include "shell/Dialogs.h"
#include "shell/SDLAudio.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

#ifndef _WIN32
#include <unistd.h>

#include <cstdlib>
#endif

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// In `askForFolder`, answer 0 opens the picker; any other answer, Quit included, ends the program.
const std::vector<std::string> chooseOrQuit{"Choose Folder…", "Quit"};
const std::vector<std::string> okButton{"OK"};

constexpr std::string_view folderPrompt =
    "Quarvane needs your own copy of the game. Choose the folder that contains QUARVANE.EXE and a ROOMS folder.";

std::string lastComponent(const fs::path& folder) {
    // A path with a trailing separator has no file name: for "/games/Q/" the parent path
    // "/games/Q" gives "Q".
    const fs::path name = folder.has_filename() ? folder.filename() : folder.parent_path().filename();
    return name.string();
}

// Whether `folder` is `file` or one of its ancestors.
bool holds(const fs::path& folder, const fs::path& file) {
    // Both paths are made weakly canonical, and any error gives false. Then the file's ancestors
    // are walked upward until one equals the folder or the root is reached. Example: folder /a/b,
    // file /a/b/c/s.IM1 gives /a/b/c, then /a/b, which matches.
    std::error_code ec;
    const fs::path outer = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    fs::path inner = fs::weakly_canonical(file, ec);
    if (ec) return false;
    for (;;) {
        if (inner == outer) return true;
        if (!inner.has_relative_path()) return false;
        inner = inner.parent_path();
    }
}

// A private folder of this program in the system's temporary folder.
fs::path privateTemporaryFolder() {
    const fs::path base = fs::temp_directory_path();
#ifndef _WIN32
    // `mkdtemp` replaces the six X's in place with a unique name and creates the folder, readable
    // only by its owner.
    std::string pattern = (base / "quarvane-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw fs::filesystem_error("cannot make a temporary folder", base, std::error_code(errno, std::generic_category()));
    return fs::path(pattern);
#else
    for (int n = 0;; ++n) {
        // `create_directory` returns false when the name exists, so the loop tries the next
        // number; other errors throw.
        const fs::path made = base / ("quarvane-" + std::to_string(SDL_GetTicksNS()) + "-" + std::to_string(n));
        if (fs::create_directory(made)) return made;
    }
#endif
}

// A new folder beside `taken`, named after it with a number, that did not exist before.
fs::path freshFolderBeside(const fs::path& taken) {
    const std::string stem = taken.stem().string();
    const std::string extension = taken.extension().string();
    for (int n = 2;; ++n) {
        // For taken ".../Debug/save.d" it tries "save-2.d", "save-3.d" and so on, and returns the
        // first one it creates.
        const fs::path candidate = taken.parent_path() / (stem + "-" + std::to_string(n) + extension);
        if (fs::create_directory(candidate)) return candidate;
    }
}

}  // namespace

void SDLShell::chooseFolderAtStart() {
    const std::optional<std::string> stored = store->string("GameFolderPath");
    std::optional<std::string> candidate;
    const auto data = environment.find("QUARVANE_DATA");
    // A non-empty QUARVANE_DATA wins over the stored path. A valid candidate that `open` refuses
    // gets the plain prompt. When no candidate is valid, the prompt reports the stored folder as
    // gone whenever one is stored.
    if (data != environment.end() && !data->second.empty()) candidate = data->second;
    else if (stored) candidate = stored;
    if (candidate) {
        const GameFolder folder{fs::path(*candidate)};
        if (folder.isValid()) {
            if (!open(folder)) askForFolder(std::nullopt);
            return;
        }
    }
    if (stored) askForFolder(HostText::folderGone(displayPath(fs::path(*stored))));
    else askForFolder(std::nullopt);
}

void SDLShell::askForFolder(const std::optional<std::string>& problem, std::string_view info) {
    if (smokeTicks()) return;  // a smoke run asks no one: without a folder it ends with no game
    // The picker's result arrives later as an event, which `handle` passes to `folderChosen` or
    // `folderPickerFailed`.
    const int answer = showBox(problem ? std::string_view(*problem) : folderPrompt, info, chooseOrQuit, false);
    if (answer == 0) showFolderPicker();
    else quit = true;
}

void SDLShell::folderPickerFailed(const std::string& reason) {
    const HostText::TwoPart text = HostText::pickerFailed(reason);
    askForFolder(text.message, text.info);
}

void SDLShell::folderChosen(const std::optional<std::string>& path) {
    // No path means the picker gave no folder, so the prompt returns.
    if (!path) {
        askForFolder(std::nullopt);
        return;
    }
    const fs::path chosen(*path);
    // `find` may locate the game folder from the chosen path. The path is stored only after `open`
    // succeeds, so a refused folder is never remembered.
    const std::optional<GameFolder> found = GameFolder::find(chosen);
    if (!found) {
        const HostText::TwoPart text = HostText::notAGameFolder(lastComponent(chosen));
        showBox(text.message, text.info, okButton, true);
        askForFolder(std::nullopt);
        return;
    }
    if (!open(*found)) {
        askForFolder(std::nullopt);
        return;
    }
    store->set(SettingsValue(found->url().string()), "GameFolderPath");
}

bool SDLShell::open(const GameFolder& folder) {
    // The file check and the resource build both come before any shell field changes; either
    // failure shows a box and returns false with the shell as it was.
    const GameDataReport report = knownFiles ? GameData::check(folder, *knownFiles) : GameData::check(folder);
    playLog->note(report.summary());
    if (!report.missing.empty()) {
        const HostText::TwoPart text = HostText::incompleteAlert(lastComponent(folder.url()), report.missing);
        showBox(text.message, text.info, okButton, true);
        return false;
    }
    std::shared_ptr<GameResources> made;
    try {
        made = std::make_shared<GameResources>(folder);
    } catch (...) {
        const std::string error = HostText::fileFailure(std::current_exception());
        log->error("game", "game data: " + error);
        const HostText::TwoPart text = HostText::unreadableAlert(error, displayPath(folder.url()));
        showBox(text.message, text.info, okButton, true);
        return false;
    }
    dataReport = report;
    game = folder;

    auto loaded = Settings::load(folder);
    loaded->apply(*store);
    // Every later change of a game setting is written through at once, while the shell exists.
    loaded->onChange = [weak = weak_from_this()] {
        if (const auto shell = weak.lock())
            if (shell->settings) shell->settings->save(*shell->store);
    };
    settings = std::move(loaded);
    resources = std::move(made);

    // The old folder's font is dropped first, so a failed read leaves no font rather than the
    // previous one.
    font.reset();
    try {
        font = CaptionFont(folder.read(SettingsScreen::fontFile));
    } catch (const std::exception&) {
        // Without the font the settings overlay cannot open; the game itself is unaffected.
    }

    const auto load = environment.find("QUARVANE_LOAD");
    // A non-empty QUARVANE_LOAD opens that save, with a new game if it fails.
    if (load != environment.end() && !load->second.empty()) loadSave(fs::path(load->second), true);
    else startNewGame();
    // The notices come after the session has started, so they show over a running game.
    offerUnknownDataNotice(report, folder);
    offerFirstArtBuild();
    return true;
}

void SDLShell::offerUnknownDataNotice(const GameDataReport& report, const GameFolder& folder) {
    if (report.unknown.empty() || smokeTicks()) return;
    const std::string fingerprint = HostText::unknownDataFingerprint(folder.url().string(), report.unknown);
    // The fingerprint of the folder path and its unknown files is stored before the box shows, so
    // each distinct set is announced once.
    if (store->string("DataNoticeShown") == fingerprint) return;
    store->set(SettingsValue(fingerprint), "DataNoticeShown");
    const HostText::TwoPart text = HostText::unknownDataNotice(report.unknown);
    showBox(text.message, text.info, okButton, false);
}

void SDLShell::loadSave(const fs::path& url, bool fallBackToNewGame) {
    if (!resources) return;
    // The folders this attempt made, outermost first: a failed load takes them away again.
    std::vector<fs::path> made;
    // Only folders that did not exist are recorded, so cleanup removes nothing that was there
    // before; `create_directories` throws on failure, and the catch handles it.
    const auto makeFolder = [&made](const fs::path& folder) {
        std::error_code ec;
        if (!fs::exists(folder, ec)) made.push_back(folder);
        fs::create_directories(folder);
    };
    try {
        fs::path directory;
        const std::string written = url.string();
        // A trailing separator or an existing directory means an unpacked save folder, which is
        // used as it is.
        const bool namesFolder = (!written.empty() && (written.back() == '/' || written.back() == fs::path::preferred_separator)) ||
                                 fs::is_directory(url);
        if (namesFolder) {
            directory = url;
        } else {
            // The whole file is read, and a damaged archive refused, before anything is written, so
            // no unpacking can harm it.
            const Bytes bytes = readWholeFile(url);
            Im1::unpack(bytes);
            std::error_code ec;
            // Making the saves folder checks that its parent, the support folder, can be written.
            // If it cannot, a private temporary folder is used instead and is removed if the load
            // fails.
            fs::create_directories(paths.saves(), ec);
            fs::path support;
            if (ec) {
                support = privateTemporaryFolder();
                made.push_back(support);
            } else {
                support = paths.saves().parent_path();
            }
            // Example: ".../slot1.IM1" unpacks into "<support>/Debug/slot1.d".
            directory = support / "Debug" / (url.stem().string() + ".d");
            makeFolder(directory.parent_path());
            // When the target folder contains the save file itself, a fresh numbered folder beside
            // it is used, so the save is never unpacked into a folder that holds it.
            if (holds(directory, url)) {
                directory = freshFolderBeside(directory);
                made.push_back(directory);
            } else {
                makeFolder(directory);
            }
            Im1::unpackExactly(bytes, directory);
        }
        start(GameSession::fromNativeState(resources, directory));
        log->info("game", "loaded " + displayPath(url));
    } catch (...) {
        const std::string error = HostText::fileFailure(std::current_exception());
        // `made` lists outermost first, so it is walked in reverse and inner folders are removed
        // before the folders that hold them.
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
            std::error_code ignored;
            fs::remove_all(*folder, ignored);
        }
        log->error("game", "QUARVANE_LOAD " + displayPath(url) + ":" + error);
        // A smoke run asks no one; the log line says it.
        if (!smokeTicks()) showBox("The save couldn’t be opened.", displayPath(url) + ": " + error, okButton, true);
        if (fallBackToNewGame) startNewGame();
    }
}

void SDLShell::start(std::shared_ptr<GameSession> session) {
    // The world is fully configured before the host sees the session. A recorder that cannot be
    // made costs only the recording.
    if (!resources || !session) return;
    World& world = session->world();
    world.recordLog = false;
    world.configureSettings(settings);
    std::error_code ec;
    fs::create_directories(paths.saves(), ec);
    world.savesDir = paths.saves();
    world.setReadableText(store->boolean("ReadableText"));
    session->autoDifficulty = false;
    try {
        world.recorder = std::make_shared<SessionRecorder>(paths.sessions(), *session);
    } catch (const std::exception& e) {
        log->error("game", std::string("no session recording: ") + e.what());
        world.recorder = nullptr;
    }
    host->session = session;
    world.autosavedLevel = world.level;
    playLog->restart();
    playLog->note("game started: level " + world.level);
    audio->newGame(resources->game(), world.musicInitial, settings->musicDevice);
    host->gameStarted();
    // Clearing the shown title makes the next `updateTitle` set it afresh for this session.
    titleShown.clear();
    redrawGame();
}

void SDLShell::startNewGame() {
    if (!resources) return;
    std::shared_ptr<GameSession> session;
    try {
        // If the session cannot be made, a box says why and any running session is kept.
        session = GameSession::newGame(resources);
    } catch (...) {
        const std::string error = HostText::fileFailure(std::current_exception());
        log->error("game", "new game: " + error);
        showBox("A new game couldn’t be started.", error, okButton, true);
        return;
    }
    start(std::move(session));
}

void SDLShell::startPendingLoad() {
    if (!host->session) return;
    World& world = host->session->world();
    if (!world.pendingLoad) return;
    // The pending session is moved out and cleared before it starts, so it starts only once.
    std::shared_ptr<GameSession> pending = std::move(world.pendingLoad);
    world.pendingLoad = nullptr;
    start(std::move(pending));
}

void SDLShell::reportFileError(World& world) {
    const std::optional<FileError> failure = world.takeFileError();
    // Nothing is shown when the world hands over no file error.
    if (!failure) return;
    const HostText::TwoPart text = HostText::fileError(failure->load, failure->slot, failure->reason);
    showBox(text.message, text.info, okButton, true);
}

}  // namespace quarvane
