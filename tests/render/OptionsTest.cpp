// The options menu: building it, opening its pages, control names, Escape and the right button,
// the pointer with its presses, focus and highlight, and the menu strings.
#include <gtest/gtest.h>

#include "render/OptionsFixture.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::MiniGameFolder;
using testing::OptionsFixture;

TEST(Options, BuildingNeedsTheScreenAndTheStringsButNotTheFont) {
    const auto settings = std::make_shared<Settings>(70, 60, 40, false, std::nullopt, "G");
    const auto build = [&](const MiniGameFolder& folder) {
        return Options::make(folder.game(), 7, settings, nullptr, nullptr, nullptr);
    };
    MiniGame noScreen = MiniGame::standard();
    noScreen.monitors.erase("OPTS");
    const MiniGameFolder screenless(noScreen);
    EXPECT_EQ(testing::errorOf([&] { build(screenless); }),
              "MONITORS/OPTS.CAM not found in " + displayPath(screenless.game().url()));
    MiniGame noStrings = MiniGame::standard();
    noStrings.optionStrings.reset();
    const MiniGameFolder stringless(noStrings);
    EXPECT_EQ(testing::errorOf([&] { build(stringless); }),
              "SCRIPT/PIMM.SCP not found in " + displayPath(stringless.game().url()));

    for (const std::optional<Bytes>& font : {std::optional<Bytes>(), std::optional(Bytes{1, 2, 3})}) {
        MiniGame game = MiniGame::standard();
        game.font = font;
        const MiniGameFolder folder(game);
        const std::shared_ptr<Options> menu = build(folder);
        EXPECT_FALSE(menu->creditsFont.has_value());
        EXPECT_EQ(menu->strings.at("EXITSTR"), "Ende");
    }

    const MiniGameFolder folder;
    const std::shared_ptr<Options> menu = build(folder);
    EXPECT_TRUE(menu->closed);
    EXPECT_EQ(menu->language, "G");
    EXPECT_EQ(menu->monitor.language(), "G");
    EXPECT_EQ(menu->monitor.translucentKinds, (std::set<char>{'X'}));
    EXPECT_EQ(menu->difficultyChoice, 2);
    EXPECT_EQ((std::array<std::int64_t, 5>{menu->sfx, menu->music, menu->gamma, menu->saved.first, menu->saved.second}),
              (std::array<std::int64_t, 5>{70, 60, 40, 70, 60}));
    EXPECT_FALSE(menu->subtitles);
    EXPECT_EQ(menu->strings.at("EXITSTR"), "Ende");
    EXPECT_EQ(menu->strings.at("OKSTR"), "OK");
    ASSERT_TRUE(menu->creditsFont.has_value());
    // The credits come from the German texts, which have none.
    EXPECT_TRUE(menu->creditsLines.empty());
    EXPECT_EQ(Options::make(folder.game(), -4, std::make_shared<Settings>(70, 60, 40, false, std::nullopt, "E"),
                            nullptr, nullptr, nullptr)
                  ->creditsLines.size(),
              24u);
    EXPECT_TRUE(menu->monitor.pressAction && menu->monitor.releaseAction && menu->monitor.buttonsProvider &&
                menu->monitor.hoverOverride);

    // The hooks hold the menu weakly: once it is gone they do nothing.
    std::shared_ptr<Options> gone = build(folder);
    gone->open(Options::defaultFlag);
    const struct {
        std::function<bool()> press, release;
        std::function<std::vector<std::string>()> buttons;
        std::function<void()> hover;
    } hooks{gone->monitor.pressAction, gone->monitor.releaseAction, gone->monitor.buttonsProvider,
            gone->monitor.hoverOverride};
    EXPECT_FALSE(hooks.buttons().empty());
    gone.reset();
    EXPECT_FALSE(hooks.press());
    EXPECT_FALSE(hooks.release());
    EXPECT_TRUE(hooks.buttons().empty());
    hooks.hover();
}

