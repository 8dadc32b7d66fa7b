#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CAMFrame.h"

namespace quarvane {

// The texture of one high-resolution triangle: width x height palette indices, row by row; 255 is
// transparent. The pixels are shared with the mesh they come from (no triangle copies a texture),
// so the buffer's address also identifies the texture within one picture.
struct HDTexture {
    int width = 0;
    int height = 0;
    std::shared_ptr<const Bytes> pixels;

    // Equal sizes and equal pixel contents (wherever they live).
    bool operator==(const HDTexture& other) const;
};

// One depth-sorted cel of a room picture, in the form the high-resolution picture is composed from.
struct HDCel {
    using Point = std::array<float, 2>;

    // A picture cel (a room layer's frame or a flat object): its top-left corner in 320 x 200
    // coordinates and, for room layers, the art-pack key of its high-resolution picture.
    struct Sprite {
        CAMFrame frame;
        int x = 0;
        int y = 0;
        std::optional<std::string> pack;

        bool operator==(const Sprite&) const = default;
    };

    // A figure polygon's triangle in 320 x 200 coordinates; `uv` (in texels) is empty and
    // `texture` absent for a flat triangle, which is filled with `color`.
    struct Triangle {
        std::vector<Point> points;
        std::vector<Point> uv;
        std::optional<HDTexture> texture;
        std::uint8_t color = 0;

        bool operator==(const Triangle&) const = default;
    };

    std::variant<Sprite, Triangle> value;

    static HDCel sprite(CAMFrame frame, int x, int y, std::optional<std::string> pack) {
        return HDCel{Sprite{std::move(frame), x, y, std::move(pack)}};
    }
    static HDCel triangle(std::vector<Point> points, std::vector<Point> uv, std::optional<HDTexture> texture,
                          std::uint8_t color) {
        return HDCel{Triangle{std::move(points), std::move(uv), std::move(texture), color}};
    }

    // The case's value, or null for the other case.
    const Sprite* asSprite() const { return std::get_if<Sprite>(&value); }
    const Triangle* asTriangle() const { return std::get_if<Triangle>(&value); }

    bool operator==(const HDCel&) const = default;
};

}  // namespace quarvane
