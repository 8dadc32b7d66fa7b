// Decodes any bytes as an EOR mesh.
#include <cstddef>
#include <cstdint>

#include "formats/EORMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const quarvane::EORMesh mesh(quarvane::ByteView(data, size));
        for (const auto& poly : mesh.polys) {
            if (poly.vi.size() != 3 && poly.vi.size() != 4) __builtin_trap();
            if (poly.tex.has_value() != poly.uv.has_value()) __builtin_trap();
            if (poly.uv && poly.uv->size() != 2 * poly.vi.size()) __builtin_trap();
        }
        for (const auto& texture : mesh.textures) {
            if (static_cast<std::int64_t>(texture.pixels.size()) > std::int64_t{texture.width} * texture.height) __builtin_trap();
        }
        for (const auto& [index, frames] : mesh.frames) {
            if (index < 0 || static_cast<std::size_t>(index) >= mesh.textures.size() || frames.empty()) __builtin_trap();
            if (mesh.textures[static_cast<std::size_t>(index)].pixels != frames.front()) __builtin_trap();
        }
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
