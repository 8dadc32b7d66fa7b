#pragma once

#include <memory>

#include "formats/FixedRotation.h"
#include "support/ExecutableWriter.h"
#include "support/FigureTypeWriter.h"
#include "world/Figure.h"
#include "world/WorldAssets.h"

namespace quarvane::testing {

// The sample figure type, loaded once: figure assets are immutable, so every test may share them.
inline std::shared_ptr<const FigureAssets> sampleFigureAssets() {
    static const std::shared_ptr<const FigureAssets> assets = FigureTypeWriter::sample().load();
    return assets;
}

inline const CosTable& sampleCosTable() {
    static const CosTable table = cosTable(executableWithCosineTable());
    return table;
}

// A fresh WorldAssets (with an empty pose cache) over the sample type.
inline std::shared_ptr<WorldAssets> sampleWorldAssets() {
    return std::make_shared<WorldAssets>(sampleFigureAssets(), sampleCosTable());
}

// A placed figure of the sample type, facing 90 degrees, at height 10.
inline std::shared_ptr<Figure> sampleFigure() {
    return std::make_shared<Figure>("HERO1", "HERO", sampleWorldAssets(), 64, 150, Vec3d{1, 2, 10}, 90.0);
}

}  // namespace quarvane::testing
