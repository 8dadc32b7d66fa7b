#pragma once

#include <vector>

#include "save/ExportedState.h"
#include "save/SaveWrite.h"

namespace quarvane {

// The script machine's suspended work as save tasks, and the live script processes left out: the
// answer of World::processStates.
struct ProcessStates {
    std::vector<SaveWrite::TaskState> tasks;
    std::vector<ExportedState::DroppedTask> dropped;
};

}  // namespace quarvane
