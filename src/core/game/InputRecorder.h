#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvane {

// Where the world writes what reached its input entry points, so that a replay can feed the same
// calls again. The world holds one (std::shared_ptr) or none; the session recording implements it.
// Game thread only.
class InputRecorder {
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

    virtual ~InputRecorder() = default;

    // Recorded entry points in progress; only a call that starts at depth 0 is written.
    std::int64_t depth = 0;

    // Appends the line at once. `create` starts the recording afresh before writing. A line that
    // cannot be written is dropped silently: recording never disturbs the game.
    virtual void write(const Line& line, bool create) = 0;

    // Writes a checkpoint, whatever the depth: a frame count and the state digest at it.
    void checkpoint(std::int64_t frames, std::string digest);

    // The depth rule of one recorded entry point, for the span of the call: on entry the line is
    // written when no recorded call is running, and the depth goes up; it comes down again on
    // every way out, returns and exceptions alike. Without a recorder it does nothing. The quiet
    // form writes nothing and only raises the depth, so that the calls it spans are not recorded.
    class Call {
    public:
        Call(std::shared_ptr<InputRecorder> recorder, const Line& line);
        explicit Call(std::shared_ptr<InputRecorder> recorder);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        // The recorder whose depth was raised: it is the one lowered, even if the world's
        // recorder is replaced during the call.
        std::shared_ptr<InputRecorder> recorder_;
    };
};

}  // namespace quarvane
