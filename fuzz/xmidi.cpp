// Decodes any bytes as an XMIDI event chunk into a Sequence, and walks them as an XMIDI file,
// decoding every event chunk found.
#include <cstddef>
#include <cstdint>

#include "audio/Sequence.h"
#include "audio/XMIDI.h"

namespace {

using quarvane::Sequence;

// Items are in tick order and end with the one end item at the latest tick; every marker is the
// first branch item of its number.
void check(const Sequence& sequence) {
    const auto& items = sequence.items;
    if (items.empty() || items.back().kind != Sequence::Kind::end) __builtin_trap();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && items[i].tick < items[i - 1].tick) __builtin_trap();
        if (i + 1 < items.size() && items[i].kind == Sequence::Kind::end) __builtin_trap();
        const bool hasBytes = items[i].kind == Sequence::Kind::message || items[i].kind == Sequence::Kind::note;
        if (hasBytes == items[i].bytes.empty()) __builtin_trap();
        if (items[i].kind == Sequence::Kind::note && items[i].tick + items[i].value > items.back().tick) __builtin_trap();
    }
    for (const auto& [number, index] : sequence.markers) {
        if (index >= items.size() || items[index].kind != Sequence::Kind::branch || items[index].value != number)
            __builtin_trap();
        for (std::size_t i = 0; i < index; ++i) {
            if (items[i].kind == Sequence::Kind::branch && items[i].value == number) __builtin_trap();
        }
    }
}

void decode(quarvane::ByteView evnt) {
    try {
        check(Sequence(evnt));
    } catch (const quarvane::FormatError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::ByteView bytes(data, size);
    decode(bytes);
    try {
        for (const auto& evnt : quarvane::XMIDI::sequences(bytes)) {
            if (evnt.size() > size) __builtin_trap();
            decode(evnt);
        }
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
