#include "script/ScriptProcess.h"

#include "script/ScriptFile.h"
#include "script/ScriptVM.h"

namespace quarvane {

ScriptProcess::ScriptProcess(ScriptVM& vm, std::int64_t handle, std::shared_ptr<ScriptBlock> block,
                             std::shared_ptr<const ScriptCode> code, const std::optional<ScriptContext>& ctx)
    : vm(vm), handle(handle), block(std::move(block)), code(std::move(code)) {
    if (ctx) {
        curFig = ctx->curFig;
        curItem = ctx->curItem;
        owner = ctx->owner;
    }
    wake = vm.tick;
}

ScriptProcess::~ScriptProcess() {
    // Releasing a long chain of processes that wait on each other must not recurse: take each next
    // link out before its holder goes, and follow it only while nobody else holds that process.
    std::shared_ptr<ScriptProcess> next = std::move(waitOn);
    while (next && next.use_count() == 1) {
        std::shared_ptr<ScriptProcess> after = std::move(next->waitOn);
        next.reset();
        next = std::move(after);
    }
}

std::vector<std::shared_ptr<ScriptProcess>> ProcessTable::values() const {
    std::vector<std::shared_ptr<ScriptProcess>> out;
    out.reserve(map_.size());
    for (const std::int64_t handle : order_) out.push_back(map_.at(handle).process);
    return out;
}

void ProcessTable::add(std::shared_ptr<ScriptProcess> process) {
    const std::int64_t handle = process->handle;
    const auto found = map_.find(handle);
    if (found != map_.end()) {
        found->second.process = std::move(process);
        return;
    }
    order_.push_back(handle);
    map_.emplace(handle, Entry{std::move(process), std::prev(order_.end())});
}

void ProcessTable::remove(std::int64_t handle) {
    const auto found = map_.find(handle);
    if (found == map_.end()) return;
    order_.erase(found->second.at);
    // Destroy the process (when this was its last holder) after the table is consistent again.
    std::shared_ptr<ScriptProcess> last = std::move(found->second.process);
    map_.erase(found);
}

ScriptProcess* ProcessTable::find(std::int64_t handle) const {
    const auto found = map_.find(handle);
    return found != map_.end() ? found->second.process.get() : nullptr;
}

std::shared_ptr<ScriptProcess> ProcessTable::get(std::int64_t handle) const {
    const auto found = map_.find(handle);
    return found != map_.end() ? found->second.process : nullptr;
}

}  // namespace quarvane
