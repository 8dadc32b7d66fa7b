/*
 * Decodes FLC animations held in memory. The constructor checks the header and walks the top-level
 * chunks once, recording where each frame chunk lies. nextFrame then walks one frame's sub-chunks
 * and hands each to decodeChunk inside a bounded Payload reader. The per-type decoders change the
 * persistent picture and palette in place, and these carry over from frame to frame, which is why
 * frames must be decoded in index order.
 */
#include "formats/FlicDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quarvane {

namespace {

// The frame head holds its sub-chunk count as a 16-bit value at offset 6; each chunk head is a
// 32-bit size followed by a 16-bit type.
constexpr std::int64_t headerSize = 128;
constexpr std::int64_t chunkHeadSize = 6;
constexpr std::int64_t frameHeadSize = 16;

constexpr std::int64_t typeColor256 = 4;
constexpr std::int64_t typeDeltaFlc = 7;
constexpr std::int64_t typeColor64 = 11;
constexpr std::int64_t typeDeltaFli = 12;
constexpr std::int64_t typeBlack = 13;
constexpr std::int64_t typeByteRun = 15;
constexpr std::int64_t typeCopy = 16;
constexpr std::int64_t typeStamp = 18;
constexpr std::int64_t typePrefix = 0xF100;
constexpr std::int64_t typeFrame = 0xF1FA;

// Lower-case hex without leading zeros; the do-while makes 0 print as "0".
std::string hex(std::int64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return text;
}

}  // namespace

// A bounded reader over one sub-chunk's payload: every read past its end fails with the offset
// that was to be read.
struct FlicDecoder::Payload {
    const std::uint8_t* data;
    std::int64_t pos;
    std::int64_t end;

    std::int64_t left() const { return end - pos; }

    void need(std::int64_t count) const {
        if (count > end - pos) {
            throw FormatError("truncated FLC chunk at " + std::to_string(pos) + ", ending at " + std::to_string(end));
        }
    }
    std::int64_t u8() {
        need(1);
        return data[pos++];
    }
    std::int64_t s8() {
        need(1);
        return static_cast<std::int8_t>(data[pos++]);
    }
    std::int64_t u16() {
        need(2);
        // The view runs from the file's start to the payload end, so `pos` is a file offset and
        // the shared reader cannot read past the payload.
        const std::int64_t value = quarvane::u16(ByteView(data, static_cast<std::size_t>(end)), pos);
        pos += 2;
        return value;
    }
    const std::uint8_t* take(std::int64_t count) {
        need(count);
        const std::uint8_t* p = data + pos;
        pos += count;
        return p;
    }
};

FlicDecoder::FlicDecoder(Bytes data) : data_(std::move(data)) {
    const auto fileSize = static_cast<std::int64_t>(data_.size());
    if (fileSize < headerSize) throw FormatError("FLC header is truncated");
    if (u16(data_, 4) != 0xAF12) throw FormatError("not an FLC file");
    frameCount_ = u16(data_, 6);
    width_ = u16(data_, 8);
    height_ = u16(data_, 10);
    // The dimensions are checked here, before the picture is allocated at the end of the
    // constructor.
    if (width_ == 0 || height_ == 0 || width_ * height_ > maxPixels) {
        throw FormatError("invalid FLC dimensions " + std::to_string(width_) + "x" + std::to_string(height_));
    }
    if (u16(data_, 12) != 8) throw FormatError("FLC is not 8-bit indexed");
    speed_ = u32(data_, 16);

    std::int64_t offset = headerSize;
    // The walk stops after the declared number of frames or when fewer than six bytes remain;
    // bytes after the last frame are never examined.
    while (static_cast<std::int64_t>(frames_.size()) < frameCount_ && fileSize - offset >= chunkHeadSize) {
        const std::int64_t size = u32(data_, offset);
        const std::int64_t type = u16(data_, offset + 4);
        // A size of at least 6 keeps the walk moving forward, and comparing against the remaining
        // length avoids overflowing offset + size.
        if (size < chunkHeadSize || size > fileSize - offset) {
            throw FormatError("invalid FLC chunk at " + std::to_string(offset));
        }
        if (type == typeFrame) {
            if (size < frameHeadSize) throw FormatError("truncated FLC frame at " + std::to_string(offset));
            frames_.push_back({offset, size});
        } else if (type != typePrefix && type != typeStamp) {
            throw FormatError("unexpected FLC top-level chunk 0x" + hex(type));
        }
        offset += size;
    }
    // For example, a header declaring 10 frames over a file that holds 9 frame chunks fails here.
    if (static_cast<std::int64_t>(frames_.size()) != frameCount_) {
        throw FormatError("FLC declares " + std::to_string(frameCount_) + " frames but contains " +
                          std::to_string(frames_.size()));
    }
    // The first frame is drawn over index 0 everywhere and an all-black palette.
    pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
    palette_.assign(768, 0);
}

