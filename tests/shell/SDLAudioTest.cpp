#include "shell/SDLAudio.h"

#include <gtest/gtest.h>

#include "TestPaths.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/OPL2Stream.h"
#include "audio/SoundBank.h"
#include "audio/SoundMixer.h"
#include "host/HostPaths.h"
#include "host/MemoryStore.h"
#include "shell/DummyAudio.h"
#include "shell/GMStream.h"
#include "shell/SDLApp.h"
#include "support/AudioProbes.h"
#include "support/Command.h"
#include "support/RecordingLog.h"
#include "support/TempGameFolder.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace quarvane {

namespace {

using testing::DummyAudio;
using testing::RecordingLog;
using testing::WorldHarness;

// A back end with a recording log and the notes it passes on.
struct Backend {
    explicit Backend(std::optional<std::filesystem::path> soundFont = std::nullopt, std::string help = "HELP")
        : audio(log, std::move(soundFont), std::move(help), [this](const std::string& text) { notes.push_back(text); }) {}

    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::vector<std::string> notes;
    SDLAudio audio;
};

// An unbound stream whose output format is its input format, so that what a feed puts is what
// SDL_GetAudioStreamData gives; every put is recorded in bytes.
struct PlainStream {
    explicit PlainStream(SDL_AudioSpec spec) : stream(SDL_CreateAudioStream(&spec, &spec)) {
        SDL_SetAudioStreamPutCallback(stream, record, this);
    }
    ~PlainStream() { SDL_DestroyAudioStream(stream); }
    PlainStream(const PlainStream&) = delete;
    PlainStream& operator=(const PlainStream&) = delete;

    static void SDLCALL record(void* self, SDL_AudioStream*, int additional, int) {
        static_cast<PlainStream*>(self)->puts.push_back(additional);
    }

    SDL_AudioStream* stream;
    std::vector<int> puts;
};

constexpr SDL_AudioSpec effectSpec{SDL_AUDIO_S16LE, 1, 22050};
constexpr SDL_AudioSpec musicSpec{SDL_AUDIO_F32LE, 1, 49716};
constexpr SDL_AudioSpec midiSpec{SDL_AUDIO_F32LE, 2, 44100};

bool sameSpec(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
    return a.format == b.format && a.channels == b.channels && a.freq == b.freq;
}

std::int64_t sampleNamed(const World& world, const std::string& name) {
    for (const auto& sample : world.soundBank()->samples) {
        if (sample.name == name) return sample.index;
    }
    throw std::runtime_error("no sample " + name);
}

}  // namespace

TEST(SDLAudio, FeedsServeWholeFramesInChunksOfTheirBlock) {
    DummyAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();

    // General MIDI: 80000 bytes are 10000 stereo frames, served in chunks of 2048 frames.
    auto gm = std::make_shared<GMStream>();
    SDLAudio::Feed midi(gm);
    PlainStream midiStream(midiSpec);
    SDL_SetAudioStreamGetCallback(midiStream.stream, feedCallback, &midi);
    std::vector<std::uint8_t> out(80000);
    EXPECT_EQ(SDL_GetAudioStreamData(midiStream.stream, out.data(), 80000), 80000);
    EXPECT_EQ(midiStream.puts, (std::vector<int>{2048 * 8, 2048 * 8, 2048 * 8, 2048 * 8, 1808 * 8}));
    EXPECT_EQ(gm->clock(), 10000);

    // FM music: 5000 mono frames in chunks of 4096.
    auto opl = std::make_shared<OPL2Stream>();
    SDLAudio::Feed music(opl);
    PlainStream musicStream(musicSpec);
    SDL_SetAudioStreamGetCallback(musicStream.stream, feedCallback, &music);
    EXPECT_EQ(SDL_GetAudioStreamData(musicStream.stream, out.data(), 20000), 20000);
    EXPECT_EQ(musicStream.puts, (std::vector<int>{4096 * 4, 904 * 4}));
    EXPECT_EQ(opl->clock(), 5000);

    // Only whole frames: 3 bytes of effects render one frame, 7 bytes of General MIDI none.
    auto mixer = std::make_shared<SoundMixer>();
    SDLAudio::Feed effects(mixer);
    PlainStream effectStream(effectSpec);
    feedCallback(&effects, effectStream.stream, 3, 3);
    EXPECT_EQ(mixer->playhead(), 1);
    EXPECT_EQ(SDL_GetAudioStreamAvailable(effectStream.stream), 2);
    midiStream.puts.clear();
    feedCallback(&midi, midiStream.stream, 7, 7);
    EXPECT_EQ(gm->clock(), 10000);
    EXPECT_TRUE(midiStream.puts.empty());

    // No amount, a negative one, or no feed: nothing.
    feedCallback(&effects, effectStream.stream, 0, 100);
    feedCallback(&effects, effectStream.stream, -4, 0);
    feedCallback(nullptr, effectStream.stream, 4096, 4096);
    EXPECT_EQ(mixer->playhead(), 1);
    EXPECT_EQ(SDL_GetAudioStreamAvailable(effectStream.stream), 2);
}

