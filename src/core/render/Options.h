#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CaptionFont.h"
#include "formats/Framebuffer.h"
#include "formats/GameFolder.h"
#include "hires/HiResFrame.h"
#include "hires/HiResPack.h"
#include "render/MonitorScreen.h"

namespace quarvane {

class Settings;

// The game's own options menu, running on the monitor screen "OPTS": load and save slots, sound
// and music levels, subtitles, gamma, the difficulty choice, the credits and the exit confirmation.
//
// The menu decides which elements of its screen each page shows, which of them are controls and
// what each control does; the screen does the pointer, focus and drawing. The player's choices
// leave the menu as action strings ("return", "exit", "cancel", "audio:<sfx>,<music>",
// "gamma:<gamma>", "difficulty:<n>", "load:<slot>", "save:<slot>", "unsupported:new"), which the
// world carries out; the menu itself only changes the settings (on OK) and calls its callbacks.
//
// Options.cpp holds the state, opening, input, focus and the menu strings; OptionsPages.cpp the
// pages and what their controls do; OptionsCredits.cpp the credits page, its text and its drawing.
//
// A reference object made by `make` (std::shared_ptr): the screen's hooks hold the menu weakly,
// and the menu owns its screen. Game thread only.
class Options : public std::enable_shared_from_this<Options> {
    // Only `make` builds a menu, so that every menu has its screen hooks.
    struct Key {
        explicit Key() = default;
    };

public:
    // The request flags `open` understands (combined in one integer).
    static constexpr std::int64_t defaultFlag = 1;  // the main page; leaving a sub-page returns to it
    static constexpr std::int64_t mustReload = 2;   // no Return or Save; leaving leads to the exit question
    static constexpr std::int64_t load = 4;
    static constexpr std::int64_t save = 8;
    static constexpr std::int64_t credits = 16;
    static constexpr std::int64_t audio = 32;
    static constexpr std::int64_t level = 64;
    static constexpr std::int64_t test = 128;
    static constexpr std::int64_t newGame = 256;  // "new" in the game's own table
    static constexpr std::int64_t difficulty = 512;
    static constexpr std::int64_t exit = 1024;
    static constexpr std::int64_t noSave = 2048;  // Save is disabled

    // The elements whose on state shows as the selected look.
    static const std::set<std::string, std::less<>> toggles;
    // Element names that stand for a control name.
    static const std::map<std::string, std::string, std::less<>> aliases;
    // The menu-string keys of the confirmation questions, by kind: exit, return to the game (never
    // asked), load, new game, save into a free slot, save over a used slot.
    static constexpr std::array<std::string_view, 6> prompts{"QEXITTODOSSTR",  "QRETURNTOGAMESTR", "QLOADGAMESTR",
                                                             "QNEWGAMESTR",    "QSAVEGAMESTR",     "QSAVEOVERSTR"};
    // Credits colours (a normal line, a heading), tab stops and line spacing.
    static constexpr std::array<std::uint8_t, 2> creditsColours{249, 200};
    static constexpr std::array<std::int64_t, 5> creditsStops{60, 60, 180, 180, 180};
    static constexpr std::int64_t creditsLineHeight = 12;

    using ApplyAudio = std::function<void(std::int64_t sfx, std::int64_t music)>;
    using ApplyGamma = std::function<void(std::int64_t gamma)>;
    using SlotUsed = std::function<bool(std::int64_t slot)>;

    // One line of the credits: its bytes (Latin-1) and whether it is a heading.
    struct CreditsLine {
        Bytes text;
        bool heading = false;
        bool operator==(const CreditsLine&) const = default;
    };

    // One control of the page shown: the screen element and the control name it stands for.
    struct Control {
        std::string asset;
        std::string semantic;
        bool operator==(const Control&) const = default;
    };

    // Builds the menu, closed, on the screen "OPTS" of the game folder, in the settings' language,
    // with the settings' audio, gamma and subtitle values and the difficulty limited to 0...2. The
    // screen's errors pass to the caller, and so does a missing SCRIPT/PIMM.SCP; a missing or
    // damaged DATA/1.FNT only leaves the credits without text. `settings` is not null; the
    // callbacks may be empty.
    static std::shared_ptr<Options> make(const GameFolder& game, std::int64_t difficultyLevel,
                                         std::shared_ptr<Settings> settings, ApplyAudio applyAudio,
                                         ApplyGamma applyGamma, SlotUsed slotUsed);
    Options(Key, const GameFolder& game, std::int64_t difficultyLevel, std::shared_ptr<Settings> settings,
            ApplyAudio applyAudio, ApplyGamma applyGamma, SlotUsed slotUsed);
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    MonitorScreen monitor;
    std::optional<CaptionFont> creditsFont;  // DATA/1.FNT; none when it cannot be read
    std::vector<CreditsLine> creditsLines;   // from the screen's text record CREDITS
    std::int64_t creditsPos = 0;             // scroll position in pixels
    std::int64_t creditsState = 0;           // 0 not started, 1 rolling, 2 finished
    bool creditsLockout = false;             // on the credits page: keys and controls wait for the roll
    bool creditsMode = false;                // the menu shows the credits; the world clears it
    bool resumed = false;                    // the world resumed the game under the credits
    std::function<void()> onCreditsPage;     // run when the credits page opens
    std::map<std::string, std::string> strings;  // menu texts by key, in the menu's language
    SlotUsed slotUsed;
    std::int64_t flags = 0;              // the request mask of the last opening
    std::optional<std::string> screen;   // the page: "main", "load", "save", "audio", "gamma", ...
    bool closed = true;                  // the menu has finished; it takes no input while set
    std::optional<std::string> lastAction;  // the action of the latest activation
    std::optional<std::string> hovered;  // the control element under the pointer
    std::int64_t difficultyChoice = 1;   // 0 to 2
    std::shared_ptr<Settings> settings;
    std::string language;  // the letter the menu was built in
    std::int64_t sfx = 100;
    std::int64_t music = 100;
    std::int64_t gamma = 30;
    std::pair<std::int64_t, std::int64_t> saved{100, 100};  // (sfx, music) to restore on cancel
    bool subtitles = true;
    ApplyAudio applyAudio;
    ApplyGamma applyGamma;
    std::vector<Control> controls;  // the controls of the page shown
    std::int64_t slot = 1;          // the selected save slot, 1 to 9
    std::string confirmAction = "exit";  // what the confirmation confirms: "exit", "load", "save", "new"
    std::optional<std::string> pressedControl;  // the control under the pointer when it went down
    std::vector<std::string> queued;  // actions of pointer releases, until the next update
    bool redraw = false;    // a page is drawn again: no initial focus jump
    bool escaping = false;  // Escape or the right button activates RETURN or CANCEL

