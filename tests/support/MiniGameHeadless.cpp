// The parts of MiniGame that the headless end-to-end run uses: the play level PLAZA with its
// walkers, fencer, targets and lift, the level VAULT the lift travels to, the player type CHAMP
// and the scripts that drive the whole run, between them using every statement and function the
// world models.
#include "support/CAMWriter.h"
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

namespace {

// Local slots 0 and 5 both start at hitPoints; callers may overwrite either afterwards, as
// plazaLevel does with slot 5 of the rival.
FigrRecord plazaFigure(const char* type, const char* name, std::array<std::int32_t, 3> pos, std::int32_t hitPoints) {
    FigrRecord figure;
    figure.type = type;
    figure.instance = name;
    figure.pos = pos;
    figure.flags = 1;  // gravity and collisions
    figure.locals = {hitPoints, 0, 0, 0, 0, hitPoints, 0, 0, 0, 0};
    // Seen from both cameras: a level figure without a list is seen from none.
    figure.viewCams = {"PLAZA_N", "PLAZA_S"};
    return figure;
}

// The five-frame flat sprite of the room PLAZA_N.
Bytes plazaRoom() {
    // 768 zero bytes go first, then a single image SPARK at index 0 with five solid frames. NOISES
    // draws it with MAKEFLATOBJECT PLAZA_N SPARK, and buildHeadless stores the result as the
    // PLAZA_N room.
    return camFile(Bytes(768, 0), {{camImage({camFrame(solidFrame(30, 2, 1)), camFrame(solidFrame(10, 6, 2)),
                                              camFrame(solidFrame(20, 4, 3)), camFrame(solidFrame(4, 2, 4)),
                                              camFrame(solidFrame(4, 2, 5))}),
                                    "SPARK", 0}});
}

// The fencer's body and moves under another type name.
FigureTypeWriter fencerAs(const char* type) {
    // Copies the fencer type and renames both the type and only its first motion file, so a type X
    // gets X.MTN. The fencer must have at least one motion file for front() to be valid.
    FigureTypeWriter w = MiniGame::fencerFigureType();
    w.type = type;
    w.motionFiles.front().first = std::string(type) + ".MTN";
    return w;
}

}  // namespace

