#pragma once

#include <string>

namespace quarvane {

// A script-driven monitor screen of the game. For now it carries what the world hands it (its
// language letter and the larger caption text); loading, layout, input and drawing join it later.
// A reference object: the world and the options menu hold it by std::shared_ptr. Game thread only.
class MonitorScreen {
public:
    MonitorScreen() = default;
    MonitorScreen(const MonitorScreen&) = delete;
    MonitorScreen& operator=(const MonitorScreen&) = delete;

    // The language letter of the screen's texts.
    const std::string& language() const { return language_; }
    // A different letter makes the screen look its texts up again in that language (once the
    // screen has texts of its own; until then only the letter changes).
    void setLanguage(std::string code) { language_ = std::move(code); }

    // Larger caption text on the screen.
    bool readableText = false;

    // Replaces an item key in the item list of every element of the screen; the screen has no
    // elements yet, so there is nothing to replace.
    void renameItemKey(const std::string& from, const std::string& to) {
        (void)from;
        (void)to;
    }

private:
    std::string language_ = "E";
};

}  // namespace quarvane
