// Native builds interpose malloc, calloc and realloc over glibc's own entry
// points; sanitizer builds, whose runtime owns malloc, use its allocation
// hook instead. Elsewhere (win64) the watch reports itself unavailable.
#include "allocation_watch.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_WATCH_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PM_WATCH_SANITIZER 1
#endif

#if defined(PM_WATCH_SANITIZER)
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__) && !defined(_WIN32)
#define PM_WATCH_GLIBC 1
#endif

namespace limits_test {

namespace {

std::atomic<bool> watching{false};
std::atomic<uint64_t> largest{0};
std::atomic<uint64_t> total{0};

void Note(size_t size) {
    if (!watching.load(std::memory_order_relaxed)) return;
    total.fetch_add(size, std::memory_order_relaxed);
    uint64_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

#if defined(PM_WATCH_SANITIZER)
void OnMalloc(const volatile void*, size_t size) { Note(size); }
void OnFree(const volatile void*) {}
const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#elif defined(PM_WATCH_GLIBC)
const bool hooked = true;
#else
const bool hooked = false;
#endif

}  // namespace

AllocationWatch::AllocationWatch() {
    largest = 0;
    total = 0;
    watching = true;
}

AllocationWatch::~AllocationWatch() { watching = false; }

bool AllocationWatch::Available() { return hooked; }
uint64_t AllocationWatch::Largest() const { return largest; }
uint64_t AllocationWatch::Total() const { return total; }

}  // namespace limits_test

#if defined(PM_WATCH_GLIBC)
// Every allocation of the process, libjpeg's and operator new's included,
// comes through here; glibc's free releases them as usual.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

void* malloc(size_t size) {
    limits_test::Note(size);
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size) {
    size_t bytes = 0;
    limits_test::Note(__builtin_mul_overflow(n, size, &bytes) ? SIZE_MAX : bytes);
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size) {
    limits_test::Note(size);
    return __libc_realloc(p, size);
}
}
#endif
