/*
 * Implements the storage management, list construction, equality and text forms of ScriptValue, a
 * tagged union of an integer, a string and a shared immutable list box. The copy and move helpers
 * construct the active union member in raw storage once `kind_` is set, and `destroy` returns a
 * value to integer 0. `ofList` computes depth and total count once, so equality can reject
 * mismatched lists cheaply. Equality, the text writers and the ListBox destructor walk nested
 * lists with explicit stacks of (list, next index) frames, so nesting depth never grows the call
 * stack.
 */
#include "script/ScriptValue.h"

#include <algorithm>
#include <cstdint>

#include "formats/Latin1Case.h"

namespace quarvane {

// The union's string and shared_ptr members are raw storage here, so they are built with placement
// new; plain assignment would act on an object that was never constructed. The caller must already
// have set `kind_` to `other.kind_`.
void ScriptValue::copyFrom(const ScriptValue& other) {
    switch (other.kind_) {
        case Kind::Int: n_ = other.n_; break;
        case Kind::Str: new (&s_) std::string(other.s_); break;
        case Kind::List: new (&l_) std::shared_ptr<const ListBox>(other.l_); break;
    }
}

// `other` keeps its kind, with its string or pointer left moved-from, so its own destructor still
// runs the matching member destructor.
void ScriptValue::moveFrom(ScriptValue&& other) noexcept {
    switch (other.kind_) {
        case Kind::Int: n_ = other.n_; break;
        case Kind::Str: new (&s_) std::string(std::move(other.s_)); break;
        case Kind::List: new (&l_) std::shared_ptr<const ListBox>(std::move(other.l_)); break;
    }
}

void ScriptValue::destroy() noexcept {
    switch (kind_) {
        case Kind::Int: break;
        case Kind::Str: s_.~basic_string(); break;
        case Kind::List: l_.~shared_ptr(); break;
    }
    // Leaves a valid integer 0, which the destructor skips, so a value is never destroyed twice.
    kind_ = Kind::Int;
    n_ = 0;
}

void ScriptValue::assignSlow(const ScriptValue& other) {
    ScriptValue copy(other);  // `other` may live inside this value's own list
    // Destroying first could free the list that holds `other`; the copy taken above keeps its
    // payload alive.
    destroy();
    // `kind_` must name the member that `moveFrom` is about to construct, or a later `destroy`
    // would tear down the wrong member.
    kind_ = copy.kind_;
    moveFrom(std::move(copy));
}

void ScriptValue::moveAssignSlow(ScriptValue&& other) noexcept {
    // Taken out first for the same reason as in assignSlow: `other` may be an element of this
    // value's own list.
    ScriptValue taken(std::move(other));
    destroy();
    kind_ = taken.kind_;
    moveFrom(std::move(taken));
}

ScriptValue ScriptValue::ofList(List items) {
    auto box = std::make_shared<ListBox>();
    std::uint32_t depth = 0;
    // Starts at 1 for the list itself. For [1, [2, 3]]: 1 + 1 + 3 = 5, and depth = max(0, 1) + 1 =
    // 2.
    std::uint64_t count = 1;
    for (const ScriptValue& item : items) {
        depth = std::max(depth, item.depth());
        const std::uint64_t more = item.count();
        // Saturating add: once the sum would pass UINT64_MAX it stays there instead of wrapping.
        count = count > UINT64_MAX - more ? UINT64_MAX : count + more;
    }
    // Depth also saturates rather than wrapping to 0.
    box->depth = depth == UINT32_MAX ? depth : depth + 1;
    box->count = count;
    box->items = std::move(items);
    return ScriptValue(std::shared_ptr<const ListBox>(std::move(box)));
}

ScriptValue::ListBox::~ListBox() {
    // A nested list held only here would run its own destructor from inside this one, once per
    // level: lists held nowhere else are moved out onto a stack first and released from there.
    std::vector<std::shared_ptr<const ListBox>> pending;
    const auto takeChildren = [&pending](List& list) {
        for (ScriptValue& item : list) {
            // A use count of 1 means this item is the box's only holder. Moving it onto the stack
            // makes its release happen in the loop below, not inside this destructor. Boxes held
            // elsewhere just lose one reference when `items` is destroyed.
            if (item.isList() && item.l_.use_count() == 1) pending.push_back(std::move(item.l_));
        }
    };
    takeChildren(items);
    while (!pending.empty()) {
        // The box is released at the end of this iteration, after its own unique children were
        // moved out. Its destructor then finds only moved-from or shared items.
        std::shared_ptr<const ListBox> box = std::move(pending.back());
        pending.pop_back();
        takeChildren(const_cast<ListBox&>(*box).items);  // made non-const, and nobody else holds it
    }
}

bool ScriptValue::equalSlow(const ScriptValue& a, const ScriptValue& b) {
    // Pairs of lists still to compare, and how far each pair has got.
    struct Frame {
        const ScriptValue::List* x;
        const ScriptValue::List* y;
        std::size_t next;
    };
    const auto shallow = [](const ScriptValue& p, const ScriptValue& q, std::vector<Frame>& stack) {
        if (p.kind() != q.kind()) return false;
        switch (p.kind()) {
            case ScriptValue::Kind::Int: return p.asInt() == q.asInt();
            case ScriptValue::Kind::Str: return p.asStr() == q.asStr();
            case ScriptValue::Kind::List: {
                const auto& x = p.asList();
                const auto& y = q.asList();
                // Two values sharing one box are equal without walking it.
                if (&x == &y) return true;
                // Size, depth and count must all match for equal lists, so a mismatch ends the
                // comparison before any element is read.
                if (x.size() != y.size() || p.depth() != q.depth() || p.count() != q.count()) return false;
                stack.push_back({&x, &y, 0});
                return true;
            }
        }
        return false;
    };
    std::vector<Frame> stack;
    if (!shallow(a, b, stack)) return false;
    while (!stack.empty()) {
        Frame& top = stack.back();
        // Every element of this pair matched.
        if (top.next == top.x->size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = top.next++;
        const ScriptValue::List& x = *top.x;  // `top` may move when a pair is pushed
        const ScriptValue::List& y = *top.y;
        if (!shallow(x[i], y[i], stack)) return false;
    }
    return true;
}

namespace {

// Writes a value's text form without recursing into nested lists: `scalar` writes an integer or a
// text, `separator` goes between the items of a list.
template <typename Scalar>
std::string listText(const ScriptValue& value, const char* open, const char* separator, Scalar scalar) {
    // For [1, ['a']] through pyRepr this yields "[1, ['a']]". Each list opens with `open`, and its
    // frame is closed with ']' once its items are exhausted.
    std::string out;
    struct Frame {
        const ScriptValue::List* list;
        std::size_t next;
    };
    std::vector<Frame> stack;
    const auto put = [&](const ScriptValue& v) {
        if (!v.isList()) {
            scalar(out, v);
            return;
        }
        out += open;
        stack.push_back({&v.asList(), 0});
    };
    put(value);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.list->size()) {
            out += ']';
            stack.pop_back();
            continue;
        }
        // The separator goes only between items, never before the first.
        if (top.next) out += separator;
        put((*top.list)[top.next++]);
    }
    return out;
}

}  // namespace

