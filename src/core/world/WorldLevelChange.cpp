// LOADLEVEL: the change from one level to another within one statement, the volume whose figures
// and loose items travel along, and putting a figure down in the new level.
//
// Everything that can refuse the change (no such level, no such volume, a level file that cannot
// be read) is checked before anything is torn down, so that a refused change leaves the world,
// its missiles and its scripts as they were.
#include <algorithm>
#include <cmath>

#include "formats/GameFolder.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/ScriptArgs.h"
#include "world/World.h"

namespace quarvane {

namespace {

// How many times a figure placed onto something solid is pushed before it is left where it is.
constexpr int placeAttempts = 21;
constexpr std::int64_t placePush = 204;

struct Traveller {
    std::string name;
    std::shared_ptr<Figure> figure;
    Vec3d offset{};
};

struct CarriedItem {
    std::shared_ptr<Item> item;
    Vec3d offset{};
};

}  // namespace

std::optional<std::pair<Vec3d, Vec3d>> World::levelVolume(const std::string& name) const {
    for (const char* tag : {"IMAG", "PHYS"}) {
        for (const LevelObject& object : data.objs) {
            if (object.tag != tag || !object.pos2 || latin1UpperCased(object.name) != name) continue;
            Vec3d lo{}, hi{};
            for (std::size_t i = 0; i < 3; ++i) {
                lo[i] = static_cast<double>(std::min(object.pos[i], (*object.pos2)[i]));
                hi[i] = static_cast<double>(std::max(object.pos[i], (*object.pos2)[i]));
            }
            return std::pair{lo, hi};
        }
    }
    return std::nullopt;
}

void World::cmdLoadLevel(const std::vector<ScriptValue>& args, ScriptProcess& process) {
    ScriptVM* machine = vm();
    if (!machine || args.empty()) return;
    const std::string target = upper(args[0]);
    if (!levelFile(target)) {
        warn("LOADLEVEL " + target + ": no such level");
        return;
    }

    // The roles of the arguments: a volume only with a third argument, both of them texts.
    const bool withVolume = args.size() >= 3 && args[1].isStr() && args[2].isStr();
    std::optional<std::string> arrival;
    std::optional<std::pair<Vec3d, Vec3d>> volume;
    if (withVolume) {
        const std::string volumeName = latin1UpperCased(args[1].asStr());
        arrival = latin1UpperCased(args[2].asStr());
        volume = levelVolume(volumeName);
        if (!volume) {
            warn("LOADLEVEL " + target + " " + args[1].asStr() + " " + args[2].asStr() + ": no volume " + volumeName +
                 " (error 0x8b): the caller ends, no level change");
            machine->finish(process);
            return;
        }
    } else if (args.size() >= 2 && args[1].isStr()) {
        arrival = latin1UpperCased(args[1].asStr());
    }

    // A level file that cannot be read or does not parse stops the change, with a warning naming it.
    const auto readable = [&](auto&& step) {
        try {
            step();
            return true;
        } catch (const FormatError& e) {
            warn("LOADLEVEL " + target + ": " + e.what());
        } catch (const FileReadError& e) {
            warn("LOADLEVEL " + target + ": " + e.what());
        }
        return false;
    };
    std::vector<LevelObject> objects;
    if (!readable([&] { objects = readLevelObjects(target); })) return;

    // Missiles in flight end: each hits what it touches, or is destroyed. Their blocks run at once
    // and may change the level themselves; then that change stands and this one is dropped.
    const std::int64_t changesBefore = levelChanges;
    for (const std::shared_ptr<Item>& item : items.values()) {
        auto* missile = dynamic_cast<Missile*>(item.get());
        if (!missile || missile->dead) continue;
        if (!missileHit(*missile) && !missile->dead) destroyMissile(*missile);
        if (levelChanges != changesBefore) return;
    }
    machine = vm();
    if (!machine) return;

    // What travels along, with its offset from the middle of the volume's floor.
    std::vector<Traveller> travellers;
    std::vector<CarriedItem> carried;
    std::optional<Vec3d> playerOffset;
    const std::shared_ptr<Figure> hero = player();
    if (volume) {
        const auto& [lo, hi] = *volume;
        const Vec3d c{static_cast<double>(truncToInt64((lo[0] + hi[0]) * 0.5)),
                      static_cast<double>(truncToInt64((lo[1] + hi[1]) * 0.5)), static_cast<double>(truncToInt64(lo[2]))};
        const auto offsetOf = [&](const Vec3d& p) { return Vec3d{p[0] - c[0], p[1] - c[1], p[2] - c[2]}; };
        for (const std::string& key : figures.keys()) {
            const std::shared_ptr<Figure> fig = *figures.get(key);
            if (fig == hero || !fig->pos) continue;
            const QueryHull q = queryHull(*fig);
            if (boxesOverlap(asDoubles(q.lo), asDoubles(q.hi), lo, hi))
                travellers.push_back({key, fig, offsetOf(*fig->pos)});
        }
        for (const std::shared_ptr<Item>& item : items.values()) {
            if (item->owner || dynamic_cast<Missile*>(item.get()) || !item->pos) continue;
            loadItemPhysics(*item);
            Vec3d itemLo{}, itemHi{};
            for (std::size_t i = 0; i < 3; ++i) {
                itemLo[i] = (*item->pos)[i] - static_cast<double>(item->extent[i]);
                itemHi[i] = (*item->pos)[i] + static_cast<double>(item->extent[i]);
            }
            if (boxesOverlap(itemLo, itemHi, lo, hi)) carried.push_back({item, offsetOf(*item->pos)});
        }
        if (hero && hero->pos) playerOffset = offsetOf(*hero->pos);
    }

    presentation.installed = std::vector<std::int64_t>(768, 0);
    if (!arrival) warn("LOADLEVEL " + target + ": no arrival point (engine requires one); PLAYER keeps its position");

    // Sounds: all but the one to keep end now, each logged as stopped.
    std::optional<std::int64_t> keepNumber;
    for (const ScriptValue& value : args) {
        if (value.isInt()) {
            keepNumber = value.asInt();
            break;
        }
    }
    std::optional<std::int64_t> kept;
    for (const SoundHandle& sound : std::vector<SoundHandle>(soundHandles)) {
        if (keepNumber && sound.handle == *keepNumber) {
            kept = sound.handle;
            continue;
        }
        ScriptProcess* playing = machine->process(sound.handle);
        if (!playing || playing->done) continue;
        machine->finish(*playing);
        const bool listed = std::any_of(soundHandles.begin(), soundHandles.end(),
                                        [&](const SoundHandle& s) { return s.handle == sound.handle; });
        if (listed) soundStops.push_back(TickHandle{machine->tick, sound.handle});
    }

    // Scripts: the old level's end, the new level's are loaded; the caller lives on only while its
    // own script stays loaded.
    machine->killLevelOwned(&process, kept);
    machine->unloadScripts();
    try {
        for (const auto& file : machine->loadLevel(target, resources->library())) resources->noteScriptProblems(*file);
    } catch (const FormatError&) {
        // A level without a script list plays without scripts.
    } catch (const FileReadError&) {
    }
    machine->endUnloaded(process);

    // Inside a tick the box list is the tick's snapshot: the new level's replaces it.
    const bool tickBoxes = boxes.has_value();
    std::vector<std::string> travellerNames;
    for (const Traveller& t : travellers) travellerNames.push_back(t.name);
    std::set<std::string> carriedKeys;
    for (const CarriedItem& c : carried) carriedKeys.insert(c.item->key);
    if (!readable([&] { installLevel(target, std::move(objects), travellerNames, carriedKeys); })) return;
    if (tickBoxes) boxes = physBoxes();

    // Travellers come back with no area and no trigger flags: theirs belonged to the old level.
    for (const Traveller& t : travellers) {
        t.figure->area.reset();
        t.figure->inTrig.reset();
        figures.set(t.name, t.figure);
    }

    std::optional<ArrivalPoint> point;
    if (arrival) {
        point = arrivalPoint(*arrival);
        if (!point)
            warn("LOADLEVEL " + target + ": arrival " + *arrival + " not found (error 0x136); PLAYER keeps its position");
    }
    // Without the arrival point, what travels is put at its offset from the origin.
    const Vec3d a = point ? point->point() : Vec3d{};
    const std::array<double, 2> dest{a[0], a[1]};
    for (const Traveller& t : travellers) {
        const Vec3d at{a[0] + t.offset[0], a[1] + t.offset[1], a[2] + t.offset[2]};
        placeAfterLevelChange(*t.figure, at, at[2], dest, false);
    }
    for (const CarriedItem& c : carried) {
        c.item->pos = Vec3d{a[0] + c.offset[0], a[1] + c.offset[1], a[2] + c.offset[2]};
        c.item->vel = {0, 0, 0};
        c.item->step = {0, 0, 0};
    }

    std::optional<Vec3d> placedAt;
    const std::shared_ptr<Figure> arriving = player();
    if (point && arriving) {
        if (playerOffset) {
            const Vec3d at{a[0] + (*playerOffset)[0], a[1] + (*playerOffset)[1], a[2] + (*playerOffset)[2]};
            placeAfterLevelChange(*arriving, at, at[2], dest, false);
        } else {
            double z = 0;
            if (arriving->gravity && !arriving->noCollide) {
                const std::int64_t zi = truncToInt64(a[2]);
                const std::int64_t floor = pointFloor(truncToInt64(a[0]), truncToInt64(a[1]), zi, zi);
                z = (floor > noFloorSupport ? static_cast<double>(floor) : a[2]) + static_cast<double>(footOffset(*arriving));
            } else {
                z = a[2] - static_cast<double>(modelRootZ(*arriving));
            }
            placeAfterLevelChange(*arriving, {a[0], a[1], z}, z, dest, true);
        }
        placedAt = arriving->pos;
    }

    shownPicture.reset();
    levelLoads.push_back(LevelLoad{machine->tick, target, arrival, placedAt});
    fireEvent(target + "_LOAD");
}

void World::placeAfterLevelChange(Figure& figure, const Vec3d& at, double zq, const std::array<double, 2>& dest,
                                  bool firstDone) {
    figure.pos = at;
    figure.go.reset();
    figure.manualControl = false;
    figure.vx = 0;
    figure.vy = 0;
    figure.vz = 0;
    figure.step = {0, 0, 0};
    if (figure.noCollide) return;

    double h = zq;
    for (int attempt = 0; attempt < placeAttempts; ++attempt) {
        Vec3d& pos = *figure.pos;
        if (figure.gravity && !(attempt == 0 && firstDone)) {
            const std::int64_t floor = pointFloor(truncToInt64(pos[0]), truncToInt64(pos[1]), truncToInt64(h), truncToInt64(h));
            pos[2] = (floor > noFloorSupport ? static_cast<double>(floor) : h) + static_cast<double>(footOffset(figure));
        }
        const std::optional<PhysArea> current = updateArea(figure, pos);
        const QueryHull q = queryHull(figure);
        std::vector<std::int64_t> every;
        if (!current) {
            std::vector<PhysBox> scratch;
            every.resize(boxList(scratch).size());
            for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::int64_t>(i);
        }
        if (collisionScore(q.hull(), current ? current->members : every) < 1) return;
        pos[0] += pos[0] <= dest[0] ? placePush : -placePush;
        pos[1] += pos[1] <= dest[1] ? placePush : -placePush;
        h = pos[2];
    }
}

}  // namespace quarvane
