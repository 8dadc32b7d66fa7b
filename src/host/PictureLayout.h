#pragma once

#include <cstdint>
#include <optional>

namespace quarvane {

// Where the 320 x 200 game picture goes in a drawing area of any size: scaled by the largest
// factor that fits (fractional too), centred, letterboxed, with game pixels 1.2 times as tall as
// wide when aspect correction is on. Maps window positions to game pixels and back.
struct PictureLayout {
    static constexpr double pictureWidth = 320;
    static constexpr double pictureHeight = 200;

    struct Rect {
        double x = 0;
        double y = 0;
        double w = 0;
        double h = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    struct GamePoint {
        std::int64_t x = 0;
        std::int64_t y = 0;
        friend bool operator==(const GamePoint&, const GamePoint&) = default;
    };
    struct WindowPoint {
        double x = 0;
        double y = 0;
        friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
    };

    double width = 0;    // of the drawing area, in render output pixels (not window points)
    double height = 0;
    double aspectY = 1;  // the vertical stretch of a game pixel: 1.2 corrected, else 1.0

    PictureLayout() = default;
    PictureLayout(double width, double height, bool correctAspect);

    double scale() const;
    Rect rect() const;
    // The high-resolution art scale to draw with for a preferred one: 4, 2, or 0 for the plain
    // picture, whichever fits the window.
    int fittingArtScale(int preferred) const;
    // The game pixel under a window position; none on the black bars or for an empty area.
    std::optional<GamePoint> gamePoint(double x, double y) const;
    // The window position at the centre of a game pixel; none for an empty area.
    std::optional<WindowPoint> windowPoint(std::int64_t gameX, std::int64_t gameY) const;

    friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

}  // namespace quarvane
