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
    enum class Kind { Int, Str, List };
    using List = std::vector<ScriptValue>;

    ScriptValue() : v_(std::int64_t{0}) {}
    static ScriptValue ofInt(std::int64_t n) { return ScriptValue(n); }
    static ScriptValue ofStr(std::string s) { return ScriptValue(std::move(s)); }
    static ScriptValue ofList(List items);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isInt() const { return kind() == Kind::Int; }
    bool isStr() const { return kind() == Kind::Str; }
    bool isList() const { return kind() == Kind::List; }
    // The payload of the matching case; asking for another case throws std::bad_variant_access.
    std::int64_t asInt() const { return std::get<std::int64_t>(v_); }
    const std::string& asStr() const { return std::get<std::string>(v_); }
    const List& asList() const { return std::get<std::shared_ptr<const ListBox>>(v_)->items; }

    // Lists nested inside each other: 0 for an integer or a text, 1 for a list of those, and so on.
    std::uint32_t depth() const { return isList() ? std::get<std::shared_ptr<const ListBox>>(v_)->depth : 0; }
    // The value itself and every value inside it at any depth (saturating at 2^64 - 1).
    std::uint64_t count() const { return isList() ? std::get<std::shared_ptr<const ListBox>>(v_)->count : 1; }

    // Same case and equal payloads; lists element by element. Texts compare by their characters.
    friend bool operator==(const ScriptValue& a, const ScriptValue& b);

private:
    explicit ScriptValue(std::int64_t n) : v_(n) {}
    explicit ScriptValue(std::string s) : v_(std::move(s)) {}

    // A list's storage; its destructor takes nested lists apart one level at a time.
    struct ListBox {
        List items;
        std::uint32_t depth = 1;
        std::uint64_t count = 1;
        ~ListBox();
    };
    explicit ScriptValue(std::shared_ptr<const ListBox> l) : v_(std::move(l)) {}

    std::variant<std::int64_t, std::string, std::shared_ptr<const ListBox>> v_;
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

}  // namespace quarvane
