/*
 * Records a play session as JSON lines in a folder: the constructor moves an earlier recording
 * aside, copies the save the session was loaded from, if any, and writes one header line with the
 * generator state and settings; write then appends one encoded Line per call. decodeHeader and
 * decodeLine read such texts back, checking each field's type: a bad header throws FormatError,
 * while a bad line gives none. silent_ is shared by the constructor, close and write, and once set
 * it stops all writing.
 */
#include "diag/SessionRecorder.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <system_error>

#include "formats/FormatError.h"
#include "game/Settings.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// An integer that fits 64 bits (nlohmann would otherwise turn reals and flags into numbers).
std::optional<std::int64_t> integerOf(const Json& value) {
    // is_number_integer holds for signed and unsigned values alike, so unsigned ones go to the
    // second test; 18446744073709551615 is parsed as unsigned, exceeds INT64_MAX and is refused.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    return std::nullopt;
}

std::optional<Json> parseObject(std::string_view text) {
    // With exceptions turned off, text that is not JSON comes back as a discarded value instead of
    // throwing.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

[[noreturn]] void headerFault(const std::string& what) { throw FormatError("session.jsonl header: " + what); }

const Json& required(const Json& header, const char* key) {
    const auto found = header.find(key);
    if (found == header.end()) headerFault(std::string("missing key \"") + key + "\"");
    return *found;
}

std::int64_t requiredInteger(const Json& header, const char* key) {
    const std::optional<std::int64_t> n = integerOf(required(header, key));
    if (!n) headerFault(std::string("\"") + key + "\" is not an integer");
    return *n;
}

bool requiredFlag(const Json& header, const char* key) {
    const Json& value = required(header, key);
    if (!value.is_boolean()) headerFault(std::string("\"") + key + "\" is not true or false");
    return value.get<bool>();
}

std::string requiredText(const Json& header, const char* key) {
    const Json& value = required(header, key);
    if (!value.is_string()) headerFault(std::string("\"") + key + "\" is not a text");
    return value.get<std::string>();
}

// The generator state is installed into the world as it stands, so it is checked whole here.
PyRandom::State randomState(const Json& header) {
    const Json& rng = required(header, "rng");
    if (!rng.is_object()) headerFault("\"rng\" is not an object");
    const std::optional<std::int64_t> index = rng.contains("index") ? integerOf(rng["index"]) : std::nullopt;
    // Both 0 and stateWords itself are accepted; a missing or non-integer index gets the same
    // message.
    if (!index || *index < 0 || *index > PyRandom::stateWords)
        headerFault("\"rng\" has no \"index\" in 0 ... " + std::to_string(PyRandom::stateWords));
    const auto mt = rng.find("mt");
    if (mt == rng.end() || !mt->is_array() || mt->size() != static_cast<std::size_t>(PyRandom::stateWords))
        headerFault("\"rng\" has no \"mt\" of " + std::to_string(PyRandom::stateWords) + " numbers");
    PyRandom::State state;
    state.index = *index;
    state.mt.reserve(mt->size());  // exactly 624, checked above
    for (const Json& word : *mt) {
        const std::optional<std::int64_t> n = integerOf(word);
        // Each word must fit 32 bits unsigned; one negative value or one of 2^32 or more stops the
        // whole header.
        if (!n || *n < 0 || *n > 0xFFFFFFFFll) headerFault("\"rng\" \"mt\" holds a number outside 0 ... 4294967295");
        state.mt.push_back(static_cast<std::uint32_t>(*n));
    }
    return state;
}

}  // namespace

SessionRecorder::SessionRecorder(std::filesystem::path directory_) : directory(std::move(directory_)) {}