TEST(Options, OpenShowsThePageOfTheFlags) {
    OptionsFixture f;
    Options& menu = *f.menu;
    int creditsPages = 0;
    menu.onCreditsPage = [&] { ++creditsPages; };
    const std::pair<std::int64_t, const char*> table[] = {
        {1, "main"},       {1 | 4, "main"},         {4, "load"},          {4 | 8, "load"},          {8, "save"},
        {16, "credits"},   {16 | 32, "credits"},    {32, "audio"},        {64, "difficulty"},       {128, "difficulty"},
        {256, "difficulty"}, {512, "difficulty"},   {512 | 1024, "difficulty"}, {1024, "confirm"}, {0, "main"},
        {2, "main"},       {2048, "main"},
    };
    for (const auto& [flags, page] : table) {
        menu.closed = true;
        menu.resumed = true;
        menu.lastAction = "old";
        EXPECT_EQ(menu.open(flags), std::nullopt);
        EXPECT_EQ(menu.screen, page) << flags;
        EXPECT_EQ(menu.flags, flags);
        EXPECT_FALSE(menu.closed || menu.resumed || menu.lastAction);
        EXPECT_EQ(menu.creditsMode, (flags & 16) != 0) << flags;
    }
    EXPECT_EQ(creditsPages, 2);  // only the credits page runs the hook
    menu.open(Options::exit);
    EXPECT_EQ(menu.confirmAction, "exit");
    EXPECT_EQ(f.element("QSTL").text, "Quit the game?");
}

TEST(Options, ControlNamesAliasesAndSlotElements) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.open(Options::audio);
    EXPECT_EQ(menu.activate("sfpx_button"), "audio:80,60");
    EXPECT_EQ(menu.lastAction, "audio:80,60");
    EXPECT_EQ(menu.activate("MUSIC-_button"), "audio:80,50");
    EXPECT_EQ(menu.activate("DETX"), std::nullopt);  // no page knows DETAIL
    EXPECT_EQ(menu.lastAction, std::nullopt);

    menu.open(Options::load);
    const std::pair<const char*, std::int64_t> names[] = {
        {"SE7X", 7}, {"se2x_BUTTON", 2}, {"SE7Y", 2}, {"SEAX", 2}, {"SE77X", 2}, {"SLOT9", 9}, {"SLOT0", 9}, {"SLOT10", 9},
        {"SLOT", 9}, {"SLOT+1", 9}, {"SLOT05", 5},
    };
    for (const auto& [name, slot] : names) {
        EXPECT_EQ(menu.activate(name), std::nullopt);
        EXPECT_EQ(menu.slot, slot) << name;
        EXPECT_EQ(f.frame("SELG"), slot) << name;
    }

    // A closed menu, or one without a page, runs nothing.
    menu.closed = true;
    EXPECT_EQ(menu.activate("LLFX"), std::nullopt);
    menu.closed = false;
    menu.screen.reset();
    EXPECT_EQ(menu.activate("LLFX"), std::nullopt);
    EXPECT_EQ(menu.slot, 5);
}

TEST(Options, EscapeAndTheRightButton) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.open(Options::defaultFlag);
    EXPECT_EQ(menu.key("Space"), std::nullopt);
    EXPECT_FALSE(menu.closed);
    menu.monitor.inputEnabled = false;
    EXPECT_EQ(menu.key("ESCAPE"), std::nullopt);
    EXPECT_EQ(menu.rightClick(), std::nullopt);
    EXPECT_FALSE(menu.closed);
    menu.monitor.inputEnabled = true;
    EXPECT_EQ(menu.key("escape"), "return");
    EXPECT_TRUE(menu.closed);
    EXPECT_FALSE(menu.escaping);
    EXPECT_EQ(menu.rightClick(), std::nullopt);  // closed

    menu.open(Options::defaultFlag);
    EXPECT_EQ(menu.rightClick(), "return");
    EXPECT_TRUE(menu.closed);

    // A game that must be reloaded: Escape goes between the main page and the exit question.
    menu.open(Options::mustReload);
    EXPECT_EQ(menu.key("ESCAPE"), std::nullopt);
    EXPECT_EQ(menu.screen, "confirm");
    EXPECT_EQ(menu.confirmAction, "exit");
    EXPECT_EQ(menu.key("ESCAPE"), std::nullopt);
    EXPECT_EQ(menu.screen, "main");
    EXPECT_FALSE(menu.closed);
    // The right button has no such rule: RETURN is disabled there, so it does nothing on the main page.
    EXPECT_EQ(menu.rightClick(), std::nullopt);
    EXPECT_FALSE(menu.closed);

    // On a sub-page of the main page Escape cancels and closes at once.
    menu.open(Options::defaultFlag);
    menu.activate("LODX");
    EXPECT_EQ(menu.key("ESCAPE"), "cancel");
    EXPECT_TRUE(menu.closed);
}

