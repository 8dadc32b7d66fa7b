#pragma once

#include <SDL3/SDL.h>

#include "support/ScopedVariable.h"

namespace quarvane::testing {

// SDL's audio under the dummy driver, which opens a device that plays nowhere but runs its audio
// thread in real time. SDL is quit whole at the end, not only its audio: SDL keeps the copy of the
// environment it took when it started until SDL_Quit, and a later test's SDL would not see that
// test's drivers (a dummy video driver, say) and would look for a display.
struct DummyAudio {
    DummyAudio() { ok = SDL_InitSubSystem(SDL_INIT_AUDIO); }
    ~DummyAudio() { SDL_Quit(); }
    DummyAudio(const DummyAudio&) = delete;
    DummyAudio& operator=(const DummyAudio&) = delete;

    ScopedVariable driver{"SDL_AUDIO_DRIVER", "dummy"};
    bool ok = false;
};

}  // namespace quarvane::testing
