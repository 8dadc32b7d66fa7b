#pragma once

namespace quarvane {

class World;

// The shell as the game host sees it. Implemented by reference objects only (the SDL shell); the
// host holds it weakly, since the shell owns the host. Main thread only.
//
// After terminate, startNewGame or startPendingLoad, called from inside a tick, the host runs no
// further tick and makes no further call in that advance; the shell then ends the program or
// installs a new session and calls GameHost::gameStarted.
class HostPlatform {
public:
    virtual ~HostPlatform() = default;

    // The game asked to quit.
    virtual void terminate() = 0;
    // The game asked for a new game.
    virtual void startNewGame() = 0;
    // The world holds a loaded session in its pendingLoad that is to replace the running one.
    virtual void startPendingLoad() = 0;
    // After every tick batch: shows a failed save or load recorded in the world's file error.
    virtual void reportFileError(World& world) = 0;
    // After every tick batch: brings modifier keys and the pointer up to date.
    virtual void afterTicks(World& world) = 0;
    // A new picture is wanted.
    virtual void redrawGame() = 0;
    // The current time in seconds on a clock that never goes backwards; the host uses it only to
    // time picture holds.
    virtual double now() = 0;
};

}  // namespace quarvane
