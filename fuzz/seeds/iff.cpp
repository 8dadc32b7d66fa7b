/*
 * Registers seeds for the iff target. They are a single form with one chunk and a CAT holding a
 * LIST of two forms next to a three-byte and an empty chunk. Two damaged streams follow: one whose
 * last header is given 1000 but followed by only ten bytes, and a FORM header given 2 followed by
 * more data.
 */
#include "Seeds.h"
#include "support/IFFWriter.h"

namespace {

using quarvane::Bytes;
using W = quarvane::testing::IFFWriter;

const int registered = quarvane::seeds::add("iff", [] {
    const Bytes simple = W::form("TEST", {W::chunk("VERS", Bytes{1, 2, 3, 4})});
    const Bytes nested = W::container(
        "CAT ", "LEVL",
        {W::container("LIST", "OBJS", {W::form("OBJ ", {W::chunk("NAME", Bytes{'D', 'O', 'O', 'R', 0})}),
                                        W::form("OBJ ", {W::chunk("POS ", Bytes(12, 3))})}),
         W::chunk("ODD ", Bytes{1, 2, 3}), W::chunk("LAST", Bytes{})});
    Bytes truncated = W::concat({W::chunk("HEAD", Bytes{1, 2}), W::header("BIG ", 1000)});
    truncated.resize(truncated.size() + 10, 0);
    const Bytes tiny = W::concat({W::header("FORM", 2), Bytes{'T', 'Y', 'P', 'E'}, W::chunk("form", Bytes{5})});
    return std::vector<quarvane::seeds::Seed>{
        {"simple.iff", simple},
        {"nested.iff", nested},
        {"truncated.iff", truncated},
        {"tiny.iff", tiny},
    };
});

}  // namespace
