/*
 * Registers three seeds built by Im1::pack: no files and no picture, a file map alone, and the
 * same map with a 60-byte picture.
 */
#include "Seeds.h"
#include "save/Im1.h"

namespace {

using quarvane::Bytes;
using quarvane::Im1;

const int registered = quarvane::seeds::add("im1", [] {
    const std::map<std::string, Bytes> files = {
        {"MISC.DAT", Bytes(449, 0)}, {"LISTS.FLX", {1, 2, 3}}, {"ABCDEFGH.IFF", {'F', 'O', 'R', 'M'}}, {"E", {}}};
    const Bytes picture(60, 0x80);
    return std::vector<quarvane::seeds::Seed>{
        {"nothing.im1", Im1::pack({}, std::nullopt)},
        {"files.im1", Im1::pack(files, std::nullopt)},
        {"picture.im1", Im1::pack(files, quarvane::ByteView(picture))},
    };
});

}  // namespace
