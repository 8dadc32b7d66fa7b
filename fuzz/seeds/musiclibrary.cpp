#include "Seeds.h"
#include "support/MiniGame.h"
#include "support/MusicArchiveWriter.h"
#include "support/XMIDIWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::testing::MusicArchiveWriter;
using quarvane::testing::XMIDIWriter;
using quarvane::testing::xmidiFile;

const int registered = quarvane::seeds::add("musiclibrary", [] {
    MusicArchiveWriter crlf = MusicArchiveWriter::simple();
    crlf.lineEnd = "\r\n";
    crlf.adlib[2] = xmidiFile({XMIDIWriter().program(0, 3).note(0, 50, 80, 10).bytes});
    const Bytes bridge = XMIDIWriter().note(0, 55, 100, 30).delay(30).bytes;
    crlf.generalMIDITransitions = xmidiFile({bridge, bridge});
    crlf.adlibTransitions = xmidiFile({bridge});
    crlf.transitionRows = {
        MusicArchiveWriter::transitionRow("song00.xmi", "song02.xmi", {"!2", "0"}),
        MusicArchiveWriter::transitionRow("song02.xmi", "song00.xmi", {"-1"}),
        "song01.xmi song02.xmi",
    };
    return std::vector<quarvane::seeds::Seed>{
        {"minigame.flx", quarvane::testing::MiniGame::musicArchive()},
        {"crlf.flx", crlf.write()},
    };
});

}  // namespace
