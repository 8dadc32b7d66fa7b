// Which camera the world looks through: the automatic selection that follows a figure, the
// switch with its camera and room events, and the per-tick camera work on figures. Event blocks
// run at once, inside the switch, like every other event block of the world.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/Angles.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptFile.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/MotionMaths.h"
#include "world/ScriptArgs.h"
#include "world/World.h"

namespace quarvane {

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Carries out a switch that the events of the last one asked for. Not while a follow-up runs: a
// request of its own events waits for the next camera update, so that blocks switching back and
// forth take one switch a tick rather than looping here.
void followUpSwitch(World& world) {
    if (!world.pendingCamera || world.followingUp) return;
    const auto [name, reason] = *world.pendingCamera;
    world.pendingCamera.reset();
    world.followingUp = true;
    world.setCamera(name, reason);
    world.followingUp = false;
}

}  // namespace

std::optional<std::string> World::currentCamera() const {
    if (camera) return camera;
    if (defaultCamera) return defaultCamera;
    if (!data.cameraOrder.empty()) return data.cameraOrder.front();
    return std::nullopt;
}

std::optional<Vec3d> World::listenerPos() const {
    const auto name = currentCamera();
    if (!name) return std::nullopt;
    const auto found = data.cameras.find(*name);
    if (found == data.cameras.end()) return std::nullopt;
    const auto& p = found->second.pos;
    return asDoubles(p);
}

std::optional<Vec3d> World::followedPos() const {
    std::string name = latin1UpperCased(follow);
    if (name == "PLAYER" && playerName_) name = *playerName_;
    const auto* found = figures.get(name);
    if (!found || !(*found)->pos) return std::nullopt;
    return (*found)->pos;
}

std::pair<bool, double> World::accepts(const Camera& cam, const Vec3d& at) {
    const double dx = at[0] - cam.pos[0], dy = at[1] - cam.pos[1], dz = at[2] - cam.pos[2];
    const double score = static_cast<double>(approxLength(truncToInt64(dx), truncToInt64(dy), truncToInt64(dz)));
    // A camera without its six view values cannot judge a position: it never accepts.
    if (cam.extra.size() < 6) return {false, score};
    const auto& e = cam.extra;
    if (score < static_cast<double>(e[3]) || score > static_cast<double>(e[2])) return {false, score};
    const double theta = std::fmod(
        std::atan2(dy, dx) * degreesPerRadian - std::atan2(cam.rows[1][1], cam.rows[1][0]) * degreesPerRadian + 1080.0, 360.0);
    const bool inside = theta < static_cast<double>(e[0] - e[5]) || theta > static_cast<double>(360 - e[0] + e[4]);
    return {inside, score};
}

void World::fireCameraEvent(const std::string& block) {
    ScriptVM* machine = vm();
    if (!machine || !machine->blocks.contains(block)) return;
    events.push_back(EventRecord{machine->tick, block});
    ScriptContext context;
    if (playerName_) context.curFig = *playerName_;
    machine->spawn(block, {}, context, true, "level");
}

std::string World::roomOf(const std::string& camera) { return firstCharacters(camera, 3); }

void World::cameraEvents(const std::string& cam) {
    const std::string room = roomOf(cam);
    if (loadedCam == cam && loadedRoom == room) return;
    switchingTo = cam;
    if (loadedRoom != room) {
        const std::optional<std::string> oldRoom = loadedRoom;
        fireCameraEvent(room + "_LOAD");
        if (oldRoom && !oldRoom->empty()) fireCameraEvent(*oldRoom + "_UNLOAD");
    }
    if (loadedCam != cam) {
        const std::optional<std::string> oldCam = loadedCam;
        fireCameraEvent(cam + "_LOAD");
        if (oldCam && !oldCam->empty()) fireCameraEvent(*oldCam + "_UNLOAD");
    }
    loadedCam = cam;
    loadedRoom = room;
    switchingTo.reset();
    // A screen over the view keeps its own sound: the room's ambience is asked for once it closes.
    if (!screenUp()) ambientPending = true;
}

