// Runs sequences of script calls against a world on the MiniGame folder: each input decodes into
// statements and functions (names from the world's modelled sets, MON_ names or any text; integer
// arguments including the 64-bit extremes, texts and nested lists) interleaved with ticks and
// changes of the calling process's current figure and item. Nothing may crash, hang or leak, and
// the world's notes and warnings stay computable.
//
// The input, byte by byte (missing bytes read as 0):
//   op & 7 == 0: one session tick; 1: current figure = figures[next % n]; 2: current item =
//   items[next % n]; otherwise a call, a function when op & 8, of the name: next >= 200 gives a
//   text of (next % 24) bytes, else names[next % n]; then (next % 8) arguments, each chosen by
//   next % 8: 0 a small integer (the next byte, signed), 1 the smallest integer, 2 the largest,
//   3 eight bytes little-endian, 4 words[next % n], 5 a text of (next % 16) bytes, 6 a list of
//   (next % 5) values (nested at most 4 deep), 7 the empty text.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/ScriptProcess.h"
#include "script/ScriptVM.h"
#include "support/MiniGame.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

using namespace quarvane;

namespace {

const std::vector<std::optional<std::string>> figureNames{std::nullopt, "HERO1", "GUARD", "PLAYER", "NOBODY", "CURFIG", ""};
const std::vector<std::optional<std::string>> itemNames{std::nullopt, "KEY", "GONE", ""};
const std::vector<std::string> words{"CURFIG", "CURITEM", "PLAYER", "HERO1", "GUARD", "KEY",    "ON",  "OFF",
                                     "HALL",   "LTHAND",  "RTHAND", "BODY",  "NOSUCH", "LSTT", "BEAST", "ENERGY",
                                     "TEST",   "DESK",    "YESB",   "CAMV",  "VOLS",   "ITEMS", "OPTS", "../TEST"};

const std::vector<std::string>& names() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out(World::modelledStmts.begin(), World::modelledStmts.end());
        out.insert(out.end(), World::modelledFuncs.begin(), World::modelledFuncs.end());
        for (const char* extra : {"MON_LISTGETINDEX", "MON_INVITEMFRAME", "MON_FOO", "WOBBLE"}) out.emplace_back(extra);
        // The monitor statements, which go to the monitor screen by their prefix.
        for (const char* monitor :
             {"MON_START", "MON_HIDEALL", "MON_ENABLEINPUT", "MON_SETPTR", "MON_SETPTRFRAME", "MON_SETPTRPOS",
              "MON_SETFRAME", "MON_DEFINETEXT", "MON_DEFINELIST", "MON_DEFINEBUTTON", "MON_MAKEINVENTORY",
              "MON_SETITEM", "MON_SCROLLLIST", "MON_SETSCALE", "MON_DEFINEVIEWPORT", "MON_JUMP", "MON_STOP",
              "MON_CODE", "MON_SIMULATE", "MON_DESTROYOPTIONS"})
            out.emplace_back(monitor);
        return out;
    }();
    return all;
}

const std::shared_ptr<GameResources>& resources() {
    static const testing::MiniGameFolder folder;
    static const std::shared_ptr<GameResources> shared = std::make_shared<GameResources>(folder.game());
    return shared;
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool more() const { return at < size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    std::string text(std::size_t length) {
        std::string out;
        for (std::size_t i = 0; i < length && more(); ++i) out.push_back(static_cast<char>(next()));
        return out;
    }
    ScriptValue value(int depth) {
        switch (next() % 8) {
        case 0: return ScriptValue::ofInt(static_cast<std::int8_t>(next()));
        case 1: return ScriptValue::ofInt(std::numeric_limits<std::int64_t>::min());
        case 2: return ScriptValue::ofInt(std::numeric_limits<std::int64_t>::max());
        case 3: {
            std::uint64_t v = 0;
            for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(next()) << (8 * i);
            return ScriptValue::ofInt(static_cast<std::int64_t>(v));
        }
        case 4: return ScriptValue::ofStr(words[next() % words.size()]);
        case 5: return ScriptValue::ofStr(text(next() % 16));
        case 6: {
            const std::size_t n = next() % 5;
            if (depth >= 4) return ScriptValue::ofInt(0);
            ScriptValue::List items;
            for (std::size_t i = 0; i < n; ++i) items.push_back(value(depth + 1));
            return ScriptValue::ofList(std::move(items));
        }
        default: return ScriptValue::ofStr("");
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    GameSession session(resources(), testing::MiniGame::title, std::nullopt, std::nullopt);
    World& world = session.world();
    ScriptContext context;
    context.curFig = "HERO1";
    auto process = std::make_shared<ScriptProcess>(session.vm(), 999999, nullptr, nullptr, context);

    Reader in{data, size};
    for (int ops = 0; in.more() && ops < 512; ++ops) {
        const std::uint8_t op = in.next();
        switch (op & 7) {
        case 0: session.tick(); break;
        case 1: process->curFig = figureNames[in.next() % figureNames.size()]; break;
        case 2: process->curItem = itemNames[in.next() % itemNames.size()]; break;
        default: {
            const std::uint8_t pick = in.next();
            const std::string name = pick >= 200 ? in.text(in.next() % 24) : names()[pick % names().size()];
            std::vector<ScriptValue> args;
            for (std::size_t n = in.next() % 8; n > 0; --n) args.push_back(in.value(0));
            const ScriptValue answer = world.call((op & 8) ? CallKind::function : CallKind::stmt, name, args, *process);
            if (!answer.isInt()) std::abort();  // every answer is an integer
        }
        }
    }
    std::size_t text = 0;
    for (const std::string& w : world.warnings()) text += w.size();
    for (const std::string& n : world.unmodelled) text += n.size();
    for (const auto& entry : world.log()) text += entry.name.size();
    return text == static_cast<std::size_t>(-1) ? 1 : 0;
}