std::optional<FlicFrame> FlicDecoder::nextFrame() {
    if (index_ >= static_cast<std::int64_t>(frames_.size())) return std::nullopt;
    const FrameChunk frame = frames_[static_cast<std::size_t>(index_)];
    const std::int64_t end = frame.offset + frame.size;
    const std::int64_t chunks = u16(data_, frame.offset + 6);
    std::int64_t pos = frame.offset + frameHeadSize;
    for (std::int64_t i = 0; i < chunks; ++i) {
        if (end - pos < chunkHeadSize) throw FormatError("truncated FLC frame chunk");
        const std::int64_t size = u32(data_, pos);
        const std::int64_t type = u16(data_, pos + 4);
        if (size < chunkHeadSize || size > end - pos) throw FormatError("invalid FLC frame chunk");
        Payload in{data_.data(), pos + chunkHeadSize, pos + size};
        decodeChunk(type, in);
        pos += size;
    }
    ++index_;
    return FlicFrame{pixels_, palette_};
}

void FlicDecoder::decodeChunk(std::int64_t type, Payload& in) {
    switch (type) {
    case typeColor256: decodePalette(in, false); break;
    case typeColor64: decodePalette(in, true); break;
    case typeDeltaFlc: decodeWordDelta(in); break;
    case typeDeltaFli: decodeLineDelta(in); break;
    // Clears the picture to index 0; the palette is left as it is.
    case typeBlack: std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0}); break;
    case typeByteRun: decodeByteRun(in); break;
    case typeCopy: decodeCopy(in); break;
    case typeStamp:
    case typePrefix: break;
    default: throw FormatError("unsupported FLC chunk 0x" + hex(type));
    }
}

void FlicDecoder::decodePalette(Payload& in, bool sixBit) {
    // Each packet first skips a number of colours, counted from where the previous packet ended,
    // then sets `count` colours; a count byte of 0 means 256.
    const std::int64_t packets = in.u16();
    std::int64_t colour = 0;
    for (std::int64_t p = 0; p < packets; ++p) {
        colour += in.u8();
        std::int64_t count = in.u8();
        if (count == 0) count = 256;
        // For example, skipping to colour 250 with a count of 10 would reach 260, so it fails.
        if (colour + count > 256) throw FormatError("FLC palette packet exceeds 256 colours");
        const std::uint8_t* rgb = in.take(count * 3);
        std::uint8_t* out = palette_.data() + colour * 3;
        if (sixBit) {
            // Components above 63 lie outside the format; like the VGA DAC, only the low six bits count.
            for (std::int64_t i = 0; i < count * 3; ++i) {
                const int v = rgb[i] & 63;
                // This scales 0..63 onto 0..255: 63 gives 252 + 3 = 255, and 32 gives 128 + 2 =
                // 130.
                out[i] = static_cast<std::uint8_t>(v * 4 + v / 16);
            }
        } else {
            std::memcpy(out, rgb, static_cast<std::size_t>(count * 3));
        }
        colour += count;
    }
}

void FlicDecoder::decodeByteRun(Payload& in) {
    for (std::int64_t y = 0; y < height_; ++y) {
        in.u8();  // the row's packet count: old files overflow it, so rows end by width alone
        std::uint8_t* row = pixels_.data() + y * width_;
        std::int64_t x = 0;
        while (x < width_) {
            // A positive count repeats the next byte that many times; a negative count copies that
            // many literal bytes, so -3 copies the next three.
            const std::int64_t count = in.s8();
            if (count > 0) {
                if (x + count > width_) throw FormatError("FLC run exceeds line");
                std::memset(row + x, static_cast<int>(in.u8()), static_cast<std::size_t>(count));
                x += count;
            } else if (count < 0) {
                const std::int64_t n = -count;
                if (x + n > width_ || n > in.left()) throw FormatError("truncated FLC BRUN literal");
                std::memcpy(row + x, in.take(n), static_cast<std::size_t>(n));
                x += n;
            } else {
                // A zero count would leave x where it is, and the row would never end.
                throw FormatError("zero-length FLC BRUN run");
            }
        }
    }
}

