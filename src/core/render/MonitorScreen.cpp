#include "render/MonitorScreen.h"

#include <algorithm>

#include "formats/CAMFile.h"
#include "formats/Flex.h"
#include "formats/FormatError.h"
#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

MonitorScreen::Element::Element(std::string name_, std::vector<CAMFrame> frames_)
    : name(latin1UpperCased(name_)), frames(std::move(frames_)) {}

MonitorScreen::MonitorScreen(const std::string& name, GameFolder game)
    : name_(latin1UpperCased(name)), game_(std::move(game)) {
    const std::string path = "MONITORS/" + name_ + ".CAM";
    // The folder skips empty path components, so "/OPTS" would otherwise open MONITORS/OPTS.CAM: a
    // screen name is one file name.
    if (name_.find('/') != std::string::npos)
        throw FormatError(path + " not found in " + displayPath(game_.url()));
    const CAMFile file(game_.read(path));
    palette_ = file.palette;
    for (const FlexEntry& image : file.images) {
        std::vector<CAMFrame> frames = file.frames(image);
        if (!background_ && namesEqualIgnoringCase(image.name, name_)) {
            // An image of the screen's name without frames leaves the background to a later one.
            if (!frames.empty()) background_ = std::move(frames.front());
            continue;
        }
        auto element = std::make_unique<Element>(image.name, std::move(frames));
        const std::string key = element->name;
        elements_[key] = std::move(element);
        order_.push_back(key);
    }
}

void MonitorScreen::setLanguage(std::string code) {
    if (code == language_) return;
    language_ = std::move(code);
    texts_.reset();
}

MonitorScreen::Element* MonitorScreen::element(const std::string& name) const {
    const auto found = elements_.find(latin1UpperCased(name));
    return found == elements_.end() ? nullptr : found->second.get();
}

