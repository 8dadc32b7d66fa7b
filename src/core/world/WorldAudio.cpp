// The world's captions and sound events.
//
// For now a caption is accepted and not shown: it answers 0 and leaves the caption log alone until
// the caption events join. Sounds get their script handles and the world's book-keeping (playing
// handles, loops, positioned sounds, stops), but no voice slots, no log for the mixer and no
// distance volumes: the sound bank does not know its samples' names, lengths and rates yet, so a
// name resolves only through soundNameProbe and a sound that does not loop lasts 90 ticks.
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {

namespace {

constexpr std::int64_t loopTicks = 1000000000;
// How long a sound plays whose length the bank does not know: the game's own stand-in for a sound
// it cannot play.
constexpr std::int64_t unknownLengthTicks = 90;

}  // namespace

const std::set<std::string> World::audioStmts{"SETVOLUME",   "SETPITCH",    "ADDTOPITCH",    "REPLACESOUND",
                                              "REVERTSOUND", "BANKINSFX",   "SETSOUNDCACHE", "REVERTSOUNDCACHE"};

std::int64_t World::subtitle(const std::vector<ScriptValue>& args, bool minor, std::optional<std::int64_t> ticks) {
    (void)args;
    (void)minor;
    (void)ticks;
    return 0;
}

std::optional<std::int64_t> World::soundIndex(const ScriptValue& value) {
    if (value.isInt()) return value.asInt() >= 0 ? std::optional(value.asInt()) : std::nullopt;
    if (!value.isStr()) return std::nullopt;
    if (soundNameProbe) return soundNameProbe(value.asStr());
    return std::nullopt;
}

std::int64_t World::ambientId(const std::string& name) {
    std::u32string text = decodeUtf8(name);
    if (text.size() >= 26) text.resize(24);
    while (!text.empty()) {
        std::string tried;
        for (const char32_t c : text) appendUtf8(tried, c);
        if (const auto index = soundIndex(ScriptValue::ofStr(tried))) return *index;
        const std::size_t cut = text.rfind(U'_');
        text.resize(cut == std::u32string::npos || cut == 0 ? 0 : cut);
    }
    return -1;
}

std::int64_t World::playSound(std::int64_t index, std::int64_t volume, std::int64_t pitch, bool loop,
                              std::int64_t priority, const Figure* fig, const Item* item) {
    (void)pitch;
    (void)priority;
    ScriptVM* machine = vm();
    if (!machine) return 0;
    std::int64_t vol = std::min<std::int64_t>(volume, 255);
    std::optional<std::string> key;
    if (fig || item) {
        key = fig ? fig->name : item->name;
        std::optional<Vec3d> at = fig ? fig->pos : std::nullopt;
        if (!at && item) at = item->pos;
        vol = positionalVolume(at, vol);
    }
    const std::int64_t handle = machine->timedHandle(loop ? loopTicks : unknownLengthTicks, "level");
    soundHandles.push_back(SoundHandle{handle, index});
    if (loop) soundLoops.insert(handle);
    if (key) soundPos[handle] = PositionedSound{*key, vol};
    return handle;
}

std::int64_t World::positionalVolume(const std::optional<Vec3d>& at, std::int64_t scriptVolume) const {
    (void)at;
    return scriptVolume;
}

void World::stopSound(std::int64_t handle) {
    ScriptVM* machine = vm();
    if (!machine) return;
    ScriptProcess* playing = machine->process(handle);
    if (!playing || playing->done) return;
    machine->finish(*playing);
    for (const SoundHandle& sound : soundHandles) {
        if (sound.handle != handle) continue;
        soundStops.push_back(TickHandle{machine->tick, handle});
        return;
    }
}

void World::refreshSoundVolumes() {
    const ScriptVM* machine = vm();
    std::erase_if(soundPos, [&](const auto& entry) {
        if (!machine) return true;
        const ScriptProcess* playing = machine->process(entry.first);
        if (!playing || playing->done) return true;
        if (const auto* fig = figures.get(entry.second.key)) return !(*fig)->pos.has_value();
        if (const auto* thing = items.get(entry.second.key)) return !(*thing)->pos.has_value();
        return true;
    });
}

void World::updateAmbients() { ambientPending = false; }

void World::releaseLoop(std::int64_t handle) { soundLoops.erase(handle); }

void World::cmdAudio(const std::string& name, const std::vector<ScriptValue>& args) {
    (void)name;
    (void)args;
}

std::int64_t World::cmdOvertime(const std::string& name, const std::vector<ScriptValue>& args) {
    (void)name;
    (void)args;
    return 0;
}

}  // namespace quarvane
