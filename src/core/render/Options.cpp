#include "render/Options.h"

#include <algorithm>

#include "formats/Latin1Case.h"
// The one type of world/ the menu reads: the plain settings record, which itself depends on
// nothing above formats/ and audio/.
#include "world/Settings.h"

namespace quarvane {

Options::Options(const GameFolder& game, std::int64_t difficultyLevel, std::shared_ptr<Settings> settings_,
                 ApplyAudio applyAudio_, ApplyGamma applyGamma_, SlotUsed slotUsed_)
    : monitor("OPTS", game),
      difficultyChoice(std::clamp<std::int64_t>(difficultyLevel, 0, 2)),
      settings(std::move(settings_)),
      language(settings->language),
      sfx(settings->sound),
      music(settings->music),
      gamma(settings->gamma),
      subtitles(settings->subtitles),
      applyAudio(std::move(applyAudio_)),
      applyGamma(std::move(applyGamma_)),
      slotUsed(std::move(slotUsed_)) {
    monitor.setLanguage(language);
}

std::optional<std::string> Options::open(std::int64_t request) {
    flags = request;
    closed = false;
    lastAction.reset();
    hovered.reset();
    creditsMode = (request & credits) != 0;
    resumed = false;
    if (request & defaultFlag)
        show("main");
    else if (request & load)
        show("load");
    else if (request & save)
        show("save");
    else if (request & credits)
        show("credits");
    else if (request & audio)
        show("audio");
    else if (request & (level | test | newGame | difficulty))
        show("difficulty");
    else if (request & exit)
        show("confirm");
    else
        show("main");
    return lastAction;
}

void Options::show(std::string page) {
    screen = std::move(page);
    // The hook may reopen or replace the menu: it runs last, on a copy.
    if (screen == "credits" && onCreditsPage) {
        const std::function<void()> hook = onCreditsPage;
        hook();
    }
}

std::vector<std::string> Options::update() {
    monitor.update();
    std::vector<std::string> out = std::move(queued);
    queued.clear();
    return out;
}

std::optional<std::string> Options::key(const std::string& name) {
    if (!monitor.inputEnabled) return std::nullopt;
    if (latin1UpperCased(name) == "ESCAPE") closed = true;
    return std::nullopt;
}

std::optional<std::string> Options::activate(const std::string& control) {
    (void)control;
    lastAction.reset();
    return std::nullopt;
}

std::optional<std::string> Options::click(std::int64_t x, std::int64_t y) {
    pointerMove(x, y);
    return std::nullopt;
}

std::optional<std::string> Options::pointerMove(std::int64_t x, std::int64_t y) {
    monitor.pointerMove(x, y);
    return hovered;
}

}  // namespace quarvane
