/*
 * Registers two encoded list-file seeds: no lists, and lists with an empty list, a comma key, a
 * negative value, an empty key and a sixteen-letter name.
 */
#include "Seeds.h"
#include "save/Lists.h"

namespace {

using quarvane::Lists;

const int registered = quarvane::seeds::add("lists", [] {
    const Lists lists = Lists::fromLists(
        {{"EMPTY", {}}, {"QUESTS", {{"KEY1", 5}, {"a,b", -2}, {"", 3}}}, {"ABCDEFGHIJKLMNOP", {{"K", 1}}}},
        std::nullopt);
    return std::vector<quarvane::seeds::Seed>{
        {"none.flx", Lists::fromLists({}, std::nullopt).encode()},
        {"lists.flx", lists.encode()},
    };
});

}  // namespace
