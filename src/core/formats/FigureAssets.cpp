#include "formats/FigureAssets.h"

#include <algorithm>

#include "formats/Bed.h"
#include "formats/Latin1Case.h"
#include "formats/SkeletonPose.h"

namespace quarvane {

namespace {

// The file a REAL, SKEL or SKIN entry names; a missing or empty entry fails.
Bytes namedFile(const GameFolder& game, const Bed& bed, const std::string& type, std::string_view key) {
    const std::vector<std::string>* values = bed.find(key);
    if (!values || values->empty()) throw FormatError(type + ".BED has no " + std::string(key));
    return game.read("BODY/" + values->front());
}

}  // namespace

const std::vector<std::string>& motionFileNames(const Bed& bed) {
    static const std::vector<std::string> none;
    if (const auto* list = bed.find("LIST")) return *list;
    if (const auto* motn = bed.find("MOTN")) return *motn;
    return none;
}

FigureAssets::FigureAssets(std::string type_, const GameFolder& game) : type(std::move(type_)) {
    const Bed bed{ByteView(game.read("BODY/" + type + ".BED"))};
    mesh = EORMesh(namedFile(game, bed, type, "REAL"));
    skeleton = Skeleton(namedFile(game, bed, type, "SKEL"));
    skin = Skin(namedFile(game, bed, type, "SKIN"));

    for (const std::string& name : motionFileNames(bed)) {
        const std::string path = "BODY/" + name;
        if (!game.resolve(path)) continue;  // a listed motion file that is missing is no error
        for (Motion& m : Motion::load(game.read(path))) {
            m.name = latin1UpperCased(m.name);
            const bool seen = std::any_of(motions.begin(), motions.end(), [&](const Motion& kept) { return kept.name == m.name; });
            if (!seen) motions.push_back(std::move(m));
        }
    }

    const std::string colPath = "BODY/" + type + ".COL";
    if (game.resolve(colPath)) col = ColVolume::load(game.read(colPath));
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
