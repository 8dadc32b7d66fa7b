// Monitor screen texts: fonts, measuring, wrapping, list rows, text expansion and the colours the
// drawing derives from the screen's palette.
#include <algorithm>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "render/MonitorScreen.h"

namespace quarvane {

namespace {

// Returns 1000 times the brightness of palette entry index, weighting red, green and blue by 299,
// 587 and 114, so the result runs from 0 to 255000. It does no bounds check, so callers must keep
// index * 3 + 2 inside the palette.
std::int64_t luma(const Bytes& palette, std::size_t index) {
    return 299 * std::int64_t{palette[index * 3]} + 587 * std::int64_t{palette[index * 3 + 1]} +
           114 * std::int64_t{palette[index * 3 + 2]};
}

}  // namespace

const CaptionFont* MonitorScreen::font(std::int64_t number) {
    // Font numbers 128 and above fall back to font 0. For example, 200 loads "DATA/0.FNT" and
    // shares the cache entry with 0.
    const std::int64_t n = number >= 128 ? 0 : number;
    // The returned pointer points into fonts_, so a font is read from disk at most once while it
    // stays cached.
    if (const auto found = fonts_.find(n); found != fonts_.end()) return &found->second;
    try {
        // Any exception from reading or parsing the file ends in the catch below.
        CaptionFont loaded(game_.read("DATA/" + std::to_string(n) + ".FNT"));
        return &fonts_.emplace(n, std::move(loaded)).first->second;
    } catch (const std::exception&) {
        return nullptr;  // not cached: the next call tries again
    }
}

// Adds the glyph width of each UTF-8 scalar, plus spacing once per adjacent pair. A scalar with no
// glyph adds no width but still counts for spacing. For example, "ab" with widths 5 and 6 and
// spacing 1 gives 12, and an empty string gives 0.
std::int64_t MonitorScreen::width(const std::string& text, const CaptionFont& font, std::int64_t spacing) {
    std::int64_t sum = 0;
    std::int64_t scalars = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextUtf8Scalar(text, i);
        ++scalars;
        if (const CaptionFont::Glyph* g = font.glyph(c)) sum += g->width;
    }
    return satAdd(sum, wrapMul(spacing, std::max<std::int64_t>(scalars - 1, 0)));
}

// Greedy word wrap: words join with single spaces while the candidate still fits in width. A word
// wider than width on its own still gets a line of its own and is never split. Runs of spaces give
// empty words, which are kept while they fit.
std::vector<std::string> MonitorScreen::wrap(const std::string& text, const CaptionFont& font, std::int64_t width,
                                             std::int64_t spacing) {
    // Each tab becomes two spaces before measuring, so a tab is as wide as two space glyphs.
    std::string tabless;
    for (const char c : text) {
        if (c == '\t')
            tabless += "  ";
        else
            tabless += c;
    }
    // Paragraphs end at line feeds; a carriage return and line feed together are one character
    // that does not end one.
    std::vector<std::string> paragraphs(1);
    for (std::size_t i = 0; i < tabless.size(); ++i) {
        // With "a\nb" this makes two paragraphs, while "a\r\nb" stays one paragraph that keeps
        // both characters. A line feed at position 0 makes the first paragraph empty.
        if (tabless[i] == '\n' && (i == 0 || tabless[i - 1] != '\r'))
            paragraphs.emplace_back();
        else
            paragraphs.back() += tabless[i];
    }
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        std::string line;
        std::size_t start = 0;
        while (true) {
            const std::size_t space = paragraph.find(' ', start);
            const std::string word = paragraph.substr(start, space == std::string::npos ? std::string::npos : space - start);
            if (line.empty()) {
                line = word;
            } else {
                std::string candidate = line + " " + word;
                if (MonitorScreen::width(candidate, font, spacing) <= width) {
                    line = std::move(candidate);
                } else {
                    lines.push_back(std::move(line));
                    line = word;
                }
            }
            if (space == std::string::npos) break;
            start = space + 1;
        }
        // Each paragraph adds at least one line, so empty text yields one empty line and each
        // extra line feed adds one.
        lines.push_back(std::move(line));
    }
    return lines;
}

// Each entry is expanded with the time stamp at the same index of entryTimes (when one exists),
// then wrapped to the element's width. Every line of the selected entry is highlighted when the
// element is selectable.
std::vector<MonitorScreen::Row> MonitorScreen::wrappedRows(const Element& element, const CaptionFont& font,
                                                           std::int64_t spacing) const {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < element.entries.size(); ++i) {
        const State state = element.selectable && static_cast<std::int64_t>(i) == element.selected ? State::highlight
                                                                                                   : State::normal;
        const std::optional<std::int64_t> stamp = i < element.entryTimes.size() ? element.entryTimes[i] : std::nullopt;
        for (std::string& line : wrap(expand(element.entries[i].text, stamp), font, element.width, spacing))
            rows.push_back(Row{std::move(line), state});
    }
    return rows;
}

