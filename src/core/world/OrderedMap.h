#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quarvane {

// A text-keyed table that remembers the order in which keys were first stored. Every pass of the
// world over its figures, items or log entries walks this order, so the order reaches the
// simulation and the state digest. A value type: copying copies the table (for entity tables, the
// shared pointers, not the entities).
//
// Invariant: `keys()` holds every stored key exactly once, in first-stored order.
template <typename T>
class OrderedMap {
public:
    OrderedMap() = default;

    // The value under the key, or null when the key is not stored. The pointer lives until the
    // entry is removed or the map is destroyed.
    const T* get(const std::string& key) const {
        const auto found = dict_.find(key);
        return found == dict_.end() ? nullptr : &found->second;
    }
    T* get(const std::string& key) {
        const auto found = dict_.find(key);
        return found == dict_.end() ? nullptr : &found->second;
    }
    // A copy of the value under the key, or absent.
    std::optional<T> value(const std::string& key) const {
        const T* v = get(key);
        return v ? std::optional<T>(*v) : std::nullopt;
    }

    // Stores the value; a new key goes to the end, an existing key keeps its place.
    void set(const std::string& key, T value) {
        const auto [it, inserted] = dict_.insert_or_assign(key, std::move(value));
        if (inserted) keys_.push_back(key);
    }
    // Removes the key; the other keys keep their order. Removing a key that is not stored does nothing.
    void remove(const std::string& key) {
        if (dict_.erase(key) == 0) return;
        keys_.erase(std::remove(keys_.begin(), keys_.end(), key), keys_.end());
    }
    // Stores the value when present, removes the key when absent: the one write of the table.
    void assign(const std::string& key, std::optional<T> value) {
        if (value)
            set(key, std::move(*value));
        else
            remove(key);
    }

    bool contains(const std::string& key) const { return dict_.count(key) != 0; }
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

    const std::vector<std::string>& keys() const { return keys_; }
    // The values in key order.
    std::vector<T> values() const {
        std::vector<T> out;
        out.reserve(keys_.size());
        for (const std::string& k : keys_) out.push_back(dict_.at(k));
        return out;
    }

    // A new map of the entries whose key passes the test, in the same order.
    OrderedMap filtering(const std::function<bool(const std::string&)>& keep) const {
        OrderedMap out;
        for (const std::string& k : keys_)
            if (keep(k)) out.set(k, dict_.at(k));
        return out;
    }

    // A new map with the entry under `from` stored under `to` instead, built by writing every entry
    // in order. Renaming onto a key that is already stored leaves ONE entry for that key, at the
    // earlier of the two places, holding the value of whichever entry comes later: the other value
    // is lost. A caller that renames a live entity must pick a free key first. Renaming a key that
    // is not stored gives an equal copy.
    OrderedMap renaming(const std::string& from, const std::string& to) const {
        OrderedMap out;
        for (const std::string& k : keys_) out.set(k == from ? to : k, dict_.at(k));
        return out;
    }

    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<std::string> keys_;
    std::map<std::string, T> dict_;
};

}  // namespace quarvane
