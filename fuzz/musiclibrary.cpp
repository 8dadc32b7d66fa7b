// Builds a music library from any bytes as MUSIC.FLX, for both arrangements, and asks it for every
// song and every transition sequence; builds the AdLib timbre bank from the same bytes and plays
// the AdLib songs' messages through an AdLib driver over it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "audio/AdLibBank.h"
#include "audio/AdLibDriver.h"
#include "audio/MusicLibrary.h"

namespace {

// Every write must name a chip register and carry one byte.
void drain(quarvane::AdLibDriver& driver) {
    for (const auto& [reg, value] : driver.writes)
        if (reg < 0x01 || reg > 0xF5 || value < 0 || value > 0xFF) __builtin_trap();
    driver.writes.clear();
}

void play(const quarvane::Bytes& data, quarvane::MusicArrangement arrangement,
          const std::optional<quarvane::AdLibBank>& bank) {
    try {
        quarvane::MusicLibrary library(data, arrangement);
        if (library.songs().size() != quarvane::MusicLibrary::songCount) __builtin_trap();
        std::optional<quarvane::AdLibDriver> driver;
        if (bank && arrangement == quarvane::MusicArrangement::adlib) {
            driver.emplace(*bank);
            if (driver->writes.size() != 245) __builtin_trap();
            drain(*driver);
        }
        for (std::int64_t id = 0; id < quarvane::MusicLibrary::songCount; ++id) {
            try {
                const auto first = library.song(id);
                if (library.song(id) != first) __builtin_trap();
                if (!driver) continue;
                for (const quarvane::Sequence::Item& item : first->items) {
                    driver->send(item.bytes);
                    driver->serve();
                    drain(*driver);
                }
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
    std::optional<quarvane::AdLibBank> bank;
    try {
        bank.emplace(bytes);
        for (const auto& [key, record] : bank->timbres)
            if (key < 0 || key > 0xFFFF || record.size() < 14) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    play(bytes, quarvane::MusicArrangement::generalMIDI, bank);
    play(bytes, quarvane::MusicArrangement::adlib, bank);
    return 0;
}
