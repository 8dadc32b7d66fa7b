/*
 * Loads and caches the resources that every session on one game folder shares. The constructor
 * reads the font and the default sound bank at once. Each other accessor takes the recursive lock,
 * looks in its cache, and otherwise decodes from the folder and stores the result. Failures cached
 * as null or nullopt are never retried; asset is the exception, because it stores only successes.
 * figureProps and extents each parse FIGURES.scr into their own table, and the property lookups
 * read the built table through figureProps. Problems found while decoding go to an ordered,
 * de-duplicated list that hosts read with problemsFrom.
 */
#include "world/GameResources.h"

#include <algorithm>

#include "formats/CAMFile.h"
#include "formats/FigureAssets.h"
#include "formats/Latin1Case.h"
#include "script/ScriptDefs.h"
#include "script/ScriptFile.h"
#include "script/ScriptParser.h"
#include "formats/PlainText.h"

namespace quarvane {

namespace {

// The parsed game script FIGURES.scr, or null when the folder has none or its definition files
// fail. Parse failures inside the script only lose the lines concerned.
std::shared_ptr<ScriptFile> figuresScript(const ScriptLibrary& library, const GameFolder& game) {
    // A folder without FIGURES.scr yields null here, before any definition file is read.
    const auto script = library.script("FIGURES.scr");
    if (!script) return nullptr;
    try {
        // ScriptDefs reads the folder's definition files; a throw from it or from the parser makes
        // the whole script null, so both property tables come out empty.
        ScriptDefs defs(game);
        return ScriptParser::parse(script, defs);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A table value written as one word of a property name: an integer in decimal, a text as it is,
// a list as nothing.
std::string word(const ScriptValue& value) {
    if (value.isInt()) return std::to_string(value.asInt());
    if (value.isStr()) return value.asStr();
    // A list yields an empty word, so a name part built from it leaves only the separating space.
    return {};
}

// Marks the separator in an unnamed table: the words before it form the property name, and the
// values after it are the property's values.
bool isEquals(const ScriptValue& value) { return value.isStr() && value.asStr() == "="; }

}  // namespace

GameResources::GameResources(GameFolder game, std::string playerFigureType)
    : game_(std::move(game)),
      library_(game_),
      captionFont_(game_.parse("DATA/1.FNT", [](const Bytes& bytes) { return CaptionFont(bytes); })),
      sounds_(std::make_shared<const SoundBank>(game_, "E")),
      playerFigureType_(std::move(playerFigureType)) {}

std::shared_ptr<const SoundBank> GameResources::soundBank(std::string_view code) {
    // The default bank is set at construction and never replaced, so it is returned without taking
    // the lock.
    if (code == "E") return sounds_;
    std::lock_guard guard(lock_);
    auto it = languageSounds_.find(code);
    if (it == languageSounds_.end()) {
        std::shared_ptr<const SoundBank> bank;
        try {
            bank = std::make_shared<const SoundBank>(game_, code);
        } catch (const std::exception&) {
            bank = sounds_;  // and never tried again
        }
        // A failed code stores the default bank under its own name, so later calls for it find the
        // entry and skip the load.
        it = languageSounds_.emplace(std::string(code), std::move(bank)).first;
    }
    return it->second;
}

std::shared_ptr<WorldAssets> GameResources::asset(std::string_view type) {
    std::lock_guard guard(lock_);
    // Only successes are stored here, so a hit is always a loaded asset.
    if (const auto it = assets_.find(type); it != assets_.end()) return it->second;
    // cosTable takes the same lock again, which the recursive mutex allows; when the table is
    // absent, no figure files are read.
    const auto& table = cosTable();
    if (!table) return nullptr;
    try {
        auto loaded = std::make_shared<const FigureAssets>(std::string(type), game_);
        auto assets = std::make_shared<WorldAssets>(std::move(loaded), *table);
        assets_.emplace(std::string(type), assets);
        return assets;
    } catch (const std::exception&) {
        return nullptr;  // nothing stored: the next request tries again
    }
}

std::shared_ptr<const Compositor> GameResources::compositor(std::string_view camera) {
    std::lock_guard guard(lock_);
    if (const auto it = compositors_.find(camera); it != compositors_.end()) return it->second;
    std::shared_ptr<const Compositor> result;
    // The camera goes into the path and the cache key as passed, so names differing only in case
    // are separate entries.
    const std::string path = "ROOMS/" + std::string(camera) + ".CAM";
    // A camera with no such file stores null without reading anything, so the folder is not
    // searched again for it.
    if (game_.resolve(path)) {
        try {
            result = game_.parse(path, [](Bytes bytes) { return std::make_shared<const Compositor>(CAMFile(std::move(bytes))); });
        } catch (const std::exception& e) {
            // noteProblem takes the lock already held here; the recursive mutex allows it.
            noteProblem(e.what());
            result = nullptr;
        }
    }
    compositors_.emplace(std::string(camera), result);
    return result;
}

std::shared_ptr<const ShownPictureArt> GameResources::shownPicture(std::string_view name) {
    // Upper-casing before the lookup makes "hall" and "HALL" share one entry and one decode.
    const std::string key = latin1UpperCased(name);
    std::lock_guard guard(lock_);
    if (const auto it = shownPictures_.find(key); it != shownPictures_.end()) return it->second;
    std::shared_ptr<const ShownPictureArt> result;
    // The name comes from a script; GameFolder only matches entries of the folder's own listings,
    // so no name reaches outside ROOMS.
    const std::string file = "ROOMS/" + key + ".CAM";
    if (game_.resolve(file)) {
        try {
            result = game_.parse(file, [&key](Bytes bytes) -> std::shared_ptr<const ShownPictureArt> {
                const CAMFile picture(std::move(bytes));
                // A picture with no image, or whose first image has no frame, gives null just as a
                // missing file does.
                if (picture.images.empty()) return nullptr;
                const FlexEntry& image = picture.images.front();
                std::vector<CAMFrame> frames = picture.frames(image);
                if (frames.empty()) return nullptr;
                // The art key joins the upper-cased name and image name, for example name hall and
                // image BG give "rooms/HALL/BG.0".
                return std::make_shared<const ShownPictureArt>(ShownPictureArt{
                    picture.palette, "rooms/" + key + "/" + latin1UpperCased(image.name) + ".0", std::move(frames.front())});
            });
        } catch (const std::exception& e) {
            // An unreadable or damaged picture shows nothing, as a missing one does.
            noteProblem(e.what());
            result = nullptr;
        }
    }
    shownPictures_.emplace(key, result);
    return result;
}

const std::optional<CosTable>& GameResources::cosTable() {
    std::lock_guard guard(lock_);
    // The outer optional records whether the read was tried, the inner one whether it succeeded,
    // so a failure is cached as an empty inner value.
    if (!cosTable_) {
        try {
            cosTable_.emplace(quarvane::cosTable(game_.read("QUARVANE.EXE")));
        } catch (const std::exception&) {
            cosTable_.emplace(std::nullopt);
        }
    }
    return *cosTable_;
}

const std::optional<LevelIndex>& GameResources::levelIndex() {
    std::lock_guard guard(lock_);
    if (!levelIndex_) {
        try {
            // The same two-level cache as the cosine table: a throwing LevelIndex leaves an empty
            // but stored result.
            levelIndex_.emplace(LevelIndex(game_));
        } catch (const std::exception&) {
            levelIndex_.emplace(std::nullopt);
        }
    }
    return *levelIndex_;
}

const FigurePropertyTable& GameResources::figureProps() {
    std::lock_guard guard(lock_);
    if (figureProps_) return *figureProps_;
    FigurePropertyTable table;
    // With no usable script the empty table is still stored, so the script is not parsed again.
    if (const auto file = figuresScript(library_, game_)) {
        for (const auto& block : file->blocks()) {
            // Blocks of one name share one map, so the first definition wins across them too.
            auto& props = table[latin1UpperCased(block->name)];
            for (const ScriptTable& t : block->tables) {
                std::string name;
                std::vector<ScriptValue> values;
                // A named table gives its name and all its values directly.
                if (t.name) {
                    name = *t.name;
                    values = t.values;
                } else {
                    // An unnamed table without "=" holds no property and is skipped.
                    const auto equals = std::find_if(t.values.begin(), t.values.end(), isEquals);
                    if (equals == t.values.end()) continue;
                    // Example: the values WALK, 3, "=", 10, 20 give the name "WALK 3" and the
                    // values 10 and 20.
                    for (auto v = t.values.begin(); v != equals; ++v) {
                        if (v != t.values.begin()) name += ' ';
                        name += word(*v);
                    }
                    values.assign(equals + 1, t.values.end());
                }
                // try_emplace keeps the first definition of a property; later ones with the same
                // upper-cased name are ignored.
                props.try_emplace(latin1UpperCased(name), std::move(values));
            }
        }
    }
    figureProps_.emplace(std::move(table));
    return *figureProps_;
}

const FigureExtents& GameResources::extents() {
    std::lock_guard guard(lock_);
    if (extents_) return *extents_;
    FigureExtents table;
    // Parses FIGURES.scr again, separately from figureProps.
    if (const auto file = figuresScript(library_, game_)) {
        for (const auto& block : file->blocks()) {
            for (const ScriptTable& t : block->tables) {
                // Only a table named EXTENT with at least three values counts; extra values are
                // ignored.
                if (t.name != "EXTENT" || t.values.size() < 3) continue;
                if (!t.values[0].isInt() || !t.values[1].isInt() || !t.values[2].isInt()) continue;
                // Plain assignment, so a later EXTENT for the same upper-cased block replaces an
                // earlier one, unlike figureProps, where the first wins.
                table[latin1UpperCased(block->name)] = Vec3d{static_cast<double>(t.values[0].asInt()),
                                                             static_cast<double>(t.values[1].asInt()),
                                                             static_cast<double>(t.values[2].asInt())};
            }
        }
    }
    extents_.emplace(std::move(table));
    return *extents_;
}

void GameResources::noteProblem(std::string text) {
    std::lock_guard guard(lock_);
    // knownProblems_ filters repeats, so each text appears once in problems_, at the place it was
    // first met.
    if (knownProblems_.insert(text).second) problems_.push_back(std::move(text));
}

std::vector<std::string> GameResources::problemsFrom(std::size_t first) {
    std::lock_guard guard(lock_);
    // Callers pass how many problems they have already seen: with 5 problems and first 3 they get
    // the last two, and any first at or past the end gives none.
    if (first >= problems_.size()) return {};
    return {problems_.begin() + static_cast<std::ptrdiff_t>(first), problems_.end()};
}

void GameResources::noteScriptProblems(const ScriptFile& file) {
    // A file with no failures that ends outside every block adds nothing.
    if (file.failures.empty() && !file.endsInside) return;
    // The library names a script after its file: the file's name with ".scr" for its extension.
    const std::string& name = file.name();
    // Keeps everything before the last dot, so "LEVEL1.scr" gives "LEVEL1"; a name without a dot
    // is kept whole, since rfind's npos takes the whole string.
    const std::string stem = name.substr(0, name.rfind('.'));
    const auto path = game_.resolve("SCRIPT/" + stem + ".SCP");
    // When no such .SCP file resolves, the script's own name is shown instead.
    const std::string shown = path ? displayPath(*path) : name;
    if (!file.failures.empty()) {
        const ScriptFile::Failure& first = file.failures.front();
        std::string text = shown + ": line " + std::to_string(first.line) + " cannot be read: " + first.message;
        // Only the first failure is quoted in full; three failures, for example, add "(and 2 more
        // lines)".
        if (const std::size_t more = file.failures.size() - 1; more > 0)
            text += " (and " + std::to_string(more) + (more == 1 ? " more line)" : " more lines)");
        noteProblem(std::move(text));
    }
    if (file.endsInside) noteProblem(shown + ": the file ends inside the block " + *file.endsInside);
}

const std::vector<ScriptValue>* GameResources::propertyValues(std::string_view block, std::string_view prop) {
    // figureProps builds the table under the lock; once built it never changes, so it is read
    // without the lock.
    const FigurePropertyTable& table = figureProps();
    const auto props = table.find(block);
    if (props == table.end()) return nullptr;
    const auto values = props->second.find(prop);
    // A property that is present but has no values counts as missing, which lets propertyNumber
    // take front() unchecked and lets figurePropertyValues fall through to the type.
    if (values == props->second.end() || values->second.empty()) return nullptr;
    return &values->second;
}

const std::vector<ScriptValue>* GameResources::figurePropertyValues(std::string_view name, std::string_view type,
                                                                    std::string_view prop) {
    if (const auto* values = propertyValues(latin1UpperCased(name), prop)) return values;
    return propertyValues(latin1UpperCased(type), prop);
}

std::optional<std::int64_t> GameResources::propertyNumber(std::string_view block, std::string_view prop) {
    const std::vector<ScriptValue>* values = propertyValues(block, prop);
    if (!values) return std::nullopt;
    const ScriptValue& first = values->front();
    if (first.isInt()) return first.asInt();
    // A text counts only when parseDecimal accepts it; otherwise the result is empty and
    // figureProp tries the next block.
    if (first.isStr()) return parseDecimal(first.asStr(), true);
    return std::nullopt;
}

std::int64_t GameResources::figureProp(std::string_view name, std::string_view type, std::string_view prop, std::int64_t fallback) {
    // A block that has the property but no readable number falls through to the type's block, then
    // to fallback.
    if (const auto value = propertyNumber(latin1UpperCased(name), prop)) return *value;
    if (const auto value = propertyNumber(latin1UpperCased(type), prop)) return *value;
    return fallback;
}

}  // namespace quarvane
