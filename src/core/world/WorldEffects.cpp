// The world's effects: explosions and their flying fragments, decals and flat sprite objects.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "render/Compositor.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/GameResources.h"
#include "world/WaitConditions.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// Explosions.
constexpr std::int64_t explodeWaitTicks = 150;
// Figures with fewer polygons than this break into no pieces. Since n is then at least 11, the
// loop's end test start < n - 10 never wraps below zero.
constexpr std::size_t minShrapnelPolys = 11;
constexpr std::size_t polysPerPiece = 10;  // one piece starts every ten polygons
constexpr std::int64_t largestPiece = 5;   // polygons; piece sizes run 1, 2, ..., 5, 1, ...
constexpr std::int64_t lifePerSize = 60;   // half ticks of life per size below the largest
constexpr std::int64_t fragmentSpeed = 4505;  // the push: a direction of length 256 times this / 256
// A fall faster than fragmentHardFall loses 26/256 of its speed when it bounces off the floor.
constexpr std::int64_t fragmentFloorDamping = 230;  // in 1/256
constexpr std::int64_t fragmentHardFall = -1024;
// Taken off the vertical velocity at the end of each tick, after the move, so a piece's first step
// uses its launch push unchanged.
constexpr std::int64_t fragmentGravity = 240;
constexpr std::int64_t fragmentSpin = 15;  // degrees a tick
constexpr double nearestDepth = 200;       // a piece reaching this close to the camera is not drawn

// The texts among the values, in order, upper-cased.
std::vector<std::string> upperTexts(const std::vector<ScriptValue>& args) {
    std::vector<std::string> words;
    // Non-text values are dropped, not kept as blanks, so later texts move forward. With a number
    // and then CONTINUE, CONTINUE becomes the first word.
    for (const ScriptValue& arg : args)
        if (arg.isStr()) words.push_back(latin1UpperCased(arg.asStr()));
    return words;
}

// The mean of the posed points the polygon's corners name; none when it names none of them.
std::optional<Vec3d> polygonCentre(const EORPoly& poly, const std::vector<Point3>& points) {
    Vec3d sum{0, 0, 0};
    std::size_t count = 0;
    for (const std::int32_t v : poly.vi) {
        // Corner indices outside the posed points are skipped and do not count toward the mean.
        if (v < 0 || static_cast<std::size_t>(v) >= points.size()) continue;
        for (std::size_t axis = 0; axis < 3; ++axis) sum[axis] += points[static_cast<std::size_t>(v)][axis];
        ++count;
    }
    if (count == 0) return std::nullopt;
    for (double& c : sum) c /= static_cast<double>(count);
    return sum;
}

// Decals.
const std::vector<std::string> decalModes{"DRAW", "DRAWONLY", "RESTORE", "CLEAR"};
// Counted in code points, not bytes, so a multi-byte first letter is kept whole.
constexpr std::size_t decalPrefixLength = 3;

// The first `count` characters of a UTF-8 text.
std::string firstCodePoints(std::string_view text, std::size_t count) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && count-- > 0) appendUtf8(out, nextUtf8Scalar(text, i));
    return out;
}

}  // namespace

