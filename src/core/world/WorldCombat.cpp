// Combat: melee hits and the player's turn towards its enemy (for now neither happens), and the
// shared reads of figure properties and of a figure's script-object locals. Damage is accepted
// and, for now, takes nothing.
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/World.h"

namespace quarvane {

void World::updateHit(Figure& figure) { (void)figure; }

void World::autoTurn(Figure& figure) { (void)figure; }

std::int64_t World::prop(const Figure& figure, const std::string& name, std::int64_t fallback) const {
    if (const auto found = propOverrides.find(name); found != propOverrides.end()) return found->second;
    return resources->figureProp(figure.type, figure.type, name, fallback);
}

std::int64_t World::local(const Figure& figure, std::size_t index) const {
    const ScriptVM* machine = vm();
    if (!machine) return 0;
    // Records come from saves as well as from the level: a short one, or a slot holding a text or
    // a list, reads as 0.
    const std::vector<ScriptValue> record = machine->objectRecord(objectKeyOf(figure.name));
    if (index >= record.size() || !record[index].isInt()) return 0;
    return record[index].asInt();
}

std::int64_t World::hitPoints(const Figure& figure) const { return local(figure, 0); }

void World::damage(Figure&, Figure*, std::int64_t, std::int64_t, std::int64_t, bool) {}

}  // namespace quarvane
