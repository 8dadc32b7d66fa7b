/*
 * Registers three music archive seeds: the mini game's archive; a simple archive with CRLF line
 * ends, a new AdLib song, transition songs and transition rows; and a simple archive whose AdLib
 * timbre library and songs exercise timbre records and keys.
 */
#include "Seeds.h"
#include "support/IFFWriter.h"
#include "support/MiniGame.h"
#include "support/MusicArchiveWriter.h"
#include "support/XMIDIWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::testing::AdLibTimbreLibrary;
using quarvane::testing::IFFWriter;
using quarvane::testing::MusicArchiveWriter;
using quarvane::testing::XMIDIWriter;
using quarvane::testing::xmidiFile;

const int registered = quarvane::seeds::add("musiclibrary", [] {
    MusicArchiveWriter crlf = MusicArchiveWriter::simple();
    // crlf changes the line ending, replaces AdLib song 2, and adds transition files and rows.
    crlf.lineEnd = "\r\n";
    crlf.adlib[2] = xmidiFile({XMIDIWriter().program(0, 3).note(0, 50, 80, 10).bytes});
    const Bytes bridge = XMIDIWriter().note(0, 55, 100, 30).delay(30).bytes;
    // The General MIDI transition file holds two copies of bridge, while the AdLib one holds a
    // single copy.
    crlf.generalMIDITransitions = xmidiFile({bridge, bridge});
    crlf.adlibTransitions = xmidiFile({bridge});
    // Two rows are built by the writer, one with two extra tokens and one with a negative token.
    // The third row is plain text with no extra tokens.
    crlf.transitionRows = {
        MusicArchiveWriter::transitionRow("song00.xmi", "song02.xmi", {"!2", "0"}),
        MusicArchiveWriter::transitionRow("song02.xmi", "song00.xmi", {"-1"}),
        "song01.xmi song02.xmi",
    };
    // Timbres with a longer record, a repeated key and a TIMB count that runs on past its chunk.
    MusicArchiveWriter timbres = MusicArchiveWriter::simple();
    // The third record's key is 40/127, which matches the pair that song 2 passes.
    timbres.timbres = AdLibTimbreLibrary()
                          .add(3, 0, AdLibTimbreLibrary::record(0, {1, 2, 3, 4, 5}, 7, {8, 9, 10, 11, 12}, {0xEE}))
                          .add(3, 0, AdLibTimbreLibrary::record(20))
                          .add(40, 127, AdLibTimbreLibrary::record(40))
                          .write();
    // Song 2 uses program 3 on channel 1, plays a note on channel 9 and sends a controller. The
    // pair {3, 40 | 127 << 8} packs 40 in the low byte and 127 above it: 32512 + 40 = 32552.
    timbres.adlib[2] = xmidiFile(
        {XMIDIWriter().program(1, 3).note(1, 50, 200, 10).note(9, 40, 90, 5).controller(1, 64, 127).bytes},
        {{3, 40 | 127 << 8}});
    // Song 5 is a bare XMID form with a four-byte TIMB chunk and an EVNT chunk from an XMIDIWriter
    // given no events.
    timbres.adlib[5] = IFFWriter::form(
        "XMID", {IFFWriter::chunk("TIMB", Bytes{9, 0, 3, 0}), IFFWriter::chunk("EVNT", XMIDIWriter().bytes)});
    return std::vector<quarvane::seeds::Seed>{
        {"minigame.flx", quarvane::testing::MiniGame::musicArchive()},
        {"crlf.flx", crlf.write()},
        {"timbres.flx", timbres.write()},
    };
});

}  // namespace
