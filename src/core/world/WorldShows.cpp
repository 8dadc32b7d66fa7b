// Cut-scene films, freezes and the show functions as the scripts drive them, and the game's options
// file as GETOPTDATA reads it.
#include <algorithm>
#include <limits>

#include "formats/FormatError.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "render/FlicPlayer.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "world/GameResources.h"
#include "world/Keys.h"
#include "game/Settings.h"
#include "world/World.h"

namespace quarvane {

namespace {

// The i-th number cut to 16 bits unsigned; 0 when missing.
std::int64_t unsignedAt(const std::vector<std::int64_t>& nums, std::size_t i) {
    // The mask keeps the low 16 bits of the two's complement value, so -1 becomes 65535 and 70000
    // becomes 4464.
    return i < nums.size() ? nums[i] & 0xFFFF : 0;
}

bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool isSeparator(char32_t c) {
    return c == U',' || c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f';
}

}  // namespace

// MENU and UNMENU are in this set so that they are accepted as statements, even though cmdShow
// does nothing for them.
const std::set<std::string> World::showStmts{"STARTFLIC", "STOPFLIC", "SETFLICRATE", "FLICLOOP", "FREEZE",
                                             "THAW",      "MENU",     "UNMENU",      "ADDKEY"};

// Each statement takes only the first word and the numbers it needs from the split arguments. A
// statement given no word gets an empty string.
void World::cmdShow(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process) {
    const WordsAndNumbers split = wordsAndNumbers(args);
    const std::string word = split.words.empty() ? std::string() : split.words[0];
    if (name == "STARTFLIC") {
        startFlic(word);
    } else if (name == "STOPFLIC") {
        show.flic.reset();
    } else if (name == "SETFLICRATE") {
        // Without an open film the rate is dropped. The interval is measured on show.clock between
        // two timed frames in advanceFlic, and it is cut to 16 bits.
        if (show.flic) show.flic->interval = unsignedAt(split.nums, 0);
    } else if (name == "FLICLOOP") {
        if (!show.flic) return;
        // MARK, in any case, remembers the current frame index. Any other word rewinds to that
        // mark, and does nothing while no mark is set.
        if (latin1UpperCased(word) == "MARK") show.flic->mark = show.flic->index;
        else if (show.flic->mark) show.flic->rewind(*show.flic->mark);
    } else if (name == "FREEZE") {
        cmdFreeze(process);
    } else if (name == "THAW") {
        cmdThaw();
    } else if (name == "ADDKEY") {
        // The key is the low byte of the first number, and 0 when there is none. Up to five more
        // numbers are ORed into the modifiers as bytes; a seventh or later number is ignored.
        QueuedKey key{(split.nums.empty() ? 0 : split.nums[0]) & 0xFF, 0};
        for (std::size_t i = 1; i < split.nums.size() && i <= 5; ++i) key.mods |= split.nums[i] & 0xFF;
        show.keyQueue.push_back(key);
    }
    // MENU and UNMENU are accepted and change nothing.
}

void World::startFlic(const std::string& name) {
    // The open film is closed first, so a STARTFLIC that fails leaves no film running.
    show.flic.reset();
    const std::string upper = latin1UpperCased(name);
    // For example, the name "intro" reads SHOW/INTRO.SHO.
    const std::string path = "SHOW/" + upper + ".SHO";
    try {
        // Only a file the folder resolves is read: the name comes from a script.
        if (resources->game().resolve(path)) {
            show.flic = std::make_shared<FlicPlayer>(upper, resources->game().read(path));
            return;
        }
    } catch (const std::exception&) {
        // An unreadable file or a malformed film: warned below like a missing one.
    }
    warn("STARTFLIC " + name + ": cannot open " + path);
}

void World::cmdFreeze(ScriptProcess& process) {
    ScriptVM* machine = vm();
    std::vector<std::shared_ptr<ScriptProcess>> frozen;
    if (machine) {
        for (const std::shared_ptr<ScriptProcess>& p : machine->processes()) {
            // The caller, processes already suspended, those with gen set and finished ones are
            // skipped. THAW therefore resumes only processes this FREEZE itself suspended.
            if (p.get() == &process || p->suspended || p->gen || p->done) continue;
            p->suspended = true;
            frozen.push_back(p);
        }
    }
    // A second FREEZE replaces the list: THAW then resumes only the processes of the last one.
    show.freezeMarks = std::move(frozen);
    show.frozen = true;
    show.freezeTick = machine ? machine->tick : 0;
    // freezeTick moves with every FREEZE, but frozenSince keeps the first freeze since the last
    // THAW. Repeated freezes therefore count frozen time from the first one.
    if (!show.frozenSince) show.frozenSince = show.freezeTick;
}

void World::cmdThaw() {
    ScriptVM* machine = vm();
    const std::int64_t now = machine ? machine->tick : 0;
    // d is how long the freeze lasted, in wrapping ticks.
    const std::int64_t d = wrapSub(now, show.freezeTick);
    for (const std::shared_ptr<ScriptProcess>& p : show.freezeMarks) {
        if (p->done || !p->suspended) continue;
        p->suspended = false;
        // Sleeps and timelines resume where they stood.
        if (p->wake > show.freezeTick) p->wake = wrapAdd(p->wake, d);
        if (p->timelineStart) p->timelineStart = wrapAdd(*p->timelineStart, d);
    }
    show.freezeMarks.clear();
    show.frozen = false;
    if (show.frozenSince) {
        // The total frozen time builds up here, and textureClock subtracts it so that texture
        // animation stands still while frozen.
        show.frozenTicks = wrapAdd(show.frozenTicks, wrapSub(now, *show.frozenSince));
        show.frozenSince.reset();
    }
}

std::int64_t World::cmdShowFunc(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process) {
    // RUNFLIC and CREDITSSTATE read the raw arguments. The other functions use the split, and an
    // unknown name answers 0.
    if (name == "RUNFLIC") return cmdRunFlic(process, args);
    if (name == "CREDITSSTATE") return creditsState();
    const WordsAndNumbers split = wordsAndNumbers(args);
    // The answer is 1 only when the first number carries the Keys::alt bit.
    if (name == "WASALTPRESSED") return !split.nums.empty() && (split.nums[0] & Keys::alt) != 0 ? 1 : 0;
    if (name == "GETOPTDATA") return installOption(split.words.empty() ? std::string() : split.words[0]);
    return 0;
}

std::int64_t World::cmdRunFlic(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    const WordsAndNumbers split = wordsAndNumbers(args);
    const std::string block = split.words.empty() ? std::string() : latin1UpperCased(split.words[0]);
    if (show.flic) {
        FlicPlayer& player = *show.flic;
        // A limit of 0 means no frame limit, as belowLimit in advanceFlic shows. A second word
        // names a global (lower-cased) whose value chooses the frames.
        player.limit = unsignedAt(split.nums, 0);
        player.variable =
            split.words.size() >= 2 ? std::optional<std::string>(latin1LowerCased(split.words[1])) : std::nullopt;
        // Clearing last makes the next timed advanceFlic draw a frame at once.
        player.last.reset();
        player.running = true;
        player.armed = true;
    }
    ScriptVM* machine = vm();
    if (!machine) return 0;
    // An unknown block spawns nothing and answers timedHandle(1, "level") instead.
    if (!machine->blocks.contains(block)) return machine->timedHandle(1, "level");
    // The scene process lives while the show runs (sceneAlive); with no show open it is ended at the
    // next tick without having run.
    const std::shared_ptr<ScriptProcess> scene =
        machine->spawn(block, {}, ScriptContext{process.curFig, process.curItem, process.owner}, flicOpen(), process.owner);
    // A spawn that fails answers 0.
    if (!scene) return 0;
    scene->scene = true;
    return scene->handle;
}

void World::advanceFlic(FlicPlayer& player) {
    const std::int64_t frameCount = player.decoder.frameCount();
    // With limit 0 every frame is allowed; otherwise frames stop at index limit.
    const auto belowLimit = [&player] { return player.limit == 0 || player.index < player.limit; };
    if (player.variable) {
        std::int64_t v = 0;
        if (ScriptVM* machine = vm()) {
            const auto found = machine->globals.find(*player.variable);
            if (found != machine->globals.end() && found->second.isInt()) v = found->second.asInt();
        }
        while (player.index <= v && player.index < frameCount && belowLimit()) player.draw();
        if (player.limit != 0 && player.index >= player.limit) player.running = false;
        return;
    }
    // On the first call after arming, the previous frame is taken to be one interval ago, so a
    // frame is drawn immediately.
    if (!player.last) player.last = wrapSub(show.clock, player.interval);
    // At most one frame is drawn per call. last advances by exactly one interval, not to the
    // clock: with interval 3 and last 10, frames fall at clocks 13, 16 and so on.
    if (show.clock < wrapAdd(*player.last, player.interval)) return;
    if (player.index < frameCount && belowLimit()) {
        player.draw();
        player.last = wrapAdd(*player.last, player.interval);
    } else {
        // Once it is past the last frame or the limit, the film stops running.
        player.running = false;
    }
}

void World::renderFlic(const FlicPlayer& player, Framebuffer& into) const {
    // The pixels are cleared so that a film smaller than the framebuffer leaves black borders.
    std::fill(into.pixels.begin(), into.pixels.end(), std::uint8_t{0});
    if (!player.frame) {
        std::fill(into.palette.begin(), into.palette.end(), std::uint8_t{0});
        return;
    }
    const FlicFrame& frame = *player.frame;
    into.palette.assign(768, 0);
    for (std::size_t i = 0; i < into.palette.size() && i < frame.palette.size(); ++i)
        into.palette[i] = static_cast<std::uint8_t>((frame.palette[i] >> 2) * 255 / 63);
    const std::int64_t width = player.decoder.width();
    const std::int64_t rows = std::min<std::int64_t>(player.decoder.height(), Framebuffer::height);
    const std::int64_t columns = std::min<std::int64_t>(width, Framebuffer::width);
    for (std::int64_t y = 0; y < rows; ++y) {
        // Source rows step by the film's full width, so columns past the framebuffer are skipped
        // rather than wrapped onto the next row.
        const auto from = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y * width);
        std::copy(from, from + static_cast<std::ptrdiff_t>(columns),
                  into.pixels.begin() + static_cast<std::ptrdiff_t>(y * Framebuffer::width));
    }
}

