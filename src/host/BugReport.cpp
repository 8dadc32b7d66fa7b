#include "host/BugReport.h"

#include <system_error>

#include "diag/PlayLog.h"
#include "diag/SessionRecorder.h"
#include "formats/GameData.h"
#include "save/SaveFiles.h"
#include "world/World.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// The recording folders a report copies, in order; the last is copied only while recent.
const std::string recordingFolders[] = {
    std::string(SessionRecorder::folderName),
    std::string(SessionRecorder::folderName) + std::string(SessionRecorder::previousSuffix),
    BugReport::crashedFolder,
};

// The folder's modification time is after the cutoff; false when it cannot be read.
bool modifiedAfter(const fs::path& folder, std::chrono::system_clock::time_point cutoff) {
    std::error_code ec;
    const fs::file_time_type modified = fs::last_write_time(folder, ec);
    if (ec) return false;
    return std::chrono::file_clock::to_sys(modified) > cutoff;
}

// Saves the running game into the report folder; a failure is left out without a message.
void saveInto(World& world, const fs::path& folder) {
    const std::optional<fs::path> savesDir = world.savesDir;
    world.savesDir = folder;
    try {
        (void)world.saveNative(1);
    } catch (...) {
        // best effort: the save's own failures become warnings; nothing else may stop the report
    }
    world.fileError.reset();  // the player is never shown a file error for the report's save
    world.savesDir = savesDir;
}

}  // namespace

void BugReport::keepCrashedRecording(const fs::path& logs) {
    std::error_code ec;
    const fs::path session = SessionRecorder::directoryIn(logs);
    if (!fs::exists(session, ec)) return;
    const fs::path crashed = logs / crashedFolder;
    fs::remove_all(crashed, ec);
    fs::rename(session, crashed, ec);
}

std::string BugReport::folderName(std::chrono::system_clock::time_point now) {
    std::string stamp = PlayLog::timeStamp(now);
    for (char& c : stamp)
        if (c == ':') c = '.';
    return "Quarvane Report " + stamp;
}

std::string BugReport::appLine(const std::string& buildStamp, const std::string& system,
                               const std::optional<fs::path>& gameFolder, const std::string& language,
                               const GameDataReport* dataReport) {
    std::string line = "App " + buildStamp + ", " + system + ", game folder \u201C" +
                       (gameFolder ? gameFolder->string() : std::string("none")) + "\u201D, language " + language;
    if (dataReport) {
        for (const std::string& text : dataReport->lines()) line += "\n" + text;
    }
    return line;
}

void BugReport::assemble(const fs::path& in, World* world, const PlayLog& playLog, const std::string& app,
                         const std::string& comment, const fs::path& logs, const std::vector<fs::path>& crashReports,
                         std::chrono::system_clock::time_point now) {
    if (world) {
        // The copied recording ends with the digest of this moment.
        if (world->recorder) world->recorder->checkpoint(world->frames, world->stateDigest());
        saveInto(*world, in);
    }
    const std::chrono::system_clock::time_point cutoff = now - crashedRecordingAge;
    for (const std::string& name : recordingFolders) {
        std::error_code ec;
        const fs::path source = logs / name;
        if (!fs::is_directory(source, ec)) continue;
        if (name == crashedFolder && !modifiedAfter(source, cutoff)) continue;
        // Links inside a recording are copied as links, never followed out of it.
        fs::copy(source, in / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    }
    for (const fs::path& report : crashReports) {
        std::error_code ec;
        if (!report.has_filename()) continue;
        fs::copy_file(report, in / report.filename(), fs::copy_options::overwrite_existing, ec);
    }
    const std::string text = playLog.report(world, app, comment);
    writeFileAtomically(in / "report.txt",
                        ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace quarvane
