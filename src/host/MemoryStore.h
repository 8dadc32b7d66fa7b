#pragma once

#include <map>
#include <string>

#include "game/Settings.h"

namespace quarvane {

// A settings store held in memory only: the mirror behind the file store, and the store of tests
// and of runs that keep nothing. Takes no lock; its users run on one thread.
class MemoryStore : public SettingsStore {
public:
    std::optional<SettingsValue> object(std::string_view forKey) const override;
    std::int64_t integer(std::string_view forKey) const override;
    bool boolean(std::string_view forKey) const override;
    std::optional<std::string> string(std::string_view forKey) const override;
    std::optional<SettingsValue::Map> dictionary(std::string_view forKey) const override;
    void set(std::optional<SettingsValue> value, std::string_view forKey) override;

    // Every value exactly as it was set.
    std::map<std::string, SettingsValue, std::less<>> values;

private:
    const SettingsValue* find(std::string_view key) const;
};

}  // namespace quarvane