std::int64_t World::installOption(const std::string& name) {
    const std::string key = latin1LowerCased(name);
    if (key == "language") {
        const std::string language = settings ? settings->language : std::string("E");
        // The answer is the first byte of the language setting as unsigned. It is 'E' when there
        // are no settings or the setting is empty.
        return language.empty() ? 'E' : static_cast<unsigned char>(language[0]);
    }
    if (!show.installOpt) {
        // The empty map is cached before reading. A missing or unreadable INSTALL.OPT therefore
        // stays empty and is never read again.
        show.installOpt.emplace();
        try {
            if (resources->game().resolve("INSTALL.OPT")) {
                const Bytes data = resources->game().read("INSTALL.OPT");
                show.installOpt = Settings::parseInstallOpt(
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            }
        } catch (const std::exception&) {
            // An options file that cannot be read answers like none.
        }
    }
    const auto found = show.installOpt->find(key);
    if (found == show.installOpt->end()) return 0;
    std::u32string value = decodeUtf8(found->second);
    while (!value.empty() && value.back() == U'"') value.pop_back();
    value.erase(0, value.find_first_not_of(U'"') == std::u32string::npos ? value.size() : value.find_first_not_of(U'"'));
    // Leading commas and whitespace are skipped.
    const auto start = std::find_if_not(value.begin(), value.end(), isSeparator);
    if (start == value.end()) return 0;
    // A value that starts with a non-digit answers that character's code point, so "Y" gives 89.
    if (!isAsciiDigit(*start)) return static_cast<std::int64_t>(*start);
    std::int64_t number = 0;
    // Digits are read up to the first non-digit, so "12,5" gives 12.
    for (auto it = start; it != value.end() && isAsciiDigit(*it); ++it) {
        const std::int64_t digit = static_cast<std::int64_t>(*it - U'0');
        // A number too large for 64 bits answers 0 rather than a wrapped value.
        if (number > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return 0;  // does not fit
        number = number * 10 + digit;
    }
    return number;
}

}  // namespace quarvane
