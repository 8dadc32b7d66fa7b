#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::seeds {

// One seed file: its name in the corpus folder and its bytes.
using Seed = std::pair<std::string, Bytes>;
using SeedMaker = std::function<std::vector<Seed>()>;

// Registers the seed maker of one fuzz target (the name of fuzz/<target>.cpp). Use at namespace
// scope: `static const int registered = quarvane::seeds::add("flex", [] { return ...; });`
int add(const std::string& target, SeedMaker maker);

}  // namespace quarvane::seeds
