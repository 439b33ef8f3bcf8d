#include "library/runtime/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace lkrn_runtime {

namespace {

// Below a few pages the system calls cost more than the writes.
constexpr std::size_t Page_Threshold = std::size_t{1} << 18;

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
        return;
    }
#endif
    p_ = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (!p_)
        n_ = 0;
}

Zeroed_Block::~Zeroed_Block() {
    release();
}

Zeroed_Block::Zeroed_Block(Zeroed_Block &&other) noexcept
    : p_(std::exchange(other.p_, nullptr)), n_(std::exchange(other.n_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

Zeroed_Block &Zeroed_Block::operator=(Zeroed_Block &&other) noexcept {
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

} // namespace lkrn_runtime
