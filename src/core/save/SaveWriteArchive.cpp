#include <algorithm>
#include <array>
#include <cmath>

#include "formats/CAMImage.h"
#include "formats/IntMath.h"
#include "save/Im1.h"
#include "save/SaveFiles.h"
#include "save/SaveWrite.h"

namespace quarvane {

Bytes SaveWrite::thumbnail(const Framebuffer& frame) {
    std::array<std::uint8_t, 256> shade{};
    for (std::size_t index = 0; index < shade.size(); ++index) {
        const std::size_t i = 3 * index;
        auto channel = [&](std::size_t at) { return at < frame.palette.size() ? static_cast<double>(frame.palette[at]) : 0.0; };
        const double y = channel(i) * 0.299 + channel(i + 1) * 0.587 + channel(i + 2) * 0.114;
        // Nearest, ties to even, whatever the floating-point rounding mode.
        const std::int64_t v = roundHalfEven(y / 255.0 * 31.0);
        shade[index] = static_cast<std::uint8_t>(128 + std::clamp<std::int64_t>(v, 0, 31));
    }
    Bytes grey(static_cast<std::size_t>(Framebuffer::width * Framebuffer::height));
    for (std::size_t p = 0; p < grey.size() && p < frame.pixels.size(); ++p) grey[p] = shade[frame.pixels[p]];
    try {
        return CAMImage::encodeFrame(Framebuffer::width, Framebuffer::height, grey, 0, 0, true, std::nullopt, 4);
    } catch (const FormatError&) {
        // Run-length rows can outgrow 16-bit row offsets (1 odd pixel and 4 equal ones, over and
        // over); plain rows of 320 pixels never do.
        return CAMImage::encodeFrame(Framebuffer::width, Framebuffer::height, grey, 0, 0, false, std::nullopt, 4);
    }
}

void SaveWrite::writeIM1(const std::filesystem::path& to, const std::map<std::string, Bytes>& files,
                         const Framebuffer& frame) {
    if (to.has_parent_path()) std::filesystem::create_directories(to.parent_path());
    // Each such leftover is as large as a whole save; only the program's own names are touched.
    removeTemporaryLeftovers(to.parent_path(), std::filesystem::file_type::regular,
                             [](std::string_view base) { return base.ends_with(".IM1"); });
    const Bytes picture = thumbnail(frame);
    writeFileAtomically(to, Im1::pack(files, ByteView(picture)));
}

}  // namespace quarvane
