#include "host/JSONValue.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "formats/Latin1Case.h"

namespace quarvane {

using Json = nlohmann::json;

namespace {

// depthLeft: how many more levels of lists and maps may open here.
std::optional<JSONValue> convert(const SettingsValue& value, int depthLeft) {
    if (const bool* b = value.get<bool>()) return JSONValue(*b);
    if (const std::int64_t* n = value.get<std::int64_t>()) return JSONValue(*n);
    if (const std::string* s = value.get<std::string>()) {
        if (!isValidUtf8(*s)) return std::nullopt;
        return JSONValue(*s);
    }
    if (const SettingsValue::List* list = value.get<SettingsValue::List>()) {
        if (depthLeft <= 0) return std::nullopt;
        JSONValue::Array out;
        out.reserve(list->size());
        for (const SettingsValue& element : *list) {
            auto converted = convert(element, depthLeft - 1);
            if (!converted) return std::nullopt;
            out.push_back(std::move(*converted));
        }
        return JSONValue(std::move(out));
    }
    if (const SettingsValue::Map* map = value.get<SettingsValue::Map>()) {
        if (depthLeft <= 0) return std::nullopt;
        JSONValue::Object out;
        for (const auto& [key, element] : *map) {
            if (!isValidUtf8(key)) return std::nullopt;
            auto converted = convert(element, depthLeft - 1);
            if (!converted) return std::nullopt;
            out.emplace(key, std::move(*converted));
        }
        return JSONValue(std::move(out));
    }
    return std::nullopt;  // a real number, or any kind the file has no form for
}

// The library's message without its "[json.exception.parse_error.101] " tag; the rest reads well.
std::string withoutLibraryTag(const std::exception& error) {
    std::string text = error.what();
    if (const auto end = text.find("] "); !text.empty() && text.front() == '[' && end != std::string::npos)
        text.erase(0, end + 2);
    return text;
}

// Where a fault lies, as a JSON pointer ("/KeyBindingsHID/up/1"), for the error description.
struct Frame {
    bool isObject = true;
    JSONValue::Array array;
    JSONValue::Object object;
    std::string key;
};

std::string pointerTo(const std::vector<Frame>& frames) {
    std::string out;
    for (const Frame& frame : frames) {
        out += '/';
        if (!frame.isObject) {
            out += std::to_string(frame.array.size());
            continue;
        }
        for (char c : frame.key) {
            if (c == '~') out += "~0";
            else if (c == '/') out += "~1";
            else out += c;
        }
    }
    return out.empty() ? "/" : out;
}

// Builds the members straight from the parser's events. nlohmann's parser keeps its own nesting on
// a heap stack, and so does this builder, so no input can exhaust the call stack.
class Builder : public nlohmann::json_sax<Json> {
public:
    std::optional<JSONValue::Object> result;
    std::string fault;

    bool null() override { return fail("null"); }
    bool boolean(bool value) override { return add(JSONValue(value)); }
    bool number_integer(number_integer_t value) override { return add(JSONValue(std::int64_t{value})); }
    bool number_unsigned(number_unsigned_t value) override {
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return fail("the integer " + std::to_string(value) + ", outside signed 64 bits,");
        return add(JSONValue(static_cast<std::int64_t>(value)));
    }
    bool number_float(number_float_t value, const string_t& text) override {
        // The parser hands over integers beyond 64 bits as real numbers; their text has neither a
        // fraction nor an exponent.
        if (text.find_first_of(".eE") == std::string::npos)
            return fail("the integer " + text + ", outside signed 64 bits,");
        // A real number written with a fraction or exponent is kept when its value is an integer.
        if (!std::isfinite(value) || std::trunc(value) != value || value < -9223372036854775808.0 ||
            value >= 9223372036854775808.0)
            return fail("the real number " + text);
        return add(JSONValue(static_cast<std::int64_t>(value)));
    }
    bool string(string_t& value) override { return add(JSONValue(std::move(value))); }
    bool binary(binary_t&) override { return fail("binary data"); }

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& value) override {
        frames_.back().key = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        if (frames_.empty()) return refuse("the top level is a list, not an object");
        return open(false);
    }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        return refuse(withoutLibraryTag(error));
    }

private:
    std::vector<Frame> frames_;

