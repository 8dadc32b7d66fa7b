#include "formats/RawDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

// zlib counts in `uInt`; longer buffers are handed over in pieces of at most this many bytes.
constexpr size_t maxPiece = UINT_MAX;

uInt piece(size_t remaining) { return static_cast<uInt>(std::min(remaining, maxPiece)); }

}  // namespace

extern "C" void* qv_deflate_raw(const void* source, size_t sourceLength, size_t* outputLength) {
    if (outputLength == nullptr || (source == nullptr && sourceLength != 0)) return nullptr;
    z_stream s{};
    if (deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;

    // Start from zlib's bound for the input (exact enough for one pass) and grow if it falls short.
    size_t capacity = sourceLength <= maxPiece ? static_cast<size_t>(deflateBound(&s, static_cast<uLong>(sourceLength)))
                                               : sourceLength / 2 + 64;
    auto* out = static_cast<unsigned char*>(std::malloc(capacity));
    if (out == nullptr) {
        deflateEnd(&s);
        return nullptr;
    }
    const auto* in = static_cast<const unsigned char*>(source);
    size_t consumed = 0, produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (produced == capacity) {
            const size_t grown = capacity + capacity / 2 + 64;
            auto* bigger = grown > capacity ? static_cast<unsigned char*>(std::realloc(out, grown)) : nullptr;
            if (bigger == nullptr) break;
            out = bigger;
            capacity = grown;
        }
        s.next_in = const_cast<unsigned char*>(in == nullptr ? nullptr : in + consumed);
        s.avail_in = piece(sourceLength - consumed);
        s.next_out = out + produced;
        s.avail_out = piece(capacity - produced);
        const uInt inBefore = s.avail_in, outBefore = s.avail_out;
        const bool last = s.avail_in == sourceLength - consumed;
        status = deflate(&s, last ? Z_FINISH : Z_NO_FLUSH);
        consumed += inBefore - s.avail_in;
        produced += outBefore - s.avail_out;
        // Z_BUF_ERROR only means no progress was possible with the space given: grow and go on.
        if (status == Z_BUF_ERROR && produced == capacity) status = Z_OK;
    }
    deflateEnd(&s);
    if (status != Z_STREAM_END) {
        std::free(out);
        return nullptr;
    }
    *outputLength = produced;
    return out;
}

extern "C" size_t qv_inflate_raw(const void* source, size_t sourceLength, void* destination, size_t capacity) {
    constexpr size_t failed = SIZE_MAX;
    if (source == nullptr || (destination == nullptr && capacity != 0)) return failed;
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK) return failed;

    const auto* in = static_cast<const unsigned char*>(source);
    // zlib refuses a null output pointer even for zero bytes of room.
    unsigned char spare = 0;
    auto* out = destination == nullptr ? &spare : static_cast<unsigned char*>(destination);
    size_t consumed = 0, produced = 0;
    int status = Z_OK;
    for (;;) {
        s.next_in = const_cast<unsigned char*>(in + consumed);
        s.avail_in = piece(sourceLength - consumed);
        s.next_out = out + produced;
        s.avail_out = piece(capacity - produced);
        const uInt inBefore = s.avail_in, outBefore = s.avail_out;
        status = inflate(&s, Z_NO_FLUSH);
        consumed += inBefore - s.avail_in;
        produced += outBefore - s.avail_out;
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) break;  // damaged stream
        const bool progressed = inBefore != s.avail_in || outBefore != s.avail_out;
        // Stuck with all input taken (incomplete stream) or all room used (output too large).
        if (!progressed && (consumed == sourceLength || produced == capacity)) break;
    }
    inflateEnd(&s);
    return status == Z_STREAM_END ? produced : failed;
}

extern "C" void qv_free(void* buffer) { std::free(buffer); }
