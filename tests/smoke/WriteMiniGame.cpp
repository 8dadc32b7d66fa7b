// The fixture step of the smoke tests: writes the standard MiniGame (with the art pack's inputs)
// into the folder given as the argument, as "game" with the save template and the saves folder
// beside it. An older folder of that name is replaced.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "support/MiniGame.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const fs::path target(argv[1]);
        fs::remove_all(target);
        fs::create_directories(target);
        const quarvane::testing::MiniGameFolder mini;
        fs::copy(mini.folder.root(), target, fs::copy_options::recursive);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot write the MiniGame: %s\n", error.what());
        return 1;
    }
}
