#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CAMFrame.h"
#include "formats/CaptionFont.h"
#include "formats/GameFolder.h"
#include "formats/Framebuffer.h"
#include "hires/HiResFrame.h"
#include "hires/HiResPack.h"
#include "render/GlyphSink.h"

namespace quarvane {

// A point of the 320 x 200 screen.
struct ScreenPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// What a poll of a screen reports: an event label (an element name or list key followed by
// "_HIGHLIGHT", "_BUTTON", "_RELEASED" or "_REPEAT") and the ticks the polling script waits.
struct ScreenPoll {
    std::optional<std::string> label;
    std::int64_t wait = 0;
    bool operator==(const ScreenPoll&) const = default;
};

// One of the game's script-driven monitor screens, opened from "MONITORS/<NAME>.CAM": a background
// picture and named picture elements that the scripts show, fill and poll.
//
// This holds the screen's model and loading, its texts in the three languages, text layout and
// colours, the element and list operations the scripts call, the pointer with its press
// animation, hover and the events the scripts poll, keys, focus and pointer glides, and drawing
// into the 320 x 200 picture or a high-resolution frame.
//
// A reference object: the world and the options menu hold it by std::shared_ptr. Game thread only.
class MonitorScreen {
public:
    // One entry of a list: its key (upper case; may be empty) and its text.
    struct Entry {
        std::string key;
        std::string text;
        bool operator==(const Entry&) const = default;
    };

    // An element's look: invisible, normal, highlight, selected, selectedHighlight, disabled.
    enum class State : std::int64_t { invisible = 0, normal, highlight, selected, selectedHighlight, disabled };
    // The state of a raw value; none outside 0...5.
    static std::optional<State> stateFrom(std::int64_t raw);

    // The text style of a label or list: one palette index per drawn state and a font number.
    struct Style {
        std::array<std::uint8_t, 5> colours{};
        std::int64_t font = 0;
        bool operator==(const Style&) const = default;
    };

    // One named picture of the screen file. Every lookup answers the same object.
    struct Element {
        // Every frame of a screen file carries its screen position in its hot spot: the frame's
        // top-left corner lies at (-hotX, -hotY). Only frames after frame 0 at least 2 pixels wide
        // are usable; without one the box is (0, 0, 0, 0) and there is no style.
        explicit Element(std::string name, std::vector<CAMFrame> frames);
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;

        // True when a usable frame's rectangle holds the point (right and bottom edges excluded).
        bool hit(std::int64_t x, std::int64_t y) const;

        const std::string name;  // upper case
        const std::vector<CAMFrame> frames;  // frame 0 included
        // The fourth character of the name: 'B' button, 'T' text list, 'L' label, 'S' scale bars,
        // 'V' camera viewport, any other a picture; '?' for a shorter name.
        const char kind;
        bool active = false;  // shown and usable
        State state = State::normal;
        std::int64_t frame = 0;  // frame number (or control value) shown
        bool gauge = false;
        std::int64_t mode = 0;  // button mode: 0 momentary, else a toggle
        std::string text;  // in the screen's language
        std::optional<std::string> raw;  // as defined, with all its language parts
        std::optional<std::string> sourceName;  // the text record a list is built from
        std::vector<Entry> source;  // that record's entries
        std::vector<Entry> entries;  // what the list shows, in display order
        std::vector<std::optional<std::int64_t>> entryTimes;  // one per shown entry
        std::vector<std::string> items;  // item keys of an inventory list, parallel to `entries`
        std::map<std::int64_t, std::int64_t> scale;  // scale-bar percentage by frame index
        std::int64_t selected = 0;  // selected list entry
        std::int64_t top = 0;  // first visible list row
        bool selectable = false;  // rows can be chosen with the pointer (inventory lists)
        std::optional<char32_t> shortcut;  // a button's shortcut letter
        const std::int64_t x;
        const std::int64_t y;
        const std::int64_t width;
        const std::int64_t height;
        // Labels and lists only, from the first usable frame when it has at least 7 pixels.
        const std::optional<Style> style;
    };

