#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quarvane {

// The buttons of a gamepad; their raw values are texts equal to the case names.
enum class PadButton { a, b, x, y, leftShoulder, rightShoulder, leftTrigger, rightTrigger, leftStick, rightStick, menu, options };

// Every button, in the order the tracker reports changes.
inline constexpr std::array<PadButton, 12> allPadButtons{
    PadButton::a,          PadButton::b,          PadButton::x,           PadButton::y,
    PadButton::leftShoulder, PadButton::rightShoulder, PadButton::leftTrigger, PadButton::rightTrigger,
    PadButton::leftStick,  PadButton::rightStick, PadButton::menu,        PadButton::options};

// The case name, for example "leftShoulder".
std::string_view rawValue(PadButton button);
// The label shown to the player, for example "Left Shoulder".
std::string_view title(PadButton button);
// The button whose raw value is `raw` exactly (case counts); any other text gives none.
std::optional<PadButton> padButton(std::string_view raw);

// Gamepad buttons assigned to the controls of the key bindings. The stick is not bindable: its
// direction always drives the eight movement controls. A button is bound to at most one control
// and a control has at most one button.
struct PadBindings {
    // The stored form: control id to the button's raw value.
    using PropertyList = std::map<std::string, std::string, std::less<>>;

    // The stick-direction controls in order of the stick angle, clockwise from straight up.
    static constexpr std::array<std::string_view, 8> directions{
        "forward", "forwardRight", "turnRight", "sidestepRight", "back", "sidestepLeft", "turnLeft", "forwardLeft"};
    // A stick deflection shorter than this counts as centred.
    static constexpr double deadZone = 0.35;

    // The defaults (11 buttons; the left trigger unbound).
    PadBindings();
    // Only what the list holds (not the defaults), visited in ascending order of the ids: entries
    // naming no button, no control or a stick-direction control are skipped, and a button listed
    // twice ends on the control whose id sorts last.
    explicit PadBindings(const PropertyList& propertyList);

    PropertyList propertyList() const;
    // The id of the control the button is bound to, or none.
    std::optional<std::string> control(PadButton forButton) const;
    // The control's button, or none.
    std::optional<PadButton> button(std::string_view id) const;
    // Binds the button to the control, taking it from any control that has it; no button unbinds
    // the control. Ids not in the key bindings table and stick-direction controls change nothing.
    void bind(std::optional<PadButton> button, std::string_view to);

    // The stick-direction control of a deflection (x positive to the right, y positive upward), or
    // none inside the dead zone.
    static std::optional<std::string_view> direction(double x, double y);

    friend bool operator==(const PadBindings&, const PadBindings&) = default;

    std::map<std::string, PadButton, std::less<>> buttons;

private:
    struct Empty {};
    explicit PadBindings(Empty) {}
};

// Turns the polled state of a pad into events: a button went down or up, the stick direction
// changed. No repeats and no thresholds besides the stick's dead zone.
class PadTracker {
public:
    struct Event {
        enum class Kind { button, direction };
        Kind kind;
        PadButton button = PadButton::a;  // for a button event
        bool down = false;                // for a button event
        std::optional<std::string> from;  // for a direction event: stick-direction control ids
        std::optional<std::string> to;

        static Event buttonEvent(PadButton button, bool down) { return {Kind::button, button, down, {}, {}}; }
        static Event directionEvent(std::optional<std::string> from, std::optional<std::string> to) {
            return {Kind::direction, PadButton::a, false, std::move(from), std::move(to)};
        }
        friend bool operator==(const Event&, const Event&) = default;
    };

    // The events since the last update, buttons first (in allPadButtons order), then the direction.
    std::vector<Event> update(const std::set<PadButton>& pressed, double x, double y);

private:
    std::set<PadButton> held;
    std::optional<std::string> direction;
};

}  // namespace quarvane
