// Working a screen from the keyboard: key codes, the focus among the buttons, moving it by
// direction, and the pointer's glide to the focused button.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "formats/IntMath.h"
#include "render/MonitorScreen.h"

namespace quarvane {

namespace {

// Directions, screen y growing downwards.
constexpr std::int64_t up = 0, down = 1, right = 2, left = 3, upRight = 4, downRight = 5, downLeft = 6, upLeft = 7,
                       anyDiagonal = 8;

// The directions a cursor or keypad key tries in order, and whether its fallback steps to the next
// button (else the previous one).
struct KeyTry {
    // The code keyEvent receives for the key. keyCode gives cursor and keypad keys as their scan
    // code with bit 128 set, so an entry matches scan | 128.
    std::int64_t code;
    std::array<std::int64_t, 3> dirs;
    // How many of dirs are tried, front to back; slots past it are unused.
    std::size_t count;
    // The fallback when no direction moves the focus: true steps to the next focusable button,
    // false to the previous one.
    bool next;
};

constexpr std::array<KeyTry, 9> keyTries{{
    {199, {upLeft, left, up}, 3, false},           // Home
    {200, {up, upLeft, upRight}, 3, false},        // Up
    {201, {upRight, right, up}, 3, true},          // Page Up
    {203, {left, downLeft, upLeft}, 3, false},     // Left
    {204, {anyDiagonal}, 1, false},                // keypad 5
    {205, {right, downRight, upRight}, 3, true},   // Right
    {207, {downLeft, left, down}, 3, false},       // End
    {208, {down, downLeft, downRight}, 3, true},   // Down
    {209, {downRight, right, down}, 3, true},      // Page Down
}};

// A linear search by key code that gives null for any code not in the table; keyCode also uses it
// to refuse scan codes that are no cursor or keypad key.
const KeyTry* keyTry(std::int64_t code) {
    const auto found = std::find_if(keyTries.begin(), keyTries.end(), [&](const KeyTry& k) { return k.code == code; });
    return found == keyTries.end() ? nullptr : &*found;
}

// The letter L works like keypad 5.
constexpr KeyTry letterL{0, {anyDiagonal}, 1, false};

// The characters of the scan codes of a US keyboard, from scan code 2, 16, 30 and 44.
constexpr std::array<std::pair<std::int64_t, std::string_view>, 4> asciiRows{{
    {2, "1234567890"}, {16, "qwertyuiop"}, {30, "asdfghjkl"}, {44, "zxcvbnm"}}};

// The centre is found by integer division: x 10 and width 5 give 12. A missing element yields (0,
// 0), so focusTo on an unknown name glides towards the clamped top-left corner.
ScreenPoint centreOf(const MonitorScreen::Element* e) {
    if (!e) return {0, 0};
    return {e->x + e->width / 2, e->y + e->height / 2};
}

std::int64_t sign(std::int64_t v) { return v < 0 ? -1 : 1; }

std::int64_t upperAscii(std::int64_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

// Fixed keys are checked first, then the letter rows. Scan 17 lies in the row starting at 16, at
// offset 1, giving 'w'. A scan past a row's end falls through to later rows and then to the cursor
// table: 72 | 128 = 200 (Up).
std::optional<std::int64_t> MonitorScreen::keyCode(std::int64_t scan, bool shift) {
    switch (scan) {
        case 1: return keyEscape;
        case 15: return shift ? keyBackTab : keyTab;
        case 28: return keyReturn;
        case 57: return keySpace;
        default: break;
    }
    for (const auto& [first, chars] : asciiRows)
        if (scan >= first && scan - first < static_cast<std::int64_t>(chars.size()))
            return static_cast<std::int64_t>(chars[static_cast<std::size_t>(scan - first)]);
    if (keyTry(scan | 128)) return scan | 128;
    return std::nullopt;
}

// Only active buttons qualify; arrived compares this centre with the pointer to tell that a
// shortcut glide has landed.
std::optional<ScreenPoint> MonitorScreen::buttonCenter(const std::string& name) const {
    const Element* e = element(name);
    if (!e || !e->active || e->kind != 'B') return std::nullopt;
    return centreOf(e);
}

// An installed buttonsProvider replaces this list entirely. Otherwise the list holds the active,
// non-disabled buttons in file order, which fixes both the Tab order and the tie order in
// direction.
std::vector<std::string> MonitorScreen::focusables() const {
    if (buttonsProvider) return buttonsProvider();
    std::vector<std::string> out;
    for (const std::string& name : order_) {
        const Element* e = element(name);
        if (e && e->kind == 'B' && e->active && e->state != State::disabled) out.push_back(name);
    }
    return out;
}

std::vector<std::string> MonitorScreen::focusButtons() {
    std::vector<std::string> names = focusables();
    // The focus moves to the first button when it is unset or names a button that is no longer
    // focusable; with no buttons it is left as it is.
    if (!names.empty() && (!focus || std::find(names.begin(), names.end(), *focus) == names.end())) focus = names.front();
    return names;
}

// Callers pass a non-empty list, and a focus not in the list counts as index 0. The double modulo
// wraps negative steps: with 4 names, index 0 and delta -1 give ((-1 % 4) + 4) % 4 = 3, the last
// name.
std::string MonitorScreen::step(const std::vector<std::string>& names, std::int64_t delta) const {
    const auto count = static_cast<std::int64_t>(names.size());
    const auto at = focus ? std::find(names.begin(), names.end(), *focus) : names.end();
    const std::int64_t i = at == names.end() ? 0 : at - names.begin();
    return names[static_cast<std::size_t>(((i + delta) % count + count) % count)];
}

// Up and down consider only boxes straddling the focus centre's column, and left and right only
// boxes straddling its row; each is scored by the distance along that axis. Diagonals consider
// only boxes straddling neither and are scored by Manhattan distance. The result is the focus
// itself when nothing qualifies, which keyEvent reads as a cue to try the next direction, and an
// empty string without focus.
std::string MonitorScreen::direction(std::int64_t d, const std::vector<std::string>& names) const {
    if (!focus) return "";
    const ScreenPoint c = centreOf(element(*focus));
    std::string best = *focus;
    // Only scores below this start value can win.
    std::int64_t bestScore = 32767;
    for (const std::string& name : names) {
        const Element* e = name == *focus ? nullptr : element(name);
        if (!e) continue;
        const ScreenPoint b = centreOf(e);
        // Strict: a box edge on the focus centre's column or row does not span it.
        const bool h = e->x < c.x && c.x < e->x + e->width;
        const bool v = e->y < c.y && c.y < e->y + e->height;
        // A focus centre of (100, 50) and a candidate centre of (130, 20) give 30 + 30 = 60.
        const std::int64_t distance = std::abs(b.x - c.x) + std::abs(b.y - c.y);
        std::optional<std::int64_t> score;
        switch (d) {
            case up: if (h) score = c.y - b.y; break;
            case down: if (h) score = b.y - c.y; break;
            case right: if (v) score = b.x - c.x; break;
            case left: if (v) score = c.x - b.x; break;
            // A centre on the focus's row counts as up for both up diagonals, and a centre on its
            // column counts as left for both left diagonals.
            case upRight: if (!h && !v && b.x > c.x && b.y <= c.y) score = distance; break;
            case downRight: if (!h && !v && b.x > c.x && b.y > c.y) score = distance; break;
            case downLeft: if (!h && !v && b.x <= c.x && b.y > c.y) score = distance; break;
            case upLeft: if (!h && !v && b.x <= c.x && b.y <= c.y) score = distance; break;
            case anyDiagonal: if (!h && !v) score = distance; break;
            default: break;
        }
        // Only positive scores count, so a candidate level with the focus on the scored axis is
        // skipped; the strict < keeps the earlier name on ties.
        if (score && *score > 0 && *score < bestScore) {
            best = name;
            bestScore = *score;
        }
    }
    return best;
}

void MonitorScreen::focusTo(const std::string& name) {
    focus = name;
    mouseMoved = false;  // the options menu tells keyboard from mouse by this
    const ScreenPoint c = centreOf(element(name));
    glideTo(c.x, c.y);
}

bool MonitorScreen::keyEvent(std::int64_t code, std::optional<std::int64_t> scan, bool force) {
    // Running pollHeld first ends an earlier Return or Escape press whose key is already up before
    // this key acts.
    pollHeld();
    // The scan code is recorded even when the key is then refused, so keyRelease and pollHeld see
    // the key's true state.
    if (scan) keysDown.insert(*scan);
    if (!force && !inputEnabled) return false;
    if (code == keySpace || code == keyReturn) {
        // Every keyboard press is held as Return; Space therefore ends at its key-up or any later input.
        heldKey = 28;
        // This starts the press at the pointer, animated or at once; the key counts as taken
        // whatever pointerDown returns.
        pointerDown();
        return true;
    }
    if (code == keyEscape) {
        // pollHeld reports ESCAPE as released once scan code 1 is no longer held.
        heldKey = 1;
        pressed = "ESCAPE";
        repeatState = 0;
        return false;
    }
    // This also repairs the focus before Tab or a direction key uses it.
    const std::vector<std::string> names = focusButtons();
    if (code == keyTab || code == keyBackTab) {
        if (!names.empty()) focusTo(step(names, code == keyTab ? 1 : -1));
        return true;
    }
    const KeyTry* tries = keyTry(code);
    if (!tries) {
        // Codes above 127 that are not in the table are refused. Any other character goes to the
        // shortcut letters, except L in either case, which moves like keypad 5.
        if (code > 127) return false;
        if (upperAscii(code) != 'L') return letterKey(code);
        tries = &letterL;
    }
    if (names.empty()) return true;
    // The first direction that yields a button other than the focus wins; only when all of them
    // fail does the focus step through the list.
    for (std::size_t i = 0; i < tries->count; ++i) {
        const std::string c = direction(tries->dirs[i], names);
        if (!focus || c != *focus) {
            focusTo(c);
            return true;
        }
    }
    focusTo(step(names, tries->next ? 1 : -1));
    return true;
}

void MonitorScreen::keyRelease(std::int64_t scan) {
    // Erasing first lets pollHeld end a Return or Escape press held by this key right away.
    keysDown.erase(scan);
    pollHeld();
}

// Only characters from '0' to 'z' are matched, upper-cased, against each focusable button's
// shortcut in list order, and the first match wins.
bool MonitorScreen::letterKey(std::int64_t character) {
    const std::vector<std::string> names = focusButtons();
    if (names.empty() || character < '0' || character > 'z') return false;
    const auto letter = static_cast<char32_t>(upperAscii(character));
    for (const std::string& name : names) {
        const Element* e = element(name);
        if (!e || e->shortcut != letter) continue;
        shortcut = name;
        const ScreenPoint c = centreOf(e);
        // When the button already has focus and the pointer sits on its centre, the click happens
        // now. Otherwise the shortcut stays pending, and arrived clicks once the glide lands there
        // and updateHover has focused the button.
        if (focus == name && pointer == c) {
            shortcut.reset();
            pointerDown();
            mouseUp();
        } else {
            glideTo(c.x, c.y);  // the click follows on arrival
        }
        return true;
    }
    // When no button has this letter, a pending shortcut from an earlier letter is dropped, so its
    // glide no longer clicks.
    shortcut.reset();
    return false;
}

void MonitorScreen::glideTo(std::int64_t x, std::int64_t y) {
    Glide g;
    // The target is clamped as pointerMove clamps, so it is always a position the pointer can
    // take.
    g.target = {std::clamp<std::int64_t>(x, 0, 319), std::clamp<std::int64_t>(y, 14, 199)};
    g.start = pointer;
    g.delta = {g.target.x - g.start.x, g.target.y - g.start.y};
    const std::int64_t dx = g.delta.x;
    const std::int64_t dy = g.delta.y;
    if (dx == 0) {
        // A rounding of ±50 makes the division by 100 in glideStep round half away from zero; on
        // the still axis the delta is 0, so it has no effect.
        g.rounding = {50, dy < 0 ? -50 : 50};
        g.dist = std::abs(dy);
    } else if (dy == 0) {
        g.rounding = {dx < 0 ? -50 : 50, 50};
        g.dist = std::abs(dx);
    } else {
        g.rounding = {sign(dx) * 50, sign(dy) * 50};
        // The length is the geometric mean of the sides, from a 16-bit product: a long diagonal
        // wraps to a length of 0 and the pointer jumps.
        const std::int64_t n = wrap16(std::abs(dx) * std::abs(dy));
        // k ends as the smallest integer whose square reaches n, which is the square root rounded
        // up: dx 30 and dy 40 give n 1200 and k 35.
        std::int64_t k = 0;
        while (k * k < n) ++k;
        g.dist = k;
    }
    // The pointer speeds up until t reaches half the distance, then brakes.
    g.half = g.dist / 2;
    g.t = 0;
    g.s = 0;
    // a is the braking rate and p the acceleration of the step before; a p of 2 starts the
    // speeding-up phase.
    g.a = 2;
    g.p = 2;
    glide = g;
}

// update calls this only while a glide is set and the pointer is off its target. A positive p
// speeds up until half the distance, then one step runs at 0, after which p 0 switches to braking
// by a and p stays negative. t grows by dt * s / 60, rounded: with dt 4 the first step gives s 8
// and t (32 + 30) / 60 = 1.
void MonitorScreen::glideStep(std::int64_t dt) {
    Glide& g = *glide;
    const std::int64_t acceleration = g.p == 0 ? -g.a : g.p > 0 ? (g.t < g.half ? g.p : 0) : g.p;
    g.s += acceleration * dt;
    g.t = wrap16(g.t + (dt * g.s + 30) / 60);
    // The pointer lands on the target once t reaches the distance, for a zero distance, or when
    // braking has used up the speed. Otherwise f is the percentage covered: delta.x 30 at f 50
    // gives (1500 + 50) / 100 = 15.
    if (g.t < g.dist && g.dist > 0 && (acceleration >= 0 || g.s > 0)) {
        const std::int64_t f = g.t * 100 / g.dist;
        pointer = {g.start.x + (g.delta.x * f + g.rounding.x) / 100, g.start.y + (g.delta.y * f + g.rounding.y) / 100};
    } else {
        pointer = g.target;
    }
    g.p = acceleration;
    arrived();
}

// This clicks a pending shortcut only when its button has focus and the pointer is exactly on its
// centre. The pending name is cleared before the press, and pollHeld runs between the press and
// the release.
void MonitorScreen::arrived() {
    updateHover();
    if (!shortcut || shortcut != focus || buttonCenter(*shortcut) != pointer) return;
    shortcut.reset();
    pointerDown();
    pollHeld();
    buttonUp();
}

}  // namespace quarvane
