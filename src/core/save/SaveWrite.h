#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "formats/Bytes.h"
#include "formats/Framebuffer.h"

namespace quarvane {

// The save writer: turns a running game's state into the files of a save folder and writes them
// as a slot's .IM1 archive. Static operations on values only; it touches the disk only to write
// the archive.
struct SaveWrite {
    // The grey thumbnail of a picture as one CAM frame: every pixel's colour becomes one of the 32
    // shades 128 ... 159 by its luma. Rows are run-length coded; a picture whose coded rows are too
    // long for 16-bit row offsets is written with plain rows instead, so a save never fails on it.
    static Bytes thumbnail(const Framebuffer& frame);

    // Packs the files and the picture's thumbnail and writes them atomically to `to`, creating its
    // folder: on any failure the slot's previous archive stays whole. Throws the file system's error
    // or a packing error.
    static void writeIM1(const std::filesystem::path& to, const std::map<std::string, Bytes>& files,
                         const Framebuffer& frame);
};

}  // namespace quarvane
