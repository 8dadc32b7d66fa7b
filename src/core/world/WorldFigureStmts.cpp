// The fixed motion-name sets of the figure statements and the play code, and the statements the
// dispatch leaves to the current figure: AI type, enemy, flags, sparring, turning and stopping are
// carried out here; walking, facing, motions, avoidance, confronting and damage go to their routines.
#include <string_view>

#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

const std::set<std::string> World::engineOneshots{"LAND_HARD",      "LAND_MEDIUM",   "LAND_SOFT", "WHOAH_FORWARD",
                                                  "WHOAH_BACKWARD", "WHOAH_LEFT",    "WHOAH_RIGHT", "MANTLE_3",
                                                  "MANTLE_6",       "MANTLE_9"};

const std::set<std::string> World::manualMoves{"ATK_M1", "ATK_M2", "ATK_M3", "ATK_M4",    "ATK_M6",
                                               "ATK_M7", "ATK_M8", "ATK_M9", "WALK",      "RUN",
                                               "WALK_BACK", "SIDESTEP_LEFT", "SIDESTEP_RIGHT"};

const std::set<std::string> World::turnMotions{"TURN_RIGHT", "TURN_LEFT", "TURN_RIGHT_FAST", "TURN_LEFT_FAST"};

namespace {

// TURNTOENEMY with any argument turns at most this far, whatever the argument says.
constexpr double limitedEnemyTurn = 10.0;
// DAMAGE from a script strikes no particular zone.
constexpr std::int64_t noZone = 6;

}  // namespace

void World::callFigure(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process,
                       Figure& fig) {
    const std::size_t n = args.size();
    const std::optional<std::string> w =
        n > 0 ? std::optional<std::string>(latin1UpperCased(pyStr(args[0]))) : std::nullopt;
    // Tells the route probe which routine the statement went on to, with what it passed.
    const auto reach = [this](std::string_view routine, const std::vector<ScriptValue>& passed) {
        if (routeProbe) routeProbe(routine, passed);
    };

    if (name == "FLOATATHEIGHT") {
        if (n < 1) return;
        reach("cmdFloatAtHeight", args);
        cmdFloatAtHeight(fig, args);
    } else if (name == "SETAI") {
        if (n >= 1) fig.aiType = w;
    } else if (name == "INDIVIDUALIZE") {
        if (n < 2 || w != "CURFIG") return;
        const std::string newName = latin1UpperCased(pyStr(args[1]));
        reach("renameFigure", {ScriptValue::ofStr(newName)});
        renameFigure(fig, newName, process);
    } else if (name == "ADDAVOIDANCEPOINT") {
        if (n < 2) return;
        const std::string point = pyStr(args[0]);
        reach("addAvoidance", {ScriptValue::ofStr(point), args[1]});
        addAvoidance(fig, point, args[1]);
    } else if (name == "REMOVEAVOIDANCEPOINT") {
        if (n < 1) return;
        const std::string point = pyStr(args[0]);
        reach("removeAvoidance", {ScriptValue::ofStr(point)});
        removeAvoidance(fig, point);
    } else if (name == "DEFINEENEMY") {
        if (n >= 1) fig.enemy = w;
    } else if (name == "INVULNERABLE") {
        if (n >= 1) fig.invulnerable = w == "ON";
    } else if (name == "COMBATMODE") {
        if (n >= 1) fig.combat = w == "ON";
    } else if (name == "SPARWITHPLAYER") {
        fig.spar = true;
        if (const std::shared_ptr<Figure> p = player(); p && p.get() != &fig) {
            fig.enemy = "PLAYER";
            p->enemy = fig.name;
        }
    } else if (name == "CONFRONTENEMY") {
        reach("startConfront", {});
        startConfront(fig, process);
    } else if (name == "TURNTOENEMY") {
        const std::optional<double> limit = n == 0 ? std::nullopt : std::optional<double>(limitedEnemyTurn);
        reach("turnToEnemy", limit ? std::vector<ScriptValue>{ScriptValue::ofInt(static_cast<std::int64_t>(*limit))}
                                   : std::vector<ScriptValue>{});
        turnToEnemy(fig, limit);
    } else if (name == "DAMAGE") {
        if (n < 1) return;
        std::int64_t amount = 0;
        for (const ScriptValue& arg : args)
            if (arg.isInt()) {
                amount = arg.asInt();
                break;
            }
        bool energy = false;
        for (const ScriptValue& arg : args) energy = energy || (arg.isStr() && latin1UpperCased(arg.asStr()) == "ENERGY");
        if (!vm()) return;
        const std::int64_t kind = energy ? 1 : 0;
        reach("damage", {ScriptValue::ofInt(amount), ScriptValue::ofInt(kind), ScriptValue::ofInt(noZone)});
        damage(fig, nullptr, amount, kind, noZone, false);
    } else if (name == "GO") {
        if (n < 1) return;
        reach("cmdGo", args);
        cmdGo(fig, args, process);
    } else if (name == "FACE") {
        if (n < 1) return;
        reach("cmdFace", {args[0]});
        cmdFace(fig, args[0]);
    } else if (name == "TURN") {
        // No wrapping: the heading keeps what the subtraction gives.
        if (n >= 1 && args[0].isInt()) fig.heading -= static_cast<double>(args[0].asInt());
    } else if (name == "MOTION") {
        if (n < 1) return;
        const std::string motion = pyStr(args[0]);
        std::vector<std::string> words;
        std::vector<ScriptValue> passed{ScriptValue::ofStr(motion)};
        for (std::size_t i = 1; i < n; ++i) {
            words.push_back(latin1UpperCased(pyStr(args[i])));
            passed.push_back(ScriptValue::ofStr(words.back()));
        }
        reach("cmdMotion", passed);
        cmdMotion(fig, motion, words, process);
    } else if (name == "SNAPTOPOSE") {
        if (n < 1) return;
        reach("cmdSnapToPose", args);
        cmdSnapToPose(fig, args);
    } else if (name == "STOPMOTION") {
        fig.confront.reset();
        fig.stopMotion();
    }
}

}  // namespace quarvane
