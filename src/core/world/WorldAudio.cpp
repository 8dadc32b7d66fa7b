// The world's sound and caption events: voice slots, sound handles, distance volumes and
// captions with their speech. Nothing here calls an audio engine: the world appends tick-stamped
// records to its logs, which the mixer, the audio scheduler and the caption drawing read.
#include <algorithm>
#include <array>
#include <cmath>

#include "audio/SoundBank.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "render/Presentation.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "game/Settings.h"
#include "world/World.h"

namespace quarvane {

namespace {

// A looping voice gets a timed handle of this many ticks; playSound recognises loops by this
// value, only loops are added to soundLoops and given no length, and soundEnd returns it as the
// wake tick of a voice whose rate is 0.
constexpr std::int64_t loopTicks = 1000000000;
// The caption colour when the second argument is missing, not an integer, or 0.
constexpr std::int64_t defaultCaptionColour = 117;
// Caption speech competes for voice slots at this priority: playSound refuses a new sound only
// when every slot is live and its priority is below the lowest one held.
constexpr std::int64_t speechPriority = 2;
// Caption durations count a speech sound's samples at this rate, whatever its own.
constexpr std::int64_t speechRate = 11025;
// Positions farther than 2^53 apart, or not finite, are beyond hearing (and beyond exact doubles).
constexpr double farthest = 9007199254740992.0;

// A handle counts as live only while the VM has its process and that process is not done; sound
// and caption handles end this way when their timed process runs out or is finished.
bool live(const ScriptVM& machine, std::int64_t handle) {
    const ScriptProcess* p = machine.process(handle);
    return p && !p->done;
}

// 65536 / u^2 with u = the distance in steps of 128 (at least 1), at most 255: full volume out to
// a distance of 2175.
std::int64_t distanceVolume(const Vec3d& from, const Vec3d& to) {
    // Euclidean distance in world units; an overflow to infinity or a NaN coordinate is caught on
    // the next line.
    const double d = std::sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]) +
                               (to[2] - from[2]) * (to[2] - from[2]));
    if (!std::isfinite(d) || d >= farthest) return 0;
    const std::int64_t n = truncToInt64(d);
    // Distances below 128 use u = 1 so no division by zero occurs; e.g. distance 4000 gives u = 31
    // and 65536 / 961 = 68, while 2176 gives u = 17 and 226.
    const std::int64_t u = n < 128 ? 1 : n / 128;
    // This also keeps u * u inside 64 bits, since u can reach 2^46 below the `farthest` limit.
    if (u > 256) return 0;  // 65536 / u^2 < 1
    return std::min<std::int64_t>(65536 / (u * u), 255);
}

// Counts Unicode scalars, not bytes, so caption choice and caption time go by characters whatever
// the language.
std::int64_t scalarCount(std::string_view text) { return static_cast<std::int64_t>(decodeUtf8(text).size()); }

}  // namespace

// The statement names cmdAudio branches on; BANKINSFX and REVERTSOUNDCACHE reach it and change
// nothing.
const std::set<std::string> World::audioStmts{"SETVOLUME",   "SETPITCH",    "ADDTOPITCH",    "REPLACESOUND",
                                              "REVERTSOUND", "BANKINSFX",   "SETSOUNDCACHE", "REVERTSOUNDCACHE"};

// The bank follows the current language setting, so a language change can swap it between two
// calls; holders keep the returned pointer for one call only.
std::shared_ptr<const SoundBank> World::soundBank() const { return resources->soundBank(settings->language); }

