// What the world shows: the full-screen still picture.
#include "formats/CAMFile.h"
#include "formats/Latin1Case.h"
#include "world/GameResources.h"
#include "world/World.h"

namespace quarvane {

std::optional<ShownPictureArt> World::shownPictureArt() const {
    if (!shownPicture) return std::nullopt;
    // The name comes from a script; GameFolder only matches entries of the folder's own listings,
    // so no name reaches outside ROOMS.
    const std::string file = "ROOMS/" + *shownPicture + ".CAM";
    const GameFolder& game = resources->game();
    if (!game.resolve(file)) return std::nullopt;
    try {
        const CAMFile picture(game.read(file));
        if (picture.images.empty()) return std::nullopt;
        const FlexEntry& image = picture.images.front();
        std::vector<CAMFrame> frames = picture.frames(image);
        if (frames.empty()) return std::nullopt;
        return ShownPictureArt{picture.palette,
                               "rooms/" + latin1UpperCased(*shownPicture) + "/" + latin1UpperCased(image.name) + ".0",
                               std::move(frames.front())};
    } catch (const std::exception&) {
        // An unreadable or damaged picture shows nothing, as a missing one does.
        return std::nullopt;
    }
}

}  // namespace quarvane
