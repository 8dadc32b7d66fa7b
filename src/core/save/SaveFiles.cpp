/*
 * Reads and writes whole files and manages the program's temporary names beside a target.
 * writeFileAtomically picks a name with temporaryBeside, writes and flushes it through
 * writeAndFlush, calls the afterTemporaryFileWritten hook, renames the file over the target and
 * then flushes the folder. temporaryNameBase recognizes exactly the name shape temporaryBeside
 * builds, which lets temporaryLeftovers and removeTemporaryLeftovers find what an interrupted
 * write left behind.
 */
#include "save/SaveFiles.h"

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include <fstream>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quarvane {

namespace fs = std::filesystem;

std::function<void(const fs::path& temporary)> afterTemporaryFileWritten;

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 4 keeps the NUL character in the set, which a plain literal would end
    // before.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

#ifdef _WIN32

void writeAndFlush(const fs::path& path, ByteView bytes, bool exclusive, bool& created) {
    (void)exclusive;
    // On this platform the exclusive flag has no effect, and an existing file is truncated.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) fail("cannot create file", path, EIO);
    created = true;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) fail("cannot write file", path, EIO);
}

void flushFolder(const fs::path&) {}

#else

// `created` is set once the file exists, so a caller cleans up only a file of its own.
void writeAndFlush(const fs::path& path, ByteView bytes, bool exclusive, bool& created) {
    // Exclusive mode fails on an existing entry instead of truncating it. Otherwise the file is
    // truncated.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) fail("cannot create file", path, errno);
    created = true;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        // Interrupted writes are retried. A write of zero bytes is reported as EIO rather than
        // looping forever.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : EIO;
            ::close(fd);
            fail("cannot write file", path, error);
        }
        done += static_cast<std::size_t>(wrote);
    }
    // The data is synced before close so it is on disk before any rename makes it visible.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail("cannot flush file", path, error);
    }
    if (::close(fd) != 0) fail("cannot close file", path, errno);
}

void flushFolder(const fs::path& folder) {
    // An empty parent path means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // some file systems cannot open folders; the rename itself stands
    ::fsync(fd);
    ::close(fd);
}

#endif

}  // namespace

Bytes readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // errno can still be 0 after a stream failure, so EIO is used then.
    if (!in) fail("cannot read file", path, errno != 0 ? errno : EIO);
    Bytes data;
    std::vector<char> buffer(std::size_t{1} << 16);
    // The condition also takes a final partial block, where read fails but gcount is above zero.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        data.insert(data.end(), buffer.begin(), buffer.begin() + in.gcount());
    // End of file sets failbit, so only badbit marks a real read error.
    if (in.bad()) fail("cannot read file", path, EIO);
    return data;
}

void writeWholeFile(const fs::path& path, ByteView bytes) {
    bool created = false;
    writeAndFlush(path, bytes, false, created);
}

namespace {

constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::size_t temporaryDigits = 6;

fs::path temporaryBeside(const fs::path& path, std::random_device& entropy) {
    std::uint32_t bound = 1;
    // bound is 10^6, so the number has at most six digits, as temporaryNameBase requires. E.g.
    // "save.lvl" can become ".save.lvl.42.tmp".
    for (std::size_t i = 0; i < temporaryDigits; ++i) bound *= 10;
    return path.parent_path() /
           ("." + path.filename().string() + "." + std::to_string(entropy() % bound) + std::string(temporarySuffix));
}

}  // namespace

std::optional<std::string> temporaryNameBase(std::string_view name) {
    // E.g. ".save.lvl.42.tmp" is trimmed to "save.lvl.42", split at the last dot and yields
    // "save.lvl". A dot at position 0 means an empty base, which is rejected.
    if (!name.starts_with('.') || !name.ends_with(temporarySuffix)) return std::nullopt;
    name.remove_prefix(1);
    name.remove_suffix(temporarySuffix.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string_view number = name.substr(dot + 1);
    if (number.empty() || number.size() > temporaryDigits) return std::nullopt;
    for (const char c : number)
        if (c < '0' || c > '9') return std::nullopt;
    return std::string(name.substr(0, dot));
}

fs::path makeTemporaryFolderBeside(const fs::path& path) {
    std::random_device entropy;
    for (int attempt = 0;; ++attempt) {
        const fs::path folder = temporaryBeside(path, entropy);
#ifdef _WIN32
        std::error_code ec;
        if (fs::create_directory(folder, ec)) return folder;
        if (ec) throw fs::filesystem_error("cannot create folder", folder, ec);
        if (attempt == 100) fail("cannot create folder", folder, EEXIST);
#else
        // Made here or not at all: an existing entry of that name is never taken over.
        if (::mkdir(folder.c_str(), 0755) == 0) return folder;
        // Only EEXIST is retried, with a fresh random number each time, for up to 101 attempts.
        if (errno != EEXIST || attempt == 100) fail("cannot create folder", folder, errno);
#endif
    }
}

std::vector<fs::path> temporaryLeftovers(const fs::path& folder, fs::file_type type,
                                        const std::function<bool(std::string_view base)>& ours) {
    std::error_code ec;
    std::vector<fs::path> leftovers;
    // An error opening or stepping the folder ends the scan, and the entries found so far are
    // returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<std::string> base = temporaryNameBase(it->path().filename().string());
        std::error_code kind;
        if (base && ours(*base) && it->symlink_status(kind).type() == type) leftovers.push_back(it->path());
    }
    return leftovers;
}

void removeTemporaryLeftovers(const fs::path& folder, fs::file_type type,
                              const std::function<bool(std::string_view base)>& ours) {
    for (const fs::path& leftover : temporaryLeftovers(folder, type, ours)) {
        std::error_code ignored;
        // Folders are removed with their contents. symlink_status in the scan keeps links out of
        // both branches.
        if (type == fs::file_type::directory) fs::remove_all(leftover, ignored);
        else fs::remove(leftover, ignored);
    }
}

void writeFileAtomically(const fs::path& path, ByteView bytes) {
    const fs::path folder = path.parent_path();
    std::random_device entropy;
    fs::path temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = temporaryBeside(path, entropy);
        std::error_code ec;
        // The existence check only steers toward a free name. After 100 tries the last name is
        // used anyway, and on POSIX the exclusive open then fails if it is taken.
        if (!fs::exists(temporary, ec) || attempt == 100) break;
    }
    bool created = false;
    try {
        writeAndFlush(temporary, bytes, true, created);
        if (afterTemporaryFileWritten) afterTemporaryFileWritten(temporary);
        fs::rename(temporary, path);
    } catch (...) {
        std::error_code ignored;
        // The temporary file is removed only if this call created it, so an entry it could not
        // create is left alone.
        if (created) fs::remove(temporary, ignored);
        throw;
    }
    // Flushing the folder makes the rename itself durable. Failures here are ignored, because the
    // file already holds its new bytes.
    flushFolder(folder);
}

}  // namespace quarvane
