// Large zeroed storage without writing it: blocks come as fresh pages from the
// system, and zeroing hands whole pages back, which read zero on the next
// touch; so storage a run never uses costs no memory traffic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>

namespace lkrn_runtime {

// A block of bytes that reads zero when obtained; move-only.
class Zeroed_Block {
public:
    Zeroed_Block() = default;
    // data() is null when the memory cannot be had.
    explicit Zeroed_Block(std::size_t bytes);
    ~Zeroed_Block();
    Zeroed_Block(Zeroed_Block &&other) noexcept;
    Zeroed_Block &operator=(Zeroed_Block &&other) noexcept;
    Zeroed_Block(const Zeroed_Block &) = delete;
    Zeroed_Block &operator=(const Zeroed_Block &) = delete;

    void *data() const { return p_; }
    std::size_t bytes() const { return n_; }

private:
    void release();
    void *p_ = nullptr;
    std::size_t n_ = 0;
    bool mapped_ = false;
};

// Every byte of [p, p + n) reads zero afterwards. The block must be memory of
// the process's own heap or anonymous mappings (not a mapped file).
void zero_bytes(void *p, std::size_t n);

// Bytes of an array of the given extents and element width; none when a negative extent
// or a product past 64 bits makes it no size at all.
std::optional<std::uint64_t> array_bytes(std::initializer_list<std::int64_t> extents,
                                         std::uint64_t width);

// Whether a program may ask for so many bytes at once: what the machine can give now (the
// memory the system reports available, or the process's address-space limit when lower), and
// the budget below. A size read from a file is checked so before anything is sized from it.
bool memory_allows(std::uint64_t bytes);
bool memory_allows(const std::optional<std::uint64_t> &bytes);

namespace detail {
// Lowered by the fuzz harnesses, whose runs have a memory limit of their own.
inline std::uint64_t Memory_Budget_Bytes = std::numeric_limits<std::uint64_t>::max();
} // namespace detail

} // namespace lkrn_runtime
