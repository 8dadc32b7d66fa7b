/*
 * Loads a monitor screen from its CAM file and keeps its elements' texts in the screen's language.
 * The constructor reads the file through the game folder: the first image named like the screen
 * becomes the background, and every other image becomes an Element. Each Element takes its box and
 * style from its frames and is stored by upper-case name, with that name appended to order_. Texts
 * come from a per-language FLX archive that textRecords loads once and caches. setLanguage drops
 * that cache, and relocalize rebuilds each element's text from its raw definition and each list's
 * entries from its record.
 */
#include "render/MonitorScreen.h"

#include <algorithm>

#include "formats/CAMFile.h"
#include "formats/Flex.h"
#include "formats/FormatError.h"
#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

// These are the six characters std::isspace accepts in the C locale, tested without depending on
// the locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    // An empty or all-blank text gives an empty string.
    return std::string(text.substr(begin, end - begin));
}


// The frames after frame 0 that are at least 2 pixels wide; only these place and size an element.
std::vector<const CAMFrame*> usableFrames(const std::vector<CAMFrame>& frames) {
    // The pointers point into `frames` and hold only while that vector is unchanged.
    std::vector<const CAMFrame*> out;
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i].width >= 2) out.push_back(&frames[i]);
    return out;
}

// The maximum of one size member over the usable frames, or 0 without any.
std::int64_t largest(const std::vector<CAMFrame>& frames, int CAMFrame::*size) {
    std::int64_t out = 0;
    for (const CAMFrame* f : usableFrames(frames)) out = std::max<std::int64_t>(out, f->*size);
    return out;
}

std::int64_t firstCorner(const std::vector<CAMFrame>& frames, int CAMFrame::*hot) {
    const std::vector<const CAMFrame*> usable = usableFrames(frames);
    // The first usable frame's corner is its negated hot spot: hotX -40 gives x 40.
    return usable.empty() ? 0 : -static_cast<std::int64_t>(usable.front()->*hot);
}

// A name of at least four characters whose fourth is 'B' is a button.
char kindOf(const std::string& name) { return name.size() < 4 ? '?' : name[3]; }

std::optional<MonitorScreen::Style> styleOf(char kind, const std::vector<CAMFrame>& frames) {
    if (kind != 'L' && kind != 'T') return std::nullopt;
    const std::vector<const CAMFrame*> usable = usableFrames(frames);
    if (usable.empty() || usable.front()->pixels.size() < 7) return std::nullopt;
    // Reads the first six pixels: five state colours, then the font number.
    const Bytes& pixels = usable.front()->pixels;
    MonitorScreen::Style style;
    std::copy_n(pixels.begin(), 5, style.colours.begin());
    style.font = pixels[5];
    return style;
}

