// What the scripts define on a monitor screen: element texts, states and frames, lists and their
// scrolling, scale bars, the viewport and the pointer shape.
#include <algorithm>

#include "formats/CAMFile.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "render/MonitorScreen.h"

namespace quarvane {

namespace {

// Script state numbers: 0 is normal, v the state v - 1 limited to 0...5.
MonitorScreen::State scriptState(std::int64_t number) {
    // Script state 0 is normal; any other number is clamped to 1...6 and lowered by one before
    // lookup. So 3 asks stateFrom for 2, 9 asks for 5, and -4 asks for 0.
    if (number == 0) return MonitorScreen::State::normal;
    return *MonitorScreen::stateFrom(std::clamp<std::int64_t>(number, 1, 6) - 1);
}

// Empties only what the list shows: rows, their times, item keys, selection and scroll. The
// element's source rows stay, so addEntry and makeInventory can fill the list again from them.
void clearList(MonitorScreen::Element& e) {
    e.entries.clear();
    e.entryTimes.clear();
    e.items.clear();
    e.selected = 0;
    e.top = 0;
}

// Searches the element's source rows, not the shown ones, and returns the first exact key match.
// The pointer points into e.source, so it stays valid only until defineList replaces that source.
const MonitorScreen::Entry* firstOf(const MonitorScreen::Element& e, const std::string& key) {
    for (const MonitorScreen::Entry& entry : e.source)
        if (entry.key == key) return &entry;
    return nullptr;
}

}  // namespace

// An empty name means POINTER, and a trailing ".CAM" is cut, so "arrow.cam" becomes ARROW.
// pointerCAM_ is set before any loading, so the high-resolution pack key uses the name even when
// loading fails.
void MonitorScreen::setPointer(const std::string& name) {
    std::string c = name.empty() ? "POINTER" : latin1UpperCased(name);
    if (c.ends_with(".CAM")) c.resize(c.size() - 4);
    pointerCAM_ = c;
    // Frames from an earlier pointer are dropped first, so a rejected or unreadable name leaves no
    // pointer at all.
    pointerFrames_.clear();
    pointerEntry_.clear();
    // As for screens, a pointer name is one file name of MONITORS.
    if (c.find('/') != std::string::npos) return;
    try {
        // Only the file's first image supplies pointer frames. Its upper-cased name becomes the
        // entry part of the pack key built in render.
        const CAMFile file(game_.read("MONITORS/" + c + ".CAM"));
        if (file.images.empty()) return;
        pointerFrames_ = file.frames(file.images.front());
        pointerEntry_ = latin1UpperCased(file.images.front().name);
    } catch (const std::exception&) {
        // No pointer frames: no pointer is drawn and presses act at once.
        pointerFrames_.clear();
        pointerEntry_.clear();
    }
}

// Rewrites every item key equal to `from` in every element's list. The shown rows and their keys
// are left as they were.
void MonitorScreen::renameItemKey(const std::string& from, const std::string& to) {
    for (auto& [key, e] : elements_) std::replace(e->items.begin(), e->items.end(), from, to);
}

// Resets what scripts set on every element, but keeps its style, frames, source rows, gauge flag
// and mode. Hover, the pending highlight and the viewport go too.
void MonitorScreen::hideAll() {
    for (auto& [key, e] : elements_) {
        e->active = false;
        e->frame = 0;
        e->text.clear();
        e->raw.reset();
        e->state = State::normal;
        clearList(*e);
        e->scale.clear();
        e->selectable = false;
    }
    hovered.reset();
    highlightPending.clear();
    viewport.reset();
}

// The gauge flag makes the pictures pass stack frames 1...frame instead of drawing one frame.
// Neither setFrame nor hideAll clears the flag.
void MonitorScreen::setGauge(const std::string& name, std::int64_t frame) {
    Element* e = element(name);
    if (!e) return;
    e->active = true;
    e->frame = frame;
    e->gauge = true;
}

// Unknown element names are ignored. A frame outside the element's frames is accepted here and
// simply draws nothing.
void MonitorScreen::setFrame(const std::string& name, std::int64_t frame) {
    Element* e = element(name);
    if (!e) return;
    e->active = true;
    e->frame = frame;
}

// The drawn text is the language-resolved one. The script's raw text is kept next to it in `raw`.
void MonitorScreen::defineText(const std::string& name, const std::string& text, std::int64_t state) {
    Element* e = element(name);
    if (!e) return;
    e->state = scriptState(state);
    e->active = true;
    e->text = languageText(text, language_);
    e->raw = text;
}

// An empty text keeps the button's previous text. A label, if the button has one, copies the state
// and text and is shown unless the button is invisible.
void MonitorScreen::defineButton(const std::string& name, const std::string& text, std::int64_t state,
                                 std::int64_t mode) {
    Element* e = element(name);
    if (!e) return;
    e->state = scriptState(state);
    e->active = true;
    e->mode = mode;
    if (!text.empty()) {
        e->text = languageText(text, language_);
        e->raw = text;
    }
    if (Element* l = label(*e)) {
        l->active = e->state != State::invisible;
        l->state = e->state;
        l->text = e->text;
    }
}

// Rows with an empty key come first, in source order and without a time. Then each wanted key
// appends its matching rows with the time at the same index. For keys {"A", "*b"} and times {5},
// the first A row gets time 5 and every B row gets no time.
void MonitorScreen::defineList(const std::string& name, const std::string& record, const std::vector<std::string>& keys,
                               const std::vector<std::int64_t>& times) {
    Element* e = element(name);
    if (!e) return;
    e->active = true;
    e->sourceName = record;
    // A missing record gives the rows of an empty text.
    e->source = entries(textRecords(record).value_or(""));
    clearList(*e);
    // A list defined from a record is not an inventory. Only makeInventory turns selection on.
    e->selectable = false;
    for (const Entry& entry : e->source) {
        if (!entry.key.empty()) continue;
        e->entries.push_back(entry);
        e->entryTimes.emplace_back();
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::optional<std::int64_t> time = i < times.size() ? std::optional(times[i]) : std::nullopt;
        const bool every = keys[i].starts_with("*");
        const std::string wanted = latin1UpperCased(every ? keys[i].substr(1) : keys[i]);
        for (const Entry& entry : e->source) {
            if (entry.key != wanted) continue;
            e->entries.push_back(entry);
            e->entryTimes.push_back(time);
            if (!every) break;
        }
    }
}

// Each item shows the first source row keyed by its name, or else by its type. Items with neither
// are skipped, so `items` stays index-parallel with `entries`. The source rows come from an
// earlier defineList.
void MonitorScreen::makeInventory(const std::string& name, const std::vector<InventoryItem>& items) {
    Element* e = element(name);
    if (!e) return;
    clearList(*e);
    e->selectable = true;
    for (const InventoryItem& item : items) {
        const Entry* shown = firstOf(*e, latin1UpperCased(item.name));
        if (!shown) shown = firstOf(*e, latin1UpperCased(item.type));
        if (!shown) continue;
        e->entries.push_back(*shown);
        e->entryTimes.emplace_back();
        e->items.push_back(item.key);
    }
    // The first row's key is queued for highlighting. Nothing is queued for an empty list or an
    // empty first key.
    if (!e->entries.empty() && !e->entries.front().key.empty()) highlightPending = e->entries.front().key;
}

// Appends the first source row with the key. It gets no time and adds nothing to the item keys.
void MonitorScreen::addEntry(const std::string& name, const std::string& key) {
    Element* e = element(name);
    if (!e) return;
    const Entry* entry = firstOf(*e, latin1UpperCased(key));
    if (!entry) return;
    e->entries.push_back(*entry);
    e->entryTimes.emplace_back();
}

// "*" clears the list, and "*+K" clears it and then adds K. Any other key removes every shown row
// with that key. Example: keys [A, B, A], items [i0, i1, i2], selected 2; removing A leaves [B]
// and [i1], with selected 0.
void MonitorScreen::removeEntry(const std::string& name, const std::string& key) {
    Element* e = element(name);
    if (!e) return;
    const std::string k = latin1UpperCased(key);
    if (k.starts_with("*")) {
        clearList(*e);
        if (k.starts_with("*+")) addEntry(name, k.substr(2));
        return;
    }
    // An inventory list drops the item keys of the removed rows too, so that the selection goes on
    // naming the item shown; lists without item keys keep theirs (none) unchanged.
    const bool keyed = !e->items.empty();
    std::vector<Entry> entries;
    std::vector<std::optional<std::int64_t>> times;
    std::vector<std::string> items;
    for (std::size_t i = 0; i < e->entries.size(); ++i) {
        const bool removed = e->entries[i].key == k;
        if (keyed && i < e->items.size() && !removed) items.push_back(e->items[i]);
        if (removed) continue;
        entries.push_back(e->entries[i]);
        // Rows beyond the recorded times get no time.
        times.push_back(i < e->entryTimes.size() ? e->entryTimes[i] : std::nullopt);
    }
    if (keyed) {
        // Item keys past the shown entries (never made by makeInventory) stay.
        for (std::size_t i = e->entries.size(); i < e->items.size(); ++i) items.push_back(e->items[i]);
        e->items = std::move(items);
    }
    e->entries = std::move(entries);
    e->entryTimes = std::move(times);
    // Keeps the selection on a remaining row: at most the last index, or 0 for an empty list. A
    // negative selection is left unchanged.
    e->selected = std::min(e->selected, std::max<std::int64_t>(static_cast<std::int64_t>(e->entries.size()) - 1, 0));
}

// Codes 43 and 45 move the selection by one row and queue the new row for highlighting. Codes 200,
// 201, 208 and 209 move the first row shown. Any other code, and any empty list, does nothing.
void MonitorScreen::scrollList(const std::string& name, std::int64_t code) {
    Element* e = element(name);
    if (!e || e->entries.empty()) return;
    if (code == 43 || code == 45) {
        const std::int64_t last = static_cast<std::int64_t>(e->entries.size()) - 1;
        // `selected` is a public field: the step may not overflow whatever it holds.
        std::int64_t n = code == 43 ? (e->selected < last ? e->selected + 1 : last) : (e->selected > 0 ? e->selected - 1 : -1);
        // A negative result means the selection was at 0 or below. At exactly 0 nothing happens; a
        // negative selection snaps to 0.
        if (n < 0) {
            if (e->selected == 0) return;
            n = 0;
        }
        n = std::min(n, last);
        // No move means no new highlight request.
        if (n == e->selected) return;
        e->selected = n;
        highlightPending = e->entries[static_cast<std::size_t>(n)].key;
        return;
    }
    if (code != 200 && code != 208 && code != 201 && code != 209) return;
    if (!e->style) return;
    const CaptionFont* f = font(e->style->font);
    if (!f) return;
    std::int64_t step = 1;
    // 201 and 209 move by a page: the visible rows minus one, at least 1. For height 60 and a font
    // 8 high that is 60 / 8 - 1 = 6. 200 and 201 move toward the top.
    if ((code == 201 || code == 209) && f->height >= 2) step = std::max<std::int64_t>(e->height / f->height - 1, 1);
    if (code == 200 || code == 201) step = -step;
    // Only the lower bound 0 is kept here. drawList clamps a top past the last row to the row
    // count.
    e->top = std::max<std::int64_t>(satAdd(e->top, step), 0);
}

void MonitorScreen::setScale(const std::string& name, std::int64_t percent, std::int64_t index) {
    Element* e = element(name);
    if (!e) return;
    e->active = true;
    // Each index names one bar frame, and its percent is kept within 0...100.
    e->scale[index] = std::clamp<std::int64_t>(percent, 0, 100);
}

void MonitorScreen::defineViewport(const std::string& name, const std::string& camera) {
    Element* e = element(name);
    if (!e) return;
    e->active = true;
    // A screen has a single viewport; a later definition replaces the element name and the
    // upper-cased camera.
    viewport = std::make_pair(e->name, latin1UpperCased(camera));
}

void MonitorScreen::setVariableResolver(std::function<std::optional<std::string>(const std::string&)> resolve,
                                        std::function<std::string(std::int64_t)> formatTime,
                                        std::function<std::string()> currentTime) {
    resolveVariable_ = std::move(resolve);
    formatTime_ = std::move(formatTime);
    currentTime_ = std::move(currentTime);
}

std::optional<std::string> MonitorScreen::selectedItem(const std::string& name) const {
    const Element* e = element(name);
    // An element with no item keys, such as a non-inventory list, has no selected item.
    if (!e || e->selected < 0 || e->selected >= static_cast<std::int64_t>(e->items.size())) return std::nullopt;
    return e->items[static_cast<std::size_t>(e->selected)];
}

std::int64_t MonitorScreen::selectedIndex(const std::string& name) const {
    const Element* e = element(name);
    // An unknown element reads as index 0.
    return e ? e->selected : 0;
}

// The value serves both as the frame and as the state, with unknown states read as normal. A label
// follows the state only while it is active.
void MonitorScreen::setControlState(const std::string& name, std::int64_t value) {
    Element* e = element(name);
    if (!e) return;
    e->frame = value;
    e->state = stateFrom(value).value_or(State::normal);
    if (Element* l = label(*e); l && l->active) l->state = e->state;
}

}  // namespace quarvane
