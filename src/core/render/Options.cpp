// The options menu's state, opening and closing, input, the controls of a page with their focus
// and highlight, and the menu strings.
#include "render/Options.h"

#include <algorithm>

#include "formats/Latin1Case.h"
// The one type of world/ the menu reads: the plain settings record, which itself depends on
// nothing above formats/ and audio/.
#include "game/Settings.h"

namespace quarvane {

namespace {

// Stripped from upper-cased names in activate, so "OK_BUTTON" and "OK" act alike.
constexpr std::string_view buttonSuffix = "_BUTTON";

ScreenPoint onScreen(std::int64_t x, std::int64_t y) {
    // The pointer is kept inside 0–319 by 14–199, so it can never enter the top 14 rows.
    return {std::clamp<std::int64_t>(x, 0, 319), std::clamp<std::int64_t>(y, 14, 199)};
}

// Space plus bytes 9 to 13 (tab through carriage return), matching ASCII \s.
bool asciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ASCII \w: letters, digits and underscore.
bool asciiWord(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The part of a menu string for a language: after the first "/" + language, else after the first
// "/E", else (a value beginning with '/') after its first two characters, else all of it; cut at
// the next '/'.
std::string_view languagePart(std::string_view value, const std::string& language) {
    std::size_t from = 0;
    if (const std::size_t at = value.find("/" + language); at != std::string_view::npos)
        from = at + 1 + language.size();
    else if (const std::size_t english = value.find("/E"); english != std::string_view::npos)
        from = english + 2;
    else if (value.starts_with('/'))
        from = std::min<std::size_t>(2, value.size());
    const std::string_view part = value.substr(from);
    // For example, "/EYes/FOui" gives "Oui" for language "F" and "Yes" for language "G".
    return part.substr(0, part.find('/'));
}

// Trims only spaces and tabs at both ends, and a value that is all blanks gives an empty view.
std::string_view trimmedBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// These controls use looks 3 and 4 as their own resting and highlighted looks, as unhighlight and
// highlight show.
const std::set<std::string, std::less<>> Options::toggles{"SFXX", "MSCX", "SBTX"};

// Maps asset codes to the names the page handlers test. For example, "SFPX_BUTTON" is upper-cased,
// loses the suffix and becomes "SFX+".
const std::map<std::string, std::string, std::less<>> Options::aliases{
    {"EZYX", "EASY"},   {"MEDX", "MEDIUM"}, {"HRDX", "HARD"},    {"AOKX", "OK"},     {"ACAX", "CANCEL"},
    {"LCAX", "CANCEL"}, {"YESX", "YES"},    {"NOOX", "NO"},      {"SFPX", "SFX+"},   {"SFMX", "SFX-"},
    {"MSPX", "MUSIC+"}, {"MSMX", "MUSIC-"}, {"CRDX", "CREDITS"}, {"AUDX", "AUDIO"},  {"LODX", "LOAD"},
    {"SAVX", "SAVE"},   {"GMAX", "GAMMA"},  {"RETX", "RETURN"},  {"EXTX", "EXIT"},   {"GMPX", "GAMMA+"},
    {"GMMX", "GAMMA-"}, {"SFXX", "SFX"},    {"MSCX", "MUSIC"},   {"SBTX", "SUBTITLES"}, {"LLFX", "LEFT"},
    {"LRTX", "RIGHT"},  {"LOKX", "OK"},     {"LNWX", "NEW"},     {"DETX", "DETAIL"},
};

std::shared_ptr<Options> Options::make(const GameFolder& game, std::int64_t difficultyLevel,
                                       std::shared_ptr<Settings> settings, ApplyAudio applyAudio,
                                       ApplyGamma applyGamma, SlotUsed slotUsed) {
    // weak_from_this is empty until a shared_ptr owns the object, so the hooks must be installed
    // here after construction and not in the constructor.
    auto menu = std::make_shared<Options>(Key(), game, difficultyLevel, std::move(settings), std::move(applyAudio),
                                          std::move(applyGamma), std::move(slotUsed));
    menu->installHooks();
    return menu;
}

// Members initialise in declaration order, so language, sfx, music, gamma and subtitles read
// settings only after it is filled, and saved reads sfx and music. The settings pointer must not
// be null.
Options::Options(Key, const GameFolder& game, std::int64_t difficultyLevel, std::shared_ptr<Settings> settings_,
                 ApplyAudio applyAudio_, ApplyGamma applyGamma_, SlotUsed slotUsed_)
    : monitor("OPTS", game),
      slotUsed(std::move(slotUsed_)),
      difficultyChoice(std::clamp<std::int64_t>(difficultyLevel, 0, 2)),
      settings(std::move(settings_)),
      language(settings->language),
      sfx(settings->sound),
      music(settings->music),
      gamma(settings->gamma),
      saved{sfx, music},
      subtitles(settings->subtitles),
      applyAudio(std::move(applyAudio_)),
      applyGamma(std::move(applyGamma_)) {
    monitor.setLanguage(language);
    monitor.translucentKinds = {'X'};
    strings = pimmStrings(game, language);
    try {
        creditsFont.emplace(game.read("DATA/1.FNT"));
    } catch (const std::exception&) {
        // The credits roll without text; the rest of the menu works.
        creditsFont.reset();
    }
    if (const std::optional<std::string> record = monitor.textRecords("CREDITS")) {
        Bytes bytes;
        // Each decoded scalar keeps only its low byte. U+00E9 stays 0xE9, while scalars above
        // U+00FF lose their high bits.
        for (const char32_t c : decodeUtf8(*record)) bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        creditsLines = creditsLinesFrom(bytes);
    }
}

void Options::installHooks() {
    // The callbacks belong to monitor, a member of this object, so strong captures would keep the
    // menu alive forever. Once the menu is gone each callback does nothing and reports false or an
    // empty list.
    const std::weak_ptr<Options> self = weak_from_this();
    monitor.pressAction = [self] {
        const auto menu = self.lock();
        if (!menu) return false;
        // Records the control under the pointer at press time, and releaseControl activates it
        // only if the same control is still there.
        menu->pressedControl = menu->closed ? std::nullopt : menu->control(menu->monitor.pointer);
        return menu->pressedControl.has_value();
    };
    monitor.releaseAction = [self] {
        const auto menu = self.lock();
        return menu && menu->releaseControl();
    };
    monitor.buttonsProvider = [self] {
        std::vector<std::string> names;
        const auto menu = self.lock();
        if (!menu) return names;
        // Names come out in the order of controls, and inactive or missing elements are skipped.
        for (const Control& c : menu->controls)
            if (const MonitorScreen::Element* e = menu->monitor.element(c.asset); e && e->active) names.push_back(c.asset);
        return names;
    };
    monitor.hoverOverride = [self] {
        if (const auto menu = self.lock()) menu->hover();
    };
}

// --- Opening and closing ---

std::optional<std::string> Options::open(std::int64_t request) {
    // Resets the state of the previous opening. The first page is chosen by bit priority:
    // defaultFlag, load, save, credits, audio, the difficulty bits, exit, then main. A request
    // with both load and save shows the load page. Whatever action the chosen page setup records
    // is returned.
    flags = request;
    closed = false;
    lastAction.reset();
    hovered.reset();
    creditsMode = (request & credits) != 0;
    resumed = false;
    if (request & defaultFlag)
        main();
    else if (request & load)
        slots("load");
    else if (request & save)
        slots("save");
    else if (request & credits)
        creditsScreen();
    else if (request & audio)
        audioScreen();
    else if (request & (level | test | newGame | difficulty))
        difficultyScreen();
    else if (request & exit)
        confirm(0, "exit");
    else
        main();
    return lastAction;
}

std::optional<std::string> Options::leave(const std::string& action) {
    // With defaultFlag the menu returns to main instead of closing, and with mustReload it asks
    // the exit question. In either case the action is still reported.
    if (flags & defaultFlag)
        main();
    else if (flags & mustReload)
        confirm(0, "exit");
    else
        closed = true;
    lastAction = action;
    return action;
}

std::optional<std::string> Options::close(std::string action) {
    // lastAction is left to activate, which stores this returned action.
    closed = true;
    return action;
}

// For example, "se3x_button" becomes "SE3X", finds no alias and turns into "SLOT3". The alias
// lookup runs first, so an aliased code never reaches the SLOT rule.
std::optional<std::string> Options::activate(const std::string& name) {
    std::string n = latin1UpperCased(name);
    if (n.ends_with(buttonSuffix)) n.resize(n.size() - buttonSuffix.size());
    if (const auto alias = aliases.find(n); alias != aliases.end()) n = alias->second;
    if (n.size() == 4 && n.starts_with("SE") && n[2] >= '0' && n[2] <= '9' && n[3] == 'X') n = std::string("SLOT") + n[2];
    lastAction.reset();
    // While closed or with no page shown, nothing is dispatched, and a page name with no handler
    // yields no action.
    if (closed || !screen) return std::nullopt;
    const std::string page = *screen;
    std::optional<std::string> action;
    if (page == "main")
        action = onMain(n);
    else if (page == "load" || page == "save")
        action = onSlots(n);
    else if (page == "confirm")
        action = onConfirm(n);
    else if (page == "audio")
        action = onAudio(n);
    else if (page == "gamma")
        action = onGamma(n);
    else if (page == "difficulty")
        action = onDifficulty(n);
    else if (page == "credits")
        action = onCredits(n);
    if (action) lastAction = action;
    return action;
}

// --- Input ---

std::optional<std::string> Options::escape() {
    // escaping is true only for the duration of this activation, so handlers can tell Escape apart
    // from a click.
    escaping = true;
    // With no page shown, the comparison is false and "CANCEL" is sent.
    const std::optional<std::string> action = activate(screen == "main" ? "RETURN" : "CANCEL");
    escaping = false;
    return action;
}

std::optional<std::string> Options::key(const std::string& name) {
    if (!monitor.inputEnabled) return std::nullopt;
    // Escape is the only key handled, and it is ignored while the credits lock it out.
    if (screen == "credits" && creditsLockout) return std::nullopt;
    if (latin1UpperCased(name) != "ESCAPE") return std::nullopt;
    if (flags & mustReload) {
        // The game must be reloaded: Escape only goes between the main page and the exit question.
        if (screen == "confirm")
            main();
        else
            confirm(0, "exit");
        return std::nullopt;
    }
    return escape();
}

std::optional<std::string> Options::rightClick() {
    if (closed || !monitor.inputEnabled) return std::nullopt;
    // Unlike key, this path does not apply the mustReload rule.
    return escape();
}

std::optional<std::string> Options::pointerMove(std::int64_t x, std::int64_t y) {
    if (monitor.inputEnabled) {
        monitor.mouseMoved = true;
        monitor.glide.reset();
        // The pointer follows the mouse only while pointerState is 0. The glide is dropped either
        // way once the mouse moved.
        if (monitor.pointerState == 0) {
            monitor.pointer = onScreen(x, y);
            hover();
        }
    }
    // With input disabled, the previous hover result is returned unchanged.
    return hovered;
}

std::optional<std::string> Options::click(std::int64_t x, std::int64_t y) {
    // Moving first brings hovered up to date with the click position.
    pointerMove(x, y);
    if (!hovered) return std::nullopt;
    const Control* c = controlOf(*hovered);
    return c ? activate(c->semantic) : std::nullopt;
}

std::vector<std::string> Options::update() {
    monitor.update();
    if (screen == "credits" && !closed) creditsUpdate();
    // Returns the actions queued by releases since the last call. The clear leaves the moved-from
    // vector empty for the next frame.
    std::vector<std::string> out = std::move(queued);
    queued.clear();
    return out;
}

// --- Controls, focus and highlight ---

const Options::Control* Options::controlOf(const std::string& asset) const {
    const auto found = std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.asset == asset; });
    return found == controls.end() ? nullptr : &*found;
}

std::optional<std::string> Options::control(ScreenPoint at) const {
    // The search runs backwards, so the last listed control wins where elements overlap.
    for (auto c = controls.rbegin(); c != controls.rend(); ++c) {
        const MonitorScreen::Element* e = monitor.element(c->asset);
        if (e && e->active && e->hit(at.x, at.y)) return c->asset;
    }
    return std::nullopt;
}

bool Options::releaseControl() {
    // The pending press is cleared whatever the outcome, so a release never acts twice.
    const std::optional<std::string> pressed = std::exchange(pressedControl, std::nullopt);
    if (!pressed || closed || control(monitor.pointer) != pressed) return false;
    const Control* c = controlOf(*pressed);
    if (!c) return false;
    // The activation may show another page, which replaces the controls: run it from a copy.
    const std::string semantic = c->semantic;
    const std::optional<std::string> action = activate(semantic);
    if (!action) return false;
    queued.push_back(*action);
    return true;
}

void Options::hover() {
    hovered = closed ? std::nullopt : control(monitor.pointer);
    highlight();
}

// Drops a highlighted look to its resting look: 2 becomes 1, and 4 becomes 3 for toggles or 1
// otherwise. Other non-toggle looks become 1, and a toggle keeps any other look.
void Options::unhighlight(const std::string& asset) {
    const MonitorScreen::Element* e = monitor.element(asset);
    if (!e) return;
    const bool toggle = toggles.contains(asset);
    std::int64_t look = e->frame;
    if (look == 2)
        look = 1;
    else if (look == 4)
        look = toggle ? 3 : 1;
    else if (!toggle)
        look = 1;
    monitor.setControlState(asset, look);
}

// Candidates are active controls not showing look 0 or 5. The focus is moved to the first
// candidate if it is not one, and its highlight is cleared. If the pointer is over a candidate,
// every candidate is cleared and that one alone gets look 2, or 4 for a toggle at 3 or 4.
void Options::highlight() {
    if (closed) return;
    std::vector<std::string> candidates;
    for (const Control& c : controls) {
        const MonitorScreen::Element* e = monitor.element(c.asset);
        if (e && e->active && e->frame != 0 && e->frame != 5) candidates.push_back(c.asset);
    }
    if (candidates.empty()) return;
    if (!monitor.focus || std::find(candidates.begin(), candidates.end(), *monitor.focus) == candidates.end())
        monitor.focus = candidates.front();
    unhighlight(*monitor.focus);
    const ScreenPoint p = monitor.pointer;
    const auto hit = std::find_if(candidates.begin(), candidates.end(), [&](const std::string& name) {
        const MonitorScreen::Element* e = monitor.element(name);
        return e && e->active && e->hit(p.x, p.y);
    });
    // With the pointer over no candidate, nothing stays highlighted.
    if (hit == candidates.end()) return;
    const std::string chosen = *hit;
    for (const std::string& name : candidates) unhighlight(name);
    const std::int64_t look = monitor.element(chosen)->frame;
    monitor.setControlState(chosen, toggles.contains(chosen) && (look == 3 || look == 4) ? 4 : 2);
    monitor.focus = chosen;
}

std::string Options::text(std::string_view key) const {
    const auto found = strings.find(std::string(key));
    // A missing key gives an empty label.
    return found == strings.end() ? std::string() : found->second;
}

// Look 2 requests the initial focus, which becomes look 1 once the mouse has moved or while redraw
// is set. For example, an element at x 100 with width 40 and y 50 with height 20 sends the pointer
// to (120,60).
void Options::button(const std::string& asset, std::int64_t look, std::optional<std::string_view> key) {
    MonitorScreen::Element* e = monitor.element(asset);
    if (!e) return;
    if (look == 2 && (monitor.mouseMoved || redraw)) look = 1;
    e->active = true;
    e->frame = look;
    e->state = MonitorScreen::stateFrom(look).value_or(MonitorScreen::State::normal);
    // Monitor states are one higher than these looks, and toggles are flagged with 1.
    monitor.defineButton(asset, key ? text(*key) : std::string(), look + 1, toggles.contains(asset) ? 1 : 0);
    if (look != 2) return;
    // The initial focus: the pointer jumps to it until the player moves the mouse on this screen.
    monitor.focus = asset;
    monitor.glide.reset();
    if (monitor.pointerState != 0) return;
    monitor.pointer = onScreen(e->x + e->width / 2, e->y + e->height / 2);
    monitor.mouseWarp = monitor.pointer;
}

void Options::frames(std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
        if (MonitorScreen::Element* e = monitor.element(std::string(name))) {
            e->active = true;
            e->frame = 1;
        }
}

void Options::controlsFor(std::vector<Control> pairs) {
    // Replacing the controls drops the old page's ones, and highlight then reapplies focus for the
    // new page.
    controls = std::move(pairs);
    highlight();
}

void Options::gauge(const std::string& name, std::int64_t value) {
    // Maps a value to gauge steps 1–11. For example, 45 gives 5, 99 gives 10, and -5 gives 1
    // because division truncates toward zero.
    monitor.setGauge(name, value >= 100 ? 11 : value < -9 ? 1 : value / 10 + 1);
}

// --- Menu strings ---

std::map<std::string, std::string> Options::pimmStrings(const GameFolder& game, const std::string& language) {
    // Nothing here catches a read failure.
    return pimmStrings(game.read("SCRIPT/PIMM.SCP"), language);
}

std::map<std::string, std::string> Options::pimmStrings(ByteView text, const std::string& language) {
    // A scanner, not a regular expression library: it finds the same leftmost, non-overlapping
    // matches of  < \s* (\w+) \s* = \s* " ([^"]*) "  without recursing per character.
    std::map<std::string, std::string> out;
    // After a match, scanning resumes past the closing quote. A later duplicate key overwrites an
    // earlier one, and a '<' that does not match is skipped one character at a time.
    const std::size_t n = text.size();
    const auto blanks = [&](std::size_t i) {
        while (i < n && asciiSpace(text[i])) ++i;
        return i;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] != '<') continue;
        std::size_t p = blanks(i + 1);
        const std::size_t keyStart = p;
        while (p < n && asciiWord(text[p])) ++p;
        if (p == keyStart) continue;
        const std::size_t keyEnd = p;
        p = blanks(p);
        if (p >= n || text[p] != '=') continue;
        p = blanks(p + 1);
        if (p >= n || text[p] != '"') continue;
        const std::size_t valueStart = p + 1;
        const auto close = std::find(text.begin() + static_cast<std::ptrdiff_t>(valueStart), text.end(), '"');
        // Without a closing quote here there is none further on either.
        if (close == text.end()) break;
        const std::size_t valueEnd = static_cast<std::size_t>(close - text.begin());
        const std::string key(text.begin() + static_cast<std::ptrdiff_t>(keyStart),
                              text.begin() + static_cast<std::ptrdiff_t>(keyEnd));
        const std::string value(text.begin() + static_cast<std::ptrdiff_t>(valueStart), close);
        // For example, <YES = " /EYes/FOui "> with language "F" stores "Oui", converted from
        // Latin-1 to UTF-8.
        out[key] = latin1ToUtf8(trimmedBlanks(languagePart(value, language)));
        i = valueEnd;
    }
    return out;
}

}  // namespace quarvane