TEST(SDLAudio, FirstGameOpensTheDeviceWithThreeBoundStreams) {
    DummyAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    testing::MiniGameFolder mini;
    Backend b;
    SDLAudio& audio = b.audio;

    // Before the first game: pausing does nothing, muting is only stored.
    audio.setPaused(false);
    audio.setPaused(true);
    audio.setMuted(true);
    EXPECT_TRUE(audio.muted());
    EXPECT_EQ(audio.device(), 0U);
    EXPECT_FALSE(audio.wanted());
    EXPECT_EQ(audio.effects(), nullptr);

    audio.newGame(mini.game(), 100, MusicArrangement::adlib);
    const SDL_AudioDeviceID device = audio.device();
    ASSERT_NE(device, 0U);
    const std::vector<std::pair<SDL_AudioStream*, SDL_AudioSpec>> streams{
        {audio.effects(), effectSpec}, {audio.music(), musicSpec}, {audio.midi(), midiSpec}};
    for (const auto& [stream, spec] : streams) {
        ASSERT_NE(stream, nullptr);
        SDL_AudioSpec source{};
        ASSERT_TRUE(SDL_GetAudioStreamFormat(stream, &source, nullptr));
        EXPECT_TRUE(sameSpec(source, spec)) << source.format << " " << source.channels << " " << source.freq;
        EXPECT_EQ(SDL_GetAudioStreamDevice(stream), device);
    }
    EXPECT_EQ(SDL_GetAudioDeviceGain(device), 0.0f);  // the mute set before opening
    EXPECT_TRUE(audio.wanted());
    EXPECT_FALSE(SDL_AudioDevicePaused(device));
    EXPECT_TRUE(audio.scheduler().hasAdLib());
    audio.setMuted(false);
    EXPECT_EQ(SDL_GetAudioDeviceGain(device), 1.0f);

    // Asking for the state playback is already in does nothing: the device stays as it was put.
    SDL_PauseAudioDevice(device);
    audio.setPaused(false);
    EXPECT_TRUE(SDL_AudioDevicePaused(device));
    audio.setPaused(true);
    EXPECT_FALSE(audio.wanted());
    SDL_ResumeAudioDevice(device);
    audio.setPaused(true);
    EXPECT_FALSE(SDL_AudioDevicePaused(device));
    audio.setPaused(false);
    EXPECT_TRUE(audio.wanted());
    audio.setPaused(true);
    EXPECT_TRUE(SDL_AudioDevicePaused(device));
    audio.setPaused(false);
    EXPECT_FALSE(SDL_AudioDevicePaused(device));

    // The audio thread pulls the effects through the feed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio.scheduler().mixer()->playhead() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(audio.scheduler().mixer()->playhead(), 0);

    audio.stop();
    EXPECT_FALSE(audio.wanted());
    EXPECT_TRUE(SDL_AudioDevicePaused(device));
    EXPECT_FALSE(audio.scheduler().hasMusic());

    audio.close();
    EXPECT_EQ(audio.device(), 0U);
    EXPECT_EQ(audio.effects(), nullptr);
    EXPECT_EQ(audio.music(), nullptr);
    EXPECT_EQ(audio.midi(), nullptr);
    EXPECT_FALSE(audio.hasFeeds());
    // Closed for good: a new game opens nothing.
    audio.newGame(mini.game(), 100, MusicArrangement::adlib);
    EXPECT_EQ(audio.device(), 0U);
    EXPECT_TRUE(b.log->lines.empty());
}

