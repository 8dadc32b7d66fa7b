// The parts of MiniGame that melee combat uses: the figure type FENCER with its attacks, recoils and
// guard bytes, its figure properties, the stimulus, wounds and death blocks that leave traces, and
// the clank, hit and block samples.
#include "support/MiniGame.h"

namespace quarvane::testing {

namespace {
constexpr std::int32_t legLength = 1000;
}  // namespace

FigureTypeWriter MiniGame::fencerFigureType() {
    using W = FigureTypeWriter;
    W w;
    w.type = fencerType;
    // The root is the hip: the arm reaches forward from it at the root's height, the leg hangs
    // below it to the feet, so a figure standing on a floor has its root a leg's length up.
    w.mesh.verts = {{0, 0, 0}, {0, -1000, 0}, {100, 0, 0}, {0, 0, -legLength}};
    w.mesh.polys = {EORPoly{0, 7, {0, 1, 2}, std::nullopt, std::nullopt},
                    EORPoly{0, 7, {0, 3, 2}, std::nullopt, std::nullopt}};
    w.limbs = {W::limb("BODY", -1, {0, 0, 0}, 0), W::limb("ARM", 0, {0, 0, 128}, 1000),
               W::limb("LEG", 0, {-64, 0, 0}, legLength)};
    w.links = {0, 1, 0, 2};
    w.col = std::vector<ColVolume>{{1, 0, 300}};

    const auto pose = [](Vec3i arm = {0, 0, 0}) { return W::frame(0, {{0, 0, 0}, arm, {0, 0, 0}}); };
    const auto frames = [&](int count) { return std::vector<MotionFrame>(static_cast<std::size_t>(count), pose()); };
    const auto attack = [](const char* name, std::vector<MotionFrame> frames, std::int32_t strength) {
        Motion m = W::motion(name, std::move(frames));
        m.kind = 1;
        m.strength = strength;
        m.strikeLimb = 1;
        m.loops = true;
        return m;
    };

    std::vector<MotionFrame> guarded = frames(9);
    for (MotionFrame& f : guarded) f.rootAngle = {0x0101, 0x0202, 0x0303};
    std::vector<MotionFrame> late = frames(10);
    late[4] = pose({64, 0, 0});  // the arm raised: this frame's swing misses

    Motion stand = W::motion("STAND", {pose()});
    stand.loops = true;
    Motion ready = W::motion("ATK_STAND", frames(2));
    ready.loops = true;
    w.motionFiles = {{"FENCER.MTN",
                      {stand, ready, attack("ATK_M1", guarded, 12), attack("ATK_M2", late, 25),
                       attack("ATK_M3", frames(8), 12), W::motion("RECOIL_TL", frames(2)),
                       W::motion("RECOIL_TR", frames(2)), W::motion("SUPER_REC_MR", frames(2)),
                       W::motion("DIE", frames(3))}}};
    return w;
}

std::vector<std::string> MiniGame::combatLabels() {
    return {"GOT_HIT",        "GOT_HIT_TL",          "GOT_HIT_TR",           "GOT_HIT_ML",     "GOT_HIT_MR",
            "GOT_HIT_BL",     "GOT_HIT_BR",          "GOT_HIT_TR_STAND",     "MY_HPS_75",      "MY_HPS_50",
            "MY_HPS_25",      "HIT_FOR_ZERO",        "SUPER_RECOIL",         "ENERGY_DAMAGE",  "HIT_PLAYER_FOR_ZERO",
            "PLAYER_ENERGY_DAMAGE", "KILLED_PLAYER", "HIT_PLAYER",           "HIT_PLAYER_STAND", "HIT_PLAYER_ATK_M1",
            "PLAYERS_HPS_75", "PLAYERS_HPS_50",      "PLAYERS_HPS_25",       "PLAYER_SUPER_RECOILED"};
}

std::string MiniGame::combatText() {
    std::string text;
    for (const char* figure : {fencer, rival}) {
        text += std::string("{ ") + figure + "_STIMULUS\n\tRETURN 0\n";
        for (const std::string& label : combatLabels())
            text += ":" + label + "\n\tDEBUG \"" + figure + "\" \"" + label + "\" ~0\n\tRETURN 0\n";
        text += "}\n";
    }
    text += "{ FENCER_WOUNDS\n\tDEBUG \"WOUNDS\" CURFIG.~0\n}\n";
    text += "{ FENCER_DEATH\n\tDEBUG \"DEATH\" CURFIG.~0\n}\n";
    return text;
}

void MiniGame::addCombat() {
    figureTypes.push_back(fencerFigureType());
    *figures += "{ FENCER\n"
                "< MY_SPEED = 512 >\n"
                "< EXTENT = 25 25 90 >\n"
                "< PERSONAL_RADIUS = 1 >\n"
                "< MATERIAL = \"metal\" >\n"
                "< IMPACT_ARMOR = 0 >\n"
                "< ENERGY_ARMOR = 5 >\n"
                "< AUTO_TURN_SPEED = 1 >\n"
                "< MAX HPS = 100 >\n"
                "}\n";
    scripts->scripts.emplace_back("COMBAT.SCP", combatText());
    for (auto& [level, lines] : scripts->levels)
        if (level == arena) lines.push_back("COMBAT.scr");
    for (const char* name : {"_metal_clank_1", "_METAL_HITS_METAL", "_BLOCK_METAL"}) {
        samples->push_back(SoundSampleSpec{Bytes(24, 128), 11025, 0, 0, std::nullopt});
        sampleNames.push_back(name);
    }
}

}  // namespace quarvane::testing
