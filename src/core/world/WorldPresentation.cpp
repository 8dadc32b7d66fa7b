// What the world shows: the full-screen still picture, the presentation statements (palette
// offsets, the shake, captions, pointer tuning), FADE and its process, and the output palette of
// each drawn frame. The composition of the picture of one moment is here too; the room view, with
// the figures posed into it, is in WorldView.cpp.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "formats/CAMFile.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "formats/PictureShift.h"
#include "hires/HiResFrame.h"
#include "render/FlicPlayer.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "render/Presentation.h"
#include "render/SubtitleRenderer.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/World.h"
#include "game/Settings.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// The longest caption text shown, in Unicode scalars; a longer one is dropped.
constexpr std::size_t kMaxCaption = 350;
// Captions of the statement have no speech and this colour.
constexpr std::int64_t kCaptionColour = 117;

// A number missing from the statement reads as 0, so CHANGEPALETTE with no numbers gives offsets
// {0, 0, 0} and a duration of 0.
std::int64_t numberAt(const std::vector<std::int64_t>& nums, std::size_t i) { return i < nums.size() ? nums[i] : 0; }
// Keeps the low 16 bits, so -1 becomes 65535 and 70000 becomes 4464.
std::int64_t unsigned16(std::int64_t v) { return v & 0xFFFF; }

}  // namespace

// Returns a copy of the cached art, or nothing when no picture is shown or the resources have none
// under that name.
std::optional<ShownPictureArt> World::shownPictureArt() const {
    if (!shownPicture) return std::nullopt;
    const std::shared_ptr<const ShownPictureArt> art = resources->shownPicture(*shownPicture);
    if (!art) return std::nullopt;
    return *art;
}

const std::set<std::string> World::presentationStmts{"CHANGEPALETTE", "RUMBLE", "CAPTION", "SET_PTR_MOVEMENT",
                                                      "SET_PTR_PRESS_TIME"};

// Both words and numbers come from the flattened arguments. A name not handled here does nothing.
// The pointer statements do nothing while no monitor screen is up.
void World::cmdPresentation(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process) {
    const WordsAndNumbers split = wordsAndNumbers(args);
    const std::vector<std::int64_t>& nums = split.nums;
    if (name == "CHANGEPALETTE") {
        presentation.cp = {wrap16(numberAt(nums, 0)), wrap16(numberAt(nums, 1)), wrap16(numberAt(nums, 2))};
        presentation.cpTicks = wrap16(numberAt(nums, 3));
        // Clearing the age makes stepPresentation count the new duration from zero.
        presentation.cpAge.reset();
    } else if (name == "RUMBLE") {
        cmdRumble(split.words, nums);
    } else if (name == "CAPTION") {
        cmdCaption(process, split.words, nums);
    } else if (name == "SET_PTR_MOVEMENT") {
        if (monitor_)
            monitor_->pointerMovement = {unsigned16(numberAt(nums, 0)), unsigned16(numberAt(nums, 1))};
    } else if (name == "SET_PTR_PRESS_TIME") {
        if (monitor_)
            monitor_->pointerPressTime = {unsigned16(numberAt(nums, 0)), unsigned16(numberAt(nums, 1)),
                                          unsigned16(numberAt(nums, 2))};
    }
}

// Strings go to words and integers to numbers, each list keeping its own order. A list argument is
// opened one level only, and any other kind of value is dropped. For example, ("MOVE", (1, 2), 3)
// gives the words {MOVE} and the numbers {1, 2, 3}.
WordsAndNumbers World::wordsAndNumbers(const std::vector<ScriptValue>& args) {
    WordsAndNumbers out;
    const auto take = [&out](const ScriptValue& v) {
        if (v.isStr()) out.words.push_back(v.asStr());
        else if (v.isInt()) out.nums.push_back(v.asInt());
    };
    for (const ScriptValue& arg : args) {
        if (!arg.isList()) take(arg);
        else
            for (const ScriptValue& element : arg.asList()) take(element);
    }
    return out;
}

