/*
 * Assembles a small game's data files in memory (scripts, fonts, sound samples, music, figure
 * types, room and monitor pictures, levels, item meshes and a save) for tests that need a whole
 * game folder. buildStandard composes every piece in one fixed order, standard hands out copies of
 * that single built instance, and the variants start from such a copy and add or remove parts.
 * writeTo then maps each member to its path in a TempGameFolder and skips optional members that
 * are empty. Several steps in buildStandard depend on earlier ones: scripts must be set before
 * anything adds to it, and figure types are patched by their position in the list.
 */
#include "support/MiniGame.h"

#include "save/Im1.h"
#include "save/LevelIff.h"
#include "support/CAMWriter.h"
#include "support/EORWriter.h"
#include "support/IFFWriter.h"
#include "support/ExecutableWriter.h"
#include "support/FNTWriter.h"
#include "support/OptionsScreenWriter.h"
#include "support/FlexWriter.h"
#include "support/MonitorScreenWriter.h"
#include "support/MusicArchiveWriter.h"
#include "support/XMIDIWriter.h"
#include "support/LevelFileWriter.h"

namespace quarvane::testing {

namespace {

Bytes standardFont() {
    std::vector<Bytes> glyphs;
    for (int code = 0; code < 128; ++code) {
        CaptionFont::Glyph glyph;
        glyph.width = 3;
        glyph.height = 5;
        glyph.baseline = 4;
        // Codes up to and including the space get ink 0, and all later codes get a solid 3x5 block
        // of colour 15; every glyph has the same size.
        const std::uint8_t ink = code > ' ' ? 15 : 0;
        glyph.rows.assign(5, Bytes(3, ink));
        glyphs.push_back(fntGlyph(glyph));
    }
    return fntFile(6, 3, glyphs);
}

FigureTypeWriter figureType(const std::string& type) {
    FigureTypeWriter writer = FigureTypeWriter::sample();
    writer.type = type;
    // Every motion file entry is renamed after the type, so type "HERO" gives "HERO.MTN" for each
    // entry, while the motions inside stay those of the sample.
    for (auto& [file, motions] : writer.motionFiles) file = type + ".MTN";
    return writer;
}

// The player's type: the sample figure with two hands at the end of its body, and the pick-up and
// put-down motions.
FigureTypeWriter handedFigureType(const std::string& type) {
    FigureTypeWriter writer = figureType(type);
    // Both hands hang from limb 0 with the same length and opposite turns of 64, and they are
    // appended after the sample's limbs.
    for (const auto& [hand, turn] : {std::pair{"LTHAND", 64}, std::pair{"RTHAND", -64}}) {
        Limb limb;
        limb.name = hand;
        limb.parent = 0;
        limb.rest = {0, 0, turn};
        limb.length = 10;
        writer.limbs.push_back(limb);
    }
    for (const char* name : {"PICK_UP_LTHAND", "PICK_UP_RTHAND", "PUT_DOWN_LTHAND", "PUT_DOWN_RTHAND"}) {
        Motion motion;
        motion.name = name;
        motion.frameTime = 2;
        // Each motion has three frames that bend the third and fourth limb entries by 16 on the
        // middle frame only, so frame 1 is the one that differs.
        for (const std::int32_t bend : {0, 16, 0}) {
            MotionFrame frame;
            frame.pos = {0, 0, 30};
            frame.limbs = {{0, 0, 0}, {0, 0, 0}, {bend, 0, 0}, {bend, 0, 0}};
            motion.frames.push_back(frame);
        }
        // Motions join the first motion file, the one figureType renamed to the type's .MTN name.
        writer.motionFiles.front().second.push_back(motion);
    }
    // The hand closes on frame 1 of a pick-up and opens on frame 1 of a put-down.
    writer.eventLists = {{"PICK_UP_LTHAND", {1, 239, 2, 254}},
                         {"PICK_UP_RTHAND", {1, 239, 2, 254}},
                         {"PUT_DOWN_LTHAND", {1, 244, 254}},
                         {"PUT_DOWN_RTHAND", {1, 243, 254}}};
    return writer;
}

// The second form of the sample type: its WALK has five frames and it has no TURN.
FigureTypeWriter otherFormType(const std::string& type) {
    FigureTypeWriter writer = figureType(type);
    auto& motions = writer.motionFiles.front().second;
    // The match is exact and case-sensitive: only motions named "Turn" are removed, and only those
    // named "Walk" get new frames.
    std::erase_if(motions, [](const Motion& m) { return m.name == "Turn"; });
    for (Motion& m : motions) {
        if (m.name != "Walk") continue;
        m.frames.clear();
        // Five frames swing the second limb from 32 down to -32 in steps of 16.
        for (const std::int32_t swing : {32, 16, 0, -16, -32})
            m.frames.push_back(FigureTypeWriter::frame(30, {{0, 0, 0}, {swing, 0, 0}}));
    }
    return writer;
}

// A mesh of a few integer points and one triangle, as the item meshes are.
Bytes itemMeshFile(std::vector<Vec3d> verts) {
    EORMesh mesh;
    mesh.verts = std::move(verts);
    // The single polygon uses vertices 0, 1 and 2, so the caller must pass at least three points;
    // it has colour 9 and no texture.
    mesh.polys = {EORPoly{0, 9, {0, 1, 2}, std::nullopt, std::nullopt}};
    return EORWriter::file(mesh);
}

}  // namespace

Bytes heldItemRecord(std::string_view type, std::string_view name, std::uint16_t owner, std::string_view slot,
                     std::uint8_t flags, const std::array<std::int32_t, 10>& locals) {
    // Starts from a plain item record and overwrites fields at fixed offsets. The owner goes
    // little-endian into bytes 22–23 (owner 0x0102 stores 0x02 then 0x01), the slot goes in as up
    // to 9 bytes of text from byte 24, and ten 32-bit locals follow from byte 106 at a 4-byte
    // stride, the last one filling bytes 142–145.
    Bytes record = itemRecord(type, {0, 0, 0}, name, flags);
    record[22] = static_cast<std::uint8_t>(owner & 0xFF);
    record[23] = static_cast<std::uint8_t>(owner >> 8);
    putText(record, 24, slot, 9);
    for (std::size_t i = 0; i < locals.size(); ++i) putS32(record, 106 + 4 * i, locals[i]);
    return record;
}

Bytes pcmRamp(int length, int step) {
    Bytes pcm;
    // Each sample is i * step cut to 8 bits, so the ramp wraps: step 3 over 64 samples climbs 0,
    // 3, …, 189, while step -5 gives 0, 251, 246, …
    for (int i = 0; i < length; ++i) pcm.push_back(static_cast<std::uint8_t>(i * step));
    return pcm;
}

std::string MiniGame::figuresText() {
    // Five figure blocks whose values mix plain numbers, quoted numbers and tokens with letters
    // attached such as "10X", all kept verbatim; HERO1, PLR and BEAST set only a few properties
    // each.
    return "{ HERO\n"
           "< MY_SPEED = 4 >\n"
           "< ELASTICITY = 50 >\n"
           "< IS_BOUNCY = \"0\" >\n"
           "< ARM LENGTH = 12 >\n"
           "< EXTENT = 10 20 30 >\n"
           "< MY_HAND = \"body\" >\n"
           "< ON_LTHAND = 0 0 90 10X 0 0 0 >\n"
           "}\n"
           "{ HERO1\n"
           "< MY_SPEED = 9 >\n"
           "< ON_RTHAND = 0 0 90 10 0 0 0 >\n"
           "}\n"
           "{ PLR\n"
           "< MY_SPEED = 6 >\n"
           "< ELASTICITY = 80 >\n"
           "< EXTENT = 8 16 24 >\n"
           "}\n"
           "{ GUARD\n"
           "< MY_SPEED = 512 >\n"
           "< EXTENT = 25 25 90 >\n"
           "< PERSONAL_RADIUS = 60 >\n"
           "< MAX HPS = 50 >\n"
           "}\n"
           "{ BEAST\n"
           "< MY_SPEED = 7 >\n"
           "< ELASTICITY = 120 >\n"
           "< IS_BOUNCY = 1 >\n"
           "< MAX HPS = 40 >\n"
           "}\n";
}

Bytes MiniGame::roomPicture() {
    Bytes palette;
    // A grey ramp: each of the 256 entries has three equal bytes i / 4, so values run 0–63 and
    // every four entries share one shade.
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), 3, static_cast<std::uint8_t>(i / 4));
    return camFile(palette, {
                                {camImage({camFrame(solidFrame(320, 200, 3)), camFrame(solidFrame(320, 200, 4))}), "FLOOR", 1000},
                                {camImage({camFrame(solidFrame(40, 80, 9, 20, 80))}), "DOOR", 300},
                            });
}

