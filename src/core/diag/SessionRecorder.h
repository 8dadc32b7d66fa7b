#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvane {

// The recording of one game session: the folder it lives in and the file `session.jsonl`, one JSON
// object per line, to which the world's input entry points append what reached them. A reference
// object (std::shared_ptr), shared by the host that made it and the world it is attached to. Game
// thread only.
//
// What it does not do yet: the header line, building the folder from a session (with the copy of
// the start save and the previous recording kept aside), checkpoints and closing.
class SessionRecorder {
public:
    // One line of the recording; a field left empty is left out of the line.
    struct Line {
        std::optional<std::int64_t> t;               // the world's frame count when it was made
        std::optional<std::string> e;                // the entry point's name
        std::optional<std::vector<std::int64_t>> a;  // its integer arguments
        std::optional<std::string> s;                // its text argument
        std::optional<std::string> digest;           // the state digest of a checkpoint
        bool operator==(const Line&) const = default;
    };

    // The names inside the logs folder and the recording folder.
    static constexpr std::string_view folderName = "Session";        // the current session
    static constexpr std::string_view previousSuffix = ".previous";  // "Session.previous"
    static constexpr std::string_view fileName = "session.jsonl";
    static constexpr std::string_view startSaveName = "start.d";  // copy of the start save
    // The recording folder of a logs folder: logs + "Session".
    static std::filesystem::path directoryIn(const std::filesystem::path& logsFolder);
    // The folder a recording is moved to when the next one starts: the folder's parent + its last
    // name + ".previous" ("Session" -> "Session.previous").
    static std::filesystem::path previousDirectoryOf(const std::filesystem::path& directory);
    std::filesystem::path previousDirectory() const { return previousDirectoryOf(directory); }

    // Keeps the folder; nothing is created until the first write.
    explicit SessionRecorder(std::filesystem::path directory);
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    const std::filesystem::path directory;
    // Recorded entry points in progress; only a call that starts at depth 0 is written.
    std::int64_t depth = 0;

    // The line as written: one compact JSON object with its keys in ascending order; none when it
    // cannot be encoded (a text that is not UTF-8).
    static std::optional<std::string> encode(const Line& line);
    // Appends the line and "\n" to session.jsonl in `directory`, at once. `create` starts the file
    // afresh (replacing one of that name) before writing. A line that cannot be encoded, or a file
    // that cannot be opened or written, is dropped silently: recording never disturbs the game.
    void write(const Line& line, bool create);

    // The depth rule of one recorded entry point, for the span of the call: on entry the line is
    // written when no recorded call is running, and the depth goes up; it comes down again on
    // every way out, returns and exceptions alike. Without a recorder it does nothing. The quiet
    // form writes nothing and only raises the depth, so that the calls it spans are not recorded.
    class Call {
    public:
        Call(std::shared_ptr<SessionRecorder> recorder, const Line& line);
        explicit Call(std::shared_ptr<SessionRecorder> recorder);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        // The recorder whose depth was raised: it is the one lowered, even if the world's
        // recorder is replaced during the call.
        std::shared_ptr<SessionRecorder> recorder_;
    };

private:
    std::ofstream handle_;
};

}  // namespace quarvane
