/*
 * Registers seeds for the expression target, each a single mode byte followed by expression text.
 */
#include <string>

#include "Seeds.h"

namespace {

quarvane::Bytes seed(char mode, const std::string& text) {
    quarvane::Bytes out{static_cast<std::uint8_t>(mode)};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The texts mix symbol and word operators, IN and NOTIN lists with and without parentheses, nested
// calls, field and tilde references, and names in both cases.
static const int registered = quarvane::seeds::add("expression", [] {
    return std::vector<quarvane::seeds::Seed>{
        {"arith", seed(1, "1 + 2 * -3 % (4 - X) / _MAX")},
        {"logic", seed(1, "A OR B AND C < D = E || F && G != H =< I => J")},
        {"within", seed(1, "X IN 1, 2, 3 AND Y NOTIN (4) AND Z !IN (5, 6)")},
        {"calls", seed(1, "COORDX (COORDY PLAYER) + RANDOM 3 -1 CURFIG.~3 ~4 \"text\"")},
        {"args", seed(3, "A -1, \"s\" (2) B - 1 C-1 THEN X")},
        {"names", seed(0, "COORDX _hp _MAX _OTHER 2DDISTFROMITEM")},
    };
});

}  // namespace
