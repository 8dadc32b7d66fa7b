#include "support/MusicArchiveWriter.h"

#include "support/FlexWriter.h"
#include "support/XMIDIWriter.h"

namespace quarvane::testing {

MusicArchiveWriter MusicArchiveWriter::simple() {
    MusicArchiveWriter writer;
    for (int i = 0; i < songCount; ++i) {
        writer.generalMIDI[i] = xmidiFile({XMIDIWriter().program(0, i).note(0, 40 + i, 100, 60).bytes});
        writer.songs[i] = MusicSongRow{"song" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".xmi", 1, 0};
    }
    return writer;
}

std::string MusicArchiveWriter::transitionRow(const std::string& from, const std::string& to,
                                              const std::vector<std::string>& values) {
    std::string row = from + " " + to;
    for (const std::string& value : values) row += " " + value;
    return row;
}

std::string MusicArchiveWriter::table() const {
    std::string text;
    for (const MusicSongRow& song : songs)
        text += song.file + " 0 " + std::to_string(song.measures) + " " + std::to_string(song.loopMeasure) + lineEnd;
    for (const std::string& row : transitionRows) text += row + lineEnd;
    return text;
}

Bytes MusicArchiveWriter::write() const {
    FlexWriter flex;
    flex.comment = "Quarvane test music";
    const std::string text = tableText.value_or(table());
    for (int entry = 0; entry < entryCount; ++entry) {
        Bytes data;
        if (entry < songCount) data = generalMIDI[entry];
        else if (entry >= 128 && entry < 128 + songCount) data = adlib[entry - 128];
        else if (entry == 258) data = generalMIDITransitions;
        else if (entry == 259) data = timbres;
        else if (entry == 260) data = adlibTransitions;
        else if (entry == 261) data.assign(text.begin(), text.end());
        flex.add(std::move(data));
    }
    return flex.write();
}

}  // namespace quarvane::testing
