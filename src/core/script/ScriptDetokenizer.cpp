/*
 * Turns tokenised script bytes back into text one line at a time, and records for each line where
 * each raw element lands in the decoded text. decode builds the file's label list once, then
 * splits the bytes at LF and runs a LineDecoder on each line. The LineDecoder writes through a
 * LineWriter onto the end of the shared text buffer and fills that line's column pairs, which
 * ColumnTable packs into a varint byte stream with a start offset every 16 lines. A token it
 * cannot resolve is copied through raw, and an entry with its kind, the script name, the line
 * number and up to three hex bytes is added to the unresolved list.
 */
#include "script/ScriptDetokenizer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarvane {

namespace {

bool isBlank(std::uint8_t b) { return b == ' ' || b == '\t'; }
// Bytes from 0x80 up carry the two-byte indexes that ScriptDetokenizer::index reads.
bool isHigh(std::uint8_t b) { return b >= 0x80; }
bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }
bool isIdentifier(std::uint8_t b) {
    return isDigit(b) || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

// std::to_string gives plain decimal with a leading '-' for negatives, e.g. 69 becomes the bytes
// '6' '9'.
void appendDecimal(Bytes& out, std::int64_t n) {
    const std::string s = std::to_string(n);
    out.insert(out.end(), s.begin(), s.end());
}

// The decoded text of one line, written in pieces at the end of the decoded file's text; the
// BREAK rule looks at the last two pieces.
class LineWriter {
public:
    // start_ is taken at construction, when out already holds the earlier lines and their LF, so
    // column() counts from this line's first byte.
    explicit LineWriter(Bytes& out) : out_(out), start_(out.size()) {}
    // previous_ and last_ hold where the last two put calls began; each put is one piece however
    // many bytes it writes, which is what lets a whole statement word be matched as one piece.
    void put(std::uint8_t b) {
        previous_ = last_;
        last_ = out_.size();
        out_.push_back(b);
    }
    void put(ByteView bytes) { put(bytes.data(), bytes.size()); }
    void put(std::string_view text) { put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }
    void put(const std::uint8_t* data, std::size_t size) {
        previous_ = last_;
        last_ = out_.size();
        out_.insert(out_.end(), data, data + size);
    }
    std::int64_t column() const { return static_cast<std::int64_t>(out_.size() - start_); }
    // True when the second-last piece is exactly the five bytes BREAK and the last piece is one
    // space. For example, with previous_ 10, last_ 15 and size 16, the bytes at 10 are compared. A
    // BREAK spelled out byte by byte is never matched.
    bool endsWithBreakAndSpace() const {
        if (previous_ == kNone || last_ - previous_ != 5 || out_.size() - last_ != 1 || out_[last_] != ' ') return false;
        return std::memcmp(out_.data() + previous_, "BREAK", 5) == 0;
    }
    // Drops the line's trailing spaces.
    void trimEnd() {
        while (out_.size() > start_ && out_.back() == ' ') out_.pop_back();
    }

private:
    // Before two pieces are written, previous_ stays kNone and endsWithBreakAndSpace answers
    // false.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    Bytes& out_;
    std::size_t start_;  // where the line begins in out_
    std::size_t previous_ = kNone;
    std::size_t last_ = kNone;
};

// Holds references to the symbols, labels, name, unresolved list and output that its creator owns,
// so it must not outlive them.
class LineDecoder {
public:
    // Decodes onto the end of `out`.
    LineDecoder(const ScriptSymbols& symbols, const std::vector<Bytes>& labels, ByteView line, int number,
                const std::string& name, std::vector<std::string>& unresolved, Bytes& out)
        : symbols_(symbols), labels_(labels), line_(line), number_(number), name_(name), unresolved_(unresolved), w_(out) {}

    // Each loop turn pushes one pair, so a multi-byte token gets one pair while each byte inside a
    // string gets its own. Leading blanks get none.
    void decode(std::vector<ColumnPair>& pairs) {
        const std::size_t n = line_.size();
        std::size_t i = 0;
        while (i < n && isBlank(line_[i])) w_.put(line_[i++]);
        i = tickPrefix(i);
        pairs.push_back({static_cast<std::int64_t>(i), w_.column()});
        i = statement(i, true);
        bool inString = false;
        // Scanning continues until the line is consumed.
        while (i < n) {
            pairs.push_back({static_cast<std::int64_t>(i), w_.column()});
            const std::uint8_t b = line_[i];
            // Inside quotes every byte is copied verbatim, so token bytes within a string are
            // never decoded.
            if (inString) {
                w_.put(b);
                if (b == '"') inString = false;
                ++i;
            } else if (b == '"') {
                w_.put(b);
                inString = true;
                ++i;
            } else if (b == '/' && i + 1 < n && line_[i + 1] == '/') {
                w_.put(line_.subspan(i));
                i = n;
            } else if (isMarker(b) && highRun(i + 1, 2)) {
                i = marker(i);
            } else if (b == '#' && highRun(i + 1, 2)) {
                // The index counts into the whole file's label list. Past its end, the three raw
                // bytes are kept and reported.
                const auto k = static_cast<std::size_t>(ScriptDetokenizer::index(line_[i + 1], line_[i + 2]));
                if (k < labels_.size()) {
                    w_.put(labels_[k]);
                } else {
                    unresolve("#", i);
                    w_.put(line_.subspan(i, 3));
                }
                i += 3;
            } else if (b == '.' && highRun(i + 1, 4)) {
                const int owner = ScriptDetokenizer::index(line_[i + 1], line_[i + 2]);
                const int local = ScriptDetokenizer::index(line_[i + 3], line_[i + 4]);
                static constexpr std::string_view kOwners[] = {"CURITEM", "CURFIG", "PLAYER", "ENEMY"};
                if (owner >= 1 && owner <= 4 && local <= 9) {
                    Bytes text(kOwners[owner - 1].begin(), kOwners[owner - 1].end());
                    text.push_back('.');
                    text.push_back('~');
                    appendDecimal(text, local);
                    w_.put(text);
                    i += 5;
                } else {
                    unresolve(".", i);
                    w_.put(b);
                    ++i;
                }
            } else if (isHigh(b) && highRun(i + 1, 1) && w_.endsWithBreakAndSpace()) {
                Bytes text;
                appendDecimal(text, ScriptDetokenizer::index(b, line_[i + 1]));
                w_.put(text);
                i += 2;
            } else if (b == ' ') {
                w_.put(b);
                ++i;
                // The space just written is at i - 1, so the raw bytes from i - 5 to i - 2 are
                // compared with THEN. After a match, a new statement begins with its own pair, and
                // an unknown statement byte there is not reported.
                if (i >= 5 && std::memcmp(line_.data() + i - 5, "THEN", 4) == 0) {
                    while (i < n && line_[i] == ' ') w_.put(line_[i++]);
                    pairs.push_back({static_cast<std::int64_t>(i), w_.column()});
                    i = statement(i, false);
                }
            } else {
                w_.put(b);
                ++i;
            }
        }
        // Trailing spaces, including one left after a statement word or marker at the end of the
        // line, are dropped.
        w_.trimEnd();
    }

private:
    static bool isMarker(std::uint8_t b) { return b == '^' || b == '$' || b == '`' || b == '@' || b == '~'; }

    // This checks the length first, so the callers' reads of line_[i + 1] and so on never run past
    // the line.
    bool highRun(std::size_t from, std::size_t count) const {
        if (from + count > line_.size()) return false;
        for (std::size_t k = from; k < from + count; ++k)
            if (!isHigh(line_[k])) return false;
        return true;
    }

    // Digits, ':', digits and a blank before the statement: kept, with the blanks made one space.
    std::size_t tickPrefix(std::size_t i) {
        const std::size_t n = line_.size();
        std::size_t j = i;
        while (j < n && isDigit(line_[j])) ++j;
        if (j == i || j >= n || line_[j] != ':') return i;
        std::size_t k = j + 1;
        while (k < n && isDigit(line_[k])) ++k;
        if (k == j + 1 || k >= n || !isBlank(line_[k])) return i;
        w_.put(line_.subspan(i, k - i));
        while (k < n && isBlank(line_[k])) ++k;
        w_.put(' ');
        return k;
    }

    // A statement byte is decoded only when it stands alone, followed by a space or the end of the
    // line. A run of spaces after it becomes one space. An unknown high byte is only reported; it
    // is neither written nor consumed, so the main loop copies it.
    std::size_t statement(std::size_t p, bool report) {
        const std::size_t n = line_.size();
        if (p >= n) return p;
        const auto it = symbols_.statements.find(line_[p]);
        if (it != symbols_.statements.end() && (p + 1 == n || line_[p + 1] == ' ')) {
            w_.put(it->second);
            ++p;
            if (p < n && line_[p] == ' ') {
                w_.put(' ');
                while (p < n && line_[p] == ' ') ++p;
            }
        } else if (report && isHigh(line_[p])) {
            unresolve("stmt", p);
        }
        return p;
    }

    // '^', '$' and '`' index their symbol lists, '@' looks in the functions map, and '~' (the
    // default case) writes a local 0 to 9 as ~k. Not found, the three raw bytes are copied and
    // reported. When found, following spaces collapse to one.
    std::size_t marker(std::size_t i) {
        const std::uint8_t b = line_[i];
        const int k = ScriptDetokenizer::index(line_[i + 1], line_[i + 2]);
        const Bytes* found = nullptr;
        Bytes local;
        const auto entry = [k](const std::vector<Bytes>& list) {
            return static_cast<std::size_t>(k) < list.size() ? &list[static_cast<std::size_t>(k)] : nullptr;
        };
        switch (b) {
            case '^': found = entry(symbols_.variables); break;
            case '$': found = entry(symbols_.defines); break;
            case '`': found = entry(symbols_.sounds); break;
            case '@': {
                const auto it = symbols_.functions.find(k);
                if (it != symbols_.functions.end()) found = &it->second;
                break;
            }
            default:
                if (k <= 9) {
                    local = {'~', static_cast<std::uint8_t>('0' + k)};
                    found = &local;
                }
        }
        if (!found) {
            unresolve(std::string(1, static_cast<char>(b)), i);
            w_.put(line_.subspan(i, 3));
            return i + 3;
        }
        w_.put(*found);
        i += 3;
        if (i < line_.size() && line_[i] == ' ') {
            w_.put(' ');
            while (i < line_.size() && line_[i] == ' ') ++i;
        }
        return i;
    }

    // The hex part covers up to three bytes from at, fewer when the line ends sooner.
    void unresolve(const std::string& kind, std::size_t at) {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string entry = kind + " " + name_ + ":" + std::to_string(number_) + " ";
        for (std::size_t k = at; k < std::min(at + 3, line_.size()); ++k) {
            entry.push_back(kHex[line_[k] >> 4]);
            entry.push_back(kHex[line_[k] & 0x0F]);
        }
        unresolved_.push_back(std::move(entry));
    }

    const ScriptSymbols& symbols_;
    const std::vector<Bytes>& labels_;
    ByteView line_;
    int number_;
    const std::string& name_;
    std::vector<std::string>& unresolved_;
    // Declared last, so it is built after the references it does not use but before decoding
    // starts.
    LineWriter w_;
};

}  // namespace