TEST(SDLAudio, ClosingWhileTheAudioThreadPullsIsSafe) {
    // The streams are destroyed before their feeds are dropped; the sanitizers watch the audio
    // thread, which is filling all three streams when each back end closes.
    DummyAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    testing::MiniGameFolder mini;
    for (int round = 0; round < 3; ++round) {
        Backend b;
        b.audio.newGame(mini.game(), 100, MusicArrangement::adlib);
        ASSERT_NE(b.audio.device(), 0U);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (round == 1) b.audio.close();  // the others close on destruction
    }
}

TEST(SDLAudio, WithoutADeviceTheGameRunsSilent) {
    // The audio subsystem is not started, so no device can open.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0U);
    WorldHarness h;
    World& w = h.world();
    Backend b;
    b.audio.setMuted(true);
    b.audio.newGame(h.resources->game(), 100, MusicArrangement::adlib);
    EXPECT_EQ(b.audio.device(), 0U);
    ASSERT_EQ(b.log->lines.size(), 1U);
    EXPECT_TRUE(b.log->lines[0].error);
    EXPECT_EQ(b.log->lines[0].category, "audio");
    EXPECT_TRUE(b.log->lines[0].message.starts_with("no audio device, running silent: "));
    EXPECT_GT(b.log->lines[0].message.size(), std::string("no audio device, running silent: ").size());

    // Nothing afterwards: no second try, no scheduler work, no stream.
    w.playSound(sampleNamed(w, "HISS"), 200, 0, false, 1, nullptr, nullptr);
    h.tick();
    b.audio.sync(w);
    b.audio.newGame(h.resources->game(), 100, MusicArrangement::generalMIDI);
    b.audio.setMusicDevice(MusicArrangement::generalMIDI, &w);
    b.audio.setPaused(false);
    b.audio.stop();
    EXPECT_EQ(b.audio.scheduler().logged(), 0U);
    EXPECT_EQ(b.audio.effects(), nullptr);
    EXPECT_EQ(b.log->lines.size(), 1U);
    EXPECT_TRUE(b.notes.empty());  // no SoundFont was looked at
    EXPECT_TRUE(b.audio.muted());
}

