// The options menu's pages: what each shows and what each of its controls does.
#include <algorithm>
#include <charconv>

#include "formats/IntMath.h"
#include "game/Settings.h"
#include "render/Options.h"

namespace quarvane {

namespace {

// Joins the two levels into the world's audio action; sfx 70 and music 100 give "audio:70,100".
std::string audioAction(std::int64_t sfx, std::int64_t music) {
    return "audio:" + std::to_string(sfx) + "," + std::to_string(music);
}

// The slot number of "SLOT" + a decimal number from 1 to 9; none otherwise.
std::optional<std::int64_t> slotNumber(std::string_view name) {
    // Bare "SLOT" has no digits and fails here; a sign or a space fails the digit check below.
    // "SLOT09" parses to 9, while "SLOT10" parses to 10 and is refused by the range check.
    if (!name.starts_with("SLOT") || name.size() == 4) return std::nullopt;
    const std::string_view digits = name.substr(4);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value < 1 || value > 9) return std::nullopt;
    return value;
}

}  // namespace

// Every page starts here, so no element of the page shown before stays visible under the new one.
void Options::begin() {
    monitor.hideAll();
    frames({"FRMA"});
}

// --- Main page ---

void Options::main() {
    begin();
    button("EXTX", 2, "EXITSTR");
    button("CRDX", 1, "CREDITSSTR");
    button("LODX", 1, "LOADSTR");
    button("AUDX", 1, "AUDIOSTR");
    button("GMAX", 1, "GAMMACORRECTIONSTR");
    // Save takes look 5 under exactly the flags that make onMain ignore SAVE, so the look and the
    // behaviour stay in step.
    button("SAVX", flags & (mustReload | noSave) ? 5 : 1, "SAVESTR");
    button("RETX", flags & mustReload ? 5 : 1, "GAMESTR");
    controlsFor({{"EXTX", "EXIT"},
                 {"CRDX", "CREDITS"},
                 {"LODX", "LOAD"},
                 {"SAVX", "SAVE"},
                 {"AUDX", "AUDIO"},
                 {"GMAX", "GAMMA"},
                 {"RETX", "RETURN"}});
    screen = "main";
}

// Opening a page answers none; only RETURN, when mustReload is clear, gives the world an action.
std::optional<std::string> Options::onMain(const std::string& n) {
    if (n == "CREDITS") {
        creditsScreen();
    } else if (n == "AUDIO") {
        audioScreen();
    } else if (n == "EXIT") {
        confirm(0, "exit");
    } else if (n == "LOAD") {
        slots("load");
    } else if (n == "SAVE") {
        if (!(flags & (mustReload | noSave))) slots("save");
    } else if (n == "GAMMA") {
        // Reloading from the settings drops any level left from an earlier, cancelled visit to the
        // gamma page.
        gamma = settings->gamma;
        gammaDraw(false);
    } else if (n == "RETURN") {
        if (!(flags & mustReload)) return close("return");
    }
    return std::nullopt;
}

// --- Load and save slots ---

void Options::slots(const std::string& mode) {
    const bool loading = mode == "load";
    begin();
    frames({"LLFX", "LRTX"});
    button("LOKX", 1, loading ? "LOADSTR" : "SAVESTR");
    button("LCAX", 1, "CANCELSTR");
    if (loading) button("LNWX", 1, "NEWSTR");
    // SELG shows the selected slot by its frame number; confirm sets it to 15 for the load and
    // save-over questions.
    monitor.setFrame("SELG", slot);
    std::vector<Control> pairs;
    // All nine slot controls are listed even when the screen lacks an element; only elements that
    // exist are made active.
    for (char d = '1'; d <= '9'; ++d) {
        const std::string asset = std::string("SE") + d + "X";
        if (MonitorScreen::Element* e = monitor.element(asset)) {
            e->active = true;
            e->frame = 1;
        }
        pairs.push_back({asset, std::string("SLOT") + d});
    }
    pairs.insert(pairs.end(), {{"LLFX", "LEFT"}, {"LRTX", "RIGHT"}, {"LOKX", "OK"}, {"LCAX", "CANCEL"}});
    if (loading) pairs.push_back({"LNWX", "NEW"});
    controls = std::move(pairs);
    screen = mode;
}

