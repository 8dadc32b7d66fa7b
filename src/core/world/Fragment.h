#pragma once

namespace quarvane {

// A flying piece of an exploded figure; the explosion code gives it its fields.
struct Fragment {};

}  // namespace quarvane
