/*
 * Tests Settings. parseInstallOpt splits install.opt text into trimmed, lower-cased keys and their
 * values. The string_view constructor fills sound, music, gamma, subtitles, music device and
 * language from those pairs over fixed defaults, and load does the same from a game folder. apply
 * then overrides fields from a key-value store, save writes six keys back, and persist calls
 * onChange when one is set. parseDecimal, Gamma::offset and MasterVolume::table are checked on
 * their own.
 */
#include "game/Settings.h"

#include <gtest/gtest.h>

#include <limits>

#include "formats/PlainText.h"
#include "host/MemoryStore.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::TempGameFolder;
// The int64 limits used to check parsing and arithmetic at both ends of the range.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Defaults: both volumes 100, gamma 30, subtitles on, general MIDI, language "E" and no change
// callback.
void expectDefaults(const Settings& s) {
    EXPECT_EQ(s.sound, 100);
    EXPECT_EQ(s.music, 100);
    EXPECT_EQ(s.gamma, 30);
    EXPECT_TRUE(s.subtitles);
    EXPECT_EQ(s.musicDevice, MusicArrangement::generalMIDI);
    EXPECT_EQ(s.language, "E");
    EXPECT_FALSE(s.onChange);
}

TEST(Settings, DecimalNumberTakesASignAndDigitsWithin64Bits) {
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"7", 7}, {"+7", 7}, {"-7", -7}, {"007", 7}, {"9223372036854775807", kMax}, {"-9223372036854775808", kMin},
        {"9223372036854775808", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
        {"+-7", std::nullopt}, {" 7", std::nullopt}, {"7 ", std::nullopt}, {"7a", std::nullopt}, {"0x10", std::nullopt},
    };
    // One optional sign, then only digits; leading zeros are fine. Blanks, hex and one past the
    // maximum give nothing.
    for (const auto& c : cases) EXPECT_EQ(parseDecimal(c.text, true), c.value) << c.text;
}

