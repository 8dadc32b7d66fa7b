// The key bindings table, binding and the stored form, and the monitor screens' key table.
#include <gtest/gtest.h>

#include <set>

#include "host/KeyBindings.h"

namespace quarvane {
namespace {

using Slots = KeyBindings::Slots;
using List = std::vector<std::int64_t>;
constexpr std::optional<std::uint16_t> none;

// Builds the two-slot value of one control, so a test can compare a whole entry of `keys` at once.
Slots slots(std::optional<std::uint16_t> first, std::optional<std::uint16_t> second) { return Slots{first, second}; }

// The table holds 27 controls from forward to gammaUp with distinct ids, and lookup by id is
// exact: 'Kick' finds nothing where 'kick' finds the control.
TEST(KeyBindings, TableAndDefaults) {
    const std::vector<KeyBindings::Control>& controls = KeyBindings::controls();
    ASSERT_EQ(controls.size(), 27u);
    EXPECT_EQ(controls.front().id, "forward");
    EXPECT_EQ(controls.back().id, "gammaUp");
    std::set<std::string_view> ids;
    std::set<std::uint16_t> usages;
    std::size_t defaults = 0;
    for (const KeyBindings::Control& c : controls) {
        ids.insert(c.id);
        // Every default goes into a set and is also counted, so the set comes out smaller than the
        // count exactly when some usage is a default of two controls.
        usages.insert(c.defaults.begin(), c.defaults.end());
        defaults += c.defaults.size();
    }
    EXPECT_EQ(ids.size(), 27u);
    EXPECT_EQ(usages.size(), defaults);  // no default key serves two controls

    const KeyBindings::Control* kick = KeyBindings::control("kick");
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->title, "Kicks: Hold with a Direction (Ctrl)");
    EXPECT_EQ(kick->group, "Combat");
    EXPECT_EQ(kick->output, (KeyBindings::Control::Output{KeyBindings::Control::Output::Kind::modifier, 0x30}));
    EXPECT_EQ(KeyBindings::control("Kick"), nullptr);

    const KeyBindings bindings;
    const KeyBindings::PropertyList list = bindings.propertyList();
    EXPECT_EQ(list.size(), 27u);
    EXPECT_EQ(list.at("forward"), (List{82, 96}));
    // The stored form gives each control two numbers, slot 0 then slot 1, with -1 for an empty
    // slot, as combat's second slot shows.
    EXPECT_EQ(list.at("combat"), (List{6, -1}));
    EXPECT_EQ(bindings.key("use", 0), 44);
    // key answers nothing both for an empty slot and for an id that is not in the table.
    EXPECT_EQ(bindings.key("use", 1), std::nullopt);
    EXPECT_EQ(bindings.key("nothing", 0), std::nullopt);
    EXPECT_EQ(KeyBindings(list), bindings);
}

TEST(KeyBindings, FromPropertyList) {
    struct Case {
        const char* name;
        KeyBindings::PropertyList list;
        std::map<std::string, Slots> changed;  // the controls that differ from the defaults
    };
    // Controls missing from a list keep their defaults. A listed usage is taken from any control
    // that held it, and a refused value leaves its slot empty rather than at the default. When two
    // listed controls name one usage, the later in table order keeps it, so gammaUp, the last
    // control, beats kick.
    const std::vector<Case> cases{
        {"a key moves to the later control", {{"use", {40, -1}}}, {{"use", slots(40, none)}, {"pickup", slots(none, 88)}}},
        {"escape is refused", {{"forward", {41, 26}}}, {{"forward", slots(none, 26)}}},
        {"an empty list clears", {{"back", {}}}, {{"back", slots(none, none)}}},
        {"a short list leaves slot 1 empty, extra values are ignored", {{"shoot", {93}}, {"combat", {9, 10, 11}}},
         {{"shoot", slots(93, none)}, {"combat", slots(9, 10)}}},
        {"usage 0, caps lock, GUI keys and values out of range are refused",
         {{"use", {0, 57}}, {"pimm", {227, 231}}, {"inventory", {65536, -5}}},
         {{"use", slots(none, none)}, {"pimm", slots(none, none)}, {"inventory", slots(none, none)}}},
        {"the later control in table order wins", {{"gammaUp", {4, -1}}, {"kick", {4, 224}}},
         {{"gammaUp", slots(4, none)}, {"kick", slots(none, 224)}}},
        {"unknown ids are ignored", {{"jump", {44, 44}}}, {}},
    };
    const KeyBindings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyBindings bindings(c.list);
        std::map<std::string, Slots> changed;
        // Only controls that differ from a freshly built default are collected, so each case names
        // just what it changed.
        for (const auto& [id, slots] : bindings.keys)
            if (slots != defaults.keys.at(id)) changed.emplace(id, slots);
        EXPECT_EQ(changed, c.changed);
    }
}