    // A glide of the pointer towards a focused button; how one is made and stepped comes with the
    // screen's keys and focus.
    struct Glide {
        ScreenPoint start;
        ScreenPoint target;
        ScreenPoint delta;
        ScreenPoint rounding;
        std::int64_t dist = 0;
        std::int64_t half = 0;
        std::int64_t t = 0;
        std::int64_t s = 0;
        std::int64_t a = 0;
        std::int64_t p = 0;
        bool operator==(const Glide&) const = default;
    };

    // The durations of a pointer press's three phases, in pointer-clock units.
    struct PressTime {
        std::int64_t press = 14;
        std::int64_t hold = 5;
        std::int64_t release = 14;
        bool operator==(const PressTime&) const = default;
    };

    // The pointer speed setting the scripts write.
    struct PointerMovement {
        std::int64_t maxPixelsPerSecond = 320;
        std::int64_t acceleration = 2;
        bool operator==(const PointerMovement&) const = default;
    };

    // An item of the player's inventory as makeInventory takes it.
    struct InventoryItem {
        std::string name;
        std::string type;
        std::string key;
    };

    // One display row of a list: a text and its state (normal or highlight).
    struct Row {
        std::string text;
        State state = State::normal;
        bool operator==(const Row&) const = default;
    };

    // Opens "MONITORS/" + name + ".CAM" (the name upper-cased) from the game folder. Throws the
    // folder's FormatError "<path> not found in <folder>" when it does not resolve (a name holding
    // '/' names no screen file), the folder's FileReadError when it cannot be read, and the CAM
    // reader's FormatError for a damaged file.
    MonitorScreen(const std::string& name, GameFolder game);
    MonitorScreen(const MonitorScreen&) = delete;
    MonitorScreen& operator=(const MonitorScreen&) = delete;

    const std::string& name() const { return name_; }
    const Bytes& palette() const { return palette_; }
    const std::optional<CAMFrame>& background() const { return background_; }
    // The element names in file order (drawing order).
    const std::vector<std::string>& order() const { return order_; }
    const GameFolder& game() const { return game_; }
    const std::vector<CAMFrame>& pointerFrames() const { return pointerFrames_; }
    const std::string& pointerEntry() const { return pointerEntry_; }
    const std::string& pointerCAM() const { return pointerCAM_; }

    // --- Fields the world and the options menu read and write ---
    ScreenPoint pointer{160, 100};
    std::int64_t pointerFrame = 1;
    std::int64_t pointerState = 0;  // 0 idle, 1 pressing, 2 holding, -1 releasing
    std::int64_t pointerStart = 0;
    std::int64_t pointerInterval = 0;
    std::int64_t pointerClock = 0;  // gains 2 every update
    bool releasePending = false;
    std::function<bool()> pressAction;    // replaces the default press action when set
    std::function<bool()> releaseAction;  // replaces the default release action when set
    PressTime pointerPressTime;
    PointerMovement pointerMovement;
    bool inputEnabled = true;   // pointer and keys are taken
    std::optional<ScreenPoint> mouseWarp;  // where the host should move the system pointer
    std::optional<std::string> hovered;  // the button under the pointer
    std::optional<Glide> glide;  // a pointer glide in progress
    bool gliding = false;
    std::optional<std::string> focus;  // the keyboard-focused button
    bool mouseMoved = false;
    std::optional<std::string> shortcut;  // button whose letter shortcut is pending
    std::set<std::int64_t> keysDown;  // DOS scan codes now held
    std::int64_t heldKey = 0;  // scan code holding a keyboard press (28 Enter, 1 Esc), 0 for none
    std::function<std::vector<std::string>()> buttonsProvider;
    std::function<void()> hoverOverride;
    std::optional<std::string> captured;  // the button pressed by the pointer, until the release
    std::string pressed;   // control reported as pressed
    std::string released;  // control reported as released
    std::int64_t repeatState = 0;  // 0 no button event sent yet, 1 sent, 2 repeating
    bool clickPending = false;  // a button event is owed after a press and release between polls
    std::string highlightPending;  // element name or list key to report as highlighted
    std::optional<std::pair<std::string, std::string>> viewport;  // (element, camera)
    // Renders a camera's picture for the viewport; installed by the world.
    std::function<std::optional<Framebuffer>(const std::string&)> viewportFrame;
    std::set<char> translucentKinds;  // element kinds drawn translucently
    bool readableText = false;  // larger caption text
    std::map<std::uint8_t, std::uint8_t> brighterColours;  // brightened text colours, filled on use

