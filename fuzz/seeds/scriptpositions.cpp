#include "Seeds.h"
#include "support/MiniGame.h"

namespace {
using namespace quarvane::testing;

// Each position script after a block number and an offset: block 1 at offset 40, and block 2 at the
// end.
[[maybe_unused]] const int registered = quarvane::seeds::add("scriptpositions", [] {
    std::vector<quarvane::seeds::Seed> seeds;
    for (const auto& [name, text] : MiniGame::positionScripts()) {
        for (const quarvane::Bytes& head : {quarvane::Bytes{1, 0, 40, 0, 0, 0}, quarvane::Bytes{2, 0, 0xFF, 0xFF, 0, 0}}) {
            quarvane::Bytes seed = head;
            seed.insert(seed.end(), text.begin(), text.end());
            seeds.push_back({name + "." + std::to_string(head[0]), seed});
        }
    }
    return seeds;
});

}  // namespace