// The first run of characters other than '/' at or after `from`.
std::string runFrom(const std::string& text, std::size_t from) {
    // min keeps a start past the end valid; "/Eyes/Gja" read from index 2 gives "yes".
    const std::size_t begin = text.find_first_not_of('/', std::min(from, text.size()));
    if (begin == std::string::npos) return "";
    const std::size_t end = text.find('/', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

// The initialisers run in the header's member order. name is upper-cased before kind reads its
// fourth character, and the box and style read the member frames, because the parameter has been
// moved from by then.
MonitorScreen::Element::Element(std::string name_, std::vector<CAMFrame> frames_)
    : name(latin1UpperCased(name_)),
      frames(std::move(frames_)),
      kind(kindOf(name)),
      x(firstCorner(frames, &CAMFrame::hotX)),
      y(firstCorner(frames, &CAMFrame::hotY)),
      width(largest(frames, &CAMFrame::width)),
      height(largest(frames, &CAMFrame::height)),
      style(styleOf(kind, frames)) {}

// Every usable frame's own rectangle is tested, not the x, y, width, height box, which takes the
// first frame's corner and the largest size.
bool MonitorScreen::Element::hit(std::int64_t px, std::int64_t py) const {
    for (const CAMFrame* f : usableFrames(frames)) {
        const std::int64_t left = -static_cast<std::int64_t>(f->hotX);
        const std::int64_t top = -static_cast<std::int64_t>(f->hotY);
        if (px >= left && px - left < f->width && py >= top && py - top < f->height) return true;
    }
    return false;
}

std::optional<MonitorScreen::State> MonitorScreen::stateFrom(std::int64_t raw) {
    // Raw values map onto State in declaration order, 0 invisible through 5 disabled.
    if (raw < 0 || raw > 5) return std::nullopt;
    return static_cast<State>(raw);
}

MonitorScreen::MonitorScreen(const std::string& name, GameFolder game)
    : name_(latin1UpperCased(name)), game_(std::move(game)) {
    const std::string path = "MONITORS/" + name_ + ".CAM";
    // The folder skips empty path components, so "/OPTS" would otherwise open MONITORS/OPTS.CAM: a
    // screen name is one file name.
    if (name_.find('/') != std::string::npos)
        throw FormatError(path + " not found in " + displayPath(game_.url()));
    // Errors from the folder or the CAM reader leave the constructor as exceptions.
    game_.parse(path, [this](Bytes bytes) {
        const CAMFile file(std::move(bytes));
        palette_ = file.palette;
        for (const FlexEntry& image : file.images) {
            std::vector<CAMFrame> frames = file.frames(image);
            // Once a background is set, later images of the screen's name become ordinary
            // elements.
            if (!background_ && namesEqualIgnoringCase(image.name, name_)) {
                // An image of the screen's name without frames leaves the background to a later one.
                if (!frames.empty()) background_ = std::move(frames.front());
                continue;
            }
            // A later image of an existing name replaces the map entry and appends the name to
            // order_ again.
            auto element = std::make_unique<Element>(image.name, std::move(frames));
            const std::string key = element->name;
            elements_[key] = std::move(element);
            order_.push_back(key);
        }
    });
    // This needs the palette, so it runs after parsing; setPointer("") then loads the default
    // pointer shape.
    greyRamp_ = greyRamp(palette_);
    setPointer("");
}

MonitorScreen::Element* MonitorScreen::element(const std::string& name) const {
    // Lookups ignore case by upper-casing the requested name; the map keys are already upper case.
    const auto found = elements_.find(latin1UpperCased(name));
    return found == elements_.end() ? nullptr : found->second.get();
}

MonitorScreen::Element* MonitorScreen::label(const Element& of) const {
    // A button "ABCB" has the label "ABCL"; a name shorter than three characters keeps all of them
    // before the L.
    return element(of.name.substr(0, 3) + "L");
}

std::optional<std::string> MonitorScreen::textRecords(const std::string& name) {
    if (!texts_) {
        // The cache is created before reading, so a failed read leaves an empty map that is not
        // retried until setLanguage resets it.
        texts_.emplace();
        const std::string path = language_ == "E" ? "MONITORS/TEXT.FLX" : "MONITORS/" + language_ + "TEXT.FLX";
        try {
            const Flex archive(game_.read(path));
            // Of two records of one name the later one counts, as for elements.
            for (const FlexEntry& entry : archive.entries)
                (*texts_)[latin1UpperCased(entry.name)] = latin1ToUtf8(archive.bytes(entry));
        } catch (const std::exception&) {
            // A missing or damaged archive leaves the screen without texts until the language changes.
            texts_->clear();
        }
    }
    const auto found = texts_->find(latin1UpperCased(name));
    if (found == texts_->end()) return std::nullopt;
    return found->second;
}

// "x [a] one\n[b] two" gives ("A", "one") and ("B", "two"). Text before the first '[' is dropped,
// a '[' without a later ']' ends parsing, and only a '[' at a line start begins a new entry.
std::vector<MonitorScreen::Entry> MonitorScreen::entries(const std::string& text) {
    std::vector<Entry> out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find('[', pos);
        if (open == std::string::npos) break;
        const std::size_t close = text.find(']', open + 1);
        if (close == std::string::npos) break;
        const std::size_t next = text.find("\n[", close + 1);
        const std::size_t end = next == std::string::npos ? text.size() : next;
        out.push_back(Entry{latin1UpperCased(trimmed(std::string_view(text).substr(open + 1, close - open - 1))),
                            trimmed(std::string_view(text).substr(close + 1, end - close - 1))});
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    return out;
}

std::string MonitorScreen::languageText(const std::string& text, const std::string& language) {
    // The screen's own language is tried first, then English: "/Eyes/Gja" gives "ja" for G and
    // "yes" for F.
    for (const std::string& marker : {"/" + language, std::string("/E")}) {
        const std::size_t at = text.find(marker);
        if (at != std::string::npos) return runFrom(text, at + marker.size());
    }
    // With no marker at all, a leading '/' skips the text's first two characters.
    return runFrom(text, text.starts_with('/') ? 2 : 0);
}

void MonitorScreen::setLanguage(std::string code) {
    // The same code keeps the loaded records and texts.
    if (code == language_) return;
    language_ = std::move(code);
    texts_.reset();
    relocalize();
}

void MonitorScreen::relocalize() {
    for (auto& [key, e] : elements_) {
        if (e->raw) {
            e->text = languageText(*e->raw, language_);
            // A button's label gets the same text.
            if (e->kind == 'B')
                if (Element* l = label(*e)) l->text = e->text;
        }
        if (!e->sourceName) continue;
        std::vector<Entry> source = entries(textRecords(*e->sourceName).value_or(""));
        // The n-th shown entry of a key takes the n-th record of that key, else the last one. With
        // two shown A entries and one A record, both become that record.
        std::map<std::string, std::size_t> seen;  // shown entries of each key so far
        for (Entry& shown : e->entries) {
            const std::size_t n = seen[shown.key]++;
            const Entry* match = nullptr;
            std::size_t count = 0;
            for (const Entry& record : source) {
                if (record.key != shown.key) continue;
                match = &record;
                if (count++ == n) break;
            }
            // A key the record lacks leaves the shown entry unchanged.
            if (match) shown = *match;
        }
        // The record's entries replace the source even when the record is missing, which leaves
        // source empty.
        e->source = std::move(source);
    }
}

}  // namespace quarvane
