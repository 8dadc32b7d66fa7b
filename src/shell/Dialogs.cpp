#include "shell/Dialogs.h"

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>

#include "shell/SDLLog.h"

namespace quarvane {

std::atomic<std::uint32_t> Dialogs::folderChosenEvent{0};

std::string Dialogs::text(std::string_view message, std::string_view info) {
    std::string text(message);
    if (!info.empty()) text.append("\n\n").append(info);
    return text;
}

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
    const std::string shown = text(message, info);
    SDL_MessageBoxData box{};
    box.flags = warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    box.window = window;
    box.title = "Quarvane";
    box.message = shown.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    box.colorScheme = nullptr;
    int pressed = -1;
    if (!SDL_ShowMessageBox(&box, &pressed)) return -1;
    return pressed;
}

void Dialogs::chooseFolder(SDL_Window* window) {
    SDL_ShowOpenFolderDialog(folderDialogCallback, nullptr, window, nullptr, false);
}

std::optional<std::string> Dialogs::takeChosenPath(const SDL_Event& event) {
    char* copy = static_cast<char*>(event.user.data1);
    if (copy == nullptr) return std::nullopt;
    std::string path(copy);
    SDL_free(copy);
    return path;
}

void SDLCALL folderDialogCallback(void*, const char* const* filelist, int) {
    if (filelist == nullptr) SDLLog{}.error("sdl", std::string("folder picker: ") + SDL_GetError());
    SDL_Event event{};
    event.type = Dialogs::folderChosenEvent.load();
    if (filelist != nullptr && filelist[0] != nullptr) event.user.data1 = SDL_strdup(filelist[0]);
    if (!SDL_PushEvent(&event)) SDL_free(event.user.data1);
}

}  // namespace quarvane
