// Texture animation: the ANIMATE statement, the texture clock and the per-tick step of every
// animated texture of the figures and items.
#include <algorithm>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

constexpr std::int64_t defaultPeriod = 15;
constexpr std::size_t nameLength = 8;  // texture names are stored in 8 bytes

constexpr std::int64_t stepBits = 3;
constexpr std::int64_t stepForward = 1;
constexpr std::int64_t stepBackward = 2;
constexpr std::int64_t stepRandom = 3;
constexpr std::int64_t boundBits = 28;
constexpr std::int64_t boundWrap = 0;
constexpr std::int64_t boundYoyo = 4;
constexpr std::int64_t boundLimit = 8;
constexpr std::int64_t resetOnly = 16;
constexpr std::int64_t onceBit = 32;

// What ANIMATE works on: the entity's animation table and the mesh whose textures it animates
// (kept alive by its owner: the figure's assets or the world's item meshes).
struct AnimTarget {
    std::map<std::string, TextureAnim>* anim = nullptr;
    std::shared_ptr<const EORMesh> mesh;
};

// The entity a script value names (World::scriptObject): a figure animates its type's mesh, an
// item its type's mesh, read on first use when nothing has asked for it yet (a hidden item, or
// one a level's load script animates before it is drawn).
AnimTarget animTarget(World& world, const ScriptProcess& process, const ScriptValue& value) {
    const ScriptObject object = world.scriptObject(process, value);
    if (object.fig) {
        if (!object.fig->assets) return {};
        const std::shared_ptr<const FigureAssets>& assets = object.fig->assets->assets;
        return {&object.fig->anim, std::shared_ptr<const EORMesh>(assets, &assets->mesh)};
    }
    if (!object.item) return {};
    std::shared_ptr<const EORMesh> mesh = world.itemMesh(object.item->type);
    if (!mesh) return {};
    return {&object.item->anim, std::move(mesh)};
}

// The frame count of the mesh's animated texture of that (upper-case) name; the lowest texture
// index wins among textures of the same name. None when no animated texture has the name.
std::optional<std::int64_t> animatedFrames(const EORMesh& mesh, const std::string& name) {
    for (const auto& [index, frames] : mesh.frames) {
        if (index < 0 || static_cast<std::size_t>(index) >= mesh.textures.size()) continue;
        if (latin1UpperCased(mesh.textures[static_cast<std::size_t>(index)].name) == name)
            return static_cast<std::int64_t>(frames.size());
    }
    return std::nullopt;
}

void advanceAll(std::map<std::string, TextureAnim>& anim, std::int64_t clock,
                const std::function<std::int64_t(std::int64_t, std::int64_t)>& rand) {
    // Key order: RANDOM animations draw from the shared generator in this order.
    for (auto& [name, record] : anim) World::advanceTexture(record, clock, rand);
}

}  // namespace

const std::map<std::string, std::int64_t> World::animWords = {
    {"FREEZE", 0}, {"INCREMENT", 1}, {"DECREMENT", 2}, {"RANDOM", 3}, {"LOOP", 0},
    {"YOYO", 4},   {"TO_LIMIT", 8},  {"RESET", 16},    {"ONCE", 32},
};

std::int64_t World::gameTick() const {
    if (show.frozen && show.frozenSince) return *show.frozenSince;
    const ScriptVM* machine = vm();
    return machine ? machine->tick : 0;
}

std::int64_t World::textureClock() const { return wrapMul(wrapSub(gameTick(), show.frozenTicks), 2); }

void World::cmdAnimate(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    if (args.size() < 2 || !args[1].isStr()) return;
    const AnimTarget target = animTarget(*this, process, args[0]);
    if (!target.anim) return;

    const std::string name = latin1UpperCased(firstCharacters(args[1].asStr(), nameLength));
    const std::optional<std::int64_t> frames = animatedFrames(*target.mesh, name);
    if (!frames || *frames == 0) return;

    std::int64_t mode = 0;
    std::optional<std::int64_t> number;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i].isStr()) {
            const auto word = animWords.find(latin1UpperCased(args[i].asStr()));
            if (word != animWords.end()) mode |= word->second;
        } else if (args[i].isInt() && !number) {
            number = args[i].asInt();
        }
    }
    const std::int64_t period = number && *number >= 1 ? *number : defaultPeriod;

    TextureAnim record;
    record.n = *frames;
    if (const auto existing = target.anim->find(name); existing != target.anim->end()) {
        record.frame = existing->second.frame;
        record.n = existing->second.n;
    }
    if (mode == resetOnly) record.frame = 0;
    record.mode = mode;
    record.period = period;
    // Saturating: a huge period from a script means "not again", never a wrapped past clock.
    record.next = satAdd(textureClock(), period);
    (*target.anim)[name] = record;
}

void World::stepTextures() {
    const std::int64_t clock = textureClock();
    const std::function<std::int64_t(std::int64_t, std::int64_t)> rand = [this](std::int64_t a, std::int64_t b) {
        return rng.randint(a, b);
    };
    for (const std::string& key : figures.keys()) advanceAll((*figures.get(key))->anim, clock, rand);
    for (const std::string& key : items.keys()) advanceAll((*items.get(key))->anim, clock, rand);
}

void World::advanceTexture(TextureAnim& anim, std::int64_t clock,
                           const std::function<std::int64_t(std::int64_t, std::int64_t)>& rand) {
    if (anim.n <= 0 || anim.mode == 0 || anim.next > clock) return;

    switch (anim.mode & stepBits) {
        case stepForward: anim.frame = wrapAdd(anim.frame, 1); break;
        case stepBackward: anim.frame = wrapSub(anim.frame, 1); break;
        case stepRandom: anim.frame = rand(0, anim.n - 1); break;
        default: break;
    }

    const std::int64_t last = anim.n - 1;
    switch (anim.mode & boundBits) {
        case boundLimit: anim.frame = std::clamp(anim.frame, std::int64_t{0}, last); break;
        case boundYoyo: {
            const std::int64_t c = std::min(anim.frame, last);
            if (c > 0) {
                if (anim.frame >= last) anim.mode = (anim.mode & ~stepBits) | stepBackward;
                anim.frame = c;
            } else {
                anim.frame = 0;
                anim.mode = (anim.mode & ~stepBits) | stepForward;
            }
            break;
        }
        case boundWrap:
            if (anim.frame > last)
                anim.frame = 0;
            else if (anim.frame < 0)
                anim.frame = last;
            break;
        default: break;  // no bound: the frame may leave the range, drawing clamps it
    }

    anim.next = satAdd(clock, anim.period);
    if (anim.mode & onceBit) anim.mode = 0;
}

}  // namespace quarvane
