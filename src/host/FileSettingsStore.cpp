#include "host/FileSettingsStore.h"

#include <chrono>
#include <ctime>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <system_error>

#include "formats/GameFolder.h"
#include "host/HostText.h"
#include "save/SaveFiles.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view category = "settings";

// Only a regular file is settings: a named pipe would block the start for ever, and a folder or a
// device is nothing this store may read, replace or move.
constexpr std::string_view notRegular = "not a regular file";

// The file a symbolic link at `path` leads to, through any links after it; `path` itself when it
// is no link. None, with the error in `ec`, when a link cannot be read or the links go round.
std::optional<fs::path> throughLinks(fs::path path, std::error_code& ec) {
    for (int hop = 0; hop < 40; ++hop) {
        if (!fs::is_symlink(fs::symlink_status(path, ec))) {
            ec.clear();
            return path;
        }
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) return std::nullopt;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return std::nullopt;
}

}  // namespace

FileSettingsStore::FileSettingsStore(fs::path file, std::shared_ptr<HostLog> log)
    : file_(std::move(file)), log_(std::move(log)) {
    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    if (status.type() == fs::file_type::not_found) return;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        report("Ignoring unreadable " + displayPath(file_) + ":" + std::string(notRegular));
        return;
    }
    // A file that cannot be read (permissions) starts an empty store without a word, but whatever
    // is there is kept when the first change would replace it.
    Bytes bytes;
    try {
        bytes = readWholeFile(file_);
    } catch (const std::exception&) {
        keepAside_ = true;
    }
    if (keepAside_) return;
    try {
        stored_ = decodeSettingsFile(bytes);
    } catch (const SettingsFileError& error) {
        report("Ignoring unreadable " + displayPath(file_) + ":" + error.what());
        keepAside_ = true;
        return;
    }
    for (const auto& [key, value] : stored_) memory_.set(value.native(), key);
}

std::optional<SettingsValue> FileSettingsStore::object(std::string_view forKey) const { return memory_.object(forKey); }
std::int64_t FileSettingsStore::integer(std::string_view forKey) const { return memory_.integer(forKey); }
bool FileSettingsStore::boolean(std::string_view forKey) const { return memory_.boolean(forKey); }
std::optional<std::string> FileSettingsStore::string(std::string_view forKey) const { return memory_.string(forKey); }
std::optional<SettingsValue::Map> FileSettingsStore::dictionary(std::string_view forKey) const {
    return memory_.dictionary(forKey);
}

void FileSettingsStore::set(std::optional<SettingsValue> value, std::string_view forKey) {
    const std::lock_guard guard(lock_);
    std::optional<JSONValue> converted;
    if (value) {
        // A key that is not UTF-8 could not be written either.
        converted = isValidUtf8(forKey) ? JSONValue::from(*value) : std::nullopt;
        if (!converted) {
            report("Not storing " + std::string(forKey) + ": unsupported value type");
            return;
        }
    }
    memory_.set(std::move(value), forKey);
    if (converted) {
        stored_.insert_or_assign(std::string(forKey), std::move(*converted));
    } else if (const auto it = stored_.find(forKey); it != stored_.end()) {
        stored_.erase(it);
    }
    writeLocked();
}

void FileSettingsStore::write() {
    const std::lock_guard guard(lock_);
    writeLocked();
}

void FileSettingsStore::writeLocked() {
    const auto fault = [&](const std::string& description) {
        report("Could not write " + displayPath(file_) + ":" + description);
    };
    const fs::path folder = file_.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return fault("cannot create the folder " + displayPath(folder) + ": " + ec.message());
    }
    Bytes bytes;
    try {
        bytes = encodeSettingsFile(stored_);
    } catch (const SettingsFileError& error) {
        return fault(error.what());
    }
    // A link is written through: the file it leads to is replaced, the link stays.
    std::error_code ec;
    const std::optional<fs::path> target = throughLinks(file_, ec);
    if (!target) return fault(ec.message());
    const fs::file_status there = fs::symlink_status(*target, ec);
    if (fs::exists(there) && !fs::is_regular_file(there)) return fault(std::string(notRegular));
    if (keepAside_) {
        std::string problem;
        if (!keepUnreadableAside(*target, problem)) return fault(problem);
    }
    try {
        writeFileAtomically(*target, bytes);
    } catch (const fs::filesystem_error& error) {
        return fault(HostText::fileFailure(error));
    } catch (const std::exception& error) {
        return fault(error.what());
    }
}

bool FileSettingsStore::keepUnreadableAside(const fs::path& target, std::string& problem) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::string stem = target.filename().string() + ".unreadable-" + fmt::format("{:%Y-%m-%dT%H.%M.%SZ}", fmt::gmtime(now));
    for (int copy = 1; copy < 1000; ++copy) {
        const fs::path aside = target.parent_path() / (copy == 1 ? stem : stem + "-" + std::to_string(copy));
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(target, aside, ec);
        if (ec == std::errc::no_such_file_or_directory) {
            // The file went away meanwhile: nothing is left to keep.
            keepAside_ = false;
            return true;
        }
        if (ec) {
            problem = "cannot keep the unreadable file as " + displayPath(aside) + ": " + ec.message();
            return false;
        }
        keepAside_ = false;
        if (log_) log_->info(category, "Kept unreadable settings as " + displayPath(aside));
        return true;
    }
    problem = "cannot find a free name to keep the unreadable file under";
    return false;
}

void FileSettingsStore::report(const std::string& message) const {
    if (log_) log_->error(category, message);
}

}  // namespace quarvane
