/*
 * Implements the depth rule of recording. Each Call raises its recorder's depth for its lifetime,
 * and only the writing form at depth 0 writes its line, so nested entry points go unrecorded.
 * Checkpoints ignore depth.
 */
#include "game/InputRecorder.h"

namespace quarvane {

void InputRecorder::checkpoint(std::int64_t frames, std::string digest) {
    Line line;
    line.t = frames;
    line.digest = std::move(digest);
    write(line, false);
}

InputRecorder::Call::Call(std::shared_ptr<InputRecorder> recorder, const Line& line) : recorder_(std::move(recorder)) {
    if (!recorder_) return;
    if (recorder_->depth == 0) recorder_->write(line, false);
    ++recorder_->depth;
}

InputRecorder::Call::Call(std::shared_ptr<InputRecorder> recorder) : recorder_(std::move(recorder)) {
    if (recorder_) ++recorder_->depth;
}

InputRecorder::Call::~Call() {
    if (recorder_) --recorder_->depth;
}

}  // namespace quarvane