// Replaces %name% with a value. "%%" becomes "%", a '%' at the very end is kept, and an unclosed
// '%' copies the rest unchanged. A name with no value is left as written, delimiters included. For
// example, "50%% off" becomes "50% off".
std::string MonitorScreen::expand(const std::string& text, std::optional<std::int64_t> stamp) const {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        if (i + 1 == text.size()) {
            out += '%';
            break;
        }
        if (text[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const std::size_t close = text.find('%', i + 1);
        if (close == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        const std::string name = text.substr(i + 1, close - i - 1);
        std::optional<std::string> value;
        // The "time" name is matched case-insensitively. With a stamp but no formatTime_, the
        // current time is used instead.
        if (latin1LowerCased(name) == "time") {
            if (stamp && formatTime_)
                value = formatTime_(*stamp);
            else if (currentTime_)
                value = currentTime_();
        } else if (resolveVariable_) {
            value = resolveVariable_(name);
        }
        out += value ? *value : text.substr(i, close - i + 1);
        i = close + 1;
    }
    return out;
}

// Collects the indices of runs of at least 16 consecutive grey entries (red = green = blue) and
// keeps the last 32. For example, grey runs 0–15 and 100–139 give 56 indices, and the ramp becomes
// 108–139.
Bytes MonitorScreen::greyRamp(const Bytes& palette) {
    const std::size_t count = std::min<std::size_t>(palette.size() / 3, 256);
    Bytes collected;
    std::size_t run = 0;
    const auto endRun = [&](std::size_t end) {
        if (run >= 16)
            for (std::size_t j = end - run; j < end; ++j) collected.push_back(static_cast<std::uint8_t>(j));
        run = 0;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const bool grey = palette[i * 3] == palette[i * 3 + 1] && palette[i * 3 + 1] == palette[i * 3 + 2];
        if (grey)
            ++run;
        else
            endRun(i);
    }
    // Flushes a run that reaches the end of the palette.
    endRun(count);
    if (collected.size() > 32) collected.erase(collected.begin(), collected.end() - 32);
    return collected;
}

// Maps a colour's brightness (0 to 1) onto a position in the grey ramp. A missing ramp gives 0,
// and an index outside the picture's palette gives the first ramp entry. For example, white with a
// 32-entry ramp picks greyRamp_[31].
std::uint8_t MonitorScreen::greyIndex(const Framebuffer& picture, std::uint8_t index) const {
    if (greyRamp_.empty()) return 0;
    const std::size_t at = std::size_t{index} * 3;
    if (at + 2 >= picture.palette.size()) return greyRamp_.front();
    const double l = (0.587 * picture.palette[at + 1] + 0.299 * picture.palette[at] + 0.114 * picture.palette[at + 2]) / 255;
    const std::int64_t last = static_cast<std::int64_t>(greyRamp_.size()) - 1;
    const std::int64_t k = std::clamp<std::int64_t>(roundHalfEven(l * static_cast<double>(last)), 0, last);
    return greyRamp_[static_cast<std::size_t>(k)];
}

// Uses a strict comparison, so the lowest index wins among equally dark entries. A palette with
// fewer than two entries gives 0.
std::uint8_t MonitorScreen::darkestIndexByLuma(const Bytes& palette) {
    const std::size_t count = std::min<std::size_t>(palette.size() / 3, 256);
    std::size_t best = 0;
    for (std::size_t i = 1; i < count; ++i)
        if (luma(palette, i) < luma(palette, best)) best = i;
    return static_cast<std::uint8_t>(best);
}

std::uint8_t MonitorScreen::shadowColour() {
    // Computed once from palette_. It is not recomputed unless shadowColour_ is cleared.
    if (!shadowColour_) shadowColour_ = darkestIndexByLuma(palette_);
    return *shadowColour_;
}

// Looks for a brighter palette entry of the same hue. The colour is scaled so its largest channel
// becomes 250, and the nearest candidate to that target wins. For example, (100,50,0) targets
// (250,125,0), and a candidate (200,100,0) scores 50² + 25² = 3125. The index itself is returned
// for black, for a colour already at 250 or more, for an out-of-range index, or when no candidate
// exists.
std::uint8_t MonitorScreen::brighterIndex(std::uint8_t index, const Bytes& palette) {
    const std::size_t c = index;
    if (c * 3 + 2 >= palette.size()) return index;
    const std::int64_t ch[3] = {palette[c * 3], palette[c * 3 + 1], palette[c * 3 + 2]};
    const std::int64_t m = std::max({ch[0], ch[1], ch[2]});
    if (m == 0 || m >= 250) return index;
    std::int64_t target[3];
    for (int k = 0; k < 3; ++k) target[k] = (ch[k] * 250 + m / 2) / m;
    const std::int64_t own = luma(palette, c);
    const std::size_t count = std::min<std::size_t>(palette.size() / 3, 256);
    std::optional<std::size_t> best;
    std::int64_t bestDistance = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const std::int64_t cj[3] = {palette[j * 3], palette[j * 3 + 1], palette[j * 3 + 2]};
        const std::int64_t big = std::max({cj[0], cj[1], cj[2]});
        // A candidate must have a higher brightness and a largest channel no smaller than the
        // source's, so big is never 0 below.
        if (luma(palette, j) <= own || big < m) continue;
        bool sameHue = true;
        // Each channel is compared as a share of its largest channel in thousandths, allowing 200
        // of difference.
        for (int k = 0; k < 3; ++k) sameHue = sameHue && std::abs(cj[k] * 1000 / big - ch[k] * 1000 / m) <= 200;
        if (!sameHue) continue;
        std::int64_t distance = 0;
        for (int k = 0; k < 3; ++k) distance += (cj[k] - target[k]) * (cj[k] - target[k]);
        // The strict comparison keeps the first entry among equal distances.
        if (!best || distance < bestDistance) {
            best = j;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best.value_or(c));
}

}  // namespace quarvane
