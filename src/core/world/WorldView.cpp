// The room view: the room of one camera with the world's figures posed into it, its items,
// fragments and flat objects, drawn by the room's compositor. Nothing is kept between frames.
#include <algorithm>

#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/World.h"

namespace quarvane {

namespace {

// A figure reaching this close to the camera, or behind it, is left out whole.
constexpr double nearestDepth = 200;

void blank(Framebuffer& into) {
    std::fill(into.palette.begin(), into.palette.end(), std::uint8_t{0});
    into.palette.resize(768, 0);
    into.clear(0);
}

}  // namespace

void World::renderRoom(const std::optional<std::string>& camera, Framebuffer& into) {
    const std::optional<DrawInput> input = camera ? drawInput(latin1UpperCased(*camera)) : std::nullopt;
    if (!input) {
        blank(into);
        return;
    }
    const std::vector<FlatCel> flats = flatCels(input->camera);
    input->compositor->render(input->camera, input->figures, input->frames, flats, into);
}

std::optional<World::DrawInput> World::drawInput(const std::string& camera) {
    std::shared_ptr<const Compositor> compositor = resources->compositor(camera);
    if (!compositor) return std::nullopt;

    std::optional<Camera> view;
    if (const auto found = data.cameras.find(camera); found != data.cameras.end()) {
        view = found->second;
    } else if (const std::optional<LevelIndex>& index = resources->levelIndex()) {
        if (const auto level = index->cameraLevel.find(camera); level != index->cameraLevel.end())
            if (const auto levelFound = index->levels.find(level->second); levelFound != index->levels.end())
                if (const auto cam = levelFound->second.cameras.find(camera); cam != levelFound->second.cameras.end())
                    view = cam->second;
    }
    if (!view) return std::nullopt;

    DrawInput input{std::move(compositor), *view, {}, {}};
    const Point3& depthRow = view->rows[1];
    const auto depth = [&](const Point3& p) {
        return (p[0] - view->pos[0]) * depthRow[0] + (p[1] - view->pos[1]) * depthRow[1] +
               (p[2] - view->pos[2]) * depthRow[2];
    };
    for (const std::string& key : figures.keys()) {
        const Figure& figure = **figures.get(key);
        if (!figure.pos || !figure.frames || figure.exploded || !figure.assets) continue;
        if (figure.viewCams &&
            std::find(figure.viewCams->begin(), figure.viewCams->end(), camera) == figure.viewCams->end())
            continue;
        std::optional<std::vector<Point3>> points = posed(figure);
        if (!points) continue;
        if (std::any_of(points->begin(), points->end(), [&](const Point3& p) { return depth(p) <= nearestDepth; }))
            continue;
        DrawFigure drawn;
        drawn.name = figure.name;
        const std::shared_ptr<const FigureAssets>& type = figure.assets->assets;
        drawn.mesh = std::shared_ptr<const EORMesh>(type, &type->mesh);
        drawn.world = std::move(*points);
        for (const auto& [texture, state] : figure.anim) drawn.anim.emplace(texture, state.frame);
        input.figures.push_back(std::move(drawn));
    }
    for (DrawFigure& item : itemCels(camera, *view)) input.figures.push_back(std::move(item));
    for (DrawFigure& piece : fragmentFigures(*view)) input.figures.push_back(std::move(piece));

    if (const ScriptVM* machine = vm()) {
        for (const Compositor::Sprite& sprite : input.compositor->sprites()) {
            const auto global = machine->globals.find("_" + latin1LowerCased(sprite.name) + "_frame");
            if (global != machine->globals.end() && global->second.isInt())
                input.frames.insert_or_assign(sprite.name, global->second.asInt());
        }
    }
    return input;
}

std::optional<Framebuffer> World::viewportFrame(const std::string& camera) {
    const std::string name = latin1UpperCased(camera);
    if (!resources->compositor(name)) return std::nullopt;
    Framebuffer picture;
    renderRoom(name, picture);
    return picture;
}

}  // namespace quarvane
