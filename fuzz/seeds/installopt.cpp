/*
 * Registers four text seeds for the install-options reader. Each is built by installOptText from
 * key and value pairs, with a line separator where one is given, and bytesOf copies it byte for
 * byte.
 */
#include "Seeds.h"
#include "support/InstallOptWriter.h"

namespace {

using quarvane::Bytes;
using namespace quarvane::testing;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

const int registered = quarvane::seeds::add("installopt", [] {
    // The seeds cover ordinary values, padded and lower-case keys with a twenty-digit number,
    // multi-byte separators and padding, and cut or stray UTF-8 bytes under a lone carriage
    // return.
    return std::vector<quarvane::seeds::Seed>{
        {"full.opt", bytesOf(installOptText({{"SoundVol", "80"}, {"MusicVol", "+60"}, {"Gamma", "45"},
                                             {"Subtitles", "0"}, {"MusicCardID", "2"}, {"Language", "German"}}))},
        {"off.opt", bytesOf(installOptText({{" music ", " OFF "}, {"language", "x"}, {"gamma", "99999999999999999999"}}, "\n"))},
        {"breaks.opt", bytesOf(installOptText({{"a", "1"}, {"\xC2\xA0soundvol\t", "-5"}, {"musiccardid", "-1"}},
                                              "\xE2\x80\xA8"))},
        {"bad-utf8.opt", bytesOf(installOptText({{"language", "\xC3"}, {"\xFF", "\x80"}}, "\r"))},
    };
});

}  // namespace
