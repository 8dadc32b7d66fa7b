// The item events of motions: the event lists the figure types' motion headers carry, walked as
// each figure's frame advances, and the drops, grabs, shots and sound cues they call for.
#include "formats/Bed.h"
#include "formats/FigureAssets.h"
#include "formats/IFF.h"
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

// Bytes of an event list: frame markers below firstCode, item codes from firstCode up.
constexpr std::uint8_t firstCode = 224;
constexpr std::uint8_t dropEither = 238;
constexpr std::uint8_t grab = 239;
constexpr std::uint8_t fire = 240;
constexpr std::uint8_t dropRight = 243;
constexpr std::uint8_t dropLeft = 244;
constexpr std::uint8_t lastCode = 253;
constexpr std::uint8_t endOfList = 254;

// A recorded pick target is taken from this far; a figure other than the player searches again,
// wider, for one further off.
constexpr std::int64_t grabReach = 2304;
constexpr double grabCone = 60;
constexpr std::int64_t grabTooFar = 4097;
constexpr std::int64_t regrabReach = 2816;
constexpr double regrabCone = 180;

// The sound cue of bytes 249 to 253: 4, 3, 2, 1, 1.
std::optional<std::int64_t> cueOf(std::uint8_t code) {
    if (code < 249 || code > lastCode) return std::nullopt;
    return code == lastCode ? 1 : 253 - code;
}

// The raw event list of every header chunk of a motion file, by upper-case motion name (the first
// of a name wins); a file that is no IFF gives none.
void readEventLists(ByteView file, std::map<std::string, Bytes>& lists) {
    std::vector<IFFNode> top;
    try {
        top = IFF::parse(file, 0);
    } catch (const FormatError&) {
        return;
    }
    if (top.empty() || !top.front().children) return;
    const auto& chunks = *top.front().children;
    // Headers stand at the even places; a last chunk without its frames is no header.
    for (std::size_t i = 0; i + 1 < chunks.size(); i += 2) {
        const ByteView chunk = clampedRange(file, chunks[i].offset, chunks[i].offset + chunks[i].size);
        auto events = MotionHeader::readEvents(chunk);
        if (events) lists.try_emplace(std::move(events->name), std::move(events->list));
    }
}

}  // namespace

const std::map<std::string, std::vector<ItemState::ItemEvent>>& World::figureEvents(const std::string& type) {
    if (const auto known = itemState->events.find(type); known != itemState->events.end()) return known->second;
    std::map<std::string, Bytes> lists;
    const GameFolder& game = resources->game();
    try {
        const Bed bed{ByteView(game.read("BODY/" + type + ".BED"))};
        for (const std::string& name : motionFileNames(bed)) {
            const std::string path = "BODY/" + name;
            if (!game.resolve(path)) continue;
            try {
                readEventLists(game.read(path), lists);
            } catch (const std::exception&) {
                // An unreadable motion file is passed over like a missing one.
            }
        }
    } catch (const std::exception&) {
        // No body file, or one that cannot be read: the type has no event lists.
    }
    std::map<std::string, std::vector<ItemState::ItemEvent>> events;
    for (const auto& [motion, list] : lists) {
        std::vector<ItemState::ItemEvent>& entries = events[motion];
        std::int64_t after = 0;
        for (const std::uint8_t byte : list) {
            if (byte < firstCode) ++after;
            else if (byte <= lastCode) entries.push_back({after, byte});
        }
    }
    itemState->eventLists[type] = std::move(lists);
    return itemState->events[type] = std::move(events);
}

const Bytes& World::eventList(const std::string& type, const std::optional<std::string>& motion) {
    static const Bytes none;
    figureEvents(type);
    const auto& lists = itemState->eventLists[type];
    const auto found = motion ? lists.find(*motion) : lists.find(std::string());
    return found == lists.end() ? none : found->second;
}

void World::motionEvents(Figure& fig) {
    if (!fig.frames || fig.frames->empty()) return;
    eventWalk(fig);
    if (!fig.finished || !fig.motion || !ItemRules::itemMotions().contains(*fig.motion)) return;
    const std::shared_ptr<Figure> me = player();
    if (me.get() == &fig && !fig.go) fig.setMotion("STAND", true, false, false, false);
}

