/*
 * Builds a figure type's assets from its body definition. It reads BODY/<type>.BED, then loads the
 * mesh, skeleton and skin from the files named by its REAL, SKEL and SKIN entries. It then gathers
 * motions from each listed motion file that exists, and loads the collision file when there is
 * one. Motion names are upper-cased on load so that motion() can find them by upper-casing the
 * query, and pose hands the loaded pieces to the shared posing function.
 */
#include "formats/FigureAssets.h"

#include <algorithm>
#include <utility>

#include "formats/Bed.h"
#include "formats/Latin1Case.h"
#include "formats/SkeletonPose.h"

namespace quarvane {

namespace {

// The file a REAL, SKEL or SKIN entry names, read by `parse`; a missing or empty entry fails.
template <typename Parse>
auto namedFile(const GameFolder& game, const Bed& bed, const std::string& type, std::string_view key, Parse&& parse) {
    // Only the first value of the entry is used; any further values are ignored.
    const std::vector<std::string>* values = bed.find(key);
    if (!values || values->empty()) throw FormatError(type + ".BED has no " + std::string(key));
    return game.parse("BODY/" + values->front(), std::forward<Parse>(parse));
}

}  // namespace

const std::vector<std::string>& motionFileNames(const Bed& bed) {
    static const std::vector<std::string> none;
    // A LIST entry wins even when it is empty, so MOTN is read only when LIST is absent.
    if (const auto* list = bed.find("LIST")) return *list;
    if (const auto* motn = bed.find("MOTN")) return *motn;
    return none;
}

FigureAssets::FigureAssets(std::string type_, const GameFolder& game) : type(std::move(type_)) {
    const Bed bed{ByteView(game.read("BODY/" + type + ".BED"))};
    mesh = namedFile(game, bed, type, "REAL", [](const Bytes& bytes) { return EORMesh(bytes); });
    skeleton = namedFile(game, bed, type, "SKEL", [](const Bytes& bytes) { return Skeleton(bytes); });
    skin = namedFile(game, bed, type, "SKIN", [](const Bytes& bytes) { return Skin(bytes); });

    for (const std::string& name : motionFileNames(bed)) {
        const std::string path = "BODY/" + name;
        if (!game.resolve(path)) continue;  // a listed motion file that is missing is no error
        for (Motion& m : game.parse(path, [](const Bytes& bytes) { return Motion::load(bytes); })) {
            m.name = latin1UpperCased(m.name);
            // Because names are upper-cased before this check, "walk" from one file and "WALK"
            // from a later file count as the same motion, and only the first is kept.
            const bool seen = std::any_of(motions.begin(), motions.end(), [&](const Motion& kept) { return kept.name == m.name; });
            if (!seen) motions.push_back(std::move(m));
        }
    }

    const std::string colPath = "BODY/" + type + ".COL";
    // Without a collision file, `col` stays empty.
    if (game.resolve(colPath)) col = game.parse(colPath, [](const Bytes& bytes) { return ColVolume::load(bytes); });
}

const Motion* FigureAssets::motion(std::string_view name) const {
    const std::string wanted = latin1UpperCased(name);
    for (const Motion& m : motions)
        if (m.name == wanted) return &m;
    return nullptr;
}

const Motion* FigureAssets::initialMotion() const {
    if (const Motion* stand = motion("STAND")) return stand;
    return motions.empty() ? nullptr : &motions.front();
}

std::vector<Vec3d> FigureAssets::pose(const MotionFrame& frame) const {
    return quarvane::pose(skeleton, mesh.verts, skin.links, frame);
}

}  // namespace quarvane