// CHAMP starts as a renamed fencer and gains five more motions in its first motion file.
FigureTypeWriter MiniGame::champFigureType() {
    using W = FigureTypeWriter;
    W w = fencerAs(champType);
    // This is a reference, so the motions pushed below land in the first motion file of the copy,
    // after the fencer's own motions.
    auto& motions = w.motionFiles.front().second;
    // Builds four looping frames whose second position component steps by -stride. WALK with 64
    // gives 0, -64, -128, -192, while WALK_BACK with -48 gives 0, 48, 96, 144, the opposite
    // direction.
    const auto moving = [](const char* name, std::int32_t stride) {
        std::vector<MotionFrame> frames;
        for (std::int32_t i = 0; i < 4; ++i) {
            MotionFrame f = W::frame(0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
            f.pos[1] = -stride * i;
            frames.push_back(f);
        }
        Motion m = W::motion(name, frames, 1);
        m.loops = true;
        return m;
    };
    // Builds two frames: a still one, and one whose first vector has step as its third component.
    // TURN_LEFT and TURN_RIGHT pass 16 and -16, values of opposite sign.
    const auto turning = [](const char* name, std::int32_t step) {
        const Vec3i still{0, 0, 0};
        return W::motion(name, {W::frame(0, {still, still, still}), W::frame(0, {{0, 0, step}, still, still})}, 1);
    };
    motions.push_back(moving("WALK", 64));
    motions.push_back(moving("RUN", 160));
    motions.push_back(moving("WALK_BACK", -48));
    motions.push_back(turning("TURN_LEFT", 16));
    motions.push_back(turning("TURN_RIGHT", -16));
    return w;
}

// Builds PLAZA from two cameras, the room and its obstacles, the two teleport pads, two triggers,
// the way points and every figure the plaza scripts name.
Bytes MiniGame::plazaLevel() {
    CameraRecord north;
    north.name = "PLAZA_N";
    north.pos = {0, -8000, 3000};
    CameraRecord south;
    south.name = "PLAZA_S";
    south.pos = {0, 8000, 3000};
    // Against the north camera's unchanged matrix, this one negates x and y, a half turn about the
    // vertical axis with 256 standing for one.
    south.rotation = {-256, 0, 0, 0, -256, 0, 0, 0, 256};
    FigrRecord rival = plazaFigure(foilType, MiniGame::rival, {0, -6000, 1000}, 30);
    // Slot 5 is overwritten after plazaFigure, so RIVAL ends with 30 in slot 0 and 100 in slot 5.
    rival.locals[5] = 100;
    // Facing 30 degrees away from the arrival point (heading 150), so that turning towards the
    // player there is a turn.
    rival.matrix = {-222, -128, 0, 128, -222, 0, 0, 0, 256};
    rival.foot = 1000;  // the FOIL's leg: it stands on the floor with its root 1000 up
    // Both pacers share one aiName and 50 hit points, and they start 4000 apart on either side of
    // x = 0.
    FigrRecord pacer1 = plazaFigure(guardType, "PACER1", {-2000, 0, 0}, 50);
    pacer1.aiName = "patrol";
    FigrRecord pacer2 = plazaFigure(guardType, "PACER2", {2000, 0, 0}, 50);
    pacer2.aiName = "patrol";
    // FALLER's x and y of -7100 lie inside the -8000 to -6000 square of PADA, with its z of 1500
    // above the pad's 1024 top. RIDER at (-4096, 0, 0) lies inside the LIFT box named by LOADLEVEL
    // VAULT LIFT ARRIVE. SCARE2 is the figure SHOOTING fires at from NEST, and SHELL is the one
    // BLAST explodes.
    return LevelFileWriter()
        .version()
        .camera(north)
        .camera(south)
        .record("PHYS", physRecord("ROOM", {-8192, -8192, 0}, {8192, 8192, 4096}, 0))
        .record("PHYS", physRecord("BLOCK", {1024, 1024, 0}, {2048, 2048, 512}, 1, 0, "STONE"))
        .record("PHYS", physRecord("WALL", {6000, -8192, 0}, {6400, 8192, 4096}, 1, 0, "TILE"))
        .record("PHYS", physRecord("PADA", {-8000, -8000, 0}, {-6000, -6000, 1024}, 0))
        .record("PHYS", physRecord("PADB", {-8000, 6000, 0}, {-6000, 8000, 1024}, 0))
        .record("IMAG", imagRecord("LIFT", {-5120, -1024, 0}, {-3072, 1024, 2048}, false, ""))
        .record("IMAG", imagRecord("ALARM", {3000, -1000, 0}, {4000, 1000, 2048}, false, ""))
        .record("WAYP", waypRecord("ENTRY", {0, -4000, 1000}))
        .record("WAYP", waypRecord("POST1", {-2000, 2000, 0}))
        .record("WAYP", waypRecord("POST2", {2000, 3000, 0}))
        .record("WAYP", waypRecord("POST3", {2000, -1000, 0}))
        .record("WAYP", waypRecord("GUNSPOT", {-5000, 4000, 300}))
        .record("WAYP", waypRecord("TARGET", {5000, 4000, 300}))
        .record("WAYP", waypRecord("NEST", {-5000, -4000, 1024}))
        .record("WAYP", waypRecord("HOVER", {0, 6000, 1500}))
        .record("FIGR", figrRecord(rival))
        .record("FIGR", figrRecord(pacer1))
        .record("FIGR", figrRecord(pacer2))
        .record("FIGR", figrRecord(plazaFigure(guardType, "FALLER", {-7100, -7100, 1500}, 50)))
        .record("FIGR", figrRecord(plazaFigure(dummyType, "SCARE1", {4500, 4000, 0}, 40)))
        .record("FIGR", figrRecord(plazaFigure(dummyType, "SCARE2", {4500, -4000, 0}, 40)))
        .record("FIGR", figrRecord(plazaFigure(bombType, "SHELL", {0, 2500, 0}, 20)))
        .record("FIGR", figrRecord(plazaFigure(guardType, "RIDER", {-4096, 0, 0}, 50)))
        .record("FIGR", figrRecord(plazaFigure(sampleType, "IDOL", {-3000, -5000, 0}, 20)))
        .record("FIGR", figrRecord(plazaFigure(playerType, "THROWER", {-3000, 5000, 0}, 20)))
        .file();
}

// ARRIVE at the origin is the way point that TRIP's LOADLEVEL names. BACKLIFT is the trigger that
// HOMEWARD's LOADLEVEL names on the way back.
Bytes MiniGame::vaultLevel() {
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("HALL", {-8192, -8192, 0}, {8192, 8192, 4096}, 0))
        .record("IMAG", imagRecord("BACKLIFT", {-3000, -1024, 0}, {1024, 1024, 2048}, false, ""))
        .record("WAYP", waypRecord("ARRIVE", {0, 0, 0}))
        .file();
}

