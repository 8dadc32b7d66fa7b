#pragma once

#include <functional>

namespace quarvane::testing {

// The heap allocations `work` makes, on any thread while it runs, for the tests of code that must
// not allocate (the audio thread's renders). Under AddressSanitizer its allocation hooks see every
// allocation; elsewhere a replaced global operator new counts (every other form of new goes
// through it, and the standard operator delete frees with free()).
int allocationsOf(const std::function<void()>& work);

}  // namespace quarvane::testing
