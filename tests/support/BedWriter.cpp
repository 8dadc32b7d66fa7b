/*
 * Builds body definition text from keyed lines kept in insertion order. set appends and keeps
 * duplicate keys, text renders the lines, and bytes copies that text.
 */
#include "support/BedWriter.h"

namespace quarvane::testing {

BedWriter& BedWriter::set(std::string key, std::vector<std::string> values) {
    lines.emplace_back(std::move(key), std::move(values));
    return *this;
}

std::string BedWriter::text() const {
    std::string out = "; body definition\r\n";
    for (const auto& [key, values] : lines) {
        out += key + " = ";
        // A '+' goes before every value but the first, so {a,b,c} gives "a+b+c" and an empty list
        // leaves "KEY = ".
        for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "+" : "") + values[i];
        out += "\r\n";
    }
    return out;
}

Bytes BedWriter::bytes() const {
    const std::string t = text();
    return Bytes(t.begin(), t.end());
}

}  // namespace quarvane::testing