    // --- Elements and texts ---
    // The element whose name equals `name` upper-cased; null when there is none.
    Element* element(const std::string& name) const;
    // The button's label: the element named by its first three characters and "L".
    Element* label(const Element& element) const;
    // The text record `name` (upper-cased) of the screen's language: "MONITORS/TEXT.FLX" for "E",
    // else "MONITORS/" + language + "TEXT.FLX", read on first use; none when the record or a
    // readable archive is missing. Of two records of one name the later one counts.
    std::optional<std::string> textRecords(const std::string& name);
    // The entries of a text record: each "[" key "]" followed by its text, up to the next line
    // that begins with "[". Keys are trimmed and upper-cased, texts trimmed.
    static std::vector<Entry> entries(const std::string& text);
    // The part of a defined text for a language letter: the run of characters other than '/'
    // after the first "/" + language, else after the first "/E", else (a text beginning with '/')
    // after its first two characters, else from the start.
    static std::string languageText(const std::string& text, const std::string& language);

    // The language letter of the screen's texts ("E", "G" or "F"). Another letter drops the loaded
    // text records and re-localises every element.
    const std::string& language() const { return language_; }
    void setLanguage(std::string code);
    // Every element's text again from its raw text, every list's entries from its record in the
    // screen's language (the n-th shown entry of a key becomes the n-th of the new record, else its
    // last; a key the record lacks keeps its entry).
    void relocalize();

    // --- Text layout and colours (MonitorText.cpp) ---
    // The font DATA/<n>.FNT (n of 128 or more: font 0), cached once loaded; none when it cannot be
    // read or parsed (the next call tries again).
    const CaptionFont* font(std::int64_t number);
    // Glyph widths of the scalars of at least 32 that have a glyph, plus spacing between scalars.
    static std::int64_t width(const std::string& text, const CaptionFont& font, std::int64_t spacing);
    // Lines of at most `width` pixels, split at single spaces and line feeds; a word wider than
    // the line stands alone; empty paragraphs give empty lines.
    static std::vector<std::string> wrap(const std::string& text, const CaptionFont& font, std::int64_t width,
                                         std::int64_t spacing);
    // The list's shown entries expanded and wrapped to its width, the selected row of a
    // selectable list highlighted.
    std::vector<Row> wrappedRows(const Element& element, const CaptionFont& font, std::int64_t spacing) const;
    // "%%" gives "%"; "%time%" the stamp's or the current time; another "%name%" the resolver's
    // value. What has no value (and an unclosed '%') stays as written.
    std::string expand(const std::string& text, std::optional<std::int64_t> stamp) const;
    // The indices of the palette's grey runs of at least 16 entries, the last 32 at most.
    static Bytes greyRamp(const Bytes& palette);
    const Bytes& greyRamp() const { return greyRamp_; }
    // The ramp entry matching the luma of the picture's palette entry; 0 with an empty ramp.
    std::uint8_t greyIndex(const Framebuffer& picture, std::uint8_t index) const;
    // The darkest palette entry by luma (299 r + 587 g + 114 b; the lowest index on ties).
    static std::uint8_t darkestIndexByLuma(const Bytes& palette);
    // The screen palette's darkest entry, computed once.
    std::uint8_t shadowColour();
    // The nearest brighter palette entry of the same hue as entry `index`, or `index` itself.
    static std::uint8_t brighterIndex(std::uint8_t index, const Bytes& palette);

