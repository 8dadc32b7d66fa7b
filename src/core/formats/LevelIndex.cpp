/*
 * Builds the level index and stages from the game folder. LevelIndex reads each INITGAME file into
 * a Level, which keeps the camera and FIGR records from LevelObjects::load with names in capitals.
 * Stage pairs a Level's figures with assets from a caller-owned cache and, per tick, poses them
 * and keeps those wholly in front of a camera.
 */
#include "formats/LevelIndex.h"

#include <set>

#include "formats/Latin1Case.h"
#include "formats/LevelObjects.h"
#include "formats/Vec3.h"

namespace quarvane {

Level::Level(std::string name_, ByteView data) : name(std::move(name_)) {
    const std::vector<LevelObject> objects = LevelObjects::load(data);
    std::set<std::string> seen;
    for (const LevelObject& object : objects) {
        // A record that Camera::from accepts is only a camera, never also a figure.
        if (auto camera = Camera::from(object)) {
            cameras.insert_or_assign(latin1UpperCased(object.name), std::move(*camera));
            continue;
        }
        if (object.tag != "FIGR") continue;
        std::string instance = latin1UpperCased(cString(object.raw, 33, 42));
        // A repeated instance name is skipped, so the first record keeps it.
        if (!seen.insert(instance).second) continue;
        figures.push_back(LevelFigure{std::move(instance), latin1UpperCased(object.name), asDoubles(object.pos)});
    }
}

LevelIndex::LevelIndex(const GameFolder& game) {
    for (const std::string& file : game.list("INITGAME", "IFF")) {
        // With no '.', rfind gives npos and the whole name is kept.
        const std::string name = latin1UpperCased(file.substr(0, file.rfind('.')));
        Level level = game.parse("INITGAME/" + file, [&name](const Bytes& bytes) { return Level(name, bytes); });
        // Cameras are visited in ascending name order (the map's order); the first level keeps one.
        for (const auto& [camera, unused] : level.cameras) cameraLevel.try_emplace(camera, name);
        // Names that are equal after upper-casing share one entry; the later file replaces the
        // earlier.
        levels.insert_or_assign(name, std::move(level));
    }
}

Stage::Stage(const Level& level, const GameFolder& game, FigureAssetsCache& cache) {
    for (const LevelFigure& figure : level.figures) {
        auto found = cache.find(figure.type);
        // If FigureAssets throws, nothing is inserted for this type and earlier entries stay.
        if (found == cache.end())
            found = cache.emplace(figure.type, std::make_shared<const FigureAssets>(figure.type, game)).first;
        const std::shared_ptr<const FigureAssets>& assets = found->second;
        const Motion* motion = assets->initialMotion();
        // Skipping empty motions guarantees that count is at least 1 in figures(), where it
        // divides.
        if (motion == nullptr || motion->frames.empty()) continue;
        placed.push_back(Placed{figure.instance, assets, figure.position, std::shared_ptr<const Motion>(assets, motion)});
    }
}

std::vector<std::string> Stage::instances() const {
    std::vector<std::string> names;
    names.reserve(placed.size());
    for (const Placed& p : placed) names.push_back(p.instance);
    return names;
}

std::vector<DrawFigure> Stage::figures(const Camera& camera, std::int64_t tick) const {
    std::vector<DrawFigure> out;
    for (const Placed& p : placed) {
        const auto count = static_cast<std::int64_t>(p.motion->frames.size());
        // A negative tick lies outside the contract; the non-negative remainder keeps it in the frames.
        const std::int64_t index = ((tick / 2) % count + count) % count;
        const std::vector<Point3> world =
            Scene::place(p.assets->pose(p.motion->frames[static_cast<std::size_t>(index)]), p.position, 0);
        bool visible = true;
        for (const Point3& point : world) {
            const double depth = Scene::project(point, camera)[2];
            if (!(depth > 200)) {  // also true for a depth that is not a number
                visible = false;
                break;
            }
        }
        if (!visible) continue;
        // The mesh pointer aliases the assets, keeping them alive as long as the DrawFigure holds
        // it.
        out.push_back(DrawFigure{p.instance, std::shared_ptr<const EORMesh>(p.assets, &p.assets->mesh), world, {}});
    }
    return out;
}

}  // namespace quarvane