// Shows a caption with optional speech and returns the handle of its timed process, or 0. A minor
// caption is dropped while another caption is live; otherwise the live one is replaced.
std::int64_t World::subtitle(const std::vector<ScriptValue>& args, bool minor, std::optional<std::int64_t> ticks) {
    ScriptVM* machine = vm();
    if (!machine) return 0;
    const std::int64_t tick = machine->tick;
    const bool running = curSubtitle && live(*machine, curSubtitle->handle);
    if (minor && running) return 0;

    // The caption is the longest text argument other than a first argument's text (its speech).
    const std::string* first = !args.empty() && args[0].isStr() ? &args[0].asStr() : nullptr;
    std::string longest;
    std::int64_t most = -1;
    for (const ScriptValue& arg : args) {
        if (!arg.isStr() || (first && arg.asStr() == *first)) continue;
        const std::int64_t count = scalarCount(arg.asStr());
        if (count > most) {
            most = count;
            longest = arg.asStr();
        }
    }
    const std::string text = Presentation::captionText(longest, settings->language);

    const std::size_t n = args.size();
    // A second argument of 0 or a non-integer keeps the default colour.
    const std::int64_t colour = n >= 2 && args[1].isInt() && args[1].asInt() != 0 ? args[1].asInt() : defaultCaptionColour;
    // With three arguments the third is the text, not a volume.
    const std::int64_t volume = n >= 4 && args[2].isInt() && args[2].asInt() != 0 ? args[2].asInt() : 255;

    // The previous caption's speech is stopped before the new one plays, so two speeches never
    // overlap.
    if (running && subtitleVoice) stopSound(*subtitleVoice);
    std::int64_t length = 0;
    // The first argument may name the speech by string or by bank number; a list or an unknown
    // name gives no speech.
    const std::optional<std::int64_t> speech = n >= 1 ? soundIndex(args[0]) : std::nullopt;
    if (speech) {
        subtitleVoice = playSound(*speech, volume, 0, false, speechPriority, nullptr, nullptr);
        const std::shared_ptr<const SoundBank> bank = soundBank();
        // A number outside the bank leaves the length 0, so the caption's time then comes from its
        // text alone.
        if (*speech >= 0 && *speech < static_cast<std::int64_t>(bank->samples.size()))
            length = bank->samples[static_cast<std::size_t>(*speech)].length;
    } else {
        subtitleVoice.reset();
    }

    if (running) {
        // The replaced caption's process is finished and its log entry is closed at this tick, so
        // the drawing stops it now rather than at its planned end.
        if (ScriptProcess* previous = machine->process(curSubtitle->handle)) machine->finish(*previous);
        subtitleLog[static_cast<std::size_t>(curSubtitle->index)].end = tick;
    }
    // Example: 22050 speech samples and a 10-character caption give floorDiv(22050 x 30, 11025) +
    // 10 = 60 + 10 = 70 ticks; an explicit tick count replaces the whole sum.
    const std::int64_t duration = ticks ? *ticks : floorDiv(length * 30, speechRate) + scalarCount(text);
    const std::int64_t handle = machine->timedHandle(duration, "level");
    curSubtitle = SoundHandle{handle, static_cast<std::int64_t>(subtitleLog.size())};
    // The logged end is at least one tick after the start and saturates instead of overflowing.
    subtitleLog.push_back(SubtitleEvent{tick, handle, colour, text, satAdd(tick, std::max<std::int64_t>(duration, 1))});
    return handle;
}

// A probe, when set, answers every string itself, overrides included; otherwise integers must lie
// in the bank, and strings are looked up lower-cased, first among overrides (range-checked) and
// then among the bank's names.
std::optional<std::int64_t> World::soundIndex(const ScriptValue& value) {
    if (value.isList()) return std::nullopt;
    if (value.isStr() && soundNameProbe) return soundNameProbe(value.asStr());
    const std::shared_ptr<const SoundBank> bank = soundBank();
    const auto count = static_cast<std::int64_t>(bank->samples.size());
    const auto inBank = [&](std::int64_t n) { return n >= 0 && n < count ? std::optional(n) : std::nullopt; };
    if (value.isInt()) return inBank(value.asInt());
    if (!value.isStr()) return std::nullopt;
    // Not cut to 24 characters: a longer name is not found.
    const std::string key = latin1LowerCased(value.asStr());
    if (const auto replaced = soundOverrides.find(key); replaced != soundOverrides.end()) return inBank(replaced->second);
    if (const auto known = bank->ids.find(key); known != bank->ids.end()) return known->second;
    return std::nullopt;
}

