// The screen pointer: its press animation, hover highlighting and the events the scripts poll.
#include <algorithm>
#include <utility>

#include "formats/Latin1Case.h"
#include "render/MonitorScreen.h"

namespace quarvane {

namespace {

using State = MonitorScreen::State;

bool isSelected(State state) { return state == State::selected || state == State::selectedHighlight; }

}  // namespace

// A phase of `duration` clock units advances one frame every duration / N units, rounded. A
// pointer shape changed during a press may leave fewer than two frames: the phase then lasts the
// whole duration rather than dividing by zero.
std::int64_t MonitorScreen::phaseInterval(std::int64_t duration) const {
    const auto frames = static_cast<std::int64_t>(pointerFrames_.size());
    return (frames / 2 + duration) / std::max<std::int64_t>(frames, 1);
}

void MonitorScreen::syncLabel(const Element& button) const {
    Element* l = label(button);
    if (l && l->active) l->state = button.state;
}

MonitorScreen::Element* MonitorScreen::selectableButton(std::int64_t x, std::int64_t y) const {
    for (auto name = order_.rbegin(); name != order_.rend(); ++name) {
        Element* e = element(*name);
        if (e && e->kind == 'B' && e->active && e->state != State::disabled && e->hit(x, y)) return e;
    }
    return nullptr;
}

MonitorScreen::Element* MonitorScreen::list(std::int64_t x, std::int64_t y) const {
    for (auto name = order_.rbegin(); name != order_.rend(); ++name) {
        Element* e = element(*name);
        if (e && e->kind == 'T' && e->active && e->selectable && x >= e->x && x - e->x < e->width && y >= e->y &&
            y - e->y < e->height)
            return e;
    }
    return nullptr;
}

void MonitorScreen::updateHover() {
    if (hoverOverride) {
        const std::function<void()> hook = hoverOverride;
        hook();
        return;
    }
    Element* under = selectableButton(pointer.x, pointer.y);
    const std::optional<std::string> now = under ? std::optional<std::string>(under->name) : std::nullopt;
    if (now == hovered) return;
    if (hovered) {
        if (Element* old = element(*hovered)) {
            if (old->state == State::highlight || old->state == State::selectedHighlight) {
                old->state = old->state == State::highlight ? State::normal : State::selected;
                syncLabel(*old);
            }
        }
    }
    hovered = now;
    if (!under) return;
    Element& e = *under;
    focus = now;
    highlightPending = *now;
    if (e.state == State::normal) e.state = State::highlight;
    else if (e.state == State::selected) e.state = State::selectedHighlight;
    syncLabel(e);
}

void MonitorScreen::pollHeld() {
    if (heldKey == 0 || keysDown.contains(heldKey)) return;
    if (heldKey == 28) {
        // Wait until the press animation shows, so that a quick tap still plays it. A pointer of
        // fewer than two frames never leaves frame 1: there the press ends as soon as the key is up.
        if (pointerFrame <= 1 && pointerFrames_.size() >= 2) return;
        heldKey = 0;
        mouseUp();
        return;
    }
    released = "ESCAPE";
    heldKey = 0;
}

void MonitorScreen::pointerMove(std::int64_t x, std::int64_t y) {
    pollHeld();
    if (!inputEnabled) return;
    glide.reset();
    if (pointerState != 0) return;
    pointer = {std::clamp<std::int64_t>(x, 0, 319), std::clamp<std::int64_t>(y, 14, 199)};
    updateHover();
}

bool MonitorScreen::mouseDown() {
    pollHeld();
    return inputEnabled && pointerDown();
}

// The hooks may replace themselves: each runs from a copy.
bool MonitorScreen::runPress() {
    if (!pressAction) return pressButton();
    const std::function<bool()> hook = pressAction;
    return hook();
}

bool MonitorScreen::runRelease() {
    if (!releaseAction) return releaseButton();
    const std::function<bool()> hook = releaseAction;
    return hook();
}

bool MonitorScreen::pointerDown() {
    const auto frames = static_cast<std::int64_t>(pointerFrames_.size());
    if (frames < 2) return runPress();
    if (pointerFrame <= 0 || pointerState != 0) return false;
    if (pointerFrame == frames - 1) return runPress();
    pointerFrame = 1;
    pointerState = 1;
    pointerStart = pointerClock;
    pointerInterval = phaseInterval(pointerPressTime.press);
    inputEnabled = false;
    return selectableButton(pointer.x, pointer.y) != nullptr;
}

bool MonitorScreen::pressButton() {
    if (const Element* rows = list(pointer.x, pointer.y); rows && rows->style) {
        if (const CaptionFont* f = font(rows->style->font)) {
            Element& e = *element(rows->name);
            const std::int64_t row =
                e.top + (pointer.y - e.y) / std::max<std::int64_t>(static_cast<std::int64_t>(f->height) + 1, 1);
            if (row >= 0 && row < static_cast<std::int64_t>(e.entries.size()) && row != e.selected) {
                e.selected = row;
                highlightPending = e.entries[static_cast<std::size_t>(row)].key;
            }
            return false;
        }
    }
    const Element* b = selectableButton(pointer.x, pointer.y);
    if (!b) return false;
    captured = b->name;
    press(b->name);
    return true;
}

void MonitorScreen::press(const std::string& name) {
    Element* e = element(name);
    if (!e || e->kind != 'B' || !e->active) return;
    if (e->state == State::highlight || e->state == State::selectedHighlight) hovered.reset();
    e->state = e->mode != 0 && isSelected(e->state) ? State::normal : State::selected;
    syncLabel(*e);
    pressed = e->name;
    repeatState = 0;
}

void MonitorScreen::mouseUp() {
    pollHeld();
    buttonUp();
}

// Taken even while input is disabled: a release during the press animation waits for its end.
// A pointer shape of fewer than two frames set during a press still lets that press's animation
// end with its release, so that input comes back.
void MonitorScreen::buttonUp() {
    const bool animating = pointerState != 0 || pointerFrame > 1;
    if (pointerFrames_.size() < 2 && !animating) {
        runRelease();
        return;
    }
    if (pointerFrame <= 0) return;
    if (pointerState == 0) startRelease();
    else releasePending = true;
}

void MonitorScreen::startRelease() {
    inputEnabled = true;
    // The system pointer moved on during the animation; the host puts it back on the screen pointer.
    mouseWarp = pointer;
    runRelease();
    releasePending = false;
    pointerState = -1;
    pointerStart = pointerClock;
    pointerInterval = phaseInterval(pointerPressTime.release);
}

bool MonitorScreen::releaseButton() {
    const std::optional<std::string> c = std::exchange(captured, std::nullopt);
    Element* e = c ? element(*c) : nullptr;
    if (!e) return false;
    if (e->mode == 0 && isSelected(e->state)) {
        e->state = State::normal;
        syncLabel(*e);
    }
    released = *c;
    if (!pressed.empty() && repeatState == 0) clickPending = true;
    return true;
}

void MonitorScreen::rightClick() {
    pollHeld();
    if (!inputEnabled) return;
    pressed = "ESCAPE";
    repeatState = 0;
}

void MonitorScreen::key(const std::string& name) {
    if (!inputEnabled) return;
    pressed = latin1UpperCased(name);
    repeatState = 0;
}

void MonitorScreen::update() {
    pointerClock += 2;
    gliding = glide && pointer != glide->target;
    if (gliding) glideStep(4);
    const auto frames = static_cast<std::int64_t>(pointerFrames_.size());
    if (pointerState == 1) {
        // At or past the last frame: a pointer shape changed during the press may have fewer frames.
        if (pointerFrame >= frames - 1) {
            if (!gliding) runPress();
            pointerState = 2;
            pointerStart = pointerClock;
            pointerInterval = phaseInterval(pointerPressTime.hold);
        } else if (pointerClock - pointerStart >= pointerInterval) {
            pointerStart = pointerClock;
            ++pointerFrame;
        }
    }
    if (pointerState == 2) {
        if (pointerClock - pointerStart < pointerInterval) return;
        pointerState = 0;
        if (!releasePending) return;  // idle on the last frame until the button goes up
        startRelease();
        // The release shows its first step at once.
        if (pointerFrame > 1) --pointerFrame;
        else pointerState = 0;
        return;
    }
    if (pointerState == -1) {
        if (pointerFrame <= 1) pointerState = 0;
        else if (pointerClock - pointerStart >= pointerInterval) {
            pointerStart = pointerClock;
            --pointerFrame;
        }
    }
}

ScreenPoll MonitorScreen::poll() {
    if (!highlightPending.empty()) {
        ScreenPoll out{highlightPending + "_HIGHLIGHT", 0};
        highlightPending.clear();
        return out;
    }
    if (clickPending) {
        clickPending = false;
        repeatState = 1;
        return {pressed + "_BUTTON", 1};
    }
    if (!released.empty()) {
        ScreenPoll out{released + "_RELEASED", 0};
        released.clear();
        pressed.clear();
        repeatState = 0;
        return out;
    }
    if (repeatState == 1) {
        repeatState = 2;
        return {std::nullopt, 10};
    }
    if (repeatState >= 2) return {pressed + "_REPEAT", 1};
    if (!pressed.empty()) {
        repeatState = 1;
        return {pressed + "_BUTTON", 1};
    }
    return {std::nullopt, 0};
}

}  // namespace quarvane