TEST(SDLAudio, ASoundReachesTheEffectsStreamAPadAfterThePlayhead) {
    DummyAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    WorldHarness h;
    World& w = h.world();
    Backend b;
    b.audio.newGame(h.resources->game(), w.musicInitial, std::nullopt);
    ASSERT_NE(b.audio.device(), 0U);

    // Stop the audio thread and read the effects stream ourselves, in the mixer's own format.
    b.audio.setPaused(true);
    SDL_AudioStream* effects = b.audio.effects();
    SDL_UnbindAudioStream(effects);
    ASSERT_TRUE(SDL_SetAudioStreamFormat(effects, nullptr, &effectSpec)) << SDL_GetError();
    ASSERT_TRUE(SDL_ClearAudioStream(effects));

    // A second of silence moves the playhead past the sound's tick, so the scheduler's sync has to
    // move it up to a pad after the playhead.
    std::vector<std::int16_t> out(SoundMixer::rate);
    const int bytes = static_cast<int>(out.size() * sizeof(std::int16_t));
    ASSERT_EQ(SDL_GetAudioStreamData(effects, out.data(), bytes), bytes);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t x) { return x == 0; }));

    h.tick(3);
    w.playSound(sampleNamed(w, "HISS"), 200, 0, false, 1, nullptr, nullptr);
    ASSERT_EQ(w.soundLog.size(), 1U);
    const std::int64_t tick = w.soundLog[0].tick;
    ASSERT_LT(tick * 735, SoundMixer::rate);  // before the playhead
    b.audio.sync(w);
    EXPECT_EQ(b.audio.scheduler().logged(), 1U);
    ASSERT_EQ(SDL_GetAudioStreamData(effects, out.data(), bytes), bytes);

    const auto offline = SoundMixer::mix(w, *w.soundBank(), tick + 20);  // 20 ticks of it: 14700 samples
    const std::size_t start = static_cast<std::size_t>(tick) * 735;
    ASSERT_GT(offline.size(), start);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + AudioScheduler::pad, [](std::int16_t x) { return x == 0; }));
    EXPECT_GT(testing::peak(out), 0);  // the sound is there, not silence matching silence
    const std::size_t length = offline.size() - start;
    EXPECT_TRUE(std::equal(offline.begin() + static_cast<std::ptrdiff_t>(start), offline.end(),
                           out.begin() + AudioScheduler::pad))
        << "the stream differs from the mixer's own mix of the world";
    EXPECT_GT(length, 100U);
    // The scheduler's per-sound lines are dropped; only its errors would reach the log.
    EXPECT_TRUE(b.log->lines.empty());
}

TEST(SDLAudio, SoundFontIsLoadedOnceAndReported) {
    DummyAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    testing::MiniGameFolder mini;
    testing::TempGameFolder files;
    const auto junk = files.write("junk.sf2", std::string_view("RIFF\x04\0\0\0WAVEfmt ", 16));
    const auto missing = files.path() / "gone.sf2";

    struct Case {
        std::optional<std::filesystem::path> font;
        std::string text;
        std::optional<MusicArrangement> device;
    };
    std::vector<Case> cases{
        {std::nullopt, "General MIDI: no sound bank (.sf2) found, playing FM music; HELP", MusicArrangement::adlib},
        {junk, "General MIDI: " + displayPath(junk) + " is not a .sf2 sound bank, playing FM music",
         MusicArrangement::adlib},
        {missing, "General MIDI: " + displayPath(missing) + " is not a .sf2 sound bank, playing FM music",
         MusicArrangement::adlib},
        {files.path(), "General MIDI: " + displayPath(files.path()) + " is not a .sf2 sound bank, playing FM music",
         MusicArrangement::adlib},
    };
#ifdef QUARVANE_TEST_SOUNDFONT
    {
        GMStream probe;
        const auto presets = probe.load(testing::readFile(QUARVANE_TEST_SOUNDFONT));
        ASSERT_TRUE(presets.has_value());
        cases.push_back({std::filesystem::path(QUARVANE_TEST_SOUNDFONT),
                         "General MIDI: sound bank " + displayPath(QUARVANE_TEST_SOUNDFONT) + " (" +
                             std::to_string(*presets) + " presets)",
                         MusicArrangement::generalMIDI});
    }
#endif

    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Backend b(c.font);
        b.audio.newGame(mini.game(), 100, MusicArrangement::generalMIDI);
        ASSERT_NE(b.audio.device(), 0U);
        EXPECT_EQ(b.audio.scheduler().device(), c.device);
        EXPECT_EQ(b.audio.gm().loaded(), c.device == MusicArrangement::generalMIDI);
        ASSERT_EQ(b.log->lines.size(), 1U);
        EXPECT_EQ(b.log->lines[0], (RecordingLog::Line{false, "audio", c.text}));
        EXPECT_EQ(b.notes, std::vector<std::string>{c.text});

        // Never loaded or reported again: not by a second game, a device change or a direct ask.
        b.audio.newGame(mini.game(), 100, MusicArrangement::generalMIDI);
        b.audio.setMusicDevice(MusicArrangement::adlib, nullptr);
        b.audio.setMusicDevice(MusicArrangement::generalMIDI, nullptr);
        EXPECT_EQ(b.audio.scheduler().device(), c.device);
        EXPECT_EQ(b.audio.loadSoundFont(), c.device == MusicArrangement::generalMIDI);
        EXPECT_EQ(b.log->lines.size(), 1U);
        EXPECT_EQ(b.notes.size(), 1U);
        // The AdLib arrangement and no music never need a SoundFont.
        EXPECT_EQ(b.audio.resolveDevice(MusicArrangement::adlib), MusicArrangement::adlib);
        EXPECT_EQ(b.audio.resolveDevice(std::nullopt), std::nullopt);
    }

    // Only the thread that built the back end may load.
    Backend b;
    bool threw = false;
    std::thread([&] {
        try {
            b.audio.loadSoundFont();
        } catch (const std::logic_error&) {
            threw = true;
        }
    }).join();
    EXPECT_TRUE(threw);
    EXPECT_TRUE(b.notes.empty());
}