bool truth(const ScriptValue& value) {
    switch (value.kind()) {
        case ScriptValue::Kind::Int: return value.asInt() != 0;
        case ScriptValue::Kind::Str: return !value.asStr().empty();
        case ScriptValue::Kind::List: return !value.asList().empty();
    }
    return false;
}

std::string pyStr(const ScriptValue& value) {
    switch (value.kind()) {
        case ScriptValue::Kind::Int: return std::to_string(value.asInt());
        case ScriptValue::Kind::Str: return value.asStr();
        // Texts inside a list come out quoted, so pyStr of the text a is a, but of a list holding
        // it is ['a'].
        case ScriptValue::Kind::List: return pyRepr(value);
    }
    return {};
}

std::string pyRepr(const ScriptValue& value) {
    return listText(value, "[", ", ", [](std::string& out, const ScriptValue& v) {
        out += v.isInt() ? std::to_string(v.asInt()) : pyRepr(std::string_view(v.asStr()));
    });
}

namespace {

// The next scalar of UTF-8 text and its length in bytes. A byte that starts no valid sequence is
// taken as the Latin-1 character of that byte, so no input is lost.
std::pair<std::uint32_t, std::size_t> nextScalar(std::string_view s, std::size_t i) {
    std::size_t next = i;
    // The length is how far nextWellFormedUtf8 advanced `next` over one well-formed sequence.
    if (const auto scalar = nextWellFormedUtf8(s, next)) return {*scalar, next - i};
    return {static_cast<std::uint8_t>(s[i]), 1};
}

}  // namespace

