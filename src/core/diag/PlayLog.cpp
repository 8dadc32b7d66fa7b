/*
 * Keeps the run's diary both in a file and in memory: note stamps each line with the clock, writes
 * and flushes it when the file is open and keeps the newest lines in a bounded deque. The
 * constructor reads the old file to judge whether it ended with quit, then moves it aside before
 * truncating a new one; previousTail and report read that moved file back. observe compares the
 * world with what it remembered from the last call, and restart clears that memory.
 */
#include "diag/PlayLog.h"

#include <ctime>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// The file's text split at "\n" with the empty pieces dropped.
std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The loop runs while start <= size so that a last piece without a trailing newline is still
    // taken; "a\n\nb\n" yields "a" and "b", the empty piece between the newlines being skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The whole file as text, every byte that is not part of well-formed UTF-8 shown as U+FFFD (a
// path in a line is enough to bring in one); none when it cannot be read or is not a regular file,
// which could block the start for ever (a named pipe).
std::optional<std::string> readText(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    const std::string bytes = std::move(buffer).str();
    std::string text;
    text.reserve(bytes.size());
    // The loop has no increment of its own: nextUtf8Scalar moves i past what it read.
    for (std::size_t i = 0; i < bytes.size();) appendUtf8(text, nextUtf8Scalar(bytes, i));
    return text;
}

// The last n lines joined with "\n".
std::string joinLast(const auto& lines, std::size_t n) {
    const std::size_t count = lines.size() < n ? lines.size() : n;
    return fmt::to_string(fmt::join(lines.end() - static_cast<std::ptrdiff_t>(count), lines.end(), "\n"));
}

std::int64_t vmTick(const World& world) {
    const ScriptVM* vm = world.vm();
    return vm ? vm->tick : 0;
}


}  // namespace

std::chrono::system_clock::time_point PlayLog::systemNow() { return std::chrono::system_clock::now(); }

std::string PlayLog::timeStamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // gmtime_r fills the caller's struct rather than a shared static one; tm_year counts from 1900
    // and tm_mon from 0, hence the corrections.
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

namespace {

std::optional<fs::path> previousOf(const std::optional<fs::path>& file) {
    if (!file) return std::nullopt;
    fs::path previous = *file;
    // replace_extension swaps only the last extension: "play.log" becomes "play.previous.log".
    previous.replace_extension("previous.log");
    return previous;
}

}  // namespace

PlayLog::PlayLog(std::optional<fs::path> file, std::int64_t capacity, Clock clock)
    : file(std::move(file)), previousFile(previousOf(this->file)), capacity(capacity), clock_(std::move(clock)) {
    if (!this->file) return;
    std::error_code ec;
    if (this->file->has_parent_path()) fs::create_directories(this->file->parent_path(), ec);
    // The old file is read before it is renamed, and only a file with at least one non-empty line
    // can count as having ended unexpectedly.
    if (const std::optional<std::string> old = readText(*this->file)) {
        const std::vector<std::string> pieces = nonEmptyLines(*old);
        previousEndedUnexpectedly_ = !pieces.empty() && !pieces.back().ends_with(" quit");
    }
    // Errors here land in ec and are ignored; if the open below fails, handle_ stays closed and
    // note keeps lines in memory only.
    if (fs::exists(*this->file, ec)) {
        fs::remove(*previousFile, ec);
        fs::rename(*this->file, *previousFile, ec);
    }
    handle_.open(*this->file, std::ios::binary | std::ios::trunc);
}

void PlayLog::note(const std::string& text) {
    std::string line = timeStamp(clock_()) + " " + text;
    if (handle_.is_open()) {
        handle_ << line << '\n';
        handle_.flush();
        handle_.clear();  // a failed write is forgotten; the next line tries again
    }
    // A negative capacity keeps no lines in memory; with capacity 2, a third note pops the oldest.
    lines_.push_back(std::move(line));
    while (lines_.size() > static_cast<std::size_t>(capacity < 0 ? 0 : capacity)) lines_.pop_front();
}

void PlayLog::quit() { note("quit"); }

void PlayLog::restart() {
    level_.reset();
    camera_.reset();
    hp_.reset();
    warnings_ = 0;
    nextPosition_ = 0;
    dead_ = false;
}

void PlayLog::observe(const World& world) {
    const std::int64_t t = vmTick(world);
    // Text is made only for what is noted: the common tick notes nothing.
    const auto noteAt = [&](const std::string& rest) { note("t" + std::to_string(t) + " " + rest); };
    // Level and camera are compared with the last values seen; a camera that disappears is not
    // noted and leaves camera_ as it was.
    if (level_ != world.level) {
        level_ = world.level;
        noteAt("level " + world.level);
    }
    if (const std::optional<std::string> camera = world.currentCamera(); camera && camera_ != camera) {
        camera_ = camera;
        noteAt("camera " + *camera);
    }
    const std::vector<std::string>& warnings = world.warnings();
    // Notes warnings from the count already seen on; should the world's list become shorter,
    // nothing is noted and the count follows it.
    for (std::size_t i = warnings_; i < warnings.size(); ++i) noteAt("warning: " + warnings[i]);
    warnings_ = warnings.size();

    const std::shared_ptr<Figure> player = world.player();
    if (!player) return;
    const std::int64_t h = world.hitPoints(*player);
    // The first reading after construction or restart is only stored, so a session's start notes
    // no change of hit points.
    if (!hp_) {
        hp_ = h;
    } else if (h != *hp_) {
        noteAt("hp " + std::to_string(*hp_) + " -> " + std::to_string(h));
        hp_ = h;
    }
    // dead_ follows every reading, so the death note comes once per drop to 0 or below, and again
    // only after hit points have risen above 0.
    if (h <= 0 && !dead_)
        noteAt(std::string(playerCharacter) + " is dead (motion " + player->motion.value_or("none") + ")");
    dead_ = h <= 0;
    // nextPosition_ starts at 0, so the first tick with a position is noted, then at most one per
    // 300 script ticks; a tick without a position leaves the schedule alone.
    if (t >= nextPosition_ && player->pos) {
        nextPosition_ = t + 300;
        const IntVec3 p = truncated(*player->pos);
        noteAt(fmt::format("at ({}, {}, {}) heading {}", p[0], p[1], p[2], truncToInt64(player->heading)));
    }
}

std::string PlayLog::tail(std::size_t n) const { return joinLast(lines_, n); }

std::optional<std::string> PlayLog::previousTail(std::size_t n) const {
    if (!previousFile) return std::nullopt;
    const std::optional<std::string> text = readText(*previousFile);
    if (!text) return std::nullopt;
    return joinLast(nonEmptyLines(*text), n);
}

std::string PlayLog::report(const World* world, const std::string& app, const std::string& comment) const {
    std::vector<std::string> lines{"Quarvane bug report", app, "Written " + timeStamp(clock_()), ""};
    if (!comment.empty()) lines.insert(lines.end(), {"What happened:", comment, ""});
    lines.push_back("WHERE YOU WERE");
    if (world) {
        for (std::string& line : world->whereAmI()) lines.push_back(std::move(line));
    } else {
        lines.push_back("No game was running.");
    }
    lines.insert(lines.end(), {"", "THIS SESSION", tail(400)});
    // The previous session's part is left out when there is no previous file or it cannot be read.
    if (std::optional<std::string> previous = previousTail(200)) {
        lines.insert(lines.end(),
                     {"", "PREVIOUS SESSION (the end of it; after a crash, the lines before the crash)", *previous});
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace quarvane
