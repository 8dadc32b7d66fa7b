#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarvane {

// Every user-facing text of the host about the game folder, the game data and failed saves and
// loads, in one platform-neutral place; each front end only decides how to show them.
struct HostText {
    // A message box's short headline and its explanatory body.
    struct TwoPart {
        std::string message;
        std::string info;
        friend bool operator==(const TwoPart&, const TwoPart&) = default;
    };

    // The first five names joined by ", ", then " and <n> more" when names were left out.
    static std::string missingList(const std::vector<std::string>& names);

    static TwoPart incompleteAlert(std::string_view folder, const std::vector<std::string>& missing);
    static TwoPart unknownDataNotice(const std::vector<std::string>& unknown);
    // The folder path and every unrecognised name, one per line: equal fingerprints mean the
    // notice for this folder and these files was shown already.
    static std::string unknownDataFingerprint(std::string_view folderPath, const std::vector<std::string>& unknown);
    static std::string folderGone(std::string_view path);
    static TwoPart notAGameFolder(std::string_view name);
    // The system's folder picker could not open (the reason as the system gives it): the way
    // around it is QUARVANE_DATA.
    static TwoPart pickerFailed(std::string_view reason);
    static TwoPart fileError(bool load, std::int64_t slot, std::string_view reason);
    static std::string incompleteEmptyState(std::string_view folder, const std::vector<std::string>& missing);
    static std::string unreadableData(std::string_view folder);
    static TwoPart unreadableAlert(std::string_view error, std::string_view folderPath);

    // A failure in the player's words: the exception's own text ("unknown error" for one that is
    // no std::exception).
    static std::string failure(const std::exception_ptr& failure);
    // The same, except that a file-system error gives only the system's text for its code (the
    // paths are the caller's to name).
    static std::string fileFailure(const std::exception_ptr& failure);
    static std::string fileFailure(const std::filesystem::filesystem_error& error);
};

}  // namespace quarvane
