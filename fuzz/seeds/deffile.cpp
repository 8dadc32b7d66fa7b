/*
 * Registers two DefFile seeds for deffile: VARS with a repeated _ALPHA and a negative value, and
 * SOUNDS with no entries.
 */
#include "Seeds.h"
#include "save/DefFile.h"

namespace {

using quarvane::DefFile;

const int registered = quarvane::seeds::add("deffile", [] {
    const DefFile vars{{1, 2, '{', ' '}, "VARS", {{"_ALPHA", 1}, {"_BETA", -20}, {"_ALPHA", 3}}};
    const DefFile sounds{{}, "SOUNDS", {}};
    return std::vector<quarvane::seeds::Seed>{
        {"vars.def", vars.encode()},
        {"sounds.def", sounds.encode()},
    };
});

}  // namespace
