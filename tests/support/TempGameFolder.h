#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "formats/Bytes.h"

namespace quarvane::testing {

// A fresh temporary folder laid out as a game folder by the test: files and folders are created
// with exactly the names and letter cases given. Removed with everything in it on destruction.
class TempGameFolder {
public:
    TempGameFolder();
    ~TempGameFolder();
    TempGameFolder(const TempGameFolder&) = delete;
    TempGameFolder& operator=(const TempGameFolder&) = delete;

    // The game folder itself (a child of the temporary root, so tests can put siblings beside it).
    const std::filesystem::path& path() const { return game_; }
    const std::filesystem::path& root() const { return root_; }

    // Writes a file at a '/'-separated path relative to the game folder, creating its folders.
    std::filesystem::path write(std::string_view relative, const Bytes& data);
    std::filesystem::path write(std::string_view relative, std::string_view text);
    std::filesystem::path mkdir(std::string_view relative);
    // The same, relative to the temporary root (beside the game folder).
    std::filesystem::path writeBeside(std::string_view relative, const Bytes& data);
    std::filesystem::path mkdirBeside(std::string_view relative);

private:
    std::filesystem::path root_;
    std::filesystem::path game_;
};

}  // namespace quarvane::testing
