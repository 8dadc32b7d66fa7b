/*
 * Gives each test a private temporary root holding a "game" folder. Files and folders are written
 * under either of them, creating parents as needed. The whole root is deleted when the object is
 * destroyed.
 */
#include "support/TempGameFolder.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace quarvane::testing {

namespace fs = std::filesystem;

namespace {
fs::path makeUniqueRoot() {
    // The process id, a shared counter and a random number make names unlikely to clash.
    // create_directory returns false when the folder already exists, so another name is tried, up
    // to 100 times.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = fs::temp_directory_path() /
                         ("quarvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                          std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) return candidate;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

fs::path writeFile(const fs::path& base, std::string_view relative, const Bytes& data) {
    fs::path target = base / fs::path(relative);
    // Missing parent folders are created first, so deep relative paths work.
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // The stream state is checked after the write, so a failed open or a short write throws
    // instead of leaving a partial file unnoticed.
    if (!out) throw std::runtime_error("cannot write " + target.string());
    return target;
}
}  // namespace

// game_ is built from root_, which relies on root_ being declared first.
TempGameFolder::TempGameFolder() : root_(makeUniqueRoot()), game_(root_ / "game") { fs::create_directory(game_); }

TempGameFolder::~TempGameFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path TempGameFolder::write(std::string_view relative, const Bytes& data) { return writeFile(game_, relative, data); }

fs::path TempGameFolder::write(std::string_view relative, std::string_view text) {
    return write(relative, Bytes(text.begin(), text.end()));
}

fs::path TempGameFolder::mkdir(std::string_view relative) {
    fs::path target = game_ / fs::path(relative);
    fs::create_directories(target);
    return target;
}

fs::path TempGameFolder::writeBeside(std::string_view relative, const Bytes& data) {
    return writeFile(root_, relative, data);
}

fs::path TempGameFolder::mkdirBeside(std::string_view relative) {
    fs::path target = root_ / fs::path(relative);
    fs::create_directories(target);
    return target;
}

}  // namespace quarvane::testing
