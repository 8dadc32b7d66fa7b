#include "world/World.h"

#include "formats/IntMath.h"
#include "world/Figure.h"
#include "world/GameResources.h"

namespace quarvane {

FixedMat3 World::orientation(const Figure& figure) const {
    FixedMat3 rows = fixedIdentity;
    const auto& table = resources->cosTable();
    if (!table) return rows;
    // Heading h (degrees) faces (-sin h, -cos h): the rows turn by -h, in 1/256 of a degree.
    rot8(*table, rows, roundHalfEven(figure.heading * -256), 0, 1, 1);
    return rows;
}

std::array<double, 2> World::rootStep(const Figure& fig, std::int64_t x, std::int64_t y, std::int64_t updates) const {
    std::array<double, 2> out{0, 0};
    if (updates <= 0) return out;
    const FixedMat3 m = orientation(fig);
    // Each piece is the growth of the floor of the running total, so the pieces add up to exactly
    // (x, y); only the >> 8 of each turned piece rounds.
    std::int64_t doneX = 0, doneY = 0;  // floorDiv of x x i and y x i by updates; 0 for i = 0
    for (std::int64_t i = 0; i < updates; ++i) {
        const std::int64_t totalX = floorDiv(wrapMul(x, i + 1), updates);
        const std::int64_t totalY = floorDiv(wrapMul(y, i + 1), updates);
        const std::int64_t dx = wrapSub(totalX, doneX), dy = wrapSub(totalY, doneY);
        doneX = totalX;
        doneY = totalY;
        out[0] += static_cast<double>(shr(wrapAdd(wrapMul(m[0][0], dx), wrapMul(m[1][0], dy)), 8));
        out[1] += static_cast<double>(shr(wrapAdd(wrapMul(m[0][1], dx), wrapMul(m[1][1], dy)), 8));
    }
    return out;
}

}  // namespace quarvane
