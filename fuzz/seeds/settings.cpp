/*
 * Registers settings seeds. Two are encoded by encodeSettingsFile: a file with every kind of
 * member, and an empty object. The rest are hand-written JSON for empty input, reals, null, a
 * top-level list, an integer past int64, deep nesting and escapes.
 */
#include <string>

#include "Seeds.h"
#include "host/JSONValue.h"

namespace {

using quarvane::Bytes;
using quarvane::JSONValue;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// list builds an integer array value for the key binding members.
JSONValue list(std::initializer_list<std::int64_t> numbers) {
    JSONValue::Array out;
    for (std::int64_t n : numbers) out.emplace_back(n);
    return JSONValue(std::move(out));
}

// Musicvol holds the smallest int64, written as -9223372036854775807 - 1 because the literal
// 9223372036854775808 does not fit a signed 64-bit integer.
const int registered = quarvane::seeds::add("settings", [] {
    // A file as the store writes it, with every kind of member the program keeps.
    const JSONValue::Object written{
        {"ArtScale", JSONValue(std::int64_t{2})},
        {"CorrectAspect", JSONValue(true)},
        {"DataNoticeShown", JSONValue(std::string("/games/q\nDATA/1.FNT"))},
        {"GameFolderPath", JSONValue(std::string("/home/u/Quarvane “copy”/\\x"))},
        {"KeyBindingsHID", JSONValue(JSONValue::Object{{"kick", list({226, -1})}, {"up", list({82, 72})}})},
        {"Language", JSONValue(std::string("E"))},
        {"Musicvol", JSONValue(std::int64_t{-9223372036854775807 - 1})},
        {"PadBindings", JSONValue(JSONValue::Object{{"up", JSONValue(std::string("dpadUp"))}})},
    };
    // deep is 63 opening brackets followed by 63 closing ones. deepest puts it under one key of an
    // object, and too-deep wraps it in one more list.
    std::string deep = std::string(63, '[') + std::string(63, ']');
    // big-integer's Gamma is one past the largest int64, and its Soundvol uses exponent notation.
    return std::vector<quarvane::seeds::Seed>{
        {"written.json", quarvane::encodeSettingsFile(written)},
        {"empty-object.json", quarvane::encodeSettingsFile({})},
        {"zero-length.json", Bytes{}},
        {"real.json", bytesOf(R"({"Gamma": 30, "Musicvol": 1.5})")},
        {"null.json", bytesOf(R"({"Gamma": null})")},
        {"top-list.json", bytesOf(R"([{"Gamma": 30}])")},
        {"big-integer.json", bytesOf(R"({"Gamma": 9223372036854775808, "Soundvol": 1e2})")},
        {"deepest.json", bytesOf("{\"A\": " + deep + "}")},
        {"too-deep.json", bytesOf("{\"A\": [" + deep + "]}")},
        {"escapes.json", bytesOf(R"({"a\u0000b": "\ud83d\ude00\"\\\/", "x": {"": []}})")},
    };
});

}  // namespace
