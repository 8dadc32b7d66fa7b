// The fixed motion-name sets of the figure statements and the play code, and the statements the
// dispatch leaves to the current figure: AI type, enemy, flags, sparring, turning and stopping are
// carried out here; walking, facing, motions, avoidance, confronting and damage go to their routines.
#include <string_view>
#include <unordered_map>

#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/ScriptArgs.h"
#include "world/World.h"

namespace quarvane {

// A std::set compares whole strings, so a name matches only when spelled exactly, in upper case,
// as listed here; the set belongs to World and is shared by every instance.
const std::set<std::string> World::engineOneshots{"LAND_HARD",      "LAND_MEDIUM",   "LAND_SOFT", "WHOAH_FORWARD",
                                                  "WHOAH_BACKWARD", "WHOAH_LEFT",    "WHOAH_RIGHT", "MANTLE_3",
                                                  "MANTLE_6",       "MANTLE_9"};

// Attack moves are named by their number and sit beside the walking, running and sidestepping
// moves; as with the other sets, a name must be given in this exact spelling to be found.
const std::set<std::string> World::manualMoves{"ATK_M1", "ATK_M2", "ATK_M3", "ATK_M4",    "ATK_M6",
                                               "ATK_M7", "ATK_M8", "ATK_M9", "WALK",      "RUN",
                                               "WALK_BACK", "SIDESTEP_LEFT", "SIDESTEP_RIGHT"};

// Four turning motions, a slow and a fast one for each direction.
const std::set<std::string> World::turnMotions{"TURN_RIGHT", "TURN_LEFT", "TURN_RIGHT_FAST", "TURN_LEFT_FAST"};

namespace {

using Args = std::vector<ScriptValue>;

// TURNTOENEMY with any argument turns at most this far, whatever the argument says.
constexpr std::int64_t limitedEnemyTurn = 10;
// DAMAGE from a script strikes no particular zone.
constexpr std::int64_t noZone = 6;

// A statement the figure hands to one of its routines: the routine's name, the values the routine
// is given (none when the statement's guard fails) and the call of the routine with those values.
struct FigureRow {
    // Only figureRoute reads this name; it is what a caller is told the statement goes to, and
    // callFigure never looks at it.
    std::string_view routine;
    // Both figureRoute and callFigure run this first and stop on nullopt, so a failed guard means
    // the statement neither routes nor acts.
    std::optional<Args> (*decode)(const World&, const Args&);
    // Receives only what decode produced, so each carry may index passed as far as its own decode
    // guarantees and no further.
    void (*carry)(World&, Figure&, const Args& passed, ScriptProcess&);
};

// The arguments pass through untouched; an empty list counts as a failed guard, so these
// statements are dropped when given no arguments.
std::optional<Args> asGiven(const World&, const Args& args) {
    return args.empty() ? std::nullopt : std::optional<Args>(args);
}

// A function-local static, built once on first use; routing and carrying out read this one table,
// so the routine a statement is said to go to and the one it runs cannot differ.
const std::unordered_map<std::string, FigureRow>& figureRows() {
    static const std::unordered_map<std::string, FigureRow> rows{
        {"FLOATATHEIGHT",
         {"cmdFloatAtHeight", asGiven,
          [](World& w, Figure& fig, const Args& passed, ScriptProcess&) { w.cmdFloatAtHeight(fig, passed); }}},
        {"INDIVIDUALIZE",
         {"renameFigure",
          [](const World&, const Args& args) -> std::optional<Args> {
              // Only CURFIG is accepted as the first word: ("curfig", "bob") passes {"BOB"}, while
              // ("ann", "bob") or a single argument fails the guard.
              if (args.size() < 2 || upper(args[0]) != "CURFIG") return std::nullopt;
              return Args{ScriptValue::ofStr(upper(args[1]))};
          },
          [](World& w, Figure& fig, const Args& passed, ScriptProcess& process) {
              // decode always yields exactly one value, the new name already upper-cased.
              w.renameFigure(fig, passed[0].asStr(), process);
          }}},
        {"ADDAVOIDANCEPOINT",
         {"addAvoidance",
          [](const World&, const Args& args) -> std::optional<Args> {
              if (args.size() < 2) return std::nullopt;
              // The first argument is reduced to its string form without upper-casing; the second
              // goes on in whatever form it had.
              return Args{ScriptValue::ofStr(pyStr(args[0])), args[1]};
          },
          [](World& w, Figure& fig, const Args& passed, ScriptProcess&) {
              w.addAvoidance(fig, passed[0].asStr(), passed[1]);
          }}},
        {"REMOVEAVOIDANCEPOINT",
         {"removeAvoidance",
          [](const World&, const Args& args) -> std::optional<Args> {
              if (args.empty()) return std::nullopt;
              // Any arguments after the first are dropped.
              return Args{ScriptValue::ofStr(pyStr(args[0]))};
          },
          [](World& w, Figure& fig, const Args& passed, ScriptProcess&) { w.removeAvoidance(fig, passed[0].asStr()); }}},
        {"CONFRONTENEMY",
         {"startConfront", [](const World&, const Args&) -> std::optional<Args> { return Args{}; },
          [](World& w, Figure& fig, const Args&, ScriptProcess& process) { w.startConfront(fig, process); }}},
        {"TURNTOENEMY",
         {"turnToEnemy",
          [](const World&, const Args& args) -> std::optional<Args> {
              // With no argument the guard still passes, with an empty list that means an
              // unlimited turn.
              if (args.empty()) return Args{};
              // The argument's value is never read: TURNTOENEMY 90 and TURNTOENEMY 3 both pass 10.
              return Args{ScriptValue::ofInt(limitedEnemyTurn)};
          },
          [](World& w, Figure& fig, const Args& passed, ScriptProcess&) {
              // An empty list becomes nullopt, the unlimited turn; otherwise the fixed limit goes
              // on as a double.
              w.turnToEnemy(fig, passed.empty() ? std::nullopt
                                                : std::optional<double>(static_cast<double>(passed[0].asInt())));
          }}},
        {"DAMAGE",
         {"damage",
          [](const World& w, const Args& args) -> std::optional<Args> {
              if (args.empty()) return std::nullopt;
              // The amount is the first integer among the arguments, wherever it stands, and 0
              // when there is none.
              std::int64_t amount = 0;
              for (const ScriptValue& arg : args)
                  if (arg.isInt()) {
                      amount = arg.asInt();
                      break;
                  }
              bool energy = false;
              // Any string argument equal to ENERGY in any case sets the flag: ("energy", 25, 40)
              // passes {25, 1, 6}, and the 40 is ignored.
              for (const ScriptValue& arg : args)
                  energy = energy || (arg.isStr() && latin1UpperCased(arg.asStr()) == "ENERGY");
              // Without a VM the guard fails here, so DAMAGE does nothing then, however complete
              // its arguments.
              if (!w.vm()) return std::nullopt;
              return Args{ScriptValue::ofInt(amount), ScriptValue::ofInt(energy ? 1 : 0), ScriptValue::ofInt(noZone)};
          },
          [](World& w, Figure& fig, const Args& passed, ScriptProcess&) {
              // Passes no attacker and false as the last flag; the three values arrive in the
              // order decode built them.
              w.damage(fig, nullptr, passed[0].asInt(), passed[1].asInt(), passed[2].asInt(), false);
          }}},
        {"GO",
         {"cmdGo", asGiven,
          [](World& w, Figure& fig, const Args& passed, ScriptProcess& process) { w.cmdGo(fig, passed, process); }}},
        {"FACE",
         {"cmdFace",
          [](const World&, const Args& args) -> std::optional<Args> {
              if (args.empty()) return std::nullopt;
              // Only the first argument goes on; any further ones are dropped.
              return Args{args[0]};
          },
          [](World& w, Figure& fig, const Args& passed, ScriptProcess&) { w.cmdFace(fig, passed[0]); }}},
        {"MOTION",
         {"cmdMotion",
          [](const World&, const Args& args) -> std::optional<Args> {
              if (args.empty()) return std::nullopt;
              // The motion as given, then its words upper-cased.
              Args passed{ScriptValue::ofStr(pyStr(args[0]))};
              for (std::size_t i = 1; i < args.size(); ++i)
                  passed.push_back(ScriptValue::ofStr(upper(args[i])));
              return passed;
          },
          [](World& w, Figure& fig, const Args& passed, ScriptProcess& process) {
              std::vector<std::string> words;
              // Entry 0 is the motion name, so the words start at index 1.
              for (std::size_t i = 1; i < passed.size(); ++i) words.push_back(passed[i].asStr());
              w.cmdMotion(fig, passed[0].asStr(), words, process);
          }}},
        {"SNAPTOPOSE",
         {"cmdSnapToPose", asGiven,
          [](World& w, Figure& fig, const Args& passed, ScriptProcess&) { w.cmdSnapToPose(fig, passed); }}},
    };
    return rows;
}

}  // namespace

// Tells a caller which routine a statement would reach and with what values, without running it;
// nullopt stands both for a name outside the table and for a failed guard, so the two cannot be
// told apart, and names handled in callFigure's own chain always give nullopt.
std::optional<StatementRoute> World::figureRoute(const std::string& name, const std::vector<ScriptValue>& args) {
    const auto row = figureRows().find(name);
    if (row == figureRows().end()) return std::nullopt;
    // The World is passed so a guard may depend on its state, as DAMAGE does with the VM.
    std::optional<Args> passed = row->second.decode(*this, args);
    if (!passed) return std::nullopt;
    return StatementRoute{row->second.routine, std::move(*passed)};
}

void World::callFigure(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process,
                       Figure& fig) {
    // Table statements are tried first; on a failed guard nothing is carried out and no warning is
    // given.
    if (const auto row = figureRows().find(name); row != figureRows().end()) {
        if (const std::optional<Args> passed = row->second.decode(*this, args))
            row->second.carry(*this, fig, *passed, process);
        // Returning here keeps a table statement from also reaching the name chain below.
        return;
    }
    const std::size_t n = args.size();
    // Upper-cased first argument, or nullopt when there are no arguments; each flag statement
    // below compares or stores this value.
    const std::optional<std::string> w =
        n > 0 ? std::optional<std::string>(upper(args[0])) : std::nullopt;
    if (name == "SETAI") {
        // SETAI and DEFINEENEMY with no argument leave the old value; with one they store the
        // upper-cased word.
        if (n >= 1) fig.aiType = w;
    } else if (name == "DEFINEENEMY") {
        if (n >= 1) fig.enemy = w;
    } else if (name == "INVULNERABLE") {
        // Compared after upper-casing, so "on" switches the flag on and any other word switches it
        // off.
        if (n >= 1) fig.invulnerable = w == "ON";
    } else if (name == "COMBATMODE") {
        if (n >= 1) fig.combat = w == "ON";
    } else if (name == "SPARWITHPLAYER") {
        // Sparring is set even when no pairing follows.
        fig.spar = true;
        // Enemies are paired only when a player exists and is another figure; the player then
        // takes this figure's name as its enemy.
        if (const std::shared_ptr<Figure> p = player(); p && p.get() != &fig) {
            fig.enemy = "PLAYER";
            p->enemy = fig.name;
        }
    } else if (name == "TURN") {
        // No wrapping: the heading keeps what the subtraction gives.
        if (n >= 1 && args[0].isInt()) fig.heading -= static_cast<double>(args[0].asInt());
    } else if (name == "STOPMOTION") {
        // Any confrontation is dropped before the motion stops.
        fig.confront.reset();
        fig.stopMotion();
    }
}

}  // namespace quarvane