// Tries the name, then shorter forms cut at the last underscore: "_HALL_CAM2_AMBIENT" tries
// itself, "_HALL_CAM2" and "_HALL", and the cut at position 0 ends the search with -1.
std::int64_t World::ambientId(const std::string& name) {
    std::u32string text = decodeUtf8(name);
    // Names of 26 scalars or more are cut to 24; a 25-scalar name is tried whole.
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
    const std::shared_ptr<const SoundBank> bank = soundBank();
    // Callers take numbers from the bank, but a language change between look-up and play can leave
    // one outside it.
    if (index < 0 || index >= static_cast<std::int64_t>(bank->samples.size())) return 0;
    const SoundSample& sample = bank->samples[static_cast<std::size_t>(index)];
    ScriptVM* machine = vm();
    const std::int64_t tick = machine ? machine->tick : 0;

    // Script volume is capped at 255; a sound tied to a figure or item takes its volume from the
    // distance instead.
    std::int64_t vol = std::min<std::int64_t>(volume, 255);
    std::optional<std::string> key;
    if (fig || item) {
        key = fig ? fig->name : item->name;
        // A figure without a position falls back to the item's position when both are given.
        std::optional<Vec3d> at = fig ? fig->pos : std::nullopt;
        if (!at && item) at = item->pos;
        vol = positionalVolume(at, vol);
    }
    // A sample without a loop plays once even when asked to loop.
    const bool loops = loop && sample.loopEnd >= 1;
    // A one-shot lasts the bank's duration at this pitch in seconds, times 30 and rounded up to
    // whole ticks.
    const std::int64_t ticks = loops ? loopTicks : truncToInt64(std::ceil(bank->duration(index, pitch) * 30));

    // The first empty or finished slot is taken; with every slot live, the lowest-priority one
    // (the first among equals) is stolen, unless the new sound's priority is lower still.
    std::optional<Voice>* slot = nullptr;
    if (machine) {
        for (auto& voice : voices) {
            if (!voice || !live(*machine, voice->handle)) {
                slot = &voice;
                break;
            }
        }
        if (!slot) {
            slot = &voices[0];
            for (auto& voice : voices)
                if (voice->priority < (*slot)->priority) slot = &voice;
            if (priority < (*slot)->priority) {
                soundDrops.push_back(SoundDrop{tick, index, sample.name});
                return 0;
            }
            // An equal priority steals the slot; the old voice is stopped so its stop is logged.
            stopSound((*slot)->handle);
        }
    }

    // Without a VM the sound is only logged, with handle 0, and no slot, state or handle is kept.
    const std::int64_t handle = machine ? machine->timedHandle(ticks, "level") : 0;
    if (ticks == loopTicks && handle != 0) soundLoops.insert(handle);
    if (slot) *slot = Voice{handle, priority};
    soundLog.push_back(SoundEvent{tick, index, sample.name, vol, pitch, handle});
    if (handle == 0) return 0;

    soundHandles.push_back(SoundHandle{handle, index});
    const std::optional<std::int64_t> length = ticks == loopTicks ? std::nullopt : std::optional(sample.length);
    // The voice starts at position 0 at this tick; its rate is the sample rate minus the pitch,
    // kept to 16 bits, and loops get no length so they never end by themselves.
    voiceState[handle] = VoiceState{index, vol, wrapSub(sample.rate, pitch) & 0xFFFF, length, tick, 0};
    if (key) {
        // The key lets refreshSoundVolumes follow the figure or item as it moves.
        soundPos[handle] = PositionedSound{*key, vol};
        soundVolumes.push_back(SoundVolume{tick, handle, vol});
    }
    return handle;
}

std::int64_t World::positionalVolume(const std::optional<Vec3d>& at, std::int64_t scriptVolume) const {
    const std::optional<Vec3d> listener = listenerPos();
    // With no listener or no position the script volume is halved, e.g. 255 becomes 127.
    if (!listener || !at) return shr(scriptVolume, 1);
    return distanceVolume(*listener, *at);
}

// Handles that are unknown or already done are ignored, so a stop is logged at most once, and only
// for handles playSound returned.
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

