/*
 * Turns art keys into pack file names and hashes texture pixels into keys; file() splits a key on
 * slashes and passes each component through appendComponent, which checks the deviceNames set
 * built once at startup.
 */
#include "hires/HDArt.h"

#include <cstdio>

#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

std::set<std::string, std::less<>> makeDeviceNames() {
    std::set<std::string, std::less<>> names{"CON", "PRN", "AUX", "NUL"};
    // Adds COM1 to COM9 and LPT1 to LPT9, making 22 names with the four above.
    for (char digit = '1'; digit <= '9'; ++digit) {
        names.insert(std::string("COM") + digit);
        names.insert(std::string("LPT") + digit);
    }
    return names;
}

// One component of a key as a file or folder name.
void appendComponent(std::string& out, std::string_view component) {
    std::string name(component);
    for (char& c : name)
        if (c == '\\' || c == '\0') c = '_';
    // This is the part before the first dot, or the whole name when there is none: "con.txt" is
    // checked as "CON" and written "_con.txt".
    const std::string_view base = std::string_view(name).substr(0, name.find('.'));
    if (name == "." || name == ".." || HDArt::deviceNames.contains(latin1UpperCased(base))) out += '_';
    out += name;
}

}  // namespace

const std::set<std::string, std::less<>> HDArt::deviceNames = makeDeviceNames();

std::uint32_t HDArt::key(ByteView bytes) {
    // These are the FNV-1a offset basis and prime; xor comes before the multiply.
    std::uint32_t hash = 0x811C9DC5u;
    for (const std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 16777619u;
    }
    return hash;
}

std::string HDArt::textureKey(ByteView pixels) {
    char text[16];
    // Four letters, eight digits and the terminator make 13 bytes, which fits in the 16 of text.
    std::snprintf(text, sizeof text, "tex/%08x", static_cast<unsigned>(key(pixels)));
    return text;
}

std::string HDArt::file(std::string_view key) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        // Empty components are kept: "a//b" gives "a//b.frm", and a leading slash gives a leading
        // "/", which celPath strips.
        const std::size_t slash = key.find('/', start);
        appendComponent(out, key.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        out += '/';
        start = slash + 1;
    }
    return out + ".frm";
}

}  // namespace quarvane
