#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "host/HostLog.h"
#include "host/JSONValue.h"
#include "host/MemoryStore.h"

namespace quarvane {

// The settings store of the program: settings.json, mirrored in memory. Reads answer from the
// mirror; every set() rewrites the whole file, atomically and durably. Problems go to the log in
// the category "settings" and never stop the program.
class FileSettingsStore : public SettingsStore {
public:
    // Reads the file. A missing file gives an empty store silently; a file that does not decode
    // is reported ("Ignoring unreadable ...") and gives an empty store. Such a file, or one that
    // exists but cannot be read, is renamed aside before the first write would replace it.
    // Anything that is not a regular file (a named pipe, a folder) is never read, moved or
    // written over: it is reported as unreadable, and every write fails. A symbolic link is read
    // and written through. Without a log nothing is reported.
    FileSettingsStore(std::filesystem::path file, std::shared_ptr<HostLog> log);

    std::optional<SettingsValue> object(std::string_view forKey) const override;
    std::int64_t integer(std::string_view forKey) const override;
    bool boolean(std::string_view forKey) const override;
    std::optional<std::string> string(std::string_view forKey) const override;
    std::optional<SettingsValue::Map> dictionary(std::string_view forKey) const override;
    // Stores the value and writes the file, even when nothing changed. A value the file cannot
    // hold (a real number, a text that is not UTF-8) is refused with "Not storing <key>: ...".
    void set(std::optional<SettingsValue> value, std::string_view forKey) override;

    // Writes every stored value to the file; a failure is logged ("Could not write ...") and the
    // values stay in memory for the next write.
    void write();

    const std::filesystem::path& file() const { return file_; }

private:
    void writeLocked();
    // Renames the unreadable file (at `target`, where the links lead) aside, never over an earlier
    // copy; false when it could not.
    bool keepUnreadableAside(const std::filesystem::path& target, std::string& fault);
    void report(const std::string& message) const;

    std::filesystem::path file_;
    std::shared_ptr<HostLog> log_;
    MemoryStore memory_;
    JSONValue::Object stored_;
    std::mutex lock_;
    // The file on disk holds settings this store could not read; keep it before replacing it.
    bool keepAside_ = false;
};

}  // namespace quarvane
