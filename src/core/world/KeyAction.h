#pragma once

namespace quarvane {

// What one key press asks of the world, queued for the next step; the key-action code gives it its
// fields.
struct KeyAction {};

}  // namespace quarvane
