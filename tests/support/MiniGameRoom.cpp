// The parts of MiniGame that the room view, captions and frame composition use: the level STUDIO
// with its camera and room picture of three depth layers, a flat-object sequence and a sprite of
// three frames, the textured figure type MODEL, and the script that shows a flat object and a
// caption. stageStudio (support/StudioScene.h) poses the four figures.
#include <cstdlib>

#include "support/CAMWriter.h"
#include "support/EORWriter.h"
#include "support/LevelFileWriter.h"
#include "support/MeshBuilder.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

Bytes MiniGame::studioPicture() {
    // 6-bit palette: 64 grey steps, then 64 steps each of red, green and blue.
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        const auto step = static_cast<std::uint8_t>(i % 64);
        const int tint = i / 64;
        palette.push_back(tint == 0 || tint == 1 ? step : static_cast<std::uint8_t>(step / 4));
        palette.push_back(tint == 0 || tint == 2 ? step : static_cast<std::uint8_t>(step / 4));
        palette.push_back(tint == 0 || tint == 3 ? step : static_cast<std::uint8_t>(step / 4));
    }
    const CAMFrame backdrop = painted(320, 200, 0, 0, [](int x, int y) { return 200 + y / 8 + ((x / 32 + y / 40) % 2) * 6; });
    const CAMFrame shelf = painted(320, 30, 0, -120, [](int x, int y) { return y < 4 ? 60 : (x % 64 < 3 ? -1 : 30 + y / 3); });
    std::vector<Bytes> rail;
    for (int f = 0; f < 3; ++f)
        rail.push_back(camFrame(painted(320, 14, 0, -178, [f](int x, int y) { return y < 3 || x % 40 < 3 ? 130 + 20 * f : -1; })));
    const CAMFrame none{5, 5, 0, 0, Bytes(25, 0), Bytes(25, 0)};
    const CAMFrame spark = painted(15, 15, 7, 7, [](int x, int y) { return std::abs(x - 7) + std::abs(y - 7) <= 7 ? 100 : -1; });
    return camFile(palette, {
                                {camImage({camFrame(backdrop)}), "BACKDROP", 4000},
                                {camImage({camFrame(shelf)}), "SHELF", 1500},
                                {camImage(rail), "RAIL", 260},
                                {camImage({camFrame(none), camFrame(spark)}), "SPARK", 0},
                            });
}

FigureTypeWriter MiniGame::modelFigureType() {
    FigureTypeWriter w = FigureTypeWriter::sample();
    w.type = modelType;
    for (auto& [file, motions] : w.motionFiles) file = std::string(modelType) + ".MTN";
    // A box standing on the root, 50 wide, 90 high and 20 thick; its front shows the animated
    // texture, its back a checker, its sides flat colours.
    Bytes checker(16);
    for (std::size_t i = 0; i < checker.size(); ++i) checker[i] = (i % 4 + i / 4) % 2 ? 45 : 25;
    MeshBuilder mesh;
    for (const double y : {-10.0, 10.0})
        for (const auto& [x, z] : {std::pair{-25.0, 0.0}, {25.0, 0.0}, {25.0, 90.0}, {-25.0, 90.0}}) mesh.vertex({x, y, z});
    mesh.texture("CHECKER", 4, 4, checker)
        .animated(glowTexture, 2, 2, {Bytes(4, 90), Bytes(4, 170)})
        .textured({0, 1, 2, 3}, 1, {0, 0, 1, 0, 1, 1, 0, 1})
        .textured({4, 5, 6, 7}, 0, {0, 0, 3, 0, 3, 3, 0, 3})
        .quad({1, 5, 6, 2}, 48)
        .quad({0, 4, 7, 3}, 52)
        .quad({3, 2, 6, 7}, 60)
        .quad({0, 1, 5, 4}, 36);
    w.mesh = mesh.mesh;
    w.links.assign(w.mesh.verts.size(), 0);
    return w;
}

Bytes MiniGame::studioLevel() {
    CameraRecord camera;
    camera.name = studio;
    camera.pos = {0, -300, 40};
    camera.extra = {60, 0, 6000, 0};
    const auto figure = [](const char* name, const char* type, std::array<std::int32_t, 3> pos) {
        FigrRecord record;
        record.type = type;
        record.instance = name;
        record.pos = pos;
        record.flags = 0;
        record.locals = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0};
        record.viewCams = {studio};
        return figrRecord(record);
    };
    return LevelFileWriter()
        .version()
        .camera(camera)
        .record("PHYS", physRecord("FLOOR", {-2048, -2048, -100}, {2048, 2048, 0}, 1))
        .record("FIGR", figure(dancer, modelType, {-70, 60, 0}))
        .record("FIGR", figure(holder, playerType, {20, 0, 0}))
        .record("FIGR", figure(poser, modelType, {90, 150, 0}))
        .record("FIGR", figure(guest, modelType, {-20, 250, 0}))
        .file();
}

std::string MiniGame::studioText() {
    return "{ STUDIO_SHOW\n"
           "\tMAKEFLATOBJECT STUDIO SPARK 250 60 300\n"
           "\tCAPTION \"Four figures~in the studio\"\n"
           "}\n";
}

EORMesh MiniGame::bannerMesh() {
    // A pyramid 30 across and 40 long, so it shows from every side.
    EORMesh mesh;
    mesh.verts = {{0, 0, 0}, {30, 0, 0}, {15, 0, 26}, {15, 40, 9}};
    mesh.polys = {EORPoly{0, 58, {0, 1, 2}, std::nullopt, std::nullopt}, EORPoly{0, 50, {0, 1, 3}, std::nullopt, std::nullopt},
                  EORPoly{0, 54, {1, 2, 3}, std::nullopt, std::nullopt}, EORPoly{0, 62, {2, 0, 3}, std::nullopt, std::nullopt}};
    return mesh;
}

void MiniGame::addStudio() {
    rooms[studio] = studioPicture();
    itemMeshes[banner] = EORWriter::file(bannerMesh());
    figureTypes.push_back(modelFigureType());
    levels[studio] = studioLevel();
    scripts->scripts.emplace_back("STUDIO.SCP", studioText());
    scripts->levels.push_back({studio, {"GAME.SCR", "FIGURES.scr", "ITEMS.scr", "STUDIO.scr"}});
}

}  // namespace quarvane::testing
