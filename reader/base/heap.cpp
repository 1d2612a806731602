// The reader's own malloc, in front of the C library's, so that the memory of the whole process
// (every library's, whichever allocator it uses, operator new included) is counted and bounded
// with one count. The count goes by the C library's own size of each block: nothing is added to
// the blocks, so a library that frees with one family what it took with the other still frees
// what it took. Under AddressSanitizer, which brings its own malloc, only operator new is
// counted, so that the C++ side (QPDF's parse above all) stays bounded there too.

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "base/base.h"

// GCC and clang tell AddressSanitizer's presence each their own way.
#if defined(__SANITIZE_ADDRESS__)
#define READER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define READER_SANITIZED 1
#endif
#endif

#if !defined(READER_SANITIZED)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}
#endif

namespace reader {
namespace {

// The memory for the stacks of the threads, the libraries' own data and the picture's result,
// which is mapped apart from the heap: the backstop below the kernel keeps beyond the bound.
constexpr std::uint64_t beyondTheHeap = std::uint64_t{1} << 30;

// CPU seconds, over all threads, after which the kernel ends a reading that no bound of work
// stopped first.
constexpr rlim_t mostSeconds = 120;

void outOfTime(int) { boundMet(); }

// Lowers a limit of the kernel to at most soft, and its hard limit to at most hard: a caller's
// stricter limit stays.
void lower(int resource, rlim_t soft, rlim_t hard) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0) {
        return;
    }
    limit.rlim_max = std::min(limit.rlim_max, hard);
    limit.rlim_cur = std::min({limit.rlim_cur, soft, limit.rlim_max});
    setrlimit(resource, &limit);
}

void limitTheKernel(std::uint64_t heap) {
#if !defined(READER_SANITIZED)
    // AddressSanitizer's shadow memory is far larger than any such limit.
    lower(RLIMIT_DATA, heap + beyondTheHeap, heap + beyondTheHeap);
#else
    (void)heap;
#endif
    struct sigaction action {};
    action.sa_handler = outOfTime;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, nullptr);
    // The hard limit a little later, in case the sentence cannot be written in time.
    lower(RLIMIT_CPU, mostSeconds, mostSeconds + 10);
}

// Signed, so that a block freed here that was not taken here cannot wrap the count round.
std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> bound{INT64_MAX};

// Each thread gathers small changes before it adds them to the shared count, so that threads
// that allocate at once do not all wait on one counter; the count is off by at most this much
// for each thread.
constexpr std::int64_t gathered = 256 << 10;
thread_local std::int64_t pending = 0;

// Whether the process may hold size more bytes; false when a bound is met while shared.
bool admit(std::int64_t size) {
    pending += size;
    if (pending < gathered && pending > -gathered) {
        return true;
    }
    const std::int64_t total = inUse.fetch_add(pending) + pending;
    const bool growing = pending > 0;
    pending = 0;
    if (growing && total > bound.load(std::memory_order_relaxed)) {
        meetBound();
        return false;
    }
    return true;
}

std::int64_t sizeOf(void* pointer) { return static_cast<std::int64_t>(malloc_usable_size(pointer)); }

void release(void* pointer) {
    admit(-sizeOf(pointer));
#if !defined(READER_SANITIZED)
    __libc_free(pointer);
#else
    std::free(pointer);
#endif
}

void* counted(void* pointer) {
    if (pointer == nullptr) {
        // The C library refused, or the kernel's limit was met.
        meetBound();
        errno = ENOMEM;
        return nullptr;
    }
    if (!admit(sizeOf(pointer))) {
        release(pointer);
        errno = ENOMEM;
        return nullptr;
    }
    return pointer;
}

bool tooLarge(std::size_t size) {
    if (size > static_cast<std::uint64_t>(bound.load(std::memory_order_relaxed))) {
        meetBound();
        errno = ENOMEM;
        return true;
    }
    return false;
}

}  // namespace

void boundProcess(std::uint64_t more) {
    bound = inUse.load() + static_cast<std::int64_t>(more);
    limitTheKernel(more);
}

}  // namespace reader

#if !defined(READER_SANITIZED)

using reader::counted;
using reader::tooLarge;

extern "C" {

void* malloc(std::size_t size) {
    if (tooLarge(size)) {
        return nullptr;
    }
    return counted(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size) {
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    if (tooLarge(total)) {
        return nullptr;
    }
    return counted(__libc_calloc(count, size));
}

void free(void* pointer) {
    if (pointer != nullptr) {
        reader::release(pointer);
    }
}

void* realloc(void* pointer, std::size_t size) {
    if (pointer == nullptr) {
        return malloc(size);
    }
    if (size == 0) {
        free(pointer);
        return nullptr;
    }
    if (tooLarge(size)) {
        return nullptr;
    }
    const std::int64_t before = reader::sizeOf(pointer);
    void* moved = __libc_realloc(pointer, size);
    if (moved == nullptr) {
        reader::meetBound();
        errno = ENOMEM;
        return nullptr;
    }
    // The old block is gone, so the caller has only this one: a bound met while shared is
    // remembered, and the block kept.
    reader::admit(reader::sizeOf(moved) - before);
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) {
    if (tooLarge(size)) {
        return nullptr;
    }
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* pointer = memalign(alignment, size);
    if (pointer == nullptr) {
        return ENOMEM;
    }
    *out = pointer;
    return 0;
}

void* valloc(std::size_t size) { return memalign(4096, size); }

void* pvalloc(std::size_t size) { return memalign(4096, (size + 4095) & ~std::size_t{4095}); }

}  // extern "C"

#else

namespace {

void* take(std::size_t size) {
    if (reader::tooLarge(size)) {
        return nullptr;
    }
    return reader::counted(std::malloc(size == 0 ? 1 : size));
}

void* takeOrThrow(std::size_t size) {
    void* pointer = take(size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

void give(void* pointer) {
    if (pointer != nullptr) {
        reader::release(pointer);
    }
}

}  // namespace

void* operator new(std::size_t size) { return takeOrThrow(size); }
void* operator new[](std::size_t size) { return takeOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void operator delete(void* pointer) noexcept { give(pointer); }
void operator delete[](void* pointer) noexcept { give(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { give(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { give(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { give(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { give(pointer); }

#endif
