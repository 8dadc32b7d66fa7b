#include "diag/SessionRecorder.h"

#include <nlohmann/json.hpp>

namespace quarvane {

SessionRecorder::SessionRecorder(std::filesystem::path directory_) : directory(std::move(directory_)) {}

std::filesystem::path SessionRecorder::directoryIn(const std::filesystem::path& logsFolder) {
    return logsFolder / folderName;
}

std::filesystem::path SessionRecorder::previousDirectoryOf(const std::filesystem::path& directory) {
    // A trailing separator would leave an empty last name: drop it first.
    const std::filesystem::path folder = directory.has_filename() ? directory : directory.parent_path();
    return folder.parent_path() / (folder.filename().string() + std::string(previousSuffix));
}

std::optional<std::string> SessionRecorder::encode(const Line& line) {
    // nlohmann's objects keep their keys sorted, which is the order the format asks for.
    nlohmann::json object = nlohmann::json::object();
    if (line.a) object["a"] = *line.a;
    if (line.digest) object["digest"] = *line.digest;
    if (line.e) object["e"] = *line.e;
    if (line.s) object["s"] = *line.s;
    if (line.t) object["t"] = *line.t;
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a text that is not UTF-8
    }
}

void SessionRecorder::write(const Line& line, bool create) {
    const std::optional<std::string> text = encode(line);
    if (!text) return;
    if (create || !handle_.is_open()) {
        handle_.close();
        handle_.clear();
        handle_.open(directory / "session.jsonl",
                     std::ios::binary | std::ios::out | (create ? std::ios::trunc : std::ios::app));
        if (!handle_) return;
    }
    handle_ << *text << '\n';
    handle_.flush();
    // A failed write leaves the stream failed; clear it so that the next line is tried afresh.
    if (!handle_) handle_.clear();
}

SessionRecorder::Call::Call(std::shared_ptr<SessionRecorder> recorder, const Line& line) : recorder_(std::move(recorder)) {
    if (!recorder_) return;
    if (recorder_->depth == 0) recorder_->write(line, false);
    ++recorder_->depth;
}

SessionRecorder::Call::Call(std::shared_ptr<SessionRecorder> recorder) : recorder_(std::move(recorder)) {
    if (recorder_) ++recorder_->depth;
}

SessionRecorder::Call::~Call() {
    if (recorder_) --recorder_->depth;
}

}  // namespace quarvane