std::string pyRepr(std::string_view text) {
    // Double quotes only when that avoids escaping, as for it's; otherwise single quotes, escaping
    // any ' inside.
    const bool useDouble = text.find('\'') != std::string_view::npos && text.find('"') == std::string_view::npos;
    const char quote = useDouble ? '"' : '\'';
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(1, quote);
    for (std::size_t i = 0; i < text.size();) {
        const auto [scalar, length] = nextScalar(text, i);
        if (scalar == '\t') out += "\\t";
        else if (scalar == '\n') out += "\\n";
        else if (scalar == '\r') out += "\\r";
        else if (scalar == '\\') out += "\\\\";
        else if (scalar == static_cast<std::uint32_t>(quote)) (out += '\\') += quote;
        else if (scalar < 0x20 || scalar == 0x7F || (scalar >= 0x80 && scalar <= 0xA0) || scalar == 0xAD) {
            out += "\\x";
            out += kHex[scalar >> 4];
            out += kHex[scalar & 0x0F];
        } else if (length == 1 && scalar >= 0x80) {
            // A stray byte taken as Latin-1: written as the UTF-8 of that character.
            out += static_cast<char>(0xC0 | (scalar >> 6));
            // A stray byte 0xE9 becomes 0xC3 followed by this byte 0xA9.
            out += static_cast<char>(0x80 | (scalar & 0x3F));
        } else {
            // A well-formed sequence is copied unchanged.
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += quote;
    return out;
}

std::string debugText(const ScriptValue& value) {
    // Unlike pyRepr, scalars carry "i:" or "s:", and lists open with "l:[" and join with ","
    // alone.
    return listText(value, "l:[", ",", [](std::string& out, const ScriptValue& v) {
        out += v.isInt() ? "i:" + std::to_string(v.asInt()) : "s:" + pyRepr(std::string_view(v.asStr()));
    });
}

namespace {

// Works byte by byte: bytes 0x80 and above pass through unchanged, unlike in pyRepr.
void appendGenericQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u{";
                    out += kHex[c >> 4];
                    out += kHex[c & 0x0F];
                    out += '}';
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// Appends "[" + elements + "]" without recursing once per nesting level; a nested list is
// "ScriptValue.list([" ... "])".
void appendGenericList(std::string& out, const ScriptValue::List& items) {
    struct Frame {
        const ScriptValue::List* list;
        std::size_t next;
    };
    // The outermost list opens with a bare "[", and its frame is the stack's bottom.
    std::vector<Frame> stack{{&items, 0}};
    out += '[';
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.list->size()) {
            stack.pop_back();
            // Nested lists were opened with "list([", so they close with "])". The outermost,
            // opened with "[", closes with "]" alone.
            out += stack.empty() ? "]" : "])";
            continue;
        }
        if (top.next) out += ", ";
        const ScriptValue& v = (*top.list)[top.next++];
        out += "ScriptValue.";
        switch (v.kind()) {
            case ScriptValue::Kind::Int: (out += "int(") += std::to_string(v.asInt()) += ')'; break;
            case ScriptValue::Kind::Str:
                out += "str(";
                appendGenericQuoted(out, v.asStr());
                out += ')';
                break;
            case ScriptValue::Kind::List:
                out += "list([";
                stack.push_back({&v.asList(), 0});  // `top` is not used after this
                break;
        }
    }
}

}  // namespace

std::string genericText(const ScriptValue& value) {
    std::string out;
    switch (value.kind()) {
        case ScriptValue::Kind::Int: (out += "int(") += std::to_string(value.asInt()) += ')'; break;
        case ScriptValue::Kind::Str:
            out += "str(";
            appendGenericQuoted(out, value.asStr());
            out += ')';
            break;
        // The list's own "list(" wraps the bare bracket form that appendGenericList writes.
        case ScriptValue::Kind::List:
            out += "list(";
            appendGenericList(out, value.asList());
            out += ')';
            break;
    }
    return out;
}

// The same element form as inside genericText, without the outer "list(" and ")".
std::string genericListText(const ScriptValue::List& items) {
    std::string out;
    appendGenericList(out, items);
    return out;
}

}  // namespace quarvane
