// Every heap allocation of the process is counted, so that a benchmark can show that its
// loop allocates nothing once it runs. Include it in the one source of a benchmark only:
// it replaces the global operator new.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace lkrn_bench {
inline std::atomic<long long> allocations{0};
}

void *operator new(std::size_t n) {
    lkrn_bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
// The replaced new takes its memory from malloc, so free is its match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