// Three forms: MOVE with four numbers sets a fixed offset; a first number sets the amplitude of
// the random shake; anything else stops the shake and recentres the picture.
void World::cmdRumble(const std::vector<std::string>& words, const std::vector<std::int64_t>& nums) {
    PresentationState& st = presentation;
    if (!words.empty() && latin1UpperCased(words[0]) == "MOVE") {
        std::array<std::int64_t, 4> v{};
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = unsigned16(numberAt(nums, i));
        // All four zero stops the shift but leaves the positions as they are.
        if (v == std::array<std::int64_t, 4>{}) {
            st.rumbleAmp = 0;
            return;
        }
        // The amplitude -1 is non-zero, so applyPresentation still shifts the picture. It lies
        // outside 1..127, though, so rumbleStep leaves the set offset fixed.
        st.rumbleAmp = -1;
        st.rumbleX = signExtend(v[0], 8);
        st.rumbleY = signExtend(v[1], 8);
        st.rumbleXP = signExtend(v[2], 8);
        st.rumbleYP = signExtend(v[3], 8);
    } else if (!nums.empty() && (nums[0] & 0xFFFFFFFF) != 0) {
        st.rumbleAmp = signExtend(nums[0], 8);
    } else {
        st.rumbleAmp = st.rumbleX = st.rumbleY = st.rumbleVX = st.rumbleVY = 0;
    }
}

// A damped random walk per axis: the speed is pulled back by half the position, kicked by ±1, and
// clamped to ±amp; then the position moves by it. For example, with X = 6, VX = 0 and amp 2: VX =
// 0 - 3 + 1 = -2, and X becomes 4.
void World::rumbleStep() {
    PresentationState& st = presentation;
    const std::int64_t amp = st.rumbleAmp;
    if (amp < 1 || amp > 127) return;
    st.rumbleXP = st.rumbleX;
    st.rumbleYP = st.rumbleY;
    st.rumbleVX = wrapSub(st.rumbleVX, truncDiv(st.rumbleX, 2));
    st.rumbleVY = wrapSub(st.rumbleVY, truncDiv(st.rumbleY, 2));
    // The shake's generator: x -> x * 65539 + 1 on 32 bits; bit 16 of each draw kicks one way.
    const std::int64_t s1 = wrapAdd32(wrapMul32(st.rumbleSeed, 65539), 1);
    st.rumbleVX = wrapAdd(st.rumbleVX, bitOf(s1, 16) ? 1 : -1);
    const std::int64_t s2 = wrapAdd32(wrapMul32(s1, 65539), 1);
    st.rumbleVY = wrapAdd(st.rumbleVY, bitOf(s2, 16) ? 1 : -1);
    // Two draws are made each step, and the second becomes the seed, so the next step goes on with
    // the same sequence.
    st.rumbleSeed = s2;
    st.rumbleVX = std::clamp(st.rumbleVX, -amp, amp);
    st.rumbleVY = std::clamp(st.rumbleVY, -amp, amp);
    st.rumbleX = wrapAdd(st.rumbleX, st.rumbleVX);
    st.rumbleY = wrapAdd(st.rumbleY, st.rumbleVY);
}

// The first word is formatted with the numbers. The caption gets (7 * length + 1) / 2 as its last
// subtitle argument, so 10 scalars give 35. Recording its handle lets captionEvent show it even
// with subtitles off.
void World::cmdCaption(ScriptProcess& process, const std::vector<std::string>& words,
                       const std::vector<std::int64_t>& nums) {
    if (words.empty() || words[0].empty()) {
        warn("CAPTION: needs a string (error 0x2e)");
        return;
    }
    const std::string text = Presentation::sprintf16(words[0], nums);
    std::int64_t handle = 0;
    // A text that is too long, or a missing VM, leaves the handle at 0: nothing is shown and a
    // PAUSE does not wait.
    if (decodeUtf8(text).size() <= kMaxCaption && vm()) {
        const std::string reduced = Presentation::captionText(text, settings->language);
        const auto length = static_cast<std::int64_t>(decodeUtf8(reduced).size());
        handle = subtitle({ScriptValue::ofInt(-1), ScriptValue::ofInt(kCaptionColour), ScriptValue::ofInt(255),
                           ScriptValue::ofStr(reduced)},
                          false, (7 * length + 1) / 2);
        captionHandles.insert(handle);
    }
    if (words.size() < 2 || words[1].empty()) return;
    if (latin1UpperCased(words[1]) != "PAUSE") {
        warn("CAPTION: unexpected word " + words[1] + " (error 0x127)");
        return;
    }
    if (handle == 0) return;
    // The wait ends when the world or its VM is gone, or when the caption's process is missing or
    // done. The weak pointer keeps the process from holding the world alive.
    process.waitPred = [self = weak_from_this(), handle] {
        const auto w = self.lock();
        const ScriptVM* running = w ? w->vm() : nullptr;
        if (!running) return true;
        const ScriptProcess* caption = running->process(handle);
        return !caption || caption->done;
    };
}