// Scans the whole file once. It skips string contents (an unterminated quote skips only itself)
// and // comments up to their LF. A '{' lists the identifier after it, if any. A '[' or a ':' with
// no digit on either side (so 12:30 is skipped) lists the name after it, or "#k" with k its own
// index when none follows. This keeps later indexes in place; for example, an unnamed label found
// when one label is listed becomes #1.
std::vector<Bytes> ScriptDetokenizer::labelList(ByteView bytes) {
    std::vector<Bytes> labels;
    const std::size_t n = bytes.size();
    const auto next = [&](std::size_t from, std::uint8_t b) -> std::size_t {
        const auto it = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), b);
        return static_cast<std::size_t>(it - bytes.begin());
    };
    // The name that follows a label or block opener (after blanks) is listed; answers where the
    // name ends, or `from` past the blanks when no name follows.
    const auto takeName = [&](std::size_t from, bool& found) {
        while (from < n && isBlank(bytes[from])) ++from;
        std::size_t end = from;
        while (end < n && isIdentifier(bytes[end])) ++end;
        found = end > from;
        if (found)
            labels.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(end));
        return end;
    };
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = bytes[i];
        if (b == '"') {
            const std::size_t close = next(i + 1, '"');
            i = close < n ? close + 1 : i + 1;
        } else if (b == '/' && i + 1 < n && bytes[i + 1] == '/') {
            i = next(i + 2, '\n');
        } else if (b == '{') {
            bool found = false;
            const std::size_t end = takeName(i + 1, found);
            i = found ? end : i + 1;
        } else if (b == '[' || (b == ':' && !(i > 0 && isDigit(bytes[i - 1])) && !(i + 1 < n && isDigit(bytes[i + 1])))) {
            bool found = false;
            const std::size_t end = takeName(i + 1, found);
            if (!found) {
                const std::string self = "#" + std::to_string(labels.size());
                labels.emplace_back(self.begin(), self.end());
            }
            i = end;
        } else {
            ++i;
        }
    }
    return labels;
}

