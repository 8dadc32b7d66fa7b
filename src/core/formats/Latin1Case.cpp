/*
 * Decodes and encodes UTF-8 one scalar at a time and builds Latin-1 case mapping on that decoder.
 * nextMultiByteUtf8 holds the decoding rule. The other functions walk text through the header's
 * inline wrappers, which move an index past each scalar, or by one byte for a malformed sequence.
 * mapLatin1 re-encodes only the scalars it maps and copies all other bytes as they stand.
 */
#include "formats/Latin1Case.h"

#include <cstdint>

namespace quarvane {

// For example, U+00E9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<char32_t> nextMultiByteUtf8(std::string_view utf8, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // min is the smallest code point each length may carry, so an overlong form such as 0xC0
        // 0x80 fails below.
        extra = 1, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
        ++i;
        return std::nullopt;
    }
    bool ok = i + static_cast<std::size_t>(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) ok = false;
        c = (c << 6) | (b & 0x3F);
    }
    // A truncated sequence fails here, as do a value above U+10FFFF (leads 0xF5 to 0xF7) and a
    // surrogate; each moves on by the lead byte alone.
    if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return std::nullopt;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (!nextWellFormedUtf8(text, i)) return false;
    return true;
}

std::u32string decodeUtf8(std::string_view utf8) {
    std::u32string out;
    // Each scalar takes at least one byte, so the byte count bounds the result's length.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) out += nextUtf8Scalar(utf8, i);
    return out;
}

std::string firstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t at = 0;
    // For example, "é!" with count 1 stops with at equal to 2, giving "é".
    for (std::size_t taken = 0; taken < count && at < utf8.size(); ++taken) nextUtf8Scalar(utf8, at);
    return std::string(utf8.substr(0, at));
}

namespace {

// Maps the scalars of Latin-1 (and U+0178, the capital of 'ÿ') and passes everything else through
// as it stands, malformed bytes included.
template <typename Map>
std::string mapLatin1(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t from = i;
        // A malformed byte decodes as U+FFFD, which fails the test below, so its own single byte
        // is copied.
        const char32_t c = nextUtf8Scalar(text, i);
        if (c <= 0xFF || c == 0x178) {
            map(out, static_cast<std::uint32_t>(c));
        } else {
            out.append(text.substr(from, i - from));
        }
    }
    return out;
}

}  // namespace

std::string latin1UpperCased(std::string_view utf8) {
    return mapLatin1(utf8, [](std::string& out, std::uint32_t c) {
        // 0xF7, the division sign, lies in the letter range but has no case; ÿ, µ and ß have
        // capitals only outside Latin-1.
        if (c >= 'a' && c <= 'z') c -= 0x20;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 0x20;
        else if (c == 0xFF) c = 0x178;
        else if (c == 0xB5) c = 0x39C;
        else if (c == 0xDF) { out += "SS"; return; }
        appendUtf8(out, c);
    });
}

std::string latin1LowerCased(std::string_view utf8) {
    return mapLatin1(utf8, [](std::string& out, std::uint32_t c) {
        // 0xD7, the multiplication sign, is skipped the same way.
        if (c >= 'A' && c <= 'Z') c += 0x20;
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 0x20;
        else if (c == 0x178) c = 0xFF;
        appendUtf8(out, c);
    });
}

}  // namespace quarvane
