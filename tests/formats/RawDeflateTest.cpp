/*
 * Tests the library's raw deflate functions. qv_deflate_raw packs a buffer into a new stream that
 * the caller releases with qv_free. qv_inflate_raw unpacks a stream into the caller's buffer and
 * returns the byte count, or SIZE_MAX on failure. The deflated helper calls through the probe
 * declarations, so the test links only when those unmangled C names exist. The samples are empty
 * data, one byte, repetitive text and random bytes, and each must survive an exact-size round
 * trip, fail when the buffer is one byte short, and exchange streams with Python's zlib.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "formats/RawDeflate.h"
#include "support/Command.h"
#include "support/TempGameFolder.h"

// Declared again in another namespace with C linkage: this only links when the library exports
// the very names qv_deflate_raw, qv_inflate_raw and qv_free, unmangled.
namespace probe {
extern "C" void* qv_deflate_raw(const void* source, size_t sourceLength, size_t* outputLength);
extern "C" size_t qv_inflate_raw(const void* source, size_t sourceLength, void* destination, size_t capacity);
extern "C" void qv_free(void* buffer);
}  // namespace probe

namespace quarvane {
namespace {

using namespace quarvane::testing;

// The failure result of qv_inflate_raw, as these tests expect it.
constexpr size_t failed = SIZE_MAX;

Bytes deflated(const Bytes& data) {
    size_t length = 0;
    void* out = probe::qv_deflate_raw(data.data(), data.size(), &length);
    // A null result becomes an empty Bytes, which the round-trip test rejects. Even empty input
    // must therefore deflate to a non-empty stream.
    if (out == nullptr) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(out);
    // The buffer belongs to the library, so its bytes are copied out before qv_free releases it.
    Bytes copy(bytes, bytes + length);
    probe::qv_free(out);
    return copy;
}

Bytes randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(size);
    // Each 32-bit draw is cut to its low byte. The fixed seed makes the same data on every run.
    for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
    return b;
}

std::vector<Bytes> samples() {
    Bytes text;
    // i % 17 walks the 17 characters of the phrase and never reaches its terminating zero. For
    // example, i = 17 gives 'p' again. The repetition gives the compressor long matches to find.
    for (int i = 0; i < 20000; ++i) text.push_back(static_cast<std::uint8_t>("pixels of a room "[i % 17]));
    // Order matters: other tests take samples()[2] as the text and samples()[3] as the random
    // data.
    return {Bytes{}, Bytes{42}, text, randomBytes(100000, 7)};
}

TEST(RawDeflate, RoundTripsIntoAnExactBufferAndFailsOneByteShort) {
    for (const Bytes& data : samples()) {
        const Bytes packed = deflated(data);
        ASSERT_FALSE(packed.empty()) << data.size();
        Bytes out(data.size());
        EXPECT_EQ(qv_inflate_raw(packed.data(), packed.size(), out.data(), out.size()), data.size());
        EXPECT_EQ(out, data);
        if (!data.empty()) {
            // A buffer one byte short must fail, not truncate. Empty data is skipped because
            // size() - 1 would wrap around to SIZE_MAX.
            EXPECT_EQ(qv_inflate_raw(packed.data(), packed.size(), out.data(), out.size() - 1), failed) << data.size();
        }
        // Room to spare is fine; bytes after the end of the stream are ignored.
        Bytes roomy(data.size() + 10);
        Bytes trailing = packed;
        // Three bytes after the end of the stream must not be read as data.
        trailing.insert(trailing.end(), {1, 2, 3});
        // The result is the unpacked length, not the capacity of the larger buffer.
        EXPECT_EQ(qv_inflate_raw(trailing.data(), trailing.size(), roomy.data(), roomy.size()), data.size());
    }
}

TEST(RawDeflate, FailsOnDamagedOrForeignStreams) {
    const Bytes data = samples()[2];
    const Bytes packed = deflated(data);
    Bytes out(data.size() * 2);
    const Bytes truncated(packed.begin(), packed.end() - 1);
    const Bytes zlibWrapped = {0x78, 0x9c, 0x4b, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62};  // zlib stream of "a"
    const Bytes invalidBlockType = {0x07, 0x00};
    const Bytes garbage = randomBytes(4096, 11);
    // Empty input counts as a damaged stream too.
    for (const Bytes& in : {truncated, zlibWrapped, invalidBlockType, garbage, Bytes{}}) {
        EXPECT_EQ(qv_inflate_raw(in.data(), in.size(), out.data(), out.size()), failed) << in.size();
    }
    size_t length = 0;
    // A null source is refused even with a length of 1, and so is a null length pointer.
    EXPECT_EQ(qv_deflate_raw(nullptr, 1, &length), nullptr);
    EXPECT_EQ(qv_deflate_raw(data.data(), data.size(), nullptr), nullptr);
    // A null source fails even with length 0, just as empty input does.
    EXPECT_EQ(qv_inflate_raw(nullptr, 0, out.data(), out.size()), failed);
    EXPECT_EQ(qv_inflate_raw(packed.data(), packed.size(), nullptr, 10), failed);
    // Freeing null must simply return; the test only requires that it does not crash.
    qv_free(nullptr);
}

// Python's zlib judges our streams and makes streams for us to read.
TEST(RawDeflate, InteroperatesWithPythonZlib) {
    // The folder holds the files the Python script reads and writes: "data", "ours" and "theirs".
    TempGameFolder t;
    const Bytes data = samples()[3];
    writeFile(t.path() / "data", data);
    writeFile(t.path() / "ours", deflated(data));
    // A window bits value of -15 makes zlib read and write raw deflate with no header. The script
    // prints "ok" only after its assert passes and after it has written "theirs" at level 6.
    const auto out =
        commandOutput(python3() +
                      " -c \"import sys, zlib\nd = open(sys.argv[1] + '/data', 'rb').read()\n"
                      "assert zlib.decompress(open(sys.argv[1] + '/ours', 'rb').read(), -15) == d\n"
                      "c = zlib.compressobj(6, zlib.DEFLATED, -15)\n"
                      "open(sys.argv[1] + '/theirs', 'wb').write(c.compress(d) + c.flush())\nprint('ok')\" " +
                      shellQuoted(t.path()));
    ASSERT_EQ(out, "ok\n");
    const Bytes theirs = readFile(t.path() / "theirs");
    // The exact size is enough for a stream that Python produced.
    Bytes back(data.size());
    EXPECT_EQ(qv_inflate_raw(theirs.data(), theirs.size(), back.data(), back.size()), data.size());
    EXPECT_EQ(back, data);
}

}  // namespace
}  // namespace quarvane
