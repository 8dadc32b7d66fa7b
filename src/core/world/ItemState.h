#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/EORMesh.h"

namespace quarvane {

// The world's item tables: pick-up targets, the item events of motions, how far each figure's
// motion events have been walked, and the item meshes. One per world, made with it and never
// replaced (the world holds it by std::shared_ptr). Game thread only.
class ItemState {
public:
    struct ItemEvent {
        std::int64_t after = 0;  // the frame index of the event
        std::int64_t code = 0;
        bool operator==(const ItemEvent&) const = default;
    };
    struct CueProgress {
        std::int64_t id = 0;    // the figure's motId when last walked
        std::int64_t pos = 0;   // the byte position reached
        std::int64_t last = 0;  // the frame index reached
        bool operator==(const CueProgress&) const = default;
    };

    ItemState() = default;
    ItemState(const ItemState&) = delete;
    ItemState& operator=(const ItemState&) = delete;

    // Per figure name, the key of the item its pick-up motion is about.
    std::map<std::string, std::string> pickTargets;
    // Per figure type and motion name, the item events of the motion.
    std::map<std::string, std::map<std::string, std::vector<ItemEvent>>> events;
    // Per figure type and motion name, the raw event list.
    std::map<std::string, std::map<std::string, Bytes>> eventLists;
    // Per figure name, how far its motion's event list has been walked.
    std::map<std::string, CueProgress> cueSeen;
    // Item meshes per item type; a type without a mesh is stored as none too.
    std::map<std::string, std::optional<EORMesh>> meshes;
};

}  // namespace quarvane
