// Loading a synthetic script library of 125 tokenised files of game-like size and shape (routines
// with nested IF/ELSE chains, SWITCH tables, calls and assignments, timelines, tables and comments):
// reading and detokenising every file, parsing it and compiling every block. Reports the time per
// library and per thousand logical lines, and the heap the loaded and compiled library keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <random>
#include <string>

#include "script/ScriptCode.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptParser.h"
#include "script/ScriptVM.h"
#include "support/ScriptLibraryBuilder.h"

namespace {

using namespace quarvane;

constexpr int kFiles = 125;

// Generates script text from a seeded std::mt19937, so a given seed yields the same library on
// every run and timings stay comparable between builds.
class Synth {
public:
    explicit Synth(unsigned seed) : random_(seed) {}

    // Resets the buffer and line count, then appends whole blocks until the target is reached. The
    // count is only checked between blocks, so a file can overrun its target by one block, a table
    // line and a blank line. Block names carry the file index, which keeps them distinct across
    // the library.
    std::string file(int index, int targetLines) {
        out_.clear();
        lines_ = 0;
        line("// script " + std::to_string(index) + ", generated");
        int block = 0;
        while (lines_ < targetLines) {
            const std::string name = "B" + std::to_string(index) + "_" + std::to_string(block++);
            if (pick(5) == 0) {
                timeline(name);
            } else {
                routine(name);
            }
            // About one block in three is followed by a table line named after it.
            if (pick(3) == 0) line("< " + name + "_PROPS = " + std::to_string(pick(100)) + " " + std::to_string(pick(100)) + " \"a name\" >");
            line("");
        }
        return out_;
    }

private:
    // Returns 0 to n-1; n must be positive, since the modulo would divide by zero.
    int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    std::string num() { return std::to_string(pick(200)); }
    std::string var() { return "_VAR" + std::to_string(pick(40)); }
    std::string local() { return "~" + std::to_string(pick(10)); }

    // Every physical line counts toward the target, blank lines and braces included, so the target
    // is not the logical line count that Library measures later.
    void line(const std::string& text, int depth = 0) {
        out_ += std::string(static_cast<std::size_t>(depth), '\t') + text + "\n";
        ++lines_;
    }

    // The names drawn here stay within what Library defines: pick(40) gives _VAR0 to _VAR39 and
    // pick(20) gives _CONST0 to _CONST19.
    std::string condition() {
        switch (pick(5)) {
            case 0: return var() + " < _CONST" + std::to_string(pick(20));
            case 1: return "ISCARRYING PLAYER KEY" + num() + " AND " + local() + " = " + num();
            case 2: return local() + " IN (1, 2, " + num() + ")";
            case 3: return "DISTFROMTRIGGER PLAYER TRIG" + num() + " < 40 OR GETFLAG " + var();
            default: return "RANDOM 10 > " + std::to_string(pick(10));
        }
    }

    std::string simple() {
        switch (pick(10)) {
            case 0: return "WAIT " + num();
            case 1: return "SETFLAG " + var() + " = " + num();
            case 2: return local() + " += " + num();
            case 3: return var() + " = COORDX PLAYER + " + num();
            case 4: return "CAPTION \"Line " + num() + " of the caption text\" " + num();
            // SND0 to SND29 matches the thirty sounds in Library's definitions.
            case 5: return "SOUND(SND" + std::to_string(pick(30)) + ")";
            case 6: return "MOTION WALK" + num();
            case 7: return "CAMERA CAM" + num() + " 1";
            case 8: return "CURFIG.~" + std::to_string(pick(10)) + " ++";
            default: return "CREATEITEM ITEM" + num() + " PLAYER 0 " + num() + " -1";
        }
    }

