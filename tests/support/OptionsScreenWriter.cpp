/*
 * Produces the options menu's test files: a monitor screen built from a list of element specs, the
 * menu's string script, and the credits text. screenFile fills one vector through a small button
 * helper and fixed loops. It then passes that vector, with the MonitorShowcase palette and the
 * value 130, to monitorScreenFile. The two text functions return fixed strings with CR LF line
 * ends. The three functions share no state.
 */
#include "support/OptionsScreenWriter.h"

#include <array>
#include <utility>
#include <vector>

#include "support/MonitorScreenWriter.h"
#include "support/MonitorShowcase.h"

namespace quarvane::testing {

Bytes OptionsScreenWriter::screenFile() {
    using Style = std::pair<std::array<std::uint8_t, 5>, std::uint8_t>;
    // Every labelled element shares this one pair of five colour indices and a font number.
    const Style labelStyle{{228, 229, 230, 231, 232}, 0};
    // The panel goes first in the list, ahead of every button.
    std::vector<MonitorElementSpec> elements{{.name = "FRMA", .x = 40, .y = 20, .width = 240, .height = 170, .fill = 140}};
    // The lambda captures elements by reference, so each call appends to the same list. A labelled
    // button adds a second element over the same box, named from the first three letters plus L:
    // EXTX gets EXTL.
    const auto button = [&](const std::string& name, int x, int y, int width, bool labelled) {
        elements.push_back({.name = name, .x = x, .y = y, .width = width, .height = 14, .fill = 36, .frames = 5, .step = 4});
        if (labelled)
            elements.push_back({.name = name.substr(0, 3) + "L", .x = x, .y = y, .width = width, .height = 14, .fill = 36,
                                .style = labelStyle});
    };
    // The main page has seven buttons 20 apart starting at y 34, so the last one, RETX, sits at y
    // 154.
    int y = 34;
    for (const char* name : {"EXTX", "CRDX", "LODX", "AUDX", "GMAX", "SAVX", "RETX"}) {
        button(name, 110, y, 100, true);
        y += 20;
    }
    // The slot page has three buttons 65 apart, at x 70, 135 and 200.
    int x = 70;
    for (const char* name : {"LOKX", "LCAX", "LNWX"}) {
        button(name, x, 150, 50, true);
        x += 65;
    }
    button("YESX", 90, 110, 60, true);
    button("NOOX", 170, 110, 60, true);
    button("SFXX", 60, 40, 60, true);
    button("MSCX", 60, 62, 60, true);
    button("AOKX", 90, 150, 60, true);
    button("ACAX", 170, 150, 60, true);
    // The difficulty page reuses y from 50, giving 50, 75 and 100.
    y = 50;
    for (const char* name : {"EZYX", "MEDX", "HRDX"}) {
        button(name, 110, y, 100, true);
        y += 25;
    }
    // Small unlabelled buttons with explicit positions, keeping each name and its coordinates
    // together in one tuple.
    for (const auto& [name, bx, by] : std::vector<std::tuple<std::string, int, int>>{
             {"SFMX", 128, 40}, {"SFPX", 230, 40}, {"MSMX", 128, 62}, {"MSPX", 230, 62},
             {"SBTX", 60, 84}, {"GMMX", 128, 100}, {"GMPX", 230, 100}})
        elements.push_back({.name = name, .x = bx, .y = by, .width = 14, .height = 14, .fill = 36, .frames = 5, .step = 4});
    elements.push_back({.name = "LLFX", .x = 60, .y = 120, .width = 16, .height = 12, .fill = 100});
    elements.push_back({.name = "LRTX", .x = 244, .y = 120, .width = 16, .height = 12, .fill = 100});
    // Slots fill a 3 x 3 grid row by row. Slot 5 is column 1, row 1, so it sits at (140, 66); slot
    // 9 sits at (190, 92).
    for (int slot = 1; slot <= 9; ++slot)
        elements.push_back({.name = "SE" + std::to_string(slot) + "X", .x = 90 + 50 * ((slot - 1) % 3),
                            .y = 40 + 26 * ((slot - 1) / 3), .width = 40, .height = 20, .fill = 70});
    elements.push_back({.name = "SELG", .x = 60, .y = 40, .width = 8, .height = 8, .fill = 160, .frames = 15, .step = 2});
    elements.push_back({.name = "QSTY", .x = 60, .y = 40, .width = 200, .height = 50, .fill = 110});
    elements.push_back({.name = "QSTL", .x = 60, .y = 40, .width = 200, .height = 50, .fill = 110, .style = labelStyle});
    // The ternary maps 40 to 62 and anything else to 100. The gauges therefore land at y 40, 62
    // and 100, level with the SFMX, MSMX and GMMX rows.
    y = 40;
    for (const char* name : {"SFXQ", "MSCQ", "GMAQ"}) {
        elements.push_back({.name = name, .x = 146, .y = y, .width = 80, .height = 14, .fill = 192, .frames = 11, .step = 2});
        y = y == 40 ? 62 : 100;
    }
    return monitorScreenFile("OPTS", MonitorShowcase::palette(), 130, elements);
}

std::string OptionsScreenWriter::pimmText() {
    // Each line holds one key and one quoted value. Within the value, the /E, /G and /F prefixes
    // mark the language parts, and OKSTR is a bare padded value.
    return "// Menu strings\r\n"
           "< EXITSTR = \"/EExit /GEnde /FQuitter\" >\r\n"
           "< CREDITSSTR = \"/ECredits /GMitwirkende /FGenerique\" >\r\n"
           "< LOADSTR = \"/ELoad /GLaden /FCharger\" >\r\n"
           "< AUDIOSTR = \"/EAudio /GTon /FSon\" >\r\n"
           "< GAMMACORRECTIONSTR = \"/EGamma /GHelligkeit\" >\r\n"
           "< SAVESTR = \"/ESave /GSpeichern /FSauver\" >\r\n"
           "< GAMESTR = \"/EGame /GSpiel /FJeu\" >\r\n"
           "< SFXSTR = \"/ESound /GEffekte\" >\r\n"
           "< MUSICSTR = \"/EMusic /GMusik /FMusique\" >\r\n"
           "< OKSTR = \"  OK  \" >\r\n"
           "< CANCELSTR = \"/ECancel /GAbbruch /FAnnuler\" >\r\n"
           "< NEWSTR = \"/ENew /GNeu /FNouveau\" >\r\n"
           "< YESSTR = \"/EYes /GJa /FOui\" >\r\n"
           "< NOSTR = \"/ENo /GNein /FNon\" >\r\n"
           "< LEVELEASYSTR = \"/EEasy /GLeicht\" >\r\n"
           "< LEVELMEDSTR = \"/EMedium /GMittel\" >\r\n"
           "< LEVELHARDSTR = \"/EHard /GSchwer\" >\r\n"
           "< QEXITTODOSSTR = \"/EQuit the game? /GSpiel beenden?\" >\r\n"
           "< QRETURNTOGAMESTR = \"/EBack to the game? /GZum Spiel?\" >\r\n"
           "< QLOADGAMESTR = \"/ELoad this game? /GDieses Spiel laden?\" >\r\n"
           "< QNEWGAMESTR = \"/EStart a new game? /GNeues Spiel?\" >\r\n"
           "< QSAVEGAMESTR = \"/ESave here? /GHier speichern?\" >\r\n"
           "< QSAVEOVERSTR = \"/EOverwrite this save? /GUeberschreiben?\" >\r\n";
}

std::string OptionsScreenWriter::creditsText() {
    // Heading lines begin with byte 0x02. The title comes first, followed by a blank line.
    std::string text = "\x02QUARVANE\r\n\r\n";
    // Each section is a heading and its lines. A tab separates a line's two columns; the last
    // Thanks line starts with a tab, leaving its first column empty.
    const std::pair<const char*, std::vector<const char*>> sections[] = {
        {"Engine", {"Code\tA. Writer", "Tests\tB. Checker", "Build\tC. Maker", "Tools\tD. Smith", "Ports\tE. Rover"}},
        {"Pictures", {"Rooms\tF. Painter", "Figures\tG. Carver", "Screens\tH. Framer", "Fonts\tI. Letter"}},
        {"Sound", {"Music\tJ. Composer", "Effects\tK. Foley", "Voices\tL. Speaker"}},
        {"Support", {"Office\tM. Keeper", "Help\tN. Patience", "Web\tO. Weaver", "Press\tP. Herald"}},
        {"Thanks", {"Everyone who played", "\tand\twrote back"}},
    };
    // Each section ends with a blank line, so the whole text ends in two CR LF pairs.
    for (const auto& [heading, lines] : sections) {
        text += std::string("\x02") + heading + "\r\n";
        for (const char* line : lines) text += std::string(line) + "\r\n";
        text += "\r\n";
    }
    return text;
}

}  // namespace quarvane::testing
