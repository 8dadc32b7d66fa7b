// The parts of MiniGame that cut-scenes and GETOPTDATA use: films whose frames tell their number
// by their pixels, and a game options file of the values scripts read.
#include "support/FlcWriter.h"
#include "support/InstallOptWriter.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

// Every pixel of frame k (counting from 1) holds the value k, so any single pixel tells which
// frame is shown. The palette goes only into the first frame. The cast wraps values past 255, so
// frame 256 would hold 0.
Bytes MiniGame::countingFilm(int width, int height, int frames, const std::optional<Bytes>& palette) {
    FlcWriter writer(width, height);
    // The product is formed in size_t, so large dimensions cannot overflow int.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (int k = 1; k <= frames; ++k) {
        std::vector<FlcChunk> chunks;
        if (k == 1 && palette) chunks.push_back(FlcWriter::fullPalette(*palette));
        chunks.push_back(FlcWriter::runs(Bytes(size, static_cast<std::uint8_t>(k)), width, height));
        writer.frame(chunks);
    }
    return writer.bytes();
}

void MiniGame::addShows() {
    Bytes palette(768);
    // Byte i of the 768 holds i mod 256, so all three components of each colour differ.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i);
    extraFiles.emplace_back(std::string("SHOW/") + countFilm + ".SHO", countingFilm(4, 2, countFrames, palette));
    extraFiles.emplace_back(std::string("SHOW/") + wideFilm + ".SHO", countingFilm(330, 210, 2));
    extraFiles.emplace_back(std::string("SHOW/") + smallFilm + ".SHO", countingFilm(10, 5, 1));
    // The values cover a plain number, a quoted one, a word, digits followed by letters, a comma
    // list, a 20-digit number beyond the range of 64-bit integers, and an empty value.
    installOpt = installOptText({{"PORT", "220"},
                                 {"QUOTED", "\"220\""},
                                 {"CARD", "SB16"},
                                 {"MIXED", "12abc"},
                                 {"IRQ", "7,8"},
                                 {"HUGE", "99999999999999999999"},
                                 {"BLANK", ""}});
}

}  // namespace quarvane::testing
