#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/PyRandom.h"
#include "script/ScriptValue.h"
#include "world/FlatObject.h"
#include "world/Fragment.h"
#include "world/LevelData.h"
#include "world/OrderedMap.h"
#include "world/Physics.h"

namespace quarvane {

class Figure;
class Item;

// An item parked with its level, with its script object record.
struct ParkedItem {
    std::shared_ptr<Item> item;
    std::vector<ScriptValue> locals;
};

// The world's level, its entities and the simulation state around them. Part of World (a base of
// it); fields keep the world's own names. Names used as keys of `figures`, `killedFigures` and
// `levelFigures`, and `level` itself, are upper case.
struct WorldLevelState {
    LevelData data;  // the loaded level
    std::optional<std::vector<PhysBox>> boxes;      // derived from the level; rebuilt after a load
    std::optional<std::vector<PhysArea>> areaCache;  // groups of physics boxes; rebuilt after a load
    OrderedMap<std::shared_ptr<Figure>> figures;    // live figures by name, in insertion order
    std::set<std::string> killedFigures;            // removed for good in this level; never created again
    OrderedMap<std::shared_ptr<Item>> items;        // live items by key
    std::map<std::string, std::vector<ParkedItem>> levelItems;  // items parked per level name
    std::map<std::string, OrderedMap<std::shared_ptr<Figure>>> levelFigures;  // figures parked per level name
    std::vector<std::shared_ptr<Fragment>> fragments;  // the live explosion pieces, in birth order
    std::map<std::string, std::shared_ptr<Figure>> deadFigures;
    std::vector<FlatObject> flatObjects;
    std::string level;  // the loaded level's name
    std::map<std::int64_t, std::vector<std::int64_t>> areaTriggerCache;  // per physics box, the triggers overlapping it
    std::int64_t comboTimer = 0;  // the player's attack-combo timer
    std::map<std::string, std::int64_t> propOverrides;  // overridden figure properties
    bool forcingReload = false;
    std::int64_t speedFactor = 0;  // count of virtual-second speed-ups (at most 20)
    PyRandom rng{0};  // the simulation's only random generator
    std::int64_t frames = 0;  // world steps taken
};

}  // namespace quarvane
