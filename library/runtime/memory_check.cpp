/*
 * Computes array sizes without wrapping round and decides whether such a size may be requested.
 * The optional result of the multiplication goes straight into the second overload of the check,
 * so an impossible size needs no separate test by the caller. Nothing is reserved here: the answer
 * holds for the moment of asking, and the memory reading is taken afresh each time.
 */
#include "library/runtime/memory_check.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace lkrn_runtime {

namespace {

#if defined(__linux__)
// What the system can give without taking it from others: its own estimate (MemAvailable,
// counting the caches it may drop), else the physical memory.
std::uint64_t available_memory() {
    if (std::FILE *f = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        std::uint64_t kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "MemAvailable:", 13) == 0) {
                // strtoull skips the blanks after the colon and stops at the unit, so
                // "MemAvailable:   2048 kB" gives 2048, returned as 2097152 bytes.
                kb = std::strtoull(line + 13, nullptr, 10);
                found = true;
            }
        std::fclose(f);
        if (found)
            return kb * 1024;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0)
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
    return std::numeric_limits<std::uint64_t>::max();
}
#endif

} // namespace

std::optional<std::uint64_t> array_bytes(std::initializer_list<std::int64_t> extents,
                                         std::uint64_t width) {
    std::uint64_t n = width;
    // The overflow test comes with each product: two extents of 4294967296 with width 1 reach 2 to
    // the 64th and give none.
    for (std::int64_t e : extents)
        if (e < 0 || __builtin_mul_overflow(n, static_cast<std::uint64_t>(e), &n))
            return std::nullopt;
    return n;
}

bool memory_allows(std::uint64_t bytes) {
    // The budget comes first, so a lowered one refuses without opening /proc/meminfo.
    if (bytes > detail::Memory_Budget_Bytes || bytes > std::numeric_limits<std::size_t>::max() / 2)
        return false;
#if defined(__linux__)
    if (bytes > available_memory())
        return false;
    rlimit as{};
    if (::getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY &&
        bytes > static_cast<std::uint64_t>(as.rlim_cur))
        return false;
#endif
    return true;
}

bool memory_allows(const std::optional<std::uint64_t> &bytes) {
    return bytes && memory_allows(*bytes);
}

} // namespace lkrn_runtime
