#include "Seeds.h"
#include "support/IFFWriter.h"
#include "support/MiniGame.h"

namespace {
using namespace quarvane::testing;

[[maybe_unused]] const int registered = quarvane::seeds::add("leveliff", [] {
    quarvane::Bytes shortPad = IFFWriter::form("LEVL", {IFFWriter::chunk("NOTE", quarvane::Bytes{1, 2, 3})});
    shortPad.pop_back();
    quarvane::Bytes trailer = MiniGame::cellarLevel();
    trailer.insert(trailer.end(), {'e', 'n', 'd'});
    return std::vector<quarvane::seeds::Seed>{
        {"title.iff", MiniGame::standardSave().levels.at("TITLE.IFF")},
        {"trailer.iff", trailer},
        {"shortpad.iff", shortPad},
    };
});

}  // namespace
