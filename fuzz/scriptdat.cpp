// SCRIPT.DAT: the model of any accepted file (with the input itself standing in for the game's
// executable as the source of class names), the task lists and process record of every slot, the
// kernel words and defines, and encoding: a process record encodes back to its `b` block, and the
// encoded file parses back to the same model.
#include <cstddef>
#include <cstdint>

#include "save/ScriptDat.h"

namespace {

// The model without the archive's entries, which encoding rebuilds rather than keeps.
quarvane::ScriptDat withoutEntries(quarvane::ScriptDat dat) {
    dat.flex.entries.clear();
    dat.flex.order.reset();
    return dat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::ByteView bytes(data, size);
    try {
        const quarvane::ScriptDat dat =
            quarvane::ScriptDat::parse(bytes, quarvane::ClassNames{quarvane::Bytes(bytes.begin(), bytes.end())});
        for (const quarvane::Slot& slot : dat.slots) {
            (void)(slot.vtable() + slot.group() + slot.type() + slot.serial());
            (void)slot.kind();
            (void)slot.note();
            try {
                (void)slot.task();
            } catch (const quarvane::FormatError&) {
            }
            try {
                if (const auto proc = slot.proc()) {
                    if (proc->encode() != slot.b) __builtin_trap();
                    (void)proc->script();
                }
            } catch (const quarvane::FormatError&) {
            }
        }
        (void)dat.kernelFields();
        (void)dat.defines();
        const quarvane::Bytes encoded = dat.encode();
        const quarvane::ScriptDat again = quarvane::ScriptDat::parse(encoded, std::nullopt);
        quarvane::ScriptDat unnamed = dat;
        for (quarvane::Slot& slot : unnamed.slots) slot.className.reset();
        if (withoutEntries(again) != withoutEntries(unnamed)) __builtin_trap();
        if (again.encode() != encoded) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
