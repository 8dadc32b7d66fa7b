/*
 * Stands in for the settings screen's host. Each getter returns a public field that a test can
 * preset. Each setter stores into that field and appends a text entry to `assignments`, so a test
 * can check both the final state and the order of calls. The art members fall back to the
 * SettingsScreenHost base unless `hasArt` is set.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/SettingsScreenHost.h"

namespace quarvane::testing {

// A settings overlay host that holds its settings in fields and records every assignment, in
// order, as "name=value" (the bindings as "keyBindings" and "padBindings"). With `hasArt` false it
// keeps the interface's defaults for the art members, like a host without high-resolution art.
// Header-only, so that the fixture library needs no link to the host library.
class FakeSettingsHost : public SettingsScreenHost {
public:
    bool fullScreenValue = false;
    bool correctAspectValue = true;
    std::optional<MusicArrangement> musicValue = MusicArrangement::generalMIDI;
    std::optional<std::string> musicNoteValue;
    bool mutedValue = false;
    std::string languageValue = "E";
    bool readableTextValue = false;
    bool hasArt = false;
    std::int64_t artScaleValue = 0;
    bool artBuildingValue = false;
    std::optional<std::string> artNoteValue;
    // Counts stopArtBuild calls, which are counted and logged whether or not hasArt is set.
    int stopRequests = 0;
    KeyBindings keys;
    PadBindings pads;
    std::vector<std::string> assignments;

    bool fullScreen() const override { return fullScreenValue; }
    void setFullScreen(bool on) override {
        fullScreenValue = on;
        note("fullScreen", on);
    }
    bool correctAspect() const override { return correctAspectValue; }
    void setCorrectAspect(bool on) override {
        correctAspectValue = on;
        note("correctAspect", on);
    }
    std::optional<MusicArrangement> music() const override { return musicValue; }
    void setMusic(std::optional<MusicArrangement> music) override {
        musicValue = music;
        // An absent arrangement is logged as "music=off"; any other arrangement is logged by its
        // raw value.
        assignments.push_back("music=" + std::string(music ? rawValue(*music) : "off"));
    }
    // musicNote has no setter here; a test sets musicNoteValue directly.
    std::optional<std::string> musicNote() const override { return musicNoteValue; }
    bool muted() const override { return mutedValue; }
    void setMuted(bool muted) override {
        mutedValue = muted;
        note("muted", muted);
    }
    std::string language() const override { return languageValue; }
    void setLanguage(const std::string& language) override {
        languageValue = language;
        assignments.push_back("language=" + language);
    }
    bool readableText() const override { return readableTextValue; }
    void setReadableText(bool on) override {
        readableTextValue = on;
        note("readableText", on);
    }

    std::optional<std::int64_t> artScale() const override {
        return hasArt ? std::optional(artScaleValue) : SettingsScreenHost::artScale();
    }
    void setArtScale(std::optional<std::int64_t> scale) override {
        // Without art, the base class handles the call and nothing is logged.
        if (!hasArt) return SettingsScreenHost::setArtScale(scale);
        // An absent scale is stored as 0 but logged as "artScale=none", so artScale() then reads
        // back 0 rather than an empty value.
        artScaleValue = scale.value_or(0);
        assignments.push_back("artScale=" + (scale ? std::to_string(*scale) : std::string("none")));
    }
    bool artBuilding() const override { return hasArt ? artBuildingValue : SettingsScreenHost::artBuilding(); }
    std::optional<std::string> artNote() const override { return hasArt ? artNoteValue : SettingsScreenHost::artNote(); }
    void stopArtBuild() override {
        ++stopRequests;
        assignments.push_back("stopArtBuild");
    }

    // Bindings are logged by name only, not by content; a test compares `keys` and `pads` to check
    // the values.
    KeyBindings keyBindings() const override { return keys; }
    void setKeyBindings(const KeyBindings& bindings) override {
        keys = bindings;
        assignments.push_back("keyBindings");
    }
    PadBindings padBindings() const override { return pads; }
    void setPadBindings(const PadBindings& bindings) override {
        pads = bindings;
        assignments.push_back("padBindings");
    }
    // "Key " and the usage; the button's raw value.
    std::string keyName(std::uint16_t usage) const override { return "Key " + std::to_string(usage); }
    std::string padLabel(PadButton button) const override { return std::string(rawValue(button)); }

private:
    // Logs a boolean setter as, for example, "muted=true".
    void note(const char* name, bool value) { assignments.push_back(std::string(name) + (value ? "=true" : "=false")); }
};

}  // namespace quarvane::testing
