/*
 * Checks OrderedMap<int>, a string-keyed map that keeps the order of first storage. Storing again
 * keeps a key's place, while removing and storing again moves it to the end. Writing nullopt
 * removes a key. renaming and filtering return new maps. Each case starts from a fresh A, B, C
 * map, applies one change and compares keys, values, membership and size.
 */
#include <gtest/gtest.h>

#include <functional>

#include "world/OrderedMap.h"

namespace quarvane {
namespace {

using Map = OrderedMap<int>;

// Built anew for each case so no change leaks into the next.
Map abc() {
    Map m;
    m.set("A", 1);
    m.set("B", 2);
    m.set("C", 3);
    return m;
}

TEST(OrderedMap, WritesRemovalsRenamesAndFilters) {
    const struct {
        const char* what;
        std::function<Map(Map)> change;
        std::vector<std::string> keys;
        std::vector<int> values;
    } cases[] = {
        {"storing again keeps the key's place", [](Map m) { m.set("A", 9); return m; }, {"A", "B", "C"}, {9, 2, 3}},
        {"removing and storing again moves the key to the end",
         [](Map m) {
             m.remove("A");
             m.set("A", 9);
             return m;
         },
         {"B", "C", "A"},
         {2, 3, 9}},
        {"writing no value removes", [](Map m) { m.assign("B", std::nullopt); return m; }, {"A", "C"}, {1, 3}},
        {"writing a value stores", [](Map m) { m.assign("D", 4); return m; }, {"A", "B", "C", "D"}, {1, 2, 3, 4}},
        {"removing an absent key changes nothing", [](Map m) { m.remove("Z"); return m; }, {"A", "B", "C"}, {1, 2, 3}},
        {"renaming an absent key gives an equal copy", [](const Map& m) { return m.renaming("Z", "Q"); }, {"A", "B", "C"}, {1, 2, 3}},
        {"renaming onto a free key keeps the place", [](const Map& m) { return m.renaming("B", "Q"); }, {"A", "Q", "C"}, {1, 2, 3}},
        // Onto a stored key: one entry, at the earlier place, with the later entry's value.
        {"renaming A to C", [](const Map& m) { return m.renaming("A", "C"); }, {"C", "B"}, {3, 2}},
        {"renaming C to A", [](const Map& m) { return m.renaming("C", "A"); }, {"A", "B"}, {3, 2}},
        {"filtering keeps the order", [](const Map& m) { return m.filtering([](const std::string& k) { return k != "B"; }); },
         {"A", "C"}, {1, 3}},
    };
    // Checking contains and size for every expected key makes sure the lookup table agrees with
    // the ordered key list, not just keys().
    for (const auto& c : cases) {
        const Map m = c.change(abc());
        EXPECT_EQ(m.keys(), c.keys) << c.what;
        EXPECT_EQ(m.values(), c.values) << c.what;
        for (const std::string& k : c.keys) EXPECT_TRUE(m.contains(k)) << c.what << " " << k;
        EXPECT_EQ(m.size(), c.keys.size()) << c.what;
    }
}

TEST(OrderedMap, ReadsAndValueSemantics) {
    Map m = abc();
    EXPECT_EQ(m.value("B"), 2);
    EXPECT_EQ(m.value("Z"), std::nullopt);
    // An absent key gives nullopt from value and nullptr from get.
    EXPECT_EQ(m.get("Z"), nullptr);
    EXPECT_FALSE(m.contains("Z"));
    *m.get("B") = 7;  // writes in place

    // The copy is taken after the in-place write, so it holds 7 for B and keeps A after the
    // original drops it.
    const Map copy = m;
    m.remove("A");
    EXPECT_EQ(copy.keys(), (std::vector<std::string>{"A", "B", "C"}));  // a copy is its own table
    EXPECT_EQ(copy.value("B"), 7);
    EXPECT_TRUE(Map().empty());
}

}  // namespace
}  // namespace quarvane
