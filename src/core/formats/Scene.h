#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/LevelObjects.h"

namespace quarvane {

using Point3 = std::array<double, 3>;

// A room's fixed camera, from a level's CAMR record.
struct Camera {
    std::string name;  // as in the record
    Point3 pos{};
    // Rotation rows: 0 points to the picture's right, 1 along the view (depth), 2 up.
    std::array<Point3, 3> rows{};
    std::vector<std::int64_t> extra;  // the record's six extra values, unchanged

    // A camera for a CAMR object with nine rotation values; absent for anything else.
    static std::optional<Camera> from(const LevelObject& object);
};

// The one projection all 3-D drawing goes through, so figures line up with the pre-drawn rooms.
// World space is right-handed with z up.
struct Scene {
    static constexpr double focal = 204.5;  // picture pixels per unit of lateral offset / depth
    static constexpr double aspect = 0.833;  // vertical scale relative to the horizontal one
    static constexpr double centerX = 160;
    static constexpr double centerY = 100;

    // (picture x, picture y, depth). Depths of zero or below are not guarded: callers skip by depth.
    static Point3 project(const Point3& point, const Camera& camera);
    // Turns each point about the vertical axis by yaw degrees (counter-clockwise seen from above),
    // then moves it by `at`.
    static std::vector<Point3> place(std::span<const Point3> points, const Point3& at, double yaw);
};

}  // namespace quarvane
