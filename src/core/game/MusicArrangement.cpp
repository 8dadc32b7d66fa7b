/*
 * Maps arrangements to their raw texts and back. The reverse lookup tries each entry of
 * allMusicArrangements in turn with an exact comparison.
 */
#include "game/MusicArrangement.h"

namespace quarvane {

std::string_view rawValue(MusicArrangement arrangement) {
    switch (arrangement) {
    case MusicArrangement::generalMIDI: return "generalMIDI";
    case MusicArrangement::adlib: return "adlib";
    }
    return {};
}

std::optional<MusicArrangement> musicArrangement(std::string_view raw) {
    for (MusicArrangement arrangement : allMusicArrangements) {
        if (rawValue(arrangement) == raw) return arrangement;
    }
    return std::nullopt;
}

} // namespace quarvane
