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
class ScriptValue {
public:
    enum class Kind { Int, Str, List };
    using List = std::vector<ScriptValue>;

    ScriptValue() : v_(std::int64_t{0}) {}
    static ScriptValue ofInt(std::int64_t n) { return ScriptValue(n); }
    static ScriptValue ofStr(std::string s) { return ScriptValue(std::move(s)); }
    static ScriptValue ofList(List items) { return ScriptValue(std::make_shared<const List>(std::move(items))); }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isInt() const { return kind() == Kind::Int; }
    bool isStr() const { return kind() == Kind::Str; }
    bool isList() const { return kind() == Kind::List; }
    // The payload of the matching case; asking for another case throws std::bad_variant_access.
    std::int64_t asInt() const { return std::get<std::int64_t>(v_); }
    const std::string& asStr() const { return std::get<std::string>(v_); }
    const List& asList() const { return *std::get<std::shared_ptr<const List>>(v_); }

    // Same case and equal payloads; lists element by element. Texts compare by their characters.
    friend bool operator==(const ScriptValue& a, const ScriptValue& b);

private:
    explicit ScriptValue(std::int64_t n) : v_(n) {}
    explicit ScriptValue(std::string s) : v_(std::move(s)) {}
    explicit ScriptValue(std::shared_ptr<const List> l) : v_(std::move(l)) {}

    std::variant<std::int64_t, std::string, std::shared_ptr<const List>> v_;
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