    // --- Drawing (MonitorDraw.cpp) ---
    // The whole screen into the picture: its palette, the grey underlay (the picture behind the
    // screen), the background, viewports, pictures, labels, lists and the pointer.
    void render(Framebuffer& into, const Framebuffer* underlay);
    // The same into a high-resolution frame (scale 2 or 4, kept): the background and the pointer
    // from the pack of that scale when it holds them at exactly that scale, everything else
    // enlarged from the indexed frames. `underlayHi` is the underlay's own high-resolution frame.
    // Throws std::invalid_argument for a frame of a scale other than 2 or 4.
    void render(HiResFrame& into, HiResPack& pack, const Framebuffer* underlay, const HiResFrame* underlayHi);
    // The camera's picture scaled into the element's box in the screen's greys; false (the box
    // untouched) without a picture, a grey ramp or a box on screen.
    bool drawViewport(const std::string& camera, const Element& in, Framebuffer& into);
    // A label's text centred in its box.
    void draw(const std::string& text, const Element& in, GlyphSink& put);
    // The visible rows of a list.
    void drawList(const Element& element, GlyphSink& put);
    // The glyphs, with shadows and brightened colours in readable-text mode.
    void emit(const std::vector<PlacedGlyph>& glyphs, GlyphSink& put);

    // --- Element definitions and lists (MonitorDefine.cpp) ---
    // Loads the pointer shape from "MONITORS/<NAME>.CAM" ("POINTER" for an empty name; a trailing
    // ".CAM" dropped); a missing or unusable file leaves no pointer frames.
    void setPointer(const std::string& name);
    // In every element, item keys equal to `from` become `to`.
    void renameItemKey(const std::string& from, const std::string& to);
    // Every element inactive, at frame 0, without text, in state normal, its shown entries,
    // times, items and scale cleared, selection and scrolling at 0, not selectable; nothing
    // hovered, no highlight pending and no viewport.
    void hideAll();
    void setGauge(const std::string& name, std::int64_t frame);
    void setFrame(const std::string& name, std::int64_t frame);
    // State numbers as the scripts count them: 0 normal, v the state v - 1 limited to 0...5.
    void defineText(const std::string& name, const std::string& text, std::int64_t state);
    // As defineText (an empty text keeps the old one) and the mode; the button's label takes its
    // text and state and is active unless the button is invisible.
    void defineButton(const std::string& name, const std::string& text, std::int64_t state, std::int64_t mode);
    // A list of the text record's entries: those with an empty key first, then for each key the
    // first entry of that key ("*" + key: every entry of that key), with the time at the key's
    // position when there is one.
    void defineList(const std::string& name, const std::string& record, const std::vector<std::string>& keys = {},
                    const std::vector<std::int64_t>& times = {});
    // The list shows, for each item, the first source entry keyed by its name, else by its type
    // (items matching neither are skipped), and remembers the item keys; rows become selectable.
    void makeInventory(const std::string& name, const std::vector<InventoryItem>& items);
    // Appends the first source entry of the key.
    void addEntry(const std::string& name, const std::string& key);
    // Removes every shown entry of the key (with its item key, so the selection keeps naming the
    // item shown); "*" clears the list, "*+" + key clears it and adds that key.
    void removeEntry(const std::string& name, const std::string& key);
    // 43 and 45 move the selection by one entry and report the new entry's key as highlighted;
    // 200 and 208 scroll one row, 201 and 209 one page, when the list's font loads.
    void scrollList(const std::string& name, std::int64_t code);
    // The element becomes active; its scale entry at `index` becomes `percent` limited to 0...100.
    void setScale(const std::string& name, std::int64_t percent, std::int64_t index);
    void defineViewport(const std::string& name, const std::string& camera);
    void setVariableResolver(std::function<std::optional<std::string>(const std::string&)> resolve,
                             std::function<std::string(std::int64_t)> formatTime,
                             std::function<std::string()> currentTime);
    // The item key at the selected row of an inventory list; none otherwise.
    std::optional<std::string> selectedItem(const std::string& name) const;
    std::int64_t selectedIndex(const std::string& name) const;
    // frame = value; state = the state of that raw value (normal outside 0...5), also for an
    // active label.
    void setControlState(const std::string& name, std::int64_t value);

