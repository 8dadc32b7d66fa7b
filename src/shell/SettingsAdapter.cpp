/*
 * Answers the settings overlay's questions from the shell and carries its changes back. Each
 * getter reads the shell's store, settings, audio, input or pad; each setter applies the change to
 * the running part and writes it to the store or settings. Changes that touch the game go through
 * the current session's world or a WorldGameInput when a session exists, and only to stored values
 * otherwise. Bindings are turned into SettingsValue maps for the store.
 */
#include "shell/SettingsAdapter.h"

#include <SDL3/SDL.h>

#include <fmt/format.h>

#include "diag/PlayLog.h"
#include "host/BindingsMigration.h"
#include "host/WorldGameInput.h"
#include "shell/SDLAudio.h"
#include "shell/SDLShell.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace {

// Each action id maps to a list of its key usages as integers, in the order propertyList gives
// them.
SettingsValue::Map keyBindingsValue(const KeyBindings& bindings) {
    SettingsValue::Map map;
    for (const auto& [id, usages] : bindings.propertyList()) {
        SettingsValue::List list;
        for (const std::int64_t usage : usages) list.emplace_back(usage);
        map.emplace(id, std::move(list));
    }
    return map;
}

// Each id maps straight to its button value, the form start reads back through textToText.
SettingsValue::Map padBindingsValue(const PadBindings& bindings) {
    SettingsValue::Map map;
    for (const auto& [id, button] : bindings.propertyList()) map.emplace(id, button);
    return map;
}

}  // namespace

bool SettingsAdapter::fullScreen() const { return shell.fullScreen; }

void SettingsAdapter::setFullScreen(bool on) { shell.setFullScreen(on); }

// An absent key counts as on, as the shell's own correctAspect reads it.
bool SettingsAdapter::correctAspect() const {
    return !shell.store->object("CorrectAspect") || shell.store->boolean("CorrectAspect");
}

// The store is written first because applyAspect reads the choice from it; the redraw then shows
// the new shape.
void SettingsAdapter::setCorrectAspect(bool on) {
    shell.store->set(on, "CorrectAspect");
    shell.applyAspect();
    shell.redrawGame();
}

std::optional<MusicArrangement> SettingsAdapter::music() const { return shell.settings->musicDevice; }

// The choice is persisted before audio is told; with no session the audio gets a null world.
void SettingsAdapter::setMusic(std::optional<MusicArrangement> music) {
    shell.settings->musicDevice = music;
    shell.settings->persist();
    // The back end plays General MIDI as AdLib without a SoundFont; the stored choice stays, so
    // the note keeps telling why FM music plays.
    World* world = shell.host->session ? &shell.host->session->world() : nullptr;
    shell.audio->setMusicDevice(music, world);
}

// A note appears only while General MIDI is chosen and loadSoundFont fails; every other choice has
// none.
std::optional<std::string> SettingsAdapter::musicNote() const {
    if (shell.settings->musicDevice != MusicArrangement::generalMIDI || shell.audio->loadSoundFont())
        return std::nullopt;
    return std::string(noSoundFontNote);
}

bool SettingsAdapter::muted() const { return shell.audio->muted(); }

void SettingsAdapter::setMuted(bool muted) {
    shell.audio->setMuted(muted);
    shell.store->set(muted, "Muted");
}

std::string SettingsAdapter::language() const { return shell.settings->language; }

// With a session only the world is told and nothing is persisted here; the language is logged
// either way, even one the world declines.
void SettingsAdapter::setLanguage(const std::string& language) {
    if (shell.host->session) {
        // The world takes only a language the game knows.
        shell.host->session->world().setLanguage(language);
    } else {
        shell.settings->language = language;
        shell.settings->persist();
    }
    shell.playLog->note("language " + language);
}

bool SettingsAdapter::readableText() const { return shell.store->boolean("ReadableText"); }

// The store is always written; the world hears of it only while a session runs.
void SettingsAdapter::setReadableText(bool on) {
    shell.store->set(on, "ReadableText");
    if (shell.host->session) shell.host->session->world().setReadableText(on);
}

// nullopt means no upscaler can be made, unlike 0, which means plain art.
std::optional<std::int64_t> SettingsAdapter::artScale() const {
    if (!shell.makeUpscaler) return std::nullopt;
    return shell.artScale();
}

// Anything other than 2 or 4, nullopt included, chooses 0.
void SettingsAdapter::setArtScale(std::optional<std::int64_t> scale) {
    const std::int64_t chosen = scale.value_or(0);
    shell.chooseArtScale(chosen == 2 || chosen == 4 ? static_cast<int>(chosen) : 0);
}

bool SettingsAdapter::artBuilding() const { return shell.artBuild != nullptr; }

// Text only while a build runs: "Preparing" before it starts, then the percent done.
std::optional<std::string> SettingsAdapter::artNote() const {
    if (!shell.artBuild) return std::nullopt;
    const ArtBuild::State state = shell.artBuild->state();
    const int scale = shell.artBuild->scale;
    if (state.preparing) return fmt::format("Preparing {}x art. Return stops.", scale);
    return fmt::format("Building {}x art: {}%. Return stops.", scale, state.percent);
}

void SettingsAdapter::stopArtBuild() { shell.stopArtBuild(); }

KeyBindings SettingsAdapter::keyBindings() const { return shell.input->bindings(); }

// The key binding list is stored under BindingsMigration::key, which start reads back through
// BindingsMigration::load.
void SettingsAdapter::setKeyBindings(const KeyBindings& bindings) {
    if (shell.host->session) {
        WorldGameInput game(shell.host->session->sharedWorld());
        shell.input->setBindings(bindings, &game);
    } else {
        shell.input->setBindings(bindings, nullptr);
    }
    shell.store->set(keyBindingsValue(bindings), BindingsMigration::key);
}

PadBindings SettingsAdapter::padBindings() const { return shell.input->padBindings(); }

void SettingsAdapter::setPadBindings(const PadBindings& bindings) {
    if (shell.host->session) {
        WorldGameInput game(shell.host->session->sharedWorld());
        shell.input->setPadBindings(bindings, &game);
    } else {
        shell.input->setPadBindings(bindings, nullptr);
    }
    shell.store->set(padBindingsValue(bindings), "PadBindings");
}

// The key's name comes first, then the scancode's name, then a hex number: a usage neither call
// names, say 1000, becomes "Key 0x3E8".
std::string SettingsAdapter::keyName(std::uint16_t usage) const {
    std::string name;
    // A stored usage beyond SDL's scancodes is not a value of its enumeration: name it by number.
    if (usage < SDL_SCANCODE_COUNT) {
        const auto scancode = static_cast<SDL_Scancode>(usage);
        name = SDL_GetKeyName(SDL_GetKeyFromScancode(scancode, SDL_KMOD_NONE, false));
        if (name.empty()) name = SDL_GetScancodeName(scancode);
    }
    if (name.empty()) name = fmt::format("Key 0x{:X}", usage);
    return name;
}

std::string SettingsAdapter::padLabel(PadButton button) const { return shell.pad.label(button); }

}  // namespace quarvane
