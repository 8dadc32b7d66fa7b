/*
 * Builds the game's settings from an INSTALL.OPT text and from a settings store. The text is split
 * into key=value lines with lower-cased keys, and helpers read each field from that map, falling
 * back to a fixed default per key. apply then overrides the fields the store holds, save writes
 * all six back, and persist only signals onChange. Gamma and MasterVolume turn stored values into
 * a brightness offset and a 256-entry volume table.
 */
#include "game/Settings.h"

#include <algorithm>

#include "formats/PlainText.h"
#include "formats/Latin1Case.h"

namespace quarvane {

bool operator==(const SettingsValue& a, const SettingsValue& b) { return a.value_ == b.value_; }

namespace {

// The line breaks are 0x0A through 0x0D (line feed, vertical tab, form feed, carriage return),
// next line, and the line and paragraph separators.
bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Tabs and the Unicode space separators.
bool isBlank(char32_t c) {
    return c == '\t' || c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Trimming works on code points, and the rest is re-encoded as UTF-8.
std::string trimmedUtf8(std::u32string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    std::string out;
    for (char32_t c : text.substr(begin, end - begin)) appendUtf8(out, c);
    return out;
}

std::int64_t number(const std::map<std::string, std::string>& opts, const std::string& key, std::int64_t fallback) {
    const auto it = opts.find(key);
    if (it == opts.end()) return fallback;
    // A value that parseDecimal rejects also gives the fallback.
    return parseDecimal(it->second, true).value_or(fallback);
}

}  // namespace

Settings::Settings(std::int64_t sound, std::int64_t music, std::int64_t gamma, bool subtitles,
                   std::optional<MusicArrangement> musicDevice, std::string language)
    : sound(sound), music(music), gamma(gamma), subtitles(subtitles), musicDevice(musicDevice), language(std::move(language)) {}

Settings::Settings(std::string_view installOpt) {
    const auto opts = parseInstallOpt(installOpt);
    sound = number(opts, "soundvol", 100);
    music = number(opts, "musicvol", 100);
    gamma = number(opts, "gamma", 30);
    // Any nonzero number turns subtitles on, negative ones included.
    subtitles = number(opts, "subtitles", 1) != 0;
    musicDevice = musicDeviceFrom(opts);
    language = languageFrom(opts);
}

std::shared_ptr<Settings> Settings::load(const GameFolder& game) {
    const auto path = game.resolve("INSTALL.OPT");
    if (path) {
        try {
            const Bytes data = game.read("INSTALL.OPT");
            // The bytes are passed as text, and parseInstallOpt decodes them as UTF-8.
            return std::make_shared<Settings>(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        } catch (const std::exception&) {
            // An options file that cannot be read is no worse than none: the defaults apply.
        }
    }
    // Without a file these match what the text constructor gives for an empty map: volumes 100,
    // gamma 30, subtitles on, General MIDI, "E".
    return std::make_shared<Settings>(100, 100, 30, true, MusicArrangement::generalMIDI, "E");
}

std::map<std::string, std::string> Settings::parseInstallOpt(std::string_view text) {
    const std::u32string scalars = decodeUtf8(text);
    std::map<std::string, std::string> opts;
    std::size_t start = 0;
    while (start < scalars.size()) {
        std::size_t end = start;
        while (end < scalars.size() && !isLineBreak(scalars[end])) ++end;
        const std::u32string_view line = std::u32string_view(scalars).substr(start, end - start);
        const std::size_t equals = line.find(U'=');
        if (equals != std::u32string_view::npos) {
            // A line without '=' is ignored, and a repeated key keeps its last value. Both sides
            // are trimmed and the key lower-cased: " SoundVol = 80 " stores "soundvol" as "80".
            opts[latin1LowerCased(trimmedUtf8(line.substr(0, equals)))] = trimmedUtf8(line.substr(equals + 1));
        }
        // CR LF is one break; any other break character ends a line by itself (empty lines are no lines).
        if (end < scalars.size() && scalars[end] == '\r' && end + 1 < scalars.size() && scalars[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return opts;
}

std::string Settings::languageFrom(const std::map<std::string, std::string>& opts) {
    const auto it = opts.find("language");
    if (it == opts.end() || it->second.empty()) return "E";
    const std::u32string scalars = decodeUtf8(it->second);
    std::string first;
    // Only the first character counts, upper-cased: "english" gives "E" when "E" is one of the
    // languages.
    appendUtf8(first, scalars.front());
    const std::string upper = latin1UpperCased(first);
    return std::find(languages.begin(), languages.end(), upper) != languages.end() ? upper : "E";
}

std::optional<MusicArrangement> Settings::musicDeviceFrom(const std::map<std::string, std::string>& opts) {
    // "off" in any case turns music off before musiccardid is consulted.
    if (const auto it = opts.find("music"); it != opts.end() && latin1UpperCased(it->second) == "OFF") return std::nullopt;
    if (const auto it = opts.find("musiccardid"); it != opts.end()) {
        if (const auto card = parseDecimal(it->second, true)) {
            if (*card == 0) return std::nullopt;
            // Card 0 means no music, 1 through 3 AdLib, and any other number General MIDI. A
            // missing or unparsable id also gives General MIDI.
            if (*card >= 1 && *card <= 3) return MusicArrangement::adlib;
            return MusicArrangement::generalMIDI;
        }
    }
    return MusicArrangement::generalMIDI;
}

void Settings::apply(const SettingsStore& defaults) {
    if (defaults.object("Soundvol")) sound = defaults.integer("Soundvol");
    if (defaults.object("Musicvol")) music = defaults.integer("Musicvol");
    if (defaults.object("Gamma")) gamma = defaults.integer("Gamma");
    if (defaults.object("Subtitles")) subtitles = defaults.boolean("Subtitles");
    // A device text that names no arrangement sets musicDevice to none. So the "off" that save
    // writes reads back as no music.
    if (const auto device = defaults.string("MusicDevice")) musicDevice = musicArrangement(*device);
    if (const auto code = defaults.string("Language")) {
        // A code not among the languages leaves the current language unchanged.
        if (std::find(languages.begin(), languages.end(), *code) != languages.end()) language = *code;
    }
}

void Settings::save(SettingsStore& to) const {
    to.set(SettingsValue(sound), "Soundvol");
    to.set(SettingsValue(music), "Musicvol");
    to.set(SettingsValue(gamma), "Gamma");
    to.set(SettingsValue(subtitles), "Subtitles");
    to.set(SettingsValue(std::string(musicDevice ? rawValue(*musicDevice) : "off")), "MusicDevice");
    to.set(SettingsValue(language), "Language");
}

void Settings::persist() const {
    if (onChange) onChange();
}

std::int64_t Gamma::offset(std::int64_t gamma) {
    // 32 x gamma overflows 64 bits for large stored values; the quotient always fits.
    const __int128 scaled = static_cast<__int128>(gamma) * 32 - 960;
    return static_cast<std::int64_t>(scaled / 100);
}

std::array<std::int32_t, 256> MasterVolume::table(std::int64_t percent) {
    std::array<std::int32_t, 256> levels{};
    if (percent <= 0) return levels;
    // From 100 on the step is 255; below, percent x 255 cannot overflow.
    const std::int64_t step = percent >= 100 ? 255 : percent * 255 / 100;
    for (std::int64_t i = 0; i < 256; ++i) levels[static_cast<std::size_t>(i)] = static_cast<std::int32_t>((i * step) >> 8);
    return levels;
}

}  // namespace quarvane
