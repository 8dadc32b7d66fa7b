// make_fuzz_seeds <folder>: writes every registered fuzz target's seeds to <folder>/<target>/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "Seeds.h"

namespace quarvane::seeds {
namespace {
// A function-local static is constructed on first use, so add() calls made while other files'
// statics are initialised find the map ready whatever the initialisation order.
std::map<std::string, std::vector<SeedMaker>>& registry() {
    static std::map<std::string, std::vector<SeedMaker>> makers;
    return makers;
}
}  // namespace

// Makers append, so one target may register several; returning 0 lets the call initialise a
// namespace-scope int.
int add(const std::string& target, SeedMaker maker) {
    registry()[target].push_back(std::move(maker));
    return 0;
}

}  // namespace quarvane::seeds

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // An option-looking argument is a mistake, not a folder name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    // Targets come out in map order, so folders are written sorted by name.
    for (const auto& [target, makers] : quarvane::seeds::registry()) {
        const fs::path folder = fs::path(argv[1]) / target;
        fs::create_directories(folder);
        for (const auto& make : makers) {
            for (const auto& [name, bytes] : make()) {
                // The stream truncates, so two seeds with the same name for one target leave only
                // the last one's bytes.
                std::ofstream out(folder / name, std::ios::binary);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                // A failed open or write ends the run with status 1; a bad argument returns 2.
                if (!out) {
                    std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", (folder / name).c_str());
                    return 1;
                }
            }
        }
    }
    return 0;
}