TEST(Settings, InstallOptFields) {
    // Unreadable or overflowing numbers keep the default. musiccardid 1, 2 and 3 give adlib, 0
    // gives no device, and other values keep general MIDI. "music=off" in any case beats
    // musiccardid. Only known language names change "E", and only "subtitles=0" turns subtitles
    // off.
    const struct {
        const char* text;
        std::int64_t sound, music, gamma;
        bool subtitles;
        std::optional<MusicArrangement> device;
        const char* language;
    } cases[] = {
        {"", 100, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        // Keys are lower-cased, so both lines set one key and the later one wins.
        {"SoundVol=50\nsoundvol=70", 70, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        {"soundvol=70\nSoundVol=50", 50, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        {"musicvol = +40\ngamma=-3000", 100, 40, -3000, true, MusicArrangement::generalMIDI, "E"},
        {"soundvol=loud\nmusicvol=\ngamma=99999999999999999999", 100, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        {"musiccardid=0", 100, 100, 30, true, std::nullopt, "E"},
        {"musiccardid=2", 100, 100, 30, true, MusicArrangement::adlib, "E"},
        {"musiccardid=7", 100, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        {"musiccardid=-1", 100, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        {"musiccardid=sb", 100, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        {"Music = oFf\nmusiccardid=2", 100, 100, 30, true, std::nullopt, "E"},
        {"MUSIC=OFF", 100, 100, 30, true, std::nullopt, "E"},
        {"music=on\nmusiccardid=1", 100, 100, 30, true, MusicArrangement::adlib, "E"},
        {"language=german", 100, 100, 30, true, MusicArrangement::generalMIDI, "G"},
        {"LANGUAGE=french", 100, 100, 30, true, MusicArrangement::generalMIDI, "F"},
        {"language=x", 100, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        {"language=", 100, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        {"subtitles=0", 100, 100, 30, false, MusicArrangement::generalMIDI, "E"},
        {"subtitles=no", 100, 100, 30, true, MusicArrangement::generalMIDI, "E"},
        {"subtitles=-2", 100, 100, 30, true, MusicArrangement::generalMIDI, "E"},
    };
    for (const auto& c : cases) {
        // The text is read as the contents of install.opt.
        const Settings s(std::string_view{c.text});
        EXPECT_EQ(s.sound, c.sound) << c.text;
        EXPECT_EQ(s.music, c.music) << c.text;
        EXPECT_EQ(s.gamma, c.gamma) << c.text;
        EXPECT_EQ(s.subtitles, c.subtitles) << c.text;
        EXPECT_EQ(s.musicDevice, c.device) << c.text;
        EXPECT_EQ(s.language, c.language) << c.text;
    }
}

TEST(Settings, ParseInstallOptLinesAndTrimming) {
    // Every break character, CR LF as one, blanks of several kinds, a line without '=', empty keys
    // and values, and a value that keeps its case and inner '='.
    const std::string text =
        "a=1\r\nb=2\rc=3\vd=4\fe=5\xC2\x85" "f=6\xE2\x80\xA8g=7\xE2\x80\xA9h=8\n\n"
        "\t\xC2\xA0Key One\xE2\x80\x83 =\t Value = X \xE3\x80\x80\n"
        "no equals here\n=empty key\nempty value=\n";
    // A line splits at its first '=', so the value keeps "Value = X". A line without '=' and an
    // empty line add nothing, while an empty key or value is kept.
    const auto opts = Settings::parseInstallOpt(text);
    const std::map<std::string, std::string> expected{
        {"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}, {"g", "7"}, {"h", "8"},
        {"key one", "Value = X"}, {"", "empty key"}, {"empty value", ""},
    };
    EXPECT_EQ(opts, expected);
}

TEST(Settings, MalformedUtf8BecomesReplacementCharacters) {
    // Each malformed byte becomes one replacement character.
    const auto opts = Settings::parseInstallOpt("name=a\xFF" "b\nlanguage=\xC3\n");
    EXPECT_EQ(opts.at("name"), "a\xEF\xBF\xBD" "b");
    // A language value that decodes to a replacement character falls back to "E".
    EXPECT_EQ(Settings::languageFrom(opts), "E");
}

TEST(Settings, LoadReadsInstallOptInAnyCase) {
    TempGameFolder folder;
    // With no install.opt in the folder, load gives the defaults.
    expectDefaults(*Settings::load(GameFolder(folder.path())));

    // Lines end in CR LF. Here musiccardid=3 gives adlib.
    folder.write("install.opt", "SoundVol=20\r\nLanguage=French\r\nmusiccardid=3\r\nsubtitles=0\r\n");
    const auto s = Settings::load(GameFolder(folder.path()));
    EXPECT_EQ(s->sound, 20);
    EXPECT_EQ(s->language, "F");
    EXPECT_EQ(s->musicDevice, MusicArrangement::adlib);
    EXPECT_FALSE(s->subtitles);
}

TEST(Settings, LoadOfAnUnreadableFileGivesDefaults) {
    TempGameFolder folder;
    // Reading fails, but load still returns settings, all at their defaults.
    folder.mkdir("INSTALL.OPT");  // resolves, but reading a folder fails
    expectDefaults(*Settings::load(GameFolder(folder.path())));
}

TEST(Settings, ApplyOverridesFromTheStore) {
    struct Case {
        const char* name;
        std::map<std::string, SettingsValue, std::less<>> values;
        std::function<void(const Settings&)> check;
    };
    // Store values convert loosely: true reads as 1, 2.9 truncates to 2, and text where a number
    // belongs reads as 0 or false. Numbers are not clamped. MusicDevice takes only known texts,
    // and "midi" or "off" clear it. Language takes "G" but not "g" or "German".
    const Case cases[] = {
        {"empty store changes nothing", {}, [](const Settings& s) { expectDefaults(s); }},
        {"numbers and flags",
         {{"Soundvol", 5}, {"Musicvol", true}, {"Gamma", 2.9}, {"Subtitles", 0}},
         [](const Settings& s) {
             EXPECT_EQ(s.sound, 5);
             EXPECT_EQ(s.music, 1);
             EXPECT_EQ(s.gamma, 2);
             EXPECT_FALSE(s.subtitles);
         }},
        {"a text where a number belongs reads as 0",
         {{"Soundvol", "70"}, {"Subtitles", "yes"}},
         [](const Settings& s) {
             EXPECT_EQ(s.sound, 0);
             EXPECT_FALSE(s.subtitles);
         }},
        {"unclamped", {{"Gamma", std::int64_t{kMax}}}, [](const Settings& s) { EXPECT_EQ(s.gamma, kMax); }},
        {"adlib", {{"MusicDevice", "adlib"}}, [](const Settings& s) { EXPECT_EQ(s.musicDevice, MusicArrangement::adlib); }},
        {"midi is no device", {{"MusicDevice", "midi"}}, [](const Settings& s) { EXPECT_EQ(s.musicDevice, std::nullopt); }},
        {"off", {{"MusicDevice", "off"}}, [](const Settings& s) { EXPECT_EQ(s.musicDevice, std::nullopt); }},
        {"a device that is no text is ignored",
         {{"MusicDevice", 1}},
         [](const Settings& s) { EXPECT_EQ(s.musicDevice, MusicArrangement::generalMIDI); }},
        {"language G", {{"Language", "G"}}, [](const Settings& s) { EXPECT_EQ(s.language, "G"); }},
        {"lower-case g is ignored", {{"Language", "g"}}, [](const Settings& s) { EXPECT_EQ(s.language, "E"); }},
        {"German is ignored", {{"Language", "German"}}, [](const Settings& s) { EXPECT_EQ(s.language, "E"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        store.values = c.values;
        // Empty text gives the defaults before the store is applied.
        Settings s(std::string_view{});
        s.apply(store);
        c.check(s);
    }
}

// A store that records the order of its writes.
class RecordingStore : public MemoryStore {
public:
    // The key is recorded before the write is passed on, so the order of writes can be checked.
    void set(std::optional<SettingsValue> value, std::string_view forKey) override {
        keys.emplace_back(forKey);
        MemoryStore::set(std::move(value), forKey);
    }
    std::vector<std::string> keys;
};

TEST(Settings, SaveWritesTheSixKeysAndPersistCallsOnChange) {
    RecordingStore store;
    // The arguments are sound, music, gamma, subtitles, music device and language.
    Settings s(7, 8, 9, false, std::nullopt, "G");
    s.save(store);
    EXPECT_EQ(store.keys, (std::vector<std::string>{"Soundvol", "Musicvol", "Gamma", "Subtitles", "MusicDevice", "Language"}));
    EXPECT_EQ(store.values.at("Soundvol"), SettingsValue(7));
    EXPECT_EQ(store.values.at("Musicvol"), SettingsValue(8));
    EXPECT_EQ(store.values.at("Gamma"), SettingsValue(9));
    EXPECT_EQ(store.values.at("Subtitles"), SettingsValue(false));
    // No device is saved as the text "off".
    EXPECT_EQ(store.values.at("MusicDevice"), SettingsValue("off"));
    EXPECT_EQ(store.values.at("Language"), SettingsValue("G"));

    s.musicDevice = MusicArrangement::adlib;
    s.save(store);
    EXPECT_EQ(store.values.at("MusicDevice"), SettingsValue("adlib"));

    // What was saved reads back unchanged.
    Settings back(std::string_view{});
    // apply must read back what save wrote.
    back.apply(store);
    EXPECT_EQ(back.sound, 7);
    EXPECT_EQ(back.musicDevice, MusicArrangement::adlib);
    EXPECT_EQ(back.language, "G");
    EXPECT_FALSE(back.subtitles);

    // Without onChange, persist does nothing; with one, it calls it once per persist.
    s.persist();  // no callback: nothing happens
    int calls = 0;
    s.onChange = [&] { ++calls; };
    s.persist();
    EXPECT_EQ(calls, 1);
}

TEST(Settings, GammaOffset) {
    // The cases fit (gamma × 32 − 960) / 100, truncated toward zero. For example, 100 gives 22.4 →
    // 22, 0 gives −9.6 → −9, and −100 gives −41.6 → −41. The extreme cases are computed in 128
    // bits, so offset must not overflow there.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, -9}, {30, 0}, {100, 22}, {31, 0}, {34, 1}, {-100, -41},
        {kMax, static_cast<std::int64_t>((static_cast<__int128>(kMax) * 32 - 960) / 100)},
        {kMin, static_cast<std::int64_t>((static_cast<__int128>(kMin) * 32 - 960) / 100)},
    };
    for (const auto& [gamma, offset] : cases) EXPECT_EQ(Gamma::offset(gamma), offset) << gamma;
}

TEST(Settings, MasterVolumeTable) {
    // Entry i is (i × step) >> 8. step is 0 for percent ≤ 0, 255 for percent ≥ 100, 127 at 50 and
    // 2 at 1.
    const std::pair<std::int64_t, std::int32_t> cases[] = {
        {0, 0}, {-5, 0}, {kMin, 0}, {50, 127}, {100, 255}, {200, 255}, {kMax, 255}, {1, 2},
    };
    for (const auto& [percent, step] : cases) {
        const auto table = MasterVolume::table(percent);
        for (std::int32_t i = 0; i < 256; ++i) {
            ASSERT_EQ(table[static_cast<std::size_t>(i)], (i * step) >> 8) << percent << " entry " << i;
        }
    }
    // At 100 the last entry is 255 × 255 >> 8 = 254, not 255.
    EXPECT_EQ(MasterVolume::table(100).back(), 254);
}

}  // namespace
}  // namespace quarvane
