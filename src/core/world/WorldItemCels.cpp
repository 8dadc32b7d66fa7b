// The items a camera sees, as meshes placed in world space for the room renderer.
#include <algorithm>

#include "world/Figure.h"
#include "world/Item.h"
#include "world/ItemRules.h"
#include "world/World.h"

namespace quarvane {

namespace {

// Any vertex whose depth along camera.rows[1], measured from the camera position, is 200 or less
// drops the whole item, not just that vertex.
constexpr double nearestDepth = 200;  // an item reaching this close to the camera is not drawn

}  // namespace

// Items come out in the registry's key order. Hidden items and types without a mesh are skipped. A
// held item is posed in its hand, then placed by the holder's position and negated heading. A
// lying item uses its own matrix and position.
std::vector<DrawFigure> World::itemCels(const std::string& cameraName, const Camera& camera) const {
    std::vector<DrawFigure> cels;
    // Reused for each held item and cleared each time, so its storage carries over between items.
    std::vector<Point3> local;
    for (const std::string& key : items.keys()) {
        const Item& item = **items.get(key);
        if (item.hidden) continue;
        std::shared_ptr<const EORMesh> mesh = itemMesh(item.type);
        if (!mesh) continue;

        std::vector<Point3> points;
        if (item.owner) {
            const auto* holder = figures.get(*item.owner);
            if (!holder || !(*holder)->pos) continue;
            const Figure& figure = **holder;
            // A held item is drawn only from a hand slot, and only for a camera listed in the
            // holder's viewCams when that list is set.
            if (!item.slot || !ItemRules::isHand(*item.slot)) continue;
            if (figure.viewCams &&
                std::find(figure.viewCams->begin(), figure.viewCams->end(), cameraName) == figure.viewCams->end())
                continue;
            const auto grip = handPose(figure, item);
            if (!grip) continue;
            local.clear();
            local.reserve(mesh->verts.size());
            for (const Vec3d& v : mesh->verts) {
                const Vec3d turned = grip->matrix.apply(v);
                local.push_back({grip->pos[0] + turned[0], grip->pos[1] + turned[1], grip->pos[2] + turned[2]});
            }
            points = Scene::place(local, *figure.pos, -figure.heading);
        } else {
            if (!item.pos || !item.matrix) continue;
            points.reserve(mesh->verts.size());
            for (const Vec3d& v : mesh->verts) {
                const Vec3d turned = item.matrix->apply(v);
                points.push_back({(*item.pos)[0] + turned[0], (*item.pos)[1] + turned[1], (*item.pos)[2] + turned[2]});
            }
        }

        // For example, with the camera at the origin and rows[1] = (0,1,0), a vertex at (0,150,0)
        // has depth 150 ≤ 200, so the item is not drawn.
        const Point3& view = camera.rows[1];
        const bool tooNear = std::any_of(points.begin(), points.end(), [&](const Point3& p) {
            return (p[0] - camera.pos[0]) * view[0] + (p[1] - camera.pos[1]) * view[1] + (p[2] - camera.pos[2]) * view[2] <=
                   nearestDepth;
        });
        if (tooNear) continue;

        DrawFigure cel;
        cel.name = item.name;
        cel.mesh = std::move(mesh);
        cel.world = std::move(points);
        // Only the current frame of each animated texture is passed to the renderer.
        for (const auto& [texture, state] : item.anim) cel.anim.emplace(texture, state.frame);
        cels.push_back(std::move(cel));
    }
    return cels;
}

}  // namespace quarvane