    // --- Pointer, presses and events (MonitorPointer.cpp); keys, focus and glides (MonitorKeys.cpp) ---
    // Puts the pointer at x limited to 0...319 and y to 14...199 (the top rows are never reached)
    // and updates the hover, while input is enabled and no press animation runs; any move while
    // input is enabled ends a glide.
    void pointerMove(std::int64_t x, std::int64_t y);
    // Starts a press at the pointer: with a pointer of two frames or more the press animation runs
    // and the press acts when it reaches the last frame; otherwise the press acts at once. True when
    // a button is under the pointer (or the immediate press pressed something).
    bool mouseDown();
    // Releases the press: at once when no animation runs, else once the animation has held.
    void mouseUp();
    // While input is enabled, reports "ESCAPE" as pressed.
    void rightClick();
    // While input is enabled, reports the named control (upper-cased) as pressed.
    void key(const std::string& name);
    // One game tick: the pointer clock gains 2, a glide takes a step, the press animation advances.
    void update();
    // The next event for the polling script, first match: a pending highlight (wait 0), a pending
    // click ("_BUTTON", wait 1), a release ("_RELEASED", wait 0), the pause before repeating
    // (none, wait 10), a repeat ("_REPEAT", wait 1), a new press ("_BUTTON", wait 1); else none.
    ScreenPoll poll();
    // Presses the active button `name`: a toggle that is selected becomes normal, anything else
    // selected; its label follows and it is reported as pressed.
    void press(const std::string& name);
    // Ends a keyboard press whose key is up: Return and Space once the press animation has shown
    // its second frame (at once with a pointer of fewer than two frames), Escape as a release.
    void pollHeld();

    // Screen key codes: printable keys give their character (letters in lower case), cursor and
    // keypad keys their scan code plus 128.
    static constexpr std::int64_t keyTab = 9;
    static constexpr std::int64_t keyBackTab = 143;
    static constexpr std::int64_t keyReturn = 13;
    static constexpr std::int64_t keyEscape = 27;
    static constexpr std::int64_t keySpace = 32;
    // The screen key code of a DOS scan code; none for a key the screens do not use.
    static std::optional<std::int64_t> keyCode(std::int64_t scan, bool shift);
    // A key press (the scan code, when given, is held until keyRelease). Space and Return press
    // at the pointer, Escape reports "ESCAPE", Tab and Shift+Tab step the focus through the
    // buttons, cursor and keypad keys move it by direction. `force` takes the key while input is
    // disabled. True when the key was taken.
    bool keyEvent(std::int64_t code, std::optional<std::int64_t> scan, bool force);
    void keyRelease(std::int64_t scan);
    // Glides the pointer towards (x limited to 0...319, y to 14...199), speeding up and braking.
    void glideTo(std::int64_t x, std::int64_t y);
    // The centre of an active button; none for anything else.
    std::optional<ScreenPoint> buttonCenter(const std::string& name) const;

private:
    std::int64_t phaseInterval(std::int64_t duration) const;
    bool pointerDown();
    bool runPress();
    bool runRelease();
    bool pressButton();
    void buttonUp();
    void startRelease();
    bool releaseButton();
    void syncLabel(const Element& button) const;
    void updateHover();
    Element* selectableButton(std::int64_t x, std::int64_t y) const;
    Element* list(std::int64_t x, std::int64_t y) const;
    bool letterKey(std::int64_t character);
    std::vector<std::string> focusables() const;
    std::vector<std::string> focusButtons();
    std::string step(const std::vector<std::string>& names, std::int64_t delta) const;
    std::string direction(std::int64_t d, const std::vector<std::string>& names) const;
    void focusTo(const std::string& name);
    void glideStep(std::int64_t dt);
    void arrived();

private:
    std::string name_;
    Bytes palette_;
    std::optional<CAMFrame> background_;
    std::map<std::string, std::unique_ptr<Element>> elements_;
    std::vector<std::string> order_;
    GameFolder game_;
    std::map<std::int64_t, CaptionFont> fonts_;
    std::vector<CAMFrame> pointerFrames_;
    std::string pointerEntry_;
    std::string pointerCAM_ = "POINTER";
    std::optional<std::map<std::string, std::string>> texts_;  // text records by upper-case name
    std::string language_ = "E";
    std::function<std::optional<std::string>(const std::string&)> resolveVariable_;
    std::function<std::string(std::int64_t)> formatTime_;
    std::function<std::string()> currentTime_;
    Bytes greyRamp_;
    std::optional<std::uint8_t> shadowColour_;
};

}  // namespace quarvane
