#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/Bytes.h"
#include "formats/FlicDecoder.h"

namespace quarvane {

// One open cut-scene (an FLC film) and how far it has played. A reference object: the world's show
// state holds it by std::shared_ptr. Game thread only.
class FlicPlayer {
public:
    // A player over the film's bytes, idle (running, not armed) with no frame decoded; throws the
    // decoder's FormatError for a malformed film. The name is kept as given (callers upper-case it).
    FlicPlayer(std::string name, Bytes data);
    FlicPlayer(const FlicPlayer&) = delete;
    FlicPlayer& operator=(const FlicPlayer&) = delete;

    // Decodes the next frame into `frame`; a decoding error or the film's end leaves `frame` as it
    // was. `index` counts the step either way.
    void draw();
    // Starts the film again (a new decoder over `data`; nothing changes when that fails), then
    // decodes n frames as draw does. `frame` is not cleared first.
    void rewind(std::int64_t n);

    const std::string name;
    const Bytes data;  // kept to restart the decoder
    FlicDecoder decoder;
    std::int64_t interval = 2;          // clock units (1/60 s) between frames
    std::optional<std::int64_t> last;   // clock value of the last frame step
    std::int64_t index = 0;             // frames decoded so far
    std::int64_t limit = 0;             // frame count at which the show stops; 0: no limit
    std::optional<std::string> variable;  // the script global the show follows
    bool running = true;
    bool armed = false;                 // RUNFLIC has started it
    std::optional<std::int64_t> mark;   // frame count to loop back to
    std::optional<FlicFrame> frame;     // the last decoded frame
};

}  // namespace quarvane
