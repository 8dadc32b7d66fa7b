#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "formats/Mat3.h"
#include "formats/Vec3.h"
#include "world/EntityRecords.h"

namespace quarvane {

// An object of the world. A reference object with identity, held by std::shared_ptr like a figure
// and not copyable; missiles derive from it, hence the virtual destructor. Game thread only.
class Item {
public:
    Item(std::string name, std::string type, std::optional<std::string> owner);
    virtual ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    std::string name;
    const std::string type;
    std::string key;  // the key of the world's item table; starts as the name
    std::optional<std::string> owner;  // the figure holding it
    std::optional<std::string> slot;   // "LTHAND", "RTHAND", "INVENTORY", ...
    std::optional<Vec3d> pos;          // where it lies free
    std::optional<Mat3> matrix;
    bool hidden = false;
    IntVec3 vel{};
    IntVec3 step{};
    IntVec3 extent{};
    bool noCollide = false;
    bool bouncy = false;
    bool reflective = false;
    bool gravity = true;
    std::int64_t elasticity = 200;
    bool physicsLoaded = false;
    std::map<std::string, TextureAnim> anim;

    // The velocity components are entries 0, 1 and 2 of `vel`, read and written through these.
    std::int64_t& vx() { return vel[0]; }
    std::int64_t& vy() { return vel[1]; }
    std::int64_t& vz() { return vel[2]; }
    std::int64_t vx() const { return vel[0]; }
    std::int64_t vy() const { return vel[1]; }
    std::int64_t vz() const { return vel[2]; }
};

}  // namespace quarvane