TEST(Options, PointerPressAndReleaseOverTheSameControl) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.open(Options::defaultFlag);
    EXPECT_EQ(menu.pointerMove(400, 5), std::nullopt);
    EXPECT_EQ(menu.monitor.pointer, (ScreenPoint{319, 14}));
    EXPECT_TRUE(menu.monitor.mouseMoved);

    f.pointAt("LODX");
    EXPECT_EQ(menu.hovered, "LODX");
    EXPECT_TRUE(menu.mouseDown());
    EXPECT_EQ(menu.pressedControl, "LODX");
    f.pointAt("CRDX");
    menu.mouseUp();
    EXPECT_EQ(menu.pressedControl, std::nullopt);
    EXPECT_EQ(menu.screen, "main");  // released elsewhere: nothing

    // Outside every control the press is not taken.
    menu.pointerMove(20, 190);
    EXPECT_FALSE(menu.mouseDown());
    menu.mouseUp();

    f.pointAt("RETX");
    EXPECT_TRUE(menu.mouseDown());
    menu.mouseUp();
    EXPECT_TRUE(menu.closed);
    EXPECT_EQ(menu.update(), (std::vector<std::string>{"return"}));
    EXPECT_TRUE(menu.update().empty());

    // A press on a control that only changes the page queues nothing; a pointer move during a
    // press animation is ignored.
    menu.open(Options::defaultFlag);
    f.pointAt("LODX");
    menu.mouseDown();
    menu.mouseUp();
    EXPECT_EQ(menu.screen, "load");
    EXPECT_TRUE(menu.update().empty());
    menu.monitor.pointerState = 1;
    const ScreenPoint before = menu.monitor.pointer;
    menu.pointerMove(5, 5);
    EXPECT_EQ(menu.monitor.pointer, before);

    // A click (replays) activates the control under the point.
    menu.monitor.pointerState = 0;
    menu.open(Options::defaultFlag);
    EXPECT_EQ(menu.click(5, 100), std::nullopt);
    EXPECT_EQ(menu.click(160, 160), "return");
}

