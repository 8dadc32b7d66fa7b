/*
 * Flattens decoded XMIDI events into the sequence's items. Note-ons become note items with their
 * duration, and the loop, next, bar and branch controllers become control items. Other channel
 * messages pass through unchanged, and a final end item sits at the latest tick seen. Each branch
 * number then maps to its first branch item.
 */
#include "audio/Sequence.h"

#include <algorithm>

#include "audio/XMIDI.h"

namespace quarvane {

namespace {

// The XMIDI controllers that drive the sequencer instead of reaching the synthesizer.
constexpr std::uint8_t firstXMIDIController = 110;
constexpr std::uint8_t lastXMIDIController = 120;

}  // namespace

Sequence::Sequence(ByteView evnt) {
    const std::vector<XMIDI::Event> events = XMIDI::decode(evnt);
    std::int64_t last = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const XMIDI::Event& event = events[i];
        // Taken before any skip, so skipped events still extend the end tick.
        last = std::max(last, event.tick);
        if (event.order == 0 || event.order == 3) continue;
        const std::uint8_t status = event.bytes[0];
        if (status >= 0xF0) continue;
        if ((status & 0xF0) == 0x90) {
            // The decoder puts each note's own note-off right after it.
            const std::int64_t off = i + 1 < events.size() ? events[i + 1].tick : event.tick;
            // Duration is the next event's tick minus this one's: a note-on at 240 followed by its
            // off at 300 gives 60; the last event gets 0.
            items.push_back(Item{event.tick, Kind::note, off - event.tick, event.bytes});
            continue;
        }
        if ((status & 0xF0) == 0xB0 && event.bytes.size() == 3) {
            const std::uint8_t controller = event.bytes[1];
            const std::int64_t value = event.bytes[2];
            if (controller >= firstXMIDIController && controller <= lastXMIDIController) {
                switch (controller) {
                case 116: items.push_back(Item{event.tick, Kind::forLoop, value, {}}); break;
                case 117: items.push_back(Item{event.tick, Kind::next, value, {}}); break;
                case 119: items.push_back(Item{event.tick, Kind::bar, value, {}}); break;
                case 120: items.push_back(Item{event.tick, Kind::branch, value, {}}); break;
                default: break;
                }
                continue;
            }
        }
        items.push_back(Item{event.tick, Kind::message, 0, event.bytes});
    }
    items.push_back(Item{last, Kind::end, 0, {}});
    for (std::size_t i = 0; i < items.size(); ++i) {
        // try_emplace keeps the first index when a marker number repeats.
        if (items[i].kind == Kind::branch) markers.try_emplace(items[i].value, i);
    }
}

}  // namespace quarvane