void World::tickFragments() {
    const std::int64_t now = textureClock();  // 2 x the ticks that ran unfrozen: the pieces' clock
    // Removes the pieces the previous call marked as expired, before anything moves.
    std::erase_if(fragments, [](const std::shared_ptr<Fragment>& piece) { return piece->end == 0; });
    // The bounce sample of each box, looked up once a tick: a box's name does not change within it.
    std::map<std::int64_t, std::int64_t> hitSamples;
    for (const std::shared_ptr<Fragment>& held : fragments) {
        Fragment& piece = *held;
        // The piece's area indexes the physics boxes. A missing or out-of-range area leaves box
        // null, and the piece then moves with no walls or floor.
        const Phys* box = piece.area && *piece.area >= 0 && *piece.area < static_cast<std::int64_t>(data.phys.size())
                              ? &data.phys[static_cast<std::size_t>(*piece.area)]
                              : nullptr;
        bool bounced = false;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // Each axis moves by 25/256 of its velocity. A velocity of 4505 steps (4505 × 25) >> 8
            // = 439 units.
            const std::int64_t p = wrapAdd(piece.pos[axis], shr(wrapMul(piece.vel[axis], 25), 8));
            // Bounds are strict, so landing exactly on a box face counts as a hit. On a hit the
            // position stays where it was and only the velocity turns.
            if (!box || (truncToInt64(box->lo[axis]) < p && p < truncToInt64(box->hi[axis]))) {
                piece.pos[axis] = p;
                continue;
            }
            // Only a fall faster than 1024 is damped, before the sign flip. A velocity of -2000
            // becomes about -1797 and then rises at about 1797.
            if (axis == 2 && piece.vel[axis] < fragmentHardFall)
                piece.vel[axis] = shr(wrapMul(piece.vel[axis], fragmentFloorDamping), 8);
            piece.vel[axis] = wrapNeg(piece.vel[axis]);
            bounced = true;
        }
        if (bounced) {
            // The area is set here, because a bounce needs a non-null box.
            auto found = hitSamples.find(*piece.area);
            if (found == hitSamples.end())
                found = hitSamples.emplace(*piece.area, ambientId("_METAL_HITS_" + box->name)).first;
            const std::int64_t sample = found->second;
            if (sample >= 0) {
                const Vec3d at{static_cast<double>(piece.pos[0]), static_cast<double>(piece.pos[1]),
                               static_cast<double>(piece.pos[2])};
                // A tick plays at most one sample per piece, however many axes hit. A negative id
                // plays nothing.
                playSound(sample, positionalVolume(at, 255), 0, false, 1, nullptr, nullptr);
            }
        }
        // Marked now, dropped at the next step: the piece is still drawn after this tick.
        if (piece.end < now) piece.end = 0;
        piece.angle = wrapAdd(piece.angle, fragmentSpin);
        piece.vel[2] = wrapSub(piece.vel[2], fragmentGravity);
    }
}

void World::spawnShrapnel(const Figure& figure) {
    // A figure with no position, frames or assets, or whose pose cannot be computed, leaves no
    // pieces.
    if (!figure.pos || !figure.frames || !figure.assets) return;
    const std::optional<std::vector<Point3>> points = posed(figure);
    if (!points) return;
    const EORMesh& mesh = figure.assets->assets->mesh;
    const std::size_t n = mesh.polys.size();
    if (n < minShrapnelPolys) return;

    const std::int64_t now = textureClock();
    std::size_t start = 0;
    std::int64_t size = 1;
    // Each pass takes `size` polygons from the start of a block of ten, and the rest of the block
    // never becomes shrapnel. With 25 polygons the pieces are polygon 0 and polygons 10–11. The
    // loop then stops at start 20, since 20 is not below 15.
    do {
        const std::size_t last = std::min(start + static_cast<std::size_t>(size), n);
        // The centre: the mean of the polygon centres.
        Vec3d centre{0, 0, 0};
        std::size_t centres = 0;
        std::vector<std::int32_t> used;
        for (std::size_t p = start; p < last; ++p) {
            const EORPoly& poly = mesh.polys[p];
            if (const auto c = polygonCentre(poly, *points)) {
                for (std::size_t axis = 0; axis < 3; ++axis) centre[axis] += (*c)[axis];
                ++centres;
            }
            for (const std::int32_t v : poly.vi)
                if (v >= 0 && static_cast<std::size_t>(v) < points->size()) used.push_back(v);
        }
        if (centres > 0) {
            for (double& c : centre) c /= static_cast<double>(centres);
        } else {
            centre = *figure.pos;  // a piece of polygons that name no vertex: at the figure
        }
        // Sorted and unique, used lists each vertex the piece touches once. Its order fixes both
        // the piece's rel points and the renumbered corners.
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());

        auto piece = std::make_shared<Fragment>();
        std::vector<EORPoly> polys;
        for (std::size_t p = start; p < last; ++p) {
            EORPoly poly = mesh.polys[p];
            for (std::int32_t& v : poly.vi) {
                // Corners are renumbered to their positions in used. Corners naming 7, 3, 12 with
                // used [3, 7, 12] become 1, 0, 2, matching the rel entries pushed below.
                const auto found = std::lower_bound(used.begin(), used.end(), v);
                // A corner naming no vertex stays one that names none.
                v = found != used.end() && *found == v ? static_cast<std::int32_t>(found - used.begin()) : -1;
            }
            polys.push_back(std::move(poly));
        }
        for (const std::int32_t v : used) {
            const Point3& at = (*points)[static_cast<std::size_t>(v)];
            // Vertices are kept relative to the centre, so fragmentFigures can spin them about it.
            piece->rel.push_back({at[0] - centre[0], at[1] - centre[1], at[2] - centre[2]});
        }
        piece->mesh = std::make_shared<const EORMesh>(mesh, std::move(polys), piece->rel);

        // A push in a random direction, scaled to 4505 / 256 of a unit vector of length 256.
        const std::int64_t a = rng.randbelow(513) - 256;
        const std::int64_t b = rng.randbelow(515) - 257;
        const std::int64_t c = rng.randbelow(517) - 258;
        const double length = std::sqrt(static_cast<double>(a * a + b * b + c * c));
        IntVec3 push{0, 0, 0};
        // Length is 0 only when all three draws are zero, and then the piece starts with no push.
        if (length != 0) {
            push = {truncToInt64(static_cast<double>(a * 256) / length), truncToInt64(static_cast<double>(b * 256) / length),
                    truncToInt64(static_cast<double>(c * 256) / length)};
        }
        for (std::size_t axis = 0; axis < 3; ++axis) piece->vel[axis] = shr(push[axis] * fragmentSpeed, 8);
        // Smaller pieces live longer.
        piece->end = wrapAdd(now, (largestPiece - size) * lifePerSize + rng.randbelow(lifePerSize));
        piece->pos = rounded(centre);
        piece->area = figure.area;
        fragments.push_back(std::move(piece));

        start += polysPerPiece;
        // Sizes cycle 1, 2, 3, 4, 5 across successive pieces.
        size = size == largestPiece ? 1 : size + 1;
    } while (start < n - polysPerPiece);
}