Bytes MiniGame::stillPicture() {
    // Red rises from 0 to 63, green falls from 63 to 0 and blue stays 7, so entries i and 255 - i
    // have their red and green swapped.
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back(static_cast<std::uint8_t>(i / 4));
        palette.push_back(static_cast<std::uint8_t>(63 - i / 4));
        palette.push_back(7);
    }
    return camFile(palette, {{camImage({camFrame(solidFrame(100, 50, 12, 5, 6)), camFrame(solidFrame(10, 10, 13))}),
                              "PICTURE", 1000}});
}

std::string MiniGame::eventsText() {
    // TITLE_LOAD bumps _SCORE once and then waits; FIGURE_TICK loops forever through the label
    // TOP, adding one to CURFIG.~2 before each WAIT 1.
    return "{ TITLE_LOAD\n"
           "\t_SCORE = _SCORE + 1\n"
           "\tWAIT 1\n"
           "}\n"
           "{ CREDITSROLLING\n"
           "\tWAIT 60\n"
           "}\n"
           "{ FIGURE_TICK\n"
           ":TOP\n"
           "\tCURFIG.~2 = CURFIG.~2 + 1\n"
           "\tWAIT 1\n"
           "\tJUMP TOP\n"
           "}\n";
}

std::string MiniGame::itemsText() {
    // KEY and SWORD are item blocks. Each handler block after them stores a different value (7 in
    // ~3, or 1 to 4 in ~4), so which one ran can be read back from the current figure.
    return "{ KEY\n"
           "< HANDEDNESS = \"rthand\" >\n"
           "< ON_GROUND = 0 90 0 >\n"
           "< ON_RTHAND = 0 0 90 10Y 5LENGTH >\n"
           "< IS_WEAPON = \"0\" >\n"
           "}\n"
           "{ SWORD\n"
           "< IS_WEAPON = 1 >\n"
           "< ON_LTHAND = 90 0 0 25Z >\n"
           "}\n"
           "{ HERO_PICK_UP_LTHAND\n"
           "\tCURFIG.~3 = 7\n"
           "}\n"
           "{ PLAYER_KEY_TAKE\n"
           "\tCURFIG.~4 = 1\n"
           "}\n"
           "{ PLAYER_KEY_DROP\n"
           "\tCURFIG.~4 = 2\n"
           "}\n"
           "{ PLAYER_FIRE\n"
           "\tCURFIG.~4 = 3\n"
           "}\n"
           "{ SWORD_FIRE\n"
           "\tCURFIG.~4 = 4\n"
           "}\n";
}

Bytes MiniGame::musicArchive() {
    // Starts from the simple archive and swaps in hand-built tracks. Entry 0 gets a two-note
    // General MIDI track and an AdLib track with a melodic note on channel 1 and a drum on channel
    // 9. Entry 1 gets a one-note track framed by controllers 116, 119 and 117, and both transition
    // tables get a short bridge.
    MusicArchiveWriter music = MusicArchiveWriter::simple();
    music.generalMIDI[0] = xmidiFile({XMIDIWriter()
                                          .program(0, 19)
                                          .controller(0, 119, 1)
                                          .note(0, 60, 100, 60)
                                          .delay(60)
                                          .note(0, 64, 100, 60)
                                          .delay(60)
                                          .endOfTrack()
                                          .bytes});
    // Packs note 36 with 127 in the high byte. Because << binds tighter than |, the value is 36 |
    // 32512 = 32548, the same 36/127 pair the drum timbre is added under below.
    constexpr int percussion = 36 | 127 << 8;
    music.adlib[0] = xmidiFile(
        {XMIDIWriter().program(1, 5).note(1, 60, 90, 120).note(9, 36, 100, 60).delay(120).endOfTrack().bytes},
        {{5, percussion}});
    const Bytes lead = AdLibTimbreLibrary::record(0, {0x21, 0x1F, 0xF2, 0x54, 0}, 0x0E, {0x21, 0, 0xF3, 0x35, 0});
    const Bytes drum = AdLibTimbreLibrary::record(48, {0x01, 0, 0xF8, 0x47, 0}, 0x06, {0x01, 0, 0xF6, 0x57, 0});
    music.timbres =
        AdLibTimbreLibrary().add(5, 0, lead).add(36, 127, drum).add(9, 0, AdLibTimbreLibrary::record(9)).write();
    music.generalMIDI[1] = xmidiFile({XMIDIWriter()
                                          .controller(0, 116, 0)
                                          .controller(0, 119, 1)
                                          .note(0, 48, 100, 120)
                                          .delay(120)
                                          .controller(0, 117, 127)
                                          .endOfTrack()
                                          .bytes});
    music.songs[1].loopMeasure = 1;
    const Bytes bridge = XMIDIWriter().note(0, 55, 100, 30).delay(30).endOfTrack().bytes;
    music.generalMIDITransitions = xmidiFile({bridge});
    const Bytes adlibBridge = XMIDIWriter().program(1, 5).note(1, 55, 100, 30).delay(30).endOfTrack().bytes;
    music.adlibTransitions = xmidiFile({adlibBridge}, {{5}});
    // One transition row, from song 0's file to song 1's, carrying the single field "1".
    music.transitionRows = {MusicArchiveWriter::transitionRow(music.songs[0].file, music.songs[1].file, {"1"})};
    return music.write();
}

