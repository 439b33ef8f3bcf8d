// Magnetic reflections: absences and equivalents under magnetic groups, status and generation.
#include "library/crystal/reflections_utilities.h"

#include <algorithm>
#include <cmath>

#include "library/crystal/reflections_utilities_detail.h"
#include "library/foundation/math_gen.h"

namespace lkrn_reflections_utilities {

using detail::dot;
using detail::op_count;

// A reflection counts as absent as soon as one operator keeps h unchanged while its translation
// fails the phase test on h.t. An operator that moves h says nothing about its absence, so the
// rotation is compared first and the phase is not looked at for it.
bool Hkl_Absent_Mag(const Vec3i &h, const Magnetic_Space_Group_Type &SpG) {
    const int n = op_count(SpG.Multip, SpG.SymOp.size());
    for (int j = 0; j < n; ++j) {
        const Symmetry_Operator_Type &op = SpG.SymOp[static_cast<std::size_t>(j)];
        if (hr_i(h, op.Rot) == h && detail::shifts_phase(dot(h, op.Tr)))
            return true;
    }
    return false;
}

// Both k and -k are accepted, so a Friedel pair such as (1 0 0) and (-1 0 0) is equivalent through
// the identity alone. Gen_Mag_Reflections relies on this when it counts multiplicities.
bool Hkl_Equiv_Mag(const Vec3i &h, const Vec3i &k, const Magnetic_Space_Group_Type &SpG) {
    const int n = op_count(SpG.NumOps, SpG.SymOp.size());
    const Vec3i mk{-k[0], -k[1], -k[2]};
    for (int j = 0; j < n; ++j) {
        const Vec3i hr = hr_i(h, SpG.SymOp[static_cast<std::size_t>(j)].Rot);
        if (hr == k || hr == mk)
            return true;
    }
    return false;
}

namespace {

// cos(2 pi p) of a phase product computed in single precision.
float cos2pi(float p) {
    return static_cast<float>(std::cos(6.283185307179586 * static_cast<double>(p)));
}

} // namespace

// True means that the magnetic structure adds nothing to h; the generator drops h only when this
// holds and Hkl_Absent_Mag holds too.
bool Hkl_Mag_Status(const Vec3i &h, const Magnetic_Space_Group_Type &SpG) {
    switch (SpG.MagType) {
    case 1:
    case 3: {
        // The loop reads SymOp and MSymOp at the same index, so the shorter of the two bounds it.
        const int n = std::min<int>(op_count(SpG.NumOps, SpG.SymOp.size()),
                                    static_cast<int>(SpG.MSymOp.size()));
        long s = 0;
        for (int i = 0; i < n; ++i) {
            const Mat3i &Rm = SpG.MSymOp[static_cast<std::size_t>(i)].Rot;
            if (hr_i(h, Rm) != h)
                continue;
            const long c =
                lkrn_math_general::nint(cos2pi(dot(h, SpG.SymOp[static_cast<std::size_t>(i)].Tr)));
            // Each operator that keeps h adds the trace of its magnetic matrix, weighted by the
            // rounded cosine: 1 for h.t = 0, -1 for h.t = 0.5. The identity alone gives s = 3,
            // hence a contribution; three more operators with trace -1 and no translation bring s
            // to 0, hence none.
            s += c * (Rm(0, 0) + Rm(1, 1) + Rm(2, 2));
        }
        return s == 0;
    }
    case 2:
        return true;
    case 4: {
        // One anti-translation with a half-integral h.t is enough for a contribution. With t = (0
        // 0 1/2), (0 0 1) gives cos = -1 and false, while (0 0 2) gives 1 and true. An empty list
        // gives true.
        const int n = op_count(SpG.Num_aLat, SpG.aLatt_trans.size());
        for (int i = 0; i < n; ++i)
            if (lkrn_math_general::nint(
                    cos2pi(dot(h, SpG.aLatt_trans[static_cast<std::size_t>(i)]))) == -1)
                return false;
        return true;
    }
    default:
        return false;
    }
}

namespace {

int positive_count(const Vec3i &h) {
    return (h[0] > 0) + (h[1] > 0) + (h[2] > 0);
}

} // namespace

void Gen_Mag_Reflections(const Cell_Type &Cell, const Magnetic_Space_Group_Type &SpG, float SMax,
                         int &Num_Ref, std::vector<Hkl_Reflection_Type> &Reflex) {
    Reflex.clear();
    Reflex.shrink_to_fit();
    Num_Ref = 0;
    Vec3i m{};
    // As s is half the reciprocal length, an index cannot exceed 2 * a * SMax; the added 1 absorbs
    // rounding. With a = 10 and SMax = 0.5 the index runs from -11 to 11.
    for (int i = 0; i < 3; ++i)
        m[i] = static_cast<int>(lkrn_math_general::nint(2.0f * Cell.cell[i] * SMax + 1.0f));
    const std::size_t box = static_cast<std::size_t>(2 * m[0] + 1) *
                            static_cast<std::size_t>(2 * m[1] + 1) *
                            static_cast<std::size_t>(2 * m[2] + 1);
    std::vector<Vec3i> hkl;
    std::vector<float> s;
    hkl.reserve(box);
    s.reserve(box);
    const int nlat = op_count(SpG.Num_Lat, SpG.Latt_trans.size());
    for (int h = -m[0]; h <= m[0]; ++h)
        for (int k = -m[1]; k <= m[1]; ++k)
            for (int l = -m[2]; l <= m[2]; ++l) {
                const Vec3i t{h, k, l};
                if (h == 0 && k == 0 && l == 0)
                    continue;
                const float st = hs_i(t, Cell);
                if (st > SMax)
                    continue;
                // Every centring vector, not only the second: F lattices have three.
                if (nlat >= 2 && hkl_lat_absent(t, SpG.Latt_trans, nlat))
                    continue;
                hkl.push_back(t);
                s.push_back(st);
            }
    const int n = static_cast<int>(hkl.size());
    if (n == 0)
        return;
    std::vector<int> ind(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        ind[static_cast<std::size_t>(i)] = i + 1;
    // The sort works through the 1-based indices in ind; s stays in step with hkl, and both are
    // then copied in sorted order with 1 taken off each index.
    lkrn_math_general::sort_r(s, n, ind);
    std::vector<Vec3i> hs(static_cast<std::size_t>(n));
    std::vector<float> ss(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::size_t j = static_cast<std::size_t>(ind[static_cast<std::size_t>(i)] - 1);
        hs[static_cast<std::size_t>(i)] = hkl[j];
        ss[static_cast<std::size_t>(i)] = s[j];
    }
    std::vector<char> assigned(static_cast<std::size_t>(n), 0);
    std::vector<Hkl_Reflection_Type> kept;
    for (int i = 0; i < n; ++i) {
        if (assigned[static_cast<std::size_t>(i)])
            continue;
        assigned[static_cast<std::size_t>(i)] = 1;
        int mult = 1;
        int best = i;
        for (int j = i + 1; j < n; ++j) {
            // The list is sorted by s, so the first neighbour more than 1.0e-6 away ends the
            // search: equivalents have equal s, and nothing further on can match.
            if (std::abs(ss[static_cast<std::size_t>(j)] - ss[static_cast<std::size_t>(i)]) >
                1.0e-6f)
                break;
            if (assigned[static_cast<std::size_t>(j)] ||
                !Hkl_Equiv_Mag(hs[static_cast<std::size_t>(i)], hs[static_cast<std::size_t>(j)],
                               SpG))
                continue;
            assigned[static_cast<std::size_t>(j)] = 1;
            ++mult;
            // The representative is the member with most positive indices, and the strict
            // comparison leaves a tie with the earlier one.
            if (positive_count(hs[static_cast<std::size_t>(j)]) >
                positive_count(hs[static_cast<std::size_t>(best)]))
                best = j;
        }
        Vec3i rep = hs[static_cast<std::size_t>(best)];
        // The sign change stays inside the family, because -h was already accepted as equivalent,
        // so mult needs no correction.
        if (rep[1] < 0)
            rep = Vec3i{-rep[0], -rep[1], -rep[2]};
        const bool a = Hkl_Absent_Mag(rep, SpG);
        const bool x = Hkl_Mag_Status(rep, SpG);
        if (a && x)
            continue;
        Hkl_Reflection_Type r;
        r.H = rep;
        r.Mult = mult;
        r.S = ss[static_cast<std::size_t>(best)];
        // 0 means that only the first kind of scattering is allowed, 1 only the magnetic kind, and
        // 2 both.
        r.Contribution = a ? 1 : (x ? 0 : 2);
        kept.push_back(r);
    }
    Num_Ref = static_cast<int>(kept.size());
    Reflex = std::move(kept);
}

} // namespace lkrn_reflections_utilities
