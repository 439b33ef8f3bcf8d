/*
 * Obtains zeroed storage, clears existing storage, and judges whether a byte count may be asked
 * for. On Linux, a request of 262144 bytes or more is mapped straight from the system and a
 * smaller one comes from calloc; a flag kept with the block decides how it is given back. Clearing
 * uses the same threshold to choose between dropping whole pages and writing zeros. The size
 * checks stand apart from the blocks: the constructor does not call them, so a caller asks first.
 */
#include "library/runtime/memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace lkrn_runtime {

namespace {

// Below a few pages the system calls cost more than the writes.
constexpr std::size_t Page_Threshold = std::size_t{1} << 18;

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
    // With neither source readable, the largest value lets the comparison in memory_allows pass
    // any size.
    return std::numeric_limits<std::uint64_t>::max();
}
#endif

} // namespace

Zeroed_Block::Zeroed_Block(std::size_t bytes) : n_(bytes) {
#if defined(__linux__)
    // The heap would hand back reused memory that calloc must clear.
    if (bytes >= Page_Threshold) {
        void *p =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            p_ = p;
            mapped_ = true;
        } else {
            n_ = 0;
        }
        // A failed mapping does not fall through to calloc: the block stays empty, with a null
        // pointer and size 0.
        return;
    }
#endif
    // calloc may return null for 0 bytes, which would look like a failure, so one byte is asked
    // for while the size stays 0.
    p_ = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (!p_)
        n_ = 0;
}

Zeroed_Block::~Zeroed_Block() {
    release();
}

// The source is left null and unmapped, so its destructor releases nothing; the flag must travel
// with the pointer and the length.
Zeroed_Block::Zeroed_Block(Zeroed_Block &&other) noexcept
    : p_(std::exchange(other.p_, nullptr)), n_(std::exchange(other.n_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

Zeroed_Block &Zeroed_Block::operator=(Zeroed_Block &&other) noexcept {
    // Without this test, a self-assignment would release the very storage it is meant to keep.
    if (this != &other) {
        release();
        p_ = std::exchange(other.p_, nullptr);
        n_ = std::exchange(other.n_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void Zeroed_Block::release() {
    if (!p_)
        return;
#if defined(__linux__)
    // munmap needs the mapped length, so the size must stay as it was at construction until here.
    if (mapped_)
        ::munmap(p_, n_);
    else
#endif
        std::free(p_);
    p_ = nullptr;
    n_ = 0;
    mapped_ = false;
}

void zero_bytes(void *p, std::size_t n) {
    auto *b = static_cast<unsigned char *>(p);
#if defined(__linux__)
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (n >= Page_Threshold && page_size > 0) {
        const auto page = static_cast<std::uintptr_t>(page_size);
        const auto first = reinterpret_cast<std::uintptr_t>(b);
        // Rounds the start up and the end down to whole pages, since dropping a partly covered
        // page would also clear its neighbours' bytes. With 4096-byte pages, start 5000 and n
        // 300000, the pages from 8192 to 303104 are dropped, and memset clears 3192 bytes before
        // them and 1896 after. If madvise fails, the whole range is written below.
        const std::uintptr_t lo = (first + page - 1) / page * page;
        const std::uintptr_t hi = (first + n) / page * page;
        if (hi > lo && ::madvise(reinterpret_cast<void *>(lo), hi - lo, MADV_DONTNEED) == 0) {
            std::memset(b, 0, lo - first);
            std::memset(reinterpret_cast<unsigned char *>(hi), 0, first + n - hi);
            return;
        }
    }
#endif
    std::memset(b, 0, n);
}

std::optional<std::uint64_t> array_bytes(std::initializer_list<std::int64_t> extents,
                                         std::uint64_t width) {
    // Starting from the width, extents {3, 4} of width 8 give 96; a zero extent gives 0, yet a
    // negative one after it still gives none.
    std::uint64_t n = width;
    for (std::int64_t e : extents)
        if (e < 0 || __builtin_mul_overflow(n, static_cast<std::uint64_t>(e), &n))
            return std::nullopt;
    return n;
}

bool memory_allows(std::uint64_t bytes) {
    if (bytes > detail::Memory_Budget_Bytes ||
        bytes > std::numeric_limits<std::size_t>::max() / 2)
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
    // A size that could not be computed is refused like one too large.
    return bytes && memory_allows(*bytes);
}

} // namespace lkrn_runtime
