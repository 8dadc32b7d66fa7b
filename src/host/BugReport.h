#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarvane {

class PlayLog;
class World;
struct GameDataReport;

// Bug-report folders: a save of the running game, copies of the session recordings and crash
// reports, and report.txt with the application line, the player's comment, where the player was
// and the play log of this and the previous run. Also keeps the recording of a crashed run aside
// at start-up. Stateless; game thread only.
struct BugReport {
    // Recordings older than this are not copied into a report.
    static constexpr std::chrono::seconds crashedRecordingAge{604800};
    static constexpr const char* crashedFolder = "Session.crashed";

    // At start-up after a run that ended unexpectedly: the logs folder's "Session" replaces any
    // "Session.crashed", so the next session's recording does not overwrite it. Never fails.
    static void keepCrashedRecording(const std::filesystem::path& logs);
    // "Quarvane Report " + the UTC time as "2026-12-15T14.03.02Z" (no ":", which some file
    // systems refuse).
    static std::string folderName(std::chrono::system_clock::time_point now);
    // "App <build>, <system>, game folder “<path or none>”, language <code>", then the game data
    // report's lines, one per line, when there is one.
    static std::string appLine(const std::string& buildStamp, const std::string& system,
                               const std::optional<std::filesystem::path>& gameFolder, const std::string& language,
                               const GameDataReport* dataReport);
    // Fills the existing report folder `in`: with a world, a checkpoint in its recording and a
    // save (GAME1.IM1); the recording folders of `logs` (a crashed one only when less than a week
    // old); the crash reports under their own names; report.txt, written atomically. Only a
    // failure to write report.txt is thrown (std::filesystem::filesystem_error or std::system_error);
    // everything else is best effort and leaves its entry out.
    static void assemble(const std::filesystem::path& in, World* world, const PlayLog& playLog, const std::string& app,
                         const std::string& comment, const std::filesystem::path& logs,
                         const std::vector<std::filesystem::path>& crashReports,
                         std::chrono::system_clock::time_point now);
};

}  // namespace quarvane
