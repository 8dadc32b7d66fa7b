#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/CaptionFont.h"
#include "host/KeyBindings.h"
#include "host/PadBindings.h"
#include "host/SettingsScreenHost.h"

namespace quarvane {

// The host's own settings screen, drawn over the darkened game picture: the main page (window,
// picture, audio, language, captions, high-resolution art), the keyboard page (two key slots per
// game control) and the controller page (one gamepad button per control). It holds no settings of
// its own; it reads and assigns them through its SettingsScreenHost. The shell turns keys and pad
// buttons into Actions, and sends the key or button that a waiting capture takes to captureKey or
// capturePad instead. Platform-neutral; main thread only.
class SettingsScreen {
public:
    enum class Page { main, keys, pad };
    enum class Action { up, down, left, right, activate, back, clear };

    // Waiting for a key for one slot of a control, or for a gamepad button for a control.
    struct Capture {
        enum class Kind { key, pad };
        Kind kind = Kind::key;
        std::string control;
        int slot = 0;  // the key slot, 0 or 1; 0 for a pad capture

        static Capture key(std::string control, int slot) { return {Kind::key, std::move(control), slot}; }
        static Capture pad(std::string control) { return {Kind::pad, std::move(control), 0}; }
        friend bool operator==(const Capture&, const Capture&) = default;
    };

    enum class MainRow { fullScreen, aspect, music, mute, language, readableText, art, keyboard, controller, done };
    static constexpr std::array<MainRow, 10> allMainRows{MainRow::fullScreen, MainRow::aspect,   MainRow::music,
                                                         MainRow::mute,       MainRow::language, MainRow::readableText,
                                                         MainRow::art,        MainRow::keyboard, MainRow::controller,
                                                         MainRow::done};
    // The row's label, for example "Keyboard Controls…".
    static std::string_view rawValue(MainRow row);

    // An RGB colour; drawing never touches alpha.
    struct Colour {
        std::uint8_t r, g, b;
        friend bool operator==(const Colour&, const Colour&) = default;
    };
    static constexpr Colour white{255, 255, 255};
    static constexpr Colour dim{176, 184, 200};
    static constexpr Colour band{28, 48, 104};
    static constexpr Colour slotBox{60, 92, 168};

    // The game font the shell loads from the game folder and passes to render.
    static constexpr std::string_view fontFile = "DATA/SMALL.FNT";
    // The language row's cycle, and the name it shows for each code.
    static constexpr std::array<std::string_view, 3> languages{"E", "G", "F"};
    static std::optional<std::string_view> languageName(std::string_view code);
    // The music row's cycle: General MIDI, FM music, none.
    static constexpr std::array<std::optional<MusicArrangement>, 3> musicCycle{
        MusicArrangement::generalMIDI, MusicArrangement::adlib, std::nullopt};
    static constexpr std::array<std::int64_t, 3> artCycle{0, 2, 4};
    // The controls the controller page lists: all but the stick directions, which are not rebound.
    static const std::vector<const KeyBindings::Control*>& padControls();

    // shellKeys: usages the shell keeps for itself, which cannot be bound.
    SettingsScreen(std::unique_ptr<SettingsScreenHost> host, std::set<std::uint16_t> shellKeys);

    // Opens on the main page, first row, no capture.
    void open();
    // Closes; cancels a capture and drops the message, keeps the page and cursor.
    void close();
    void handle(Action action);
    // The key pressed while a key capture waits: binds it, cancels (Escape) or refuses it.
    void captureKey(std::uint16_t usage);
    // The button pressed while a pad capture waits: binds it to the captured control.
    void capturePad(PadButton button);
    // The value shown at the right of a main row, or none.
    std::optional<std::string> mainValue(int row) const;

    // The main page's rows (no art row when the host has no high-resolution art).
    std::vector<MainRow> mainRows() const;
    int rowCount() const;
    // The control of a row of the keyboard or controller page; none for the last two rows, out of
    // range and on the main page.
    const KeyBindings::Control* control(int at) const;
    void go(Page page, int cursor);
    // Scrolls so that the cursor row is among the `capacity` rows shown.
    void ensureVisible();

    // Darkens the 320 x 200 RGBA picture and draws the overlay over it in the game's font; a target
    // of any other length is left alone. Recomputes `capacity` from the font's height.
    void render(std::span<std::uint8_t> into, const CaptionFont& font);

    // The glyph codes of a text: "…" as three full stops, the accented letters as code page 437
    // codes when the font has a glyph there, else as their plain letters.
    static std::u32string prepared(std::string_view text, const CaptionFont& font);
    static std::int64_t width(std::string_view text, const CaptionFont& font);
    // The text without as many trailing characters as it takes to fit; no ellipsis.
    static std::string fit(std::string_view text, std::int64_t maxWidth, const CaptionFont& font);
    // Draws a text from pen x on a baseline (right: ending at x = edge), clipping every pixel.
    static void text(std::span<std::uint8_t> into, const CaptionFont& font, std::string_view text, std::int64_t x,
                     std::int64_t baseline, Colour colour);
    static void right(std::span<std::uint8_t> into, const CaptionFont& font, std::string_view text, std::int64_t edge,
                      std::int64_t baseline, Colour colour);

    std::unique_ptr<SettingsScreenHost> host;
    std::set<std::uint16_t> shellKeys;
    bool isOpen = false;
    Page page = Page::main;
    int cursor = 0;
    int top = 0;
    int slot = 0;
    std::optional<Capture> capturing;
    std::optional<std::string> message;
    bool lastInputWasPad = false;
    int capacity = 12;

    static constexpr std::string_view refusedKey = "That key can\u2019t be used.";

private:
    void mainAction(Action action);
    void keysAction(Action action);
    void padAction(Action action);
    int mainIndex(MainRow row) const;
};

}  // namespace quarvane
