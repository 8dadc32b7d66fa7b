/*
 * Tests a settings store kept in memory: set puts a SettingsValue under a key, or removes the key
 * when given nothing, and typed readers convert whatever is stored there. A missing key reads as
 * nothing, 0 or false, and each reader answers only for the kinds the cases below allow.
 */
#include "host/MemoryStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quarvane {
namespace {

TEST(MemoryStore, MissingKeys) {
    const MemoryStore store;
    EXPECT_EQ(store.object("Gamma"), std::nullopt);
    EXPECT_EQ(store.integer("Gamma"), 0);
    EXPECT_FALSE(store.boolean("Gamma"));
    EXPECT_EQ(store.string("Gamma"), std::nullopt);
    EXPECT_EQ(store.dictionary("Gamma"), std::nullopt);
}

// Reals truncate toward zero, so 2.75 gives 2 and -2.75 gives -2, and ±1e300 clamp to the int64
// limits. boolean is true for any nonzero number, NaN included, while text such as "7" or "true"
// reads as 0 and false.
TEST(MemoryStore, ReadingRules) {
    const SettingsValue::Map map{{"a", SettingsValue::List{1, 2}}};
    const struct {
        const char* name;
        SettingsValue value;
        std::int64_t integer;
        bool boolean;
        std::optional<std::string> string;
        bool isMap;
    } cases[] = {
        {"true", true, 1, true, std::nullopt, false},
        {"false", false, 0, false, std::nullopt, false},
        {"integer", std::int64_t{-7}, -7, true, std::nullopt, false},
        {"zero", 0, 0, false, std::nullopt, false},
        {"real", 2.75, 2, true, std::nullopt, false},
        {"negative real", -2.75, -2, true, std::nullopt, false},
        {"small real", 0.25, 0, true, std::nullopt, false},
        {"real zero", 0.0, 0, false, std::nullopt, false},
        {"huge real", 1e300, std::numeric_limits<std::int64_t>::max(), true, std::nullopt, false},
        {"huge negative real", -1e300, std::numeric_limits<std::int64_t>::min(), true, std::nullopt, false},
        {"not a number", std::nan(""), 0, true, std::nullopt, false},
        {"text of a digit", "7", 0, false, "7", false},
        {"text true", "true", 0, false, "true", false},
        {"list", SettingsValue::List{1}, 0, false, std::nullopt, false},
        {"map", map, 0, false, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        store.set(c.value, "K");
        const double* real = c.value.get<double>();
        // NaN never compares equal to itself, so the round trip through object is checked only
        // when the value is not NaN.
        if (real == nullptr || !std::isnan(*real)) {
            EXPECT_EQ(store.object("K"), std::optional<SettingsValue>(c.value));
        }
        EXPECT_EQ(store.integer("K"), c.integer);
        EXPECT_EQ(store.boolean("K"), c.boolean);
        EXPECT_EQ(store.string("K"), c.string);
        EXPECT_EQ(store.dictionary("K").has_value(), c.isMap);
        if (c.isMap) {
            EXPECT_EQ(*store.dictionary("K"), map);
        }
    }
}

TEST(MemoryStore, SetReplacesAndNoValueRemoves) {
    MemoryStore store;
    store.set(SettingsValue(5), "Gamma");
    store.set(SettingsValue("x"), "Gamma");
    EXPECT_EQ(store.string("Gamma"), "x");
    EXPECT_EQ(store.integer("Gamma"), 0);
    store.set(std::nullopt, "Gamma");
    EXPECT_EQ(store.object("Gamma"), std::nullopt);
    // Removing the only key leaves the underlying map empty rather than holding an empty entry.
    EXPECT_TRUE(store.values.empty());
    store.set(std::nullopt, "Absent");  // removing what is not there is harmless
    EXPECT_TRUE(store.values.empty());
}

TEST(MemoryStore, ValuesCompareByKindAndPayload) {
    // Equality needs the same kind as well as the same payload, so 1 differs from true, 1.0 and
    // "1". Lists compare element by element, in order.
    EXPECT_NE(SettingsValue(1), SettingsValue(true));
    EXPECT_NE(SettingsValue(1), SettingsValue(1.0));
    EXPECT_NE(SettingsValue(1), SettingsValue("1"));
    EXPECT_EQ(SettingsValue(SettingsValue::List{1, "a"}), SettingsValue(SettingsValue::List{1, "a"}));
    EXPECT_NE(SettingsValue(SettingsValue::List{1, "a"}), SettingsValue(SettingsValue::List{"a", 1}));
}

}  // namespace
}  // namespace quarvane
