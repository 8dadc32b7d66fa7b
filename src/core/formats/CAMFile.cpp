/*
 * Wraps a Flex archive as a CAM picture. The constructor requires at least one entry, widens entry
 * 0 into the palette and keeps every later entry with data as an image. Frames are decoded on
 * demand from an image entry's bytes, and background picks an image by name or else by size.
 */
#include "formats/CAMFile.h"

#include "formats/CAMImage.h"
#include "formats/GameFolder.h"

namespace quarvane {

namespace {

// The entry's bytes clamped to the file, as Flex::bytes gives them, without the copy.
ByteView entryBytes(const Flex& flex, const FlexEntry& entry) {
    return clampedRange(flex.data, entry.offset, entry.offset + entry.size);
}

// Runs in the member initializer, so the constructor body can read entry 0 as the palette knowing
// it exists.
Flex withPaletteEntry(Bytes data) {
    Flex flex(std::move(data));
    if (flex.entries.empty()) throw FormatError("CAM without palette entry");
    return flex;
}

}  // namespace

CAMFile::CAMFile(Bytes data) : flex(withPaletteEntry(std::move(data))) {
    palette = CAMImage::palette(entryBytes(flex, flex.entries[0]));
    for (std::size_t i = 1; i < flex.entries.size(); ++i) {
        if (flex.entries[i].size >= 1) images.push_back(flex.entries[i]);
    }
}

std::vector<CAMFrame> CAMFile::frames(const FlexEntry& entry) const { return CAMImage::frames(entryBytes(flex, entry)); }

std::optional<FlexEntry> CAMFile::background(std::string_view name) const {
    for (const FlexEntry& e : images) {
        if (namesEqualIgnoringCase(e.name, name)) return e;
    }
    const FlexEntry* largest = nullptr;
    for (const FlexEntry& e : images) {
        if (largest == nullptr || e.size > largest->size) largest = &e;
    }
    if (largest == nullptr) return std::nullopt;
    return *largest;
}

}  // namespace quarvane
