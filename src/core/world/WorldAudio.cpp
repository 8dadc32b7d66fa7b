// The world's captions and sound events.
//
// For now a caption is accepted and not shown: it answers 0 and leaves the caption log alone until
// the caption events join.
#include "world/World.h"

namespace quarvane {

std::int64_t World::subtitle(const std::vector<ScriptValue>& args, bool minor, std::optional<std::int64_t> ticks) {
    (void)args;
    (void)minor;
    (void)ticks;
    return 0;
}

}  // namespace quarvane
