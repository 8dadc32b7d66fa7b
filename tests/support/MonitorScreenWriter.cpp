/*
 * Builds the CAM files that a monitor screen and its pointer load, and packs monitor text records
 * into a Flex archive. In a screen file, entry 0 is the background, named like the screen, and
 * each element adds one image after it in the order given.
 */
#include "support/MonitorScreenWriter.h"

#include <algorithm>

#include "support/CAMWriter.h"
#include "support/FlexWriter.h"

namespace quarvane::testing {

Bytes monitorScreenFile(const std::string& screen, const Bytes& palette, std::uint8_t background,
                        const std::vector<MonitorElementSpec>& elements) {
    std::vector<FlexWriter::Entry> images{{camImage({camFrame(solidFrame(320, 200, background))}), screen, 0}};
    for (const MonitorElementSpec& e : elements) {
        // Frame 0 is the hidden 1 x 1 cel, so the usable frames start at index 1.
        std::vector<Bytes> frames{camFrame(solidFrame(1, 1, e.fill))};
        for (int i = 0; i < e.frames; ++i) {
            // The cel's hot spot holds the element's position, negated. The frame colour is fill +
            // i * step cut to a byte, so OKAB's frames run 40, 43, …, 55.
            CAMFrame frame = solidFrame(e.width, e.height, static_cast<std::uint8_t>(e.fill + i * e.step), -e.x, -e.y);
            if (i == 0 && e.style) {
                Bytes style(e.style->first.begin(), e.style->first.end());
                style.push_back(e.style->second);
                // The copy stops at the frame's pixel count, so a 2 x 2 element keeps only four of
                // the six style bytes.
                std::copy_n(style.begin(), std::min(style.size(), frame.pixels.size()), frame.pixels.begin());
            }
            frames.push_back(camFrame(frame));
        }
        images.push_back({camImage(frames), e.name, 0});
    }
    return camFile(palette, images);
}

Bytes monitorPointerFile(const std::string& name, int frames) {
    std::vector<Bytes> cels;
    for (int i = 0; i < frames; ++i) cels.push_back(camFrame(solidFrame(4, 4, static_cast<std::uint8_t>(100 + i))));
    return camFile(Bytes(768, 0), {{camImage(cels), name, 0}});
}

Bytes monitorTextFile(const std::vector<std::pair<std::string, std::string>>& records) {
    FlexWriter archive(21);
    // Each text is converted to Latin-1 before it is stored under its record name.
    for (const auto& [name, text] : records) archive.add(latin1Bytes(text), name);
    return archive.write();
}

}  // namespace quarvane::testing
