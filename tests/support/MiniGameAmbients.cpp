// The parts of MiniGame that ambient loops use: the loops of the gallery's room C01 and camera
// D02, the volume variable of the room C01, and a slow loop whose play position is easy to follow.
#include "support/MiniGame.h"

namespace quarvane::testing {

void MiniGame::addAmbients() {
    // SOUNDS.DEF numbers its names from 0 in line order, so the samples here (after the others)
    // are named by aliases with their numbers.
    const auto add = [this](const char* name, SoundSampleSpec sample) {
        scripts->defs.sounds2.push_back(std::string(name) + " = " + std::to_string(samples->size()));
        samples->push_back(std::move(sample));
        sampleNames.emplace_back(name);
    };
    add(roomLoop, SoundSampleSpec{sinePcm(441, 100, 11025, 60), 11025, 0, 441, std::nullopt});
    add(cameraLoop, SoundSampleSpec{sinePcm(441, 200, 11025, 60), 11025, 0, 441, std::nullopt});
    add(drone, SoundSampleSpec{pcmRamp(60, 2), 30, 10, 20, std::nullopt});
    scripts->defs.variables.emplace_back(roomVolume, std::to_string(roomVolumeStart));
}

}  // namespace quarvane::testing
