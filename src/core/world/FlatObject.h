#pragma once

namespace quarvane {

// A flat animated sprite of the level; the flat-object statements give it its fields.
struct FlatObject {};

}  // namespace quarvane
