#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/GameFolder.h"
#include "formats/KnownData.h"

namespace quarvane {

// What the known-file check found in a game folder.
struct GameDataReport {
    std::vector<std::string> missing;  // table paths that do not resolve, in table order
    std::vector<std::string> unknown;  // table paths that resolve but differ or cannot be read
    // False when the program was built without the table of the known release: nothing was compared.
    bool tableBuiltIn = true;

    // Only a check against a table can recognise the release.
    bool isKnownRelease() const { return tableBuiltIn && missing.empty() && unknown.empty(); }
    std::string summary() const;
    // The summary, then "  missing: <path>" and "  unknown: <path>" for every path.
    std::vector<std::string> lines() const;

    bool operator==(const GameDataReport&) const = default;
};

// Compares a game folder with the table of the known release by each file's size and the MD5 of
// its first bytes. It only informs: it never fails and never changes anything.
struct GameData {
    static constexpr std::string_view knownRelease = "Ravvel 2.1.0.14 (English)";
    static constexpr std::size_t prefixLength = 5000;

    static GameDataReport check(const GameFolder& game);
    // The same against another table (sorted by path, as KnownData's).
    static GameDataReport check(const GameFolder& game, std::span<const KnownFile> table);
};

}  // namespace quarvane
