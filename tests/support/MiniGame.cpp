#include "support/MiniGame.h"

#include "save/LevelIff.h"
#include "support/CAMWriter.h"
#include "support/EORWriter.h"
#include "support/IFFWriter.h"
#include "support/ExecutableWriter.h"
#include "support/FNTWriter.h"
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
        const std::uint8_t ink = code > ' ' ? 15 : 0;
        glyph.rows.assign(5, Bytes(3, ink));
        glyphs.push_back(fntGlyph(glyph));
    }
    return fntFile(6, 3, glyphs);
}

FigureTypeWriter figureType(const std::string& type) {
    FigureTypeWriter writer = FigureTypeWriter::sample();
    writer.type = type;
    for (auto& [file, motions] : writer.motionFiles) file = type + ".MTN";
    return writer;
}

Bytes pcmRamp(int length, int step) {
    Bytes pcm;
    for (int i = 0; i < length; ++i) pcm.push_back(static_cast<std::uint8_t>(i * step));
    return pcm;
}

}  // namespace

std::string MiniGame::figuresText() {
    return "{ HERO\n"
           "< MY_SPEED = 4 >\n"
           "< ELASTICITY = 50 >\n"
           "< IS_BOUNCY = \"0\" >\n"
           "< ARM LENGTH = 12 >\n"
           "< EXTENT = 10 20 30 >\n"
           "}\n"
           "{ HERO1\n"
           "< MY_SPEED = 9 >\n"
           "}\n"
           "{ PLR\n"
           "< MY_SPEED = 6 >\n"
           "< ELASTICITY = 80 >\n"
           "< EXTENT = 8 16 24 >\n"
           "}\n";
}

Bytes MiniGame::roomPicture() {
    Bytes palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), 3, static_cast<std::uint8_t>(i / 4));
    return camFile(palette, {
                                {camImage({camFrame(solidFrame(320, 200, 3)), camFrame(solidFrame(320, 200, 4))}), "FLOOR", 1000},
                                {camImage({camFrame(solidFrame(40, 80, 9, 20, 80))}), "DOOR", 300},
                            });
}

Bytes MiniGame::stillPicture() {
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

Bytes MiniGame::musicArchive() {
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
    music.transitionRows = {MusicArchiveWriter::transitionRow(music.songs[0].file, music.songs[1].file, {"1"})};
    return music.write();
}

Bytes MiniGame::titleLevel() {
    CameraRecord hall;
    hall.name = room;
    hall.pos = {0, -400, 150};
    FigrRecord hero;
    hero.instance = figure;
    hero.pos = {10, 20, 0};
    hero.flags = 0;
    hero.matrix = {0, -256, 0, 256, 0, 0, 0, 0, 256};
    hero.viewCams = {room};
    hero.aiName = "hero_ai";
    hero.locals = {100, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    FigrRecord guardian;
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

Bytes MiniGame::cellarLevel() {
    FigrRecord rodent;
    rodent.instance = rat;
    rodent.pos = {5, 5, 0};
    rodent.locals[0] = 10;
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("CELLARFLOOR", {-50, -50, -20}, {50, 50, 0}))
        .record("FIGR", figrRecord(rodent))
        .file();
}

Bytes MiniGame::paletteFile() {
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
    mesh.polys = {EORPoly{0, 5, {0, 1, 2}, std::nullopt, std::nullopt}};
    mesh.textures = {EORTexture{"FLAME", 2, 2, Bytes{40, 41, 42, 43}}};
    mesh.frames[0] = {Bytes{40, 41, 42, 43}, Bytes{44, 45, 46, 47}};
    return mesh;
}

Bytes MiniGame::cryptPicture() {
    Bytes palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), 3, static_cast<std::uint8_t>(i / 4));
    CAMFrame empty{5, 5, 0, 0, Bytes(25, 0), Bytes(25, 0)};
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

    LevelIff level = LevelIff::parse(titleLevel());
    FigrRecord player;
    player.type = playerType;
    player.player = true;
    Bytes record = figrRecord(player);
    level.chunks.push_back({"PLAY", record, record.size() % 2 != 0 ? Bytes{0} : Bytes{}});
    save.levels[std::string(title) + ".IFF"] = level.encode();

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

MiniGame MiniGame::standard() {
    MiniGame game;
    game.scripts = ScriptLibraryBuilder::small();
    game.scripts->defs.sounds = {"_BOOM", "_HISS"};
    game.scripts->defs.sounds2 = {"_BANG = _BOOM"};
    game.scripts->scripts.emplace_back("EVENTS.SCP", eventsText());
    for (auto& [level, lines] : game.scripts->levels)
        if (level == title) lines.push_back("EVENTS.scr");
    game.figures = figuresText();
    game.font = standardFont();
    game.samples = std::vector<SoundSampleSpec>{
        SoundSampleSpec{pcmRamp(64, 3), 11025, 16, 32, std::nullopt},
        SoundSampleSpec{pcmRamp(48, -5), 22050, 0, 0, std::nullopt},
    };
    game.sampleNames = {"BOOM", "HISS"};
    game.executable = executableWithCosineTable();
    game.figureTypes = {figureType(sampleType), figureType(playerType)};
    game.rooms[room] = roomPicture();
    game.rooms[still] = stillPicture();
    game.music = musicArchive();
    game.levels[title] = titleLevel();
    game.levels[cellar] = cellarLevel();
    game.gamedat = standardSave();
    game.figureTypes[0].mesh.textures = {stoneTexture(), blankTexture()};
    game.figureTypes[1].mesh.textures = {stoneTexture(), clothTexture()};
    game.rooms[crypt] = cryptPicture();
    game.palette = paletteFile();
    game.itemMeshes["LAMP"] = lampMesh();
    game.monitors[mapScreen] = monitorPicture(mapScreen);
    game.monitors[panelScreen] = monitorPicture(panelScreen);
    return game;
}

void MiniGame::writeTo(TempGameFolder& folder) const {
    if (scripts) {
        ScriptLibraryBuilder builder = *scripts;
        std::erase_if(builder.scripts, [](const auto& script) { return script.first == "FIGURES.SCP"; });
        if (figures) builder.scripts.emplace_back("FIGURES.SCP", *figures);
        builder.writeTo(folder);
    }
    if (font) folder.write("DATA/1.FNT", *font);
    if (samples) folder.write("SOUND/ESAMPLES.FLX", soundSamplesArchive(*samples, sampleNames));
    if (executable) folder.write("QUARVANE.EXE", *executable);
    for (const FigureTypeWriter& type : figureTypes) type.write(folder);
    for (const auto& [camera, picture] : rooms) folder.write("ROOMS/" + camera + ".CAM", picture);
    if (installOpt) folder.write("INSTALL.OPT", *installOpt);
    if (music) folder.write("MUSIC/MUSIC.FLX", *music);
    for (const auto& [name, level] : levels) folder.write("INITGAME/" + name + ".IFF", level);
    if (gamedat) gamedat->writeTo(folder.mkdirBeside("GAMEDAT"));
    if (palette) folder.write("DATA/PALETTE.IFF", *palette);
    for (const auto& [name, mesh] : itemMeshes) folder.write("ITEMS/" + name + ".IFF", EORWriter::file(mesh));
    for (const auto& [screen, picture] : monitors) folder.write("MONITORS/" + screen + ".CAM", picture);
    for (const auto& [path, data] : extraFiles) folder.write(path, data);
}

}  // namespace quarvane::testing
