#pragma once

#include "host/SettingsScreenHost.h"

namespace quarvane {

class SDLShell;

// The shell's side of the settings overlay: every setting the overlay shows, read from and applied
// to the window, the audio back end, the running world, the input router and the settings store.
// The shell owns the overlay and the overlay owns its adapter, so the reference to the shell never
// dangles. Main thread only.
class SettingsAdapter final : public SettingsScreenHost {
public:
    // The note shown while General MIDI is chosen but no SoundFont could be loaded.
    static constexpr std::string_view noSoundFontNote = "No sound bank (.sf2) found: FM music plays. See the log.";

    explicit SettingsAdapter(SDLShell& shell) : shell(shell) {}

    bool fullScreen() const override;
    void setFullScreen(bool on) override;
    bool correctAspect() const override;
    void setCorrectAspect(bool on) override;
    std::optional<MusicArrangement> music() const override;
    void setMusic(std::optional<MusicArrangement> music) override;
    std::optional<std::string> musicNote() const override;
    bool muted() const override;
    void setMuted(bool muted) override;
    std::string language() const override;
    void setLanguage(const std::string& language) override;
    bool readableText() const override;
    void setReadableText(bool on) override;
    // None without an upscaler; else the stored scale when it is 2 or 4, else 0.
    std::optional<std::int64_t> artScale() const override;
    void setArtScale(std::optional<std::int64_t> scale) override;
    bool artBuilding() const override;
    // "Preparing 2x art. Return stops." or "Building 2x art: 37%. Return stops." while a build runs.
    std::optional<std::string> artNote() const override;
    void stopArtBuild() override;
    KeyBindings keyBindings() const override;
    void setKeyBindings(const KeyBindings& bindings) override;
    PadBindings padBindings() const override;
    void setPadBindings(const PadBindings& bindings) override;
    // SDL's name of the key at that position, else of the scancode, else "Key 0x" and the usage.
    std::string keyName(std::uint16_t usage) const override;
    std::string padLabel(PadButton button) const override;

    SDLShell& shell;
};

}  // namespace quarvane
