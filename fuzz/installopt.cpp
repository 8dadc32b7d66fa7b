// Reads any bytes as the game's options file (INSTALL.OPT) and builds the game settings from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quarvane::Settings;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Every key and value the parser returns must have no leading or trailing space or tab; empty
    // strings pass.
    const auto opts = Settings::parseInstallOpt(text);
    for (const auto& [key, value] : opts) {
        for (const std::string* s : {&key, &value}) {
            if (!s->empty() && (s->front() == ' ' || s->front() == '\t' || s->back() == ' ' || s->back() == '\t')) __builtin_trap();
        }
    }
    const Settings settings(text);
    // Whatever the text says, the language must be one of Settings::languages, and both language
    // and music device must match what the From helpers derive from the parsed options.
    if (std::find(Settings::languages.begin(), Settings::languages.end(), settings.language) == Settings::languages.end())
        __builtin_trap();
    if (settings.language != Settings::languageFrom(opts) || settings.musicDevice != Settings::musicDeviceFrom(opts))
        __builtin_trap();
    (void)quarvane::Gamma::offset(settings.gamma);
    (void)quarvane::MasterVolume::table(settings.sound);
    return 0;
}
