/*
 * Creates folders with unique names for the caller alone, each named by a random UUID that newUUID
 * builds from std::random_device.
 */
#include "diag/PrivateFolder.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quarvane {

namespace fs = std::filesystem;

std::string newUUID() {
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    // Four 32-bit draws fill the 16 bytes, each written low byte first.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    // Sets the version nibble to 4 and the top two bits of byte 8 to 10; 0xAB at byte 6 becomes
    // 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

fs::path makePrivateFolder(const fs::path& parent, std::string_view prefix) {
    const fs::path folder = parent / (std::string(prefix) + newUUID());
#ifdef _WIN32
    // create_directory answers false when the name already exists, which becomes an error instead
    // of a reuse of that folder.
    if (!fs::create_directory(folder))
        throw fs::filesystem_error("cannot create folder", folder, std::make_error_code(std::errc::file_exists));
#else
    // Made here or not at all: an existing folder (or link) of that name is never taken over.
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw fs::filesystem_error("cannot create folder", folder, std::error_code(errno, std::generic_category()));
#endif
    return folder;
}

}  // namespace quarvane