void FlicDecoder::decodeLineDelta(Payload& in) {
    // Unlike BRUN, a negative count here repeats one byte and a positive count copies literals;
    // each packet first skips a number of pixels.
    const std::int64_t first = in.u16();
    const std::int64_t lines = in.u16();
    if (first + lines > height_) throw FormatError("FLC LC lines exceed frame");
    for (std::int64_t y = first; y < first + lines; ++y) {
        std::uint8_t* row = pixels_.data() + y * width_;
        const std::int64_t packets = in.u8();
        std::int64_t x = 0;
        for (std::int64_t p = 0; p < packets; ++p) {
            x += in.u8();
            const std::int64_t count = in.s8();
            if (count < 0) {
                const std::int64_t n = -count;
                if (x + n > width_) throw FormatError("FLC run exceeds line");
                std::memset(row + x, static_cast<int>(in.u8()), static_cast<std::size_t>(n));
                x += n;
            } else {
                // A count of 0 copies nothing.
                if (x + count > width_ || count > in.left()) throw FormatError("truncated FLC LC literal");
                std::memcpy(row + x, in.take(count), static_cast<std::size_t>(count));
                x += count;
            }
        }
    }
}

void FlicDecoder::decodeWordDelta(Payload& in) {
    // `lines` counts only lines that carry packets; skip words and last-pixel words do not use one
    // up.
    std::int64_t lines = in.u16();
    std::int64_t y = 0;
    while (lines > 0) {
        const std::int64_t word = in.u16();
        // The top two bits pick the word's meaning: 11 skips lines, 10 sets the line's last pixel,
        // and 00 and 01 both fall through as a packet count.
        switch (word >> 14) {
        case 3:
            // The skip is the word read as a negative 16-bit number: 0xFFFE skips 2 lines.
            y += 65536 - word;
            // y may equal the height here; any line that is then written is checked below.
            if (y > height_) throw FormatError("FLC SS2 line skip exceeds frame");
            continue;
        case 2:
            if (y >= height_) throw FormatError("FLC SS2 last pixel exceeds frame");
            pixels_[static_cast<std::size_t>(y * width_ + width_ - 1)] = static_cast<std::uint8_t>(word & 0xFF);
            continue;
        default: break;
        }
        if (y >= height_) throw FormatError("FLC SS2 line exceeds frame");
        std::uint8_t* row = pixels_.data() + y * width_;
        std::int64_t x = 0;
        for (std::int64_t p = 0; p < word; ++p) {
            x += in.u8();
            const std::int64_t count = in.s8();
            if (count < 0) {
                // Counts are in pixel pairs: -3 with the pair (5, 7) writes 5 7 5 7 5 7.
                const std::int64_t n = -count;
                if (x + 2 * n > width_) throw FormatError("FLC SS2 repeat exceeds line");
                const std::uint8_t* pair = in.take(2);
                for (std::int64_t i = 0; i < n; ++i) {
                    row[x + 2 * i] = pair[0];
                    row[x + 2 * i + 1] = pair[1];
                }
                x += 2 * n;
            } else {
                if (x + 2 * count > width_ || 2 * count > in.left()) throw FormatError("truncated FLC SS2 literal");
                std::memcpy(row + x, in.take(2 * count), static_cast<std::size_t>(2 * count));
                x += 2 * count;
            }
        }
        ++y;
        --lines;
    }
}

void FlicDecoder::decodeCopy(Payload& in) {
    // For example, a 100-byte payload on a 10 x 20 frame fills pixels 0 to 99 and zeroes 100 to
    // 199; any payload beyond the picture is ignored.
    const std::int64_t n = std::min(in.left(), width_ * height_);
    std::memcpy(pixels_.data(), in.take(n), static_cast<std::size_t>(n));
    std::fill(pixels_.begin() + n, pixels_.end(), std::uint8_t{0});
}

}  // namespace quarvane
