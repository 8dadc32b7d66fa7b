/*
 * Loads the player's key bindings, preferring the HID entry and converting the old macOS-code
 * entry only when the HID entry is missing or malformed. integerLists validates a stored map of
 * integer lists, and storedForm writes such a map back into the store's value form.
 */
#include "host/BindingsMigration.h"

#include "host/MacKeyCodes.h"

namespace quarvane {

namespace {

// The entry under the key when it is a map whose every value is a list of integers.
std::optional<KeyBindings::PropertyList> integerLists(const SettingsStore& store, std::string_view key) {
    const std::optional<SettingsValue::Map> map = store.dictionary(key);
    if (!map) return std::nullopt;
    KeyBindings::PropertyList lists;
    for (const auto& [id, value] : *map) {
        const SettingsValue::List* list = value.get<SettingsValue::List>();
        // A single non-list value rejects the whole entry, not just that id.
        if (list == nullptr) return std::nullopt;
        std::vector<std::int64_t>& numbers = lists[id];
        for (const SettingsValue& element : *list) {
            const std::int64_t* n = element.get<std::int64_t>();
            if (n == nullptr) return std::nullopt;
            numbers.push_back(*n);
        }
    }
    return lists;
}

SettingsValue storedForm(const KeyBindings::PropertyList& lists) {
    SettingsValue::Map map;
    for (const auto& [id, numbers] : lists) {
        SettingsValue::List list;
        for (const std::int64_t n : numbers) list.emplace_back(n);
        map.emplace(id, SettingsValue(std::move(list)));
    }
    return SettingsValue(std::move(map));
}

}  // namespace

KeyBindings BindingsMigration::load(SettingsStore& store) {
    if (const std::optional<KeyBindings::PropertyList> hid = integerLists(store, key)) return KeyBindings(*hid);
    if (const std::optional<KeyBindings::PropertyList> mac = integerLists(store, macKey)) {
        KeyBindings bindings(usages(*mac));
        // What is written back is the property list held by the bindings, so the next load finds
        // the HID entry and the conversion does not run again.
        store.set(storedForm(bindings.propertyList()), key);
        return bindings;
    }
    return KeyBindings();
}

KeyBindings::PropertyList BindingsMigration::usages(const KeyBindings::PropertyList& fromMac) {
    KeyBindings::PropertyList converted;
    for (const auto& [id, codes] : fromMac) {
        std::vector<std::int64_t>& out = converted[id];
        for (const std::int64_t code : codes) {
            std::optional<std::uint16_t> usage;
            // The range is checked before the narrowing cast. A negative code or a code such as
            // 70000 becomes -1.
            if (code >= 0 && code <= 65535) usage = MacKeyCodes::usage(static_cast<std::uint16_t>(code));
            out.push_back(usage ? std::int64_t{*usage} : -1);
        }
    }
    return converted;
}

}  // namespace quarvane