    void statements(int depth, int count) {
        for (int k = 0; k < count; ++k) {
            // At depth 4 or deeper the kind is forced to 11, a plain statement, which ends the
            // recursion. Kinds 4 to 11, eight of twelve, all produce plain statements.
            const int kind = depth < 4 ? pick(12) : 11;
            if (kind == 0) {
                line("IF " + condition() + " THEN " + simple(), depth);
            } else if (kind == 1) {
                line("IF " + condition(), depth);
                line("{", depth);
                statements(depth + 1, 1 + pick(4));
                line("}", depth);
                // Half of the braced IFs get a one-line ELSE IF and an ELSE with one indented
                // statement.
                if (pick(2)) {
                    line("ELSE IF " + condition() + " THEN " + simple(), depth);
                    line("ELSE", depth);
                    line(simple(), depth + 1);
                }
            } else if (kind == 2) {
                line("SWITCH " + local(), depth);
                line("{", depth);
                const int cases = 2 + pick(4);
                for (int c = 0; c < cases; ++c) {
                    line("CASE " + std::to_string(c) + ":", depth);
                    statements(depth + 1, 1 + pick(3));
                    line("BREAK", depth + 1);
                }
                line("DEFAULT: " + simple(), depth);
                line("}", depth);
            } else if (kind == 3) {
                line("// a comment about what follows", depth);
            } else {
                line(simple(), depth);
            }
        }
    }

    // The optional JUMP back to the routine's own label gives the parser a backward label
    // reference to resolve.
    void routine(const std::string& name) {
        line("{ " + name);
        line("LOCALVAR COUNT = " + num(), 1);
        line(":" + name + "_TOP", 1);
        statements(1, 8 + pick(16));
        if (pick(2)) line("JUMP " + name + "_TOP", 1);
        line("}");
    }

    // Tick values strictly increase, by 1 to 60 each step, and print as tick/30 and tick%30: tick
    // 75 prints as 2:15.
    void timeline(const std::string& name) {
        line("[ " + name);
        int tick = 0;
        const int count = 10 + pick(20);
        for (int k = 0; k < count; ++k) {
            tick += 1 + pick(60);
            line(std::to_string(tick / 30) + ":" + std::to_string(tick % 30) + " " + simple());
        }
        line("]");
    }

    std::mt19937 random_;
    std::string out_;
    int lines_ = 0;
};

// Builds the definitions and scripts, writes them to a temporary folder, then reads them back
// through ScriptLibrary. Lines and bytes are therefore counted on the text the loader sees.
struct Library {
    testing::TempGameFolder folder;
    std::int64_t lines = 0;
    std::int64_t bytes = 0;

