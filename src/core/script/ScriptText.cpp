#include "script/ScriptText.h"

namespace quarvane {

bool isScriptSpace(std::uint8_t b) {
    return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20) || b == 0x85 || b == 0xA0;
}

bool isWordByte(std::uint8_t b) {
    if (isDigitByte(b) || isAsciiLetter(b) || b == '_') return true;
    switch (b) {
        case 0xAA: case 0xB2: case 0xB3: case 0xB5: case 0xB9: case 0xBA: case 0xBC: case 0xBD: case 0xBE:
            return true;
        default:
            return b >= 0xC0 && b != 0xD7 && b != 0xF7;
    }
}

}  // namespace quarvane