void World::setCamera(const std::string& name, const std::string& reason) {
    // The events of a switch run at once; one of them asking for another camera must not cut into
    // this switch (its records, events and state would interleave), so it waits until this is done.
    if (switchingTo) {
        pendingCamera = std::make_pair(name, reason);
        return;
    }
    const std::optional<std::string> current = camera ? camera : defaultCamera;
    if (current != name) {
        const ScriptVM* machine = vm();
        cameraChanges.push_back(CameraChange{machine ? machine->tick : 0, current, name, reason});
    }
    cameraEvents(name);
    if (camera != name) {
        applyCameraLinks(name);
        shownPicture.reset();
    }
    camera = name;
    followUpSwitch(*this);
}

void World::applyCameraLinks(const std::string& name) {
    ScriptVM* machine = vm();
    if (!machine) return;
    for (const std::shared_ptr<ScriptProcess>& process : machine->processes())
        if (!process->cameras.empty()) process->suspended = !contains(process->cameras, name);
}

void World::updateCamera() {
    // A switch the last follow-up's events asked for comes first, and is this tick's change.
    if (pendingCamera) {
        followUpSwitch(*this);
        return;
    }
    const std::optional<Vec3d> p = followedPos();
    if (forcedCamera && p) {
        const std::string forced = *forcedCamera;
        forcedCamera.reset();
        candidate.reset();
        const std::optional<std::string> current = camera ? camera : defaultCamera;
        if (autoCamera && scriptAuto && current != forced) {
            selected = true;
            setCamera(forced, "trigger forces " + forced);
        }
        return;
    }
    if (!autoCamera || !scriptAuto || !p) return;
    const std::optional<std::string> cur = camera ? camera : defaultCamera;
    if (cur) {
        const auto found = data.cameras.find(*cur);
        if (found != data.cameras.end() && accepts(found->second, *p).first) {
            candidate.reset();
            cameraEvents(*cur);
            followUpSwitch(*this);
            return;
        }
    }
    std::optional<std::string> best;
    double bestScore = 0;
    for (const std::string& name : data.cameraOrder) {
        if (disabled.contains(name) || name == cur) continue;
        const auto found = data.cameras.find(name);
        if (found == data.cameras.end()) continue;
        const auto [ok, score] = accepts(found->second, *p);
        if (ok && (!best || score < bestScore)) {
            best = name;
            bestScore = score;
        }
    }
    if (!best) {
        candidate.reset();
        return;
    }
    if (candidate == best || !selected) {
        selected = true;
        candidate.reset();
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.0f", bestScore);
        setCamera(*best, (cur ? *cur : std::string("None")) + " rejects " + follow + "; " + *best +
                             " nearest accepting (d=" + digits + ")");
    } else {
        candidate = best;
    }
}

void World::updateHidden(Figure& figure, const std::optional<std::string>& cam) {
    bool want = false;
    if (figure.exploded) {
        want = true;
        figure.hidden = true;
    } else {
        want = figure.viewCams && cam && !contains(*figure.viewCams, *cam);
    }
    std::string followed = latin1UpperCased(follow);
    if (followed == "PLAYER" && playerName_) followed = *playerName_;
    const auto* stored = figures.get(followed);
    const bool isFollowed = stored && stored->get() == &figure;
    if (isFollowed && !figure.exploded) figure.hidden = false;
    if (want == figure.hidden || isFollowed || player().get() == &figure || (!camera && figure.viewCams)) return;

    figure.hidden = want;
    std::shared_ptr<ScriptProcess> ai = figure.aiProc.lock();
    if (ai && ai->done) ai.reset();
    if (want) {
        stopFigure(figure, true);
        if (ai) ai->suspended = true;
    } else if (ai && figure.hold == 0) {
        ai->suspended = false;
    }
    if (ai && !ai->cameras.empty()) ai->suspended = !(cam && contains(ai->cameras, *cam));
}

void World::linkToCameras(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    const std::size_t count = std::min<std::size_t>(args.size(), 10);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = upper(args[i]);
        if (!data.cameras.contains(name)) {
            warn("LINKMETOCAMERAS " + name + ": unknown camera (error 0x1e)");
        } else if (process.cameras.size() >= 10) {
            warn("LINKMETOCAMERAS " + name + ": " + (process.block ? process.block->name : std::string()) +
                 " already has 10 cameras (error 0xe1)");
        } else {
            process.cameras.push_back(name);
        }
    }
}

}  // namespace quarvane