std::optional<std::string> Options::onSlots(const std::string& n) {
    // The mode comes from the page name, so this handler depends on screen being "load" or "save".
    const bool loading = screen == "load";
    if (n == "OK") {
        if (loading)
            confirm(2, "load");
        else
            confirm(slotUsed && slotUsed(slot) ? 5 : 4, "save");
        return std::nullopt;
    }
    if (n == "NEW" && loading) {
        confirm(3, "new");
        return std::nullopt;
    }
    // With escaping set, the menu closes at once with "cancel" instead of leaving to the main
    // page.
    if (n == "CANCEL" || n == "ESCAPE") return escaping ? close("cancel") : leave("cancel");
    // LEFT and RIGHT stop at the ends; slot 9 plus RIGHT stays 9. Other names leave the slot alone
    // and only refresh SELG.
    if (const auto number = slotNumber(n))
        slot = *number;
    else if (n == "LEFT")
        slot = std::max<std::int64_t>(slot - 1, 1);
    else if (n == "RIGHT")
        slot = std::min<std::int64_t>(slot + 1, 9);
    monitor.setFrame("SELG", slot);
    return std::nullopt;
}

// --- Confirmation ---

void Options::confirm(std::size_t kind, const std::string& action) {
    begin();
    confirmAction = action;
    frames({"QSTY"});
    // prompts.at throws for a kind above 5.
    monitor.defineText("QSTL", text(prompts.at(kind)), 0);
    if (kind == 2 || kind == 5) monitor.setFrame("SELG", 15);
    button("YESX", 2, "YESSTR");
    button("NOOX", 1, "NOSTR");
    controlsFor({{"YESX", "YES"}, {"NOOX", "NO"}});
    screen = "confirm";
}

std::optional<std::string> Options::onConfirm(const std::string& n) {
    // Declining a load or save returns to that slot page with the slot kept; declining exit or new
    // leaves the menu.
    const bool slotted = confirmAction == "load" || confirmAction == "save";
    if (n == "YES") {
        if (confirmAction == "exit") return close("exit");
        if (slotted) return close(confirmAction + ":" + std::to_string(slot));
        // Only "new" reaches here, so YES on the new-game question answers "unsupported:new".
        return close("unsupported:" + confirmAction);
    }
    if (n == "NO" || n == "CANCEL" || n == "ESCAPE") {
        if (slotted) {
            slots(confirmAction);
            return std::nullopt;
        }
        return escaping ? close("cancel") : leave("cancel");
    }
    return std::nullopt;
}

// --- Audio ---

void Options::audioScreen() {
    sfx = settings->sound;
    music = settings->music;
    subtitles = settings->subtitles;
    // This is the pair CANCEL restores, since level changes are applied live before OK.
    saved = {sfx, music};
    audioDraw(false);
}

void Options::audioDraw(bool again) {
    // redraw is true only while this page draws itself again, so the initial focus jump is
    // skipped; it is cleared at the end so the next page opening is a fresh one.
    redraw = again;
    begin();
    button("SFXX", sfx == 0 ? 1 : 3, "SFXSTR");
    button("SFPX", 1, std::nullopt);
    button("SFMX", 1, std::nullopt);
    button("MSCX", music == 0 ? 1 : 3, "MUSICSTR");
    button("MSPX", 1, std::nullopt);
    button("MSMX", 1, std::nullopt);
    button("SBTX", subtitles ? 3 : 1, std::nullopt);
    button("AOKX", 2, "OKSTR");
    button("ACAX", 1, "CANCELSTR");
    gauge("SFXQ", sfx);
    gauge("MSCQ", music);
    controlsFor({{"SFXX", "SFX"},
                 {"MSCX", "MUSIC"},
                 {"SBTX", "SUBTITLES"},
                 {"SFPX", "SFX+"},
                 {"SFMX", "SFX-"},
                 {"MSPX", "MUSIC+"},
                 {"MSMX", "MUSIC-"},
                 {"AOKX", "OK"},
                 {"ACAX", "CANCEL"}});
    screen = "audio";
    redraw = false;
}