// With cpTicks 3 the age runs 0, 1, 2 over three calls, and the fourth call clears the offsets. A
// duration of 0 or less keeps the offsets until the next CHANGEPALETTE.
void World::stepPresentation() {
    if (presentation.cpTicks <= 0) return;
    // cpAge only counts up to cpTicks, so it cannot overflow.
    presentation.cpAge = presentation.cpAge.value_or(-1) + 1;
    if (*presentation.cpAge < presentation.cpTicks) return;
    presentation.cp = {0, 0, 0};
    presentation.cpTicks = 0;
    presentation.cpAge.reset();
}

// palState: 0 shown, 1 fading down, 2 black, 3 fading up. The result is the handle of the fade
// process, or 0 when none was started.
std::int64_t World::cmdFade(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    (void)process;
    const WordsAndNumbers split = wordsAndNumbers(args);
    const std::string word = split.words.empty() ? "" : latin1UpperCased(split.words[0]);
    PresentationState& st = presentation;
    if (word == "HIDE") {
        st.fade = PaletteFade::black();
        st.palState = 2;
        return 0;
    }
    if (word == "SHOW") {
        st.fade.reset();
        st.palState = 0;
        return 0;
    }
    if (word != "UP" && word != "DOWN") {
        warn("FADE " + (word.empty() ? std::string("(no word)") : word) +
             ": needs HIDE, SHOW, UP or DOWN (error 0x69)");
        return 0;
    }
    const bool down = word == "DOWN";
    std::int64_t ticks = split.nums.empty() ? 0 : unsigned16(split.nums[0]);
    // A missing or zero count gives a 20-tick fade.
    if (ticks == 0) ticks = 20;
    ScriptVM* machine = vm();
    if (!machine) return 0;
    // DOWN is ignored while already fading down or black, and UP while shown or already fading up.
    if (down ? st.palState == 1 || st.palState == 2 : st.palState == 0 || st.palState == 3) return 0;
    st.palState = down ? 1 : 3;

    // Only the fader whose handle is recorded here writes the fade, so a newer fade silences an
    // older one.
    const std::int64_t handle = machine->nativeHandle("Fade", "level");
    st.fadeHandle = handle;
    ScriptProcess* fader = machine->process(handle);
    if (!fader) return handle;  // not reachable: a new native process is always in the table
    // Runs once a tick from the next one; the last step sets the final state even when a later
    // fade has taken `fade` over.
    fader->gen = [self = weak_from_this(), handle, ticks, down, step = std::int64_t{0}]() mutable
        -> std::optional<std::int64_t> {
        const std::shared_ptr<World> w = self.lock();
        if (!w) return std::nullopt;
        PresentationState& state = w->presentation;
        ++step;
        // With 20 ticks, UP runs 12, 25 … 256 and DOWN runs 243, 230 … 0.
        const std::int64_t scale = (down ? ticks - step : step) * 256 / ticks;
        // A HIDE during an UP holds the picture black until the UP ends.
        if (state.fadeHandle == handle && (down || state.palState != 2)) state.fade = PaletteFade::scale(scale);
        if (step < ticks) return 1;
        if (down) {
            state.palState = 2;
        } else {
            state.fade.reset();
            state.palState = 0;
        }
        return std::nullopt;
    };
    // The first step runs on the tick after the statement.
    fader->wake = satAdd(machine->tick, 1);
    return handle;
}

// The shake applies only while no open menu holds the game and the show is not frozen. The shift
// uses the current and previous positions, and the gap is filled with the darkest palette colour.
// Stepping afterwards means the next frame uses the new position.
void World::applyPresentation(Framebuffer& to, HiResFrame* hiRes) {
    PresentationState& st = presentation;
    const bool menuHolds = options_ && !options_->closed && !options_->resumed;
    if (!menuHolds && !show.frozen && st.rumbleAmp != 0) {
        const std::uint8_t fill = Presentation::darkestIndexByEnergy(to.palette);
        shiftPicture(to.pixels, Framebuffer::width, Framebuffer::height, 1, st.rumbleX, st.rumbleY, st.rumbleXP, fill);
        if (hiRes) hiRes->shift(st.rumbleX, st.rumbleY, st.rumbleXP, fill);
        rumbleStep();
    }
    // A detected cut shows one frame with an all-black palette; otherwise gamma, the offsets and
    // the fade are applied.
    if (paletteCut(to.palette)) std::fill(to.palette.begin(), to.palette.end(), std::uint8_t{0});
    else to.palette = Presentation::palette(to.palette, gamma, st.cp, st.fade);
}

