#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// An optional non-negative-in-practice integer in the width of Int: the lowest Int stands for
// "none". Reads and compares like std::optional<std::int64_t>, which it converts to and from; a
// value Int cannot hold (a column past 2^31 in a narrower one) is kept as none.
template <class Int>
class BasicOptInt {
public:
    BasicOptInt() = default;
    BasicOptInt(std::nullopt_t) {}
    BasicOptInt(std::int64_t v) : v_(fits(v) ? static_cast<Int>(v) : kNone) {}
    BasicOptInt(const std::optional<std::int64_t>& v) : BasicOptInt(v ? BasicOptInt(*v) : BasicOptInt()) {}
    template <class Other>
    BasicOptInt(const BasicOptInt<Other>& v) : BasicOptInt(std::optional<std::int64_t>(v)) {}

    bool has_value() const { return v_ != kNone; }
    explicit operator bool() const { return v_ != kNone; }
    std::int64_t operator*() const { return v_; }
    std::int64_t value_or(std::int64_t fallback) const { return v_ != kNone ? v_ : fallback; }
    operator std::optional<std::int64_t>() const { return has_value() ? std::optional<std::int64_t>(v_) : std::nullopt; }
    void reset() { v_ = kNone; }

    bool operator==(const BasicOptInt&) const = default;
    bool operator==(std::nullopt_t) const { return !has_value(); }
    bool operator==(std::int64_t v) const { return has_value() && v_ == v; }
    bool operator==(const std::optional<std::int64_t>& v) const { return v ? *this == *v : !has_value(); }

    friend std::ostream& operator<<(std::ostream& out, const BasicOptInt& v) {
        return v ? out << *v : out << "(nullopt)";
    }

private:
    static constexpr Int kNone = std::numeric_limits<Int>::min();
    static bool fits(std::int64_t v) { return v > kNone && v <= std::numeric_limits<Int>::max(); }
    Int v_ = kNone;
};

using OptInt = BasicOptInt<std::int64_t>;
using OptInt32 = BasicOptInt<std::int32_t>;

// Memory for many small objects that all go at once: handed out in order from large blocks and
// given back only when the arena is destroyed. Whoever makes objects in it destroys them.
class ScriptArena {
public:
    ScriptArena() = default;
    ScriptArena(const ScriptArena&) = delete;
    ScriptArena& operator=(const ScriptArena&) = delete;

    // `bytes` bytes aligned for any object of up to 8-byte alignment.
    void* allocate(std::size_t bytes) {
        bytes = (bytes + 7) & ~std::size_t{7};
        if (bytes > left_) {
            if (bytes > kBlock / 4) return blocks_.emplace_back(new std::uint64_t[bytes / 8]).get();
            next_ = reinterpret_cast<std::byte*>(blocks_.emplace_back(new std::uint64_t[kBlock / 8]).get());
            left_ = kBlock;
        }
        void* at = next_;
        next_ += bytes;
        left_ -= bytes;
        return at;
    }

private:
    static constexpr std::size_t kBlock = 8192;
    std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
};

// An immutable text in one pointer: copies share one heap string (counted references), and the
// empty text needs none. Parsed files hand equal names the same string (ScriptNamePool). Reads as
// a const std::string&.
class ScriptName {
public:
    ScriptName() = default;
    explicit ScriptName(std::string text) : rep_(text.empty() ? nullptr : new Rep{{1}, std::move(text)}) {}
    explicit ScriptName(std::string_view text) : ScriptName(std::string(text)) {}
    explicit ScriptName(const char* text) : ScriptName(std::string(text)) {}
    ScriptName(const ScriptName& other) noexcept : rep_(other.rep_) {
        if (rep_) rep_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    ScriptName(ScriptName&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
    ScriptName& operator=(ScriptName other) noexcept {
        std::swap(rep_, other.rep_);
        return *this;
    }
    ScriptName& operator=(std::string text) { return *this = ScriptName(std::move(text)); }
    ScriptName& operator=(const char* text) { return *this = ScriptName(text); }
    ~ScriptName() {
        if (rep_ && rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete rep_;
    }

    const std::string& str() const { return rep_ ? rep_->text : empty_(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return !rep_; }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }

    friend bool operator==(const ScriptName& a, const ScriptName& b) { return a.rep_ == b.rep_ || a.str() == b.str(); }
    friend bool operator==(const ScriptName& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const ScriptName& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const ScriptName& a, const char* b) { return a.str() == b; }
    friend std::string operator+(const ScriptName& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const ScriptName& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const ScriptName& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const ScriptName& b) { return a + b.str(); }
    friend std::ostream& operator<<(std::ostream& out, const ScriptName& name) { return out << name.str(); }

private:
    struct Rep {
        std::atomic<std::uint32_t> refs;
        std::string text;
    };
    static const std::string& empty_() {
        static const std::string none;
        return none;
    }
    Rep* rep_ = nullptr;
};

// Hands out one shared ScriptName per distinct text, for as long as the pool lives. A copy shares
// the names held so far.
class ScriptNamePool {
public:

    ScriptName operator()(std::string_view text) {
        if (text.empty()) return {};
        // Most names repeat what was asked shortly before: a small table of recent names answers
        // those without the hash table.
        ScriptName& recent = recent_[slot(text)];
        if (recent == text) return recent;
        if (const auto found = names_.find(text); found != names_.end()) return recent = found->second;
        ScriptName name(text);
        names_.emplace(std::string_view(name.str()), name);
        return recent = name;
    }

private:
    static std::size_t slot(std::string_view text) {
        const auto at = [&text](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(text[i])); };
        return (text.size() * 7 + at(0) * 31 + at(text.size() / 2) * 17 + at(text.size() - 1) * 131) % kRecent;
    }

    static constexpr std::size_t kRecent = 1024;
    std::array<ScriptName, kRecent> recent_;
    // Keyed by views of the names' own texts, which the held names keep alive.
    std::unordered_map<std::string_view, ScriptName> names_;
};

}  // namespace quarvane
