/*
 * Compile-time checks of the byte class table against its documented classes.
 */
#include "script/ScriptText.h"

namespace quarvane {

static_assert(isScriptSpace(0x20) && isScriptSpace(0xA0) && !isScriptSpace('A'));
static_assert(isWordByte('_') && isWordByte(0xB5) && !isWordByte(0xD7) && !isWordByte('-'));

}  // namespace quarvane
