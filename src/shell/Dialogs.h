#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_video.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvane {

// Message boxes and the system folder picker, through SDL. Every box has the title "Quarvane",
// the information or the warning icon and the system's colours.
struct Dialogs {
    // Shows a modal box and answers the index of the pressed button, or -1 when no box could be
    // shown (no display, for example). `info`, when not empty, is a second paragraph after a
    // blank line. The first button answers Return; the last (the only one, too) answers Escape.
    static int box(std::string_view message, std::string_view info, const std::vector<std::string>& buttons,
                   SDL_Window* window, bool warning);

    // The text of a box: the message, and the info after a blank line when there is one.
    static std::string text(std::string_view message, std::string_view info);
    // The Return and Escape defaults of the button at `index` of `count`.
    static SDL_MessageBoxButtonFlags buttonFlags(std::size_t index, std::size_t count);

    // The SDL user event type that carries the picker's answer to the main loop; 0 until the
    // shell reserves it at start. Read by the picker's callback on a thread of SDL's choosing.
    static std::atomic<std::uint32_t> folderChosenEvent;

    // Opens the system folder picker for one folder over `window`; the answer arrives as a
    // folder-chosen event.
    static void chooseFolder(SDL_Window* window);
    // The path a folder-chosen event carries, or none for a cancelled (or failed) picker; frees
    // the event's copy, so call it once per event.
    static std::optional<std::string> takeChosenPath(const SDL_Event& event);
};

// The folder picker's callback: posts the first chosen path (a heap copy the receiver frees) or
// no path as a folder-chosen event. A picker that answers with an error instead of a list is
// logged ("sdl: folder picker: " and SDL's error) and counts as cancelled.
void SDLCALL folderDialogCallback(void* userdata, const char* const* filelist, int filter);

}  // namespace quarvane