TEST(SDLAudio, ShellSequenceFromSearchToClose) {
    DummyAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();

    // The program's own search: SDL's base path first.
    const SoundFontSearch search = SDLApp::soundFontSearch({});
    ASSERT_GE(search.folders.size(), 2U);
    EXPECT_EQ(search.folders[0], std::filesystem::path(SDL_GetBasePath()).parent_path());
    EXPECT_TRUE(search.files.empty());

    // A support folder holding a sound bank, found before anything in the program's folders.
    testing::TempGameFolder home;
    const HostPaths paths(home.root() / "support", home.root() / "logs", home.root() / "config");
    std::filesystem::create_directories(paths.support);
#ifdef QUARVANE_TEST_SOUNDFONT
    std::filesystem::create_symlink(QUARVANE_TEST_SOUNDFONT, paths.support / "bank.sf2");
    const bool haveFont = true;
#else
    const bool haveFont = false;
#endif
    MemoryStore store;
    const auto found = search.find(store, paths.support);
    if (haveFont) {
        EXPECT_EQ(found, paths.support / "bank.sf2");
    }

    const std::string help = SDLAudio::soundFontHelp(paths.support, paths.settingsFile());
    EXPECT_EQ(help, "put one in " + displayPath(paths.support) + " or set \"SoundFont\" in " +
                        displayPath(paths.config / "settings.json"));
    EXPECT_EQ(SDLAudio::soundFontHelp("/home/ann/.local/share/Quarvane", "/home/ann/.config/Quarvane/settings.json"),
              "put one in \\home\\ann\\.local\\share\\Quarvane or set \"SoundFont\" in "
              "\\home\\ann\\.config\\Quarvane\\settings.json");

    WorldHarness h(testing::MiniGame::standard(), WorldHarness::Start::newGame);
    World& w = h.world();
    auto log = std::make_shared<RecordingLog>();
    std::vector<std::string> playLog;
    {
        SDLAudio audio(log, found, help, [&](const std::string& text) { playLog.push_back(text); });
        audio.newGame(h.resources->game(), w.musicInitial, w.settings->musicDevice);
        ASSERT_NE(audio.device(), 0U);
        ASSERT_EQ(playLog.size(), 1U);
        if (haveFont) {
            EXPECT_TRUE(playLog[0].starts_with("General MIDI: sound bank ")) << playLog[0];
        } else {
            EXPECT_TRUE(playLog[0].ends_with(help)) << playLog[0];
        }
        for (int i = 0; i < 30; ++i) {
            h.tick();
            audio.sync(w);
        }
        EXPECT_EQ(audio.scheduler().logged(), w.soundLog.size());
        audio.stop();
        EXPECT_TRUE(SDL_AudioDevicePaused(audio.device()));
        audio.close();
        EXPECT_EQ(audio.device(), 0U);
    }
    for (const auto& line : log->lines) EXPECT_FALSE(line.error) << line.message;
}

}  // namespace quarvane