Bytes MiniGame::titleLevel() {
    // A level with one camera named after the room, one PHYS, one IMAG and one WAYP, two figures
    // and a KEY item; the IMAG's last argument names the room camera.
    CameraRecord hall;
    hall.name = room;
    hall.pos = {0, -400, 150};
    FigrRecord hero;
    hero.instance = figure;
    hero.pos = {10, 20, 0};
    hero.flags = 0;
    // x and y swap with one sign flipped and z is kept, which is a quarter turn about z if 256
    // stands for one.
    hero.matrix = {0, -256, 0, 256, 0, 0, 0, 0, 256};
    hero.viewCams = {room};
    hero.aiName = "hero_ai";
    hero.locals = {100, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    FigrRecord guardian;
    // Apart from instance and position, the guardian keeps FigrRecord's defaults, unlike the hero,
    // whose flags, matrix, cameras, AI name and locals are all set.
    guardian.instance = guard;
    guardian.pos = {30, 20, 0};
    return LevelFileWriter()
        .version()
        .camera(hall)
        .record("PHYS", physRecord("FLOOR", {100, 100, 10}, {-100, -100, 0}, 3))
        .record("IMAG", imagRecord("DOORWAY", {50, -10, 0}, {60, 10, 40}, true, room))
        .record("WAYP", waypRecord("DOOR", {55, 0, 0}))
        .record("FIGR", figrRecord(hero))
        .record("FIGR", figrRecord(guardian))
        .record("ITEM", itemRecord("KEY", {20, 20, 0}))
        .file();
}

Bytes MiniGame::arenaLevel() {
    // The two cameras stand 16000 apart on y at the same height, with the south one's x and y axes
    // negated. Their extra fields hold the numbers 1 to 12, so no two fields share a value.
    CameraRecord north;
    north.name = "ARENA_N";
    north.pos = {0, -8000, 3000};
    north.extra = {1, 2, 3, 4};
    north.extra16 = {5, 6};
    CameraRecord south;
    south.name = "ARENA_S";
    south.pos = {0, 8000, 3000};
    south.rotation = {-256, 0, 0, 0, -256, 0, 0, 0, 256};
    south.extra = {7, 8, 9, 10};
    south.extra16 = {11, 12};
    FigrRecord first;
    first.type = guardType;
    first.instance = guard1;
    first.pos = {0, -2048, 0};
    first.locals = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0};
    FigrRecord second;
    second.type = guardType;
    second.instance = guard2;
    second.pos = {2048, -2048, 0};
    second.matrix = {-256, 0, 0, 0, -256, 0, 0, 0, 256};
    // The guards differ in their first local (50 and 30), in their position and in the second
    // one's negated x and y axes.
    second.locals = {30, 0, 0, 0, 0, 50, 0, 0, 0, 0};
    // Four PHYS boxes: a room, two boxes named with a material, and a pit that lies entirely below
    // the floor in one corner. The GATE IMAG links to ARENA_S, while ALARM has an empty camera
    // name.
    return LevelFileWriter()
        .version()
        .camera(north)
        .camera(south)
        .record("PHYS", physRecord("ROOM", {-8192, -8192, 0}, {8192, 8192, 4096}, 0))
        .record("PHYS", physRecord("BLOCK", {1024, 1024, 0}, {2048, 2048, 512}, 1, 2, "STONE"))
        .record("PHYS", physRecord("QDOOR", {-512, 4096, 0}, {512, 4352, 2048}, 1, 0, "WOOD"))
        .record("PHYS", physRecord("PIT", {-8192, -8192, -2048}, {-4096, -4096, 0}, 0))
        .record("IMAG", imagRecord("GATE", {-1024, 3000, 0}, {1024, 4000, 2048}, true, "ARENA_S"))
        .record("IMAG", imagRecord("ALARM", {4000, -1000, 0}, {5000, 1000, 2048}, false, ""))
        .record("WAYP", waypRecord("POST1", {0, 0, 0}))
        .record("WAYP", waypRecord("POST2", {3000, -3000, 0}))
        .record("FIGR", figrRecord(first))
        .record("FIGR", figrRecord(second))
        .file();
}