void World::eventWalk(Figure& fig) {
    // The lists are kept for the world's life and never changed once read, so the reference holds
    // while the actions below start blocks; so does the map entry of the figure's progress.
    const Bytes& list = eventList(fig.type, fig.motion);
    const auto [seen, fresh] = itemState->cueSeen.try_emplace(fig.name);
    ItemState::CueProgress& progress = seen->second;
    std::int64_t pos = 0;
    std::int64_t last = -1;
    if (!fresh && progress.id == fig.motId) {
        if (fig.idx < progress.last) {
            last = 0;  // the motion has started over
        } else {
            pos = progress.pos;
            last = progress.last;
        }
    }
    // Taken before any action: a block started from here may give the figure a new motion, which
    // then walks its own list from the start.
    const std::int64_t motId = fig.motId;
    const std::int64_t frame = fig.idx;
    if (last < frame) {
        const auto size = static_cast<std::int64_t>(list.size());
        for (; pos < size; ++pos) {
            const std::uint8_t byte = list[static_cast<std::size_t>(pos)];
            if (byte == endOfList || byte == frame + 1) break;
            if (byte == dropEither || byte == dropRight || byte == dropLeft) {
                dropEvent(fig, byte);
            } else if (byte == grab) {
                grabEvent(fig);
            } else if (byte == fire) {
                fireEventItem(fig);
            } else if (const auto cue = cueOf(byte)) {
                motionCue(fig, *cue);
            }
        }
        last = frame;
    }
    progress = ItemState::CueProgress{motId, pos, last};
}

void World::dropEvent(Figure& fig, std::uint8_t code) {
    std::vector<std::string> hands;
    if (code == dropEither) {
        hands = {"LTHAND", "RTHAND"};
        if (auto own = myHand(fig)) hands.push_back(std::move(*own));
    } else {
        hands = {code == dropRight ? "RTHAND" : "LTHAND"};
    }
    for (const std::string& hand : hands) {
        const std::shared_ptr<Item> held = heldItem(fig, hand);
        if (!held) continue;
        dropItem(fig, *held);
        spawnItemBlock(fig, *held, "DROP");
        return;
    }
}

void World::grabEvent(Figure& fig) {
    if (!fig.pos) return;
    std::shared_ptr<Item> target;
    std::optional<std::string> recorded;
    if (const auto entry = itemState->pickTargets.find(fig.name); entry != itemState->pickTargets.end()) {
        recorded = entry->second;
        itemState->pickTargets.erase(entry);
    }
    if (const auto* found = recorded ? items.get(*recorded) : nullptr) {
        target = *found;
        if (target->owner || !target->pos) return;
    } else {
        target = pickupCandidate(fig, grabReach, grabCone);
        if (!target) return;
    }
    if (target->pos && planDistance(*target->pos, *fig.pos) >= grabTooFar) {
        if (player().get() == &fig) return;
        target = pickupCandidate(fig, regrabReach, regrabCone);
        if (!target) return;
    }
    if (attachItem(fig, *target)) spawnItemBlock(fig, *target, "TAKE");
}

void World::fireEventItem(Figure& fig) {
    std::shared_ptr<Item> weapon = heldItem(fig, "RTHAND");
    if (weapon) {
        const auto isWeapon = itemProp(weapon->type, "IS_WEAPON");
        if (!isWeapon || isWeapon->empty() || isWeapon->front().empty() || isWeapon->front() == "0") weapon.reset();
    }
    const std::string block = (weapon ? weapon->name : fig.name) + "_FIRE";
    const std::int64_t tick = vm() ? vm()->tick : 0;
    if (spawnFor(fig, block, weapon.get())) keyLog.push_back(KeyLogEntry{tick, "item", LogValue::text(block)});
}

void World::spawnItemBlock(Figure& fig, Item& item, const std::string& suffix) {
    const std::string block = fig.name + "_" + item.name + "_" + suffix;
    const std::int64_t tick = vm() ? vm()->tick : 0;
    if (spawnFor(fig, block, &item)) keyLog.push_back(KeyLogEntry{tick, "item", LogValue::text(block)});
}

void World::motionCue(Figure& fig, std::int64_t cue) {
    if (motionCueProbe) motionCueProbe(fig, cue);
    const std::string cam = switchingTo ? *switchingTo : camera ? *camera : defaultCamera.value_or("");
    const std::string room = roomOf(cam);
    const std::string stem = "_" + fig.motion.value_or("") + "_" + std::to_string(cue) + "_";
    std::int64_t id = -1;
    for (const std::string& name : {stem + fig.type + "_" + cam, stem + fig.type + "_" + room, stem + cam, stem + room}) {
        if (const std::optional<std::int64_t> found = soundIndex(ScriptValue::ofStr(name))) {
            id = *found;
            break;
        }
    }
    if (id < 0) id = ambientId(stem + fig.type);
    if (id < 0) return;
    playSound(id, 255, 0, false, 0, fig.pos ? &fig : nullptr, nullptr);
}

}  // namespace quarvane
