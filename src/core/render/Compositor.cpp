#include "render/Compositor.h"

#include <map>

#include "formats/Latin1Case.h"

namespace quarvane {

Compositor::Compositor(const CAMFile& room) {
    // The palette entry can carry a depth too; every named depth counts.
    std::map<std::string, std::int64_t> depths;
    for (const FlexEntry& entry : room.flex.entries) {
        if (entry.depth) depths[latin1UpperCased(entry.name)] = *entry.depth;
    }
    for (const FlexEntry& image : room.images) {
        std::vector<CAMFrame> frames = room.frames(image);
        if (frames.empty()) continue;
        std::string name = latin1UpperCased(image.name);
        const auto depth = depths.find(name);
        sprites_.push_back(Sprite{depth == depths.end() ? noDepth : depth->second, std::move(name), std::move(frames)});
    }
    palette_ = room.palette;
}

std::vector<std::string> Compositor::spriteNames() const {
    std::vector<std::string> names;
    names.reserve(sprites_.size());
    for (const Sprite& sprite : sprites_) names.push_back(sprite.name);
    return names;
}

const std::vector<CAMFrame>* Compositor::frames(std::string_view named) const {
    for (const Sprite& sprite : sprites_) {
        if (sprite.name == named) return &sprite.frames;
    }
    return nullptr;
}

}  // namespace quarvane