FigureTypeWriter MiniGame::guardFigureType() {
    using W = FigureTypeWriter;
    W w;
    w.type = guardType;
    // A body standing up along y, a head on top, an arm and a leg hanging from it.
    w.mesh.verts = {{0, 0, 0}, {0, 1000, 0}, {100, 1300, 0}, {300, 900, 0}, {-100, -900, 0}, {100, 0, 0}};
    w.mesh.polys = {EORPoly{0, 7, {0, 1, 5}, std::nullopt, std::nullopt},
                    EORPoly{0, 9, {1, 2, 3}, std::nullopt, std::nullopt}};
    // BODY is the root (parent -1); the other three limbs hang from it with first-axis rest angles
    // of 0, 64 and -128.
    w.limbs = {W::limb("BODY", -1, {0, 0, 0}, 1000), W::limb("HEAD", 0, {0, 0, 0}, 300),
               W::limb("ARM", 0, {64, 0, 0}, 700), W::limb("LEG", 0, {-128, 0, 0}, 900)};
    // Vertex i belongs to limb links[i]: vertices 0, 1 and 5 go to BODY, 2 to HEAD, 3 to ARM and 4
    // to LEG.
    w.links = {0, 0, 1, 2, 3, 0};
    // Builds one frame at the given height with only the root and arm angles set, then overrides
    // the y of its position.
    const auto pose = [](std::int32_t height, std::int32_t y, Vec3i root, Vec3i arm) {
        MotionFrame f = W::frame(height, {root, {0, 0, 0}, arm, {0, 0, 0}});
        f.pos[1] = y;
        return f;
    };
    const auto moving = [&](const char* name, std::int32_t stride) {
        std::vector<MotionFrame> frames;
        // Four looping frames step y back by the stride while the arm alternates -16 and 16. WALK
        // with stride 64 gives y values 0, -64, -128, -192, and RUN with 160 reaches -480.
        for (std::int32_t i = 0; i < 4; ++i) frames.push_back(pose(900, -stride * i, {0, 0, 0}, {i % 2 ? 16 : -16, 0, 0}));
        Motion m = W::motion(name, frames, 1);
        m.loops = true;
        return m;
    };
    const auto turning = [&](const char* name, std::int32_t step) {
        // Three frames turn the root about z by 0, step and 2 * step: TURN_LEFT goes 0, 16, 32 and
        // TURN_RIGHT goes 0, -16, -32.
        return W::motion(name, {pose(900, 0, {0, 0, 0}, {}), pose(900, 0, {0, 0, step}, {}), pose(900, 0, {0, 0, 2 * step}, {})},
                         1);
    };
    Motion attack = W::motion("ATK_STAND", {pose(900, 0, {}, {0, 0, 0}), pose(900, 0, {}, {64, 0, 0}), pose(900, 0, {}, {100, 0, 0})});
    attack.strength = 10;
    // Strike limb 2 is ARM, the limb whose angle the three attack frames raise from 0 through 64
    // to 100.
    attack.strikeLimb = 2;
    attack.kind = 1;
    w.motionFiles = {{"GUARD.MTN",
                      {W::motion("STAND", {pose(900, 0, {}, {})}), moving("WALK", 64), moving("RUN", 160), attack,
                       turning("TURN_LEFT", 16), turning("TURN_RIGHT", -16),
                       W::motion("DIE", {pose(900, 0, {}, {}), pose(500, 0, {64, 0, 0}, {}), pose(100, 0, {64, 0, 0}, {})}),
                       W::motion("TAUNT1", {pose(900, 0, {}, {}), pose(900, 0, {}, {16, 0, 0}), pose(900, 0, {}, {})})}}};
    w.col = std::vector<ColVolume>{{0, 1, 300}, {1, 0, 150}, {2, 0, 120}};
    return w;
}

Bytes MiniGame::courseLevel() {
    // A level without a camera: a hall, a shaft beside it that drops far below the floor, four
    // boxes inside the hall, a CELL room off to one side, one waypoint and two figures.
    FigrRecord walking;
    walking.type = walkerType;
    walking.instance = walker;
    walking.locals = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0};
    FigrRecord ball;
    ball.type = ballType;
    ball.instance = bouncer;
    // 10464 is the midpoint of CELL's x range (10240–10688) and 0 is the midpoint of its y range,
    // so the ball starts inside CELL on its floor.
    ball.pos = {10464, 0, 0};
    ball.flags = 1 | 16;  // gravity, bouncy
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("HALL", {-8192, -8192, 0}, {8192, 8192, 8192}, 0))
        .record("PHYS", physRecord("SHAFT", {-8192, 8192, -40960}, {-4096, 12288, 8192}, 0))
        .record("PHYS", physRecord("STAGE", {2048, -2048, 0}, {6144, 2048, 1024}, 1, 0, ""))
        .record("PHYS", physRecord("STEP", {-2048, -6144, 0}, {2048, -4096, 256}, 1, 0, ""))
        .record("PHYS", physRecord("WALL", {-6144, -2048, 0}, {-4096, 2048, 8192}, 1, 0, ""))
        .record("PHYS", physRecord("CRATE", {-2048, 4096, 0}, {2048, 6144, 1536}, 1, 2, "METAL"))
        .record("PHYS", physRecord("CELL", {10240, -512, 0}, {10688, 512, 1024}, 0, 0, ""))
        .record("WAYP", waypRecord("POST", {6000, -6000, 0}))
        .record("FIGR", figrRecord(walking))
        .record("FIGR", figrRecord(ball))
        .file();
}

FigureTypeWriter MiniGame::walkerFigureType() {
    using W = FigureTypeWriter;
    W w;
    w.type = walkerType;
    // One limb carries all three vertices, since every link is 0.
    w.mesh.verts = {{0, 0, 0}, {0, 1000, 0}, {100, 0, 0}};
    w.mesh.polys = {EORPoly{0, 7, {0, 1, 2}, std::nullopt, std::nullopt}};
    w.limbs = {W::limb("BODY", -1, {0, 0, 0}, 1000)};
    w.links = {0, 0, 0};
    const MotionFrame still = W::frame(0, {{0, 0, 0}});
    std::vector<MotionFrame> stride;
    // The walk reuses the still frame and only moves y back by 64 per frame: 0, -64, -128, -192.
    for (std::int32_t i = 0; i < 4; ++i) {
        MotionFrame f = still;
        f.pos[1] = -64 * i;
        stride.push_back(f);
    }
    Motion walk = W::motion("WALK", stride, 1);
    walk.loops = true;
    std::vector<Motion> motions{W::motion("STAND", {still}), walk};
    // Each landing, stumble and mantle motion is two copies of the still frame, so the motion
    // exists by name without moving the figure.
    for (const char* name : {"LAND_SOFT", "LAND_MEDIUM", "LAND_HARD", "WHOAH_FORWARD", "WHOAH_BACKWARD", "WHOAH_LEFT",
                             "WHOAH_RIGHT", "MANTLE_3", "MANTLE_6", "MANTLE_9"})
        motions.push_back(W::motion(name, {still, still}));
    w.motionFiles = {{"WALKER.MTN", motions}};
    return w;
}

FigureTypeWriter MiniGame::ballFigureType() {
    // Copies the walker's mesh, limbs and links, but replaces every motion file with RUBBER.MTN,
    // which holds a single STAND frame.
    FigureTypeWriter w = walkerFigureType();
    w.type = ballType;
    w.motionFiles = {{"RUBBER.MTN", {FigureTypeWriter::motion("STAND", {FigureTypeWriter::frame(32, {{0, 0, 0}})})}}};
    return w;
}

std::string MiniGame::courseFiguresText() {
    // buildStandard appends this to the main figure text instead of writing it as a file of its
    // own.
    return "{ WALKER\n"
           "< EXTENT = 25 25 90 >\n"
           "}\n"
           "{ RUBBER\n"
           "< IS_BOUNCY = 1 >\n"
           "< ELASTICITY = 200 >\n"
           "< EXTENT = 10 10 10 >\n"
           "}\n";
}

Bytes MiniGame::optionsScreen() { return OptionsScreenWriter::screenFile(); }

