#include "hires/HiResPack.h"

namespace quarvane {

HiResPack::HiResPack(int scale, std::map<std::string, CAMFrame, std::less<>> frames) : scale_(scale) {
    for (auto& [key, frame] : frames) cache_.emplace(key, std::move(frame));
}

std::optional<CAMFrame> HiResPack::frame(std::string_view key) {
    const std::lock_guard guard(lock_);
    const auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return it->second;
}

}  // namespace quarvane
