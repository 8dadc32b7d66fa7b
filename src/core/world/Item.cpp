/*
 * Builds items and gives their virtual destructor one definition.
 */
#include "world/Item.h"

namespace quarvane {

// key copies the member name, already set because name is declared before key.
Item::Item(std::string name_, std::string type_, std::optional<std::string> owner_)
    : name(std::move(name_)), type(std::move(type_)), key(name), owner(std::move(owner_)) {}

Item::~Item() = default;

}  // namespace quarvane
