/*
 * Builds IFF bytes from the bottom up. header writes an id and a big-endian size, and chunk adds
 * the data plus a pad byte after an odd size. container wraps a type and finished child chunks in
 * a chunk of its own.
 */
#include "support/IFFWriter.h"

namespace quarvane::testing {

namespace {
void putId(Bytes& out, std::string_view id) {
    // Ids are cut or blank-padded to four bytes: "CAT" becomes "CAT ".
    for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(i < id.size() ? id[i] : ' '));
}
}  // namespace

Bytes IFFWriter::header(std::string_view id, std::uint32_t size) {
    Bytes out;
    putId(out, id);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
    return out;
}

Bytes IFFWriter::chunk(std::string_view id, ByteView data) {
    Bytes out = header(id, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The size counts only the data: 3 bytes give size 3 and a 12-byte chunk.
    if (data.size() % 2 != 0) out.push_back(0);
    return out;
}

Bytes IFFWriter::container(std::string_view id, std::string_view type, const std::vector<Bytes>& children) {
    Bytes body;
    putId(body, type);
    for (const Bytes& child : children) body.insert(body.end(), child.begin(), child.end());
    return chunk(id, body);
}

Bytes IFFWriter::concat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace quarvane::testing
