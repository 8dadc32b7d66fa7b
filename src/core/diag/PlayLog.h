#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace quarvane {

class World;

// The plain-text diary of one program run: the shell's events, what the player did to the world
// (levels, cameras, hit points, death, position every ten seconds) and every new world warning.
// Written line by line to its file, straight through, so the lines before a crash survive; the
// previous run's file is kept beside it as "<name>.previous.log". Each line is the UTC time to the
// second ("2026-12-15T05:01:02Z"), a blank and the text. One per program run, shared by the shell
// and the game host. Never fails outward: file problems leave the log working from memory. Game
// thread only.
class PlayLog {
public:
    // The wall clock; tests hand in a fixed one.
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static std::chrono::system_clock::time_point systemNow();

    // With a file: creates its folder, tells whether the old file ended without the closing "quit"
    // line, moves it to `previousFile` and starts a new empty file. Without a file the log lives in
    // memory only.
    PlayLog(std::optional<std::filesystem::path> file, std::int64_t capacity, Clock clock = systemNow);
    PlayLog(const PlayLog&) = delete;
    PlayLog& operator=(const PlayLog&) = delete;

    const std::optional<std::filesystem::path> file;
    // `file` with its extension replaced by "previous.log"; none without a file.
    const std::optional<std::filesystem::path> previousFile;
    const std::int64_t capacity;  // most lines kept in memory

    // The newest lines, oldest first, at most `capacity`.
    const std::deque<std::string>& lines() const { return lines_; }
    // The previous run's log had lines and the last one was not the closing "quit".
    bool previousEndedUnexpectedly() const { return previousEndedUnexpectedly_; }

    // Appends one line, time-stamped, to memory and file.
    void note(const std::string& text);
    // The closing line that marks a clean end for the next start.
    void quit();
    // Forgets what `observe` has seen, so that a new session is reported afresh.
    void restart();
    // Once per game tick, after the world's step: notes a new level or camera, new warnings, a
    // change of the player's hit points, the player's death and, every 300 script ticks, where the
    // player stands. Each note begins "t<script tick> ".
    void observe(const World& world);

    // The last n in-memory lines joined with "\n".
    std::string tail(std::size_t n) const;
    // The last n non-empty lines of the previous run's file joined with "\n", any byte that is
    // not part of well-formed UTF-8 shown as U+FFFD; none without a previous file or when it
    // cannot be read.
    std::optional<std::string> previousTail(std::size_t n) const;
    // The text of a bug report: the application line, the comment, where the player was (or that
    // no game was running), this session's last 400 lines and the end of the previous run's log.
    std::string report(const World* world, const std::string& app, const std::string& comment) const;

    // A time as the lines write it: ISO 8601 in UTC to the second with the "Z" suffix.
    static std::string timeStamp(std::chrono::system_clock::time_point time);

    // The player character's name in the death note: the story's fixed word for it, never the
    // figure's name in the world.
    static constexpr const char* playerCharacter = "Player";

private:
    Clock clock_;
    std::ofstream handle_;
    std::deque<std::string> lines_;
    bool previousEndedUnexpectedly_ = false;
    // What observe has seen.
    std::optional<std::string> level_;
    std::optional<std::string> camera_;
    std::optional<std::int64_t> hp_;
    std::size_t warnings_ = 0;
    std::int64_t nextPosition_ = 0;
    bool dead_ = false;
};

}  // namespace quarvane
