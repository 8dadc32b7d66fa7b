#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptValue.h"
#include "support/ScriptMachine.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace quarvane::testing {

// The name and arguments a line of script hands its engine, as a machine without a world evaluates
// them (a bare word as its text).
inline RecordingEngine::Entry statementOf(const std::string& line) {
    ScriptMachine machine;
    machine.load("{ LINE\n" + line + "\n}\n");
    machine.spawn("LINE");
    for (const RecordingEngine::Entry& entry : machine.engine->log())
        if (entry.kind == CallKind::stmt) return entry;
    throw std::runtime_error("no statement in: " + line);
}

// The routines the world would hand the statement to now: the dispatch's, then, for a statement
// left to the current figure, the routine the figure hands it to (if any).
inline std::vector<std::string> routinesOf(World& world, ScriptProcess& process, const std::string& name,
                                           const std::vector<ScriptValue>& args) {
    std::vector<std::string> out;
    const std::optional<std::string_view> routine = world.statementRoutine(name, args, process);
    if (!routine) return out;
    out.emplace_back(*routine);
    if (*routine == "callFigure")
        if (const std::optional<StatementRoute> next = world.figureRoute(name, args)) out.emplace_back(next->routine);
    return out;
}

// Runs the statements as the body of a new block, at once, with that current figure; answers its
// process.
inline std::shared_ptr<ScriptProcess> runLines(WorldHarness& h, const std::string& lines,
                                               const std::optional<std::string>& curFig = std::nullopt) {
    static int count = 0;
    const std::string block = "STMTS" + std::to_string(++count);
    h.addScript("{ " + block + "\n" + lines + "}\n", block + ".scr");
    return h.run(block, curFig);
}

// Asks where the line's statement goes (through `asker`, a process with the line's current
// figure), then runs the line; answers the routines. Asked just before the line runs, since a line
// changes what the next ones find.
inline std::vector<std::string> routeLine(WorldHarness& h, ScriptProcess& asker, const std::string& line) {
    const RecordingEngine::Entry stmt = statementOf(line);
    std::vector<std::string> routines = routinesOf(h.world(), asker, stmt.name, stmt.args);
    runLines(h, line + "\n", asker.curFig);
    return routines;
}

}  // namespace quarvane::testing
