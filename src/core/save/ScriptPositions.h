#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "formats/GameFolder.h"
#include "save/SaveWrite.h"

namespace quarvane {

// A saved script process names its place the way the game does: the script file, the 1-based
// number of its block among the block starts of that file, and byte offsets into it. The block
// starts are found in the raw bytes of the tokenised file (one Latin-1 character per byte), left to
// right without overlap, trying at each position in turn:
//   a double-quoted string and a "//" comment, which are skipped;
//   "[", blanks or tabs and an optional word: a timeline block;
//   "{", blanks or tabs and a word of at least one character: a routine block;
//   ":" with no digit right before or after it (so "10:" tick prefixes are not), blanks or tabs and
//   an optional word: a label block.
// Word characters are ASCII letters, digits and "_" and the Latin-1 letters 0xAA, 0xB5, 0xBA,
// 0xC0-0xD6, 0xD8-0xF6 and 0xF8-0xFF; a digit is 0-9 only.
struct ScriptBlockStart {
    std::int64_t offset = 0;  // of the "[", "{" or ":"
    bool timeline = false;    // it is a "["
    std::string name;         // the word after it, empty when none

    bool operator==(const ScriptBlockStart&) const = default;
};

// The block starts of a script file's bytes, in file order. Linear in the size of the text.
std::vector<ScriptBlockStart> scriptBlockStarts(ByteView text);

// The block names of a script file's bytes in block-number order; an unnamed block is "#" and the
// number of names before it.
std::vector<std::string> scriptBlockNames(ByteView text);

// How deeply the offset `pc` lies in braces within block number `block` of the text, whose starts
// are given: the "{" less the "}" from the block start up to `pc` (strings and comments left out),
// a timeline's "[" counting as one more "{", and at least 1. (1, false) for a block number outside
// the starts.
SaveWrite::Nesting blockNestingIn(ByteView text, const std::vector<ScriptBlockStart>& starts, std::int64_t block,
                                  std::int64_t pc);

// The bytes of "SCRIPT/<script>" in the game folder (looked up ignoring case), none when it cannot
// be read.
std::optional<Bytes> readScriptFile(const GameFolder& game, std::string_view script);

// The block names of the game's script file "SCRIPT/<script>"; empty when it cannot be read.
std::vector<std::string> scriptBlocks(std::string_view script, const GameFolder& in);

}  // namespace quarvane
