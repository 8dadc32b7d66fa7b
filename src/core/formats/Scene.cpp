/*
 * Builds cameras from level CAMR records and maps world points to picture coordinates. project
 * measures a point's offset from the camera along the camera's three rotation rows. place turns
 * and moves model points first, so they can then be projected.
 */
#include "formats/Scene.h"

#include <cmath>
#include <numbers>

namespace quarvane {

std::optional<Camera> Camera::from(const LevelObject& object) {
    if (object.tag != "CAMR" || !object.rotation || object.rotation->size() != 9) return std::nullopt;
    Camera camera;
    camera.name = object.name;
    for (int i = 0; i < 3; ++i) camera.pos[i] = static_cast<double>(object.pos[i]);
    // The file stores each matrix entry multiplied by 256.
    const auto& r = *object.rotation;
    // The nine values are row-major: entry (row, col) is value row * 3 + col, and a stored 256
    // becomes 1.0.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) camera.rows[row][col] = static_cast<double>(r[row * 3 + col]) / 256;
    if (object.extra) camera.extra = *object.extra;
    return camera;
}

namespace {
double dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

Point3 Scene::project(const Point3& point, const Camera& camera) {
    const Point3 d{point[0] - camera.pos[0], point[1] - camera.pos[1], point[2] - camera.pos[2]};
    const double depth = dot(camera.rows[1], d);
    const double a = dot(camera.rows[0], d);
    const double b = dot(camera.rows[2], d);
    // Row 2 points up but picture y grows downward, hence the minus. For example, a = 1, b = 0 and
    // depth 2 give x = 160 + 204.5 / 2 = 262.25 and y = 100.
    return {centerX + focal * a / depth, centerY - focal * aspect * b / depth, depth};
}

std::vector<Point3> Scene::place(std::span<const Point3> points, const Point3& at, double yaw) {
    // Degrees to radians; a yaw of 90 takes (1, 0, z) to (0, 1, z) before the move by `at`.
    const double theta = yaw * std::numbers::pi / 180;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    std::vector<Point3> placed;
    placed.reserve(points.size());
    for (const auto& p : points)
        placed.push_back({c * p[0] - s * p[1] + at[0], s * p[0] + c * p[1] + at[1], p[2] + at[2]});
    return placed;
}

}  // namespace quarvane
