#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/MusicArrangement.h"
#include "host/KeyBindings.h"
#include "host/PadBindings.h"

namespace quarvane {

// The settings overlay's view of the shell: every setting it shows, read and assigned here. The
// implementer applies and stores each assignment; the overlay neither checks nor reports their
// outcome. Main thread only.
class SettingsScreenHost {
public:
    virtual ~SettingsScreenHost() = default;

    virtual bool fullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool correctAspect() const = 0;
    virtual void setCorrectAspect(bool on) = 0;
    // No value means no music.
    virtual std::optional<MusicArrangement> music() const = 0;
    virtual void setMusic(std::optional<MusicArrangement> music) = 0;
    // A note about the music device for the prompt line.
    virtual std::optional<std::string> musicNote() const = 0;
    virtual bool muted() const = 0;
    virtual void setMuted(bool muted) = 0;
    // "E", "G" or "F".
    virtual std::string language() const = 0;
    virtual void setLanguage(const std::string& language) = 0;
    virtual bool readableText() const = 0;
    virtual void setReadableText(bool on) = 0;

    // High-resolution art. An implementer without it keeps these defaults, and its overlay has no
    // art row. Otherwise the scale is 0 (off), 2 or 4.
    virtual std::optional<std::int64_t> artScale() const { return std::nullopt; }
    virtual void setArtScale(std::optional<std::int64_t> /*scale*/) {}
    virtual bool artBuilding() const { return false; }
    // A note about the art state for the prompt line.
    virtual std::optional<std::string> artNote() const { return std::nullopt; }
    // Asks a running art build to stop.
    virtual void stopArtBuild() {}

    virtual KeyBindings keyBindings() const = 0;
    virtual void setKeyBindings(const KeyBindings& bindings) = 0;
    virtual PadBindings padBindings() const = 0;
    virtual void setPadBindings(const PadBindings& bindings) = 0;
    // Display names of a key (a USB HID usage) and of a gamepad button.
    virtual std::string keyName(std::uint16_t usage) const = 0;
    virtual std::string padLabel(PadButton button) const = 0;
};

}  // namespace quarvane
