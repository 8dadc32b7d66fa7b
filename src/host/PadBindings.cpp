/*
 * Maps gamepad buttons to control ids of the key bindings, and turns stick deflections and polled
 * button sets into events. The button name table is indexed by the enum's value, so its rows
 * follow the enum's order. bind and the loading constructor both go through takeButton, so neither
 * leaves a button on a second control. PadTracker keeps the last polled buttons and stick
 * direction between updates and reports only what changed.
 */
#include "host/PadBindings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/KeyBindings.h"

namespace quarvane {

namespace {

struct ButtonNames {
    std::string_view raw;
    std::string_view title;
};

// Row i belongs to the PadButton whose value is i, because rawValue and title index this array
// directly.
constexpr std::array<ButtonNames, 12> buttonNames{{
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"leftShoulder", "Left Shoulder"},
    {"rightShoulder", "Right Shoulder"},
    {"leftTrigger", "Left Trigger"},
    {"rightTrigger", "Right Trigger"},
    {"leftStick", "Left Stick Press"},
    {"rightStick", "Right Stick Press"},
    {"menu", "Menu"},
    {"options", "Options"},
}};

bool isDirection(std::string_view id) {
    return std::find(PadBindings::directions.begin(), PadBindings::directions.end(), id) != PadBindings::directions.end();
}

// An id must be in the key bindings table and must not be one of the eight stick directions, which
// the stick alone drives.
bool bindable(std::string_view id) { return KeyBindings::control(id) != nullptr && !isDirection(id); }

void takeButton(std::map<std::string, PadButton, std::less<>>& buttons, PadButton button) {
    // This removes every entry holding the button, leaving it free for a new control.
    std::erase_if(buttons, [button](const auto& entry) { return entry.second == button; });
}

}  // namespace

std::string_view rawValue(PadButton button) { return buttonNames[static_cast<std::size_t>(button)].raw; }

std::string_view title(PadButton button) { return buttonNames[static_cast<std::size_t>(button)].title; }

std::optional<PadButton> padButton(std::string_view raw) {
    // A linear search in allPadButtons order. The match is exact, so "A" gives none.
    for (const PadButton button : allPadButtons)
        if (rawValue(button) == raw) return button;
    return std::nullopt;
}

PadBindings::PadBindings()
    : buttons{{"use", PadButton::a},           {"pickup", PadButton::b},         {"shoot", PadButton::x},
              {"combat", PadButton::y},        {"kick", PadButton::leftShoulder}, {"punch", PadButton::rightShoulder},
              {"run", PadButton::rightTrigger}, {"options", PadButton::menu},     {"pimm", PadButton::options},
              {"inventory", PadButton::leftStick}, {"diagnostics", PadButton::rightStick}} {}

PadBindings::PadBindings(const PropertyList& propertyList) : PadBindings(Empty{}) {
    // The map is ordered by id, so a button listed twice ends on the id that sorts last.
    for (const auto& [id, raw] : propertyList) {
        const std::optional<PadButton> button = padButton(raw);
        if (!button || !bindable(id)) continue;
        // For example, {"kick": "a", "use": "a"} first gives kick the A button, then use takes it,
        // leaving only use bound.
        takeButton(buttons, *button);
        buttons[id] = *button;
    }
}

PadBindings::PropertyList PadBindings::propertyList() const {
    PropertyList list;
    for (const auto& [id, button] : buttons) list.emplace(id, std::string(rawValue(button)));
    return list;
}

std::optional<std::string> PadBindings::control(PadButton forButton) const {
    // This returns the first id in map order that holds the button; bind and loading leave a
    // button on only one control.
    for (const auto& [id, button] : buttons)
        if (button == forButton) return id;
    return std::nullopt;
}

std::optional<PadButton> PadBindings::button(std::string_view id) const {
    const auto it = buttons.find(id);
    if (it == buttons.end()) return std::nullopt;
    return it->second;
}

void PadBindings::bind(std::optional<PadButton> button, std::string_view to) {
    if (!bindable(to)) return;
    if (!button) {
        if (const auto it = buttons.find(to); it != buttons.end()) buttons.erase(it);
        return;
    }
    takeButton(buttons, *button);
    // insert_or_assign also replaces the control's old button, so the control keeps one button.
    buttons.insert_or_assign(std::string(to), *button);
}

std::optional<std::string_view> PadBindings::direction(double x, double y) {
    // Written so that a deflection that is not a number also counts as centred.
    if (!(std::sqrt(x * x + y * y) >= deadZone)) return std::nullopt;
    // atan2 takes x first, so the angle runs clockwise from straight up, matching the order of
    // directions; dividing by 45 counts eighths of a turn. For example, (1, 1) gives 45 degrees,
    // which is 1 eighth and so forwardRight. (-1, 0) gives -90 degrees, which is -2 eighths and
    // folds to 6, turnLeft.
    const double eighths = std::atan2(x, y) * 180.0 / std::numbers::pi / 45.0;
    // Halves go away from zero. The angle of an exact half (22.5 degrees) comes out of atan2 a
    // hair either side of it, so a quotient within 1e-9 of a half counts as that half.
    const auto step = static_cast<long long>(std::round(eighths + std::copysign(1e-9, eighths)));
    // The low three bits fold -1 to 7, -4 to 4 and 4 to 4.
    return directions[static_cast<std::size_t>(step & 7)];
}

std::vector<PadTracker::Event> PadTracker::update(const std::set<PadButton>& pressed, double x, double y) {
    std::vector<Event> events;
    for (const PadButton button : allPadButtons) {
        const bool down = pressed.contains(button);
        // A button found in both sets, or in neither, makes no event.
        if (down != held.contains(button)) events.push_back(Event::buttonEvent(button, down));
    }
    const std::optional<std::string_view> now = PadBindings::direction(x, y);
    std::optional<std::string> next;
    if (now) next = std::string(*now);
    // from is the direction before this update and to is the one now; entering or leaving the dead
    // zone puts none on that side.
    if (next != direction) events.push_back(Event::directionEvent(direction, next));
    // The state is saved only after the comparison, so the first update reports every pressed
    // button as going down.
    held = pressed;
    direction = std::move(next);
    return events;
}

}  // namespace quarvane
