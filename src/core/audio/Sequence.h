#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// One XMIDI sequence as the music sequencer plays it: a flat list of items in tick order, ending
// with one `end` item, and the table of branch markers. Built once from an EVNT chunk and then
// shared read-only (std::shared_ptr<const Sequence>).
struct Sequence {
    enum class Kind { message, note, forLoop, next, bar, branch, end };

    struct Item {
        std::int64_t tick = 0;  // XMIDI ticks (1/120 s)
        Kind kind = Kind::message;
        // A note's duration in ticks; the controller value of forLoop (loop count, 0 = endless),
        // next, bar (bar number) and branch (marker number); 0 otherwise.
        std::int64_t value = 0;
        Bytes bytes;  // a message's or a note-on's MIDI bytes; empty for the other kinds

        bool operator==(const Item&) const = default;
    };

    // Decodes an EVNT chunk (XMIDI::decode, whose FormatError passes through). Generated
    // note-offs, meta and system exclusive events and the XMIDI controllers 110 to 115 and 118 give
    // no item.
    explicit Sequence(ByteView evnt);

    std::vector<Item> items;
    // Branch marker number -> index in `items` of the first branch item with that number.
    std::map<std::int64_t, std::size_t> markers;
};

}  // namespace quarvane
