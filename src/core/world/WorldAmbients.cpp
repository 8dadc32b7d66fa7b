// The ambient loops of the current camera and its room, their volume bound to script variables.
#include <algorithm>

#include "script/ScriptText.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

namespace {

// The integer a global holds; 0 when it is missing or holds no integer.
std::int64_t globalInt(const ScriptVM& machine, const std::string& key) {
    const auto found = machine.globals.find(key);
    return found != machine.globals.end() && found->second.isInt() ? found->second.asInt() : 0;
}

}  // namespace

std::shared_ptr<AmbientBinding> World::binding(const std::string& camera) {
    std::shared_ptr<AmbientBinding>& slot = ambientBindings[camera];
    if (slot) return slot;
    slot = std::make_shared<AmbientBinding>();
    slot->cache = 255;  // without a variable the ambients play at full volume
    if (const ScriptVM* machine = vm()) {
        for (const std::string& key : {scriptLower("_" + camera + "_volume"), scriptLower("_" + roomOf(camera) + "_volume")}) {
            const auto found = machine->globals.find(key);
            if (found == machine->globals.end()) continue;
            slot->variable = key;
            slot->cache = found->second.isInt() ? found->second.asInt() : 0;
            break;
        }
    }
    return slot;
}

void World::bindingSet(AmbientBinding& bound, std::int64_t value) {
    if (value != bound.cache) bound.dirty = true;
    bound.cache = value;
    if (ScriptVM* machine = vm(); machine && bound.variable) machine->setGlobal(*bound.variable, ScriptValue::ofInt(value));
}

std::int64_t World::bindingGet(AmbientBinding& bound) {
    if (const ScriptVM* machine = vm(); machine && bound.variable) bound.cache = globalInt(*machine, *bound.variable);
    bound.dirty = false;
    return bound.cache;
}

bool World::bindingChanged(const AmbientBinding& bound) const {
    if (!bound.variable) return bound.dirty;
    const ScriptVM* machine = vm();
    return bound.cache != (machine ? globalInt(*machine, *bound.variable) : 0);
}

std::int64_t World::startOrKeep(std::int64_t handle, const std::string& name, std::int64_t level) {
    const std::int64_t id = ambientId(name);
    const VoiceState* voice = liveVoice(handle);
    const bool replace = voice ? voice->index != id : id != -1;
    if (!replace) {
        if (handle == 0) return 0;
        setLevel(handle, level);
        return handle;
    }
    if (handle != 0) {
        stopSound(handle);
        // A loop that had ended by itself is still logged as stopped, once.
        const bool listed = std::any_of(soundHandles.begin(), soundHandles.end(),
                                        [handle](const SoundHandle& sound) { return sound.handle == handle; });
        const bool stopped = std::any_of(soundStops.begin(), soundStops.end(),
                                         [handle](const TickHandle& stop) { return stop.handle == handle; });
        if (listed && !stopped) soundStops.push_back(TickHandle{vm() ? vm()->tick : 0, handle});
    }
    if (id < 0) return 0;
    // Read as setLevel reads it, so that a new loop starts at the level a kept one is set to.
    return playSound(id, std::min<std::int64_t>(level & 0xFFFF, 255), 0, true, 1, nullptr, nullptr);
}

void World::updateAmbients() {
    const std::optional<std::string> cam = currentCamera();
    if (!cam || !vm()) return;
    const std::shared_ptr<AmbientBinding> bound = binding(*cam);
    if (ambientPending) {
        const std::int64_t level = bindingGet(*bound);
        cameraAmbient = startOrKeep(cameraAmbient, "_" + *cam + "_AMBIENT", level);
        roomAmbient = startOrKeep(roomAmbient, "_" + roomOf(*cam) + "_AMBIENT", level);
        ambientPending = false;
    }
    if (bindingChanged(*bound)) {
        const std::int64_t level = bindingGet(*bound);
        if (roomAmbient != 0) setLevel(roomAmbient, level);
        if (cameraAmbient != 0) setLevel(cameraAmbient, level);
    }
}

}  // namespace quarvane