    // (Re)opens the menu on the page of the flags, first match: 1 main, 4 load, 8 save, 16 credits,
    // 32 audio, any of 64...512 difficulty, 1024 the exit question, else main. Answers the last
    // action, which opening clears: none.
    std::optional<std::string> open(std::int64_t request);
    // Runs a control (or the element standing for it; the name in any case, "_BUTTON" allowed at
    // its end) on the page shown; the action for the world, or none.
    std::optional<std::string> activate(const std::string& name);
    // A named key of the host; only "ESCAPE" does something.
    std::optional<std::string> key(const std::string& name);
    // A click at a game pixel (replays).
    std::optional<std::string> click(std::int64_t x, std::int64_t y);
    std::optional<std::string> rightClick();
    // Moves the pointer (y limited to 14...199) and answers the control element under it.
    std::optional<std::string> pointerMove(std::int64_t x, std::int64_t y);
    bool mouseDown() { return monitor.mouseDown(); }
    void mouseUp() { monitor.mouseUp(); }
    // One game tick: the screen, then a credits step on the credits page; answers and empties
    // the actions of pointer releases.
    std::vector<std::string> update();

    void render(Framebuffer& into, const Framebuffer* underlay) { monitor.render(into, underlay); }
    void render(HiResFrame& into, HiResPack& pack, const Framebuffer* underlay, const HiResFrame* underlayHi) {
        monitor.render(into, pack, underlay, underlayHi);
    }
    // Draws the credits over the picture from the scroll position `at` (creditsPos when none).
    void drawCredits(Framebuffer& into, std::optional<std::int64_t> at) const;

    bool readableText() const { return monitor.readableText; }
    void setReadableText(bool on) { monitor.readableText = on; }

    // The menu strings of SCRIPT/PIMM.SCP: every `< KEY = "value" >` entry, the value's part for
    // the language letter cut at the next '/' and trimmed of spaces and tabs; a later key wins.
    // Throws the folder's error "SCRIPT/PIMM.SCP not found in <folder>" when the file is missing.
    static std::map<std::string, std::string> pimmStrings(const GameFolder& game, const std::string& language);
    // The same for the file's bytes (Latin-1); the texts come back in UTF-8.
    static std::map<std::string, std::string> pimmStrings(ByteView text, const std::string& language);
    // The credits lines of a text of one byte per character: byte 2 marks a heading, CR LF, CR
    // or LF (and any other control byte or byte above 225) ends a line, and one blank line after
    // a line is absorbed.
    static std::vector<CreditsLine> creditsLinesFrom(ByteView text);

private:
    void installHooks();
    std::optional<std::string> leave(const std::string& action);
    std::optional<std::string> escape();
    void hover();
    void highlight();
    void unhighlight(const std::string& asset);
    bool releaseControl();
    std::optional<std::string> control(ScreenPoint at) const;
    const Control* controlOf(const std::string& asset) const;
    void button(const std::string& asset, std::int64_t look, std::optional<std::string_view> key);
    void frames(std::initializer_list<std::string_view> names);
    void controlsFor(std::vector<Control> pairs);
    void gauge(const std::string& name, std::int64_t value);
    std::string text(std::string_view key) const;
    std::optional<std::string> close(std::string action);

    // Pages (OptionsPages.cpp, OptionsCredits.cpp).
    void begin();
    void main();
    void slots(const std::string& mode);
    void confirm(std::size_t kind, const std::string& action);
    void audioScreen();
    void audioDraw(bool again);
    void gammaDraw(bool again);
    void difficultyScreen();
    void creditsScreen();
    void creditsUpdate();
    std::optional<std::string> onMain(const std::string& n);
    std::optional<std::string> onSlots(const std::string& n);
    std::optional<std::string> onConfirm(const std::string& n);
    std::optional<std::string> onAudio(const std::string& n);
    std::optional<std::string> onGamma(const std::string& n);
    std::optional<std::string> onDifficulty(const std::string& n);
    std::optional<std::string> onCredits(const std::string& n);
    std::int64_t creditsAdvance(std::uint8_t byte) const;
    void drawCreditsLine(Framebuffer& into, const CreditsLine& line, std::int64_t x0, std::int64_t baseline,
                         std::int64_t offset, std::uint8_t colour) const;
};

}  // namespace quarvane