Bytes MiniGame::testScreen() {
    // Entry n gets n % 64 in all three channels, because i / 3 is the entry index; for example,
    // entry 70 has the value 6.
    Bytes palette(768, 0);
    for (int i = 0; i < 768; ++i) palette[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i / 3) % 64);
    // Most images start with a 1x1 frame of colour 0 before the real frame, and the name TEST is
    // used twice, once for the full-screen image and once for an 8x8 one.
    return camFile(palette, {
                                {camImage({camFrame(solidFrame(320, 200, 2))}), "TEST", 0},
                                {camImage({camFrame(solidFrame(1, 1, 0)), camFrame(solidFrame(30, 10, 6, -20, -30))}), "YESB", 0},
                                {camImage({camFrame(solidFrame(1, 1, 0)), camFrame(solidFrame(100, 50, 7, -100, -40))}), "lstT", 0},
                                {camImage({camFrame(solidFrame(1, 1, 0)), camFrame(solidFrame(50, 8, 8, -10, -180))}), "VOLS", 0},
                                {camImage({camFrame(solidFrame(8, 8, 9))}), "TEST", 0},
                                {camImage({camFrame(solidFrame(1, 1, 0)), camFrame(solidFrame(64, 40, 10, -200, -120))}), "CAMV", 0},
                            });
}

Bytes MiniGame::monitorTextArchive() {
    // Lines end in CRLF and begin with bracketed tags; the tag A appears twice and the first line
    // has an empty tag.
    const std::string items = "[] head\r\n[A] first\r\n[B] second\r\n[A] third\r\n[KEY] a key\r\n";
    FlexWriter archive(21);
    archive.add(Bytes(items.begin(), items.end()), "ITEMS");
    archive.add(latin1Bytes(OptionsScreenWriter::creditsText()), "CREDITS");
    return archive.write();
}

Bytes MiniGame::localizedMonitorTexts(char language) {
    // Any language other than 'G' gets the short French table, which has only the empty tag and A.
    if (language == 'G') return monitorTextFile({{"ITEMS", "[] Kopf\r\n[A] erste\r\n[B] zweite\r\n[KEY] ein Schlüssel\r\n"}});
    return monitorTextFile({{"ITEMS", "[] tête\r\n[A] premier\r\n"}});
}

Bytes MiniGame::deskScreenFile() {
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        // level is (i / 2) % 64, so both halves of the palette run 0–63: the first 128 entries are
        // greys, and the last 128 have only red.
        const auto level = static_cast<std::uint8_t>(i / 2 % 64);
        palette.insert(palette.end(), {level, static_cast<std::uint8_t>(i < 128 ? level : 0), static_cast<std::uint8_t>(i < 128 ? level : 0)});
    }
    using Style = std::pair<std::array<std::uint8_t, 5>, std::uint8_t>;
    // SMLL and SLIM both sit at (5, 5). Three elements carry a five-byte style whose last byte is
    // 0 or 128, and three have more than one frame.
    return monitorScreenFile(deskScreen, palette, 3,
                             {
                                 {.name = "OKAB", .x = 20, .y = 30, .width = 40, .height = 12, .fill = 5},
                                 {.name = "OKAL", .x = 20, .y = 50, .width = 40, .height = 10, .fill = 6,
                                  .style = Style{{10, 11, 12, 13, 14}, 0}},
                                 {.name = "INVT", .x = 100, .y = 40, .width = 100, .height = 40, .fill = 7,
                                  .style = Style{{20, 21, 22, 23, 24}, 128}},
                                 {.name = "VOLS", .x = 10, .y = 180, .width = 50, .height = 8, .fill = 8, .frames = 3},
                                 {.name = "CAMV", .x = 200, .y = 120, .width = 64, .height = 40, .fill = 9},
                                 {.name = "LOGO", .x = 0, .y = 14, .width = 30, .height = 20, .fill = 10, .frames = 2},
                                 {.name = "SMLL", .x = 5, .y = 5, .width = 3, .height = 2, .fill = 11,
                                  .style = Style{{30, 31, 32, 33, 34}, 0}},
                                 {.name = "SLIM", .x = 5, .y = 5, .width = 1, .height = 20, .fill = 12, .frames = 2},
                                 {.name = "ABC", .x = 60, .y = 60, .width = 10, .height = 10, .fill = 13},
                             });
}

Bytes MiniGame::monitorFontFile() {
    std::vector<Bytes> glyphs;
    for (int code = 0; code < 128; ++code) {
        CaptionFont::Glyph glyph;
        // The space is 2 pixels wide and every other glyph is 4. Each row is sized to its glyph's
        // width, and codes above the space are filled with 15.
        glyph.width = code == ' ' ? 2 : 4;
        glyph.height = 8;
        glyph.baseline = 7;
        glyph.rows.assign(8, Bytes(static_cast<std::size_t>(glyph.width), code > ' ' ? 15 : 0));
        glyphs.push_back(fntGlyph(glyph));
    }
    return fntFile(8, 4, glyphs);
}

Bytes MiniGame::cellarLevel() {
    FigrRecord rodent;
    rodent.instance = rat;
    rodent.pos = {5, 5, 0};
    // The rat keeps FigrRecord's defaults except for its position and a first local of 10.
    rodent.locals[0] = 10;
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("CELLARFLOOR", {-50, -50, -20}, {50, 50, 0}))
        .record("FIGR", figrRecord(rodent))
        .record("ITEM", heldItemRecord("CHEESE", "lunch", 2, "", 5, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}))
        .record("ITEM", heldItemRecord("BONE", "", 1, "LTHAND", 1, {}))  // object 1 is no FIGR
        .record("ITEM", heldItemRecord("BONE", "", 9, "LTHAND", 1, {}))  // there is no object 9
        .record("ITEM", slice(itemRecord("CRUMB", {1, 2, 3}), 0, 190))
        .record("ITEM", [] {
            Bytes record = itemRecord("CRUMB", {1, 2, 3});
            record.push_back(0);
            return record;
        }())
        .file();
}

Bytes MiniGame::rangeLevel() {
    FigrRecord shooter;
    shooter.type = playerType;
    shooter.instance = archer;
    // The shooter stands at x -4096, the WALL box spans x 2048–2304 around y 0 and z 0, and the
    // TARGET waypoint lies beyond it at x 4096, so the wall sits between them on the x axis.
    shooter.pos = {-4096, 0, 0};
    shooter.flags = 0;
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("ROOM", {-8192, -8192, -4096}, {8192, 8192, 4096}, 0))
        .record("PHYS", physRecord("WALL", {2048, -512, -512}, {2304, 512, 1024}, 1))
        .record("WAYP", waypRecord("GUN", {0, 0, 0}))
        .record("WAYP", waypRecord("TARGET", {4096, 0, 0}))
        .record("FIGR", figrRecord(shooter))
        .record("ITEM", heldItemRecord(crossbow, "", 5, "RTHAND", 1, {}))
        .file();
}