std::vector<DrawFigure> World::fragmentFigures(const Camera& camera) const {
    std::vector<DrawFigure> drawn;
    for (const std::shared_ptr<Fragment>& held : fragments) {
        const Fragment& piece = *held;
        // The angle, in degrees, turns each relative point about the x axis. y and z rotate, while
        // x only shifts by the position.
        const double turn = static_cast<double>(piece.angle) * std::numbers::pi / 180;
        const double cosine = std::cos(turn);
        const double sine = std::sin(turn);
        std::vector<Point3> points;
        points.reserve(piece.rel.size());
        bool tooNear = false;
        for (const Vec3d& v : piece.rel) {
            const Point3 point{v[0] + static_cast<double>(piece.pos[0]),
                               cosine * v[1] - sine * v[2] + static_cast<double>(piece.pos[1]),
                               sine * v[1] + cosine * v[2] + static_cast<double>(piece.pos[2])};
            // One vertex at depth 200 or nearer drops the whole piece for this frame. The piece
            // stays in fragments and may draw again later.
            if (Scene::project(point, camera)[2] <= nearestDepth) {
                tooNear = true;
                break;
            }
            points.push_back(point);
        }
        if (tooNear) continue;
        // points follows rel order, which is the index order the piece's mesh corners were
        // renumbered to.
        drawn.push_back(DrawFigure{"SHRAPNEL", piece.mesh, std::move(points), {}});
    }
    return drawn;
}

FlatObject::FlatObject(std::string cam, std::vector<CAMFrame> frames, std::optional<IntVec3> point,
                       std::optional<Screen> screen)
    : cam(std::move(cam)), frames(std::move(frames)), point(point), screen(screen) {
    // The starting frame is min(count, 2) - 1: -1 with no frames, 0 with one, and 1 with two or
    // more. An object with several frames therefore never shows frame 0.
    frame = static_cast<std::int64_t>(std::min<std::size_t>(this->frames.size(), 2)) - 1;
    // Size comes from frame 1 onward only. w and h keep their starting values when there is at
    // most one frame.
    for (std::size_t i = 1; i < this->frames.size(); ++i) {
        w = std::max(w, this->frames[i].width);
        h = std::max(h, this->frames[i].height);
    }
}