namespace {

// Maps 0, -1, 1, -2 to 0, 1, 2, 3.
std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// Seven bits a byte, low bits first.
void putRaw(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Reads until a byte without bit 7 and leaves at just past it. Bits beyond 64 are dropped.
std::uint64_t getRaw(const std::uint8_t*& at) {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = *at++;
        if (shift < 64) v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return v;
}

// A flag and a number: the flag and six bits in the first byte, the rest as putRaw.
void putFlagged(std::vector<std::uint8_t>& out, std::uint64_t v, bool flag) {
    std::uint8_t first = static_cast<std::uint8_t>(((v & 0x3F) << 1) | (flag ? 1 : 0));
    v >>= 6;
    if (v) first |= 0x80;
    out.push_back(first);
    if (v) putRaw(out, v);
}

std::uint64_t getFlagged(const std::uint8_t*& at, bool& flag) {
    const std::uint8_t first = *at++;
    flag = (first & 1) != 0;
    std::uint64_t v = (first >> 1) & 0x3F;
    if (first & 0x80) v |= getRaw(at) << 6;
    return v;
}

// Zigzag, so that small negative differences stay short too.
void putVarint(std::vector<std::uint8_t>& out, std::int64_t value) { putRaw(out, zigzag(value)); }
std::int64_t getVarint(const std::uint8_t*& at) { return unzigzag(getRaw(at)); }

}  // namespace

ColumnTable::ColumnTable(std::initializer_list<std::vector<ColumnPair>> rows) {
    for (const auto& row : rows) push_back(row);
}

// A line's pairs are written as steps from the pair before. Most elements are one byte long, so
// most steps are (+1, +1): a run of those is one entry, its length flagged; any other step is two
// entries, the raw step unflagged and the decoded step.
void ColumnTable::push_back(const std::vector<ColumnPair>& row) {
    // Every 16th line records where it begins, so operator[] skips at most 15 lines.
    if (lines_ % kStride == 0) starts_.push_back(bytes_.size());
    ++lines_;
    // Written after a one-byte length, moved up when the length needs more bytes.
    const std::size_t lengthAt = bytes_.size();
    bytes_.push_back(0);
    ColumnPair last;
    std::uint64_t run = 0;
    const auto flush = [&] {
        if (run == 0) return;
        putFlagged(bytes_, run, true);
        run = 0;
    };
    // For example, pairs (0,0), (3,4), (4,5) and (5,6) are written as 00 00, then 0C 08, then 05
    // for a run of two, so the length byte is 5.
    for (const ColumnPair& pair : row) {
        // Unsigned subtraction wraps, and the int64 cast recovers a negative step such as 5 to 3
        // giving -2.
        const std::uint64_t raw = static_cast<std::uint64_t>(pair.raw) - static_cast<std::uint64_t>(last.raw);
        const std::uint64_t decoded = static_cast<std::uint64_t>(pair.decoded) - static_cast<std::uint64_t>(last.decoded);
        last = pair;
        if (raw == 1 && decoded == 1) {
            ++run;
            continue;
        }
        flush();
        putFlagged(bytes_, zigzag(static_cast<std::int64_t>(raw)), false);
        putVarint(bytes_, static_cast<std::int64_t>(decoded));
    }
    flush();
    // The length uses putRaw's format. A length of 200 needs 0xC8 0x01, so the byte 0x01 is
    // inserted after the placeholder and the line's data shifts up.
    std::uint64_t length = bytes_.size() - lengthAt - 1;
    std::uint8_t prefix[10];
    std::size_t used = 0;
    for (; length >= 0x80; length >>= 7) prefix[used++] = static_cast<std::uint8_t>(length | 0x80);
    prefix[used++] = static_cast<std::uint8_t>(length);
    bytes_[lengthAt] = prefix[0];
    if (used > 1) bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(lengthAt) + 1, prefix + 1, prefix + used);
}

