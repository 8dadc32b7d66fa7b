// Figures from the level's definitions: look-up and creation on demand, the undefined player, and
// the figures' script locals.
#include <cmath>

#include "formats/Angles.h"
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {
// Fallbacks handed to figureProp for MY_SPEED and ELASTICITY.
constexpr std::int64_t defaultSpeed = 512;
constexpr std::int64_t defaultElasticity = 200;
}  // namespace

// Resolution order: upper-case the name, map PLAYER to the player's name once one is set, refuse
// killed names, return a stored figure, then try to build one from its definition.
std::shared_ptr<Figure> World::figure(const std::optional<std::string>& requested) {
    if (!requested || requested->empty()) return nullptr;
    std::string name = latin1UpperCased(*requested);
    // With the player's name set to "HERO", a request for "player" resolves to "HERO".
    if (name == "PLAYER" && playerName_) name = *playerName_;
    // Checked before the store, so a killed name gives null even while its figure is still stored.
    if (killedFigures.count(name)) return nullptr;
    if (const auto* existing = figures.get(name)) return *existing;

    if (const auto def = data.figDefs.find(name); def != data.figDefs.end()) return makeDefinedFigure(name, def->second);
    // The built-in player is made only while no player name has been set.
    if (name == "PLAYER" && !playerName_) return makeUndefinedPlayer();
    return nullptr;
}

std::shared_ptr<Figure> World::figure(const std::optional<ScriptValue>& value) {
    if (!value) return nullptr;
    // An integer is looked up by its decimal text, 7 as "7"; 0 always means no figure.
    if (value->isInt()) return value->asInt() == 0 ? nullptr : figure(std::optional<std::string>(std::to_string(value->asInt())));
    if (value->isStr()) return figure(std::optional<std::string>(value->asStr()));
    if (value->asList().empty()) return nullptr;
    // A non-empty list is looked up by its pyRepr text.
    return figure(std::optional<std::string>(pyRepr(*value)));
}

std::shared_ptr<Figure> World::makeDefinedFigure(const std::string& name, const FigureDef& def) {
    // Without assets nothing is stored, so a later request tries again.
    auto assets = asset(def.type);
    if (!assets) return nullptr;
    const auto record = data.figRecs.find(name);
    const ObjRec* rec = record != data.figRecs.end() ? &record->second : nullptr;

    const std::int64_t speed = resources->figureProp(name, def.type, "MY_SPEED", defaultSpeed);
    const std::int64_t elasticity = resources->figureProp(name, def.type, "ELASTICITY", defaultElasticity);
    double heading = 0;
    if (rec) {
        const auto m = rec->matrix();
        // The heading is atan2 of the matrix's second row in degrees: a row (0, 1) gives 0 and (1,
        // 0) gives 90.
        heading = std::atan2(static_cast<double>(m[1][0]), static_cast<double>(m[1][1])) * degreesPerRadian;
    }

    auto fig = std::make_shared<Figure>(name, def.type, std::move(assets), speed, elasticity, def.pos, heading);
    fig->setMotion("STAND", true, false, false, false);
    fig->viewCams = def.cams.value_or(std::vector<std::string>{});
    // Bits 1, 2, 4 and 16 of the definition's flags are read here; bit 8 is not.
    fig->gravity = (def.flags & 1) != 0;
    fig->noCollide = (def.flags & 2) != 0;
    fig->hidden = (def.flags & 4) != 0;
    fig->bouncy = (def.flags & 16) != 0;
    fig->aiType = def.aiName;
    fig->hold = def.aiOff;

    if (rec) {
        // Each resolver maps a 1-based index into objIds to its tag or name: index 1 reads
        // objIds[0], and 0 or anything past the end gives nullopt.
        const auto lookup = [this](bool wantTag) {
            return [this, wantTag](std::int64_t index) -> std::optional<std::string> {
                if (index < 1 || index > static_cast<std::int64_t>(data.objIds.size())) return std::nullopt;
                const ObjectId& id = data.objIds[static_cast<std::size_t>(index - 1)];
                return wantTag ? id.tag : id.name;
            };
        };
        // Applied after the definition's defaults, so the record's values win.
        applyFigureRecord(*fig, *rec, name, lookup(false), lookup(true));
    }
    // Stored only once fully set up, so the next request returns this same figure.
    figures.set(name, fig);
    return fig;
}

std::shared_ptr<Figure> World::makeUndefinedPlayer() {
    const std::string& type = resources->playerFigureType();
    auto assets = asset(type);
    if (!assets) return nullptr;
    const std::string name = "PLAYER";
    // Set before the figure exists, so later requests for PLAYER resolve through the name rather
    // than building another player.
    setPlayerName(name);
    auto fig = std::make_shared<Figure>(name, type, std::move(assets), resources->figureProp(name, type, "MY_SPEED", defaultSpeed),
                                        resources->figureProp(name, type, "ELASTICITY", defaultElasticity), std::nullopt, 0.0);
    fig->setMotion("STAND", true, false, false, false);
    // Bounciness comes from the IS_BOUNCY property, default 0, not from definition flags.
    fig->bouncy = resources->figureProp(name, type, "IS_BOUNCY", 0) != 0;
    figures.set(name, fig);
    return fig;
}

std::vector<std::shared_ptr<Figure>> World::allFigures() const { return figures.values(); }

void World::setLocal(const Figure& fig, std::int64_t index, std::int64_t value) {
    ScriptVM* machine = vm();
    // Only slots 0 to 9 can be written; any other index, or a missing VM, leaves the record
    // untouched.
    if (!machine || index < 0 || index > 9) return;
    const std::string key = objectKey(fig.name);
    std::vector<ScriptValue> record = machine->objectRecord(key);
    // A short record is padded with zeros up to ten entries, so index 3 on an empty record gives
    // ten zeros and then slot 3 set; a longer record keeps its length.
    if (record.size() <= static_cast<std::size_t>(index)) record.resize(10, ScriptValue::ofInt(0));
    record[static_cast<std::size_t>(index)] = ScriptValue::ofInt(value);
    machine->setObject(key, std::move(record));
}

}  // namespace quarvane
