// A global operator new that counts while Counting is set, for the tests that
// show a loop allocates nothing. Include it in one file of a test binary only:
// the replacement functions must be defined once.
#pragma once

#include <cstdlib>
#include <new>

namespace lkrn_test_support {
inline bool Counting = false;
inline long Allocations = 0;
} // namespace lkrn_test_support

// GCC takes the replacement pair for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void *operator new(std::size_t n) {
    if (lkrn_test_support::Counting)
        ++lkrn_test_support::Allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t n) {
    return operator new(n);
}
// The nothrow forms too: otherwise they come from the library (or the
// sanitizer) while the delete above frees them.
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
    if (lkrn_test_support::Counting)
        ++lkrn_test_support::Allocations;
    return std::malloc(n ? n : 1);
}
void *operator new[](std::size_t n, const std::nothrow_t &t) noexcept {
    return operator new(n, t);
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete[](void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
    std::free(p);
}