    bool refuse(std::string text) {
        if (fault.empty()) fault = std::move(text);
        return false;
    }
    bool fail(const std::string& what) {
        if (frames_.empty()) return refuse("the top level is not an object");
        return refuse(what + " at " + pointerTo(frames_) + " is not a settings value");
    }
    bool add(JSONValue value) {
        if (frames_.empty()) return refuse("the top level is not an object");
        Frame& frame = frames_.back();
        if (frame.isObject) frame.object.insert_or_assign(frame.key, std::move(value));
        else frame.array.push_back(std::move(value));
        return true;
    }
    bool open(bool isObject) {
        if (frames_.size() >= static_cast<std::size_t>(JSONValue::maxDepth))
            return refuse("nesting deeper than " + std::to_string(JSONValue::maxDepth) + " levels at " +
                          pointerTo(frames_));
        frames_.push_back(Frame{isObject, {}, {}, {}});
        return true;
    }
    bool close() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        if (frames_.empty()) {
            result = std::move(frame.object);
            return true;
        }
        return frame.isObject ? add(JSONValue(std::move(frame.object))) : add(JSONValue(std::move(frame.array)));
    }
};

// depthLeft: how many more levels of lists and maps may open here.
Json toJson(const JSONValue& value, int depthLeft) {
    if (const bool* b = value.get<bool>()) return *b;
    if (const std::int64_t* n = value.get<std::int64_t>()) return *n;
    if (const std::string* s = value.get<std::string>()) return *s;
    if (depthLeft <= 0) throw SettingsFileError("nesting deeper than " + std::to_string(JSONValue::maxDepth) + " levels");
    if (const JSONValue::Array* array = value.get<JSONValue::Array>()) {
        Json out = Json::array();
        for (const JSONValue& element : *array) out.push_back(toJson(element, depthLeft - 1));
        return out;
    }
    Json out = Json::object();
    for (const auto& [key, element] : *value.get<JSONValue::Object>()) out[key] = toJson(element, depthLeft - 1);
    return out;
}

}  // namespace

std::optional<JSONValue> JSONValue::from(const SettingsValue& value) {
    // The value sits inside the file's top-level map, which takes one level.
    return convert(value, maxDepth - 1);
}

SettingsValue JSONValue::native() const {
    if (const bool* b = get<bool>()) return *b;
    if (const std::int64_t* n = get<std::int64_t>()) return *n;
    if (const std::string* s = get<std::string>()) return *s;
    if (const Array* array = get<Array>()) {
        SettingsValue::List out;
        out.reserve(array->size());
        for (const JSONValue& element : *array) out.push_back(element.native());
        return out;
    }
    SettingsValue::Map out;
    for (const auto& [key, element] : *get<Object>()) out.emplace(key, element.native());
    return out;
}

JSONValue::Object decodeSettingsFile(ByteView bytes) {
    Builder builder;
    const bool parsed = Json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &builder);
    if (!parsed || !builder.result) throw SettingsFileError(builder.fault.empty() ? "not a JSON object" : builder.fault);
    return std::move(*builder.result);
}

Bytes encodeSettingsFile(const JSONValue::Object& members) {
    // nlohmann's objects are ordered maps, so members come out sorted by key at every level.
    Json document = Json::object();
    for (const auto& [key, value] : members) document[key] = toJson(value, JSONValue::maxDepth - 1);
    std::string text;
    try {
        text = document.dump(2);
    } catch (const Json::exception& error) {
        throw SettingsFileError(withoutLibraryTag(error));
    }
    text += '\n';
    return Bytes(text.begin(), text.end());
}

}  // namespace quarvane
