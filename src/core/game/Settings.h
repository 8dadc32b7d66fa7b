#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/GameFolder.h"
#include "game/MusicArrangement.h"

namespace quarvane {

// One value of a settings store: a boolean, a signed 64-bit integer, a text, a list or a map of
// values, or a real number. Stores read a real number as a number (see SettingsStore); the file
// store refuses to keep one, since settings.json holds integers only.
class SettingsValue {
public:
    using List = std::vector<SettingsValue>;
    using Map = std::map<std::string, SettingsValue, std::less<>>;

    SettingsValue(bool value) : value_(value) {}
    SettingsValue(std::int64_t value) : value_(value) {}
    SettingsValue(int value) : value_(std::int64_t{value}) {}
    SettingsValue(double value) : value_(value) {}
    SettingsValue(std::string value) : value_(std::move(value)) {}
    SettingsValue(const char* value) : value_(std::string(value)) {}
    SettingsValue(List value) : value_(std::move(value)) {}
    SettingsValue(Map value) : value_(std::move(value)) {}

    // The payload when the value is of that kind, else null.
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }

    // Same kind and equal payloads (lists element by element, maps as maps).
    friend bool operator==(const SettingsValue& a, const SettingsValue& b);

private:
    std::variant<bool, std::int64_t, std::string, List, Map, double> value_;
};

// A key-value store of settings that survive the program. Every implementation is shared by
// reference (std::shared_ptr).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The value under the key, or none.
    virtual std::optional<SettingsValue> object(std::string_view forKey) const = 0;
    // A boolean as 0 or 1, an integer as itself, a real number as its integer part; anything
    // else (texts are not parsed), or no value, 0.
    virtual std::int64_t integer(std::string_view forKey) const = 0;
    // A boolean as itself, a number as true when it is not zero; anything else, or no value, false.
    // (The interface's "bool" operation; bool is a C++ keyword.)
    virtual bool boolean(std::string_view forKey) const = 0;
    // The value when it is a text, else none.
    virtual std::optional<std::string> string(std::string_view forKey) const = 0;
    // The value when it is a map, else none.
    virtual std::optional<SettingsValue::Map> dictionary(std::string_view forKey) const = 0;
    // Stores the value under the key; no value removes the key.
    virtual void set(std::optional<SettingsValue> value, std::string_view forKey) = 0;
};

// The few settings the game itself knows. Their first values come from the game's options file
// INSTALL.OPT; values the player changed in this program override them from a SettingsStore, and
// every change is written back there through onChange. Values are not clamped: the store is a
// file users edit, and every reader of these numbers gives a defined result for any of them.
class Settings {
public:
    static constexpr std::array<std::string_view, 3> languages{"E", "G", "F"};

    Settings(std::int64_t sound, std::int64_t music, std::int64_t gamma, bool subtitles,
             std::optional<MusicArrangement> musicDevice, std::string language);
    // Settings from the text of an INSTALL.OPT file.
    explicit Settings(std::string_view installOpt);

    // The settings of a game folder: its INSTALL.OPT (any letter case), read as UTF-8 with
    // malformed bytes replaced; the defaults when the file is missing or cannot be read.
    static std::shared_ptr<Settings> load(const GameFolder& game);

    // Lines of "key = value": keys trimmed and lower-cased, values trimmed; the last line of a key
    // wins; lines without '=' are ignored.
    static std::map<std::string, std::string> parseInstallOpt(std::string_view text);
    // (The Settings fields own the plain names language and musicDevice, so these two read "From".)
    // The first letter of "language", upper-cased, when it is E, G or F; otherwise "E".
    static std::string languageFrom(const std::map<std::string, std::string>& opts);
    // "music" = off (any case) means none; else "musiccardid" 0 none, 1 to 3 AdLib, any other
    // number General MIDI; without a usable card id General MIDI.
    static std::optional<MusicArrangement> musicDeviceFrom(const std::map<std::string, std::string>& opts);

    // Overrides fields from the values the store holds.
    void apply(const SettingsStore& defaults);
    // Writes all six values, one set() each; no music is written as "off".
    void save(SettingsStore& to) const;
    // Calls onChange when it is set; whoever changes a field calls this afterwards.
    void persist() const;

    std::int64_t sound = 100;
    std::int64_t music = 100;
    std::int64_t gamma = 30;
    bool subtitles = true;
    std::optional<MusicArrangement> musicDevice = MusicArrangement::generalMIDI;
    std::string language = "E";
    std::function<void()> onChange;
};

// The palette's brightness correction derived from the gamma setting.
struct Gamma {
    // (gamma x 32 - 960) / 100 truncated toward zero, in 6-bit colour steps: 0 at the neutral 30,
    // -9 at 0, 22 at 100. Exact for every 64-bit gamma.
    static std::int64_t offset(std::int64_t gamma);
};

// The sound mixer's master volume curve.
struct MasterVolume {
    // 256 levels: all 0 for a percentage <= 0, else entry i = (i x step) >> 8 with
    // step = min(percent x 255 / 100, 255).
    static std::array<std::int32_t, 256> table(std::int64_t percent);
};

}  // namespace quarvane
