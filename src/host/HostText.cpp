/*
 * Builds every host message as finished text, either one string or a headline and body pair, from
 * the caller's folder names, file names, slot numbers and system reasons. Pieces are joined by the
 * local join helper. Lists of names always pass through missingList, so no message shows more than
 * five names. The two failure functions turn a stored exception into text by rethrowing it and
 * catching it by type. Nothing is kept between calls.
 */
#include "host/HostText.h"

#include <algorithm>

namespace quarvane {

namespace {

// Appends the pieces in order into one string, so literals, views and temporary strings mix in one
// call without a chain of conversions.
std::string join(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (std::string_view piece : pieces) out += piece;
    return out;
}

}  // namespace

std::string HostText::missingList(const std::vector<std::string>& names) {
    constexpr std::size_t shown = 5;
    std::string out;
    // Shows at most five names: seven names give "a, b, c, d, e and 2 more", exactly five give all
    // five with no suffix, and none give an empty string.
    for (std::size_t i = 0; i < std::min(names.size(), shown); ++i) {
        if (i > 0) out += ", ";
        out += names[i];
    }
    if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
    return out;
}

HostText::TwoPart HostText::incompleteAlert(std::string_view folder, const std::vector<std::string>& missing) {
    return {"The game data is incomplete.",
            join({"Missing from “", folder, "”: ", missingList(missing), ".\n\nReinstall the game or choose another folder."})};
}

HostText::TwoPart HostText::unknownDataNotice(const std::vector<std::string>& unknown) {
    return {"The game files differ from the tested release.",
            join({"These files aren’t the ones in the release Quarvane was tested with: ", missingList(unknown),
                  ". The game may still work."})};
}

// The names keep the caller's order, so the same files listed in another order give a different
// fingerprint; an empty list gives the bare path.
std::string HostText::unknownDataFingerprint(std::string_view folderPath, const std::vector<std::string>& unknown) {
    std::string out(folderPath);
    for (const std::string& name : unknown) out += "\n" + name;
    return out;
}

std::string HostText::folderGone(std::string_view path) {
    return join({"The game folder used last time can’t be found: ", path, ". If you moved it, choose it again."});
}

HostText::TwoPart HostText::notAGameFolder(std::string_view name) {
    return {join({"“", name, "” isn’t a Quarvane game folder."}),
            "Choose the folder that contains QUARVANE.EXE and a ROOMS folder."};
}

HostText::TwoPart HostText::pickerFailed(std::string_view reason) {
    return {"The folder picker couldn’t be opened.",
            join({reason, "\n\nSet QUARVANE_DATA to the folder that contains QUARVANE.EXE and a ROOMS folder, then "
                          "start Quarvane again."})};
}

HostText::TwoPart HostText::fileError(bool load, std::int64_t slot, std::string_view reason) {
    const std::string where = "Slot " + std::to_string(slot) + ": ";
    if (load) return {"The saved game couldn’t be loaded.", join({where, reason})};
    return {"The game couldn’t be saved.", join({where, reason, "\n\nAny earlier save in that slot is unchanged."})};
}

std::string HostText::incompleteEmptyState(std::string_view folder, const std::vector<std::string>& missing) {
    // The verb follows the full count of names, not those shown: eight names read "… and 3 more
    // are missing", and one reads "… is missing".
    return join({"The game data in “", folder, "” is incomplete: ", missingList(missing), " ",
                 missing.size() == 1 ? "is" : "are", " missing. Choose another folder."});
}

std::string HostText::unreadableData(std::string_view folder) {
    return join({"The game data in “", folder,
                 "” couldn’t be read. Make sure the installation is complete, or choose another folder."});
}

HostText::TwoPart HostText::unreadableAlert(std::string_view error, std::string_view folderPath) {
    return {"Quarvane couldn’t read the game data.", join({error, "\n\nFolder: ", folderPath})};
}

std::string HostText::failure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// A filesystem_error is caught before the catch-all, so its text, which may carry paths, gives way
// to the code's message; anything else is handed to failure, which rethrows it again.
std::string HostText::fileFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::filesystem::filesystem_error& e) {
        return fileFailure(e);
    } catch (...) {
        return HostText::failure(std::current_exception());
    }
}

std::string HostText::fileFailure(const std::filesystem::filesystem_error& error) { return error.code().message(); }

}  // namespace quarvane
