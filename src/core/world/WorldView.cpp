// The room view: the room of one camera with the world's figures posed into it, its items,
// fragments and flat objects, drawn by the room's compositor; and a figure's pose of the moment
// with its mesh posed in the world. Nothing is kept between frames.
#include <algorithm>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// A figure reaching this close to the camera, or behind it, is left out whole.
constexpr double nearestDepth = 200;

// Palette entries are zeroed and then the palette is sized to exactly 768, so a longer palette is
// cut down.
void blank(Framebuffer& into) {
    std::fill(into.palette.begin(), into.palette.end(), std::uint8_t{0});
    into.palette.resize(768, 0);
    into.clear(0);
}

}  // namespace

// An absent camera, or one drawInput cannot resolve, gives a blank frame.
void World::renderRoom(const std::optional<std::string>& camera, Framebuffer& into) {
    const std::optional<DrawInput> input = camera ? drawInput(latin1UpperCased(*camera)) : std::nullopt;
    if (!input) {
        blank(into);
        return;
    }
    const std::vector<FlatCel> flats = flatCels(input->camera);
    input->compositor->render(input->camera, input->figures, input->frames, flats, into);
}

// Requires a compositor for the camera. The camera is looked up in the current level first, then
// through the level index in any level.
std::optional<DrawInput> World::drawInput(const std::string& camera) {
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
    // Depth is the offset from the camera projected onto its row 1. A figure with any point at
    // depth 200 or less is dropped whole.
    const Point3& depthRow = view->rows[1];
    const auto depth = [&](const Point3& p) {
        return (p[0] - view->pos[0]) * depthRow[0] + (p[1] - view->pos[1]) * depthRow[1] +
               (p[2] - view->pos[2]) * depthRow[2];
    };
    for (const std::string& key : figures.keys()) {
        const Figure& figure = **figures.get(key);
        if (!figure.pos || !figure.frames || figure.exploded || !figure.assets) continue;
        // A figure with a viewCams list appears only in those cameras. With no list it appears in
        // all of them.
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
        // The aliasing pointer keeps the type's assets alive while pointing at their mesh.
        drawn.mesh = std::shared_ptr<const EORMesh>(type, &type->mesh);
        drawn.world = std::move(*points);
        for (const auto& [texture, state] : figure.anim) drawn.anim.emplace(texture, state.frame);
        input.figures.push_back(std::move(drawn));
    }
    // Items and fragments are added after the figures.
    for (DrawFigure& item : itemCels(camera, *view)) input.figures.push_back(std::move(item));
    for (DrawFigure& piece : fragmentFigures(*view)) input.figures.push_back(std::move(piece));

    if (const ScriptVM* machine = vm()) {
        for (const Compositor::Sprite& sprite : input.compositor->sprites()) {
            // A sprite's frame comes from the integer global "_<name>_frame" with the name in
            // lower case. With no VM, or no integer global, no frame is set.
            const auto global = machine->globals.find("_" + latin1LowerCased(sprite.name) + "_frame");
            if (global != machine->globals.end() && global->second.isInt())
                input.frames.insert_or_assign(sprite.name, global->second.asInt());
        }
    }
    return input;
}

std::optional<Framebuffer> World::viewportFrame(const std::string& camera) {
    const std::string name = latin1UpperCased(camera);
    // Without a compositor, nothing is returned. With one, an unknown camera still yields a blank
    // frame.
    if (!resources->compositor(name)) return std::nullopt;
    Framebuffer picture;
    renderRoom(name, picture);
    return picture;
}

std::optional<HeldPose> World::poseState(const Figure& figure) const {
    if (!figure.frames || figure.frames->empty()) return std::nullopt;
    std::int64_t period = 0;
    // A stored duration counts only when it was taken for the current motion. Otherwise the period
    // is speed × frameTime.
    if (figure.duration && figure.durId == figure.motId) period = *figure.duration;
    else if (figure.motionInfo) period = wrapMul(figure.speed, figure.motionInfo->frameTime);
    // For example, phase 256 with period 1024 gives 0.25. A frozen figure, or a period of 0 or
    // less, gives 0.
    const double fraction =
        figure.frozen || period <= 0 ? 0.0 : static_cast<double>(figure.phase) / static_cast<double>(period);
    const auto last = static_cast<std::int64_t>(figure.frames->size()) - 1;
    // The frame index is clamped into the frame list.
    return HeldPose{figure.motion, figure.frames, std::clamp<std::int64_t>(figure.idx, 0, last), fraction};
}

std::optional<std::vector<Point3>> World::posed(const Figure& figure) const {
    // A held pose, the snapshot idleFigure takes before switching motion, is drawn in preference
    // to the live one.
    const std::optional<HeldPose> pose = figure.heldPose ? figure.heldPose : poseState(figure);
    if (!pose || !pose->frames || !pose->motion || !figure.pos || !figure.assets) return std::nullopt;
    WorldAssets& assets = *figure.assets;
    const Motion* motion = assets.motion(*pose->motion);
    if (!motion) return std::nullopt;
    const std::vector<MotionFrame>& frames = *pose->frames;
    // An index outside the pose's frames draws nothing.
    if (pose->idx < 0 || pose->idx >= static_cast<std::int64_t>(frames.size())) return std::nullopt;

    // A pose of the type's own motion blends towards the next frame; a frame list of its own (a
    // stopped figure's single frame) poses that frame as it stands.
    std::vector<Vec3d> points = frames.size() == motion->frames.size()
                                    ? assets.pose(*motion, pose->idx, pose->fraction)
                                    : assets.assets->pose(frames[static_cast<std::size_t>(pose->idx)]);
    // Adds the in-frame horizontal root motion to the figure's position.
    const Vec3d root = subframeRoot(figure, frames, pose->idx, pose->fraction);
    const Point3 at{(*figure.pos)[0] + root[0], (*figure.pos)[1] + root[1], (*figure.pos)[2] + root[2]};
    // The heading is passed negated.
    return Scene::place(points, at, -figure.heading);
}

Vec3d World::subframeRoot(const Figure& figure, const std::vector<MotionFrame>& frames, std::int64_t idx,
                          double fraction) const {
    // Only x and y move. A fraction that is not positive (NaN included), or the last frame, gives
    // zero.
    if (!(fraction > 0) || idx < 0 || idx + 1 >= static_cast<std::int64_t>(frames.size())) return {0, 0, 0};
    const MotionFrame& a = frames[static_cast<std::size_t>(idx)];
    const MotionFrame& b = frames[static_cast<std::size_t>(idx) + 1];
    const auto moved = [&](int axis) {
        const double from = a.pos[static_cast<std::size_t>(axis)];
        const double to = b.pos[static_cast<std::size_t>(axis)];
        // For example, x going from 0 to 100 at fraction 0.25 moves 25 units.
        return wrapSub(truncToInt64(from + (to - from) * fraction), a.pos[static_cast<std::size_t>(axis)]);
    };
    const std::int64_t dx = moved(0);
    const std::int64_t dy = moved(1);
    const FixedMat3 m = orientation(figure);
    // The local offset is turned by the orientation's rows 0 and 1 and then divided by 256.
    return {static_cast<double>(wrapAdd(wrapMul(m[0][0], dx), wrapMul(m[1][0], dy))) / 256,
            static_cast<double>(wrapAdd(wrapMul(m[0][1], dx), wrapMul(m[1][1], dy))) / 256, 0};
}

}  // namespace quarvane
