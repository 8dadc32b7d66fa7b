// Reading the key bindings from the settings store, converting the old macOS key codes once.
#include <gtest/gtest.h>

#include <set>

#include "host/BindingsMigration.h"
#include "host/MacKeyCodes.h"
#include "host/MemoryStore.h"

namespace quarvane {
namespace {

using List = SettingsValue::List;
using Map = SettingsValue::Map;

// When both entries exist, the HID entry is used as it stands. Its use slot 0 gives 40, not a
// conversion of the old 49. The store is then compared whole to show that the load wrote nothing.
TEST(BindingsMigration, TheHIDEntryWins) {
    MemoryStore store;
    store.values.emplace("KeyBindingsHID", Map{{"use", List{40, -1}}});
    store.values.emplace("KeyBindings", Map{{"use", List{49, -1}}});
    const auto before = store.values;
    const KeyBindings bindings = BindingsMigration::load(store);
    EXPECT_EQ(bindings.key("use", 0), 40);
    EXPECT_EQ(store.values, before);  // nothing written
}

// With only the old entry, each old code goes through the conversion (49 to 44, 36 to 40, 76 to
// 88), and the result is written under KeyBindingsHID.
TEST(BindingsMigration, TheOldEntryIsConvertedAndWrittenBack) {
    MemoryStore store;
    const Map old{{"use", List{49, -1}}, {"pickup", List{36, 76}}};
    store.values.emplace("KeyBindings", old);
    const KeyBindings bindings = BindingsMigration::load(store);
    EXPECT_EQ(bindings.controlFor(44)->id, "use");
    EXPECT_EQ(bindings.controlFor(40)->id, "pickup");
    EXPECT_EQ(bindings.controlFor(88)->id, "pickup");

    // The written entry is the full default property list with the two converted controls laid
    // over it, so controls the old entry lacked still carry their default usages.
    Map expected;
    for (const auto& [id, usages] : KeyBindings().propertyList()) {
        List list;
        for (const std::int64_t usage : usages) list.emplace_back(usage);
        expected.emplace(id, list);
    }
    expected.at("use") = List{44, -1};
    expected.at("pickup") = List{40, 88};
    EXPECT_EQ(store.object("KeyBindingsHID"), SettingsValue(expected));
    EXPECT_EQ(store.object("KeyBindings"), SettingsValue(old));  // the old entry stays
    // The next start reads the new entry.
    EXPECT_EQ(BindingsMigration::load(store), bindings);
}

// A malformed entry is skipped as if absent. A bad HID entry falls back to converting the old
// entry, and when neither is usable the defaults apply, which is why several cases end with 44.
TEST(BindingsMigration, MalformedEntriesCountAsMissing) {
    struct Case {
        const char* name;
        std::optional<SettingsValue> hid;
        std::optional<SettingsValue> mac;
        std::optional<std::uint16_t> use;  // what `use` slot 0 ends with
    };
    // One bad value in another control (pickup) rejects the whole HID entry, so the old code 12 is
    // converted instead and gives 20.
    const std::vector<Case> cases{
        {"a text in the HID entry", Map{{"use", List{40, -1}}, {"pickup", List{"x"}}}, Map{{"use", List{12, -1}}}, 20},
        {"a text in place of a list", Map{{"use", "40"}}, std::nullopt, 44},
        {"a real number", Map{{"use", List{40.0}}}, std::nullopt, 44},
        {"not a map", List{40}, Map{{"use", List{0}}}, 4},
        {"both malformed", Map{{"use", List{true}}}, Map{{"use", List{SettingsValue(List{})}}}, 44},
        {"nothing", std::nullopt, std::nullopt, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        if (c.hid) store.values.emplace("KeyBindingsHID", *c.hid);
        if (c.mac) store.values.emplace("KeyBindings", *c.mac);
        EXPECT_EQ(BindingsMigration::load(store).key("use", 0), c.use);
    }
}

// Codes with no usage become -1 rather than being dropped, so each control keeps its slot count
// and slot positions. Here 52 has no usage and 65536 is outside the table, while an empty list
// stays empty.
TEST(BindingsMigration, OldKeyCodesToUsages) {
    const KeyBindings::PropertyList converted =
        BindingsMigration::usages({{"use", {53, 49}}, {"pickup", {52, -1}}, {"shoot", {65536, 126, 0}}, {"back", {}}});
    EXPECT_EQ(converted, (KeyBindings::PropertyList{
                             {"use", {41, 44}}, {"pickup", {-1, -1}}, {"shoot", {-1, 82, 4}}, {"back", {}}}));
    // Escape is refused by the bindings, so its slot stays empty.
    const KeyBindings bindings(converted);
    // Slot 0 holds the converted 41, which the bindings refuse, so it reads as nullopt while slot
    // 1 keeps 44.
    EXPECT_EQ(bindings.key("use", 0), std::nullopt);
    EXPECT_EQ(bindings.key("use", 1), 44);
}

// The two tables are inverses of 119 entries each. The loop checks that every code comes back from
// its usage, so no two codes share a usage. Code 52 has no usage, and usages 70 and 50 have no
// code.
TEST(BindingsMigration, MacKeyCodes) {
    EXPECT_EQ(MacKeyCodes::toUsage().size(), 119u);
    EXPECT_EQ(MacKeyCodes::toKeyCode().size(), 119u);  // every usage once
    EXPECT_EQ(MacKeyCodes::usage(0), 4);
    EXPECT_EQ(MacKeyCodes::usage(54), 231);
    EXPECT_EQ(MacKeyCodes::usage(52), std::nullopt);
    EXPECT_EQ(MacKeyCodes::keyCode(82), 126);
    EXPECT_EQ(MacKeyCodes::keyCode(70), std::nullopt);
    EXPECT_EQ(MacKeyCodes::keyCode(50), std::nullopt);
    for (const auto& [code, usage] : MacKeyCodes::toUsage()) EXPECT_EQ(MacKeyCodes::keyCode(usage), code);
}

}  // namespace
}  // namespace quarvane
