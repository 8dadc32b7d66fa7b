// SCRIPT.DAT: the model of any accepted file, the task lists and process record of every slot, and
// encoding, which must read back to a model that encodes the same again.
#include <cstddef>
#include <cstdint>

#include "save/ScriptDat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const quarvane::ScriptDat dat = quarvane::ScriptDat::parse(quarvane::ByteView(data, size), std::nullopt);
        for (const quarvane::Slot& slot : dat.slots) {
            (void)(slot.vtable() + slot.group() + slot.type() + slot.serial());
            (void)slot.kind();
            (void)slot.note();
            try {
                (void)slot.task();
            } catch (const quarvane::FormatError&) {
            }
            try {
                (void)slot.proc();
            } catch (const quarvane::FormatError&) {
            }
        }
        const quarvane::Bytes encoded = dat.encode();
        if (quarvane::ScriptDat::parse(encoded, std::nullopt).encode() != encoded) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