SessionRecorder::SessionRecorder(std::filesystem::path directory_, const GameSession& session)
    : directory(std::move(directory_)) {
    // Unlike the calls that take ec, these create_directories and copy calls throw
    // filesystem_error out of the constructor when they fail.
    if (directory.has_parent_path()) fs::create_directories(directory.parent_path());
    std::error_code ec;
    if (fs::exists(directory, ec)) {
        // Any earlier previous recording is removed first so that the rename has a free name.
        const fs::path previous = previousDirectory();
        fs::remove_all(previous, ec);
        fs::rename(directory, previous, ec);
        // When the old recording could not be moved aside, at least none of its start save may
        // pass for this session's.
        fs::remove_all(directory / startSaveName, ec);
    }
    fs::create_directories(directory);
    if (session.loadedFrom()) {
        // Links are left out: the copy holds the save's own files, never what a link points to.
        fs::copy(*session.loadedFrom(), directory / startSaveName,
                 fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    }
    std::string header;
    // The header is encoded before the file is opened, so a session that cannot be encoded leaves
    // no session file at all.
    try {
        header = encode(headerOf(session));
    } catch (const nlohmann::json::exception&) {
        silent_ = true;  // a language text that is not UTF-8: nothing can be recorded
        return;
    }
    handle_.open(directory / fileName, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!handle_) {
        silent_ = true;
        return;
    }
    handle_ << header << '\n';
    handle_.flush();
    // A failed header write only clears the stream; later lines go to the same handle.
    if (!handle_) handle_.clear();
}

SessionRecorder::Header SessionRecorder::headerOf(const GameSession& session) {
    const World& world = session.world();
    // Without settings in the world, fixed defaults fill the header.
    const Settings settings = world.settings ? *world.settings : Settings(100, 100, 30, true, MusicArrangement::generalMIDI, "E");
    Header header;
    header.start = session.loadedFrom() ? "save" : "new";
    header.rng = world.rng.state();
    header.autoDifficulty = session.autoDifficulty;
    header.sound = settings.sound;
    header.music = settings.music;
    header.gamma = settings.gamma;
    header.subtitles = settings.subtitles;
    header.language = settings.language;
    return header;
}

std::string SessionRecorder::encode(const Header& header) {
    // The keys are set in alphabetical order, and nlohmann's default object sorts them anyway;
    // language is left out when there is none.
    Json object = Json::object();  // sorted keys, as the format asks
    object["autoDifficulty"] = header.autoDifficulty;
    object["gamma"] = header.gamma;
    if (header.language) object["language"] = *header.language;
    object["music"] = header.music;
    object["rng"] = Json{{"index", header.rng.index}, {"mt", header.rng.mt}};
    object["sound"] = header.sound;
    object["start"] = header.start;
    object["subtitles"] = header.subtitles;
    object["version"] = header.version;
    // dump throws on text that is not UTF-8, which the constructor catches.
    return object.dump();
}

SessionRecorder::Header SessionRecorder::decodeHeader(std::string_view text) {
    const std::optional<Json> object = parseObject(text);
    if (!object) headerFault("not a JSON object");
    Header header;
    // Fields are read in this order, so a header with several faults reports the first: version,
    // start, rng, then the rest.
    header.version = requiredInteger(*object, "version");
    header.start = requiredText(*object, "start");
    header.rng = randomState(*object);
    header.autoDifficulty = requiredFlag(*object, "autoDifficulty");
    header.sound = requiredInteger(*object, "sound");
    header.music = requiredInteger(*object, "music");
    header.gamma = requiredInteger(*object, "gamma");
    header.subtitles = requiredFlag(*object, "subtitles");
    if (const auto language = object->find("language"); language != object->end()) {
        if (!language->is_string()) headerFault("\"language\" is not a text");
        header.language = language->get<std::string>();
    }
    return header;
}

std::optional<SessionRecorder::Line> SessionRecorder::decodeLine(std::string_view text) {
    const std::optional<Json> object = parseObject(text);
    if (!object) return std::nullopt;
    Line line;
    // Absent fields stay none; a present one of the wrong type rejects the whole line:
    // {"t":5,"a":[1,2.5]} gives none because 2.5 is not an integer.
    if (const auto t = object->find("t"); t != object->end()) {
        line.t = integerOf(*t);
        if (!line.t) return std::nullopt;
    }
    // field points at the Line member to fill, so one loop checks all three text fields.
    for (const auto& [key, field] : {std::pair{"e", &line.e}, std::pair{"s", &line.s}, std::pair{"digest", &line.digest}}) {
        const auto found = object->find(key);
        if (found == object->end()) continue;
        if (!found->is_string()) return std::nullopt;
        *field = found->get<std::string>();
    }
    if (const auto a = object->find("a"); a != object->end()) {
        if (!a->is_array()) return std::nullopt;
        std::vector<std::int64_t> numbers;
        numbers.reserve(a->size());  // elements the text holds
        for (const Json& n : *a) {
            const std::optional<std::int64_t> value = integerOf(n);
            if (!value) return std::nullopt;
            numbers.push_back(*value);
        }
        line.a = std::move(numbers);
    }
    return line;
}

void SessionRecorder::checkpoint(const World& world) {
    // Stamps the checkpoint with the world's frame count and its state digest.
    checkpoint(world.frames, world.stateDigest());
}

void SessionRecorder::close() {
    handle_.close();
    handle_.clear();
    // After close every later write returns at once.
    silent_ = true;
}

std::filesystem::path SessionRecorder::directoryIn(const std::filesystem::path& logsFolder) {
    return logsFolder / folderName;
}

std::filesystem::path SessionRecorder::previousDirectoryOf(const std::filesystem::path& directory) {
    // A trailing separator would leave an empty last name: drop it first.
    const std::filesystem::path folder = directory.has_filename() ? directory : directory.parent_path();
    // Example: "logs/session/" has no file name, so "logs/session" is used, and the sibling is
    // "session" with previousSuffix appended, still inside "logs".
    return folder.parent_path() / (folder.filename().string() + std::string(previousSuffix));
}

std::optional<std::string> SessionRecorder::encode(const Line& line) {
    // nlohmann's objects keep their keys sorted, which is the order the format asks for.
    nlohmann::json object = nlohmann::json::object();
    if (line.a) object["a"] = *line.a;
    if (line.digest) object["digest"] = *line.digest;
    if (line.e) object["e"] = *line.e;
    if (line.s) object["s"] = *line.s;
    if (line.t) object["t"] = *line.t;
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a text that is not UTF-8
    }
}

void SessionRecorder::write(const Line& line, bool create) {
    // A silent recorder and a line that cannot be encoded both leave the file untouched.
    if (silent_) return;
    const std::optional<std::string> text = encode(line);
    if (!text) return;
    // create truncates the file to start afresh; otherwise a closed handle, as after a failed
    // open, is reopened to append, so each write tries the open again.
    if (create || !handle_.is_open()) {
        handle_.close();
        handle_.clear();
        handle_.open(directory / "session.jsonl",
                     std::ios::binary | std::ios::out | (create ? std::ios::trunc : std::ios::app));
        if (!handle_) return;
    }
    handle_ << *text << '\n';
    handle_.flush();
    // A failed write leaves the stream failed; clear it so that the next line is tried afresh.
    if (!handle_) handle_.clear();
}

}  // namespace quarvane
