#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarvane {

// What one key press means to the player character (Keys::action gives it). Made only through the
// named constructors below, so two actions are equal exactly when they are the same case with equal
// payloads: a text for motion, oneshot and pimm, a step for gamma, nothing for the others.
class KeyAction {
public:
    // In declaration order.
    enum class Kind { motion, oneshot, pimm, gamma, use, combatToggle, pickup, options, credits, save, load, exit, version };

    static KeyAction motion(std::string name) { return KeyAction(Kind::motion, std::move(name), 0); }
    static KeyAction oneshot(std::string name) { return KeyAction(Kind::oneshot, std::move(name), 0); }
    static KeyAction pimm(std::string page) { return KeyAction(Kind::pimm, std::move(page), 0); }
    static KeyAction gamma(std::int64_t step) { return KeyAction(Kind::gamma, {}, step); }
    static KeyAction use() { return KeyAction(Kind::use); }
    static KeyAction combatToggle() { return KeyAction(Kind::combatToggle); }
    static KeyAction pickup() { return KeyAction(Kind::pickup); }
    static KeyAction options() { return KeyAction(Kind::options); }
    static KeyAction credits() { return KeyAction(Kind::credits); }
    static KeyAction save() { return KeyAction(Kind::save); }
    static KeyAction load() { return KeyAction(Kind::load); }
    static KeyAction exit() { return KeyAction(Kind::exit); }
    static KeyAction version() { return KeyAction(Kind::version); }

    Kind kind() const { return kind_; }
    // The motion name of motion and oneshot, the page of pimm (may be empty); empty otherwise.
    const std::string& text() const { return text_; }
    // The step of gamma; 0 otherwise.
    std::int64_t step() const { return step_; }

    // The word of the key log: "motion", "oneshot", "pimm", "gamma", "use", "combat_toggle",
    // "pickup", "options", "credits", "save", "load", "exit", "version".
    std::string name() const;
    // The payload as text: the name or page, the step in decimal; none for the cases without one.
    std::optional<std::string> detail() const;

    bool operator==(const KeyAction&) const = default;

private:
    explicit KeyAction(Kind kind, std::string text = {}, std::int64_t step = 0)
        : kind_(kind), text_(std::move(text)), step_(step) {}

    Kind kind_;
    std::string text_;
    std::int64_t step_;
};

}  // namespace quarvane
