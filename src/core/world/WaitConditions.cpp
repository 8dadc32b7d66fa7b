/*
 * Predicates that end script waits, each re-locking the weakly held world and figure at every
 * test, so a waiting process keeps neither alive. Identity is checked by pointer: a different
 * figure stored under the same name counts as the watched one having left.
 */
#include "world/WaitConditions.h"

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

std::function<bool()> untilTick(std::weak_ptr<World> world, std::int64_t tick) {
    return [world = std::move(world), tick] {
        const std::shared_ptr<World> self = world.lock();
        const ScriptVM* running = self ? self->vm() : nullptr;
        return !running || running->tick >= tick;
    };
}

std::shared_ptr<Figure> sharedFigure(World& world, Figure& figure) {
    const auto* stored = world.figures.get(figure.name);
    // Compares addresses, not names: a figure replaced under this name gives null.
    if (stored && stored->get() == &figure) return *stored;
    return nullptr;
}

bool figureLeft(const std::weak_ptr<World>& world, const std::weak_ptr<Figure>& figure) {
    const std::shared_ptr<World> self = world.lock();
    const std::shared_ptr<Figure> held = figure.lock();
    if (!self || !held) return true;
    const auto* stored = self->figures.get(held->name);
    return !stored || stored->get() != held.get();
}

bool figureOrMachineGone(const std::weak_ptr<World>& world, const std::weak_ptr<Figure>& figure) {
    const std::shared_ptr<World> self = world.lock();
    return !self || !self->vm() || figureLeft(world, figure);
}

bool motionOver(const Figure& figure, std::int64_t motId) { return figure.motId != motId || figure.finished; }

}  // namespace quarvane
