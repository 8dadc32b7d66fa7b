// What the world shows: the full-screen still picture, the presentation statements, the ageing
// of palette offsets, and a figure's pose of the moment with its mesh posed in the world.
//
// For now the presentation statements (palette changes, rumble, captions, pointer settings) and FADE
// are accepted and do nothing, and a monitor viewport has no picture; they join with the palettes,
// fades and the room view.
#include <algorithm>

#include "formats/CAMFile.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

std::optional<ShownPictureArt> World::shownPictureArt() const {
    if (!shownPicture) return std::nullopt;
    // The name comes from a script; GameFolder only matches entries of the folder's own listings,
    // so no name reaches outside ROOMS.
    const std::string file = "ROOMS/" + *shownPicture + ".CAM";
    const GameFolder& game = resources->game();
    if (!game.resolve(file)) return std::nullopt;
    try {
        const CAMFile picture(game.read(file));
        if (picture.images.empty()) return std::nullopt;
        const FlexEntry& image = picture.images.front();
        std::vector<CAMFrame> frames = picture.frames(image);
        if (frames.empty()) return std::nullopt;
        return ShownPictureArt{picture.palette,
                               "rooms/" + latin1UpperCased(*shownPicture) + "/" + latin1UpperCased(image.name) + ".0",
                               std::move(frames.front())};
    } catch (const std::exception&) {
        // An unreadable or damaged picture shows nothing, as a missing one does.
        return std::nullopt;
    }
}

const std::set<std::string> World::presentationStmts{"CHANGEPALETTE", "RUMBLE", "CAPTION", "SET_PTR_MOVEMENT",
                                                      "SET_PTR_PRESS_TIME"};

void World::cmdPresentation(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process) {
    (void)name;
    (void)args;
    (void)process;
}

void World::stepPresentation() {
    if (presentation.cpTicks <= 0) return;
    // cpAge only counts up to cpTicks, so it cannot overflow.
    presentation.cpAge = presentation.cpAge.value_or(-1) + 1;
    if (*presentation.cpAge < presentation.cpTicks) return;
    presentation.cp = {0, 0, 0};
    presentation.cpTicks = 0;
    presentation.cpAge.reset();
}

std::optional<HeldPose> World::poseState(const Figure& figure) const {
    if (!figure.frames || figure.frames->empty()) return std::nullopt;
    std::int64_t period = 0;
    if (figure.duration && figure.durId == figure.motId) period = *figure.duration;
    else if (figure.motionInfo) period = wrapMul(figure.speed, figure.motionInfo->frameTime);
    const double fraction =
        figure.frozen || period <= 0 ? 0.0 : static_cast<double>(figure.phase) / static_cast<double>(period);
    const auto last = static_cast<std::int64_t>(figure.frames->size()) - 1;
    return HeldPose{figure.motion, figure.frames, std::clamp<std::int64_t>(figure.idx, 0, last), fraction};
}

std::optional<std::vector<Point3>> World::posed(const Figure& figure) const {
    const std::optional<HeldPose> pose = figure.heldPose ? figure.heldPose : poseState(figure);
    if (!pose || !pose->frames || !pose->motion || !figure.pos || !figure.assets) return std::nullopt;
    WorldAssets& assets = *figure.assets;
    const Motion* motion = assets.motion(*pose->motion);
    if (!motion) return std::nullopt;
    const std::vector<MotionFrame>& frames = *pose->frames;
    if (pose->idx < 0 || pose->idx >= static_cast<std::int64_t>(frames.size())) return std::nullopt;

    // A pose of the type's own motion blends towards the next frame; a frame list of its own (a
    // stopped figure's single frame) poses that frame as it stands.
    std::vector<Vec3d> points = frames.size() == motion->frames.size()
                                    ? assets.pose(*motion, pose->idx, pose->fraction)
                                    : assets.assets->pose(frames[static_cast<std::size_t>(pose->idx)]);
    const Vec3d root = subframeRoot(figure, frames, pose->idx, pose->fraction);
    const Point3 at{(*figure.pos)[0] + root[0], (*figure.pos)[1] + root[1], (*figure.pos)[2] + root[2]};
    return Scene::place(points, at, -figure.heading);
}

Vec3d World::subframeRoot(const Figure& figure, const std::vector<MotionFrame>& frames, std::int64_t idx,
                          double fraction) const {
    if (!(fraction > 0) || idx < 0 || idx + 1 >= static_cast<std::int64_t>(frames.size())) return {0, 0, 0};
    const MotionFrame& a = frames[static_cast<std::size_t>(idx)];
    const MotionFrame& b = frames[static_cast<std::size_t>(idx) + 1];
    const auto moved = [&](int axis) {
        const double from = a.pos[static_cast<std::size_t>(axis)];
        const double to = b.pos[static_cast<std::size_t>(axis)];
        return wrapSub(truncToInt64(from + (to - from) * fraction), a.pos[static_cast<std::size_t>(axis)]);
    };
    const std::int64_t dx = moved(0);
    const std::int64_t dy = moved(1);
    const FixedMat3 m = orientation(figure);
    return {static_cast<double>(wrapAdd(wrapMul(m[0][0], dx), wrapMul(m[1][0], dy))) / 256,
            static_cast<double>(wrapAdd(wrapMul(m[0][1], dx), wrapMul(m[1][1], dy))) / 256, 0};
}

std::int64_t World::cmdFade(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    (void)process;
    (void)args;
    return 0;
}

std::optional<Framebuffer> World::viewportFrame(const std::string& camera) {
    (void)camera;
    return std::nullopt;
}

}  // namespace quarvane
