#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/EORMesh.h"
#include "formats/FigureAssets.h"
#include "formats/Motion.h"
#include "formats/Skeleton.h"
#include "support/BedWriter.h"
#include "support/TempGameFolder.h"

namespace quarvane::testing {

// Writes one figure type into a game folder's BODY folder: the .BED and the mesh, skeleton, skin,
// motion and collision files it names.
struct FigureTypeWriter {
    std::string type = "Hero";
    EORMesh mesh;  // integer vertex positions
    std::vector<Limb> limbs;
    std::vector<std::int32_t> links;
    // Motion files by file name, in LIST order.
    std::vector<std::pair<std::string, std::vector<Motion>>> motionFiles;
    std::optional<std::vector<ColVolume>> col;  // no .COL file when absent
    // Item event lists by upper-case motion name, written into those motions' headers.
    std::map<std::string, Bytes> eventLists;

    // A small standing figure: a body and a leg, four vertices, one collision volume and, in one
    // file, the motions STAND, WALK, TURN (a turning motion, flag bit 0), RISE (a rising one, bit 1),
    // DIE and STILL (frames without limbs).
    static FigureTypeWriter sample();

    // Building blocks of a type: a limb, a motion of two ticks a frame, and a frame with its root
    // height and limb angles.
    static Limb limb(std::string name, std::int32_t parent, Vec3i rest, std::int32_t length, Vec3i offset = {});
    static Motion motion(std::string name, std::vector<MotionFrame> frames, std::int32_t flags = 0);
    static MotionFrame frame(std::int32_t height, std::vector<Vec3i> limbs);

    // REAL, SKEL, SKIN and LIST lines naming the files `write` creates.
    BedWriter bed() const;
    // Writes the files and the given body definition (by default `bed()`).
    void write(TempGameFolder& folder) const;
    void write(TempGameFolder& folder, const BedWriter& bed) const;
    // Writes the type into a temporary game folder and loads it back.
    std::shared_ptr<const FigureAssets> load() const;
};

}  // namespace quarvane::testing
