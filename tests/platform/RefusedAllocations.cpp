// RefusedAllocations: the global operator new and delete of the platform tests' executable.
#include "RefusedAllocations.h"

#include <cstdlib>
#include <new>

namespace {

// Allocations through operator new of at least this many bytes fail; 0: none do.
std::size_t& RefuseFrom() {
    static std::size_t bytes = 0;
    return bytes;
}

} // namespace

namespace vsm::test {

RefuseAllocations::RefuseAllocations(std::size_t bytes) {
    RefuseFrom() = bytes;
}

RefuseAllocations::~RefuseAllocations() {
    RefuseFrom() = 0;
}

} // namespace vsm::test

// Every form but the aligned ones, which keep to themselves: whatever one form makes, another may
// free (a library's nothrow new, the sanitizer's delete), so they all share malloc and free.
void* operator new(std::size_t size) {
    if (RefuseFrom() != 0 && size >= RefuseFrom()) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (RefuseFrom() != 0 && size >= RefuseFrom()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
// The replacements pair with the operator new above, which g++ cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
