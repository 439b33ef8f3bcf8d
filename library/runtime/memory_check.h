// Sizes read from files, checked before anything is sized from them (memory_check.cpp).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>

namespace lkrn_runtime {

// Bytes of an array of the given extents and element width; none when a negative extent
// or a product past 64 bits makes it no size at all.
std::optional<std::uint64_t> array_bytes(std::initializer_list<std::int64_t> extents,
                                         std::uint64_t width);

// Whether a program may ask for so many bytes at once: what the machine can give now (the
// memory the system reports available, or the process's address-space limit when lower), and
// the budget below. A count, grid or range read from a file is checked so before anything is
// sized from it.
bool memory_allows(std::uint64_t bytes);
bool memory_allows(const std::optional<std::uint64_t> &bytes);

namespace detail {
// Lowered by the fuzz harnesses, whose runs have a memory limit of their own.
inline std::uint64_t Memory_Budget_Bytes = std::numeric_limits<std::uint64_t>::max();
} // namespace detail

} // namespace lkrn_runtime
