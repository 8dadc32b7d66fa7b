#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/DrawFigure.h"
#include "formats/FigureAssets.h"
#include "formats/GameFolder.h"
#include "formats/Motion.h"
#include "formats/Scene.h"

namespace quarvane {

// One figure a level places: its instance name and type (both in capitals) and where it stands.
struct LevelFigure {
    std::string instance;
    std::string type;
    Point3 position{};

    bool operator==(const LevelFigure&) const = default;
};

// What one level file defines that the rest of the system asks for often: its cameras and figures.
struct Level {
    std::string name;
    std::map<std::string, Camera> cameras;  // by the camera record's name in capitals; a later record wins
    std::vector<LevelFigure> figures;       // in file order, one per instance name (the first record wins)

    Level() = default;
    // Reads a whole level file. Throws FormatError exactly when its object records do not read.
    Level(std::string name, ByteView data);
};

// Every level of the game folder's INITGAME, read once.
struct LevelIndex {
    std::map<std::string, Level> levels;            // by the file's base name in capitals
    std::map<std::string, std::string> cameraLevel;  // camera name -> the first level (in file order) defining it

    LevelIndex() = default;
    // Reads every INITGAME/*.IFF in plain character order; a missing folder gives an empty index.
    // Any file that cannot be read or parsed fails the whole index (FormatError or FileReadError).
    explicit LevelIndex(const GameFolder& game);
};

// Loaded figure assets by figure type, owned by the caller and shared with whatever else holds them.
using FigureAssetsCache = std::map<std::string, std::shared_ptr<const FigureAssets>>;

// A level's figures standing in their idle motion, for showing a level's population.
struct Stage {
    struct Placed {
        std::string instance;
        std::shared_ptr<const FigureAssets> assets;
        Point3 position{};
        // The motion the figure plays: "STAND", else the type's first motion. It aliases `assets`,
        // which own it.
        std::shared_ptr<const Motion> motion;
    };

    std::vector<Placed> placed;

    Stage() = default;
    // Places every figure of the level whose type has a motion with frames, loading missing types
    // into `cache`. A type that fails to load fails the stage (types already loaded stay cached).
    Stage(const Level& level, const GameFolder& game, FigureAssetsCache& cache);

    std::vector<std::string> instances() const;
    // The placed figures posed at `tick` (each frame lasts two ticks and the motion loops) that lie
    // wholly in front of the camera: a figure with any vertex at depth 200 or less, or at a depth
    // that is not a number, is left out.
    std::vector<DrawFigure> figures(const Camera& camera, std::int64_t tick) const;
};

}  // namespace quarvane
