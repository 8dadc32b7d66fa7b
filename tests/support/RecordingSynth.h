#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "formats/Bytes.h"
#include "host/MIDISynth.h"

namespace quarvane::testing {

// A General MIDI synthesizer that keeps every message it is sent, in order, with its delay.
class RecordingSynth : public MIDISynth {
public:
    struct Message {
        Bytes bytes;
        double after = 0;
        friend bool operator==(const Message&, const Message&) = default;
        friend void PrintTo(const Message& m, std::ostream* out) {
            *out << "{";
            for (const std::uint8_t b : m.bytes) *out << " " << int(b);
            *out << " after " << m.after << " }";
        }
    };

    void send(std::span<const std::uint8_t> bytes, double after) override {
        messages.push_back(Message{Bytes(bytes.begin(), bytes.end()), after});
    }

    // The messages whose status byte's high nibble is `kind` (0x90 note on, 0xB0 controller, ...).
    std::vector<Message> of(std::uint8_t kind) const {
        std::vector<Message> out;
        for (const Message& m : messages)
            if (!m.bytes.empty() && (m.bytes[0] & 0xF0) == kind) out.push_back(m);
        return out;
    }

    std::vector<Message> messages;
};

}  // namespace quarvane::testing