std::optional<std::string> MonitorScreen::textRecords(const std::string& name) {
    if (!texts_) {
        texts_.emplace();
        const std::string path = language_ == "E" ? "MONITORS/TEXT.FLX" : "MONITORS/" + language_ + "TEXT.FLX";
        try {
            const Flex archive(game_.read(path));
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

void MonitorScreen::hideAll() {
    for (auto& [key, e] : elements_) {
        e->active = false;
        e->frame = 0;
        e->entries.clear();
        e->entryTimes.clear();
        e->items.clear();
        e->scale.clear();
        e->selected = 0;
        e->top = 0;
        e->selectable = false;
    }
    highlightPending.clear();
    viewport.reset();
}

void MonitorScreen::setScale(const std::string& name, std::int64_t percent, std::int64_t index) {
    Element* e = element(name);
    if (!e) return;
    e->active = true;
    e->scale[index] = std::clamp<std::int64_t>(percent, 0, 100);
}

void MonitorScreen::defineList(const std::string& name, const std::string& record, const std::vector<std::string>& keys,
                               const std::vector<std::int64_t>& times) {
    Element* e = element(name);
    if (!e) return;
    e->active = true;
    e->sourceName = record;
    e->source = entries(textRecords(record).value_or(""));
    e->entries.clear();
    e->entryTimes.clear();
    e->items.clear();
    e->selected = 0;
    e->top = 0;
    e->selectable = false;
    for (const Entry& entry : e->source) {
        if (!entry.key.empty()) continue;
        e->entries.push_back(entry);
        e->entryTimes.emplace_back();
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::optional<std::int64_t> time = i < times.size() ? std::optional(times[i]) : std::nullopt;
        const bool every = keys[i].starts_with("*");
        const std::string wanted = latin1UpperCased(every ? keys[i].substr(1) : keys[i]);
        for (const Entry& entry : e->source) {
            if (entry.key != wanted) continue;
            e->entries.push_back(entry);
            e->entryTimes.push_back(time);
            if (!every) break;
        }
    }
}

void MonitorScreen::makeInventory(const std::string& name, const std::vector<InventoryItem>& items) {
    Element* e = element(name);
    if (!e) return;
    e->entries.clear();
    e->entryTimes.clear();
    e->items.clear();
    e->selected = 0;
    e->top = 0;
    e->selectable = true;
    const auto firstOf = [e](const std::string& key) -> const Entry* {
        for (const Entry& entry : e->source)
            if (entry.key == key) return &entry;
        return nullptr;
    };
    for (const InventoryItem& item : items) {
        const Entry* shown = firstOf(latin1UpperCased(item.name));
        if (!shown) shown = firstOf(latin1UpperCased(item.type));
        if (!shown) continue;
        e->entries.push_back(*shown);
        e->entryTimes.emplace_back();
        e->items.push_back(item.key);
    }
    if (!e->entries.empty() && !e->entries.front().key.empty()) highlightPending = e->entries.front().key;
}

void MonitorScreen::addEntry(const std::string& name, const std::string& key) {
    Element* e = element(name);
    if (!e) return;
    const std::string wanted = latin1UpperCased(key);
    for (const Entry& entry : e->source) {
        if (entry.key != wanted) continue;
        e->entries.push_back(entry);
        e->entryTimes.emplace_back();
        return;
    }
}

void MonitorScreen::removeEntry(const std::string& name, const std::string& key) {
    Element* e = element(name);
    if (!e) return;
    const std::string k = latin1UpperCased(key);
    if (k.starts_with("*")) {
        e->entries.clear();
        e->entryTimes.clear();
        e->items.clear();
        e->selected = 0;
        e->top = 0;
        if (k.starts_with("*+")) addEntry(name, k.substr(2));
        return;
    }
    std::vector<Entry> entries;
    std::vector<std::optional<std::int64_t>> times;
    for (std::size_t i = 0; i < e->entries.size(); ++i) {
        if (e->entries[i].key == k) continue;
        entries.push_back(e->entries[i]);
        times.push_back(i < e->entryTimes.size() ? e->entryTimes[i] : std::nullopt);
    }
    e->entries = std::move(entries);
    e->entryTimes = std::move(times);
    e->selected = std::min(e->selected, std::max<std::int64_t>(static_cast<std::int64_t>(e->entries.size()) - 1, 0));
}

void MonitorScreen::scrollList(const std::string& name, std::int64_t code) {
    Element* e = element(name);
    if (!e || e->entries.empty() || (code != 43 && code != 45)) return;
    const std::int64_t last = static_cast<std::int64_t>(e->entries.size()) - 1;
    // `selected` is a public field: the step may not overflow whatever it holds.
    std::int64_t n = code == 43 ? (e->selected < last ? e->selected + 1 : last) : (e->selected > 0 ? e->selected - 1 : -1);
    if (n < 0) {
        if (e->selected == 0) return;
        n = 0;
    }
    n = std::min(n, last);
    if (n == e->selected) return;
    e->selected = n;
    highlightPending = e->entries[static_cast<std::size_t>(n)].key;
}

std::optional<std::string> MonitorScreen::selectedItem(const std::string& name) const {
    const Element* e = element(name);
    if (!e || e->selected < 0 || e->selected >= static_cast<std::int64_t>(e->items.size())) return std::nullopt;
    return e->items[static_cast<std::size_t>(e->selected)];
}

void MonitorScreen::renameItemKey(const std::string& from, const std::string& to) {
    for (auto& [key, e] : elements_) std::replace(e->items.begin(), e->items.end(), from, to);
}

ScreenPoll MonitorScreen::poll() {
    if (!highlightPending.empty()) {
        ScreenPoll out{highlightPending + "_HIGHLIGHT", 0};
        highlightPending.clear();
        return out;
    }
    if (clickPending) {
        clickPending = false;
        repeatState = 1;
        return {pressed + "_BUTTON", 1};
    }
    if (!released.empty()) {
        ScreenPoll out{released + "_RELEASED", 0};
        released.clear();
        pressed.clear();
        repeatState = 0;
        return out;
    }
    if (repeatState == 1) {
        repeatState = 2;
        return {std::nullopt, 10};
    }
    if (repeatState >= 2) return {pressed + "_REPEAT", 1};
    if (!pressed.empty()) {
        repeatState = 1;
        return {pressed + "_BUTTON", 1};
    }
    return {std::nullopt, 0};
}

void MonitorScreen::pointerMove(std::int64_t x, std::int64_t y) {
    if (!inputEnabled) return;
    glide.reset();
    if (pointerState != 0) return;
    pointer = {std::clamp<std::int64_t>(x, 0, 319), std::clamp<std::int64_t>(y, 14, 199)};
}

void MonitorScreen::rightClick() {
    if (!inputEnabled) return;
    pressed = "ESCAPE";
    repeatState = 0;
}

bool MonitorScreen::keyEvent(std::int64_t key, std::optional<std::int64_t> scan, bool force) {
    (void)key;
    (void)scan;
    (void)force;
    return false;
}

std::optional<std::int64_t> MonitorScreen::keyCode(std::int64_t scan, bool shift) const {
    (void)scan;
    (void)shift;
    return std::nullopt;
}

void MonitorScreen::setPointer(const std::string& name) { (void)name; }

void MonitorScreen::defineText(const std::string& name, const std::string& text, std::int64_t state) {
    (void)name;
    (void)text;
    (void)state;
}

void MonitorScreen::defineButton(const std::string& name, const std::string& text, std::int64_t state,
                                 std::int64_t mode) {
    (void)name;
    (void)text;
    (void)state;
    (void)mode;
}

void MonitorScreen::setVariableResolver(std::function<std::optional<std::string>(const std::string&)> resolve,
                                        std::function<std::string(std::int64_t)> formatTime,
                                        std::function<std::string()> currentTime) {
    (void)resolve;
    (void)formatTime;
    (void)currentTime;
}

}  // namespace quarvane
