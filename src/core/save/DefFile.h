#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/GameFolder.h"

namespace quarvane {

// A saved DEF file (VARS.DEF, SOUNDS.DEF): raw head bytes, then "{ " kind CR LF, one line
// TAB name " = " value CR LF per item, and "}" CR LF at the very end.
struct DefFile {
    struct Item {
        std::string name;
        std::int64_t value = 0;

        bool operator==(const Item&) const = default;
    };

    Bytes head;         // every byte before the body, written back unchanged
    std::string kind;   // the word after the opening brace
    std::vector<Item> items;  // file order; names may repeat

    // The first "{ " that starts a valid body decides; throws FormatError "not a saved .DEF file".
    static DefFile parse(ByteView bytes);
    Bytes encode() const;
    // Name to value; the later of repeated names wins.
    std::map<std::string, std::int64_t> values() const;

    bool operator==(const DefFile&) const = default;
};

// The variables of the game's SCRIPT/VARS.DEF with their default values, in file order, repeats
// included; names upper-cased. Fails only when the file is missing or unreadable.
std::vector<DefFile::Item> defaultVars(const GameFolder& game);

}  // namespace quarvane
