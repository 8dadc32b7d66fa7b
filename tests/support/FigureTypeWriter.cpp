/*
 * Builds a figure type in memory and writes it out. sample() fills a small complete type, and
 * bed() lists its files. write() saves them under BODY/ through the mesh, skeleton and motion
 * writers. load() round-trips everything through a temporary folder into FigureAssets.
 */
#include "support/FigureTypeWriter.h"

#include "support/EORWriter.h"
#include "support/MotionWriter.h"
#include "support/SkeletonWriter.h"

namespace quarvane::testing {

Limb FigureTypeWriter::limb(std::string name, std::int32_t parent, Vec3i rest, std::int32_t length, Vec3i offset) {
    Limb limb;
    limb.name = std::move(name);
    limb.parent = parent;
    limb.rest = rest;
    limb.length = length;
    limb.offset = offset;
    return limb;
}

Motion FigureTypeWriter::motion(std::string name, std::vector<MotionFrame> frames, std::int32_t flags) {
    Motion motion;
    motion.name = std::move(name);
    motion.frames = std::move(frames);
    // Every motion built here runs at two ticks a frame; a caller changes frameTime on the result
    // to get another speed.
    motion.frameTime = 2;
    motion.flags = flags;
    return motion;
}

MotionFrame FigureTypeWriter::frame(std::int32_t height, std::vector<Vec3i> limbs) {
    MotionFrame frame;
    // Only the height is set; the root's x and y stay 0.
    frame.pos = {0, 0, height};
    frame.limbs = std::move(limbs);
    return frame;
}

FigureTypeWriter FigureTypeWriter::sample() {
    FigureTypeWriter w;
    w.mesh.verts = {{0, 10, 0}, {0, 40, 0}, {0, 50, -10}, {0, 50, -30}};
    w.mesh.polys = {EORPoly{0, 7, {0, 1, 2}, std::nullopt, std::nullopt}};
    // The body points along y; the leg hangs from its end, turned a quarter turn down.
    w.limbs = {limb("BODY", -1, {0, 0, 0}, 50, {0, 0, 0}), limb("LEG", 0, {-64, 0, 0}, 30, {0, 0, 0})};
    // Four entries, as many as mesh.verts holds.
    w.links = {0, 0, 1, 1};
    w.motionFiles = {{"HERO.MTN",
                      {motion("Stand", {frame(30, {{0, 0, 0}, {0, 0, 0}})}),
                       motion("Walk", {frame(30, {{0, 0, 0}, {32, 0, 0}}), frame(31, {{0, 0, 0}, {-32, 0, 0}})}),
                       // Turns its root limb about the vertical axis (flag bit 0).
                       motion("Turn",
                                  {frame(30, {{0, 0, 4}, {0, 0, 0}}), frame(30, {{0, 0, 12}, {0, 0, 0}}),
                                   frame(30, {{0, 0, 36}, {0, 0, 0}})},
                                  1),
                       // Climbs: its root height counts once it ends (flag bit 1).
                       motion("Rise", {frame(30, {{0, 0, 0}, {0, 0, 0}}), frame(75, {{0, 0, 0}, {-16, 0, 0}})}, 2),
                       motion("Die", {frame(30, {{0, 0, 0}, {0, 0, 0}}), frame(5, {{64, 0, 0}, {0, 0, 0}})}),
                       // Frames without limb angles: the pose is the skeleton's rest pose at each root height.
                       motion("Still", {frame(30, {}), frame(40, {})})}}};
    w.col = std::vector<ColVolume>{{1, 2, 12}};
    return w;
}

BedWriter FigureTypeWriter::bed() const {
    BedWriter bed;
    bed.set("REAL", {type + ".EOR"}).set("SKEL", {type + ".SKL"}).set("SKIN", {type + ".SKN"});
    std::vector<std::string> names;
    for (const auto& [name, motions] : motionFiles) names.push_back(name);
    // A type without motion files gets no LIST line at all, rather than an empty one.
    if (!names.empty()) bed.set("LIST", names);
    return bed;
}

void FigureTypeWriter::write(TempGameFolder& folder) const { write(folder, bed()); }

void FigureTypeWriter::write(TempGameFolder& folder, const BedWriter& bed) const {
    // The data files always carry names derived from `type`, whatever names the given bed lists.
    folder.write("BODY/" + type + ".BED", bed.bytes());
    folder.write("BODY/" + type + ".EOR", EORWriter::file(mesh));
    folder.write("BODY/" + type + ".SKL", SkeletonWriter::skeleton(limbs));
    folder.write("BODY/" + type + ".SKN", SkeletonWriter::skin(links));
    for (const auto& [name, motions] : motionFiles)
        folder.write("BODY/" + name, MotionWriter::file(motions, MotionWriter::Frames::compressed, eventLists));
    // No .COL file is written while col is empty.
    if (col) folder.write("BODY/" + type + ".COL", SkeletonWriter::collision(*col));
}

std::shared_ptr<const FigureAssets> FigureTypeWriter::load() const {
    TempGameFolder folder;
    write(folder);
    // The temporary folder lives only for this call, so FigureAssets is constructed from it before
    // the folder goes out of scope.
    return std::make_shared<const FigureAssets>(type, GameFolder(folder.path()));
}

}  // namespace quarvane::testing
