/*
 * Turns navigation Actions into moves between the three pages and into assignments on the
 * SettingsScreenHost, which holds every setting. The screen itself keeps only the page, cursor,
 * scroll top, key slot, a pending capture and a one-line message. handle lets a pending capture
 * take the input first, then applies cursor moves and back, and passes left, right, activate and
 * clear to the current page's action method. A capture started there ends in captureKey or
 * capturePad, which change a copy of the host's bindings and store it back through the host. The
 * keys and controller pages list their controls and then two more rows, reset and back.
 */
#include "host/SettingsScreen.h"

#include <algorithm>

namespace quarvane {

namespace {

// True for the stick directions in PadBindings::directions, which the controller page leaves out.
bool isDirection(std::string_view id) {
    return std::find(PadBindings::directions.begin(), PadBindings::directions.end(), id) != PadBindings::directions.end();
}

// The position of a value in a cycle (0 when it is not there), moved one step forward or back.
template <typename T, std::size_t N>
T stepped(const std::array<T, N>& cycle, const T& value, int step) {
    const auto it = std::find(cycle.begin(), cycle.end(), value);
    const int at = it == cycle.end() ? 0 : static_cast<int>(it - cycle.begin());
    const int n = static_cast<int>(N);
    // Adding n before the modulo keeps a backward step non-negative: with 3 entries, a step of -1
    // from index 0 gives (0 - 1 + 3) % 3 = 2, the last entry.
    return cycle[static_cast<std::size_t>((at + step + n) % n)];
}

std::string onOff(bool on) { return on ? "On" : "Off"; }

}  // namespace

std::string_view SettingsScreen::rawValue(MainRow row) {
    switch (row) {
    case MainRow::fullScreen: return "Full Screen";
    case MainRow::aspect: return "Aspect Ratio";
    case MainRow::music: return "Music";
    case MainRow::mute: return "Mute";
    case MainRow::language: return "Language";
    case MainRow::readableText: return "Readable Text";
    case MainRow::art: return "High-Resolution Art";
    case MainRow::keyboard: return "Keyboard Controls\u2026";
    case MainRow::controller: return "Controller\u2026";
    case MainRow::done: return "Done";
    }
    // Reached only for a value outside the enumerators, since every MainRow case returns.
    return "";
}

std::optional<std::string_view> SettingsScreen::languageName(std::string_view code) {
    if (code == "E") return "English";
    if (code == "G") return "Deutsch";
    if (code == "F") return "Fran\u00e7ais";
    // For any other code, mainValue shows the raw code instead.
    return std::nullopt;
}

const std::vector<const KeyBindings::Control*>& SettingsScreen::padControls() {
    // Built once on first use; it holds pointers into the list KeyBindings::controls() returns,
    // which stay valid only while that list is not moved or resized.
    static const std::vector<const KeyBindings::Control*> table = [] {
        std::vector<const KeyBindings::Control*> list;
        for (const KeyBindings::Control& c : KeyBindings::controls())
            if (!isDirection(c.id)) list.push_back(&c);
        return list;
    }();
    return table;
}

SettingsScreen::SettingsScreen(std::unique_ptr<SettingsScreenHost> host, std::set<std::uint16_t> shellKeys)
    : host(std::move(host)), shellKeys(std::move(shellKeys)) {}

std::vector<SettingsScreen::MainRow> SettingsScreen::mainRows() const {
    std::vector<MainRow> rows;
    // A host that keeps the default artScale (no value) gets nine rows, with no art row.
    const bool art = host->artScale().has_value();
    for (MainRow row : allMainRows)
        if (row != MainRow::art || art) rows.push_back(row);
    return rows;
}

int SettingsScreen::rowCount() const {
    switch (page) {
    case Page::main: return static_cast<int>(mainRows().size());
    // The two extra rows are Reset to Defaults and Back; control() gives null for both.
    case Page::keys: return static_cast<int>(KeyBindings::controls().size()) + 2;
    case Page::pad: return static_cast<int>(padControls().size()) + 2;
    }
    return 0;
}

const KeyBindings::Control* SettingsScreen::control(int at) const {
    if (at < 0) return nullptr;
    const auto i = static_cast<std::size_t>(at);
    if (page == Page::keys) return i < KeyBindings::controls().size() ? &KeyBindings::controls()[i] : nullptr;
    if (page == Page::pad) return i < padControls().size() ? padControls()[i] : nullptr;
    return nullptr;
}

int SettingsScreen::mainIndex(MainRow row) const {
    const std::vector<MainRow> rows = mainRows();
    const auto it = std::find(rows.begin(), rows.end(), row);
    // A row that is not shown, such as the art row without art, gives 0, the first row.
    return it == rows.end() ? 0 : static_cast<int>(it - rows.begin());
}

// The message is cleared and ensureVisible runs only after the page is set, so rowCount counts the
// new page's rows.
void SettingsScreen::go(Page to, int row) {
    page = to;
    cursor = row;
    top = 0;
    slot = 0;
    message.reset();
    ensureVisible();
}

void SettingsScreen::ensureVisible() {
    if (cursor < top) top = cursor;
    // With capacity 12, cursor 15 and top 0, top becomes 15 - 12 + 1 = 4, showing rows 4 to 15.
    if (cursor >= top + capacity) top = cursor - capacity + 1;
    // The clamp keeps the last screen full; max(0, …) covers a page with fewer rows than capacity.
    top = std::clamp(top, 0, std::max(0, rowCount() - capacity));
}

void SettingsScreen::open() {
    isOpen = true;
    capturing.reset();
    go(Page::main, 0);
}

void SettingsScreen::close() {
    isOpen = false;
    capturing.reset();
    message.reset();
}

void SettingsScreen::handle(Action action) {
    if (!isOpen) return;
    // Cleared on every input, even during a capture, so a refusal stays on screen only until the
    // next action.
    message.reset();
    if (capturing && capturing->kind == Capture::Kind::pad) {
        // The A button binds rather than acts, and clearing has no meaning here; any other input
        // (a direction, B) gives up.
        if (action != Action::activate && action != Action::clear) capturing.reset();
        return;
    }
    // During a key capture only back cancels; the key itself arrives through captureKey.
    if (capturing) {
        if (action == Action::back) capturing.reset();
        return;
    }
    // count is at least 2 on every page (the main page has at least nine rows, the others add
    // two), so the modulo below never divides by zero.
    const int count = rowCount();
    switch (action) {
    case Action::up:
        // Adding count before subtracting wraps: cursor 0 of 10 rows goes to 9.
        cursor = (cursor + count - 1) % count;
        ensureVisible();
        return;
    case Action::down:
        cursor = (cursor + 1) % count;
        ensureVisible();
        return;
    case Action::back:
        if (page == Page::keys) go(Page::main, mainIndex(MainRow::keyboard));
        else if (page == Page::pad) go(Page::main, mainIndex(MainRow::controller));
        else close();
        return;
    default: break;
    }
    switch (page) {
    case Page::main: mainAction(action); break;
    case Page::keys: keysAction(action); break;
    case Page::pad: padAction(action); break;
    }
}

void SettingsScreen::mainAction(Action action) {
    const std::vector<MainRow> rows = mainRows();
    if (cursor < 0 || cursor >= static_cast<int>(rows.size()) || action == Action::clear) return;
    // Only left steps backwards; right and activate both step forward, so Enter also cycles a row.
    const int step = action == Action::left ? -1 : 1;
    SettingsScreenHost& h = *host;
    switch (rows[static_cast<std::size_t>(cursor)]) {
    // The on/off rows flip on left, right or activate alike.
    case MainRow::fullScreen: h.setFullScreen(!h.fullScreen()); break;
    case MainRow::aspect: h.setCorrectAspect(!h.correctAspect()); break;
    case MainRow::mute: h.setMuted(!h.muted()); break;
    case MainRow::readableText: h.setReadableText(!h.readableText()); break;
    case MainRow::music: h.setMusic(stepped(musicCycle, h.music(), step)); break;
    case MainRow::language: {
        // A copy, so the string_view given to stepped stays valid. An unknown code counts as index
        // 0, so it steps to "G" (forward) or "F" (back).
        const std::string code = h.language();
        h.setLanguage(std::string(stepped(languages, std::string_view(code), step)));
        break;
    }
    case MainRow::art:
        // Activate while art builds stops the build instead of stepping; left and right still
        // step.
        if (action == Action::activate && h.artBuilding()) {
            h.stopArtBuild();
            break;
        }
        // From scale 2, forward gives 4, and forward from 4 wraps to 0.
        h.setArtScale(stepped(artCycle, h.artScale().value_or(0), step));
        break;
    case MainRow::keyboard:
        if (action == Action::activate) go(Page::keys, 0);
        break;
    case MainRow::controller:
        if (action == Action::activate) go(Page::pad, 0);
        break;
    case MainRow::done:
        if (action == Action::activate) close();
        break;
    }
}

void SettingsScreen::keysAction(Action action) {
    const KeyBindings::Control* c = control(cursor);
    if (!c) {
        // The two extra rows act only on activate: the one before last resets, the last goes back.
        if (action != Action::activate) return;
        if (cursor == rowCount() - 2) host->setKeyBindings(KeyBindings());
        else handle(Action::back);
        return;
    }
    switch (action) {
    // Clamped to the two slots, 0 and 1, without wrapping.
    case Action::left: slot = std::max(0, slot - 1); break;
    case Action::right: slot = std::min(1, slot + 1); break;
    // render shows "..." in this slot until captureKey binds or the capture is cancelled.
    case Action::activate: capturing = Capture::key(std::string(c->id), slot); break;
    case Action::clear: {
        KeyBindings bindings = host->keyBindings();
        // Binding no key empties the slot.
        bindings.bind(std::nullopt, c->id, slot);
        host->setKeyBindings(bindings);
        break;
    }
    default: break;
    }
}

void SettingsScreen::padAction(Action action) {
    const KeyBindings::Control* c = control(cursor);
    if (!c) {
        if (action != Action::activate) return;
        if (cursor == rowCount() - 2) host->setPadBindings(PadBindings());
        else handle(Action::back);
        return;
    }
    if (action == Action::activate) {
        capturing = Capture::pad(std::string(c->id));
    } else if (action == Action::left || action == Action::clear) {
        PadBindings bindings = host->padBindings();
        bindings.bind(std::nullopt, c->id);  // leaves stick directions and unknown ids alone
        host->setPadBindings(bindings);
    }
}

void SettingsScreen::captureKey(std::uint16_t usage) {
    if (!capturing || capturing->kind != Capture::Kind::key) return;
    constexpr std::uint16_t escape = 41;
    // Escape always cancels, so it can never be bound.
    if (usage == escape) {
        capturing.reset();
        message.reset();
        return;
    }
    const auto& reserved = KeyBindings::reserved;
    // A refused key leaves the capture waiting and shows refusedKey on the prompt line.
    if (usage == 0 || std::find(reserved.begin(), reserved.end(), usage) != reserved.end() || shellKeys.contains(usage)) {
        message = std::string(refusedKey);
        return;
    }
    KeyBindings bindings = host->keyBindings();
    // Changes the copy; only the host's setter stores it.
    bindings.bind(usage, capturing->control, capturing->slot);
    host->setKeyBindings(bindings);
    capturing.reset();
    message.reset();
}

void SettingsScreen::capturePad(PadButton button) {
    if (!capturing || capturing->kind != Capture::Kind::pad) return;
    PadBindings bindings = host->padBindings();
    // bind takes the button from any control that has it first, so each button stays on one control.
    bindings.bind(button, capturing->control);
    host->setPadBindings(bindings);
    capturing.reset();
    message.reset();
}

std::optional<std::string> SettingsScreen::mainValue(int row) const {
    const std::vector<MainRow> rows = mainRows();
    // row indexes the current mainRows, so with the art row hidden, row 6 is Keyboard Controls.
    if (row < 0 || row >= static_cast<int>(rows.size())) return std::nullopt;
    const SettingsScreenHost& h = *host;
    switch (rows[static_cast<std::size_t>(row)]) {
    case MainRow::fullScreen: return onOff(h.fullScreen());
    case MainRow::aspect: return h.correctAspect() ? "4:3" : "Square Pixels";
    case MainRow::music: {
        const auto music = h.music();
        if (!music) return "Off";
        return *music == MusicArrangement::generalMIDI ? "General MIDI" : "FM Music";
    }
    case MainRow::mute: return onOff(h.muted());
    case MainRow::language: {
        const std::string code = h.language();
        const auto name = languageName(code);
        return name ? std::string(*name) : code;
    }
    case MainRow::readableText: return onOff(h.readableText());
    case MainRow::art: {
        const auto scale = h.artScale();
        // Absent or 0 shows "Off"; scale 2 while building shows "2x, building".
        if (!scale || *scale == 0) return "Off";
        return std::to_string(*scale) + "x" + (h.artBuilding() ? ", building" : "");
    }
    case MainRow::keyboard:
    case MainRow::controller:
    // The rows that open a page or close the screen have no value.
    case MainRow::done: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace quarvane