// No bounds check here; at adds it. Lines before the wanted one within its group of 16 are skipped
// by their length prefixes.
std::vector<ColumnPair> ColumnTable::operator[](std::size_t line) const {
    const std::uint8_t* at = bytes_.data() + starts_[line / kStride];
    for (std::size_t k = line % kStride; k > 0; --k) {
        const std::uint64_t length = getRaw(at);
        at += length;
    }
    const std::uint64_t length = getRaw(at);
    const std::uint8_t* end = at + length;
    std::vector<ColumnPair> row;
    ColumnPair last;
    const auto step = [&](std::uint64_t raw, std::uint64_t decoded) {
        // Adds in unsigned arithmetic, so the wrap made by push_back's subtraction undoes itself.
        last.raw = static_cast<std::int64_t>(static_cast<std::uint64_t>(last.raw) + raw);
        last.decoded = static_cast<std::int64_t>(static_cast<std::uint64_t>(last.decoded) + decoded);
        row.push_back(last);
    };
    while (at < end) {
        bool run = false;
        const std::uint64_t head = getFlagged(at, run);
        if (run) {
            // A run entry expands back into that many (+1, +1) steps.
            for (std::uint64_t k = head; k > 0; --k) step(1, 1);
        } else {
            const std::uint64_t raw = static_cast<std::uint64_t>(unzigzag(head));
            step(raw, static_cast<std::uint64_t>(getVarint(at)));
        }
    }
    return row;
}

