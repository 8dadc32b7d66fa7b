#include "support/SoundSamplesWriter.h"

#include "support/FlexWriter.h"

namespace quarvane::testing {

Bytes soundSamplesArchive(const std::vector<SoundSampleSpec>& samples, const std::vector<std::string>& names) {
    FlexWriter writer;
    for (const SoundSampleSpec& sample : samples) {
        Bytes entry(32, 0);
        putU32(entry, 0, sample.length.value_or(static_cast<std::uint32_t>(sample.pcm.size())));
        putU16(entry, 4, sample.rate);
        putU32(entry, 8, sample.loopStart);
        putU32(entry, 12, sample.loopLength);
        entry.insert(entry.end(), sample.pcm.begin(), sample.pcm.end());
        writer.add(std::move(entry));
    }
    Bytes table;
    for (const std::string& name : names) {
        Bytes record(9, 0);
        for (std::size_t i = 0; i < name.size() && i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(name[i]);
        table.insert(table.end(), record.begin(), record.end());
    }
    writer.add(std::move(table));
    return writer.write();
}

}  // namespace quarvane::testing
