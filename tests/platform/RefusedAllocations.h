// RefusedAllocations: this test executable's operator new, plain malloc and free unless a test
// refuses allocations of a size, as a machine short of memory would.
#pragma once

#include <cstddef>

namespace vsm::test {

// While it lives, every allocation through operator new of `bytes` or more fails (std::bad_alloc,
// or null from the nothrow forms).
class RefuseAllocations {
  public:
    explicit RefuseAllocations(std::size_t bytes);
    ~RefuseAllocations();
    RefuseAllocations(const RefuseAllocations&) = delete;
    RefuseAllocations& operator=(const RefuseAllocations&) = delete;
};

} // namespace vsm::test
