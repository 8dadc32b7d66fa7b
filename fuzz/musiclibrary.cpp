// Builds a music library from any bytes as MUSIC.FLX, for both arrangements, and asks it for every
// song and every transition sequence.
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/MusicLibrary.h"

namespace {

void play(const quarvane::Bytes& data, quarvane::MusicArrangement arrangement) {
    try {
        quarvane::MusicLibrary library(data, arrangement);
        if (library.songs().size() != quarvane::MusicLibrary::songCount) __builtin_trap();
        for (std::int64_t id = 0; id < quarvane::MusicLibrary::songCount; ++id) {
            try {
                const auto first = library.song(id);
                if (library.song(id) != first) __builtin_trap();
            } catch (const quarvane::FormatError&) {
            }
        }
        // Transitions are numbered from 1 up to the first missing one.
        for (std::int64_t n = 1;; ++n) {
            try {
                library.transition(n);
            } catch (const quarvane::FormatError& e) {
                if (std::string(e.what()) == "MUSIC transition " + std::to_string(n) + " is missing") break;
            }
            if (n > static_cast<std::int64_t>(data.size())) __builtin_trap();
        }
    } catch (const quarvane::FormatError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::Bytes bytes(data, data + size);
    play(bytes, quarvane::MusicArrangement::generalMIDI);
    play(bytes, quarvane::MusicArrangement::adlib);
    return 0;
}
