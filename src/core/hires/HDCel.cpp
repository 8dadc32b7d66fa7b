/*
 * Compares textures by size, then by buffer identity, then by contents.
 */
#include "hires/HDCel.h"

namespace quarvane {

bool HDTexture::operator==(const HDTexture& other) const {
    if (width != other.width || height != other.height) return false;
    // The same buffer, or both null, is equal without reading bytes.
    if (pixels == other.pixels) return true;
    if (!pixels || !other.pixels) return false;
    return *pixels == *other.pixels;
}

}  // namespace quarvane
