// What the options screen reports and the settings the world owns: recording and carrying out
// option actions, the automatic difficulty choice, language, audio levels, gamma and the version
// caption.
#include <algorithm>

#include "formats/IntMath.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "formats/PlainText.h"
#include "game/Settings.h"
#include "world/World.h"

namespace quarvane {

namespace {

// The rest of the text after a prefix, when the text begins with it.
std::optional<std::string_view> after(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    return text.substr(prefix.size());
}

}  // namespace

std::optional<std::string> World::recordOptionAction(const std::optional<std::string>& action) {
    if (!action) return std::nullopt;
    ScriptVM* machine = vm();
    optionActions.push_back(OptionAction{machine ? machine->tick : 0, *action});

    // A credits page that has closed ends with whatever the player does next.
    if (const std::shared_ptr<Options> screen = options_; screen && screen->closed && screen->creditsMode) {
        screen->creditsMode = false;
        if (!forcingReloadOn()) runAsPlayer("CREDITSROLLING");
    }

    const std::string_view text = *action;
    if (const auto level = after(text, "difficulty:"); level && machine) {
        if (const auto value = parseDecimal(*level, true)) machine->globals["_difficulty_level"] = ScriptValue::ofInt(*value);
        return action;
    }
    if (text == "exit") {
        exitRequested = true;
    } else if (const auto save = after(text, "save:")) {
        saveNative(parseDecimal(*save, true).value_or(0));
    } else if (const auto load = after(text, "load:")) {
        if (!loadNative(parseDecimal(*load, true).value_or(0)) && forcingReloadOn()) openOptions(2);
    } else if (text == "unsupported:new") {
        newGameRequested = true;
    } else if (text.starts_with("unsupported:")) {
        std::string shown = *action;
        shown[shown.find(':')] = ' ';
        warn("options " + shown + ": not implemented in preview");
    }
    return action;
}

void World::chooseDefaultDifficulty() {
    const std::shared_ptr<Options> screen = options_;  // recording the action may replace it
    if (!screen || screen->closed || screen->screen != "difficulty") return;
    recordOptionAction(screen->activate("MEDX"));
}

void World::setLanguage(const std::string& code) {
    if (std::find(Settings::languages.begin(), Settings::languages.end(), code) == Settings::languages.end()) return;
    if (code == settings->language) return;
    settings->language = code;
    if (monitor_) monitor_->setLanguage(code);
    settings->persist();
}

void World::applyAudio(std::int64_t sfx, std::int64_t music) {
    ScriptVM* machine = vm();
    if (sfx != sfxLog.back().sfx) {
        if (sfx < 1 && machine) {
            // Scripts waiting for their sounds go on at once, and the mixer stops the sounds.
            for (const SoundHandle& sound : std::vector<SoundHandle>(soundHandles)) {
                ScriptProcess* playing = machine->process(sound.handle);
                if (!playing || playing->done) continue;
                machine->finish(*playing);
                soundStops.push_back(TickHandle{machine->tick, sound.handle});
            }
        }
        sfxLog.push_back(SfxLevel{machine ? wrapAdd(machine->tick, 1) : 1, sfx});
    }
    const std::int64_t lastMusic = musicVolLog.empty() ? musicInitial : musicVolLog.back().music;
    if (music != lastMusic) musicVolLog.push_back(MusicLevel{machine ? machine->tick : 0, music});
}

void World::adjustGamma(std::int64_t step) {
    const std::int64_t current = settings->gamma;
    if ((step > 0 && current >= 100) || (step < 0 && current < 1)) return;
    // Not limited to the palette's range (the palette clamps what it uses); only kept from
    // overflowing.
    settings->gamma = satAdd(current, step);
    settings->persist();
    gamma = settings->gamma;
    presentation.cp = {0, 0, 0};
    presentation.cpTicks = 0;
    presentation.cpAge.reset();
}

void World::showVersion() {
    subtitle({ScriptValue::ofInt(-1), ScriptValue::ofInt(117), ScriptValue::ofInt(255),
              ScriptValue::ofStr(std::string(versionText))},
             true, std::nullopt);
}

}  // namespace quarvane
