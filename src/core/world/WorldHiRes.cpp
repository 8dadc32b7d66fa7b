// The high-resolution picture of one moment: which source it comes from (the same order as the
// indexed picture's), each source at the art pack's scale, and the caption drawn over it.
#include <vector>

#include "formats/Latin1Case.h"
#include "hires/HDCel.h"
#include "hires/HiResFrame.h"
#include "hires/HiResPack.h"
#include "render/Compositor.h"
#include "render/FlicPlayer.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "render/SubtitleRenderer.h"
#include "world/GameResources.h"
#include "world/World.h"

namespace quarvane {

namespace {

// The shown picture alone: its pack picture, or its frame enlarged, placed as the indexed picture
// places it (hot spot at the top-left corner).
HiResFrame shownHiRes(const ShownPictureArt& art, HiResPack& pack) {
    const std::vector<HDCel> cels{HDCel::sprite(art.frame, -art.frame.hotX, -art.frame.hotY, art.path)};
    return HiResFrame(cels, pack);
}

// The running monitor screen alone, without underlay.
HiResFrame screenHiRes(MonitorScreen& screen, HiResPack& pack) {
    HiResFrame frame(pack.scale());
    screen.render(frame, pack, nullptr, nullptr);
    return frame;
}

void drawCaption(const World& world, ByteView palette, HiResFrame& into) {
    if (const std::optional<SubtitleEvent> caption = world.captionEvent())
        SubtitleRenderer::render(*caption, world.resources->captionFont(), palette, world.readableText(), into);
}

}  // namespace

std::optional<HiResFrame> World::hiResFrame(const Framebuffer& indexed, HiResPack& pack) {
    // The shell only makes packs of these scales; any other has no picture to give.
    if (pack.scale() != 2 && pack.scale() != 4) return std::nullopt;
    const ByteView palette = indexed.palette;
    if (options_ && !options_->closed) {
        // The credits page is always shown indexed.
        if (options_->screen == "credits") return std::nullopt;
        const Framebuffer underlay = optionsUnderlay();
        // The underlay's caption is darkened through the underlay's own palette, as the indexed
        // underlay's is.
        const std::optional<HiResFrame> underlayHi = optionsUnderlayHiRes(pack, underlay.palette);
        HiResFrame frame(pack.scale());
        options_->render(frame, pack, &underlay, underlayHi ? &*underlayHi : nullptr);
        return frame;
    }
    if (monitor_) return screenHiRes(*monitor_, pack);
    if (show.flic) {
        // A film without a caption gains nothing from enlarging: the indexed picture is shown.
        if (!captionEvent()) return std::nullopt;
        Framebuffer picture;
        renderFlic(*show.flic, picture);
        HiResFrame frame(picture, pack.scale());
        drawCaption(*this, palette, frame);
        return frame;
    }
    if (const std::optional<ShownPictureArt> art = shownPictureArt()) {
        HiResFrame frame = shownHiRes(*art, pack);
        drawCaption(*this, palette, frame);
        return frame;
    }
    return roomHiRes(pack, palette);
}

std::optional<HiResFrame> World::roomHiRes(HiResPack& pack, ByteView palette) {
    const std::optional<std::string> camera = currentCamera();
    if (!camera) return std::nullopt;
    const std::string room = latin1UpperCased(*camera);
    const std::optional<DrawInput> input = drawInput(room);
    if (!input) return std::nullopt;
    const std::vector<FlatCel> flats = flatCels(input->camera);
    const std::vector<HDCel> cels = input->compositor->hdCels(room, input->camera, input->figures, input->frames, flats);
    HiResFrame frame(cels, pack);
    drawCaption(*this, palette, frame);
    return frame;
}

std::optional<HiResFrame> World::optionsUnderlayHiRes(HiResPack& pack, ByteView palette) {
    if (const std::optional<ShownPictureArt> art = shownPictureArt()) return shownHiRes(*art, pack);
    if (monitor_) return screenHiRes(*monitor_, pack);
    return roomHiRes(pack, palette);
}

}  // namespace quarvane
