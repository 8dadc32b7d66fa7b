// The art pack builder's construction and its half of the pack's files.
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "formats/Latin1Case.h"
#include "formats/RawDeflate.h"
#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"
#include "save/SaveFiles.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// No list stays no set, which means all names. An empty list gives an empty set, which admits
// none. Names that differ only in case collapse into one.
std::optional<std::set<std::string>> upperCased(const std::optional<std::vector<std::string>>& names) {
    if (!names) return std::nullopt;
    std::set<std::string> set;
    for (const auto& name : *names) set.insert(latin1UpperCased(name));
    return set;
}

// These are the six characters that C's isspace accepts in the "C" locale.
bool isBlank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

PixelPackBuilder::PixelPackBuilder(GameFolder game, fs::path root, int factor, std::shared_ptr<Upscaler> upscaler,
                                   std::optional<std::string> firstLevel,
                                   const std::optional<std::vector<std::string>>& rooms,
                                   const std::optional<std::vector<std::string>>& monitors,
                                   std::optional<int> textureLimit, std::int64_t memoryLimit, int pad)
    : game(std::move(game)),
      root(std::move(root)),
      factor(factor),
      upscaler(std::move(upscaler)),
      firstLevel(std::move(firstLevel)),
      rooms(upperCased(rooms)),
      monitors(upperCased(monitors)),
      textureLimit(textureLimit),
      memoryLimit(memoryLimit),
      pad(pad) {
    // The parameter `factor` is checked, while the upscaler is checked through `this` because the
    // parameter was moved from.
    if (factor != 2 && factor != 4) throw std::invalid_argument("an art pack has scale 2 or 4");
    if (!this->upscaler) throw std::invalid_argument("an art pack builder needs an upscaler");
}

Bytes PixelPackBuilder::encode(int width, int height, ByteView pixels, ByteView mask) {
    // Each side is stored as 2 bytes, hence the 65535 limit.
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF)
        throw std::invalid_argument("a High-Resolution Art frame is at most 65535 x 65535");
    // The product is taken in size_t, so 65535 x 65535 cannot overflow.
    const std::size_t area = std::size_t(width) * std::size_t(height);
    if (pixels.size() != area || mask.size() != area)
        throw std::invalid_argument("a High-Resolution Art frame's pixels and mask are width x height");
    // The pixels come first and then the mask, in one buffer, so one stream holds both; each half
    // is width x height bytes.
    Bytes joined(pixels.begin(), pixels.end());
    joined.insert(joined.end(), mask.begin(), mask.end());

    std::size_t length = 0;
    // `qv_free` releases the compressed buffer on every path out, including an exception from a
    // later insert.
    const std::unique_ptr<void, decltype(&qv_free)> packed(qv_deflate_raw(joined.data(), joined.size(), &length), qv_free);
    if (!packed) throw FormatError("a High-Resolution Art frame couldn’t be compressed");
    Bytes out{'Q', 'V', 'X', '3'};
    // The 8-byte header is the magic followed by both sides as little-endian u16; for example, a
    // width of 640 is written 0x80 0x02.
    const Bytes w = le(width, 2), h = le(height, 2);
    out.insert(out.end(), w.begin(), w.end());
    out.insert(out.end(), h.begin(), h.end());
    const auto* bytes = static_cast<const std::uint8_t*>(packed.get());
    out.insert(out.end(), bytes, bytes + length);
    return out;
}

bool PixelPackBuilder::exists(std::string_view key) const {
    std::ifstream in(HiResPack::celPath(root, key), std::ios::binary);
    if (!in) return false;
    char magic[4] = {};
    // A file too short for a magic, or whose first bytes cannot be read, counts as present.
    if (!in.read(magic, 4)) return true;
    // A QVX2 file counts as absent so that it is rebuilt; a file with any other first four bytes
    // counts as present.
    return std::memcmp(magic, "QVX2", 4) != 0;
}

bool PixelPackBuilder::isComplete(const fs::path& root) {
    std::ifstream in(root / "complete", std::ios::binary);
    if (!in) return false;
    const Bytes text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a hard read error counts as incomplete; reaching the end of the file is the normal
    // stop.
    if (in.bad()) return false;
    return isCompleteMarker(text);
}

bool PixelPackBuilder::isCompleteMarker(ByteView text) {
    // Text that is not UTF-8 cannot be a number either: after trimming, only ASCII digits and a
    // sign make a number, and everything else counts as 1, which is not complete.
    std::size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    const char* begin = reinterpret_cast<const char*>(text.data()) + first;
    const char* end = reinterpret_cast<const char*>(text.data()) + last;
    if (begin != end && *begin == '+') ++begin;  // from_chars takes only "-"
    std::int64_t number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    // Trailing text, as in "3x", or a value out of range, gives 1. For example, " 3\n" is complete
    // and "2" is not.
    if (begin == end || error != std::errc() || stop != end) number = 1;
    return number >= 3;
}

void PixelPackBuilder::writeCel(std::string_view key, int width, int height, ByteView pixels, ByteView mask) const {
    // Encoding comes first, so a bad size throws before any folder is made.
    const Bytes bytes = encode(width, height, pixels, mask);
    const fs::path path = HiResPack::celPath(root, key);
    fs::create_directories(path.parent_path());
    writeFileAtomically(path, bytes);
}

}  // namespace quarvane
