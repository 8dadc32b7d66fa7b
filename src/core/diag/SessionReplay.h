#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quarvane {

class GameResources;
class GameSession;
class World;

// Re-simulates a recorded session (the folder the recorder wrote: session.jsonl and, for a
// session started from a save, start.d): starts the same game the same way, applies every recorded
// input call at its recorded frame, and at every checkpoint compares the replayed world's state
// digest with the recorded one. Nothing in the running program starts a replay; it is for programs
// that drive the core (tests, benchmarks, tools). Runs on the caller's thread.
class SessionReplay {
public:
    // A recording that cannot be replayed at all.
    class Failure : public std::runtime_error {
    public:
        enum class Kind { unreadable, unsupported };
        // No header line; the text is "no header".
        static Failure unreadable(const std::string& text);
        // The header's version is not the recorder's; carries that version.
        static Failure unsupported(std::int64_t version);

        Kind kind;
        std::string text;         // unreadable's text
        std::int64_t version = 0;  // unsupported's version

    private:
        Failure(Kind kind, std::string text, std::int64_t version, const std::string& message);
    };

    struct Result {
        std::shared_ptr<GameSession> session;  // the re-simulated session
        // "frame <t>: recorded <digest>, replayed <digest>", in the order found.
        std::vector<std::string> mismatches;
    };

    // Replays the recording in `folder`. Lines after frame `until` are not applied, and with
    // `until` the world is run on to exactly that frame. Throws Failure; std::filesystem's error
    // when session.jsonl cannot be read or the scratch folder cannot be made; FormatError for a
    // header that does not decode, or from loading start.d. Event and checkpoint lines that do not
    // decode, lines without "t", unknown events and events short of numbers are skipped.
    static Result replay(const std::filesystem::path& folder, std::shared_ptr<GameResources> resources,
                         std::optional<std::int64_t> until);

    // Performs one recorded input call on the world: the world's entry point of that name with the
    // numbers `a` and the text `s`. False, with nothing done, for an unknown name or fewer numbers
    // than the entry point needs (numbers beyond those are ignored). Without a world it only
    // answers whether the call would be made.
    static bool apply(std::string_view name, const std::vector<std::int64_t>& a, const std::string& s, World* world);

    // The scratch folder a replay's saves go to: "QuarvaneReplay-" + a new random UUID (upper-case),
    // created inside `parent` only for this caller (mode 0700 where the system has modes). Throws
    // std::filesystem::filesystem_error when it cannot be made, or already exists.
    static std::filesystem::path makeScratchFolder(const std::filesystem::path& parent);
};

}  // namespace quarvane
