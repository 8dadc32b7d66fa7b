#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/Settings.h"
#include "render/Options.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

// An options menu on the MiniGame's OPTS screen, with settings (sound 70, music 60, gamma 40,
// subtitles off, English) and callbacks that record what the menu applies; slot 3 holds a save.
// The pointer has no frames, so presses and releases act at once.
struct OptionsFixture {
    explicit OptionsFixture(const MiniGame& game = MiniGame::standard(), std::string language = "E")
        : folder(game), settings(std::make_shared<Settings>(70, 60, 40, false, std::nullopt, std::move(language))) {
        settings->onChange = [this] { ++changes; };
        menu = Options::make(
            folder.game(), 1, settings, [this](std::int64_t sfx, std::int64_t music) { audio.emplace_back(sfx, music); },
            [this](std::int64_t value) { gammas.push_back(value); },
            [this](std::int64_t slot) { return used.contains(slot); });
        menu->monitor.setPointer("NOPOINTER");
    }

    MonitorScreen::Element& element(const std::string& name) const { return *menu->monitor.element(name); }
    std::int64_t frame(const std::string& name) const { return element(name).frame; }
    // Moves the pointer to the middle of an element.
    void pointAt(const std::string& name) const {
        const MonitorScreen::Element& e = element(name);
        menu->pointerMove(e.x + e.width / 2, e.y + e.height / 2);
    }

    MiniGameFolder folder;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<Options> menu;
    std::vector<std::pair<std::int64_t, std::int64_t>> audio;
    std::vector<std::int64_t> gammas;
    std::set<std::int64_t> used{3};
    int changes = 0;
};

}  // namespace quarvane::testing
