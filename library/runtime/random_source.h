// The uniform pseudo-random source of the platform (the run time's random_number /
// random_seed pair): PCG32 (O'Neill's permuted congruential generator, XSH-RR output,
// 64-bit state) returning the top 24 bits of each output as a float in [0, 1). A seed is
// two 32-bit integers; the same seed gives the same sequence on every machine
// (random_source.cpp).
#pragma once

#include <array>
#include <span>

namespace lkrn_runtime {

inline constexpr int Random_Seed_Size = 2;
inline constexpr std::array<int, Random_Seed_Size> Random_Default_Seed{20061789, 1021};

// Restarts the source from the first two integers of seed (missing ones are 0).
void random_seed(std::span<const int> seed);
// The next uniform number; the default seed is used when none was given.
float random_number();

} // namespace lkrn_runtime
