// The world's side of saved games. Restoring a figure from its object record is filled in by the
// save loader; until then a figure keeps the state its level definition gives it.
#include "save/ObjRec.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

void World::applyFigureRecord(Figure& figure, const ObjRec& record, const std::string& key, const ObjectLookup& name,
                              const ObjectLookup& tag) {
    (void)figure;
    (void)record;
    (void)key;
    (void)name;
    (void)tag;
}

}  // namespace quarvane