void ColumnTable::shrinkToFit() {
    bytes_.shrink_to_fit();
    starts_.shrink_to_fit();
}

std::vector<ColumnPair> ColumnTable::at(std::size_t line) const {
    if (line >= lines_) throw std::out_of_range("ColumnTable: no line " + std::to_string(line));
    return (*this)[line];
}

// The labels come from the whole file because '#' indexes count across all lines.
DecodedScript ScriptDetokenizer::decode(ByteView bytes, const std::string& name) const {
    DecodedScript result;
    result.name = name;
    const std::vector<Bytes> labels = labelList(bytes);
    result.text.reserve(bytes.size() + bytes.size() / 2);
    result.lineStarts.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), std::uint8_t{'\n'})) + 1);
    std::size_t start = 0;
    std::vector<ColumnPair> pairs;  // one line's, reused
    // One turn per LF and one for the bytes after the last LF. A file ending in LF therefore ends
    // with an empty line, and empty input yields one empty line.
    for (int number = 1;; ++number) {
        const auto lf = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), std::uint8_t{'\n'});
        const std::size_t end = static_cast<std::size_t>(lf - bytes.begin());
        std::size_t content = end;
        while (content > start && bytes[content - 1] == '\r') --content;
        result.lineStarts.push_back(static_cast<std::int64_t>(start));
        pairs.clear();
        // The LF is written before the decoder is built, so the next line's columns start after
        // it.
        if (number > 1) result.text.push_back('\n');
        LineDecoder decoder(symbols_, labels, bytes.subspan(start, content - start), number, name, result.unresolved, result.text);
        decoder.decode(pairs);
        result.columns.push_back(pairs);
        if (end == bytes.size()) break;
        start = end + 1;
    }
    result.text.shrink_to_fit();
    result.lineStarts.shrink_to_fit();
    result.columns.shrinkToFit();
    return result;
}

}  // namespace quarvane