    Library() {
        testing::ScriptLibraryBuilder b;
        for (int k = 0; k < 40; ++k) b.defs.variables.emplace_back("_VAR" + std::to_string(k), std::to_string(k));
        for (int k = 0; k < 20; ++k) b.defs.defines.emplace_back("_CONST" + std::to_string(k), std::to_string(k * 10));
        for (int k = 0; k < 30; ++k) b.defs.sounds.push_back("SND" + std::to_string(k));
        Synth synth(7);
        // A separate generator draws the file sizes, so each file targets 200 to 1399 lines
        // regardless of what Synth draws for its content.
        std::mt19937 sizes(11);
        for (int k = 0; k < kFiles; ++k) {
            const std::string text = synth.file(k, 200 + static_cast<int>(sizes() % 1200));
            b.scripts.emplace_back("S" + std::to_string(k) + ".SCP", text);
        }
        b.writeTo(folder);
        ScriptLibrary library{GameFolder(folder.path())};
        for (const auto& script : library.scripts()) {
            lines += static_cast<std::int64_t>(logicalLines(script->text).lines.size());
            bytes += static_cast<std::int64_t>(script->text.size());
        }
    }
};

// Heap bytes in use by malloc.
std::int64_t heapInUse() { return static_cast<std::int64_t>(mallinfo2().uordblks); }

// A function-local static: the library is generated and written once, on the first call, and
// shared by every benchmark. Each benchmark calls this before its loop, so generation is never
// timed.
const Library& library() {
    static const Library l;
    return l;
}

// time/kline works out to seconds per thousand lines: kIsRate divides the value by elapsed time
// and kInvert flips the result. For example, 10 iterations of 50,000 lines in 2 s give 500, a rate
// of 250 per second and 0.004 s per thousand lines.
void report(benchmark::State& state, const Library& lib) {
    state.counters["files"] = kFiles;
    state.counters["lines"] = static_cast<double>(lib.lines);
    state.counters["time/kline"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(lib.lines) / 1000.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Everything from the files on disk: read, detokenise, parse, compile.
void loadLibrary(benchmark::State& state) {
    const Library& lib = library();
    std::int64_t failures = 0;
    for (auto _ : state) {
        // The library is rebuilt from disk on every iteration, so reading and detokenising are
        // timed along with parsing.
        ScriptLibrary scripts{GameFolder(lib.folder.path())};
        ScriptDefs defs(scripts.game());
        for (const auto& script : scripts.scripts()) {
            const auto file = ScriptParser::parse(script, defs);
            // Failures accumulate over all iterations and are only checked after the loop, so the
            // run itself completes before any error is reported.
            failures += static_cast<std::int64_t>(file->failures.size());
            // Constructing ScriptCode compiles the block; DoNotOptimize on its size keeps that
            // work from being dropped.
            for (const auto& block : file->blocks()) benchmark::DoNotOptimize(ScriptCode(block->retain()).ins().size());
        }
    }
    if (failures) state.SkipWithError("the synthetic scripts should parse without failures");
    report(state, lib);
}
BENCHMARK(loadLibrary)->Unit(benchmark::kMillisecond);

// Parsing and compiling only, from scripts already decoded.
void parseAndCompile(benchmark::State& state) {
    const Library& lib = library();
    // The library and defs are built once, outside the loop, so only parsing and compiling are
    // timed.
    const ScriptLibrary scripts{GameFolder(lib.folder.path())};
    ScriptDefs defs(scripts.game());
    for (auto _ : state) {
        for (const auto& script : scripts.scripts()) {
            const auto file = ScriptParser::parse(script, defs);
            for (const auto& block : file->blocks()) benchmark::DoNotOptimize(ScriptCode(block->retain()).ins().size());
        }
    }
    report(state, lib);
}
BENCHMARK(parseAndCompile)->Unit(benchmark::kMillisecond);

// What a machine keeps once it has loaded every script of the library and compiled every block:
// the decoded library, the parsed files and the compiled code ("MB"), and each share of it.
void keptOnceCompiled(benchmark::State& state) {
    const Library& lib = library();
    std::int64_t decoded = 0, parsed = 0, compiled = 0;
    for (auto _ : state) {
        // mallinfo2 is a glibc call. Each share is the growth in heap use between two points, so
        // anything freed in between lowers that share.
        const std::int64_t start = heapInUse();
        auto scripts = std::make_unique<ScriptLibrary>(GameFolder(lib.folder.path()));
        const std::int64_t afterDecoding = heapInUse();
        ScriptVM vm;
        for (const auto& script : scripts->scripts()) vm.load(script);
        const std::int64_t afterParsing = heapInUse();
        // Whatever the heap grows by across these code calls is booked as the compiled share.
        for (const auto& [name, block] : vm.blocks) benchmark::DoNotOptimize(vm.code(block));
        // Only the last iteration's figures survive. The VM and the library are destroyed at the
        // end of each iteration, so every iteration starts from about the same heap.
        decoded = afterDecoding - start;
        parsed = afterParsing - afterDecoding;
        compiled = heapInUse() - afterParsing;
    }
    state.counters["MB"] = static_cast<double>(decoded + parsed + compiled) / 1e6;
    state.counters["decodedMB"] = static_cast<double>(decoded) / 1e6;
    state.counters["parsedMB"] = static_cast<double>(parsed) / 1e6;
    state.counters["compiledMB"] = static_cast<double>(compiled) / 1e6;
    report(state, lib);
}
// A fixed count of three iterations, since the heap figures, not the timing, are what this
// benchmark reports.
BENCHMARK(keptOnceCompiled)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
