#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quarvane {

// The one run-time value of the script language: an integer, a text (UTF-8) or a list of values.
// A plain value: lists share immutable storage and are replaced, never edited in place.
//
// Lists may nest without limit (a script can wrap a list in itself once per statement), so nothing
// here recurses once per nesting level: comparing, the text forms and destruction all walk with
// explicit stacks. Each list knows its depth and how many values it holds, counted through every
// level (shared lists once per place), so that the machine can refuse to build values too large to use.
class ScriptValue {
public:
    enum class Kind : std::uint8_t { Int, Str, List };
    using List = std::vector<ScriptValue>;

    // Integers are held in place: making, copying and dropping one never touches the heap.
    ScriptValue() noexcept : n_(0) {}
    static ScriptValue ofInt(std::int64_t n) noexcept { return ScriptValue(n); }
    static ScriptValue ofStr(std::string s) { return ScriptValue(std::move(s)); }
    static ScriptValue ofList(List items);

    ScriptValue(const ScriptValue& other) : kind_(other.kind_) {
        if (kind_ == Kind::Int) n_ = other.n_;
        else copyFrom(other);
    }
    ScriptValue(ScriptValue&& other) noexcept : kind_(other.kind_) {
        if (kind_ == Kind::Int) n_ = other.n_;
        else moveFrom(std::move(other));
    }
    ScriptValue& operator=(const ScriptValue& other) {
        if (kind_ == Kind::Int && other.kind_ == Kind::Int) n_ = other.n_;
        else if (this != &other) assignSlow(other);
        return *this;
    }
    ScriptValue& operator=(ScriptValue&& other) noexcept {
        if (kind_ == Kind::Int && other.kind_ == Kind::Int) n_ = other.n_;
        else if (this != &other) moveAssignSlow(std::move(other));
        return *this;
    }
    ~ScriptValue() {
        if (kind_ != Kind::Int) destroy();
    }

    Kind kind() const { return kind_; }
    bool isInt() const { return kind_ == Kind::Int; }
    bool isStr() const { return kind_ == Kind::Str; }
    bool isList() const { return kind_ == Kind::List; }
    // The payload of the matching case; asking for another case throws std::bad_variant_access.
    std::int64_t asInt() const {
        if (kind_ != Kind::Int) throw std::bad_variant_access();
        return n_;
    }
    const std::string& asStr() const {
        if (kind_ != Kind::Str) throw std::bad_variant_access();
        return s_;
    }
    const List& asList() const {
        if (kind_ != Kind::List) throw std::bad_variant_access();
        return l_->items;
    }

    // Lists nested inside each other: 0 for an integer or a text, 1 for a list of those, and so on.
    std::uint32_t depth() const { return isList() ? l_->depth : 0; }
    // The value itself and every value inside it at any depth (saturating at 2^64 - 1).
    std::uint64_t count() const { return isList() ? l_->count : 1; }

    // Same case and equal payloads; lists element by element. Texts compare by their characters.
    friend bool operator==(const ScriptValue& a, const ScriptValue& b) {
        if (a.kind_ == Kind::Int && b.kind_ == Kind::Int) return a.n_ == b.n_;
        return equalSlow(a, b);
    }

private:
    // A list's storage; its destructor takes nested lists apart one level at a time.
    struct ListBox {
        List items;
        std::uint32_t depth = 1;
        std::uint64_t count = 1;
        ~ListBox();
    };

    explicit ScriptValue(std::int64_t n) noexcept : n_(n) {}
    explicit ScriptValue(std::string s) : kind_(Kind::Str), s_(std::move(s)) {}
    explicit ScriptValue(std::shared_ptr<const ListBox> l) : kind_(Kind::List), l_(std::move(l)) {}

    static bool equalSlow(const ScriptValue& a, const ScriptValue& b);
    void copyFrom(const ScriptValue& other);
    void moveFrom(ScriptValue&& other) noexcept;
    void assignSlow(const ScriptValue& other);
    void moveAssignSlow(ScriptValue&& other) noexcept;
    void destroy() noexcept;

    Kind kind_ = Kind::Int;
    union {
        std::int64_t n_;
        std::string s_;
        std::shared_ptr<const ListBox> l_;
    };
};

// Condition truth: a non-zero integer, a non-empty text, a non-empty list.
bool truth(const ScriptValue& value);
// Plain text form: the decimal integer, the text itself, or the quoted form of a list.
std::string pyStr(const ScriptValue& value);
// Quoted form: the decimal integer, the quoted text, or "[a, b]" of the quoted elements.
std::string pyRepr(const ScriptValue& value);
// A text quoted with ' (or " when it holds ' and no "), with \t \n \r \\ \<quote> and \xhh escapes.
std::string pyRepr(std::string_view text);

// An unambiguous text naming the case of every value, for digests and logs: "i:" and the decimal
// integer, "s:" and the quoted text (pyRepr), "l:[" and the elements' debug texts separated by ","
// and "]". Examples: i:-3, s:'a b', l:[i:1,s:'1',l:[]].
std::string debugText(const ScriptValue& value);

// The generic text form, the one written into state digests and position notes: "int(n)" for an
// integer, "str(\"text\")" for a text (backslash escapes for \" and \\, \t \n \r, and \u{hh} for
// other control characters), and "list([...])" for a list whose elements each read
// "ScriptValue." and their own generic form, joined by ", ". Example:
// list([ScriptValue.int(1), ScriptValue.str("a"), ScriptValue.list([])]).
std::string genericText(const ScriptValue& value);
// The list form inside "list(...)": "[" + the elements, each "ScriptValue." and its generic form,
// joined by ", " + "]". A record of two zeros reads [ScriptValue.int(0), ScriptValue.int(0)].
std::string genericListText(const ScriptValue::List& items);

}  // namespace quarvane