std::string MiniGame::missilesText() {
    return "{ BOLT\n"
           "< IS_BOUNCY = 1 >\n"
           "< IS_REFLECTIVE = 1 >\n"
           "< HAS_GRAVITY = 0 >\n"
           "< ELASTICITY = 120 >\n"
           "< EXTENT = 10 10 10 >\n"
           "}\n";
}

Bytes MiniGame::paletteFile() {
    // Four zero bytes come before 256 entries of red i % 64, green i / 4 and blue 63 - i % 64, so
    // the PALT chunk body is 4 + 768 = 772 bytes.
    Bytes palt(4, 0);
    for (int i = 0; i < 256; ++i) {
        palt.push_back(static_cast<std::uint8_t>(i % 64));
        palt.push_back(static_cast<std::uint8_t>(i / 4));
        palt.push_back(static_cast<std::uint8_t>(63 - i % 64));
    }
    return IFFWriter::form("PALS", {IFFWriter::chunk("PALT", palt)});
}

EORTexture MiniGame::stoneTexture() {
    Bytes pixels;
    for (int i = 0; i < 16; ++i) pixels.push_back(static_cast<std::uint8_t>(10 + i));
    return EORTexture{"STONE", 4, 4, pixels};
}

EORTexture MiniGame::blankTexture() { return EORTexture{"BLANK", 4, 4, Bytes(16, 255)}; }

EORTexture MiniGame::clothTexture() { return EORTexture{"CLOTH", 3, 2, Bytes{20, 255, 21, 255, 22, 23}}; }

EORMesh MiniGame::lampMesh() {
    EORMesh mesh;
    mesh.verts = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    // The polygon has no texture index. The FLAME texture's animation is keyed 0, and its first
    // frame repeats the texture's own pixels.
    mesh.polys = {EORPoly{0, 5, {0, 1, 2}, std::nullopt, std::nullopt}};
    mesh.textures = {EORTexture{"FLAME", 2, 2, Bytes{40, 41, 42, 43}}};
    mesh.frames[0] = {Bytes{40, 41, 42, 43}, Bytes{44, 45, 46, 47}};
    return mesh;
}

Bytes MiniGame::cryptPicture() {
    Bytes palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), 3, static_cast<std::uint8_t>(i / 4));
    CAMFrame empty{5, 5, 0, 0, Bytes(25, 0), Bytes(25, 0)};
    // STATUE appears twice, first with two frames and then with three, and PILLAR's second frame
    // is the all-zero 5x5 one.
    return camFile(palette, {
                                {camImage({camFrame(solidFrame(64, 40, 20))}), "BACK", 900},
                                {camImage({camFrame(solidFrame(8, 8, 30, -100, -80)), camFrame(solidFrame(8, 8, 31, -100, -80))}),
                                 "STATUE", 200},
                                {camImage({camFrame(solidFrame(6, 10, 40, -20, -30)), camFrame(empty)}), "PILLAR", 300},
                                {camImage({camFrame(solidFrame(8, 8, 50, -100, -80)), camFrame(solidFrame(8, 8, 51, -100, -80)),
                                           camFrame(solidFrame(8, 8, 52, -100, -80))}),
                                 "STATUE", 500},
                            });
}

Bytes MiniGame::monitorPicture(const std::string& screen) {
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back(static_cast<std::uint8_t>(63 - i / 4));
        palette.push_back(static_cast<std::uint8_t>(i % 64));
        palette.push_back(static_cast<std::uint8_t>(i / 8));
    }
    // The map screen gets an EXTRA image before the one named after it; any other name gets the
    // same BUTTONS image, whose four frames include a 1x1 frame and an all-zero 10x6 frame.
    if (screen == mapScreen)
        return camFile(palette, {{camImage({camFrame(solidFrame(10, 10, 60))}), "EXTRA", 0},
                                 {camImage({camFrame(solidFrame(60, 40, 70, -10, -10))}), mapScreen, 0}});
    CAMFrame empty{10, 6, 0, 0, Bytes(60, 0), Bytes(60, 0)};
    return camFile(palette, {{camImage({camFrame(solidFrame(12, 8, 80)), camFrame(solidFrame(1, 1, 81)), camFrame(empty),
                                        camFrame(solidFrame(12, 8, 82))}),
                              "BUTTONS", 0}});
}

SaveFolderBuilder MiniGame::standardSave() {
    SaveFolderBuilder save;
    save.vars.items = {{"_HEALTH", 75}, {"_SCORE", 12}};
    save.sounds.items = {{"_BOOM", 1}};
    save.lists = {{"QUESTS", {{"KEY_FOUND", 40}}}};

    // The title level is re-parsed, given a PLAY chunk that holds a player figure, and stored
    // under the title's .IFF name.
    LevelIff level = LevelIff::parse(titleLevel());
    FigrRecord player;
    player.type = playerType;
    player.player = true;
    Bytes record = figrRecord(player);
    // IFF chunks are padded to an even length, so a record of odd size gets one zero byte; a
    // 201-byte record, for example, is followed by 1 pad byte.
    level.chunks.push_back({"PLAY", record, record.size() % 2 != 0 ? Bytes{0} : Bytes{}});
    save.levels[std::string(title) + ".IFF"] = level.encode();

    // Six script slots follow, with consecutive indices 6–11 and serials 11–16.
    ProcessSlot process;
    process.index = 6;
    process.serial = 11;
    process.l1 = {7, 0x408};
    process.l2 = {0x2007, 0x408};
    process.object = 5;
    process.pc = 0x20;
    process.pc0 = 0x20;
    process.locals = {5, -1};
    process.objs = {1};
    save.script.slots.push_back(processSlot(process));
    save.script.slots.push_back(waitTaskSlot(7, 12, 4, 6, {}, {0x4006, 0x408}));
    save.script.slots.push_back(waitTaskSlot(8, 13, 3, 0));
    save.script.slots.push_back(rampSlot({.index = 9, .serial = 14, .cur = 2, .step = 1, .end = 10, .start = 0,
                                          .period = 5, .left = 2}));
    save.script.slots.push_back(missileSlot(10, 15, 5, 7, 90, {1, 2, 3}));
    save.script.slots.push_back(motionTaskSlot(11, 16, 5, "walk"));
    return save;
}

