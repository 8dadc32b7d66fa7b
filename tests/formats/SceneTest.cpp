/*
 * Tests the scene maths. Camera::from builds a camera only from a record whose tag is exactly
 * "CAMR" and whose rotation has nine values. Those values are divided by 256 and read three at a
 * time as rows. Scene::project subtracts the camera position, applies the rows and maps the point
 * to screen x, y and depth. Scene::place turns points about z by an angle in degrees, then adds a
 * position.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "formats/Scene.h"

namespace quarvane {
namespace {

// Tests change the rotation, and reset the optional rotation or extra fields to cover missing
// data.
LevelObject cameraObject(std::vector<std::int64_t> rotation) {
    LevelObject o;
    o.tag = "CAMR";
    o.name = "Hall";
    o.pos = {10, -20, 300};
    o.flag = 1;
    o.rotation = std::move(rotation);
    o.vec = std::array<std::int64_t, 3>{1, 2, 3};
    o.extra = std::vector<std::int64_t>{1, 2, 3, 4, -5, 6};
    return o;
}

void expectNear(const Point3& got, const Point3& want) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "component " << i;
}

TEST(Scene, CameraFromCamrRecord) {
    // Rows come from {256,0,0}, {0,128,-64} and {0,512,256}, each divided by 256: (1,0,0),
    // (0,0.5,-0.25), (0,2,1).
    const auto camera = Camera::from(cameraObject({256, 0, 0, 0, 128, -64, 0, 512, 256}));
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->name, "Hall");
    EXPECT_EQ(camera->pos, (Point3{10, -20, 300}));
    EXPECT_EQ(camera->rows[0], (Point3{1, 0, 0}));
    EXPECT_EQ(camera->rows[1], (Point3{0, 0.5, -0.25}));
    EXPECT_EQ(camera->rows[2], (Point3{0, 2, 1}));
    EXPECT_EQ(camera->extra, (std::vector<std::int64_t>{1, 2, 3, 4, -5, 6}));

    auto noExtra = cameraObject({256, 0, 0, 0, 256, 0, 0, 0, 256});
    // A missing extra gives an empty vector, not a failed camera.
    noExtra.extra.reset();
    EXPECT_TRUE(Camera::from(noExtra)->extra.empty());
}

TEST(Scene, OnlyCamrRecordsWithNineRotationValuesMakeCameras) {
    // Eight values are too few.
    EXPECT_FALSE(Camera::from(cameraObject({256, 0, 0, 0, 256, 0, 0, 0})));
    auto other = cameraObject({256, 0, 0, 0, 256, 0, 0, 0, 256});
    // The tag match is case-sensitive.
    other.tag = "camr";
    EXPECT_FALSE(Camera::from(other));
    other.tag = "FIGR";
    EXPECT_FALSE(Camera::from(other));
    auto none = cameraObject({});
    // A missing rotation rejects the record just as a short one does.
    none.rotation.reset();
    EXPECT_FALSE(Camera::from(none));
}

TEST(Scene, Projection) {
    auto object = cameraObject({256, 0, 0, 0, 256, 0, 0, 0, 256});
    object.pos = {0, 0, 0};
    const Camera camera = *Camera::from(object);
    // The second row is depth. A point 100 ahead lands at the centre (160, 100). Moving 10 right
    // adds 204.5 × 10 / 100 = 20.45 to x. Moving 5 up takes 170.3485 × 5 / 100 = 8.517425 off y.
    expectNear(Scene::project({0, 100, 0}, camera), {160, 100, 100});
    expectNear(Scene::project({10, 100, 5}, camera), {180.45, 91.482575, 100});

    // The camera's position is taken off first and its rows decide the axes: looking along -x
    // with x' = -y, y' = -x, z' = z.
    auto turned = cameraObject({0, -256, 0, -256, 0, 0, 0, 0, 256});
    turned.pos = {50, 0, 10};
    // Relative to the camera the point is (-100, -20, 20). The rows give x' = 20, depth 100 and z'
    // = 20.
    expectNear(Scene::project({-50, -20, 30}, *Camera::from(turned)), {160 + 204.5 * 20 / 100, 100 - 170.3485 * 20 / 100, 100});

    // Points behind the camera are not guarded: callers skip them by depth.
    EXPECT_LT(Scene::project({0, -100, 0}, camera)[2], 0);
    // At depth 0 the division gives an infinite x.
    EXPECT_TRUE(std::isinf(Scene::project({10, 0, 0}, camera)[0]));
}

TEST(Scene, PlaceTurnsThenMoves) {
    const Point3 at{10, 20, 30};
    const std::vector<Point3> one{{1, 0, 0}};
    // A positive angle turns x toward y: (1,0,0) at 90 degrees becomes (0,1,0), plus the position.
    expectNear(Scene::place(one, at, 90)[0], {10, 21, 30});
    expectNear(Scene::place(one, at, 0)[0], {11, 20, 30});
    expectNear(Scene::place(one, at, -90)[0], {10, 19, 30});

    const std::vector<Point3> points{{1, 2, 3}, {0, 0, -1}, {-4, 0, 0}};
    // At 180 degrees x and y flip and z is kept: (1,2,3) becomes (-1,-2,3), then (9,18,33) after
    // the move.
    const auto placed = Scene::place(points, at, 180);
    ASSERT_EQ(placed.size(), 3u);
    expectNear(placed[0], {9, 18, 33});
    expectNear(placed[1], {10, 20, 29});
    expectNear(placed[2], {14, 20, 30});
    // No points give no points.
    EXPECT_TRUE(Scene::place({}, at, 45).empty());
}

}  // namespace
}  // namespace quarvane