TEST(KeyBindings, Bind) {
    KeyBindings bindings;
    // Usage 82 is forward's default in slot 0. Binding it to back's slot 1 empties forward's slot
    // 0 and leaves back's slot 0 at 81.
    bindings.bind(82, "back", 1);
    EXPECT_EQ(bindings.keys.at("forward"), slots(none, 96));
    EXPECT_EQ(bindings.keys.at("back"), slots(81, 82));
    EXPECT_EQ(bindings.controlFor(90), nullptr);

    bindings.bind(82, "back", 0);  // within the same control
    // Moving it to slot 0 of the same control empties slot 1, and 81, which slot 0 held, is
    // dropped.
    EXPECT_EQ(bindings.keys.at("back"), slots(82, none));

    bindings.bind(std::nullopt, "combat", 0);
    EXPECT_EQ(bindings.propertyList().at("combat"), (List{-1, -1}));

    // Each call below is refused and must change nothing: slots 2 and -1 are out of range, 0, caps
    // lock (57) and escape (41) cannot be bound, and jump is not a control.
    const KeyBindings before = bindings;
    bindings.bind(6, "combat", 2);
    bindings.bind(6, "combat", -1);
    bindings.bind(0, "combat", 0);
    bindings.bind(57, "combat", 0);
    bindings.bind(41, "combat", 0);
    bindings.bind(6, "jump", 0);
    bindings.bind(std::nullopt, "jump", 0);
    EXPECT_EQ(bindings, before);
}

TEST(KeyBindings, Lookups) {
    KeyBindings bindings;
    EXPECT_EQ(bindings.controlFor(225)->id, "run");
    // scan answers for a usage bound to an ordinary control, and gives nothing for one bound to a
    // modifier control or for escape. capturedScan still gives codes for escape and for 27.
    EXPECT_EQ(bindings.scan(82), 72);
    EXPECT_EQ(bindings.scan(225), std::nullopt);  // a modifier control
    EXPECT_EQ(bindings.scan(41), std::nullopt);
    EXPECT_EQ(bindings.capturedScan(41), 1);
    EXPECT_EQ(bindings.capturedScan(27), 45);
    EXPECT_EQ(bindings.capturedScan(20), std::nullopt);
    EXPECT_TRUE(bindings.isModifier(224));
    EXPECT_FALSE(bindings.isModifier(82));
    EXPECT_FALSE(bindings.isModifier(20));

    // mods takes the held usages and builds a bit pattern from the modifier controls among them.
    // Usages of ordinary controls such as 82, and values such as 300, add nothing.
    EXPECT_EQ(bindings.mods({225, 226}), 0xCC);
    EXPECT_EQ(bindings.mods({225, 229, 82, 4}), 0x3C);
    EXPECT_EQ(bindings.mods({20, 41, 300}), 0);

    // Two controls holding one usage cannot be built; the first in table order answers anyway.
    bindings.keys.at("gammaUp")[1] = 225;
    EXPECT_EQ(bindings.controlFor(225)->id, "run");
}

TEST(KeyBindings, MonitorKeys) {
    const std::map<std::uint16_t, std::int64_t>& table = MonitorKeys::table();
    // MonitorKeys is a fixed table of 58 usages with their codes, not tied to any bindings. scan
    // gives nothing for a usage outside it, such as 58, 56 and 225.
    EXPECT_EQ(table.size(), 58u);
    struct Case {
        std::uint16_t usage;
        std::optional<std::int64_t> code;
    };
    for (const Case c : {Case{20, 16}, Case{58, {}}, Case{26, 17}, Case{19, 25}, Case{4, 30}, Case{15, 38}, Case{29, 44},
                         Case{16, 50}, Case{30, 2}, Case{38, 10}, Case{39, 11}, Case{41, 1}, Case{88, 28}, Case{44, 57},
                         Case{91, 81}, Case{225, {}}, Case{56, {}}}) {
        SCOPED_TRACE(c.usage);
        EXPECT_EQ(MonitorKeys::scan(c.usage), c.code);
    }
}

}  // namespace
}  // namespace quarvane