void MiniGame::animatedTextures(EORMesh& mesh) {
    mesh.textures.push_back(EORTexture{"STONE", 2, 2, Bytes(4, 30)});
    std::vector<Bytes> flame;
    // Frames are keyed by the index the texture is about to get, read from size() before the push.
    // After the sample's two textures, STONE lands at 2, the flame at 3 and the eyes at 4.
    for (int i = 0; i < flameFrames; ++i) flame.push_back(Bytes(4, static_cast<std::uint8_t>(40 + i)));
    mesh.frames[static_cast<std::int32_t>(mesh.textures.size())] = flame;
    // flame[0] requires flameFrames to be at least 1.
    mesh.textures.push_back(EORTexture{flameTexture, 2, 2, flame[0]});
    mesh.frames[static_cast<std::int32_t>(mesh.textures.size())] = {Bytes(4, 50)};
    mesh.textures.push_back(EORTexture{eyesTexture, 2, 2, Bytes(4, 50)});
}

SoundBankSpec MiniGame::languageBank(char language) {
    // 'G' gives a rising first ramp and a 22050 second rate; any other code gives a falling ramp
    // and 8000, so the two banks differ in both content and rate.
    const int step = language == 'G' ? 2 : -2;
    return SoundBankSpec{{SoundSampleSpec{pcmRamp(40, step), 11025, 8, 12, std::nullopt},
                          SoundSampleSpec{pcmRamp(30, -step), static_cast<std::uint16_t>(language == 'G' ? 22050 : 8000), 0, 0,
                                          std::nullopt}},
                         {"BOOM", "HISS"}};
}

MiniGame MiniGame::standard() {
    // Built once per test process and handed out as copies, so that a test changes only its own.
    static const MiniGame built = buildStandard();
    return built;
}

MiniGame MiniGame::buildStandard() {
    MiniGame game;
    // scripts is set first because most later steps add to it through ->.
    game.scripts = ScriptLibraryBuilder::small();
    game.scripts->defs.sounds = {"_BOOM", "_HISS"};
    game.scripts->defs.sounds2 = {"_BANG = _BOOM"};
    game.scripts->scripts.emplace_back("EVENTS.SCP", eventsText());
    // The title level's existing script list from the small library gains EVENTS.scr; levels added
    // later list their scripts in full.
    for (auto& [level, lines] : game.scripts->levels)
        if (level == title) lines.push_back("EVENTS.scr");
    game.figures = figuresText();
    game.font = standardFont();
    game.samples = std::vector<SoundSampleSpec>{
        SoundSampleSpec{pcmRamp(64, 3), 11025, 16, 32, std::nullopt},
        SoundSampleSpec{pcmRamp(48, -5), 22050, 0, 0, std::nullopt},
    };
    game.sampleNames = {"BOOM", "HISS"};
    game.languageBanks = {{"G", languageBank('G')}, {"F", languageBank('F')}};
    game.executable = executableWithCosineTable();
    // This order fixes positions: index 0 is the sample type and index 1 is the player, and the
    // next three lines and withoutAnimatedTextures patch them by index.
    game.figureTypes = {figureType(sampleType), handedFigureType(playerType), guardFigureType(), otherFormType(otherForm)};
    game.figureTypes[0].mesh.textures = {stoneTexture(), blankTexture()};
    game.figureTypes[1].mesh.textures = {stoneTexture(), clothTexture()};
    animatedTextures(game.figureTypes[0].mesh);
    game.rooms[room] = roomPicture();
    game.rooms[still] = stillPicture();
    game.music = musicArchive();
    game.levels[title] = titleLevel();
    game.levels[cellar] = cellarLevel();
    game.levels[arena] = arenaLevel();
    game.scripts->levels.push_back({arena, {"GAME.SCR", "FIGURES.scr", "EVENTS.scr"}});
    game.levels[range] = rangeLevel();
    game.scripts->levels.push_back({range, {"GAME.SCR", "FIGURES.scr", "ITEMS.scr", "MISSILES.scr"}});
    game.scripts->scripts.emplace_back("MISSILES.SCP", missilesText());
    game.samples->push_back(SoundSampleSpec{pcmRamp(32, 7), 11025, 0, 0, std::nullopt});
    game.samples->push_back(SoundSampleSpec{pcmRamp(40, -3), 11025, 0, 40, std::nullopt});
    // The names are appended in the same order as the two samples just pushed, so both lists stay
    // the same length, with BOLT_FIRE third and BOLT_TRAVEL fourth.
    game.sampleNames.insert(game.sampleNames.end(), {"BOLT_FIRE", "BOLT_TRAVEL"});
    game.monitors["OPTS"] = optionsScreen();
    game.optionStrings = OptionsScreenWriter::pimmText();
    game.monitors["TEST"] = testScreen();
    game.monitorTexts = monitorTextArchive();
    game.addGameDat();
    game.scripts->scripts.emplace_back("ITEMS.SCP", itemsText());
    for (auto& [level, lines] : game.scripts->levels)
        if (level == title) lines.push_back("ITEMS.scr");
    game.itemMeshes["KEY"] = itemMeshFile({{0, 0, 0}, {10, 0, 0}, {0, 5, -4}});
    game.itemMeshes["SWORD"] = itemMeshFile({{0, 0, 0}, {0, 30, 0}, {2, 0, -1}});
    game.rooms[crypt] = cryptPicture();
    game.palette = paletteFile();
    game.itemMeshes["LAMP"] = EORWriter::file(lampMesh());
    game.monitors[mapScreen] = monitorPicture(mapScreen);
    game.monitors[panelScreen] = monitorPicture(panelScreen);
    game.monitors[deskScreen] = deskScreenFile();
    game.monitors["POINTER"] = monitorPointerFile("ARROW", 4);
    game.germanMonitorTexts = localizedMonitorTexts('G');
    game.frenchMonitorTexts = localizedMonitorTexts('F');
    game.monitorFont = monitorFontFile();
    game.addPlayerControl();
    game.addDojo();
    game.addCombat();
    *game.figures += courseFiguresText();
    game.figureTypes.push_back(walkerFigureType());
    game.figureTypes.push_back(ballFigureType());
    game.levels[course] = courseLevel();
    game.scripts->levels.push_back({course, {"GAME.SCR", "FIGURES.scr", "EVENTS.scr"}});
    game.addCameraGallery();
    game.addCorridor();
    game.addAmbients();
    game.addLevelChange();
    game.addStudio();
    game.addShows();
    game.addHeadless();
    game.addSaves();
    game.addSettingsFont();
    // Saving and the options menu: the exit monitor's and the forced reload's flags, the block the
    // game runs when it refuses to save, a throwable item type and a used save slot.
    game.scripts->defs.variables.insert(game.scripts->defs.variables.end(),
                                        {{"_ISEXITMONRUNNING", "0"}, {"_FORCING_RELOAD", "0"}});
    game.scripts->scripts.emplace_back("SAVING.SCP", "{ CANNOT_SAVE\n\t_SCORE = 1\n}\n{ GRENADE\n< IS_WEAPON = 1 >\n}\n");
    // Every level registered by this point gets SAVING.scr, including those pushed by the add
    // calls above; levels added afterwards, as in withFoundry, must list it themselves.
    for (auto& [level, lines] : game.scripts->levels) lines.push_back("SAVING.scr");
    // The file name carries the slot number; for example, slot 3 gives GAME3.IM1.
    game.saves[std::string("GAME") + std::to_string(usedSlot) + ".IM1"] = Im1::pack(standardSave().files(), std::nullopt);
    return game;
}