// Entries are dropped once their sound has ended or their key no longer names a figure or item
// with a position; a volume is logged only when it changes.
void World::refreshSoundVolumes() {
    const ScriptVM* machine = vm();
    const std::optional<Vec3d> listener = listenerPos();
    for (auto entry = soundPos.begin(); entry != soundPos.end();) {
        std::optional<Vec3d> at;
        if (const auto* fig = figures.get(entry->second.key)) {
            at = (*fig)->pos;
        } else if (const auto* thing = items.get(entry->second.key)) {
            at = (*thing)->pos;
        }
        if (!machine || !live(*machine, entry->first) || !at) {
            entry = soundPos.erase(entry);
            continue;
        }
        // Without a camera of the level a positioned sound plays at half volume.
        const std::int64_t volume = listener ? distanceVolume(*listener, *at) : 127;
        if (volume != entry->second.volume) {
            entry->second.volume = volume;
            soundVolumes.push_back(SoundVolume{machine->tick, entry->first, volume});
        }
        ++entry;
    }
}

VoiceState* World::liveVoice(std::int64_t handle) {
    const ScriptVM* machine = vm();
    if (!machine || !live(*machine, handle)) return nullptr;
    const auto state = voiceState.find(handle);
    return state == voiceState.end() ? nullptr : &state->second;
}

void World::logVolume(std::int64_t handle, std::int64_t volume) {
    const ScriptVM* machine = vm();
    soundVolumes.push_back(SoundVolume{machine ? machine->tick : 0, handle, volume});
}

void World::setLevel(std::int64_t handle, std::int64_t level) {
    VoiceState* voice = liveVoice(handle);
    if (!voice) return;
    // Example: -1 becomes 65535 and then 255, 256 becomes 255, and 65537 becomes 1.
    const std::int64_t kept = std::min<std::int64_t>(level & 0xFFFF, 255);
    voice->level = kept;
    logVolume(handle, kept);
    // The stored volume is updated so the next refresh compares its distance volume against the
    // level just set.
    if (const auto placed = soundPos.find(handle); placed != soundPos.end()) placed->second.volume = kept;
}

// Positions count samples x 30 and advance by rate each tick; e.g. 11025 samples at rate 11025
// from position 0 leave 330750, so the sound ends 30 ticks after t.
std::int64_t World::soundEnd(const VoiceState& voice, std::int64_t t) {
    const std::int64_t remaining = wrapSub(wrapMul(voice.length.value_or(0), 30), voice.pos30);
    // A voice already at or past its end finishes on the next tick.
    if (remaining < 1) return satAdd(t, 1);
    if (voice.rate == 0) return loopTicks;  // a frozen sound never ends by itself
    return satAdd(t, std::max<std::int64_t>(floorDiv(remaining - 1, voice.rate) + 1, 1));
}

void World::changeRate(std::int64_t handle, std::int64_t rate) {
    ScriptVM* machine = vm();
    VoiceState* voice = liveVoice(handle);
    if (!voice) return;
    const std::int64_t t = machine->tick;
    soundRates.push_back(SoundRate{t, handle, rate});
    // The position reached at the old rate is folded in before the rate changes, so the sound does
    // not jump; liveVoice returning a voice means the VM exists.
    voice->pos30 = wrapAdd(voice->pos30, wrapMul(wrapSub(t, voice->t0), voice->rate));
    voice->t0 = t;
    voice->rate = rate;
    if (!voice->length) return;
    // A one-shot's process is rescheduled to wake when the new rate brings it to its end; loops
    // keep their wake.
    machine->process(handle)->wake = soundEnd(*voice, t);
}

