/*
 * Finds the SoundFont to load: a nonempty stored path wins if it exists; otherwise the first name
 * ending in ".sf2" (any letter case) in sorted listings of the support folder and then each extra
 * folder; and last, the first listed file that exists. Filesystem errors go through error codes,
 * so a folder or path that cannot be read just counts as absent.
 */
#include "host/SoundFontSearch.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

bool endsWithSF2(const std::string& name) {
    return latin1LowerCased(name).ends_with(".sf2");
}

bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The names in a folder, sorted; a folder that cannot be listed has none.
std::vector<std::string> sortedNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return names;
    // An error while stepping stops the listing, keeping the names gathered so far.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        names.push_back(it->path().filename().string());
    }
    // Sorting makes the choice repeatable; byte order puts "Alpha.sf2" before "beta.sf2".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

SoundFontSearch SoundFontSearch::standard(const std::optional<std::filesystem::path>& programFolder,
                                          const HostPaths::Environment& environment) {
    SoundFontSearch search;
    if (programFolder && !programFolder->empty()) {
        search.folders.push_back(*programFolder);
        // lexically_normal folds the "..", so a program folder /opt/q/bin gives
        // /opt/q/share/Quarvane.
        search.folders.push_back((*programFolder / ".." / "share" / "Quarvane").lexically_normal());
    }
    if (const auto found = environment.find("APPIMAGE"); found != environment.end() && !found->second.empty()) {
        search.folders.push_back(std::filesystem::path(found->second).parent_path());
    }
    return search;
}

std::optional<std::filesystem::path> SoundFontSearch::find(const SettingsStore& store,
                                                           const std::filesystem::path& support) const {
    // exists accepts any existing entry; an empty or missing setting falls through to the search.
    if (const auto setting = store.string("SoundFont"); setting && !setting->empty() && pathExists(*setting)) {
        return std::filesystem::path(*setting);
    }
    std::vector<std::filesystem::path> searched{support};
    searched.insert(searched.end(), folders.begin(), folders.end());
    for (const auto& folder : searched) {
        for (const auto& name : sortedNames(folder)) {
            if (endsWithSF2(name)) return folder / name;
        }
    }
    for (const auto& file : files) {
        if (pathExists(file)) return file;
    }
    return std::nullopt;
}

}  // namespace quarvane