// On the first visit all eight processes start together. OPENING acts at once, and the others act
// after their first WAIT: SHOOTING 40, WORKS 100, HANDS 120, NOISES 150, VOLLEY 160, CONSOLE 600
// and TRIP 1500. TRIP loads VAULT, whose HOMEWARD loads PLAZA again after 30. PLAZA_LOAD then sees
// _VISITS at 2 and starts HOMECOMING, which after 1200 more loads ARENA.
std::string MiniGame::plazaText() {
    // Adjacent literals, with comments between them, form one string. _TURN ends as the angle to
    // the enemy before TURNTOENEMY 30 minus the angle after it. ~9 and ~8 take what
    // SETCURRENTFIGURE returns. In CONSOLE, JUMPON QUIT SHUTDOWN names the :SHUTDOWN label at the
    // end of the block. GEMSTONE and TOPAZ are the names CONSOLE gives its two KEY items, and
    // their blocks hold frames 3 and 5.
    return
        // The first visit starts the show; the second (back from the vault) its last part.
        "{ PLAZA_LOAD\n"
        "\t_VISITS = _VISITS + 1\n"
        "\tIF _VISITS == 1 THEN {\n"
        "\t\tPROCESS OPENING\n"
        "\t\tPROCESS SHOOTING\n"
        "\t\tPROCESS WORKS\n"
        "\t\tPROCESS HANDS\n"
        "\t\tPROCESS NOISES\n"
        "\t\tPROCESS CONSOLE\n"
        "\t\tPROCESS TRIP\n"
        "\t\tPROCESS VOLLEY\n"
        "\t}\n"
        "\tIF _VISITS == 2 THEN {\n"
        "\t\tPROCESS HOMECOMING\n"
        "\t}\n"
        "}\n"
        // The patrol: two walkers pace their routes, pushing past each other and the block.
        "{ PATROL_AI\n"
        "\tADDAVOIDANCEPOINT POST3 2\n"
        ":ROUND\n"
        "\tGO POST1 WALK\n"
        "\tGO POST2 WALK\n"
        "\tGO POST3 WALK\n"
        "\tJUMP ROUND\n"
        "}\n"
        // The player, its enemy and the cameras.
        "{ OPENING\n"
        "\t~9 = SETCURRENTFIGURE PLAYER\n"
        "\tDEFINEENEMY RIVAL\n"
        "\tLINKMETOCAMERAS PLAZA_N PLAZA_S\n"
        "\tCAMERAFOLLOW PLAYER\n"
        "\tCAMERA PLAZA_N\n"
        "\t_DIST = DISTFROMENEMY\n"
        "\t_ANGLE = ANGLEFROMENEMY\n"
        "\t_REACH = ATTACKRADIUS\n"
        "\t~8 = SETCURRENTFIGURE RIVAL\n"
        "\tCOMBATMODE ON\n"
        "\t_COMBAT = ISINCOMBATMODE\n"
        "\tDEFINEENEMY PLAYER\n"
        "\t_TURN = ANGLEFROMENEMY\n"
        "\tTURNTOENEMY 30\n"
        "\t_TURN = _TURN - ANGLEFROMENEMY\n"
        "\tCONFRONTENEMY\n"
        "\tSPARWITHPLAYER\n"
        "\tWAIT 150\n"
        "\tCAMERA PLAZA_S\n"
        "\tCAMERAAUTOACTIVATE PLAZA_N OFF\n"
        "\t_F = ISCURRENTCAMERA PLAZA_S\n"
        "\tWAIT 30\n"
        "\tCAMERAAUTOACTIVATE PLAZA_N ON\n"
        "\tCAMERA UNLOCK\n"
        "}\n"
        // Missiles: one into a target, one with a payload, one into the wall.
        "{ SHOOTING\n"
        "\tWAIT 40\n"
        "\t_SHOT = FIRE BOLT GUNSPOT TARGET 20\n"
        "\tWAIT 60\n"
        "\t~9 = SETCURRENTFIGURE THROWER\n"
        "\tCREATEITEM ROCK\n"
        "\tINDIVIDUALIZE CURITEM PEBBLE\n"
        "\t_SHOT = FIRE BOLT NEST SCARE2 20 CARRY CURITEM\n"
        "\tWAIT 60\n"
        "\t_SHOT = FIRE DART HOVER AT 27 23 4 20\n"
        "}\n"
        // A bolt from the player's arm (a process with no current item, which it would be fired
        // from), past the fallen RIVAL.
        "{ VOLLEY\n"
        "\tWAIT 160\n"
        "\t~9 = SETCURRENTFIGURE PLAYER\n"
        "\t_MADE = MAKEMISSILE BOLT ARM 10 2\n"
        "}\n"
        // Bodies: falling, teleporting, leaping, forms, textures, decals, poses and the explosion.
        "{ WORKS\n"
        "\tWAIT 100\n"
        "\t~9 = SETCURRENTFIGURE FALLER\n"
        "\t_F = ISGRAVITYON CURFIG\n"
        "\tTELEPORTALLONPHYS PADA PADB\n"
        "\tSETFLOOROFPHYS PADA 2\n"
        "\tGRAVITY CURFIG ON\n"
        "\tCOLLISIONS CURFIG ON\n"
        "\tBOUNCINESS CURFIG OFF\n"
        "\tSETVELOCITY CURFIG 1 2 3\n"
        "\t_F = VELOCITYX CURFIG + VELOCITYY CURFIG + VELOCITYZ CURFIG\n"
        "\tSTOPVELOCITY CURFIG\n"
        "\tLEAP CURFIG 45 50\n"
        "\tWAIT 30\n"
        "\tINVULNERABLE ON\n"
        "\t_F = ISINVULNERABLE\n"
        "\tINVULNERABLE OFF\n"
        "\tDAMAGE 5\n"
        "\tSETAI 3\n"
        "\t_F = ISAION\n"
        "\t_F = AMINEXTENT CURFIG ROOM\n"
        "\t_F = AMINTRIGGER CURFIG ALARM\n"
        "\t_F = DISTFROMEXTENT CURFIG ROOM\n"
        "\t_F = DISTFROMTRIGGER CURFIG ALARM\n"
        "\t_F = 2DDISTFROMCOORDS CURFIG 1 0\n"
        "\t_F = COORDX CURFIG + COORDY CURFIG + COORDZ CURFIG\n"
        "\t_F = COMPASS\n"
        "\t_F = HEADING CURFIG\n"
        "\t_F = ISHIDDEN\n"
        "\t_F = DISTFROMWAYPOINT CURFIG POST1\n"
        "\t_F = 2DDISTFROMWAYPOINT CURFIG POST1\n"
        "\t_F = ANGLEFROMWAYPOINT CURFIG POST1\n"
        "\t_F = AMINWAYPOINT CURFIG POST1\n"
        "\t_F = COUNTBITS 5 0 2\n"
        "\t_F = RANDOM 1 6\n"
        "\t_F = ISLEVEL PLAZA\n"
        "\t~9 = SETCURRENTFIGURE IDOL\n"
        "\tANIMATE CURFIG FlameLight INCREMENT 4\n"
        "\tAPPLY CURFIG DRAW STONE SCAR 1\n"
        "\tCHANGEMYFORM BEAST\n"
        "\t_F = ISMYFORM BEAST\n"
        "\tCHANGEMYFORM HERO\n"
        "\t_F = MOTIONEXISTS WALK\n"
        "\tMOTION WALK CONTINUE\n"
        "\t_F = ISMYMOTION WALK\n"
        "\tWAIT 10\n"
        "\tSTOPMOTION\n"
        "\tSNAPTOPOSE STAND 0\n"
        "\tTURN 90\n"
        "\tFACE PLAYER\n"
        "\tSETREFERENT IDOL\n"
        "\t~9 = SETCURRENTFIGURE RIDER\n"
        "\tGRABCRITTER IDOL ARM\n"
        "\tWAIT 10\n"
        "\tRELEASEFROMLIMB ARM\n"
        "\t~9 = SETCURRENTFIGURE PACER1\n"
        "\tDEFINEVIEWINGCAMS PLAZA_N\n"
        "\tADDVIEWINGCAMS PLAZA_S\n"
        "\tREMOVEAVOIDANCEPOINT POST3\n"
        "\tFINDFIRSTFIGURE\n"
        "\t_F = FINDNEXTFIGURE\n"
        "\tPROCESS BLAST\n"
        "\tWAIT 200\n"
        "\t~9 = SETCURRENTFIGURE PACER2\n"
        "\tAI OFF\n"
        "\tAI ON\n"
        "}\n"
        "{ BLAST\n"
        "\t~9 = SETCURRENTFIGURE SHELL\n"
        "\tFLOATATHEIGHT HOVER\n"
        "\t_FLOAT = COORDZ CURFIG\n"
        "\tEXPLODE\n"
        "}\n"
        // Items: carried, thrown to rest on the floor, stowed and done away with.
        "{ HANDS\n"
        "\tWAIT 120\n"
        "\t~9 = SETCURRENTFIGURE THROWER\n"
        "\tCREATEITEM ROCK\n"
        "\tPLACEITEM CARRY\n"
        "\t_F = ISCARRYING RTHAND ROCK\n"
        "\t_F = ISCARRYINGANYTHING ANYWHERE\n"
        "\tDEBUG \"carrying\" _F\n"
        "\tTHROWCURITEM 10 5\n"
        "\tWAIT 60\n"
        "\t_F = DISTFROMITEM\n"
        "\t_F = 2DDISTFROMITEM\n"
        "\tCREATEITEM SWORD\n"
        "\tPLACEITEM LTHAND\n"
        "\tFREEHAND LTHAND\n"
        "\t_F = SETCURRENTITEM SWORD\n"
        "\tKILLCURITEM\n"
        "\tADDLOGENTRY JOURNAL PLAZA\n"
        "\tREMOVELOGENTRY JOURNAL PLAZA\n"
        "\tINCVIRTUALSECONDS\n"
        "}\n"
        // Sound, music, captions, the palette and the show statements.
        "{ NOISES\n"
        "\tWAIT 150\n"
        "\t_H = SOUND _BOOM\n"
        "\tSETVOLUME _H 100\n"
        "\tSETPITCH _H 20\n"
        "\tADDTOPITCH _H 5\n"
        "\t_F = ISSOUNDPLAYING _BOOM\n"
        "\t_F = ISHANDLEPLAYING _H\n"
        "\t_F = GETSOUNDHANDLE _BOOM\n"
        "\t_F = MODIFYVOLUMEOVERTIME _H 50 10 0\n"
        "\t_F = MODIFYPITCHOVERTIME _H 100 40 4\n"
        "\tSTOPSOUND _H\n"
        "\t_A = AMBIENT _DRONE\n"
        "\tSTOPAMBIENT _A\n"
        "\t_F = GETROOMAMBIENT + GETCAMERAAMBIENT\n"
        "\tREPLACESOUND _BOOM _HISS\n"
        "\tREVERTSOUND _BOOM\n"
        "\tBANKINSFX\n"
        "\tSETSOUNDCACHE 1 2 3\n"
        "\tREVERTSOUNDCACHE\n"
        "\tMUSIC 1\n"
        "\tSTOPALLSOUNDS\n"
        "\tCHANGEPALETTE 10 0 0 5\n"
        "\tRUMBLE 3\n"
        "\tCAPTION \"Welcome\" 30\n"
        "\t_F = SUBTITLE _HISS 30\n"
        "\t_F = MINORSUBTITLE _HISS 30\n"
        "\t_F = FADE DOWN\n"
        "\t_F = FADE UP\n"
        "\tDEBUG \"noises\" _F\n"
        "\tDEBUGINFO\n"
        "\tMAKEFLATOBJECT PLAZA_N SPARK 100 50\n"
        "\tMAKEFLATOBJECT PLAZA_N SPARK HOVER\n"
        "\tSTARTFLIC COUNT\n"
        "\tSETFLICRATE 10\n"
        "\tFLICLOOP 1\n"
        "\t_F = RUNFLIC COUNT 0\n"
        "\t_F = PLAYFLIC COUNT\n"
        "\tSTOPFLIC\n"
        "\tFREEZE\n"
        "\tTHAW\n"
        "\tMENU\n"
        "\tUNMENU\n"
        "\tADDKEY 1\n"
        "\t_F = WASALTPRESSED\n"
        "\t_F = CREDITSSTATE\n"
        "\t_F = GETOPTDATA 1\n"
        "\tCAPTUREKEYBOARD\n"
        "\t_F = ISKEYBOARDCAPTURED\n"
        "\t_F = ISKEYPRESSED 57\n"
        "\tRELEASEKEYBOARD\n"
        "}\n"
        // The monitor screen: started, filled, driven by the host, read and stopped.
        "{ CONSOLE\n"
        "\tWAIT 600\n"
        "\t~9 = SETCURRENTFIGURE PLAYER\n"
        "\tCREATEITEM KEY\n"
        "\tPLACEITEM INVENTORY\n"
        "\tINDIVIDUALIZE CURITEM GEMSTONE\n"
        "\tCREATEITEM KEY\n"
        "\tPLACEITEM INVENTORY\n"
        "\tINDIVIDUALIZE CURITEM TOPAZ\n"
        "\tMON_START DESK\n"
        "\tMON_ENABLEINPUT 1\n"
        "\tJUMPON QUIT SHUTDOWN\n"
        "\tMON_DEFINELIST INVT ITEMS\n"
        "\tMON_MAKEINVENTORY INVT\n"
        "\tSET_PTR_MOVEMENT 2 3\n"
        "\tSET_PTR_PRESS_TIME 4 5 6\n"
        "\tADDENTRY INVT A\n"
        "\tREMOVEENTRY INVT A\n"
        "\t_F = ISMONITORRUNNING\n"
        "\tWAIT 40\n"
        "\t_IDX = MON_LISTGETINDEX INVT\n"
        "\t_FRAME = MON_INVITEMFRAME INVT\n"
        "\tDEBUG \"console\" _IDX _FRAME\n"
        "\tMON_STOP\n"
        "\t_F = ISPLAYERSMOTION STAND\n"
        ":SHUTDOWN\n"
        "}\n"
        // The trip: the lift carries the rider to the vault, whose own script sends it back.
        "{ TRIP\n"
        "\tWAIT 1500\n"
        "\tLOADLEVEL VAULT LIFT ARRIVE\n"
        "}\n"
        "{ HOMECOMING\n"
        "\tWAIT 1200\n"
        "\t~9 = SETCURRENTFIGURE SCARE1\n"
        "\tKILL SCARE1\n"
        "\tEXIT\n"
        "\tLOADLEVEL ARENA\n"
        "}\n"
        "{ FOIL_WOUNDS\n\tDEBUG \"WOUNDS\" CURFIG.~0\n}\n"
        "{ FOIL_DEATH\n\tDEBUG \"DEATH\" CURFIG.~0\n\tMOTION DIE\n}\n"
        "{ BOLT_HIT_SCARE2\n\tCURFIG.~8 = CURFIG.~8 + 1\n}\n"
        "{ GEMSTONE\n< MONITOR ART FRAME 3 >\n}\n"
        "{ TOPAZ\n< MONITOR ART FRAME 5 >\n}\n";
}

