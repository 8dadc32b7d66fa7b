#include "audio/SoundBank.h"

#include <string>

#include "formats/Flex.h"

namespace quarvane {

SoundBank::SoundBank(const GameFolder& game, std::string_view language) {
    const std::string path = "SOUND/" + std::string(language) + "SAMPLES.FLX";
    Flex archive(game.read(path));
    data = std::move(archive.data);
}

}  // namespace quarvane