// Works only in state 0. Bytes become 0..63 with rounding, so 255 gives 63 and 40 gives 10. The
// first palette, or one of another size, is only stored. Any of colours 0..254 whose three
// channels move by 13 or more in sum counts as a cut. The stored palette stays as it was while the
// state is not 0.
bool World::paletteCut(ByteView palette) {
    PresentationState& st = presentation;
    if (st.palState != 0 || palette.size() < 768) return false;
    std::vector<std::int64_t> now(768);
    for (std::size_t i = 0; i < now.size(); ++i) now[i] = (63 * std::int64_t{palette[i]} + 127) / 255;
    if (!st.installed || st.installed->size() != now.size()) {
        st.installed = std::move(now);
        return false;
    }
    bool cut = false;
    const std::vector<std::int64_t>& before = *st.installed;
    for (std::size_t colour = 0; colour < 255 && !cut; ++colour) {
        std::int64_t moved = 0;
        for (std::size_t c = 0; c < 3; ++c) moved += std::abs(now[3 * colour + c] - before[3 * colour + c]);
        cut = moved >= 13;
    }
    st.installed = std::move(now);
    return cut;
}

namespace {

// The shown picture as a fresh frame: its palette, and every pixel 0 except the picture's frame
// blitted with its hot spot at (0, 0).
void drawShown(const ShownPictureArt& art, Framebuffer& into) {
    // The resize pads a short palette with zeros, or cuts a long one, to 768 bytes.
    into.palette = art.palette;
    into.palette.resize(768, 0);
    into.clear(0);
    into.blit(art.frame, 0, 0);
}

void drawCaption(const World& world, Framebuffer& into) {
    if (const std::optional<SubtitleEvent> caption = world.captionEvent())
        SubtitleRenderer::render(*caption, world.resources->captionFont(), world.readableText(), into);
}

std::shared_ptr<const ShownPictureArt> shownArt(const World& world) {
    return world.shownPicture ? world.resources->shownPicture(*world.shownPicture) : nullptr;
}

}  // namespace

// A running film takes the place of the room.
void World::renderFilmOrRoom(Framebuffer& into) {
    if (show.flic) renderFlic(*show.flic, into);
    else renderRoom(currentCamera(), into);
}

// The order is: the open options menu, the monitor, the film, the shown picture, and then the
// room. Only the last three get the caption. The credits screen draws over the underlay itself,
// while other menu screens are given it.
void World::renderPresentation(Framebuffer& into) {
    if (options_ && !options_->closed) {
        if (options_->screen == "credits") {
            into = optionsUnderlay();
            options_->drawCredits(into, std::nullopt);
        } else {
            const Framebuffer underlay = optionsUnderlay();
            options_->render(into, &underlay);
        }
        return;
    }
    if (monitor_) {
        monitor_->render(into, nullptr);
        return;
    }
    if (show.flic) renderFlic(*show.flic, into);
    else if (const auto art = shownArt(*this)) drawShown(*art, into);
    else renderRoom(currentCamera(), into);
    drawCaption(*this, into);
}

// The picture behind the options menu. A shown picture comes before the monitor and the film here,
// and only the film or room gets the caption.
Framebuffer World::optionsUnderlay() {
    Framebuffer underlay;
    if (const auto art = shownArt(*this)) {
        drawShown(*art, underlay);
        return underlay;
    }
    if (monitor_) {
        monitor_->render(underlay, nullptr);
        return underlay;
    }
    renderFilmOrRoom(underlay);
    drawCaption(*this, underlay);
    return underlay;
}

// The newest log entry whose window from its tick up to its end holds the current tick wins. With
// subtitles off, only CAPTION entries count. Without settings, subtitles count as on; without a
// VM, the tick is 0.
std::optional<SubtitleEvent> World::captionEvent() const {
    const ScriptVM* machine = vm();
    const std::int64_t now = machine ? machine->tick : 0;
    const bool subtitles = !settings || settings->subtitles;
    for (auto it = subtitleLog.rbegin(); it != subtitleLog.rend(); ++it) {
        if (it->tick > now || now >= it->end) continue;
        if (subtitles || captionHandles.contains(it->handle)) return *it;
    }
    return std::nullopt;
}

}  // namespace quarvane
