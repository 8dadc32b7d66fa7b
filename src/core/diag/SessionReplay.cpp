/*
 * Replays a recording by reading session.jsonl whole, splitting it into non-empty lines and
 * decoding the first as the header. The header rebuilds the session: a new game or the recording's
 * start.d, then settings, generator and automatic difficulty. Each later line with a frame stamp
 * first ticks the session up to that frame. It then either compares the world's state digest with
 * a recorded checkpoint or passes an input event to apply. apply checks the name and count against
 * kEvents before its if-chain indexes any number.
 */
#include "diag/SessionReplay.h"

#include <array>

#include "diag/PrivateFolder.h"
#include "diag/SessionRecorder.h"
#include "game/Settings.h"
#include "save/SaveFiles.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace fs = std::filesystem;

SessionReplay::Failure::Failure(Kind kind_, std::string text_, std::int64_t version_, const std::string& message)
    : std::runtime_error(message), kind(kind_), text(std::move(text_)), version(version_) {}

SessionReplay::Failure SessionReplay::Failure::unreadable(const std::string& text) {
    return Failure(Kind::unreadable, text, 0, "unreadable recording: " + text);
}

SessionReplay::Failure SessionReplay::Failure::unsupported(std::int64_t version) {
    return Failure(Kind::unsupported, "", version, "unsupported recording version " + std::to_string(version));
}

namespace {

// An entry point and how many numbers it takes from "a".
struct Event {
    std::string_view name;
    std::size_t numbers;
};

// Each count is the least size of "a" that apply checks before the if-chain reads a[i]; a name
// absent here is refused even if the chain names it. keyUp needs one number but passes a second
// when present.
constexpr std::array<Event, 20> kEvents{{
    {"keyDown", 2},          {"keyUp", 1},          {"setKeyMods", 1},        {"releaseKeys", 0},
    {"setGodMode", 1},       {"refillHealth", 0},   {"keyEvent", 2},          {"setPlayerInput", 4},
    {"monitorPointerMove", 2}, {"monitorMouseDown", 0}, {"monitorMouseUp", 0}, {"monitorKey", 0},
    {"monitorRightClick", 0}, {"optionRightClick", 0}, {"optionMouseDown", 0}, {"optionMouseUp", 0},
    {"optionKey", 0},        {"optionActivate", 0}, {"optionClick", 2},       {"optionPointerMove", 2},
}};

// The pieces of the text between "\n"s, empty ones dropped; views into the text.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // "A\n\nB\n" gives "A" and "B": the empty piece between the breaks is skipped, and the
    // trailing break adds nothing because start then reaches the size.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

fs::path SessionReplay::makeScratchFolder(const fs::path& parent) { return makePrivateFolder(parent, "QuarvaneReplay-"); }

bool SessionReplay::apply(std::string_view name, const std::vector<std::int64_t>& a, const std::string& s, World* world) {
    const Event* event = nullptr;
    for (const Event& e : kEvents)
        if (e.name == name) event = &e;
    if (!event || a.size() < event->numbers) return false;
    // With no world, the answer comes after the same name and count checks a real call passes.
    if (!world) return true;
    World& w = *world;
    if (name == "keyDown") w.keyDown(a[0], a[1]);
    else if (name == "keyUp") w.keyUp(a[0], a.size() >= 2 ? std::optional<std::int64_t>(a[1]) : std::nullopt);
    else if (name == "setKeyMods") w.setKeyMods(a[0]);
    else if (name == "releaseKeys") w.releaseKeys();
    else if (name == "setGodMode") w.setGodMode(a[0] != 0);
    else if (name == "refillHealth") w.refillHealth();
    else if (name == "keyEvent") w.keyEvent(a[0], a[1]);
    else if (name == "setPlayerInput") w.setPlayerInput(a[0], a[1], a[2] != 0, a[3] != 0);
    else if (name == "monitorPointerMove") w.monitorPointerMove(a[0], a[1]);
    else if (name == "monitorMouseDown") w.monitorMouseDown();
    else if (name == "monitorMouseUp") w.monitorMouseUp();
    else if (name == "monitorKey") w.monitorKey(s);
    else if (name == "monitorRightClick") w.monitorRightClick();
    else if (name == "optionRightClick") w.optionRightClick();
    else if (name == "optionMouseDown") w.optionMouseDown();
    else if (name == "optionMouseUp") w.optionMouseUp();
    else if (name == "optionKey") w.optionKey(s);
    else if (name == "optionActivate") w.optionActivate(s);
    else if (name == "optionClick") w.optionClick(a[0], a[1]);
    else if (name == "optionPointerMove") w.optionPointerMove(a[0], a[1]);
    return true;
}

SessionReplay::Result SessionReplay::replay(const fs::path& folder, std::shared_ptr<GameResources> resources,
                                            std::optional<std::int64_t> until) {
    const Bytes bytes = readWholeFile(folder / SessionRecorder::fileName);
    // The view points into `bytes` without a copy, so `bytes` must outlive `pieces`.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::vector<std::string_view> pieces = lines(text);
    if (pieces.empty()) throw Failure::unreadable("no header");
    const SessionRecorder::Header header = SessionRecorder::decodeHeader(pieces.front());
    if (header.version != SessionRecorder::version) throw Failure::unsupported(header.version);

    Result result;
    result.session = header.start == "save"
                         ? GameSession::fromNativeState(std::move(resources), folder / SessionRecorder::startSaveName)
                         : GameSession::newGame(std::move(resources));
    GameSession& session = *result.session;
    World& world = session.world();
    world.recordLog = false;
    // Saves made during the replay go to a fresh private folder under the system temp directory,
    // not the recorded session's save folder.
    world.savesDir = makeScratchFolder(fs::temp_directory_path());
    // A missing language falls back to "E", as the header's reader rule says; the music
    // arrangement is always generalMIDI because the header carries none.
    world.configureSettings(std::make_shared<Settings>(header.sound, header.music, header.gamma, header.subtitles,
                                                       MusicArrangement::generalMIDI, header.language.value_or("E")));
    // Set after creation and configuration, so ticking starts from the generator state the header
    // captured, whatever those steps drew from it.
    world.rng.setState(header.rng);
    session.autoDifficulty = header.autoDifficulty;

    // Never ticks backwards: a line stamped with a frame already reached is applied at once. From
    // frame 10, lines at 12, 12 and 15 tick twice, apply both, then tick three more.
    const auto runTo = [&](std::int64_t frame) {
        while (world.frames < frame) session.tick();
    };
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::optional<SessionRecorder::Line> line = SessionRecorder::decodeLine(pieces[i]);
        if (!line || !line->t) continue;
        const std::int64_t t = *line->t;
        // With until 50, a line at 50 is still applied and the first line stamped 51 ends the
        // loop.
        if (until && *until < t) break;
        runTo(t);
        if (line->digest) {
            const std::string replayed = world.stateDigest();
            if (replayed != *line->digest)
                result.mismatches.push_back("frame " + std::to_string(t) + ": recorded " + *line->digest + ", replayed " +
                                            replayed);
        } else if (line->e) {
            // apply's result is ignored, so unknown events are skipped silently; a missing "a"
            // becomes empty and fails any event that needs numbers.
            apply(*line->e, line->a.value_or(std::vector<std::int64_t>{}), line->s.value_or(""), &world);
        }
    }
    if (until) runTo(*until);
    return result;
}

}  // namespace quarvane
