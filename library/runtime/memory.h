// Large zeroed storage without writing it: blocks come as fresh pages from the
// system, and zeroing hands whole pages back, which read zero on the next
// touch; so storage a run never uses costs no memory traffic.
#pragma once

#include <cstddef>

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

} // namespace lkrn_runtime
