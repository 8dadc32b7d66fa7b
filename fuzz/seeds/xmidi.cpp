/*
 * Registers six seed inputs under the name "xmidi" when the program starts: two event chunks built
 * with XMIDIWriter, an empty chunk, the first chunk cut short by two bytes, and two whole files
 * wrapping the chunks. Binding add's result to a namespace-scope constant is what makes the
 * registration run during static initialisation.
 */
#include "Seeds.h"
#include "support/XMIDIWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::testing::XMIDIWriter;

const int registered = quarvane::seeds::add("xmidi", [] {
    const Bytes tune = XMIDIWriter()
                           .program(0, 19)
                           .controller(0, 7, 100)
                           .controller(0, 116, 2)
                           .controller(0, 119, 1)
                           .note(0, 60, 100, 200)
                           .delay(130)
                           .note(1, 64, 0, 0)
                           .controller(0, 120, 3)
                           .controller(0, 118, 1)
                           .raw({0x80, 60, 0x40, 0xE0, 0x00, 0x40, 0xD0, 0x10})
                           .controller(0, 117, 127)
                           .controller(0, 120, 3)
                           .bytes;
    // The second chunk adds a meta event, two system exclusive forms, a long note and one byte
    // after the end of track.
    const Bytes events = XMIDIWriter()
                             .meta(0x51, {0x07, 0xA1, 0x20})
                             .sysex({0x41, 0x10, 0x42})
                             .sysex({0x01}, 0xF7)
                             .note(0, 40, 90, 16384)
                             .endOfTrack()
                             .raw({0xF4})
                             .bytes;
    return std::vector<quarvane::seeds::Seed>{
        {"tune.evnt", tune},
        {"events.evnt", events},
        {"empty.evnt", {}},
        {"truncated.evnt", Bytes(tune.begin(), tune.end() - 2)},
        {"file.xmi", quarvane::testing::xmidiFile({tune, events})},
        {"form.xmi", quarvane::testing::xmidForm(tune, {19, 0, 5, 0})},
    };
});

}  // namespace
