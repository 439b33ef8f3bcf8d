// The eight-lane forms of the nuclear sums. This unit alone is compiled for
// AVX2 (CMakeLists.txt); nuclear.cpp calls into it only on a processor that
// has AVX2, and takes the four-lane forms elsewhere.
#include "engine/structure_factors/nuclear_lanes.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace lkrn_structure_factors::detail {

namespace {
#if defined(__AVX2__)
typedef float wide __attribute__((vector_size(32)));
#else
// Built without AVX2: the four-lane forms serve.
using wide = vf;
#endif
} // namespace

const bool wide_lanes_built = sizeof(wide) > sizeof(vf);

Lane_Partials wide_lane_sums(const Lane_Sums_Io &io, const Lane_Job &job, const Weight_Io *weights,
                             float ss) {
    return lane_sums<wide>(io, job, weights, ss);
}

Lane_Partials wide_weighted_partials(const Weight_Io &io, int nat, float ss) {
    return weighted_partials<wide>(io, nat, ss);
}

void wide_reflection_sums(const Reflection_Sums_Io &io) {
    reflection_sums<wide>(io);
}

bool wide_same_state_words(const State_Words &s, const std::uint32_t *kept) {
    return same_state_words<wide>(s, kept);
}

Atom_Kinds wide_atom_kinds(const int *pairs, const int *in, const int *fin,
                           const float *const (&beta)[6], int n, int nsym) {
    return atom_kinds<wide>(pairs, in, fin, beta, n, nsym);
}

int wide_species_factors(const int *pairs, int nat, const float *f_of, const float *fpp_of,
                         float *fa, float *fppa) {
#if defined(__AVX2__)
    // A lane permutation of the factors of codes 1..8 stands for a scalar
    // look-up an atom.
    const __m256 tf = _mm256_loadu_ps(f_of + 1), tfpp = _mm256_loadu_ps(fpp_of + 1);
    const __m256i one = _mm256_set1_epi32(1);
    int j = 0;
    for (; j + 8 <= nat; j += 8) {
        // The codes of pairs j..j+7: the even elements of 16 ints.
        const __m256 lo = _mm256_castsi256_ps(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pairs + 2 * j)));
        const __m256 hi = _mm256_castsi256_ps(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pairs + 2 * j + 8)));
        // Per half: atoms 0 1 4 5 | 2 3 6 7, then in order.
        const __m256i mixed =
            _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i codes =
            _mm256_sub_epi32(_mm256_permute4x64_epi64(mixed, _MM_SHUFFLE(3, 1, 2, 0)), one);
        _mm256_storeu_ps(fa + j, _mm256_permutevar8x32_ps(tf, codes));
        _mm256_storeu_ps(fppa + j, _mm256_permutevar8x32_ps(tfpp, codes));
    }
    return j;
#else
    (void)pairs, (void)nat, (void)f_of, (void)fpp_of, (void)fa, (void)fppa;
    return 0;
#endif
}

} // namespace lkrn_structure_factors::detail
