// The core's folders form layers, drawn in src/core/README.md: every include points down them.
// The order is read from that README, so the picture a maintainer reads is the one checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Folders and includes are judged relative to this directory; a fault names its file from two
// levels up, so as src/core/....
const fs::path core = fs::path(QUARVANE_SOURCE_DIR) / "src" / "core";

// The level of every folder the README places: a line of its layer list that starts with
// folders ("2. script/ and game/: ...", "   hires/ (...)") names the folders of one level, in
// the words before its first ':' or '('.
std::map<std::string, int> levelsFromReadme(const std::string& readme) {
    std::map<std::string, int> levels;
    // A line starts a level only when, after optional "N. " numbering, its first text is a
    // lowercase word and '/'; so "3. The machinery" and wrapped lines such as "   settings." start
    // none.
    const std::regex levelLine(R"(^\s*(\d+\.\s+)?[a-z]+/)");
    const std::regex folder(R"(([a-z]+)/)");
    std::istringstream in(readme);
    int level = 0;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, levelLine)) continue;
        // With neither ':' nor '(' the whole line is searched; otherwise folders named after it,
        // such as "a mention of world/", get no level.
        const std::string head = line.substr(0, line.find_first_of(":("));
        // Levels count matching lines, not the README's own numbers.
        ++level;
        // emplace keeps a folder's first level if a later line names it again.
        for (std::sregex_iterator it(head.begin(), head.end(), folder), end; it != end; ++it)
            levels.emplace((*it)[1].str(), level);
    }
    return levels;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CoreLayers, EveryIncludePointsDownTheLayersTheReadmeDraws) {
    const std::map<std::string, int> levels = levelsFromReadme(contents(core / "README.md"));
    // Fewer than two levels means the list was not found, and no include could be judged.
    ASSERT_GE(levels.size(), 2u) << "no layer list found in src/core/README.md";

    std::vector<std::string> faults;
    // Every direct subfolder must be placed, so a new folder fails here until the README names it.
    for (const auto& entry : fs::directory_iterator(core)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (!levels.contains(name)) faults.push_back("src/core/" + name + "/ has no layer in src/core/README.md");
    }
    // Only quoted includes starting with a lowercase folder and '/' are judged; angle-bracket
    // includes and bare file names pass.
    const std::regex include(R"(^\s*#\s*include\s*"([a-z]+)/)");
    for (const auto& entry : fs::recursive_directory_iterator(core)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        // The first path part under core is the file's folder; files directly in core, or in
        // unplaced folders already reported above, are skipped.
        const std::string from = fs::relative(entry.path(), core).begin()->string();
        const auto own = levels.find(from);
        if (own == levels.end()) continue;
        std::istringstream lines(contents(entry.path()));
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            if (line.find('#') == std::string::npos) continue;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string to = m[1].str();
            const auto target = levels.find(to);
            // Includes within one folder, or of folders the README does not place, are allowed.
            if (to == from || target == levels.end()) continue;
            // Equal levels fault too: script/ may not include game/, both being level 2.
            if (target->second >= own->second)
                faults.push_back(fs::relative(entry.path(), core.parent_path().parent_path()).string() + ":" +
                                 std::to_string(number) + " includes " + to + "/, which is not below " + from + "/");
        }
    }
    // All faults go into one failure message rather than stopping at the first.
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST(CoreLayers, TheReadmesLayerListIsReadAsItIsDrawn) {
    const std::string readme =
        "Every include points down these layers.\n"
        "1. formats/: the formats, and a mention of world/ that is not a layer.\n"
        "2. script/ and game/: the language; the\n"
        "   settings.\n"
        "3. The machinery, in steps:\n"
        "   save/ and audio/ (save files;\n"
        "   sound)\n"
        "   hires/ (above save/ for its writes);\n"
        "4. world/: the World.\n";
    // world/ is 5, not 4: "3. The machinery" adds no level, while the save/ and hires/ lines add
    // one each.
    const std::map<std::string, int> expected{{"formats", 1}, {"script", 2}, {"game", 2}, {"save", 3},
                                              {"audio", 3},   {"hires", 4},  {"world", 5}};
    EXPECT_EQ(levelsFromReadme(readme), expected);
}

}  // namespace