// Turns a live loop into a one-shot that plays on from its current position to the sample's end.
void World::releaseLoop(std::int64_t handle) {
    ScriptVM* machine = vm();
    VoiceState* voice = liveVoice(handle);
    if (!voice || voice->length) return;
    const std::shared_ptr<const SoundBank> bank = soundBank();
    // A language change while the loop played can leave its number outside the bank in use.
    if (voice->index < 0 || voice->index >= static_cast<std::int64_t>(bank->samples.size())) return;
    const SoundSample& sample = bank->samples[static_cast<std::size_t>(voice->index)];
    const std::int64_t t = machine->tick;
    std::int64_t at = wrapAdd(wrapMul(wrapSub(t, voice->t0), voice->rate), voice->pos30);
    const std::int64_t loopStart = wrapMul(sample.loopStart, 30);
    const std::int64_t loopEnd = wrapMul(sample.loopEnd, 30);
    // Past the loop's end the sound stands where the repeats have brought it inside the loop.
    if (loopStart < loopEnd && at >= loopEnd) at = loopStart + (at - loopStart) % (loopEnd - loopStart);
    voice->pos30 = at;
    voice->t0 = t;
    // Setting a length makes soundEnd compute a real end, and the loop is logged as released.
    voice->length = sample.length;
    soundReleases.push_back(TickHandle{t, handle});
    machine->process(handle)->wake = soundEnd(*voice, t);
}

// The bank's own number for a name, ignoring overrides and the probe.
std::optional<std::int64_t> World::baseSoundIndex(const std::string& name) {
    const std::shared_ptr<const SoundBank> bank = soundBank();
    const auto known = bank->ids.find(latin1LowerCased(name));
    if (known == bank->ids.end()) return std::nullopt;
    return known->second;
}

void World::cmdAudio(const std::string& name, const std::vector<ScriptValue>& args) {
    const auto intArg = [&](std::size_t i) -> std::optional<std::int64_t> {
        if (i < args.size() && args[i].isInt()) return args[i].asInt();
        return std::nullopt;
    };
    if (name == "SETVOLUME" || name == "SETPITCH" || name == "ADDTOPITCH") {
        const std::optional<std::int64_t> handle = intArg(0);
        // Handles 0 and -1 are ignored; SETVOLUME on either ambient loop also writes the camera's
        // volume variable so the binding keeps the level.
        if (!handle || *handle == 0 || *handle == -1) return;
        const std::int64_t value = intArg(1).value_or(0);
        if (name == "SETVOLUME") {
            setLevel(*handle, value);
            const std::optional<std::string> cam = currentCamera();
            if (cam && (*handle == roomAmbient || *handle == cameraAmbient)) bindingSet(*binding(*cam), value);
        } else if (const VoiceState* voice = liveVoice(*handle)) {
            // ADDTOPITCH wraps both terms to 16 bits: rate 11025 plus -1000 gives (64536 + 11025)
            // & 0xFFFF = 10025.
            changeRate(*handle, name == "SETPITCH" ? value & 0xFFFF : ((value & 0xFFFF) + voice->rate) & 0xFFFF);
        }
        return;
    }
    if (name == "REPLACESOUND" || name == "REVERTSOUND") {
        const bool replace = name == "REPLACESOUND";
        // Reverting also needs a name the bank knows.
        if (args.empty() || !args[0].isStr() || !baseSoundIndex(args[0].asStr())) {
            warn(name + ": not a sound name (error 0x34)");
            return;
        }
        const std::string key = latin1LowerCased(args[0].asStr());
        if (!replace) {
            soundOverrides.erase(key);
            return;
        }
        // No range check: soundIndex ignores a number outside the bank.
        std::optional<std::int64_t> number = args.size() < 2 ? std::optional<std::int64_t>(0) : intArg(1);
        if (args.size() >= 2 && args[1].isStr()) {
            const auto replaced = soundOverrides.find(latin1LowerCased(args[1].asStr()));
            number = replaced != soundOverrides.end() ? std::optional(replaced->second) : baseSoundIndex(args[1].asStr());
        }
        if (!number) {
            warn("REPLACESOUND " + args[0].asStr() + ": unknown value " + pyRepr(args[1]));
            return;
        }
        soundOverrides[key] = *number;
        return;
    }
    if (name == "SETSOUNDCACHE") {
        // The game sized its sample cache here; only the check of the values is left.
        const auto nonZero = [&](std::size_t i) { return intArg(i).value_or(0) != 0; };
        if (!nonZero(0) || !nonZero(1) || !nonZero(2)) warn("SETSOUNDCACHE: needs three non-zero values (error 0x17c)");
    }
    // BANKINSFX and REVERTSOUNDCACHE managed the game's sample memory: nothing to do here.
}

