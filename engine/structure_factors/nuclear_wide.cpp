// The eight-lane forms of the nuclear sums. This unit alone is compiled for
// AVX2 (CMakeLists.txt); nuclear.cpp calls into it only on a processor that
// has AVX2, and takes the four-lane forms elsewhere.
#include "engine/structure_factors/nuclear_lanes.h"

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

} // namespace lkrn_structure_factors::detail
