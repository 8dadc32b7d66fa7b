#include "formats/KnownData.h"

#include <array>

namespace quarvane {

namespace {
// Generated at configure time: defines `knownFileRows`, a std::array<KnownFile, N>.
#include "formats/KnownFilesTable.inc"
}  // namespace

std::span<const KnownFile> KnownData::files() { return knownFileRows; }

}  // namespace quarvane
