// The item registry: unique keys, finding and renaming items, parking a level's items when the
// level is left and restoring or creating them when it is entered, and what the rest of the world
// asks about an item (its script properties, preferred hand, mesh and position).
#include "formats/GameFolder.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "render/MonitorScreen.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/ItemRules.h"
#include "world/ItemState.h"
#include "world/MotionMaths.h"
#include "world/World.h"

namespace quarvane {

namespace {

// ITEM records of any other length are ignored when a level's items are first read.
constexpr std::size_t itemRecordSize = 191;

// The first free key for a name: the name, else the name with "#2", "#3", ... `isFree` decides.
template <typename Free>
std::string freeKey(const std::string& name, Free&& isFree) {
    // For example, with "LAMP" and "LAMP#2" taken, the result is "LAMP#3". The loop ends only when
    // `isFree` accepts a key.
    if (isFree(name)) return name;
    for (std::int64_t n = 2;; ++n) {
        std::string key = name + "#" + std::to_string(n);
        if (isFree(key)) return key;
    }
}

// Reads the zero-terminated text inside raw[start, start + width) and upper-cases it as Latin-1.
std::string recordText(ByteView raw, std::int64_t start, std::int64_t width) {
    return latin1UpperCased(cString(raw, start, start + width));
}

// Ten zero locals, as many as an ITEM record stores.
std::vector<ScriptValue> zeroLocals() { return std::vector<ScriptValue>(10, ScriptValue::ofInt(0)); }

}  // namespace

// The item's key is always replaced by the first free key for its name, so a key set by the caller
// does not survive.
std::shared_ptr<Item> World::addItem(std::shared_ptr<Item> item) {
    item->key = freeKey(item->name, [&](const std::string& key) { return !items.contains(key); });
    items.set(item->key, item);
    return item;
}

// Only the wanted type is upper-cased, and the first match in key order wins.
std::shared_ptr<Item> World::itemByType(const std::string& type) const {
    const std::string wanted = latin1UpperCased(type);
    for (const std::string& key : items.keys()) {
        const std::shared_ptr<Item>& item = *items.get(key);
        if (item->type == wanted) return item;
    }
    return nullptr;
}

// A hand name returns the figure's held item, or null without a figure. Otherwise it matches type
// or name and returns the match nearest the player by planDistance. With no placed player, it
// returns the first match in key order.
std::shared_ptr<Item> World::findItem(const Figure* figure, const std::string& name) const {
    const std::string wanted = latin1UpperCased(name);
    if (ItemRules::isHand(wanted)) return figure ? heldItem(*figure, wanted) : nullptr;

    const std::shared_ptr<Figure> me = player();
    std::shared_ptr<Item> best;
    std::int64_t bestDistance = 0;
    for (const std::string& key : items.keys()) {
        const std::shared_ptr<Item>& item = *items.get(key);
        if (item->type != wanted && item->name != wanted) continue;
        if (!me || !me->pos) return item;
        // Where the item is, or the origin for a holder that is no placed figure or a lying item
        // without a position.
        const Vec3d at = itemEnginePos(*item).value_or(Vec3d{0, 0, 0});
        const std::int64_t distance = planDistance(at, *me->pos);
        // The comparison is strict, so of equally distant items the earlier key is kept.
        if (!best || distance < bestDistance) {
            best = item;
            bestDistance = distance;
        }
    }
    return best;
}

std::int64_t World::setCurrentItem(ScriptProcess& process, const Figure* figure, const std::string& name) {
    const std::shared_ptr<Item> item = findItem(figure, name);
    if (!item) return 0;
    process.curItem = item->key;
    // Returns 1 or 0 as the script result: found or not.
    return 1;
}

void World::renameItem(Item& item, const std::string& name) {
    const std::string oldKey = item.key;
    item.name = name;
    // The item's own key counts as free. If "LAMP#2" is renamed to "LAMP" while another item holds
    // "LAMP", the result is "LAMP#2" again and nothing moves.
    const std::string newKey = freeKey(name, [&](const std::string& key) {
        const auto* holder = items.get(key);
        return !holder || holder->get() == &item;
    });
    if (newKey == oldKey) return;
    item.key = newKey;
    items = items.renaming(oldKey, newKey);

    // Each place that refers to the item by key follows the new key: the script object, processes'
    // current item, pick targets and the monitor.
    if (ScriptVM* machine = vm()) {
        machine->renameObject(oldKey, newKey);
        for (const std::shared_ptr<ScriptProcess>& process : machine->processes())
            if (process->curItem == oldKey) process->curItem = newKey;
    }
    for (auto& [figure, target] : itemState->pickTargets)
        if (target == oldKey) target = newKey;
    if (monitor_) monitor_->renameItemKey(oldKey, newKey);
}

void World::stashLevelItems(const std::vector<std::string>& travelling, const std::set<std::string>& carryItems) {
    // With no current level there is nowhere to park, so all items stay.
    if (level.empty()) return;
    std::set<std::string> keepers{playerName_.value_or(""), "PLAYER"};
    for (const std::string& name : travelling) keepers.insert(latin1UpperCased(name));

    ScriptVM* machine = vm();
    OrderedMap<std::shared_ptr<Item>> staying;
    std::vector<ParkedItem> parked;
    for (const std::string& key : items.keys()) {
        const std::shared_ptr<Item>& item = *items.get(key);
        // Owners are compared upper-cased against the keepers, but carryItems is matched against
        // the exact key.
        if ((item->owner && keepers.count(latin1UpperCased(*item->owner))) || carryItems.count(key)) {
            staying.set(key, item);
            continue;
        }
        // Locals come from the live script object, which is then removed, else from locals read
        // with the level, else ten zeros.
        std::vector<ScriptValue> locals;
        if (machine) {
            locals = machine->objectRecord(key);
            machine->objects.erase(key);
        } else if (const auto stored = data.recordLocals.find(key); stored != data.recordLocals.end()) {
            locals = stored->second;
        } else {
            locals = zeroLocals();
        }
        parked.push_back(ParkedItem{item, std::move(locals)});
    }
    items = std::move(staying);
    // Replaces any list parked earlier for this level.
    levelItems[level] = std::move(parked);
}

void World::loadFloorItems() {
    // A level entered before gets back its parked items, and its records are not read again.
    if (const auto parked = levelItems.find(level); parked != levelItems.end()) {
        const std::vector<ParkedItem> back = std::move(parked->second);
        levelItems.erase(parked);
        ScriptVM* machine = vm();
        for (const ParkedItem& entry : back) {
            // addItem may give a different key if a staying item now holds the old one, so the
            // locals are stored under the key it returns.
            const std::string key = addItem(entry.item)->key;
            if (machine)
                machine->setObject(key, entry.locals);
            else
                data.recordLocals[key] = entry.locals;
        }
        return;
    }

    for (const LevelObject& object : data.objs) {
        if (object.tag != "ITEM" || object.raw.size() != itemRecordSize) continue;
        const ByteView raw = object.raw;
        const std::string type = recordText(raw, 0, 9);
        std::string name = recordText(raw, 33, 25);
        if (name.empty()) name = type;

        std::optional<std::string> owner;
        // The holder index counts from 1 into the level's objects, and 0 means the item lies
        // loose. An index past the end, or one naming a non-FIGR object, drops the item.
        if (const std::int64_t index = u16(raw, 22); index != 0) {
            if (index > static_cast<std::int64_t>(data.objs.size())) continue;
            const LevelObject& holder = data.objs[static_cast<std::size_t>(index - 1)];
            if (holder.tag != "FIGR") continue;
            std::string holderName = recordText(holder.raw, 33, 25);
            // The holder's record name wins, and the object's own name is the fallback.
            owner = holderName.empty() ? latin1UpperCased(holder.name) : std::move(holderName);
        }

        auto item = std::make_shared<Item>(name, type, owner);
        if (owner) {
            std::string slot = recordText(raw, 24, 9);
            item->slot = slot.empty() ? "INVENTORY" : std::move(slot);
        } else {
            const ObjRec record("ITEM", object.raw);
            const auto pos = record.pos();
            const auto rows = record.matrix();
            item->pos = asDoubles(pos);
            Mat3 matrix;
            for (std::size_t r = 0; r < 3; ++r)
                for (std::size_t c = 0; c < 3; ++c) matrix.r[r][c] = static_cast<double>(rows[r][c]) / 256;
            item->matrix = matrix;
        }
        // Bit value 4 of byte 21 marks the item hidden.
        item->hidden = (raw[21] & 4) != 0;
        const std::string key = addItem(item)->key;

        std::vector<ScriptValue> locals;
        // Ten signed 32-bit locals, 4 bytes apart, start at offset 106 and end before 146.
        for (std::int64_t i = 0; i < 10; ++i) locals.push_back(ScriptValue::ofInt(s32(raw, 106 + 4 * i)));
        data.recordLocals[key] = std::move(locals);
    }
}

// Finds the script block named by the type, then the first table whose upper-cased name equals
// prop, so prop must be passed upper-case. Without a VM, block or table, the result is nullopt.
std::optional<std::vector<std::string>> World::itemProp(const std::string& type, const std::string& prop) const {
    const ScriptVM* machine = vm();
    if (!machine) return std::nullopt;
    const auto block = machine->blocks.find(type);
    if (block == machine->blocks.end()) return std::nullopt;
    for (const ScriptTable& table : block->second->tables) {
        if (!table.name || latin1UpperCased(*table.name) != prop) continue;
        std::vector<std::string> values;
        values.reserve(table.values.size());
        for (const ScriptValue& value : table.values) values.push_back(pyStr(value));
        return values;
    }
    return std::nullopt;
}

std::string World::itemHand(const Item& item) const {
    const auto hand = itemProp(item.type, "HANDEDNESS");
    // Without a HANDEDNESS property, or with an empty one, the hand is LTHAND.
    if (!hand || hand->empty()) return "LTHAND";
    return latin1UpperCased(hand->front());
}

std::shared_ptr<const EORMesh> World::itemMesh(const std::string& type) const {
    auto& meshes = itemState->meshes;
    auto found = meshes.find(type);
    // Each type is read once. A failure is cached as an empty entry, so later calls return null
    // without reading.
    if (found == meshes.end()) {
        std::optional<EORMesh> mesh;
        try {
            mesh.emplace(resources->game().read("ITEMS/" + type + ".IFF"));
        } catch (const std::exception&) {
            mesh.reset();  // missing or unreadable: the type has no mesh, and is not looked for again
        }
        found = meshes.emplace(type, std::move(mesh)).first;
    }
    if (!found->second) return nullptr;
    // The pointer shares ownership with itemState and points into its cache entry.
    return std::shared_ptr<const EORMesh>(itemState, &*found->second);
}

std::optional<Vec3d> World::itemEnginePos(const Item& item) const {
    // A lying item reports its own position, which may be empty. A held item reports nullopt
    // without a placed holder, else its hand pose, else the holder's position.
    if (!item.owner) return item.pos;
    const auto* holder = figures.get(*item.owner);
    if (!holder || !(*holder)->pos) return std::nullopt;
    if (const auto pose = itemWorldPose(item)) return pose->pos;
    return (*holder)->pos;
}

}  // namespace quarvane
