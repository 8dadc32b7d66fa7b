// Runs arbitrary scripts: the input (plain script text, or tokenised bytes when the first byte is
// odd) is decoded, parsed and loaded into a machine whose world answers functions, jumps, waits,
// starts events and blocks inside statements and unloads scripts. Every block is started and the
// machine runs a few ticks; nothing may crash, hang or leak, and the text forms of every value and
// of every warning must be computable.
#include <cstdint>
#include <cstdlib>

#include "script/ScriptDetokenizer.h"
#include "script/ScriptVM.h"

using namespace quarvane;

namespace {

const ScriptDetokenizer& detokenizer() {
    static const ScriptDetokenizer d(ScriptSymbols({Bytes{'H', 'P'}, Bytes{'D', 'O', 'O', 'R'}},
                                                   {Bytes{'_', 'M', 'A', 'X'}}, {Bytes{'B', 'O', 'O', 'M'}}));
    return d;
}

// A world that uses the paths a real one does: the statements below reach back into the machine.
struct World : RecordingEngine {
    World()
        : RecordingEngine({{"RANDOM", ScriptValue::ofInt(1)},
                           {"COORDX", ScriptValue::ofList({ScriptValue::ofInt(3), ScriptValue::ofStr("x")})},
                           {"GETDATA", ScriptValue::ofStr("DATA")}}) {}

    ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                     ScriptProcess& p) override {
        ScriptValue answer = RecordingEngine::call(kind, name, args, p);
        if (log().size() > 4096) log().clear();  // long runs need not keep every call
        ScriptVM* machine = vm();
        const std::string first = args.empty() ? std::string() : pyStr(args[0]);
        if (name == "GO" && !args.empty()) p.gotoLabel = first;
        else if (name == "FREEZE") {
            const std::int64_t until = machine->tick + 2;
            p.waitPred = [machine, until] { return machine->tick >= until; };
        } else if (name == "THAW") p.waitPred = [] { return false; };
        else if (name == "EXIT") p.ended = true;
        else if (name == "BLUR") p.yieldNow = true;
        else if (name == "APPLY") machine->fire(first);
        else if (name == "CONTROL") machine->spawn(first, {ScriptValue::ofInt(1)}, std::nullopt, true);
        else if (name == "ANIMATE" && args.size() > 1) machine->spawnAt(first, pyStr(args[1]));
        else if (name == "LOADLEVEL") {
            machine->killLevelOwned(&p, p.handle);
            machine->unloadScripts();
            machine->endUnloaded(p);
        } else if (name == "FACE") scene = !scene;
        else if (name == "FADE") p.scene = true;
        return answer;
    }
    bool sceneAlive() const override { return scene; }

    bool scene = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 16384) return 0;
    auto script = std::make_shared<DecodedScript>();
    const ByteView body(data + 1, size - 1);
    if (data[0] & 1) {
        *script = detokenizer().decode(body, "FUZZ.scr");
    } else {
        script->name = "FUZZ.scr";
        script->text.assign(body.begin(), body.end());
    }
    auto defs = std::make_shared<ScriptDefs>();
    defs->vars = {{"_hp", 5}, {"_door", 0}, {"_g", 0}};
    defs->consts = {{"_max", 100}};
    auto world = std::make_shared<World>();
    {
        ScriptVM vm(world, defs);
        vm.statementBudget = 100;
        const auto file = vm.load(script);
        const auto blocks = file->blocks().size();
        for (std::size_t k = 0; k < blocks && k < 8; ++k) {
            // A statement run here may have unloaded the file; its blocks are then gone from the table.
            if (vm.files.empty()) break;
            vm.spawn(file->blocks()[k]->name, {ScriptValue::ofInt(static_cast<std::int64_t>(k))});
        }
        // A block may start copies of itself every tick; the machine allows that, the fuzzer stops it.
        for (int t = 0; t < 6 && vm.procs.size() < 64; ++t) vm.tickOnce();
        std::size_t text = 0;
        for (const auto& [name, value] : vm.globals) text += debugText(value).size() + pyRepr(value).size();
        for (const auto& w : vm.warnings) text += w.size();
        if (text == 0) std::abort();  // there is always at least one global
    }
    if (world->vm() != nullptr) std::abort();  // the machine is gone
    return 0;
}
