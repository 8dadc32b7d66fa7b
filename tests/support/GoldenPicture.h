#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "formats/Bytes.h"
#include "formats/Framebuffer.h"

namespace quarvane::testing {

// Golden pictures: the expected output of a rendering test, checked in as an 8-bit indexed PNG
// (colour type 3, a 256-entry PLTE, no interlacing) that any image viewer opens, so a reviewer
// sees what the test expects. The pixels are the picture's palette indices and the PLTE its
// palette; both are compared.
//
// goldenMismatch compares a picture with its golden file and returns "" when they agree, else what
// differs; on a mismatch (or a missing golden) it writes the actual picture beside the golden as
// <name>.actual.png (ignored by git). With the environment variable QUARVANE_UPDATE_GOLDENS set to
// anything but "" or "0" it rewrites the golden instead and reports a match.
std::string goldenMismatch(const Framebuffer& picture, const std::filesystem::path& golden);

// The PNG of a picture (each row unfiltered, deflated by zlib at level 9).
Bytes indexedPng(const Framebuffer& picture);
// A 320 x 200 8-bit indexed PNG read back (any row filters); absent, with the fault in `error`,
// for anything else.
std::optional<Framebuffer> readIndexedPng(ByteView png, std::string& error);

}  // namespace quarvane::testing
