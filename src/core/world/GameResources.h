#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundBank.h"
#include "formats/CaptionFont.h"
#include "formats/FixedRotation.h"
#include "formats/GameFolder.h"
#include "formats/LevelIndex.h"
#include "formats/Vec3.h"
#include "render/Compositor.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptValue.h"
#include "world/ShownPictureArt.h"
#include "world/WorldAssets.h"

namespace quarvane {

class ScriptFile;

// Figure properties of the game script FIGURES.scr: upper-case block name -> upper-case property
// name -> the property's values.
using FigurePropertyTable = std::map<std::string, std::map<std::string, std::vector<ScriptValue>, std::less<>>, std::less<>>;
// Figure extents (x, y, z) by upper-case block name of FIGURES.scr.
using FigureExtents = std::map<std::string, Vec3d, std::less<>>;

// What an opened game folder holds that every game session of it shares: the folder, its script
// library, the caption font and the default ("E") sound bank, read at construction, and caches
// filled on first use (other languages' sound banks, figure types, room compositors, the cosine
// table, the level index, figure extents and figure properties). Shared by std::shared_ptr.
//
// Caches only grow and a cached value never changes once stored, so the accessors hand out const
// references and shared pointers that stay valid for the object's life. Every cache is read and
// filled under one recursive lock; the long work (reading and decoding files) runs under it.
class GameResources {
public:
    static constexpr std::string_view defaultPlayerFigureType = "PLR";

    // Reads, in this order, the script library, "DATA/1.FNT" and the "E" sound bank; the first
    // failure ends construction with its FormatError (or FileReadError). `playerFigureType` is the
    // figure type of the player the game asks for before any figure has been named the player.
    explicit GameResources(GameFolder game, std::string playerFigureType = std::string(defaultPlayerFigureType));
    GameResources(const GameResources&) = delete;
    GameResources& operator=(const GameResources&) = delete;

    const GameFolder& game() const { return game_; }
    const ScriptLibrary& library() const { return library_; }
    const CaptionFont& captionFont() const { return captionFont_; }
    const std::shared_ptr<const SoundBank>& sounds() const { return sounds_; }
    const std::string& playerFigureType() const { return playerFigureType_; }

    // The bank of a language code: "E" is the default bank; another code is loaded on its first
    // request, and one that fails to load is answered with the default bank from then on.
    std::shared_ptr<const SoundBank> soundBank(std::string_view code);
    // The assets of a figure type, null while its files are missing or bad (tried again on every
    // call) or the cosine table is absent. A success is loaded once.
    std::shared_ptr<WorldAssets> asset(std::string_view type);
    // The compositor of a camera's room picture "ROOMS/<camera>.CAM", null when it is missing or
    // does not decode; either result is kept, so the folder is looked at once per camera.
    std::shared_ptr<const Compositor> compositor(std::string_view camera);
    // The full-screen picture "ROOMS/<name>.CAM": its palette, art key and the first frame of its
    // first image, decoded once per name (any case); null when the file is missing, unreadable or
    // damaged or has no image or frame. Either result is kept: the folder does not change during
    // play, and a picture decoded at every redraw would not fit the frame's time.
    std::shared_ptr<const ShownPictureArt> shownPicture(std::string_view name);

    // Computed on first use, then kept, whatever the outcome.
    const std::optional<CosTable>& cosTable();    // from QUARVANE.EXE; absent when it cannot be read
    const std::optional<LevelIndex>& levelIndex();  // absent when the index fails
    const FigureExtents& extents();
    const FigurePropertyTable& figureProps();

    // Damaged game files met while playing, each text once, in the order met: a room picture
    // that does not decode, a game script with lines that cannot be read or that ends inside a
    // block. Each text names the file (its display path) and the fault; the host logs them.
    std::vector<std::string> problemsFrom(std::size_t first);
    // What a script file loaded for a level could not read (its first rejected line and the count
    // of the others, the block it ends inside), as problems.
    void noteScriptProblems(const ScriptFile& file);

    // The first value of the property under the figure's own block (its name), else under its type's
    // block, when it is an integer or a text that reads as a decimal integer; else `fallback`.
    // Names and types are upper-cased; the property name is used as passed.
    std::int64_t figureProp(std::string_view name, std::string_view type, std::string_view prop, std::int64_t fallback);
    // The values of the property under the block (the block's and the property's names as passed);
    // null when the block, or the property in it, is missing or has no values.
    const std::vector<ScriptValue>* propertyValues(std::string_view block, std::string_view prop);
    // The property's values under the figure's own block (its name) when it has values there, else
    // under its type's block; names and types are upper-cased, the property name is used as passed.
    const std::vector<ScriptValue>* figurePropertyValues(std::string_view name, std::string_view type,
                                                         std::string_view prop);

private:
    std::optional<std::int64_t> propertyNumber(std::string_view block, std::string_view prop);
    // Adds a problem unless it is known already (under the lock).
    void noteProblem(std::string text);

    GameFolder game_;
    ScriptLibrary library_;
    CaptionFont captionFont_;
    std::shared_ptr<const SoundBank> sounds_;
    std::string playerFigureType_;

    std::recursive_mutex lock_;
    std::map<std::string, std::shared_ptr<const SoundBank>, std::less<>> languageSounds_;
    std::map<std::string, std::shared_ptr<WorldAssets>, std::less<>> assets_;
    std::map<std::string, std::shared_ptr<const Compositor>, std::less<>> compositors_;
    std::map<std::string, std::shared_ptr<const ShownPictureArt>, std::less<>> shownPictures_;
    std::optional<std::optional<CosTable>> cosTable_;
    std::optional<std::optional<LevelIndex>> levelIndex_;
    std::optional<FigureExtents> extents_;
    std::optional<FigurePropertyTable> figureProps_;
    std::vector<std::string> problems_;
    std::set<std::string, std::less<>> knownProblems_;
};

}  // namespace quarvane
