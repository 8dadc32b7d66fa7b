/*
 * Prepares per-mesh inputs for the polygon fill. textured decides whether a polygon counts as
 * textured, and colors uses it to leave textured polygons' colours alone while folding flat ones
 * to their ramp start. texturePixels picks, for each texture, either an animation frame or the
 * texture's own pixels, looking frames up by the key from animationKey. The returned pointers
 * refer into the mesh.
 */
#include "render/Shading.h"

#include <algorithm>

#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

// The number of pixels a texture must have; 0 for a texture without texels.
std::int64_t texelCount(const EORTexture& texture) {
    if (texture.width < 1 || texture.height < 1) return 0;
    // The product is formed in 64 bits, so two large dimensions cannot overflow int.
    return std::int64_t{texture.width} * texture.height;
}

}  // namespace

bool Shading::textured(const EORPoly& poly, const EORMesh& mesh) {
    if (!poly.tex || !poly.uv) return false;
    // Rejects a negative texture number as well as one past the end of the list.
    if (*poly.tex < 0 || static_cast<std::size_t>(*poly.tex) >= mesh.textures.size()) return false;
    // Two values are needed per corner, so a quad needs eight.
    if (poly.uv->size() != 2 * poly.vi.size()) return false;
    const EORTexture& texture = mesh.textures[static_cast<std::size_t>(*poly.tex)];
    const std::int64_t count = texelCount(texture);
    // Pixel data longer than width x height is accepted.
    return count > 0 && static_cast<std::int64_t>(texture.pixels.size()) >= count;
}

std::vector<std::int32_t> Shading::colors(const EORMesh& mesh) {
    std::vector<std::int32_t> out;
    out.reserve(mesh.polys.size());
    for (const EORPoly& poly : mesh.polys) {
        std::int32_t color = poly.color;
        if (!textured(poly, mesh)) {
            // The ramps do not overlap (112 to 121, 122 to 127, ..., 240 to 254), so at most one
            // matches. For example, 150 folds to 128, while 100 and 255 stay unchanged.
            const auto ramp = std::find_if(ramps.begin(), ramps.end(),
                                           [&](const Ramp& r) { return r.start <= color && color <= r.start + r.length; });
            if (ramp != ramps.end()) color = ramp->start;
        }
        out.push_back(color);
    }
    return out;
}

std::string Shading::animationKey(std::string_view textureName) {
    std::u32string scalars = decodeUtf8(textureName);
    // Truncation counts scalars rather than bytes, so a multibyte character is never split. For
    // example, "lava_flow01" keys as "LAVA_FLO".
    if (scalars.size() > 8) scalars.resize(8);
    std::string first;
    for (const char32_t c : scalars) appendUtf8(first, c);
    return latin1UpperCased(first);
}

std::vector<const Bytes*> Shading::texturePixels(const EORMesh& mesh, const std::map<std::string, std::int64_t>& anim) {
    std::vector<const Bytes*> out;
    out.reserve(mesh.textures.size());
    for (std::size_t i = 0; i < mesh.textures.size(); ++i) {
        const EORTexture& texture = mesh.textures[i];
        const Bytes* pixels = &texture.pixels;
        const auto frames = mesh.frames.find(static_cast<std::int32_t>(i));
        if (frames != mesh.frames.end() && !frames->second.empty()) {
            const auto number = anim.find(animationKey(texture.name));
            // A negative or missing frame number selects frame 0.
            const std::int64_t n = number == anim.end() ? 0 : std::max<std::int64_t>(number->second, 0);
            const auto last = static_cast<std::int64_t>(frames->second.size()) - 1;
            const Bytes& frame = frames->second[static_cast<std::size_t>(std::min(n, last))];
            // A frame that is too short falls back to the texture's own pixels. A texture without
            // texels accepts any frame.
            if (static_cast<std::int64_t>(frame.size()) >= texelCount(texture)) pixels = &frame;
        }
        out.push_back(pixels);
    }
    return out;
}

}  // namespace quarvane
