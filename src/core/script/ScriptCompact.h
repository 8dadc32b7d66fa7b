#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

namespace quarvane {

// An optional value kept on the heap: one pointer wide, for parts of a statement that few statements
// have (a LOCALVAR's initial value, the parts of an IF). Copies copy the value. Reads like
// std::optional.
template <class T>
class Boxed {
public:
    Boxed() = default;
    Boxed(std::nullopt_t) {}
    Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    Boxed& operator=(std::nullopt_t) {
        p_.reset();
        return *this;
    }
    Boxed& operator=(T value) {
        p_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return p_ != nullptr; }
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }
    void reset() { p_.reset(); }

    bool operator==(const Boxed& other) const { return p_ ? other.p_ && *p_ == *other.p_ : !other.p_; }
    bool operator==(std::nullopt_t) const { return !p_; }

private:
    std::unique_ptr<T> p_;
};

// An optional non-negative-in-practice integer in eight bytes: the lowest int64 stands for "none".
// Reads and compares like std::optional<std::int64_t>, which it converts to and from.
class OptInt {
public:
    OptInt() = default;
    OptInt(std::nullopt_t) {}
    OptInt(std::int64_t v) : v_(v) {}
    OptInt(const std::optional<std::int64_t>& v) : v_(v ? *v : kNone) {}

    bool has_value() const { return v_ != kNone; }
    explicit operator bool() const { return v_ != kNone; }
    std::int64_t operator*() const { return v_; }
    std::int64_t value_or(std::int64_t fallback) const { return v_ != kNone ? v_ : fallback; }
    operator std::optional<std::int64_t>() const { return has_value() ? std::optional<std::int64_t>(v_) : std::nullopt; }
    void reset() { v_ = kNone; }

    bool operator==(const OptInt&) const = default;
    bool operator==(std::nullopt_t) const { return !has_value(); }
    bool operator==(std::int64_t v) const { return v_ == v && v != kNone; }
    bool operator==(const std::optional<std::int64_t>& v) const { return *this == OptInt(v); }

    friend std::ostream& operator<<(std::ostream& out, const OptInt& v) {
        return v ? out << *v : out << "(nullopt)";
    }

private:
    static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
    std::int64_t v_ = kNone;
};

}  // namespace quarvane
