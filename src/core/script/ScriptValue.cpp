#include "script/ScriptValue.h"

namespace quarvane {

bool operator==(const ScriptValue& a, const ScriptValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case ScriptValue::Kind::Int: return a.asInt() == b.asInt();
        case ScriptValue::Kind::Str: return a.asStr() == b.asStr();
        case ScriptValue::Kind::List: {
            const auto& x = a.asList();
            const auto& y = b.asList();
            if (&x == &y) return true;
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!(x[i] == y[i])) return false;
            return true;
        }
    }
    return false;
}

bool truth(const ScriptValue& value) {
    switch (value.kind()) {
        case ScriptValue::Kind::Int: return value.asInt() != 0;
        case ScriptValue::Kind::Str: return !value.asStr().empty();
        case ScriptValue::Kind::List: return !value.asList().empty();
    }
    return false;
}

std::string pyStr(const ScriptValue& value) {
    switch (value.kind()) {
        case ScriptValue::Kind::Int: return std::to_string(value.asInt());
        case ScriptValue::Kind::Str: return value.asStr();
        case ScriptValue::Kind::List: return pyRepr(value);
    }
    return {};
}

std::string pyRepr(const ScriptValue& value) {
    if (!value.isList()) return value.isInt() ? std::to_string(value.asInt()) : pyRepr(std::string_view(value.asStr()));
    std::string out = "[";
    bool first = true;
    for (const auto& item : value.asList()) {
        if (!first) out += ", ";
        first = false;
        out += pyRepr(item);
    }
    return out + "]";
}

namespace {

// The next scalar of UTF-8 text and its length in bytes. A byte that starts no valid sequence is
// taken as the Latin-1 character of that byte, so no input is lost.
std::pair<std::uint32_t, std::size_t> nextScalar(std::string_view s, std::size_t i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    const auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<std::uint8_t>(s[i + k]) & 0xC0) == 0x80;
    };
    const auto c = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[i + k]) & 0x3F); };
    if (b < 0x80) return {b, 1};
    if (b >= 0xC2 && b <= 0xDF && cont(1)) return {((b & 0x1Fu) << 6) | c(1), 2};
    if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
        const std::uint32_t v = ((b & 0x0Fu) << 12) | (c(1) << 6) | c(2);
        if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) return {v, 3};
    }
    if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        const std::uint32_t v = ((b & 0x07u) << 18) | (c(1) << 12) | (c(2) << 6) | c(3);
        if (v >= 0x10000 && v <= 0x10FFFF) return {v, 4};
    }
    return {b, 1};
}

}  // namespace

std::string pyRepr(std::string_view text) {
    const bool useDouble = text.find('\'') != std::string_view::npos && text.find('"') == std::string_view::npos;
    const char quote = useDouble ? '"' : '\'';
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(1, quote);
    for (std::size_t i = 0; i < text.size();) {
        const auto [scalar, length] = nextScalar(text, i);
        if (scalar == '\t') out += "\\t";
        else if (scalar == '\n') out += "\\n";
        else if (scalar == '\r') out += "\\r";
        else if (scalar == '\\') out += "\\\\";
        else if (scalar == static_cast<std::uint32_t>(quote)) (out += '\\') += quote;
        else if (scalar < 0x20 || scalar == 0x7F || (scalar >= 0x80 && scalar <= 0xA0) || scalar == 0xAD) {
            out += "\\x";
            out += kHex[scalar >> 4];
            out += kHex[scalar & 0x0F];
        } else if (length == 1 && scalar >= 0x80) {
            // A stray byte taken as Latin-1: written as the UTF-8 of that character.
            out += static_cast<char>(0xC0 | (scalar >> 6));
            out += static_cast<char>(0x80 | (scalar & 0x3F));
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += quote;
    return out;
}

std::string debugText(const ScriptValue& value) {
    switch (value.kind()) {
        case ScriptValue::Kind::Int: return "i:" + std::to_string(value.asInt());
        case ScriptValue::Kind::Str: return "s:" + pyRepr(std::string_view(value.asStr()));
        case ScriptValue::Kind::List: {
            std::string out = "l:[";
            bool first = true;
            for (const auto& item : value.asList()) {
                if (!first) out += ",";
                first = false;
                out += debugText(item);
            }
            return out + "]";
        }
    }
    return {};
}

}  // namespace quarvane