MiniGame MiniGame::withoutAnimatedTextures() {
    MiniGame game = standard();
    EORMesh& mesh = game.figureTypes[0].mesh;
    // Going back to just the two plain textures and clearing the frames removes everything
    // animatedTextures added.
    mesh.textures = {stoneTexture(), blankTexture()};
    mesh.frames.clear();
    // Nor the studio, whose figure type MODEL carries textures of its own.
    game.rooms.erase(studio);
    game.levels.erase(studio);
    std::erase_if(game.scripts->levels, [](const auto& level) { return level.first == studio; });
    std::erase_if(game.figureTypes, [](const FigureTypeWriter& type) { return type.type == modelType; });
    return game;
}

FigureTypeWriter MiniGame::shrapnelFigureType(const std::string& type, int triangles) {
    FigureTypeWriter w = figureType(type);
    w.mesh = EORMesh{};
    w.links.clear();
    // A zigzag column: vertex j at x = +-10, y = 2j, z = -j, on the body (j even) or the leg.
    for (int j = 0; j < triangles + 2; ++j) {
        w.mesh.verts.push_back({j % 2 == 0 ? -10.0 : 10.0, 2.0 * j, -1.0 * j});
        w.links.push_back(j % 2);
    }
    for (int i = 0; i < triangles; ++i)
        w.mesh.polys.push_back(EORPoly{0, 7, {i, i + 1, i + 2}, i < 10 ? 0 : 1, std::vector<std::int32_t>{0, 0, 1, 0, 0, 1}});
    w.mesh.textures = {EORTexture{"Face", 2, 2, Bytes{30, 31, 32, 33}}, EORTexture{"Body", 2, 2, Bytes{40, 41, 42, 43}}};
    return w;
}

MiniGame MiniGame::withFoundry() {
    MiniGame game = standard();
    // The big type gets 60 triangles (10 on Face, 50 on Body) and the small one gets 11.
    game.figureTypes.push_back(shrapnelFigureType(guardian, 60));
    game.figureTypes.push_back(shrapnelFigureType(imp, 11));
    // One more sample, with metalHits pushed as its name, keeps the two lists the same length.
    game.samples->push_back(SoundSampleSpec{pcmRamp(32, 7), 11025, 0, 0, std::nullopt});
    game.sampleNames.push_back(metalHits);
    CameraRecord camera;
    camera.name = foundryCamera;
    camera.pos = {0, -4000, 500};
    FigrRecord big;
    big.type = guardian;
    big.instance = guardian;
    big.flags = 0;
    FigrRecord small;
    small.type = imp;
    small.instance = imp;
    small.pos = {512, 0, 0};
    small.flags = 0;
    game.levels[foundry] = LevelFileWriter()
                               .version()
                               .camera(camera)
                               .record("PHYS", physRecord(tank, {-2048, -2048, 0}, {2048, 2048, 4096}, 0, 0, "METAL"))
                               .record("FIGR", figrRecord(big))
                               .record("FIGR", figrRecord(small))
                               .file();
    // SAVING.scr is listed here because buildStandard's loop that adds it to every level ran
    // before this level existed.
    game.scripts->levels.push_back({foundry, {"GAME.SCR", "FIGURES.scr", "EVENTS.scr", "SAVING.scr"}});
    return game;
}

void MiniGame::writeTo(TempGameFolder& folder) const {
    if (scripts) {
        // Works on a copy so the const member stays unchanged. Any FIGURES.SCP in the library is
        // dropped and is replaced by the figures text only when figures is set.
        ScriptLibraryBuilder builder = *scripts;
        std::erase_if(builder.scripts, [](const auto& script) { return script.first == "FIGURES.SCP"; });
        if (figures) builder.scripts.emplace_back("FIGURES.SCP", *figures);
        builder.writeTo(folder);
    }
    if (font) folder.write("DATA/1.FNT", *font);
    if (samples) folder.write("SOUND/ESAMPLES.FLX", soundSamplesArchive(*samples, sampleNames));
    // Each language code names its own archive; code "G" writes SOUND/GSAMPLES.FLX.
    for (const auto& [code, bank] : languageBanks) folder.write("SOUND/" + code + "SAMPLES.FLX", soundSamplesArchive(bank));
    if (executable) folder.write("QUARVANE.EXE", *executable);
    for (const FigureTypeWriter& type : figureTypes) type.write(folder);
    for (const auto& [camera, picture] : rooms) folder.write("ROOMS/" + camera + ".CAM", picture);
    if (installOpt) folder.write("INSTALL.OPT", *installOpt);
    if (music) folder.write("MUSIC/MUSIC.FLX", *music);
    for (const auto& [name, level] : levels) folder.write("INITGAME/" + name + ".IFF", level);
    for (const auto& [name, screen] : monitors) folder.write("MONITORS/" + name + ".CAM", screen);
    if (monitorTexts) folder.write("MONITORS/TEXT.FLX", *monitorTexts);
    if (optionStrings) folder.write("SCRIPT/PIMM.SCP", latin1Bytes(*optionStrings));
    if (germanMonitorTexts) folder.write("MONITORS/GTEXT.FLX", *germanMonitorTexts);
    if (frenchMonitorTexts) folder.write("MONITORS/FTEXT.FLX", *frenchMonitorTexts);
    if (monitorFont) folder.write("DATA/0.FNT", *monitorFont);
    if (gamedat) gamedat->writeTo(folder.mkdirBeside("GAMEDAT"));
    for (const auto& [type, mesh] : itemMeshes) folder.write("ITEMS/" + type + ".IFF", mesh);
    if (palette) folder.write("DATA/PALETTE.IFF", *palette);
    for (const auto& [name, data] : saves) folder.writeBeside(std::string(savesFolder) + "/" + name, data);
    for (const auto& [path, data] : extraFiles) folder.write(path, data);
}

}  // namespace quarvane::testing