std::string MiniGame::vaultText() {
    // HOMEWARD waits 30 and then loads PLAZA through BACKLIFT at ENTRY, the same way point at
    // which GAME first loads PLAZA.
    return "{ VAULT_LOAD\n"
           "\tPROCESS HOMEWARD\n"
           "}\n"
           "{ HOMEWARD\n"
           "\tWAIT 30\n"
           "\tLOADLEVEL PLAZA BACKLIFT ENTRY\n"
           "}\n";
}

// Appends to the game's existing levels, variables, scripts and level lists rather than replacing
// them.
void MiniGame::addHeadless() {
    levels[plaza] = plazaLevel();
    levels[vault] = vaultLevel();
    // Every variable that the plaza text assigns is declared here, each starting at "0". Because
    // _VISITS starts at 0, the first PLAZA_LOAD sees 1.
    scripts->defs.variables.insert(scripts->defs.variables.end(),
                                   {{"_VISITS", "0"}, {"_DIST", "0"}, {"_ANGLE", "0"}, {"_REACH", "0"},
                                    {"_COMBAT", "0"}, {"_SHOT", "0"}, {"_F", "0"}, {"_H", "0"}, {"_A", "0"},
                                    {"_IDX", "0"}, {"_FRAME", "0"}, {"_QUIT", "0"}, {"_TURN", "0"},
                                    {"_FLOAT", "0"}, {"_MADE", "0"}});
    scripts->scripts.emplace_back("PLAZA.SCP", plazaText());
    scripts->scripts.emplace_back("VAULT.SCP", vaultText());
    scripts->levels.push_back({plaza,
                               {"GAME.SCR", "FIGURES.scr", "EVENTS.scr", "ITEMS.scr", "MISSILES.scr", "CORRIDOR.scr",
                                "COMBAT.scr", "PLAZA.scr"}});
    // VAULT's list leaves out ITEMS, MISSILES, CORRIDOR and COMBAT; its text uses only PROCESS,
    // WAIT and LOADLEVEL.
    scripts->levels.push_back({vault, {"GAME.SCR", "FIGURES.scr", "EVENTS.scr", "VAULT.scr"}});
}

