#pragma once

#include <memory>

namespace quarvane {

class Figure;
class Item;

// A figure or an item a script value names (at most one of them set).
struct ScriptObject {
    std::shared_ptr<Figure> fig;
    std::shared_ptr<Item> item;
};

}  // namespace quarvane
