#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/GameFolder.h"
#include "render/MonitorScreen.h"

namespace quarvane {

class Settings;

// The game's own options menu, running on the monitor screen "OPTS".
//
// This is the menu's state as the world reads and writes it, and its opening: `open` chooses the
// page of the request flags and runs the credits hook. What it does not do yet: the pages' controls
// and what they do (`activate`, `click`), Escape and the right button beyond closing (`key` closes
// the menu on "ESCAPE", `rightClick` does nothing), the pointer's hover and highlight, the menu
// strings of SCRIPT/PIMM.SCP, the credits text and its roll, and drawing; those answer none.
//
// A reference object (std::shared_ptr). Game thread only.
class Options {
public:
    // The request flags `open` understands (combined in one integer).
    static constexpr std::int64_t defaultFlag = 1;
    static constexpr std::int64_t mustReload = 2;
    static constexpr std::int64_t load = 4;
    static constexpr std::int64_t save = 8;
    static constexpr std::int64_t credits = 16;
    static constexpr std::int64_t audio = 32;
    static constexpr std::int64_t level = 64;
    static constexpr std::int64_t test = 128;
    static constexpr std::int64_t newGame = 256;  // "new" in the game's own table
    static constexpr std::int64_t difficulty = 512;
    static constexpr std::int64_t exit = 1024;
    static constexpr std::int64_t noSave = 2048;

    using ApplyAudio = std::function<void(std::int64_t sfx, std::int64_t music)>;
    using ApplyGamma = std::function<void(std::int64_t gamma)>;
    using SlotUsed = std::function<bool(std::int64_t slot)>;

    // Builds the menu, closed, on the screen "OPTS" of the game folder (the screen's errors pass to
    // the caller), in the settings' language and with its audio, gamma and subtitle values.
    // `settings` is not null.
    Options(const GameFolder& game, std::int64_t difficultyLevel, std::shared_ptr<Settings> settings, ApplyAudio applyAudio,
            ApplyGamma applyGamma, SlotUsed slotUsed);
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    MonitorScreen monitor;
    std::int64_t creditsState = 0;  // 0 not started, 1 rolling, 2 finished
    bool creditsMode = false;       // the menu shows the credits; the world clears it
    bool resumed = false;           // the world resumed the game under the credits
    std::function<void()> onCreditsPage;  // run when the credits page opens
    std::int64_t flags = 0;         // the request mask of the last opening
    std::optional<std::string> screen;  // the page shown: "main", "load", "save", "credits", ...
    bool closed = true;             // the menu has finished; it takes no input while set
    std::optional<std::string> lastAction;
    std::optional<std::string> hovered;  // the control element under the pointer
    std::int64_t difficultyChoice = 1;   // 0 to 2
    std::shared_ptr<Settings> settings;
    std::string language;  // the letter the menu was built in
    std::int64_t sfx = 100;
    std::int64_t music = 100;
    std::int64_t gamma = 30;
    bool subtitles = true;
    ApplyAudio applyAudio;
    ApplyGamma applyGamma;
    SlotUsed slotUsed;
    std::vector<std::string> queued;  // actions produced since the last update

    // (Re)opens the menu on the page of the flags, first match: 1 main, 4 load, 8 save, 16 credits
    // (running onCreditsPage), 32 audio, any of 64...512 difficulty, 1024 the exit confirmation,
    // else main. Answers the last action, which opening clears: none.
    std::optional<std::string> open(std::int64_t request);
    // The actions produced since the last call, which empties the queue.
    std::vector<std::string> update();
    // "ESCAPE" closes the menu; every key answers none.
    std::optional<std::string> key(const std::string& name);
    bool mouseDown() { return monitor.mouseDown(); }
    void mouseUp() { monitor.mouseUp(); }

    // --- Not done yet (see the class comment) ---
    std::optional<std::string> activate(const std::string& control);
    std::optional<std::string> click(std::int64_t x, std::int64_t y);
    std::optional<std::string> rightClick() { return std::nullopt; }
    std::optional<std::string> pointerMove(std::int64_t x, std::int64_t y);

private:
    void show(std::string page);
};

}  // namespace quarvane
