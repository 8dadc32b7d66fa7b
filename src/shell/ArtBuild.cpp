#include "shell/ArtBuild.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <utility>

#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"
#include "hires/Upscaler.h"
#include "host/HostText.h"

#if defined(__unix__) || defined(__APPLE__)
#define QUARVANE_ART_PTHREAD 1
#include <pthread.h>
#endif
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#if defined(__APPLE__)
#include <pthread/qos.h>
#endif
#if !defined(QUARVANE_ART_PTHREAD)
#include <thread>
#endif

namespace quarvane {

namespace {

// Lowers the calling thread's priority below the game's, best effort: the build should take
// only time the game does not want.
void lowerPriority() {
#if defined(__linux__)
    // On Linux a nice value belongs to the thread that sets it.
    const auto self = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0) ::setpriority(PRIO_PROCESS, self, std::min(current + 10, 19));
#elif defined(__APPLE__)
    pthread_set_qos_class_self_np(QOS_CLASS_UTILITY, 0);
#endif
}

// What the thread is started with; it owns its shares of the build and the job.
struct Start {
    std::shared_ptr<ArtBuild> build;
    ArtBuild::Job job;
};

void runStart(std::unique_ptr<Start> start) {
    lowerPriority();
    ArtBuild::body(*start->build, start->job);
    // The shares (the record, the reader, the factory) go here, on the build thread; the shell
    // still holds the record until it has joined this thread.
}

}  // namespace

struct ArtBuild::Thread {
#if defined(QUARVANE_ART_PTHREAD)
    pthread_t handle{};
#else
    std::thread handle;
#endif
};

ArtBuild::ArtBuild(int scale) : scale(scale) {}

ArtBuild::~ArtBuild() {
    if (started_) join();
}

int ArtBuild::percentOf(double fraction) {
    const double percent = std::floor(fraction * 100);
    if (!(percent > 0)) return 0;  // NaN and negatives
    return percent >= 100 ? 100 : static_cast<int>(percent);
}

ArtBuild::State ArtBuild::state() {
    const std::lock_guard guard(lock);
    return State{stop, preparing, percent, finished, failure};
}

bool ArtBuild::requestStop() {
    // Cancelled under the lock, without taking a share: a copy held here could be the last one if
    // the build ended meanwhile, and the upscaler (a runtime session) would then go on this thread
    // instead of the build thread. A cancel only raises a flag, so the lock is held briefly.
    const std::lock_guard guard(lock);
    const bool first = !stop;
    stop = true;
    if (upscaler_) upscaler_->cancel();
    return first;
}

void ArtBuild::launch(const std::shared_ptr<ArtBuild>& build, Job job) {
    auto start = std::make_unique<Start>(Start{build, std::move(job)});
    auto thread = std::make_unique<Thread>();
#if defined(QUARVANE_ART_PTHREAD)
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0)
        throw std::system_error(error, std::generic_category(), "art build thread");
    pthread_attr_setstacksize(&attributes, stackSize);
    const int error = pthread_create(
        &thread->handle, &attributes,
        [](void* argument) -> void* {
            runStart(std::unique_ptr<Start>(static_cast<Start*>(argument)));
            return nullptr;
        },
        start.get());
    pthread_attr_destroy(&attributes);
    if (error != 0) throw std::system_error(error, std::generic_category(), "art build thread");
    start.release();  // the thread owns it now
#else
    thread->handle = std::thread([owned = std::move(start)]() mutable { runStart(std::move(owned)); });
#endif
    build->thread_ = std::move(thread);
    build->started_ = true;
}

void ArtBuild::join() {
    if (!started_) return;
    started_ = false;
#if defined(QUARVANE_ART_PTHREAD)
    // Only when the last share went with the thread itself (a record nobody joined) does this run
    // on the build thread; it cannot wait for itself, so it lets the system reclaim it.
    if (pthread_equal(pthread_self(), thread_->handle)) pthread_detach(thread_->handle);
    else pthread_join(thread_->handle, nullptr);
#else
    if (thread_->handle.get_id() == std::this_thread::get_id()) thread_->handle.detach();
    else thread_->handle.join();
#endif
    thread_.reset();
}

void ArtBuild::body(ArtBuild& build, const Job& job) {
    std::optional<std::string> failed;
    try {
        std::shared_ptr<Upscaler> upscaler = job.makeUpscaler();
        {
            // A stop asked for before this is seen by the builder before its first cel.
            const std::lock_guard guard(build.lock);
            build.preparing = false;
            build.upscaler_ = upscaler;
        }
        const PixelPackBuilder builder(job.game, job.root, job.scale, std::move(upscaler), job.firstLevel,
                                       job.limits.rooms, job.limits.monitors, job.limits.textures, memoryLimit, pad);
        builder.run(
            [&build] {
                const std::lock_guard guard(build.lock);
                return build.stop;
            },
            [&build](double fraction) {
                const int value = percentOf(fraction);
                const std::lock_guard guard(build.lock);
                build.percent = value;
            },
            [&job](const std::string& room) { job.reader->forgetRoom(room); },
            [&job](const std::string& monitor) { job.reader->forgetMonitor(monitor); });
    } catch (...) {
        failed = HostText::failure(std::current_exception());  // a file-system error keeps its paths here
    }
    std::shared_ptr<Upscaler> upscaler;
    {
        const std::lock_guard guard(build.lock);
        // After a stop the upscaler gives up its picture with an error: the build stopped.
        if (failed && !build.stop) build.failure = std::move(failed);
        build.finished = true;
        upscaler = std::move(build.upscaler_);
    }
    upscaler.reset();  // the upscaler goes here, on the build thread, outside the lock
    build.done.release();
}

}  // namespace quarvane