MiniGame MiniGame::headless() {
    // buildHeadless runs once, on the first call, because C++ initializes a function-local static
    // only once even with concurrent callers. Each call then returns a copy of that game.
    static const MiniGame built = buildHeadless();
    return built;
}

MiniGame MiniGame::buildHeadless() {
    MiniGame game = standard();
    // The types, their figure blocks and the room join only here, so that the tests that count
    // the standard game's types, extents, textures and rooms stay as they are.
    game.figureTypes.push_back(champFigureType());
    // FOIL is the fencer under another name, and BOMB comes from shrapnelFigureType. The figure
    // blocks appended next give CHAMP and FOIL speed, extent, radius, material and 100 hit points,
    // give FOIL armour values as well, and give BOMB only an extent.
    game.figureTypes.push_back(fencerAs(foilType));
    game.figureTypes.push_back(shrapnelFigureType(bombType, 24));
    *game.figures += "{ CHAMP\n"
                     "< MY_SPEED = 512 >\n"
                     "< EXTENT = 25 25 90 >\n"
                     "< PERSONAL_RADIUS = 1 >\n"
                     "< MATERIAL = \"metal\" >\n"
                     "< AUTO_TURN_SPEED = 1 >\n"
                     "< MAX HPS = 100 >\n"
                     "}\n"
                     "{ FOIL\n"
                     "< MY_SPEED = 512 >\n"
                     "< EXTENT = 25 25 90 >\n"
                     "< PERSONAL_RADIUS = 1 >\n"
                     "< MATERIAL = \"metal\" >\n"
                     "< IMPACT_ARMOR = 0 >\n"
                     "< ENERGY_ARMOR = 5 >\n"
                     "< MAX HPS = 100 >\n"
                     "}\n"
                     "{ BOMB\n< EXTENT = 25 25 90 >\n}\n";
    // Only PLAZA_N gets a sprite room; PLAZA_S gets none here.
    game.rooms["PLAZA_N"] = plazaRoom();
    // Replaces the whole text of every script file named GAME.SCP; if there is none, nothing
    // changes. The new GAME creates the CHAMP figure as the player, switches on its gravity and
    // collisions, and loads PLAZA at ENTRY. ARENA_LOAD is the block reached after HOMECOMING's
    // LOADLEVEL ARENA.
    for (auto& [file, text] : game.scripts->scripts)
        if (file == "GAME.SCP")
            text = "{ GAME\n\tCREATEFIGURE CHAMP CHAMPION PLAYER\n\tGRAVITY CURFIG ON\n\tCOLLISIONS CURFIG ON\n"
                   "\tLOADLEVEL PLAZA ENTRY\n}\n"
                   // The end of the run: the player's life is forfeit and the menu asks for a reload.
                   "{ ARENA_LOAD\n\tWAIT 60\n\tFORCERELOAD\n}\n";
    return game;
}

}  // namespace quarvane::testing
