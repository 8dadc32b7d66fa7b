#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "formats/GameFolder.h"

namespace quarvane {

class HiResPack;
class Upscaler;

// Limits of an art build: which rooms and monitor screens it builds and how many mesh textures
// (absent: all of them).
struct ArtBuildLimits {
    std::optional<std::vector<std::string>> rooms;
    std::optional<std::vector<std::string>> monitors;
    std::optional<int> textures;
};

// One background build of the art pack of one scale: what the build thread and the main thread
// share. The five fields below `done` are read and written only under `lock`, and the lock is held
// for nothing else but a stop's cancel of the upscaler, which only raises its flag. The thread signals `done` once, as its last act.
//
// The build thread holds this record, the pack reader and the upscaler through shared pointers, so
// nothing it uses can go away under it; the shell joins every thread it starts before it lets go
// of the record (see `join`).
class ArtBuild {
public:
    using UpscalerFactory = std::function<std::unique_ptr<Upscaler>()>;

    // The memory use at which a build stops (3 GiB) and the screen pixels of surroundings a room
    // sprite takes along to the upscaler.
    static constexpr std::int64_t memoryLimit = 0xC0000000;
    static constexpr int pad = 24;
    // The build thread's stack.
    static constexpr std::size_t stackSize = 8 * 1024 * 1024;

    // What the build thread works with, all copied or shared.
    struct Job {
        UpscalerFactory makeUpscaler;
        GameFolder game;
        std::filesystem::path root;  // the pack folder
        int scale = 2;
        std::optional<std::string> firstLevel;
        ArtBuildLimits limits;
        std::shared_ptr<HiResPack> reader;  // forgets the rooms and screens the build rewrites
    };

    // The fields as one consistent reading.
    struct State {
        bool stop = false;
        bool preparing = true;
        int percent = 0;
        bool finished = false;
        std::optional<std::string> failure;
    };

    explicit ArtBuild(int scale);
    // Joins a thread that is still joinable (the shell has always joined it by then).
    ~ArtBuild();
    ArtBuild(const ArtBuild&) = delete;
    ArtBuild& operator=(const ArtBuild&) = delete;

    // The percentage a progress fraction stores: its integer part of f x 100, at most 100 (and at
    // least 0).
    static int percentOf(double fraction);

    // Reads the five fields under the lock.
    State state();
    // Asks the build to stop: it returns at its next check, before the next cel, and the picture
    // being upscaled is given up (Upscaler::cancel), so the stop does not wait for it. A run that
    // fails after the stop counts as stopped, not failed; the cels written stay, and a later build
    // resumes from them. True for the first request, false when a stop was asked for before.
    bool requestStop();

    // Starts the build thread (an 8 MiB stack, below-normal priority where the platform allows)
    // running `body` with this record and the job. Throws std::system_error when no thread can be
    // started. Called once.
    static void launch(const std::shared_ptr<ArtBuild>& build, Job job);
    // The thread's whole work: make the upscaler, run the builder with the stop flag and progress,
    // record a failure, then set `finished` and signal `done`. Never throws.
    static void body(ArtBuild& build, const Job& job);
    // Waits for the build thread to end (nothing when none was started or it was joined). Main
    // thread only.
    void join();
    // Whether a started thread has not been joined yet.
    bool joinable() const { return started_; }

    const int scale;
    std::mutex lock;
    std::counting_semaphore<1> done{0};
    bool stop = false;
    bool preparing = true;
    int percent = 0;
    bool finished = false;
    std::optional<std::string> failure;

private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
    bool started_ = false;
    // The build's upscaler while the builder runs, for a stop to cancel; under `lock`.
    std::shared_ptr<Upscaler> upscaler_;
};

}  // namespace quarvane
