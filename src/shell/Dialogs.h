#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_video.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // The text with every line longer than `columns` characters (UTF-8 code points) broken at
    // blanks: SDL's X11 box shows each line on one row, however wide. A word longer than a row
    // keeps a row of its own.
    static std::string wrapped(std::string_view text, std::size_t columns);
    static constexpr std::size_t wrapColumns = 72;

    // SDL's X11 box draws its UTF-8 text in the character set of the locale the environment names
    // (LC_ALL, else LC_CTYPE, else LANG), so a C locale shows "…" and "’" wrongly. When that
    // locale is not a UTF-8 one, sets the variable that decides it to the UTF-8 form of the same
    // locale, or to C.UTF-8. Then sets the process's LC_CTYPE (and nothing else) from the
    // environment, so that SDL's X11 window title, converted through Xlib's locale-dependent text
    // functions, reaches the window manager. Changes the environment and the C locale: call it
    // before any other thread starts.
    static void useUTF8Locale();
    // The variable and value useUTF8Locale sets, for the environment `variable` reads and the
    // test whether a locale name (the empty name: the environment's) is a UTF-8 one that exists;
    // none when nothing needs setting or no UTF-8 locale exists.
    static std::optional<std::pair<std::string, std::string>> utf8LocaleSetting(
        const std::function<std::optional<std::string>(const char*)>& variable,
        const std::function<bool(const std::string&)>& isUTF8);
    // The Return and Escape defaults of the button at `index` of `count`.
    static SDL_MessageBoxButtonFlags buttonFlags(std::size_t index, std::size_t count);

    // The SDL user event type that carries the picker's answer to the main loop; 0 until the
    // shell reserves it at start. Read by the picker's callback on a thread of SDL's choosing.
    static std::atomic<std::uint32_t> folderChosenEvent;

    // Opens the system folder picker for one folder over `window`; the answer arrives as a
    // folder-chosen event.
    static void chooseFolder(SDL_Window* window);
    // What a folder-chosen event carries: the chosen path; or neither a path nor a failure for a
    // cancelled picker; or the error of a picker that could not open. Frees the event's copies, so
    // call it once per event.
    struct FolderAnswer {
        std::optional<std::string> path;
        std::optional<std::string> failure;
    };
    static FolderAnswer takeFolderAnswer(const SDL_Event& event);
};

// The folder picker's callback: posts the first chosen path (a heap copy the receiver frees) or
// no path as a folder-chosen event. A picker that answers with an error instead of a list (no
// picker on the system) is logged ("sdl: folder picker: " and SDL's error) and posts that error
// as the event's failure (a second heap copy).
void SDLCALL folderDialogCallback(void* userdata, const char* const* filelist, int filter);

}  // namespace quarvane
