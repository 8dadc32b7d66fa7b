// The world's sound events (voices, handles, durations, distance volumes) and captions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/SoundBank.h"
#include "game/Settings.h"
#include "render/Presentation.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;
using testing::SoundSampleSpec;
using testing::WorldGame;
using I = ScriptValue;

constexpr std::int64_t boom = 0;  // loops
constexpr std::int64_t hiss = 1;  // plays once
// The long sample of withLongSample(): one second, after the standard ones (however many there are).
std::int64_t second() {
    static const auto index = static_cast<std::int64_t>(MiniGame::standard().samples->size());
    return index;
}

bool live(const ScriptVM& vm, std::int64_t handle) {
    const ScriptProcess* p = vm.process(handle);
    return p && !p->done;
}

// The standard game with one more sample, 11025 samples at 11025 Hz, named SECOND, which
// SOUNDS2.DEF names _SECOND by its number.
MiniGame withLongSample() {
    MiniGame mini = MiniGame::standard();
    mini.samples->push_back(SoundSampleSpec{Bytes(11025, 1), 11025, 0, 0, std::nullopt});
    mini.sampleNames.push_back("SECOND");
    mini.scripts->defs.sounds2.push_back("_SECOND = " + std::to_string(second()));
    return mini;
}

ScriptValue text(const std::string& s) { return ScriptValue::ofStr(s); }
ScriptValue num(std::int64_t n) { return ScriptValue::ofInt(n); }

