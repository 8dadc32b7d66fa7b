/*
 * Counts the heap allocations made while a piece of work runs. A shared atomic flag is raised
 * around the work, and each allocation that reaches noteAllocation while it is up adds one to a
 * shared atomic counter, from any thread. Under AddressSanitizer the runtime's malloc hook feeds
 * noteAllocation; elsewhere the replaced global operator new does.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// GCC says it builds with AddressSanitizer through a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUARVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARVANE_ASAN 1
#endif
#endif

#if defined(QUARVANE_ASAN)
// From the sanitizer runtime's allocator interface (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                        void (*freeHook)(const volatile void*));
#endif

namespace quarvane::testing {

void noteAllocation();

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

#if defined(QUARVANE_ASAN)
void mallocHook(const volatile void*, std::size_t) { noteAllocation(); }
void freeHook(const volatile void*) {}
#endif

}  // namespace

void noteAllocation() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

int allocationsOf(const std::function<void()>& work) {
#if defined(QUARVANE_ASAN)
    // A static's initializer runs only once, so the hooks are installed on the first call and kept
    // for every later one.
    [[maybe_unused]] static const bool hooked = (__sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook), true);
#endif
    // Zeroed before the flag goes up, so counts from an earlier call or from between calls never
    // reach this result.
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

}  // namespace quarvane::testing

#if !defined(QUARVANE_ASAN)
void* operator new(std::size_t size) {
    quarvane::testing::noteAllocation();
    // A zero-byte request asks malloc for one byte, so a non-null pointer still comes back; when
    // malloc fails, bad_alloc is thrown, as operator new requires.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
#endif
