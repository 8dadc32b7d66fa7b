/*
 * Builds and shows SDL message boxes, opens the system folder picker, and prepares the locale that
 * SDL's X11 boxes and window title depend on. A box's text is built by `text`; off Windows and
 * macOS it is then wrapped to 72 columns before it is shown. The folder picker answers on a thread
 * of SDL's choosing: its callback posts a user event of the reserved type, carrying heap copies of
 * the path or error, and the main loop hands that event to `takeFolderAnswer`, which frees the
 * copies.
 */
#include "shell/Dialogs.h"

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>

#include "shell/SDLLog.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32) && !defined(__APPLE__)
#include <langinfo.h>
#include <locale.h>
#endif

namespace quarvane {

// Zero until the shell stores the reserved event type; it is atomic because the picker's callback
// loads it on another thread.
std::atomic<std::uint32_t> Dialogs::folderChosenEvent{0};

std::string Dialogs::text(std::string_view message, std::string_view info) {
    std::string text(message);
    if (!info.empty()) text.append("\n\n").append(info);
    return text;
}

std::string Dialogs::wrapped(std::string_view text, std::size_t columns) {
    // Characters are counted as code points: every byte but a UTF-8 continuation byte.
    const auto length = [](std::string_view piece) {
        return static_cast<std::size_t>(
            std::count_if(piece.begin(), piece.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    std::string out;
    std::size_t start = 0;
    // The `<=` lets an empty text or a trailing newline produce a final empty line; the loop
    // leaves through the break when the last line is reached.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Break the line before the word that would overrun the row.
        while (length(line) > columns) {
            std::size_t cut = std::string_view::npos;
            std::size_t counted = 0;
            for (std::size_t i = 0; i < line.size(); ++i) {
                if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++counted;
                // A blank at code point columns + 1 may still be the cut, because the row before
                // it then holds exactly `columns` characters. With columns 5, "abc de fgh" is cut
                // at the blank after "abc", and "de fgh" after "de", giving "abc", "de", "fgh".
                if (counted > columns + 1) break;
                if (line[i] == ' ') cut = i;
            }
            // A cut at 0 is only a leading blank, which would give an empty row and no progress.
            if (cut == std::string_view::npos || cut == 0) {
                // A word wider than a row: it ends at the blank after it.
                const std::size_t word = line.find_first_not_of(' ');
                cut = word == std::string_view::npos ? word : line.find(' ', word);
            }
            // The long word runs to the end of the line, so the rest is appended whole.
            if (cut == std::string_view::npos) break;
            const std::string_view row = line.substr(0, cut);
            // Trailing blanks are dropped from the row; a row of blanks alone becomes empty,
            // because npos + 1 wraps to 0.
            out.append(row.substr(0, row.find_last_not_of(' ') + 1)).push_back('\n');
            line.remove_prefix(cut);
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        }
        out.append(line);
        if (end == text.size()) break;
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

std::optional<std::pair<std::string, std::string>> Dialogs::utf8LocaleSetting(
    const std::function<std::optional<std::string>(const char*)>& variable,
    const std::function<bool(const std::string&)>& isUTF8) {
    // The empty name stands for the environment's own locale; when that is already UTF-8 there is
    // nothing to set.
    if (isUTF8("")) return std::nullopt;
    std::string name = "LC_CTYPE";
    std::string value;
    // The first non-empty variable decides. When none is set, the name stays LC_CTYPE and the
    // value stays empty, so only C.UTF-8 is tried.
    for (const char* deciding : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const auto set = variable(deciding); set && !set->empty()) {
            name = deciding;
            value = *set;
            break;
        }
    }
    // "de_DE.ISO-8859-1@euro" becomes "de_DE.UTF-8": the same language and country.
    const std::string base = value.substr(0, value.find_first_of(".@"));
    std::vector<std::string> candidates;
    // C and POSIX have no language or country to keep, so they go straight to C.UTF-8.
    if (!base.empty() && base != "C" && base != "POSIX") candidates.push_back(base + ".UTF-8");
    candidates.push_back("C.UTF-8");
    for (const std::string& candidate : candidates)
        if (isUTF8(candidate)) return std::pair{name, candidate};
    return std::nullopt;
}

void Dialogs::useUTF8Locale() {
#if !defined(_WIN32) && !defined(__APPLE__)
    const auto setting = utf8LocaleSetting(
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        },
        [](const std::string& name) {
            // The CODESET is read from a separate locale object, so the process locale is not
            // touched until the final setlocale.
            const locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
            if (locale == static_cast<locale_t>(nullptr)) return false;
            const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
            freelocale(locale);
            return utf8;
        });
    if (setting) ::setenv(setting->first.c_str(), setting->second.c_str(), 1);
    // The process starts in the "C" locale whatever the environment says, and in it Xlib cannot
    // convert the window title's "—", so the window manager never sees a new title. Only the
    // character type follows the environment: numbers keep the "C" rules everywhere.
    std::setlocale(LC_CTYPE, "");
#endif
}

// With three buttons, index 0 answers Return and index 2 answers Escape; a single button gets both
// flags.
SDL_MessageBoxButtonFlags Dialogs::buttonFlags(std::size_t index, std::size_t count) {
    SDL_MessageBoxButtonFlags flags = 0;
    if (index == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (count > 0 && index == count - 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    return flags;
}

int Dialogs::box(std::string_view message, std::string_view info, const std::vector<std::string>& buttons,
                 SDL_Window* window, bool warning) {
    // The titles stay alive in `buttons` for the whole call, so SDL can point into them.
    std::vector<SDL_MessageBoxButtonData> data;
    data.reserve(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i)
        data.push_back({buttonFlags(i, buttons.size()), static_cast<int>(i), buttons[i].c_str()});
#if defined(_WIN32) || defined(__APPLE__)
    const std::string shown = text(message, info);  // the system's boxes wrap their text
#else
    const std::string shown = wrapped(text(message, info), wrapColumns);
#endif
    SDL_MessageBoxData box{};
    box.flags = warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    box.window = window;
    box.title = "Quarvane";
    box.message = shown.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    box.colorScheme = nullptr;
    int pressed = -1;
    // A failure to show the box answers -1.
    if (!SDL_ShowMessageBox(&box, &pressed)) return -1;
    return pressed;
}

void Dialogs::chooseFolder(SDL_Window* window) {
    // No default folder is given, and only one folder may be chosen; the answer comes later,
    // through the callback below.
    SDL_ShowOpenFolderDialog(folderDialogCallback, nullptr, window, nullptr, false);
}

Dialogs::FolderAnswer Dialogs::takeFolderAnswer(const SDL_Event& event) {
    // Each pointer was made with SDL_strdup by the callback, so it is released with SDL_free once
    // it has been copied into a string; a null pointer means no value.
    const auto take = [](void* data) -> std::optional<std::string> {
        char* copy = static_cast<char*>(data);
        if (copy == nullptr) return std::nullopt;
        std::string text(copy);
        SDL_free(copy);
        return text;
    };
    return {take(event.user.data1), take(event.user.data2)};
}

void SDLCALL folderDialogCallback(void*, const char* const* filelist, int) {
    SDL_Event event{};
    event.type = Dialogs::folderChosenEvent.load();
    // A null list is the picker's error. A list whose first entry is null is a cancel, which posts
    // an event with neither pointer set.
    if (filelist == nullptr) {
        const std::string error = SDL_GetError();
        SDLLog{}.error("sdl", "folder picker: " + error);
        // An empty SDL error is replaced by fixed text, so a failure is never an empty string.
        event.user.data2 = SDL_strdup(error.empty() ? "no folder picker" : error.c_str());
    } else if (filelist[0] != nullptr) {
        event.user.data1 = SDL_strdup(filelist[0]);
    }
    // When the event cannot be posted, no receiver will free the copies, so they are freed here.
    if (!SDL_PushEvent(&event)) {
        SDL_free(event.user.data1);
        SDL_free(event.user.data2);
    }
}

}  // namespace quarvane
