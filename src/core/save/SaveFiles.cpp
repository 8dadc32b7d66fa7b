#include "save/SaveFiles.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include <fstream>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quarvane {

namespace fs = std::filesystem;

std::function<void(const fs::path& temporary)> afterTemporaryFileWritten;

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

#ifdef _WIN32

void writeAndFlush(const fs::path& path, ByteView bytes, bool exclusive, bool& created) {
    (void)exclusive;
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
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) fail("cannot create file", path, errno);
    created = true;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : EIO;
            ::close(fd);
            fail("cannot write file", path, error);
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail("cannot flush file", path, error);
    }
    if (::close(fd) != 0) fail("cannot close file", path, errno);
}

void flushFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // some file systems cannot open folders; the rename itself stands
    ::fsync(fd);
    ::close(fd);
}

#endif

}  // namespace

Bytes readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read file", path, errno != 0 ? errno : EIO);
    Bytes data;
    std::vector<char> buffer(std::size_t{1} << 16);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        data.insert(data.end(), buffer.begin(), buffer.begin() + in.gcount());
    if (in.bad()) fail("cannot read file", path, EIO);
    return data;
}

void writeWholeFile(const fs::path& path, ByteView bytes) {
    bool created = false;
    writeAndFlush(path, bytes, false, created);
}

void writeFileAtomically(const fs::path& path, ByteView bytes) {
    const fs::path folder = path.parent_path();
    std::random_device entropy;
    fs::path temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = folder / ("." + path.filename().string() + "." + std::to_string(entropy() % 1000000) + ".tmp");
        std::error_code ec;
        if (!fs::exists(temporary, ec) || attempt == 100) break;
    }
    bool created = false;
    try {
        writeAndFlush(temporary, bytes, true, created);
        if (afterTemporaryFileWritten) afterTemporaryFileWritten(temporary);
        fs::rename(temporary, path);
    } catch (...) {
        std::error_code ignored;
        if (created) fs::remove(temporary, ignored);
        throw;
    }
    flushFolder(folder);
}

}  // namespace quarvane