void World::tickFlatObjects() {
    for (FlatObject& flat : flatObjects)
        if (flat.frames.size() >= 3) ++flat.frame;
    // An animated object is removed on the tick its frame passes the last one, so frames 1 to the
    // end play once.
    std::erase_if(flatObjects, [](const FlatObject& flat) {
        return flat.frame >= static_cast<std::int64_t>(flat.frames.size());
    });
}

std::vector<FlatCel> World::flatCels(const Camera& camera) const {
    // Screen anchors come from scripts as any 64-bit integer; the cel keeps them within int,
    // saturating rather than wrapping.
    const auto toInt = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    };
    const auto corner = [&](std::int64_t anchor, int size) {
        // The anchor is the centre. With anchor 100 and width 31 the corner is 100 - 15 = 85,
        // clamped again in case the subtraction leaves int range.
        return toInt(static_cast<std::int64_t>(toInt(anchor)) - size / 2);
    };
    std::vector<FlatCel> cels;
    for (const FlatObject& flat : flatObjects) {
        if (flat.frame < 0 || flat.frame >= static_cast<std::int64_t>(flat.frames.size())) continue;
        std::int64_t x = 0;
        std::int64_t y = 0;
        double depth = 0;
        if (flat.point) {
            const Point3 at = Scene::project({static_cast<double>((*flat.point)[0]), static_cast<double>((*flat.point)[1]),
                                              static_cast<double>((*flat.point)[2])},
                                             camera);
            constexpr double bound = 1e9;
            // Projected points that are not finite, or at 1e9 or beyond, are rejected, which keeps
            // truncation well inside int64 before toInt clamps.
            if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || std::abs(at[0]) >= bound || std::abs(at[1]) >= bound)
                continue;
            // Points at or behind the camera plane are not drawn.
            if (!std::isfinite(at[2]) || at[2] <= 0) continue;
            x = truncToInt64(at[0]);
            y = truncToInt64(at[1]);
            depth = at[2];
        } else if (flat.screen) {
            x = flat.screen->x;
            y = flat.screen->y;
            // Screen objects take their depth straight from the script numbers, with no
            // projection.
            depth = static_cast<double>(flat.screen->depth);
        } else {
            continue;
        }
        cels.push_back(FlatCel{depth, flat.frames[static_cast<std::size_t>(flat.frame)], corner(x, flat.w),
                               corner(y, flat.h)});
    }
    return cels;
}

void World::cmdExplode(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    const std::vector<std::string> words = upperTexts(args);
    // Without text arguments the current figure is meant. Any other name must resolve to the same
    // object key as the process's current figure.
    const std::string name = words.empty() ? "CURFIG" : words[0];
    const bool hasFigure = process.curFig && !process.curFig->empty();
    if (!hasFigure || (name != "CURFIG" && objectKeyOf(name) != objectKeyOf(*process.curFig))) {
        warn("EXPLODE " + name + ": not the current figure (error 0x4c)");
        return;
    }
    const std::string key = objectKeyOf(*process.curFig);

    bool wait = true;
    // An empty second word is ignored. CONTINUE skips the wait, and any other word warns but still
    // waits.
    if (words.size() > 1 && !words[1].empty()) {
        if (words[1] == "CONTINUE") wait = false;
        else warn("EXPLODE " + words[1] + ": unknown option (error 0x66)");
    }

    std::shared_ptr<Figure> fig;
    // A figure already gone from the live set can still explode through deadFigures.
    if (const auto* live = figures.get(key)) fig = *live;
    else if (const auto dead = deadFigures.find(key); dead != deadFigures.end()) fig = dead->second;
    // exploded keeps repeat calls from spawning more pieces, though each call still waits.
    if (fig && !fig->exploded) {
        fig->exploded = true;
        // Items are matched to the figure by owner name and hidden, not removed.
        for (const std::shared_ptr<Item>& item : items.values())
            if (item->owner == fig->name) item->hidden = true;
        spawnShrapnel(*fig);
    }

    const ScriptVM* machine = vm();
    if (!wait || !machine) return;
    // The process resumes once the machine's tick reaches the current tick plus 150.
    process.waitPred = untilTick(weak_from_this(), wrapAdd(machine->tick, explodeWaitTicks));
}