TEST(WorldSound, SoundIndexReadsTheBankOfTheLanguage) {
    SessionGame game(withLongSample());
    World& w = game.world();
    struct Case {
        ScriptValue value;
        std::optional<std::int64_t> index;
    };
    const std::vector<Case> cases{
        {num(0), 0},         {num(second()), second()}, {num(second() + 1), std::nullopt},         {num(-1), std::nullopt},
        {text("_BOOM"), 0},  {text("_boom"), 0},    {text("_BANG"), 0},             {text("_Second"), second()},
        {text("_NONE"), std::nullopt},              {ScriptValue::ofList({num(1)}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(w.soundIndex(c.value), c.index) << pyRepr(c.value);

    // Replacements come first; one outside the bank names nothing.
    w.soundOverrides["_boom"] = 1;
    w.soundOverrides["_hiss"] = second() + 1;
    EXPECT_EQ(w.soundIndex(text("_BOOM")), 1);
    EXPECT_EQ(w.soundIndex(text("_HISS")), std::nullopt);
    w.soundOverrides.clear();

    // The bank of another language numbers its own samples (here only two).
    w.settings->language = "G";
    EXPECT_EQ(w.soundBank(), game.resources->soundBank("G"));
    EXPECT_NE(w.soundBank(), game.resources->sounds());
    EXPECT_EQ(w.soundIndex(num(2)), std::nullopt);
    EXPECT_EQ(w.soundIndex(text("_SECOND")), std::nullopt);  // its number is not a sample of G
    EXPECT_EQ(w.soundIndex(text("_HISS")), 1);

    // A probe answers every name, numbers stay the bank's.
    std::vector<std::string> asked;
    w.soundNameProbe = [&](const std::string& name) -> std::optional<std::int64_t> {
        asked.push_back(name);
        return 7;
    };
    EXPECT_EQ(w.soundIndex(text("_Boom")), 7);
    EXPECT_EQ(w.soundIndex(num(1)), 1);
    EXPECT_EQ(asked, std::vector<std::string>{"_Boom"});
}

TEST(WorldSound, PlayedSoundsAreLoggedWithTheirVoiceState) {
    SessionGame game(withLongSample());
    World& w = game.world();
    game.tick(4);
    const std::int64_t once = w.playSound(second(), 300, 0, false, 1, nullptr, nullptr);
    const std::int64_t looping = w.playSound(boom, 90, 25, true, 1, nullptr, nullptr);
    // A loop of a sample without one plays once.
    const std::int64_t notLooping = w.playSound(hiss, 90, 0, true, 1, nullptr, nullptr);
    EXPECT_EQ(w.soundLog, (std::vector<SoundEvent>{{4, second(), "SECOND", 255, 0, once},
                                                   {4, boom, "BOOM", 90, 25, looping},
                                                   {4, hiss, "HISS", 90, 0, notLooping}}));
    EXPECT_EQ(w.soundHandles, (std::vector<SoundHandle>{{once, second()}, {looping, boom}, {notLooping, hiss}}));
    EXPECT_EQ(w.soundLoops, std::set<std::int64_t>{looping});
    EXPECT_EQ(w.voiceState.at(once), (VoiceState{second(), 255, 11025, 11025, 4, 0}));
    EXPECT_EQ(w.voiceState.at(looping), (VoiceState{boom, 90, 11000, std::nullopt, 4, 0}));
    EXPECT_EQ(w.voiceState.at(notLooping), (VoiceState{hiss, 90, 22050, 48, 4, 0}));
    EXPECT_TRUE(w.soundPos.empty());
    EXPECT_TRUE(w.soundVolumes.empty());

    // 11025 samples at 11025 Hz: 30 ticks (the process ends in the tick after them).
    game.tick(30);
    EXPECT_TRUE(live(game.vm(), once));
    EXPECT_FALSE(live(game.vm(), notLooping));  // 48 samples at 22050 Hz: one tick
    game.tick(1);
    EXPECT_FALSE(live(game.vm(), once));
    EXPECT_TRUE(live(game.vm(), looping));

    // Pitch at or above the rate: a rate of 1 for the duration, the voice's rate modulo 65536.
    const std::int64_t slow = w.playSound(second(), 255, 11025, false, 1, nullptr, nullptr);
    const std::int64_t slower = w.playSound(second(), 255, 11026, false, 1, nullptr, nullptr);
    EXPECT_EQ(game.vm().process(slow)->wake, game.vm().tick + 11025 * 30);
    EXPECT_EQ(w.voiceState.at(slow).rate, 0);
    EXPECT_EQ(w.voiceState.at(slower).rate, 65535);

    // A number outside the bank plays nothing and logs nothing.
    const std::size_t logged = w.soundLog.size();
    EXPECT_EQ(w.playSound(second() + 1, 255, 0, false, 1, nullptr, nullptr), 0);
    EXPECT_EQ(w.playSound(-1, 255, 0, false, 1, nullptr, nullptr), 0);
    EXPECT_EQ(w.soundLog.size(), logged);

    // Without a VM the sound is logged with handle 0, and nothing else changes.
    WorldGame bare;
    EXPECT_EQ(bare.world->playSound(boom, 255, 0, true, 1, nullptr, nullptr), 0);
    EXPECT_EQ(bare.world->soundLog, (std::vector<SoundEvent>{{0, boom, "BOOM", 255, 0, 0}}));
    EXPECT_TRUE(bare.world->soundHandles.empty());
    EXPECT_TRUE(bare.world->voiceState.empty());
    EXPECT_EQ(bare.world->voices, (std::array<std::optional<Voice>, 8>{}));
}

TEST(WorldSound, EightVoicesTakenByPriority) {
    SessionGame game;
    World& w = game.world();
    game.tick(2);
    std::vector<std::int64_t> handles;
    for (int i = 0; i < 8; ++i) handles.push_back(w.playSound(boom, 255, 0, true, 1, nullptr, nullptr));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(w.voices[static_cast<std::size_t>(i)], (Voice{handles[static_cast<std::size_t>(i)], 1}));

    // Lower priority: refused.
    EXPECT_EQ(w.playSound(hiss, 255, 0, false, 0, nullptr, nullptr), 0);
    EXPECT_EQ(w.soundDrops, (std::vector<SoundDrop>{{2, hiss, "HISS"}}));
    EXPECT_EQ(w.soundLog.size(), 8u);
    EXPECT_TRUE(w.soundStops.empty());

    // Equal and higher priority: the first slot of the lowest priority is stopped and taken.
    const std::int64_t equal = w.playSound(hiss, 255, 0, false, 1, nullptr, nullptr);
    EXPECT_FALSE(live(game.vm(), handles[0]));
    EXPECT_EQ(w.voices[0], (Voice{equal, 1}));
    const std::int64_t higher = w.playSound(boom, 255, 0, true, 2, nullptr, nullptr);
    EXPECT_EQ(w.voices[0], (Voice{higher, 2}));
    EXPECT_EQ(w.soundStops, (std::vector<TickHandle>{{2, handles[0]}, {2, equal}}));
    // Now slot 1 is the first of the lowest priority.
    const std::int64_t third = w.playSound(boom, 255, 0, true, 1, nullptr, nullptr);
    EXPECT_EQ(w.voices[1], (Voice{third, 1}));

    // A slot whose sound ended is free before any is taken by priority, even for priority 0.
    w.stopSound(handles[5]);
    const std::size_t stops = w.soundStops.size();
    const std::int64_t quiet = w.playSound(hiss, 255, 0, false, 0, nullptr, nullptr);
    EXPECT_EQ(w.voices[5], (Voice{quiet, 0}));
    EXPECT_EQ(w.soundStops.size(), stops);
    EXPECT_EQ(w.soundDrops.size(), 1u);
}

TEST(WorldSound, VolumesFollowTheDistanceToTheCamera) {
    SessionGame game;
    World& w = game.world();
    const Vec3d ear = *w.listenerPos();
    const auto at = [&](double dx) { return Vec3d{ear[0] + dx, ear[1], ear[2]}; };
    struct Case {
        double distance;
        std::int64_t volume;
    };
    for (const Case c : std::vector<Case>{{0, 255}, {127.9, 255}, {2175.9, 255}, {2176, 226}, {4096, 64},
                                          {32768, 1}, {32896, 0}, {1e15, 0}, {9007199254740992.0, 0}})
        EXPECT_EQ(w.positionalVolume(at(c.distance), 9), c.volume) << c.distance;
    EXPECT_EQ(w.positionalVolume(Vec3d{std::numeric_limits<double>::infinity(), 0, 0}, 9), 0);
    EXPECT_EQ(w.positionalVolume(Vec3d{std::nan(""), 0, 0}, 9), 0);
    EXPECT_EQ(w.positionalVolume(Vec3d{1e300, 1e300, 0}, 9), 0);
    // Without a position: half the script volume, rounded down.
    EXPECT_EQ(w.positionalVolume(std::nullopt, 201), 100);
    EXPECT_EQ(w.positionalVolume(std::nullopt, -3), -2);

    // A positioned sound starts at its distance's volume and follows its figure each tick.
    const auto hero = game.figure(MiniGame::figure);
    hero->pos = at(2176);
    const std::int64_t h = w.playSound(boom, 40, 0, true, 1, hero.get(), nullptr);
    EXPECT_EQ(w.soundPos.at(h), (PositionedSound{MiniGame::figure, 226}));
    EXPECT_EQ(w.soundVolumes, (std::vector<SoundVolume>{{0, h, 226}}));
    game.tick();
    EXPECT_EQ(w.soundVolumes.size(), 1u);  // unchanged: nothing logged
    hero->pos = at(4096);
    game.tick();
    EXPECT_EQ(w.soundVolumes.back(), (SoundVolume{2, h, 64}));
    EXPECT_EQ(w.soundPos.at(h).volume, 64);

    // An item is followed the same way.
    const std::int64_t byItem = w.playSound(hiss, 255, 0, true, 1, nullptr, w.items.values().front().get());
    EXPECT_EQ(w.soundPos.at(byItem).key, w.items.values().front()->name);

    // A figure that loses its position, or a sound that ends, leaves soundPos without a record.
    const std::size_t logged = w.soundVolumes.size();
    hero->pos.reset();
    w.stopSound(byItem);
    game.tick();
    EXPECT_TRUE(w.soundPos.empty());
    EXPECT_EQ(w.soundVolumes.size(), logged);
}

TEST(WorldSound, WithoutACameraPositionedSoundsPlayAtHalfThenAt127) {
    SessionGame game(MiniGame::standard(), SessionGame::Start::built, MiniGame::study);
    World& w = game.world();
    ASSERT_FALSE(w.listenerPos());
    const auto rat = game.place(MiniGame::sampleType, "RAT", {5, 5, 0}, 0);
    const std::int64_t h = w.playSound(boom, 201, 0, true, 1, rat.get(), nullptr);
    EXPECT_EQ(w.soundLog.back().volume, 100);
    game.tick();
    EXPECT_EQ(w.soundVolumes, (std::vector<SoundVolume>{{0, h, 100}, {1, h, 127}}));
}

TEST(Subtitle, CaptionTextKeepsOneLanguage) {
    struct Case {
        const char* text;
        const char* language;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{
             {"/EHello/GHallo", "G", "Hallo"},
             {"/EHello/GHallo", "F", "Hello"},
             {"/EHello/GHallo", "E", "Hello"},
             {"/EOnly English", "G", "Only English"},
             {"/EOnly English", "F", "Only English"},
             {"No sections", "G", "No sections"},
             {"/GNur Deutsch", "F", "Nur Deutsch"},
             {"/\xC3\x89" "abc", "F", "abc"},  // the code letter is a character, not a byte
             {"/", "E", ""},
             {"", "E", ""},
             {"lead/EHello", "G", "Hello"},
             {"/Gg/Ee/Ff", "g", "e"},  // the search is case-sensitive
         })
        EXPECT_EQ(Presentation::captionText(c.text, c.language), c.shown) << c.text << " " << c.language;
}

TEST(Subtitle, CaptionsLogTheirTextColourAndDuration) {
    SessionGame game(withLongSample());
    World& w = game.world();
    game.tick(5);
    // The longest text other than the first argument's; without a sound a tick per character.
    const std::int64_t first = w.subtitle({text("_NONE"), num(12), text("short"), text("/Ethe longest/Gdas")}, false,
                                          std::nullopt);
    ASSERT_NE(first, 0);
    EXPECT_EQ(w.subtitleLog, (std::vector<SubtitleEvent>{{5, first, 12, "the longest", 5 + 11}}));
    EXPECT_EQ(w.curSubtitle, (SoundHandle{first, 0}));
    EXPECT_EQ(w.subtitleVoice, std::nullopt);

    // A minor caption while one runs: nothing.
    EXPECT_EQ(w.subtitle({num(-1), num(117), num(255), text("minor")}, true, std::nullopt), 0);
    EXPECT_EQ(w.subtitleLog.size(), 1u);

    // A normal one replaces it: the old record ends now. With a speech sound the duration adds
    // its samples at 11025 Hz; the colour 0 is the default, the third of four its volume.
    game.tick(2);
    const std::int64_t spoken = w.subtitle({text("_SECOND"), num(0), num(99), text("abcd")}, false, std::nullopt);
    EXPECT_FALSE(live(game.vm(), first));
    EXPECT_EQ(w.subtitleLog[0].end, 7);
    ASSERT_TRUE(w.subtitleVoice);
    EXPECT_EQ(w.subtitleLog[1], (SubtitleEvent{7, spoken, 117, "abcd", 7 + 30 + 4}));
    EXPECT_EQ(w.soundLog.back(), (SoundEvent{7, second(), "SECOND", 99, 0, *w.subtitleVoice}));
    EXPECT_EQ(w.voices[0], (Voice{*w.subtitleVoice, 2}));

    // The next caption stops the old speech; three arguments read no volume; equal lengths: the
    // first wins; an empty caption lasts one tick.
    const std::int64_t voice = *w.subtitleVoice;
    const std::int64_t third = w.subtitle({text("_HISS"), num(3), num(50)}, false, std::nullopt);
    EXPECT_FALSE(live(game.vm(), voice));
    EXPECT_EQ(w.soundStops.back(), (TickHandle{7, voice}));
    EXPECT_EQ(w.soundLog.back().volume, 255);
    EXPECT_EQ(w.subtitleLog[2], (SubtitleEvent{7, third, 3, "", 8}));
    game.tick(2);
    EXPECT_FALSE(live(game.vm(), third));
    const std::int64_t ties = w.subtitle({num(-1), text("ab"), text("cd")}, false, std::nullopt);
    EXPECT_EQ(w.subtitleLog[3], (SubtitleEvent{9, ties, 117, "ab", 11}));
    EXPECT_EQ(w.subtitleLog[2].end, 8);  // it had ended: left alone

    // A tick count given; the settings' language.
    w.settings->language = "G";
    const std::int64_t german = w.subtitle({num(-1), text("/EYes/GJa")}, false, 90);
    EXPECT_EQ(w.subtitleLog[4], (SubtitleEvent{9, german, 117, "Ja", 99}));
    EXPECT_EQ(w.subtitleLog[3].end, 9);

    // Without a VM: nothing.
    WorldGame bare;
    EXPECT_EQ(bare.world->subtitle({text("x")}, false, std::nullopt), 0);
    EXPECT_TRUE(bare.world->subtitleLog.empty());
}

TEST(Subtitle, TheVersionKeyShowsAMinorCaption) {
    SessionGame game;
    World& w = game.world();
    w.showVersion();
    ASSERT_EQ(w.subtitleLog.size(), 1u);
    const SubtitleEvent& shown = w.subtitleLog[0];
    EXPECT_EQ(shown.text, "Quarvane  ver f1.01~Engine for your own game data");
    EXPECT_EQ(shown.text.size(), 49u);
    EXPECT_EQ(shown.colour, 117);
    EXPECT_EQ(shown.end, 49);
    EXPECT_TRUE(w.soundLog.empty());
    // It is minor: a second press while it shows adds nothing.
    w.showVersion();
    EXPECT_EQ(w.subtitleLog.size(), 1u);
}

TEST(WorldSound, ScriptsPlaySoundsAndCaptionsThroughTheDispatch) {
    SessionGame game;
    World& w = game.world();
    // BOOM at a pitch that leaves a rate of 25: 64 samples last 2.56 s, 77 ticks; HISS as speech
    // (48 samples: no tick of its own) with a caption of 5 characters.
    game.addScript("{ SPEAK\n"
                   "\tCURFIG.~1 = SOUND _BOOM 255 11000\n"
                   "\tCURFIG.~2 = SUBTITLE _HISS 30 \"Hello/GHallo\"\n"
                   "\tCURFIG.~3 = SOUND 1\n"
                   "}\n");
    game.tick(3);
    game.run("SPEAK", std::string(MiniGame::figure));
    ASSERT_EQ(w.soundLog.size(), 3u);
    const std::int64_t sound = w.soundLog[0].handle;
    ASSERT_EQ(w.subtitleLog.size(), 1u);
    const std::int64_t caption = w.subtitleLog[0].handle;
    EXPECT_EQ(w.soundLog[0], (SoundEvent{3, boom, "BOOM", 255, 11000, sound}));
    EXPECT_EQ(w.soundLog[1], (SoundEvent{3, hiss, "HISS", 255, 0, *w.subtitleVoice}));
    EXPECT_EQ(w.subtitleLog[0], (SubtitleEvent{3, caption, 30, "Hello", 8}));
    // Positioned at the calling figure, in reach of the camera.
    EXPECT_EQ(w.soundPos.at(sound), (PositionedSound{MiniGame::figure, 255}));
    EXPECT_EQ(w.soundPos.count(w.soundLog[2].handle), 1u);

    game.tick(5);
    EXPECT_TRUE(live(game.vm(), caption));
    game.tick(1);
    EXPECT_FALSE(live(game.vm(), caption));
    game.tick(77 - 6);
    EXPECT_TRUE(live(game.vm(), sound));
    game.tick(1);
    EXPECT_FALSE(live(game.vm(), sound));
    // Its position entry goes with it.
    EXPECT_EQ(w.soundPos.count(sound), 0u);
}

}  // namespace
}  // namespace quarvane
