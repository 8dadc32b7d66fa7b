/*
 * Computes one uniform scale that fits the game picture, with its height stretched by aspectY,
 * inside the drawing area, and centres the picture there. Window positions and game pixels are
 * converted both ways through that one rect.
 */
#include "host/PictureLayout.h"

#include <algorithm>
#include <cmath>

namespace quarvane {

PictureLayout::PictureLayout(double width, double height, bool correctAspect)
    : width(width), height(height), aspectY(correctAspect ? 1.2 : 1.0) {}

// For example, 1920 x 1080 with correction gives min(1920 / 320, 1080 / 240) = min(6, 4.5) = 4.5.
double PictureLayout::scale() const { return std::min(width / pictureWidth, height / (pictureHeight * aspectY)); }

PictureLayout::Rect PictureLayout::rect() const {
    const double s = scale();
    const double w = pictureWidth * s;
    const double h = pictureHeight * aspectY * s;
    // The leftover space goes half to each side, so that 4.5 gives a 1440 x 1080 picture at x 240,
    // y 0.
    return {(width - w) / 2, (height - h) / 2, w, h};
}

int PictureLayout::fittingArtScale(int preferred) const {
    const double s = scale();
    // The choice falls back from 4 to 2 to the plain picture. At scale 4.5 a preference of 4 gets
    // 4, and at scale 3 it gets 2.
    if (preferred >= 4) return s >= 4 ? 4 : s >= 2 ? 2 : 0;
    if (preferred >= 2) return s >= 2 ? 2 : 0;
    return 0;
}

std::optional<PictureLayout::GamePoint> PictureLayout::gamePoint(double x, double y) const {
    const double s = scale();
    // A zero or negative area, or one that is not a number, gives a scale that fails this test.
    if (!(s > 0)) return std::nullopt;
    const Rect r = rect();
    const double dx = x - r.x;
    const double dy = y - r.y;
    // The ranges are half-open, so the rect's right and bottom edges belong to the bars.
    if (!(dx >= 0 && dx < r.w && dy >= 0 && dy < r.h)) return std::nullopt;
    // dx just below the width can still divide to 320 in floating point: x is clamped like y.
    const auto gx = static_cast<std::int64_t>(std::trunc(dx / s));
    const auto gy = static_cast<std::int64_t>(std::trunc(dy / (s * aspectY)));
    return GamePoint{std::clamp<std::int64_t>(gx, 0, 319), std::clamp<std::int64_t>(gy, 0, 199)};
}

std::optional<PictureLayout::WindowPoint> PictureLayout::windowPoint(std::int64_t gameX, std::int64_t gameY) const {
    const double s = scale();
    if (!(s > 0)) return std::nullopt;
    const Rect r = rect();
    // Adding 0.5 aims at the pixel's centre. Game coordinates are not clamped, so ones outside 320
    // x 200 land outside the rect.
    return WindowPoint{r.x + (static_cast<double>(gameX) + 0.5) * s,
                       r.y + (static_cast<double>(gameY) + 0.5) * s * aspectY};
}

}  // namespace quarvane
