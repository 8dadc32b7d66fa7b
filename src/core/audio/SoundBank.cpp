#include "audio/SoundBank.h"

#include <algorithm>
#include <optional>

#include "formats/Flex.h"
#include "formats/PlainText.h"

namespace quarvane {

namespace {

// One file of the SCRIPT folder as lines. The names and values read from them are ASCII, so the
// bytes are kept as they are: a Latin-1 byte never takes part in a name and never matches one.
std::vector<std::string_view> lines(const Bytes& file) {
    return splitLines(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

bool isNameChar(char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The name of a line: after leading spaces, tabs and carriage returns, a run of "_", letters and
// digits that begins with "_". `rest` is what follows the run.
std::optional<std::string_view> word(std::string_view line, std::string_view& rest) {
    std::size_t i = 0;
    while (i < line.size() && (isBlank(line[i]) || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] != '_') return std::nullopt;
    std::size_t end = i;
    while (end < line.size() && isNameChar(line[end])) ++end;
    rest = line.substr(end);
    return line.substr(i, end - i);
}

// The table key of a name: lower-cased, at most 24 characters.
std::string key(std::string_view name) {
    std::string out(name.substr(0, SoundBank::nameLength));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::map<std::string, std::int64_t> nameTable(const Bytes& soundsDef, const Bytes& sounds2Def,
                                              std::int64_t sampleCount) {
    std::map<std::string, std::int64_t> ids;
    std::int64_t number = 0;
    std::string_view rest;
    for (const std::string_view line : lines(soundsDef))
        if (const auto name = word(line, rest)) ids[key(*name)] = number++;

    for (const std::string_view line : lines(sounds2Def)) {
        const auto name = word(line, rest);
        if (!name) continue;
        std::size_t i = 0;
        while (i < rest.size() && isBlank(rest[i])) ++i;
        if (i >= rest.size() || rest[i] != '=') continue;
        ++i;
        while (i < rest.size() && isBlank(rest[i])) ++i;
        std::size_t end = i;
        while (end < rest.size() && !isBlank(rest[end]) && rest[end] != '\r') ++end;
        const std::string_view value = rest.substr(i, end - i);
        if (const auto known = ids.find(key(value)); known != ids.end()) {
            ids[key(*name)] = known->second;
        } else if (const auto n = parseDecimalSaturating(value)) {  // a huge number names no sample either way
            ids[key(*name)] = *n;
        }
    }
    std::erase_if(ids, [&](const auto& entry) { return entry.second < 0 || entry.second >= sampleCount; });
    return ids;
}

}  // namespace

void SoundBank::readSamples(const Flex& archive) {
    const std::vector<FlexEntry>& entries = archive.entries;
    // The last entry is the name table of 9-byte records; with no entries there are no names.
    Bytes names;
    if (!entries.empty()) names = archive.bytes(entries.back());
    const auto nameCount = static_cast<std::int64_t>(names.size()) / nameRecordSize;

    const std::size_t count = entries.empty() ? 0 : entries.size() - 1;
    samples.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const FlexEntry& entry = entries[i];
        const std::int64_t at = entry.offset;
        SoundSample sample;
        sample.index = static_cast<std::int64_t>(i);
        const std::int64_t headerLength = u32(archive.data, at);
        sample.rate = u16(archive.data, at + 4);
        sample.loopStart = u32(archive.data, at + 8);
        const std::int64_t loopLength = u32(archive.data, at + 12);
        sample.loopEnd = loopLength != 0 ? sample.loopStart + loopLength : 0;
        sample.length = std::min(headerLength, entry.size - headerSize);
        sample.pcmOffset = at + headerSize;
        if (sample.index < nameCount)
            sample.name = cString(names, sample.index * nameRecordSize, (sample.index + 1) * nameRecordSize);
        samples.push_back(std::move(sample));
    }
}

void SoundBank::readNames(const Bytes& soundsDef, const Bytes& sounds2Def) {
    ids = nameTable(soundsDef, sounds2Def, static_cast<std::int64_t>(samples.size()));
}

SoundBank::SoundBank(const GameFolder& game, std::string_view language) {
    Flex archive = game.parse("SOUND/" + std::string(language) + "SAMPLES.FLX", [this](Bytes bytes) {
        Flex flex(std::move(bytes));
        readSamples(flex);
        return flex;
    });
    const Bytes soundsDef = game.read("SCRIPT/SOUNDS.DEF");
    readNames(soundsDef, game.read("SCRIPT/SOUNDS2.DEF"));
    data = std::move(archive.data);
}

SoundBank::SoundBank(Bytes archive, const Bytes& soundsDef, const Bytes& sounds2Def) {
    Flex flex(std::move(archive));
    readSamples(flex);
    readNames(soundsDef, sounds2Def);
    data = std::move(flex.data);
}

std::vector<std::int8_t> SoundBank::pcm(std::int64_t index) const {
    const SoundSample& sample = samples.at(static_cast<std::size_t>(index));
    const ByteView bytes = clampedRange(data, sample.pcmOffset, sample.pcmOffset + sample.length);
    std::vector<std::int8_t> out(bytes.size());
    std::transform(bytes.begin(), bytes.end(), out.begin(), [](std::uint8_t b) { return static_cast<std::int8_t>(b); });
    return out;
}

double SoundBank::duration(std::int64_t index, std::int64_t pitch) const {
    const SoundSample& sample = samples.at(static_cast<std::size_t>(index));
    // In doubles: a pitch from a script may be any 64-bit value.
    const double rate = std::max(static_cast<double>(sample.rate) - static_cast<double>(pitch), 1.0);
    return static_cast<double>(sample.length) / rate;
}

}  // namespace quarvane
