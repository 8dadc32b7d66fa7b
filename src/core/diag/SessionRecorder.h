#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/PyRandom.h"
#include "game/InputRecorder.h"

namespace quarvane {

class GameSession;
class World;

// The recording of one game session: the folder it lives in and the file `session.jsonl`, one JSON
// object per line: a header (how the session started: the start save, the generator, the
// settings), then what reached the world's input entry points and the checkpoints, each stamped
// with the world's frame count. A reference object (std::shared_ptr), shared by the host that made
// it and the world it is attached to (as the world's InputRecorder). Game thread only. The replay is
// the one reader.
class SessionRecorder : public InputRecorder {
public:
    // The format version written in the header.
    static constexpr std::int64_t version = 1;

    // The first line. Written keys: autoDifficulty, gamma, language, music, rng, sound, start,
    // subtitles, version; a reader requires all but "language".
    struct Header {
        std::int64_t version = SessionRecorder::version;
        std::string start = "new";  // "save" when the session began from a save folder
        PyRandom::State rng;        // the world's generator at the start
        bool autoDifficulty = true;
        std::int64_t sound = 100;
        std::int64_t music = 100;
        std::int64_t gamma = 30;
        bool subtitles = true;
        std::optional<std::string> language;  // a reader takes a missing one as "E"
        bool operator==(const Header&) const = default;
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

    // Keeps the folder; nothing is created until the first write. (A recorder without a header,
    // for writing lines only.)
    explicit SessionRecorder(std::filesystem::path directory);
    // Starts the recording of a session just created or loaded: creates the folder's parent; moves
    // an existing folder to previousDirectory (replacing an older one; failures there are ignored);
    // creates the folder; copies the save folder the session was loaded from into start.d; then
    // starts session.jsonl afresh with the header. Throws std::filesystem::filesystem_error when the
    // parent or the folder cannot be created or the save cannot be copied; a session.jsonl that
    // cannot be opened only leaves the recorder silent.
    SessionRecorder(std::filesystem::path directory, const GameSession& session);
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    const std::filesystem::path directory;

    // The line as written: one compact JSON object with its keys in ascending order; none when it
    // cannot be encoded (a text that is not UTF-8).
    static std::optional<std::string> encode(const Line& line);
    // Appends the line and "\n" to session.jsonl in `directory`, at once. `create` starts the file
    // afresh (replacing one of that name) before writing. A line that cannot be encoded, or a file
    // that cannot be opened or written, is dropped silently: recording never disturbs the game.
    void write(const Line& line, bool create) override;

    // Writes a checkpoint, whatever the depth: the world's frame count and state digest.
    using InputRecorder::checkpoint;
    void checkpoint(const World& world);
    // Closes session.jsonl; every later write does nothing. The destructor closes it as well.
    void close();

    // The header of a session as it stands: the world's generator and settings (the defaults when
    // none are installed), the session's automatic difficulty, "save" when it was loaded.
    static Header headerOf(const GameSession& session);
    // The header line (compact, keys in ascending order). Throws nlohmann's error for a language
    // that is not UTF-8.
    static std::string encode(const Header& header);
    // A header line back. Throws FormatError naming the fault when it is not a JSON object, a
    // required key is missing or has the wrong type, or the generator state is not 624 numbers in
    // 0 ... 2^32-1 with an index in 0 ... 624.
    static Header decodeHeader(std::string_view text);
    // A later line back; none when it is not a JSON object or a known key has the wrong type
    // (numbers must be integers that fit 64 bits). Unknown keys are ignored.
    static std::optional<Line> decodeLine(std::string_view text);

private:
    std::ofstream handle_;
    bool silent_ = false;  // closed, or the recording could not be opened
};

}  // namespace quarvane
