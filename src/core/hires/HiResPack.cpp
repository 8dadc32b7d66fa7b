/*
 * Loads and caches high-resolution cels. frame() looks a key up in cache_; otherwise it reads
 * celPath's file through readFile, turns the bytes into a CAMFrame with decode and caches the
 * answer. forgetPrefix and its two callers remove entries under the same lock.
 */
#include "hires/HiResPack.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "formats/Latin1Case.h"
#include "formats/RawDeflate.h"
#include "hires/HDArt.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// Raw deflate expands at most 1032 times (258 bytes from two bits); the slack covers a stream's
// first, partly used byte.
constexpr std::uint64_t maxInflation = 1032;
// Together with maxInflation, this bounds the output of n stream bytes to 1032 x n + 1032.
constexpr std::uint64_t inflationSlack = 1032;

std::optional<Bytes> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as missing.
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error gives none; reaching the end of the file alone does not set bad().
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

HiResPack::HiResPack(fs::path root, int scale) : root_(std::move(root)), scale_(scale) {}

HiResPack::HiResPack(int scale, std::map<std::string, CAMFrame, std::less<>> frames) : scale_(scale) {
    // The given frames become present cache entries. With root_ empty, frame() never reads a file,
    // so any other key is cached as a miss.
    for (auto& [key, frame] : frames) cache_.emplace(key, std::move(frame));
}

fs::path HiResPack::celPath(const fs::path& root, std::string_view key) {
    // A key that starts with "/" would make an absolute path, which `/` would put in place of root.
    return root / fs::path(HDArt::file(key)).relative_path();
}

std::optional<CAMFrame> HiResPack::frame(std::string_view key) {
    const std::lock_guard guard(lock_);
    // A hit, present or miss, returns a copy without touching the disk.
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::optional<CAMFrame> result;
    if (!root_.empty()) {
        if (const auto bytes = readFile(celPath(root_, key))) result = decode(*bytes);
    }
    cache_.emplace(std::string(key), result);
    return result;
}

std::optional<CAMFrame> HiResPack::decode(ByteView bytes) {
    // This is eight header bytes plus at least one stream byte.
    if (bytes.size() < 9) return std::nullopt;
    if (std::memcmp(bytes.data(), "QVX3", 4) != 0 && std::memcmp(bytes.data(), "QVX2", 4) != 0) return std::nullopt;
    // These are the header's two little-endian u16 fields, so width and height stay within 0 to
    // 65535.
    const auto width = static_cast<int>(u16(bytes, 4));
    const auto height = static_cast<int>(u16(bytes, 6));
    const std::uint64_t area = std::uint64_t(width) * std::uint64_t(height);
    const std::uint64_t stream = bytes.size() - 8;
    // Example: a 10-byte stream can fill at most 1032 x 10 + 1032 = 11352 bytes, so a header
    // claiming more than 5676 pixels is refused before anything is allocated.
    if (2 * area > maxInflation * stream + inflationSlack) return std::nullopt;

    Bytes both(static_cast<std::size_t>(2 * area));
    // The frame is accepted only when exactly 2 x area bytes come out.
    if (qv_inflate_raw(bytes.data() + 8, stream, both.data(), both.size()) != both.size()) return std::nullopt;
    CAMFrame frame;
    frame.width = width;
    frame.height = height;
    // The second half becomes the mask; the first half stays as the pixels and then takes over the
    // buffer.
    frame.mask.assign(both.begin() + static_cast<std::ptrdiff_t>(area), both.end());
    both.resize(static_cast<std::size_t>(area));
    frame.pixels = std::move(both);
    return frame;
}

void HiResPack::forgetPrefix(const std::string& prefix, bool textureMisses) {
    const std::lock_guard guard(lock_);
    std::erase_if(cache_, [&](const auto& entry) {
        const auto& [key, value] = entry;
        // Texture hits stay cached; only texture misses are dropped, so pictures written since the
        // miss can be found.
        return key.starts_with(prefix) || (textureMisses && !value && key.starts_with("tex/"));
    });
}

void HiResPack::forgetRoom(std::string_view room) { forgetPrefix("rooms/" + latin1UpperCased(room) + "/", true); }

void HiResPack::forgetMonitor(std::string_view monitor) {
    forgetPrefix("monitors/" + latin1UpperCased(monitor) + "/", false);
}

}  // namespace quarvane
