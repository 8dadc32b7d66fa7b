/*
 * Holds each control's two key slots, keyed by control id and seeded from a static table of 27
 * controls, and answers which game key code or modifier bits a pressed usage produces. Loading a
 * stored list goes through the same bind method as later edits, so each usage it places is first
 * taken from every other slot. The lookups by usage (scan, isModifier and mods) all go through
 * controlFor, which walks the table in order. MonitorKeys is a separate fixed table that maps
 * usages straight to key codes without consulting any bindings.
 */
#include "host/KeyBindings.h"

#include <algorithm>

namespace quarvane {

namespace {

using Output = KeyBindings::Control::Output;

// These build the two kinds of Output the table uses; the kind decides whether scan or mods reads
// the value.
constexpr Output scanOf(std::int64_t code) { return {Output::Kind::scan, code}; }
constexpr Output modifierOf(std::int64_t bits) { return {Output::Kind::modifier, bits}; }

// These are Escape's usage and the key code capturedScan returns for it. Escape is also in
// reserved, so bind never places it in a slot.
constexpr std::uint16_t escapeUsage = 41;
constexpr std::int64_t escapeScan = 1;

// Usage 0 and the reserved usages are refused by bind, so a stored list cannot place them either.
bool usable(std::uint16_t usage) {
    return usage != 0 &&
           std::find(KeyBindings::reserved.begin(), KeyBindings::reserved.end(), usage) == KeyBindings::reserved.end();
}

}  // namespace

const std::vector<KeyBindings::Control>& KeyBindings::controls() {
    // The table is built once on the first call and never changed, so the Control pointers that
    // control and controlFor return stay valid for the whole run.
    static const std::vector<Control> table{
        {"forward", "Walk Forward / Attack 8", "Movement", scanOf(72), {82, 96}},
        {"back", "Walk Back / Attack 2", "Movement", scanOf(80), {81, 90}},
        {"turnLeft", "Turn Left / Attack 4", "Movement", scanOf(75), {80, 92}},
        {"turnRight", "Turn Right / Attack 6", "Movement", scanOf(77), {79, 94}},
        {"forwardLeft", "Walk Forward (Home) / Attack 7", "Movement", scanOf(71), {74, 95}},
        {"forwardRight", "Walk Forward (Page Up) / Attack 9", "Movement", scanOf(73), {75, 97}},
        {"sidestepLeft", "Sidestep Left / Attack 1", "Movement", scanOf(79), {77, 89}},
        {"sidestepRight", "Sidestep Right / Attack 3", "Movement", scanOf(81), {78, 91}},
        {"run", "Run (Shift)", "Movement", modifierOf(0x0C), {225, 229}},
        {"combat", "Combat Mode On/Off", "Combat", scanOf(46), {6}},
        {"kick", "Kicks: Hold with a Direction (Ctrl)", "Combat", modifierOf(0x30), {4, 224}},
        {"punch", "Punches: Hold with a Direction (Alt)", "Combat", modifierOf(0xC0), {226, 230}},
        {"shoot", "Shoot (Keypad 5)", "Combat", scanOf(76), {56, 93}},
        {"use", "Use", "Items", scanOf(57), {44}},
        {"pickup", "Pick Up / Put Down", "Items", scanOf(28), {40, 88}},
        {"pimm", "Personal Monitor", "Monitor", scanOf(25), {19}},
        {"inventory", "Inventory", "Monitor", scanOf(23), {12}},
        {"diagnostics", "Diagnostics", "Monitor", scanOf(32), {7}},
        {"journal", "Journal", "Monitor", scanOf(36), {13}},
        {"options", "Options", "Game", scanOf(24), {18}},
        {"save", "Save", "Game", scanOf(31), {22}},
        {"load", "Load", "Game", scanOf(38), {15}},
        {"credits", "Credits", "Game", scanOf(19), {21}},
        {"exit", "Exit (with Alt)", "Game", scanOf(45), {27}},
        {"version", "Version (with Alt)", "Game", scanOf(47), {25}},
        {"gammaDown", "Darker (with Shift or Alt)", "Game", scanOf(51), {54, 86}},
        {"gammaUp", "Brighter (with Shift or Alt)", "Game", scanOf(52), {55, 87}},
    };
    return table;
}

// A linear search over the table; the first entry with the id is returned.
const KeyBindings::Control* KeyBindings::control(std::string_view id) {
    for (const Control& c : controls())
        if (c.id == id) return &c;
    return nullptr;
}

KeyBindings::KeyBindings() {
    for (const Control& c : controls()) {
        // operator[] creates the entry with both slots empty, so a control with one default keeps
        // slot 1 empty. Defaults are written directly rather than through bind, so they are not
        // checked against reserved.
        Slots& s = keys[std::string(c.id)];
        for (std::size_t i = 0; i < c.defaults.size() && i < s.size(); ++i) s[i] = c.defaults[i];
    }
}

KeyBindings::KeyBindings(const PropertyList& propertyList) : KeyBindings() {
    for (const Control& c : controls()) {
        const auto entry = propertyList.find(c.id);
        if (entry == propertyList.end()) continue;
        // Clearing first means a listed control keeps none of its defaults, even when all its
        // values are rejected. find cannot fail here because the delegated constructor made an
        // entry for every table id.
        keys.find(c.id)->second = Slots{};
        const std::vector<std::int64_t>& values = entry->second;
        for (int slot = 0; slot < slots && static_cast<std::size_t>(slot) < values.size(); ++slot) {
            const std::int64_t v = values[static_cast<std::size_t>(slot)];
            // bind also takes the usage from whichever control held it, whether by default or
            // loaded earlier in table order. For example, "use" listed as [82, -1] empties
            // forward's slot 0, so forward keeps only 96, and use gets 82 in slot 0 with slot 1
            // empty.
            if (v >= 0 && v <= 65535) bind(static_cast<std::uint16_t>(v), c.id, slot);
        }
    }
}

KeyBindings::PropertyList KeyBindings::propertyList() const {
    PropertyList list;
    for (const auto& [id, s] : keys) {
        std::vector<std::int64_t>& values = list[id];
        // Ids are written in the map's id order and empty slots as -1, which the loading
        // constructor skips because it binds only 0...65535.
        for (const std::optional<std::uint16_t>& usage : s) values.push_back(usage ? std::int64_t{*usage} : -1);
    }
    return list;
}

std::optional<std::uint16_t> KeyBindings::key(std::string_view id, int slot) const {
    const auto it = keys.find(id);
    // An unknown id or an out-of-range slot gives none before the array is indexed.
    if (it == keys.end() || slot < 0 || slot >= slots) return std::nullopt;
    return it->second[static_cast<std::size_t>(slot)];
}

void KeyBindings::bind(std::optional<std::uint16_t> usage, std::string_view to, int slot) {
    const auto target = keys.find(to);
    if (target == keys.end() || slot < 0 || slot >= slots) return;
    if (usage) {
        if (!usable(*usage)) return;
        // Every slot holding the usage is cleared, the target's own slots included, before the new
        // one is stored, so the usage ends in one slot. For example, bind(82, "forward", 1) on the
        // defaults {82, 96} first empties slot 0 and then gives {none, 82}.
        for (auto& [id, s] : keys)
            for (std::optional<std::uint16_t>& held : s)
                if (held == usage) held.reset();
    }
    // With no usage this only empties the slot and touches nothing else.
    target->second[static_cast<std::size_t>(slot)] = usage;
}

// Table order, not the id order of keys, decides which control answers when more than one holds
// the usage. Controls missing from keys are skipped.
const KeyBindings::Control* KeyBindings::controlFor(std::uint16_t usage) const {
    for (const Control& c : controls()) {
        const auto it = keys.find(c.id);
        if (it == keys.end()) continue;
        if (std::find(it->second.begin(), it->second.end(), usage) != it->second.end()) return &c;
    }
    return nullptr;
}

std::optional<std::int64_t> KeyBindings::scan(std::uint16_t usage) const {
    const Control* c = controlFor(usage);
    // A usage that is unbound, or bound to a modifier control such as run, gives none.
    if (c == nullptr || c->output.kind != Output::Kind::scan) return std::nullopt;
    return c->output.value;
}

std::optional<std::int64_t> KeyBindings::capturedScan(std::uint16_t usage) const {
    // This is checked before scan because Escape is reserved and no default holds it, so scan
    // would give none for it.
    if (usage == escapeUsage) return escapeScan;
    return scan(usage);
}

bool KeyBindings::isModifier(std::uint16_t usage) const {
    const Control* c = controlFor(usage);
    return c != nullptr && c->output.kind == Output::Kind::modifier;
}

std::int64_t KeyBindings::mods(const std::set<std::uint16_t>& held) const {
    std::int64_t mask = 0;
    for (const std::uint16_t usage : held) {
        const Control* c = controlFor(usage);
        // The bits of each held modifier control are ORed together; scan controls and unbound
        // usages add nothing. For example, holding 225 (run) and 224 (kick) gives 0x0C | 0x30 =
        // 0x3C.
        if (c != nullptr && c->output.kind == Output::Kind::modifier) mask |= c->output.value;
    }
    return mask;
}

const std::map<std::uint16_t, std::int64_t>& MonitorKeys::table() {
    // The lambda builds the table once, on the first call. emplace leaves an existing key alone,
    // and the letter and digit usages all fall outside the keys listed here, so none of those keys
    // is overwritten.
    static const std::map<std::uint16_t, std::int64_t> keys = [] {
        std::map<std::uint16_t, std::int64_t> t{
            {43, 15}, {40, 28}, {88, 28}, {44, 57}, {41, 1},  {80, 75}, {79, 77}, {81, 80},
            {82, 72}, {74, 71}, {77, 79}, {75, 73}, {78, 81}, {93, 76}, {95, 71}, {96, 72},
            {97, 73}, {92, 75}, {94, 77}, {89, 79}, {90, 80}, {91, 81},
        };
        // The letters in the rows of the PC keyboard, whose make codes run along each row.
        constexpr std::pair<std::string_view, std::int64_t> rows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
        // Each letter's usage is 4 plus its place in the alphabet, and its code counts up from the
        // row's first code. S, second in its row, is usage 4 + 18 = 22 and code 30 + 1 = 31.
        for (const auto& [letters, first] : rows)
            for (std::size_t i = 0; i < letters.size(); ++i)
                t.emplace(static_cast<std::uint16_t>(4 + (letters[i] - 'A')), first + static_cast<std::int64_t>(i));
        // Digits 1 to 9 and 0: usages 30 to 39, make codes 2 to 11.
        for (std::uint16_t d = 0; d < 10; ++d) t.emplace(static_cast<std::uint16_t>(30 + d), 2 + d);
        return t;
    }();
    return keys;
}

std::optional<std::int64_t> MonitorKeys::scan(std::uint16_t forUsage) {
    const auto it = table().find(forUsage);
    // A usage that is not in the table gives none.
    if (it == table().end()) return std::nullopt;
    return it->second;
}

}  // namespace quarvane
