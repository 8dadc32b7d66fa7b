#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/ScriptVM.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane::testing {

// A session on ARENA with two fencers a sword's reach apart: FENCER at (-2000, -1000) facing +y
// (heading 180) and RIVAL at (-1900, 1000) facing -y (heading 0), RIVAL's enemy FENCER. Their arms'
// ends meet near (-2000, 0, 0) (both placed at z 0, where their roots and level arms are; ticks move
// both alike); FENCER sees RIVAL on its negative side (the right, odd zones).
// Both have 100 hit points; the difficulty global is 0. The game's sample names resolve to their
// index, and every name looked up is kept in `asked`.
struct Dojo : WorldHarness {
    Dojo() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::arena) {
        world().soundNameProbe = [this](const std::string& name) -> std::optional<std::int64_t> {
            asked.push_back(name);
            return sample(name);
        };
        target = place(MiniGame::fencerType, MiniGame::fencer, {-2000, -1000, 0}, 180);
        attacker = place(MiniGame::fencerType, MiniGame::rival, {-1900, 1000, 0}, 0);
        setRecord(MiniGame::fencer, 100, 100);
        setRecord(MiniGame::rival, 100, 100);
        attacker->enemy = MiniGame::fencer;
        setGlobal("_DIFFICULTY_LEVEL", ScriptValue::ofInt(0));
        logMark = world().log().size();
    }

    static const std::vector<std::string>& sampleNames() {
        static const std::vector<std::string> names = MiniGame::standard().sampleNames;
        return names;
    }
    static std::optional<std::int64_t> sample(const std::string& name) {
        const auto found = std::find(sampleNames().begin(), sampleNames().end(), name);
        if (found == sampleNames().end()) return std::nullopt;
        return found - sampleNames().begin();
    }

    // The DEBUG traces the combat blocks left since the fixture was built, as "<args joined by blanks>".
    std::vector<std::string> traces() const {
        std::vector<std::string> out;
        const auto& log = world().log();
        for (std::size_t i = logMark; i < log.size(); ++i) {
            if (log[i].name != "DEBUG") continue;
            std::string line;
            for (const ScriptValue& arg : log[i].args) line += (line.empty() ? "" : " ") + pyStr(arg);
            out.push_back(line);
        }
        return out;
    }
    // The sample indices started so far.
    std::vector<std::int64_t> played() const {
        std::vector<std::int64_t> out;
        for (const SoundHandle& s : world().soundHandles) out.push_back(s.index);
        return out;
    }
    std::int64_t hp(const std::string& name) const { return world().hitPoints(**world().figures.get(name)); }
    std::int64_t slot(const std::string& name, std::size_t index) const {
        return vm().objectRecord(world().objectKey(name))[index].asInt();
    }
    // Puts the figure into the motion at that frame.
    static void pose(Figure& fig, const std::string& motion, std::int64_t idx) {
        fig.setMotion(motion, true, false, false, false);
        fig.idx = idx;
    }

    std::shared_ptr<Figure> target;
    std::shared_ptr<Figure> attacker;
    std::vector<std::string> asked;
    std::size_t logMark = 0;
};

}  // namespace quarvane::testing