void World::cmdMakeFlatObject(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    const ScriptWords in = scriptWords(args);
    if (in.words.size() < 2) {
        warn("MAKEFLATOBJECT: needs a CAM and a sequence");
        return;
    }
    const std::string& cam = in.words[0];
    const std::string& sequence = in.words[1];
    // DELETE removes every flat object made from that camera name, whatever its sequence.
    if (sequence == "DELETE") {
        std::erase_if(flatObjects, [&](const FlatObject& flat) { return flat.cam == cam; });
        return;
    }
    std::optional<IntVec3> point;
    std::optional<FlatObject::Screen> screen;
    // Exactly two words give a screen object at the first three numbers, each missing one taken as
    // 0. A third word is read as a world point instead, and if it does not resolve, nothing is
    // created.
    if (in.words.size() == 2) {
        const auto num = [&](std::size_t i) { return i < in.nums.size() ? in.nums[i] : 0; };
        screen = FlatObject::Screen{num(0), num(1), num(2)};
    } else {
        point = scriptPoint(process, ScriptValue::ofStr(in.words[2]));
        if (!point) return;
    }
    // The camera name reaches the disk only through the resources' folder lookup, which matches
    // each path part against a real listing, so a name like "../LAB" finds nothing.
    const std::shared_ptr<const Compositor> picture = resources ? resources->compositor(cam) : nullptr;
    const std::vector<CAMFrame>* frames = picture ? picture->frames(sequence) : nullptr;
    if (!frames || frames->empty()) {
        warn("MAKEFLATOBJECT " + cam + " " + sequence + ": no such sequence");
        return;
    }
    flatObjects.emplace_back(cam, *frames, point, screen);
}

void World::applyDecal(Figure* figure, const std::vector<ScriptValue>& args) {
    if (!figure) return;
    std::vector<std::string> texts;
    std::vector<std::int64_t> numbers;
    // Argument 0 is not read here. Texts and integers are split apart in order, so mode, target
    // and prefix are texts 0, 1 and 3 wherever the numbers fall.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i].isStr()) texts.push_back(args[i].asStr());
        else if (args[i].isInt()) numbers.push_back(args[i].asInt());
    }
    const std::string mode = texts.empty() ? std::string() : latin1UpperCased(texts[0]);
    const std::string target = texts.size() < 2 ? std::string() : latin1UpperCased(texts[1]);
    // With no texts the mode is empty, fails this check and appears blank in the warning.
    if (std::find(decalModes.begin(), decalModes.end(), mode) == decalModes.end()) {
        warn("APPLY " + mode + ": unknown mode");
        return;
    }

    std::vector<std::string> names;
    if (figure->assets)
        for (const EORTexture& texture : figure->assets->assets->mesh.textures) names.push_back(latin1UpperCased(texture.name));
    std::vector<std::string> chosen;
    // ALL picks every texture of the mesh. A named target must equal an upper-cased texture name
    // exactly.
    if (target == "ALL") chosen = names;
    else if (std::find(names.begin(), names.end(), target) != names.end()) chosen = {target};
    if (chosen.empty()) {
        warn("APPLY " + figure->name + " " + target + ": no such texture");
        return;
    }

    for (const std::string& texture : chosen) {
        if (mode == "RESTORE") {
            // RESTORE drops any decal the texture had, whatever other arguments follow.
            figure->decals.erase(texture);
        } else if (texts.size() < 3) {
            // A plain CLEAR blanks the texture; a plain DRAW or DRAWONLY takes its mark away.
            if (mode == "CLEAR") figure->decals[texture] = Figure::Decal{mode, std::nullopt, std::nullopt};
            else figure->decals.erase(texture);
        } else {
            // The third text names the decal for the reader only; the prefix is the fourth text,
            // else the figure type's first three letters.
            const std::string prefix = texts.size() >= 4 ? latin1UpperCased(texts[3])
                                                         : latin1UpperCased(firstCodePoints(figure->type, decalPrefixLength));
            // The first integer argument, or 0 if there is none, is stored with the mode and
            // prefix. Decals are keyed by upper-cased texture name, so a later call on the same
            // texture replaces this one.
            figure->decals[texture] = Figure::Decal{mode, numbers.empty() ? 0 : numbers.front(), prefix};
        }
    }
}

}  // namespace quarvane
