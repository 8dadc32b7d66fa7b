#pragma once

#include <string_view>

#include "formats/Bytes.h"
#include "formats/GameFolder.h"

namespace quarvane {

// The sound effects of one language of the game: the sample archive
// "SOUND/<language>SAMPLES.FLX". A bank never changes once built and is shared (std::shared_ptr)
// by the game resources, the world and the mixer.
//
// So far the bank reads and checks the archive and keeps its bytes; the sample records and the
// table of sound names (from SCRIPT/SOUNDS.DEF and SOUNDS2.DEF) come with the mixer.
struct SoundBank {
    // Throws FormatError "<path> not found in <folder>" for a missing archive and the archive
    // reader's FormatError for a damaged one (FileReadError when it cannot be read).
    SoundBank(const GameFolder& game, std::string_view language);

    // The whole archive file.
    Bytes data;
};

}  // namespace quarvane