// Ramps a voice's volume or pitch over time; with a non-zero third number it goes from a to b over
// c ticks, starting at a at once, otherwise it changes by a over b ticks. Returns the generator's
// handle, or 0.
std::int64_t World::cmdOvertime(const std::string& name, const std::vector<ScriptValue>& args) {
    const bool volume = name == "MODIFYVOLUMEOVERTIME";
    std::array<std::int64_t, 4> n{};
    for (std::size_t i = 0; i < n.size() && i < args.size(); ++i) n[i] = args[i].isInt() ? args[i].asInt() : 0;
    const std::int64_t handle = n[0], a = n[1], b = n[2], c = n[3];
    const bool fromStart = c != 0;
    // Change and period are read as 32-bit values, so a ramp with no change or a period under 1 is
    // refused.
    const std::int64_t change = wrap32(fromStart ? wrapSub(b, a) : a);
    const std::int64_t period = wrap32(fromStart ? c : b);
    if (change == 0 || period < 1) {
        warn(name + ": nothing to ramp (error 0x3a)");
        return 0;
    }
    ScriptVM* machine = vm();
    if (!machine) return 0;

    std::shared_ptr<AmbientBinding> bound;
    // A ramp on an ambient loop also moves the camera's volume binding, so the loop keeps its
    // level when the camera's ambients restart.
    if (volume && handle != 0 && handle != -1 && (handle == roomAmbient || handle == cameraAmbient)) {
        if (const std::optional<std::string> cam = currentCamera()) bound = binding(*cam);
    }
    if (fromStart) {
        if (volume) {
            setLevel(handle, std::clamp<std::int64_t>(a, 0, 255));
            if (bound) bindingSet(*bound, std::clamp<std::int64_t>(a, 0, 255));
        } else if (liveVoice(handle)) {
            changeRate(handle, a & 0xFFFF);
        }
    }

    // Whole steps every tick, or single units every period / |change| ticks.
    const std::int64_t size = wrapAbs(change);
    // Example: a change of 10 over 40 ticks steps +1 every 4 ticks; 100 over 40 steps +2 each tick
    // and adds the remaining 20 at the end; -100 over 40 steps -2 and adds -20.
    const std::int64_t interval = size >= period ? 1 : period / size;
    const std::int64_t step = size >= period ? change / period : (change < 0 ? -1 : 1);
    const std::int64_t remainder = size >= period ? change - period * step : 0;

    // Volume steps are clamped to 0...255: a ramp that steps past its target must not wrap a fade-out
    // to full volume. A step of 0 (the usual remainder) changes nothing: reading the binding for it
    // would take back the change mark of the step before, and the other ambient loop would miss it.
    const auto apply = [self = weak_from_this(), handle, volume, bound](std::int64_t d) {
        const std::shared_ptr<World> w = self.lock();
        // A ramp that outlives its world does nothing.
        if (!w || d == 0) return;
        if (volume) {
            if (const VoiceState* voice = w->liveVoice(handle))
                w->setLevel(handle, std::clamp<std::int64_t>(voice->level + d, 0, 255));
            if (bound) w->bindingSet(*bound, std::clamp<std::int64_t>(wrapAdd(w->bindingGet(*bound), d), 0, 255));
        } else if (const VoiceState* voice = w->liveVoice(handle)) {
            w->changeRate(handle, (voice->rate + d) & 0xFFFF);
        }
    };
    return machine->nativeGenerator(
        name, "level",
        [apply, interval, step, remainder, period, started = false, counter = std::int64_t{0},
         countdown = interval]() mutable -> std::optional<std::int64_t> {
            // The first call marks the start without stepping, so the first step comes a full
            // interval later.
            if (!started) {
                started = true;
                return 1;
            }
            ++counter;
            if (--countdown < 1) {
                countdown = interval;
                apply(step);
            }
            // On the period's last tick the remainder is applied and the generator ends, so the
            // total change equals the requested change, apart from clamping.
            if (counter == period) {
                apply(remainder);
                return std::nullopt;
            }
            return 1;
        });
}

}  // namespace quarvane