std::optional<std::string> Options::onAudio(const std::string& n) {
    // The levels come from a settings file users edit: the steps stick at the 64-bit ends.
    const auto lower = [](std::int64_t v) { return std::max<std::int64_t>(satAdd(v, -10), 0); };
    const auto raise = [](std::int64_t v) { return std::min<std::int64_t>(satAdd(v, 10), 100); };
    // Any level other than 0 mutes; 0 goes to full 100.
    const auto flip = [](std::int64_t v) { return v == 0 ? std::int64_t{100} : std::int64_t{0}; };
    bool changed = true;
    if (n == "SFX-")
        sfx = lower(sfx);
    else if (n == "SFX+")
        sfx = raise(sfx);
    else if (n == "SFX")
        sfx = flip(sfx);
    else if (n == "MUSIC-")
        music = lower(music);
    else if (n == "MUSIC+")
        music = raise(music);
    else if (n == "MUSIC")
        music = flip(music);
    else
        changed = false;
    if (changed) {
        // Without sound effects the subtitles carry the speech.
        if (sfx == 0 && n.starts_with("SFX")) subtitles = true;
        // The new levels take effect at once, and the world gets the action too, before any OK.
        if (applyAudio) applyAudio(sfx, music);
        audioDraw(true);
        return audioAction(sfx, music);
    }
    if (n == "SUBTITLES") {
        subtitles = !subtitles;
        audioDraw(true);
    } else if (n == "OK") {
        // OK is the only place the audio choices reach the settings and are persisted.
        settings->subtitles = subtitles;
        settings->sound = sfx;
        settings->music = music;
        saved = {sfx, music};
        settings->persist();
        if (applyAudio) applyAudio(sfx, music);
        return leave(audioAction(sfx, music));
    } else if (n == "CANCEL") {
        // Cancel re-applies the levels saved when the page opened, undoing the live changes.
        sfx = saved.first;
        music = saved.second;
        if (applyAudio) applyAudio(sfx, music);
        return leave("cancel");
    }
    return std::nullopt;
}

// --- Gamma ---

void Options::gammaDraw(bool again) {
    redraw = again;
    begin();
    button("GMPX", 1, std::nullopt);
    button("GMMX", 1, std::nullopt);
    gauge("GMAQ", gamma);
    button("AOKX", 2, "OKSTR");
    button("ACAX", 1, "CANCELSTR");
    controlsFor({{"GMPX", "GAMMA+"}, {"GMMX", "GAMMA-"}, {"AOKX", "OK"}, {"ACAX", "CANCEL"}});
    screen = "gamma";
    redraw = false;
}

std::optional<std::string> Options::onGamma(const std::string& n) {
    if (n == "GAMMA-" || n == "GAMMA+") {
        // Steps keep gamma between 0 and 100 only from a value on the grid: a gamma of 5 cannot go
        // down (5 < 10) but goes up to 15, 25, ... 95 and stops there.
        if (n == "GAMMA-" && gamma >= 10) gamma -= 10;
        if (n == "GAMMA+" && gamma <= 90) gamma += 10;
        if (applyGamma) applyGamma(gamma);
        gammaDraw(true);
        return "gamma:" + std::to_string(gamma);
    }
    if (n == "OK") {
        settings->gamma = gamma;
        settings->persist();
        if (applyGamma) applyGamma(gamma);
        return leave("gamma:" + std::to_string(gamma));
    }
    if (n == "CANCEL") {
        // Cancel falls back to the settings value, which OK alone updates.
        gamma = settings->gamma;
        if (applyGamma) applyGamma(gamma);
        return leave("cancel");
    }
    return std::nullopt;
}

// --- Difficulty ---

void Options::difficultyScreen() {
    begin();
    button("EZYX", 1, "LEVELEASYSTR");
    button("MEDX", 1, "LEVELMEDSTR");
    button("HRDX", 1, "LEVELHARDSTR");
    controlsFor({{"EZYX", "EASY"}, {"MEDX", "MEDIUM"}, {"HRDX", "HARD"}});
    screen = "difficulty";
}

std::optional<std::string> Options::onDifficulty(const std::string& n) {
    // Only a choice leaves this page: Escape and the right button do nothing here.
    static const std::map<std::string, std::int64_t, std::less<>> levels{{"EASY", 0}, {"MEDIUM", 1}, {"HARD", 2}};
    const auto found = levels.find(n);
    if (found == levels.end()) return std::nullopt;
    difficultyChoice = found->second;
    // The choice closes the menu; MEDIUM answers "difficulty:1".
    return close("difficulty:" + std::to_string(difficultyChoice));
}

}  // namespace quarvane
