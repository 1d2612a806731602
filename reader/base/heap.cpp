// The reader's own operator new and delete, which count the memory that the C++ code holds (the
// PDF libraries' parse included), so that it can be bounded. The count goes by the C library's
// own size of each block: nothing is added to the blocks, so a library that frees with one family
// what it took with the other still frees what it took.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "base.h"

namespace reader {
namespace {

// Signed, so that a block freed here that was not taken here cannot wrap the count round.
std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> bound{INT64_MAX};
std::string_view boundSentence;

void* take(std::size_t size) {
    if (size > static_cast<std::uint64_t>(bound.load())) {
        stop(boundSentence);
    }
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) {
        return nullptr;
    }
    const auto taken = static_cast<std::int64_t>(malloc_usable_size(pointer));
    if (inUse.fetch_add(taken) + taken > bound.load()) {
        stop(boundSentence);
    }
    return pointer;
}

void give(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    inUse -= static_cast<std::int64_t>(malloc_usable_size(pointer));
    std::free(pointer);
}

void* takeOrThrow(std::size_t size) {
    void* pointer = take(size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

}  // namespace

void boundMemory(std::size_t more, std::string_view sentence) {
    boundSentence = sentence;
    bound = std::max<std::int64_t>(inUse.load(), 0) + static_cast<std::int64_t>(more);
}

}  // namespace reader

void* operator new(std::size_t size) { return reader::takeOrThrow(size); }
void* operator new[](std::size_t size) { return reader::takeOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return reader::take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return reader::take(size); }
void operator delete(void* pointer) noexcept { reader::give(pointer); }
void operator delete[](void* pointer) noexcept { reader::give(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { reader::give(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { reader::give(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { reader::give(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { reader::give(pointer); }
