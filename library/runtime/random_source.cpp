// The PCG32 uniform random source and its seed.
#include "library/runtime/random_source.h"

#include <cstdint>

namespace lkrn_runtime {

namespace {

// PCG32 state: the increment is fixed, the seed sets the state.
constexpr std::uint64_t pcg_mult = 6364136223846793005ULL;
// An odd increment with a multiplier that is 1 modulo 4 makes the state pass through all 2^64
// values before it repeats, so neither constant can be changed freely.
constexpr std::uint64_t pcg_inc = 1442695040888963407ULL;
std::uint64_t pcg_state = 0;
bool pcg_seeded = false;

std::uint32_t pcg_next() {
    const std::uint64_t old = pcg_state;
    pcg_state = old * pcg_mult + pcg_inc;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // This rotates right by rot. For rot 0 the left shift would be 32, which is undefined for 32
    // bits; the mask makes it 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

void pcg_seed(std::uint32_t s1, std::uint32_t s2) {
    pcg_state = 0;
    pcg_next();
    pcg_state += (static_cast<std::uint64_t>(s1) << 32) | s2;
    pcg_next();
    pcg_seeded = true;
}

} // namespace

void random_seed(std::span<const int> seed) {
    const auto s1 = static_cast<std::uint32_t>(seed.size() > 0 ? seed[0] : 0);
    const auto s2 = static_cast<std::uint32_t>(seed.size() > 1 ? seed[1] : 0);
    pcg_seed(s1, s2);
}

float random_number() {
    if (!pcg_seeded)
        random_seed(Random_Default_Seed);
    // 24 bits fit a float exactly, so nothing rounds up to 1: the largest result is
    // 16777215/16777216.
    return static_cast<float>(pcg_next() >> 8) * 5.9604645e-8f; // 2^-24
}

} // namespace lkrn_runtime
