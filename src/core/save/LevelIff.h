#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/Bytes.h"
#include "save/ObjRec.h"

namespace quarvane {

// A level file of a save folder: one FORM of chunks, read into a list and written back byte for
// byte, together with whatever follows the FORM. The object chunks carry the level's figures and
// items as object records.
//
// Every chunk must hold all its bytes. The one shortfall accepted is the pad byte of an odd-sized
// last chunk (`shortPad`), which the file then lacks and the FORM size still claims; it is written
// back the same way. A file cut short by more than that is refused rather than read as far as it
// goes, since writing it back would silently shorten the damaged chunk for good.
struct LevelIff {
    struct Chunk {
        std::string id;  // 4 characters, Latin-1
        Bytes data;
        Bytes pad;  // the byte after odd-sized data; empty after even-sized data or when missing

        bool operator==(const Chunk&) const = default;
    };

    struct Object {
        std::string tag;   // the chunk's id
        std::string name;  // the data's first 9 bytes up to the first zero byte, Latin-1
        Bytes raw;         // the chunk's data

        bool operator==(const Object&) const = default;
    };

    Bytes formType;  // the 4 bytes after the FORM size
    std::vector<Chunk> chunks;
    Bytes trailer;          // the bytes after the end of the FORM
    bool shortPad = false;  // the file is one byte shorter than 8 + the FORM size

    // Throws FormatError "not an IFF FORM", "malformed IFF chunk sizes" or the readers' bounds text.
    static LevelIff parse(ByteView bytes);
    Bytes encode() const;

    // Every chunk but "VERS", in file order.
    std::vector<Object> objects() const;
    // Every object with its typed record for the tags of ObjRec::tags(), none for the others.
    // Throws the first record's FormatError.
    std::vector<std::pair<Object, std::optional<ObjRec>>> records() const;

    bool operator==(const LevelIff&) const = default;
};

}  // namespace quarvane
