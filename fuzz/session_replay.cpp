// session.jsonl text as the replay reads it: the header must decode or fail with FormatError and
// a decoded header must encode back to itself; every later line must decode or be refused, a
// decoded line must survive its own encoding, and the event table must take exactly the lines
// with enough numbers for their event. No world is built: only the decoding and the argument
// checks of the replay are exercised.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "diag/SessionRecorder.h"
#include "diag/SessionReplay.h"
#include "formats/FormatError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using quarvane::SessionRecorder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool first = true;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        if (first) {
            first = false;
            try {
                const SessionRecorder::Header header = SessionRecorder::decodeHeader(piece);
                if (header.rng.mt.size() != 624 || header.rng.index < 0 || header.rng.index > 624) std::abort();
                std::string again;
                try {
                    again = SessionRecorder::encode(header);
                } catch (const std::exception&) {
                    continue;  // texts that are not UTF-8 cannot be written back
                }
                if (SessionRecorder::decodeHeader(again) != header) std::abort();
            } catch (const quarvane::FormatError&) {
            }
            continue;
        }
        const std::optional<SessionRecorder::Line> line = SessionRecorder::decodeLine(piece);
        if (!line) continue;
        if (const std::optional<std::string> again = SessionRecorder::encode(*line)) {
            if (SessionRecorder::decodeLine(*again) != line) std::abort();
        }
        if (line->e) {
            const std::vector<std::int64_t> a = line->a.value_or(std::vector<std::int64_t>{});
            const bool applied = quarvane::SessionReplay::apply(*line->e, a, line->s.value_or(""), nullptr);
            // Taking a line means having the numbers: one more number never turns a taken line away.
            std::vector<std::int64_t> more = a;
            more.push_back(0);
            if (applied && !quarvane::SessionReplay::apply(*line->e, more, "", nullptr)) std::abort();
            if (!a.empty() && !applied) {
                std::vector<std::int64_t> fewer(a.begin(), a.end() - 1);
                if (quarvane::SessionReplay::apply(*line->e, fewer, "", nullptr)) std::abort();
            }
        }
    }
    return 0;
}
