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
#include "formats/GameFolder.h"
#include "formats/Framebuffer.h"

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
// This is the screen's model as the world uses it: loading, the elements and their lists, the
// pointer position, presses reported to the scripts by `poll`, scale bars. What the screen does not
// do yet: the pointer shape and its press animation (`update`, `mouseDown`, `mouseUp`), keys and
// focus (`keyEvent`, `keyCode`, `pollHeld`), hover highlighting, element texts and states
// (`defineText`, `defineButton`), text expansion, re-localising shown lists, and all drawing and
// text layout; those operations keep their arguments and answer false or none.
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

    // One named picture of the screen file. Every lookup answers the same object.
    struct Element {
        explicit Element(std::string name, std::vector<CAMFrame> frames);
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;

        const std::string name;  // upper case
        const std::vector<CAMFrame> frames;  // frame 0 included
        bool active = false;  // shown and usable
        std::int64_t frame = 0;  // frame number (or control value) shown
        std::optional<std::string> sourceName;  // the text record a list is built from
        std::vector<Entry> source;  // that record's entries
        std::vector<Entry> entries;  // what the list shows, in display order
        std::vector<std::optional<std::int64_t>> entryTimes;  // one per shown entry
        std::vector<std::string> items;  // item keys of an inventory list, parallel to `entries`
        std::map<std::int64_t, std::int64_t> scale;  // scale-bar percentage by frame index
        std::int64_t selected = 0;  // selected list entry
        std::int64_t top = 0;  // first visible list row
        bool selectable = false;  // rows can be chosen with the pointer (inventory lists)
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

    // An item of the player's inventory as makeInventory takes it.
    struct InventoryItem {
        std::string name;
        std::string type;
        std::string key;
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

    // The language letter of the screen's texts ("E", "G" or "F"). Another letter drops the loaded
    // text records, so the next look-up reads the new language's archive.
    const std::string& language() const { return language_; }
    void setLanguage(std::string code);

    // --- Fields the world and the options menu read and write ---
    bool readableText = false;  // larger caption text
    bool inputEnabled = true;   // pointer and keys are taken
    std::optional<ScreenPoint> mouseWarp;  // where the host should move the system pointer
    ScreenPoint pointer{160, 100};
    std::int64_t pointerFrame = 1;
    std::int64_t pointerState = 0;  // 0 idle; a press animation otherwise
    std::optional<Glide> glide;  // a pointer glide in progress
    std::optional<std::pair<std::string, std::string>> viewport;  // (element, camera)
    // Renders a camera's picture for the viewport; installed by the world.
    std::function<std::optional<Framebuffer>(const std::string&)> viewportFrame;
    std::set<std::int64_t> keysDown;  // DOS scan codes now held
    std::string pressed;   // control reported as pressed
    std::string released;  // control reported as released
    std::int64_t repeatState = 0;  // 0 no button event sent yet, 1 sent, 2 repeating
    bool clickPending = false;  // a button event is owed after a press and release between polls
    std::string highlightPending;  // element name or list key to report as highlighted

    // --- Elements ---
    // The element whose name equals `name` upper-cased; null when there is none.
    Element* element(const std::string& name) const;
    // The text record `name` (upper-cased) of the screen's language: "MONITORS/TEXT.FLX" for "E",
    // else "MONITORS/" + language + "TEXT.FLX", read on first use; none when the record or a
    // readable archive is missing.
    std::optional<std::string> textRecords(const std::string& name);
    // The entries of a text record: each "[" key "]" followed by its text, up to the next line
    // that begins with "[". Keys are trimmed and upper-cased, texts trimmed.
    static std::vector<Entry> entries(const std::string& text);

    // Every element inactive, at frame 0, its shown entries, times, items and scale cleared,
    // selection and scrolling at 0, not selectable; no highlight pending and no viewport.
    void hideAll();
    // The element becomes active; its scale entry at `index` becomes `percent` limited to 0...100.
    void setScale(const std::string& name, std::int64_t percent, std::int64_t index);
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
    // Removes every shown entry of the key; "*" clears the list, "*+" + key clears it and adds that key.
    void removeEntry(const std::string& name, const std::string& key);
    // 43 ("+") and 45 ("-") move the selection by one entry and report the new entry's key as
    // highlighted; the row scroll codes (200, 201, 208, 209) need the screen's fonts and do
    // nothing yet.
    void scrollList(const std::string& name, std::int64_t code);
    // The item key at the selected row of an inventory list; none otherwise.
    std::optional<std::string> selectedItem(const std::string& name) const;
    // In every element, item keys equal to `from` become `to`.
    void renameItemKey(const std::string& from, const std::string& to);

    // --- Pointer and events ---
    // The next event for the polling script, first match: a pending highlight (wait 0), a pending
    // click ("_BUTTON", wait 1), a release ("_RELEASED", wait 0), the pause before repeating
    // (none, wait 10), a repeat ("_REPEAT", wait 1), a new press ("_BUTTON", wait 1); else none.
    ScreenPoll poll();
    // Puts the pointer at x limited to 0...319 and y to 14...199 (the top rows are never
    // reached), only while input is enabled and no press animation runs.
    void pointerMove(std::int64_t x, std::int64_t y);
    // While input is enabled, reports "ESCAPE" as pressed.
    void rightClick();

    // --- Not done yet (see the class comment) ---
    void update() {}
    bool keyEvent(std::int64_t key, std::optional<std::int64_t> scan, bool force);
    std::optional<std::int64_t> keyCode(std::int64_t scan, bool shift) const;
    void pollHeld() {}
    bool mouseDown() { return false; }
    void mouseUp() {}
    void setPointer(const std::string& name);
    void defineText(const std::string& name, const std::string& text, std::int64_t state);
    void defineButton(const std::string& name, const std::string& text, std::int64_t state, std::int64_t mode);
    void setVariableResolver(std::function<std::optional<std::string>(const std::string&)> resolve,
                             std::function<std::string(std::int64_t)> formatTime,
                             std::function<std::string()> currentTime);

private:
    std::string name_;
    GameFolder game_;
    Bytes palette_;
    std::optional<CAMFrame> background_;
    std::map<std::string, std::unique_ptr<Element>> elements_;
    std::vector<std::string> order_;
    std::string language_ = "E";
    std::optional<std::map<std::string, std::string>> texts_;  // text records by upper-case name
};

}  // namespace quarvane
