/*
 * Converts Framebuffer pictures to and from 320 x 200 8-bit indexed PNG bytes and compares a
 * picture with a golden PNG on disk. indexedPng writes the signature and the IHDR, PLTE, IDAT and
 * IEND chunks through putChunk, leaving every row unfiltered. readIndexedPng walks the chunks,
 * checks each CRC, inflates the joined IDAT data and undoes the row filters. goldenMismatch reads
 * the golden back through readIndexedPng and, on any difference, writes the actual picture beside
 * it with indexedPng. The environment switch read by updating turns the comparison into a rewrite.
 */
#include "support/GoldenPicture.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/Command.h"

namespace quarvane::testing {

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void putBE32(Bytes& out, std::uint32_t v) {
    // Most significant byte first, as PNG stores its integers.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void putChunk(Bytes& out, const char type[4], const Bytes& data) {
    putBE32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length, so it is taken from start, where the
    // type begins.
    putBE32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Ties go to a, then b, in the order the PNG Paeth predictor uses.
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

bool updating() {
    const char* value = std::getenv("QUARVANE_UPDATE_GOLDENS");
    // Unset, empty and "0" all mean compare; any other value means rewrite.
    return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

Bytes indexedPng(const Framebuffer& picture) {
    constexpr int w = Framebuffer::width, h = Framebuffer::height;
    Bytes out(std::begin(signature), std::end(signature));
    Bytes header;
    putBE32(header, w);
    putBE32(header, h);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed, deflate, adaptive filters, no interlace
    putChunk(out, "IHDR", header);
    Bytes palette = picture.palette;
    // The PLTE always carries 256 entries: a shorter palette is padded with zeros and a longer one
    // is cut.
    palette.resize(768, 0);
    putChunk(out, "PLTE", palette);
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        // Each row starts with filter type 0 (none), so a row is 321 bytes: the filter byte and
        // 320 indices.
        raw.push_back(0);
        raw.insert(raw.end(), picture.pixels.begin() + y * w, picture.pixels.begin() + (y + 1) * w);
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

std::optional<Framebuffer> readIndexedPng(ByteView png, std::string& error) {
    constexpr std::size_t w = Framebuffer::width, h = Framebuffer::height;
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) {
        error = "not a PNG file";
        return std::nullopt;
    }
    Framebuffer picture;
    Bytes packed;
    bool header = false;
    for (std::size_t at = 8; at < png.size();) {
        // A chunk needs 12 bytes beyond its data (length, type, CRC). The length is compared with
        // what remains rather than added to at, so a huge length cannot wrap around.
        if (png.size() - at < 12 || be32(&png[at]) > png.size() - at - 12) {
            error = "truncated chunk at " + std::to_string(at);
            return std::nullopt;
        }
        const std::size_t length = be32(&png[at]);
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        const std::uint8_t* data = &png[at + 8];
        // The CRC is chained over the four type bytes and then the data, matching what putChunk
        // writes.
        if (crc32(crc32(0, &png[at + 4], 4), data, static_cast<uInt>(length)) != be32(data + length)) {
            error = "bad CRC in chunk " + type;
            return std::nullopt;
        }
        if (type == "IHDR") {
            // Checks the size, width, height, bit depth 8, colour type 3 and interlace byte 0; the
            // compression and filter method bytes are not read.
            if (length != 13 || be32(data) != w || be32(data + 4) != h || data[8] != 8 || data[9] != 3 || data[12] != 0) {
                error = "not a 320 x 200 8-bit indexed, non-interlaced PNG";
                return std::nullopt;
            }
            header = true;
        } else if (type == "PLTE") {
            if (length % 3 != 0 || length > 768) {
                error = "bad palette";
                return std::nullopt;
            }
            // A palette of fewer than 256 entries fills only the start; the remaining entries keep
            // the Framebuffer's own values.
            std::copy(data, data + length, picture.palette.begin());
        } else if (type == "IDAT") {
            // IDAT chunks are joined in order into one zlib stream.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            // Chunks after IEND are never read; unknown chunk types fall through to the step below
            // and are skipped.
            break;
        }
        at += 12 + length;
    }
    if (!header) {
        error = "no IHDR chunk";
        return std::nullopt;
    }
    // 200 rows of 321 bytes, 64200 in all. uncompress fails on more data and the size test catches
    // less.
    Bytes raw(h * (w + 1));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || size != raw.size()) {
        error = "image data does not inflate to 320 x 200 pixels";
        return std::nullopt;
    }
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t filter = raw[y * (w + 1)];
        const std::uint8_t* line = &raw[y * (w + 1) + 1];
        std::uint8_t* row = &picture.pixels[y * w];
        // With one byte per pixel, a is the left pixel, b the already reconstructed pixel above
        // and c the one above-left. Off the image they count as 0.
        const std::uint8_t* above = y > 0 ? &picture.pixels[(y - 1) * w] : nullptr;
        for (std::size_t x = 0; x < w; ++x) {
            const int a = x > 0 ? row[x - 1] : 0, b = above ? above[x] : 0, c = x > 0 && above ? above[x - 1] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paeth(a, b, c); break;
                default: error = "unknown row filter " + std::to_string(filter); return std::nullopt;
            }
            // The sum wraps modulo 256: filter 1 with filtered bytes 250 and 10 gives pixels 250
            // and 4.
            row[x] = static_cast<std::uint8_t>(line[x] + predicted);
        }
    }
    return picture;
}

std::string goldenMismatch(const Framebuffer& picture, const std::filesystem::path& golden) {
    std::filesystem::path actual = golden;
    // A golden dir/hall.png gets dir/hall.actual.png.
    actual.replace_extension(".actual.png");
    // The error_code overloads keep these filesystem calls from throwing; their outcome is not
    // checked.
    std::error_code ignored;
    // In update mode any leftover actual picture is removed and the call reports a match.
    if (updating()) {
        std::filesystem::create_directories(golden.parent_path(), ignored);
        writeFile(golden, indexedPng(picture));
        std::filesystem::remove(actual, ignored);
        return "";
    }
    std::string problem;
    if (!std::filesystem::exists(golden)) {
        problem = "no golden picture " + golden.string();
    } else {
        std::string error;
        const std::optional<Framebuffer> expected = readIndexedPng(readFile(golden), error);
        if (!expected) {
            problem = golden.string() + ": " + error;
        } else if (*expected != picture) {
            std::size_t differing = 0, first = 0;
            // Walking downward leaves first at the lowest differing index, so index 645 reports
            // (5, 2).
            for (std::size_t i = picture.pixels.size(); i-- > 0;) {
                if (picture.pixels[i] != expected->pixels[i]) ++differing, first = i;
            }
            problem = golden.string() + ": " + std::to_string(differing) + " pixels differ";
            // differing is 0 when every pixel matches and the inequality came from other members,
            // such as the palette.
            if (differing) {
                problem += ", the first at (" + std::to_string(first % Framebuffer::width) + ", " + std::to_string(first / Framebuffer::width) +
                           "): " + std::to_string(picture.pixels[first]) + " where the golden has " + std::to_string(expected->pixels[first]);
            }
            if (picture.palette != expected->palette) problem += "; the palettes differ";
        }
    }
    if (problem.empty()) {
        // A match also removes any actual picture left beside the golden.
        std::filesystem::remove(actual, ignored);
        return "";
    }
    writeFile(actual, indexedPng(picture));
    return problem + " (actual picture written to " + actual.string() + "; QUARVANE_UPDATE_GOLDENS=1 rewrites the golden)";
}

}  // namespace quarvane::testing
