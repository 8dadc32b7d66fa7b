#pragma once

// The conditions on which the waits of script statements end (ScriptProcess::waitPred), shared by
// every statement that waits. A condition holds the world, and the figure it watches, weakly: a
// waiting process keeps neither alive, and once the world is gone every wait ends.
#include <cstdint>
#include <functional>
#include <memory>

namespace quarvane {

class Figure;
class World;

// Ends once the tick of the world's VM has reached `tick`, or once the world or its VM is gone.
std::function<bool()> untilTick(std::weak_ptr<World> world, std::int64_t tick);

// The figure as the world's figure table holds it; null when the table holds another figure (or
// none) under its name.
std::shared_ptr<Figure> sharedFigure(World& world, Figure& figure);

// The watched figure has left the world's figure table (or its name has passed to another figure),
// or it or the world is gone: nothing it was waited for can happen any more.
bool figureLeft(const std::weak_ptr<World>& world, const std::weak_ptr<Figure>& figure);

// As figureLeft, and true as well while no VM is attached to the world (the walk and motion waits).
bool figureOrMachineGone(const std::weak_ptr<World>& world, const std::weak_ptr<Figure>& figure);

// The motion the figure started as `motId` is over: another has replaced it, or it has finished.
bool motionOver(const Figure& figure, std::int64_t motId);

}  // namespace quarvane
