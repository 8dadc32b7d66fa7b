/*
 * Builds a minimal SoundFont 2 file in memory: one sine sample, two instruments that play it with
 * different root keys, and two presets, in banks 0 and 128, each pointing at one instrument. The
 * anonymous helpers encode RIFF chunks and the fixed-size pdta records. write() assembles the
 * sample data, the instrument and preset tables with their terminal records, and the sample
 * headers. It then nests all of this in INFO, sdta and pdta lists under one sfbk RIFF chunk.
 */
#include "support/SF2Writer.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace quarvane::testing {

namespace {

// SoundFont generator numbers.
constexpr int instrumentGen = 41;
constexpr int attackVolEnv = 34;
constexpr int releaseVolEnv = 38;
constexpr int sampleModes = 54;
constexpr int overridingRootKey = 58;
constexpr int sampleID = 53;

void append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Names are padded to the 20-byte name field that SoundFont records use.
Bytes name(std::string_view text) { return padded(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 20); }

// A RIFF chunk: id, little-endian size, data, a pad byte after an odd size.
Bytes chunk(std::string_view id, const Bytes& data) {
    Bytes out(id.begin(), id.end());
    append(out, le(static_cast<std::int64_t>(data.size()), 4));
    append(out, data);
    // RIFF chunks start on even offsets, so an odd size gets a pad byte that the size field
    // doesn't count.
    if (data.size() % 2) out.push_back(0);
    return out;
}

// The data of a LIST or RIFF chunk is its four-letter type followed by its children.
Bytes list(std::string_view id, std::string_view type, const std::vector<Bytes>& children) {
    Bytes data(type.begin(), type.end());
    for (const Bytes& child : children) append(data, child);
    return chunk(id, data);
}

Bytes gen(int oper, int amount) {
    Bytes out = le(oper, 2);
    append(out, le(amount, 2));
    return out;
}

// The second word is the modulator index, which is always 0 because there are no modulators.
Bytes bag(int genIndex) {
    Bytes out = le(genIndex, 2);
    append(out, le(0, 2));
    return out;
}

Bytes preset(std::string_view label, int program, int bank, int bagIndex) {
    Bytes out = name(label);
    append(out, le(program, 2));
    append(out, le(bank, 2));
    append(out, le(bagIndex, 2));
    append(out, Bytes(12, 0));  // library, genre, morphology
    return out;
}

Bytes instrument(std::string_view label, int bagIndex) {
    Bytes out = name(label);
    append(out, le(bagIndex, 2));
    return out;
}

}  // namespace

// Equal temperament around 440 Hz: key 69 with root 69 gives 440, and key 81 gives 880.
double SF2Writer::pitch(int key, int root) { return 440.0 * std::pow(2.0, (key - root) / 12.0); }

Bytes SF2Writer::write() const {
    // The sample: whole cycles, then the 46 zero samples every sample must be followed by.
    const std::int64_t length = cycle * cycles;
    Bytes pcm;
    for (std::int64_t i = 0; i < length; ++i) {
        const double x = std::sin(2 * std::numbers::pi * static_cast<double>(i) / cycle);
        // The sine is scaled to peaks of about plus or minus 16000 and stored as 16-bit
        // little-endian values.
        append(pcm, le(std::lround(x * 16000), 2));
    }
    append(pcm, Bytes(46 * 2, 0));

    // Two instruments over the one sample, differing in the root key only.
    Bytes igen;
    int gens = 0;
    std::vector<int> zoneStart;
    // Each zone has five generators, so zoneStart is 0 and 5, and gens ends at 10.
    for (const int root : {melodicRoot, drumRoot}) {
        zoneStart.push_back(gens);
        // An attack of -12000 timecents is about one millisecond, and sampleModes 1 loops
        // continuously. sampleID comes last in the zone, as SoundFont requires.
        for (const Bytes& g : {gen(attackVolEnv, -12000), gen(releaseVolEnv, releaseTimecents), gen(sampleModes, 1),
                               gen(overridingRootKey, root), gen(sampleID, 0)}) {
            append(igen, g);
            ++gens;
        }
    }
    // The terminal generator closes the list. The last bag points at it (index 10), and the EOI
    // record points one past the real bags.
    append(igen, gen(0, 0));
    Bytes ibag = bag(zoneStart[0]);
    append(ibag, bag(zoneStart[1]));
    append(ibag, bag(gens));
    Bytes inst = instrument("Sine", 0);
    append(inst, instrument("SineDrum", 1));
    append(inst, instrument("EOI", 2));

    // Each preset has a single zone whose only generator selects instrument 0 or instrument 1.
    Bytes pgen = gen(instrumentGen, 0);
    append(pgen, gen(instrumentGen, 1));
    append(pgen, gen(0, 0));
    Bytes pbag = bag(0);
    append(pbag, bag(1));
    append(pbag, bag(2));
    Bytes phdr = preset("Sine", 0, 0, 0);
    // Bank 128 is the percussion bank, so drums play through SineDrum and its root key.
    append(phdr, preset("Drums", 0, 128, 1));
    append(phdr, preset("EOP", 0, 0, 2));

    Bytes shdr = name("sine");
    // The fields are start, end, loop start, loop end and sample rate. The end excludes the 46
    // trailing zero samples, and the loop spans cycles 2 to 6.
    for (const std::int64_t v : {std::int64_t{0}, length, cycle * 2, cycle * 6, sampleRate}) append(shdr, le(v, 4));
    append(shdr, Bytes{69, 0});  // original pitch, no correction
    append(shdr, le(0, 2));      // no link
    append(shdr, le(1, 2));      // mono
    append(shdr, name("EOS"));
    // The terminal EOS header is 20 name bytes plus 26 zeros, which makes up the 46-byte shdr
    // record.
    append(shdr, Bytes(26, 0));

    // The ifil bytes give format version 2.1.
    const Bytes info = list("LIST", "INFO", {chunk("ifil", Bytes{2, 0, 1, 0}), chunk("isng", Bytes{'E', 'M', 'U', '8', '0', '0', '0', 0}),
                                              chunk("INAM", Bytes{'S', 'i', 'n', 'e', 0, 0})});
    const Bytes sdta = list("LIST", "sdta", {chunk("smpl", pcm)});
    const Bytes pdta = list("LIST", "pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", Bytes(10, 0)),
                                              chunk("pgen", pgen), chunk("inst", inst), chunk("ibag", ibag),
                                              chunk("imod", Bytes(10, 0)), chunk("igen", igen), chunk("shdr", shdr)});
    return list("RIFF", "sfbk", {info, sdta, pdta});
}

}  // namespace quarvane::testing