TEST(Options, InitialFocusHighlightAndToggles) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.open(Options::defaultFlag);
    // The first button takes the focus look, and the pointer jumps to it.
    EXPECT_EQ(menu.monitor.focus, "EXTX");
    EXPECT_EQ(f.frame("EXTX"), 2);
    EXPECT_EQ(menu.monitor.pointer, (ScreenPoint{160, 41}));
    EXPECT_EQ(menu.monitor.mouseWarp, (ScreenPoint{160, 41}));
    EXPECT_EQ(f.element("EXTL").text, "Exit");
    EXPECT_EQ(f.element("EXTL").state, MonitorScreen::State::highlight);

    // Hovering highlights; leaving every control keeps the focus without its highlight.
    f.pointAt("AUDX");
    EXPECT_EQ(menu.hovered, "AUDX");
    EXPECT_EQ(menu.monitor.focus, "AUDX");
    EXPECT_EQ(f.frame("AUDX"), 2);
    EXPECT_EQ(f.frame("EXTX"), 1);
    EXPECT_EQ(menu.pointerMove(20, 190), std::nullopt);
    EXPECT_EQ(menu.monitor.focus, "AUDX");
    EXPECT_EQ(f.frame("AUDX"), 1);

    // Once the mouse has moved, a page opened again makes no jump.
    menu.monitor.mouseWarp.reset();
    menu.open(Options::defaultFlag);
    EXPECT_EQ(f.frame("EXTX"), 1);
    EXPECT_EQ(menu.monitor.pointer, (ScreenPoint{20, 190}));
    EXPECT_EQ(menu.monitor.mouseWarp, std::nullopt);

    // Keyboard focus moves through the page's active controls.
    menu.monitor.focus = "RETX";
    EXPECT_EQ(menu.monitor.buttonsProvider(),
              (std::vector<std::string>{"EXTX", "CRDX", "LODX", "SAVX", "AUDX", "GMAX", "RETX"}));
    menu.monitor.keyEvent(MonitorScreen::keyTab, std::nullopt, false);
    EXPECT_EQ(menu.monitor.focus, "EXTX");

    // A toggle that is on shows as selected, and highlighted as selected and highlighted.
    menu.open(Options::audio);
    EXPECT_EQ(f.frame("SFXX"), 3);
    EXPECT_EQ(f.frame("SBTX"), 1);  // subtitles off
    f.pointAt("SFXX");
    EXPECT_EQ(f.frame("SFXX"), 4);
    f.pointAt("SBTX");
    EXPECT_EQ(f.frame("SFXX"), 3);
    EXPECT_EQ(f.frame("SBTX"), 2);
    EXPECT_EQ(menu.activate("SBTX"), std::nullopt);
    EXPECT_TRUE(menu.subtitles);
    EXPECT_EQ(f.frame("SBTX"), 4);  // drawn again under the pointer
    // A disabled control is never highlighted.
    menu.open(Options::mustReload);
    f.pointAt("SAVX");
    EXPECT_EQ(f.frame("SAVX"), 5);
}

TEST(Options, MenuStrings) {
    const std::string text =
        "< EXITSTR = \"/EExit /GEnde \" >\n"
        "<PLAIN=\"  whole\tvalue \">\n"
        "<\tSPACED \r\n = \n \"/Xfirst/second\">\n"
        "< FRENCH = \"/EEnglish only/\" >\n"
        "< EMPTY = \"\" > < ONLYG = \"/GDeutsch\" >\n"
        "< NOQUOTE = value > <= \"x\"> < TWO WORDS = \"x\" > <Wort\xe4 = \"x\">\n"
        "<LATIN = \"/Ecaf\xe9/Gk\xe4se\">\n"
        "<EXITSTR = \"/ELater wins\">\n"
        "<OPEN = \"never closed";
    const Bytes bytes(text.begin(), text.end());
    const std::map<std::string, std::string> german = Options::pimmStrings(bytes, "G");
    const std::map<std::string, std::string> french = Options::pimmStrings(bytes, "F");
    EXPECT_EQ(german, (std::map<std::string, std::string>{{"EXITSTR", "Later wins"},
                                                           {"PLAIN", "whole\tvalue"},
                                                           {"SPACED", "first"},
                                                           {"FRENCH", "English only"},
                                                           {"EMPTY", ""},
                                                           {"ONLYG", "Deutsch"},
                                                           {"LATIN", "k\u00e4se"}}));
    EXPECT_EQ(french.at("LATIN"), "caf\u00e9");
    EXPECT_EQ(french.at("ONLYG"), "Deutsch");  // a value beginning with '/' loses two characters
    EXPECT_EQ(Options::pimmStrings(Bytes(text.begin(), text.begin() + 40), "G").at("EXITSTR"), "Ende");

    // A long value and many unclosed openings are scanned without trouble.
    std::string big = "<K=\"" + std::string(1 << 20, 'v') + "\">";
    for (int i = 0; i < 20000; ++i) big += "< K";
    EXPECT_EQ(Options::pimmStrings(Bytes(big.begin(), big.end()), "E").at("K").size(), std::size_t{1} << 20);
}

}  // namespace
}  // namespace quarvane
