/*
 * Builds test archives of music data. AdLibTimbreLibrary collects timbre rows and lays them out as
 * a row table followed by the records joined in row order. MusicArchiveWriter places song files,
 * transition files, timbre bytes and a text song table into numbered entries of a FlexWriter
 * archive. Callers fill the public fields, or start from simple(), and then call write(). Nothing
 * is encoded before write(), so fields can be changed freely until then.
 */
#include "support/MusicArchiveWriter.h"

#include "support/FlexWriter.h"
#include "support/XMIDIWriter.h"

namespace quarvane::testing {

Bytes AdLibTimbreLibrary::record(int transposeOrNote, const std::array<int, 5>& modulator, int feedback,
                                 const std::array<int, 5>& carrier, const Bytes& extra) {
    // The length word is the whole record size, counting its own two bytes: 2 + 1 + 5 + 1 + 5 = 14
    // before the extra bytes. Each value is cast to one byte, so values above 255 wrap.
    Bytes bytes = le(static_cast<std::int64_t>(14 + extra.size()), 2);
    bytes.push_back(static_cast<std::uint8_t>(transposeOrNote));
    for (const int value : modulator) bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(feedback));
    for (const int value : carrier) bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return bytes;
}

// With seed 10, byte 2 is 12, the modulator is 13..17, feedback is 18 and the carrier is 19..23.
// So byte i is always seed + i, modulo 256.
Bytes AdLibTimbreLibrary::record(int seed) {
    std::array<int, 5> modulator{};
    std::array<int, 5> carrier{};
    for (int i = 0; i < 5; ++i) {
        modulator[static_cast<std::size_t>(i)] = seed + 3 + i;
        carrier[static_cast<std::size_t>(i)] = seed + 9 + i;
    }
    return record(seed + 2, modulator, seed + 8, carrier);
}

// Returns *this so that calls can be chained. An offset given here is written as given instead of
// the computed one.
AdLibTimbreLibrary& AdLibTimbreLibrary::add(int patch, int bank, Bytes record, std::optional<std::int64_t> offset) {
    rows.push_back(AdLibTimbreRow{patch, bank, std::move(record), offset});
    return *this;
}

Bytes AdLibTimbreLibrary::write() const {
    // Records start right after the table, which has 6 bytes per row plus the end row. With two
    // rows and endRow set, the table is 18 bytes, so the first default offset is 18 and the second
    // is 18 plus the first record's size.
    const std::size_t table = (rows.size() + (endRow ? 1 : 0)) * 6;
    Bytes bytes;
    Bytes records;
    for (const AdLibTimbreRow& row : rows) {
        // Default offsets follow the records as they are actually laid out. An explicit offset on
        // one row therefore doesn't shift the defaults of the others.
        const std::int64_t offset = row.offset.value_or(static_cast<std::int64_t>(table + records.size()));
        bytes.push_back(static_cast<std::uint8_t>(row.patch));
        bytes.push_back(static_cast<std::uint8_t>(row.bank));
        const Bytes where = le(offset, 4);
        bytes.insert(bytes.end(), where.begin(), where.end());
        records.insert(records.end(), row.record.begin(), row.record.end());
    }
    if (endRow) bytes.insert(bytes.end(), {0xFF, 0xFF, 0, 0, 0, 0});
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
}

// Song i gets program i and one note of key 40 + i. Names are zero-padded to two digits, so index
// 7 is song07.xmi. The adlib and transition fields stay empty.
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
    // When tableText is set, it is written verbatim and table() is never called.
    const std::string text = tableText.value_or(table());
    // Indices outside the assigned ranges, such as 49..127 or 177..257, get empty data. An
    // entryCount below 262 ends the loop early: for example, 259 drops entries 259 to 261.
    for (int entry = 0; entry < entryCount; ++entry) {
        Bytes data;
        if (entry < songCount) data = generalMIDI[entry];
        else if (entry >= 128 && entry < 128 + songCount) data = adlib[entry - 128];
        else if (entry == 258) data = generalMIDITransitions;
        else if (entry == 259) data = timbres;
        else if (entry == 260) data = adlibTransitions;
        else if (entry == 261) data.assign(text.begin(), text.end());
        // An entry is added for every index, empty or not, so the n-th add corresponds to entry n.
        flex.add(std::move(data));
    }
    return flex.write();
}

}  // namespace quarvane::testing
