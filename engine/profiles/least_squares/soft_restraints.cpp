/*
 * Adds soft restraints on distances, angles and moments to the least-squares normal equations as
 * extra observations, phase by phase. Restraint_Distance and Restraint_Angle turn fractional
 * coordinates into a value and its derivatives by those coordinates; add_atoms merges the
 * derivatives of repeated atoms, and add_atom carries them over to the refined parameters in RJAC
 * and VX. Moments go straight to add_atom. Both arrays are only added to, so they must be cleared
 * for the cycle before this runs and be complete before the matrix is inverted. Calculated values,
 * applied flags and statistics are left in the phase's restraint sums.
 */
#include "engine/profiles/least_squares/soft_restraints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/pcr_labels.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_sums.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_soft_restraints {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Vec3;
// 180/pi: dividing by it gives radians for the cosines, multiplying by it gives degrees for angles
// and their derivatives.
constexpr float To_Degrees = 57.29577951f;

// The metric of the cell on fractional difference vectors.
struct Metric {
    // ca, cb and cg are cosines, not angles; in G they couple the axis pairs b-c, a-c and a-b.
    float a, b, c, ca, cb, cg;
    explicit Metric(const lkrn_crystal_metrics::Cell_Type &cell)
        : a(cell.cell[0]), b(cell.cell[1]), c(cell.cell[2]), ca(std::cos(cell.ang[0] / To_Degrees)),
          cb(std::cos(cell.ang[1] / To_Degrees)), cg(std::cos(cell.ang[2] / To_Degrees)) {}
    // Serves twice: it turns fractional differences into lengths along the axes, and by the chain
    // rule it turns a derivative by those lengths into one by the fractional coordinates.
    Vec3 scaled(const Vec3 &u) const { return {a * u[0], b * u[1], c * u[2]}; }
    // The metric of unit axes, so dot(U, G(U)) is a squared length. For U = (3, 4, 0) with cg =
    // -0.5 and ca = cb = 0, G gives (1, 2.5, 0) and the dot product is 13, which is 9 + 16 - 12.
    Vec3 G(const Vec3 &U) const {
        return {U[0] + U[1] * cg + U[2] * cb, U[1] + U[0] * cg + U[2] * ca,
                U[2] + U[0] * cb + U[1] * ca};
    }
};

using lkrn_vec3::dot;

// s R(n) x + t of a code s n; false for n outside the table.
bool image(int code, const Vec3 &x, const Vec3 &tr, Vec3 &out, float &s,
           const lkrn_vec3::Mat3i *&R) {
    const int n = std::abs(code);
    // Zero has no matrix and no sign, so it is refused with the codes beyond the table; out, s and
    // R are then left as the caller set them.
    if (n < 1 || n > 36)
        return false;
    R = &lkrn_crystallographic_symmetry::Rot_Table[static_cast<std::size_t>(n - 1)];
    s = code < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i) {
        float v = 0.0f;
        for (int j = 0; j < 3; ++j)
            v +=
                static_cast<float>((*R)(static_cast<std::size_t>(i), static_cast<std::size_t>(j))) *
                x[static_cast<std::size_t>(j)];
        // The sign applies to the rotated vector but not to the translation: code -3 takes the
        // matrix at index 2, negates its product with x, then adds tr as given.
        out[static_cast<std::size_t>(i)] = s * v + tr[static_cast<std::size_t>(i)];
    }
    return true;
}

// s R^T g: the derivative by the original coordinates of one by the image's.
Vec3 back(const lkrn_vec3::Mat3i &R, float s, const Vec3 &g) {
    Vec3 out{};
    for (int j = 0; j < 3; ++j) {
        float v = 0.0f;
        // The sum runs over the row index i, which makes this the transpose; swapping the indices
        // would go unnoticed for symmetric matrices only.
        for (int i = 0; i < 3; ++i)
            v += static_cast<float>(R(static_cast<std::size_t>(i), static_cast<std::size_t>(j))) *
                 g[static_cast<std::size_t>(i)];
        out[static_cast<std::size_t>(j)] = s * v;
    }
    return out;
}

// The sums of one kind, turned into the statistic at the end.
struct Sums {
    double wr2 = 0, r2 = 0;
    int n = 0;
    // Divides by sigma, so callers drop a restraint of sigma 0 first. Chi2 does not enter here,
    // unlike in the weight of the normal equations.
    void add(float r, float sigma) {
        const double q = static_cast<double>(r) / sigma;
        wr2 += q * q;
        r2 += static_cast<double>(r) * r;
        ++n;
    }
    lkrn_restraint_sums::Restraint_Statistic statistic() const {
        lkrn_restraint_sums::Restraint_Statistic s;
        s.Used = n;
        // With nothing added, only Used is set, which avoids a division by zero. Residuals 0.02
        // and -0.01 at sigma 0.01 give Mean (4 + 1) / 2 = 2.5 and Rms 0.0158, the latter in the
        // units of the restrained value.
        if (n > 0) {
            s.Mean = static_cast<float>(wr2 / n);
            s.Rms = static_cast<float>(std::sqrt(r2 / n));
        }
        return s;
    }
};

// The restrained parameters of one atom: slots first..first+2 with their
// derivatives, added to the normal equations over all ordered pairs.
void add_atom(int atom, int first, const Vec3 &g, float w, float r, int n_refined) {
    auto &wa = lkrn_work_arrays::Work_Arrays;
    auto &A = t::Atom_Param_Table;
    int np[3];
    float gm[3];
    for (int i = 0; i < 3; ++i) {
        const int s = first + i;
        np[i] = A.param_number(atom, s);
        // The multiplier converts the derivative by the slot's value into one by the refined
        // parameter that drives it.
        gm[i] = g[static_cast<std::size_t>(i)] * t::Atom_Param_Table.sf_multiplier(atom, s);
    }
    // In the matrix's double precision: a block w g g^T rounded term by term in single
    // precision is no longer of rank one, and at a weight of 1e14 the rounding outweighs
    // the data, whose share of the block then comes out negative.
    const double wd = w;
    // Slots outside 1..n_refined are skipped. Slots that share a parameter need no special case:
    // with two slots on parameter 5 and gm = 1 for both, the diagonal receives four products, 4w =
    // w (1 + 1)^2, and VX receives 2wr.
    for (int i = 0; i < 3; ++i) {
        if (np[i] < 1 || np[i] > n_refined)
            continue;
        // r is target minus calculated, so a positive residual pulls the value upwards. Parameter
        // numbers start at 1, the arrays at 0.
        wa.VX(static_cast<std::size_t>(np[i] - 1)) += wd * r * gm[i];
        for (int j = 0; j < 3; ++j) {
            if (np[j] < 1 || np[j] > n_refined)
                continue;
            wa.RJAC(static_cast<std::size_t>(np[i] - 1), static_cast<std::size_t>(np[j] - 1)) +=
                wd * gm[i] * gm[j];
        }
    }
}

// The atoms of one restraint, each once: an atom that enters twice (a
// distance to its own image, an angle whose ends are one atom) takes the sum
// of its derivatives, as its parameters move both ends at once.
template <std::size_t N>
void add_atoms(const std::array<int, N> &atoms, const std::array<Vec3, N> &g, float w, float r,
               int n_refined) {
    for (std::size_t i = 0; i < N; ++i) {
        // An atom found earlier in the list was already handled with its sum. For atoms {7, 3, 7}
        // the first pass adds g[0] + g[2] for atom 7, the second adds atom 3, and the third is
        // skipped. Adding the two ends separately would lose their cross products in the matrix.
        if (std::find(atoms.begin(), atoms.begin() + static_cast<std::ptrdiff_t>(i), atoms[i]) !=
            atoms.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        Vec3 sum = g[i];
        for (std::size_t j = i + 1; j < N; ++j)
            if (atoms[j] == atoms[i])
                for (std::size_t k = 0; k < 3; ++k)
                    sum[k] += g[j][k];
        // The first slot is 1 because the coordinates are restrained; the three slots from there
        // must follow the x, y, z order of the derivatives.
        add_atom(atoms[i], 1, sum, w, r, n_refined);
    }
}

Vec3 position(int atom) {
    auto &A = t::Atom_Param_Table;
    return {A.value(atom, Atom_Slot::X), A.value(atom, Atom_Slot::Y), A.value(atom, Atom_Slot::Z)};
}

void warn(const char *kind, int k) {
    lkrn_front_end::Write_Message(lkrn_runtime::write_fmt(
        "(a,a,a,i3,a)", {" => Warning ", kind, " constraint: ", k, " not applied!"}));
}

// The first atom of a restraint that a rigid group places (its head or a member), or 0: its
// position follows the group's origin, angles and internal coordinates, none of which a
// restraint on x, y, z can move, so such a restraint is refused, not left to act on nothing.
template <std::size_t N> int group_atom(int phase, const std::array<int, N> &atoms) {
    // Only phases whose Jbt is 4 or -4 are searched for rigid groups.
    if (std::abs(t::Phase_Header(phase).Jbt) != 4)
        return 0;
    for (const int a : atoms)
        if (lkrn_pcr_labels::Rigid_Kind_Of_Atom(a) != lkrn_pcr_labels::Rigid_Atom_Kind::Ordinary)
            return a;
    // Zero can stand for none because callers have already checked that the atom numbers start at
    // 1.
    return 0;
}

void refuse(const char *kind, int k, int atom) {
    warn(kind, k);
    lkrn_front_end::Write_Message("    (atom " + std::string(lkrn_text::trim(t::Atom(atom))) +
                                  " is placed by its rigid group, which a restraint on "
                                  "positions does not move)");
}

} // namespace

// The first atom is used as it stands, the second through its symmetry image. On false the
// derivatives are zero and d is 0, so the caller must not apply the restraint.
bool Restraint_Distance(const Vec3 &x1, const Vec3 &x2, int code, const Vec3 &tr,
                        const lkrn_crystal_metrics::Cell_Type &cell, float &d, Vec3 &g1, Vec3 &g2) {
    g1 = g2 = Vec3{};
    d = 0.0f;
    Vec3 p2{};
    float s = 1.0f;
    const lkrn_vec3::Mat3i *R = nullptr;
    if (!image(code, x2, tr, p2, s, R))
        return false;
    const Metric m(cell);
    const Vec3 U = m.scaled({x1[0] - p2[0], x1[1] - p2[1], x1[2] - p2[2]});
    const Vec3 GU = m.G(U);
    // Rounding can leave a tiny negative square for nearly coincident points; the maximum keeps
    // the root from becoming NaN.
    d = std::sqrt(std::max(dot(U, GU), 0.0f));
    // At zero length the direction is undefined and the division by d below would fail.
    if (!(d > 0.0f))
        return false;
    // The derivative by U is G(U)/d, then scaled by the axes. In an orthogonal cell with a = 10
    // and a difference of 0.2 along x, U = 2, d = 2 and g1 is 10: a shift of 0.001 changes d by
    // 0.01.
    g1 = m.scaled({GU[0] / d, GU[1] / d, GU[2] / d});
    // The image is subtracted in U, hence the minus sign, and the derivative goes back through its
    // operation to the stored coordinates.
    g2 = back(*R, -s, g1);
    return true;
}

// The angle lies at the second atom. The first atom is used as it stands, the other two through
// their own images.
bool Restraint_Angle(const Vec3 &x1, const Vec3 &x2, const Vec3 &x3, int code2, const Vec3 &t2,
                     int code3, const Vec3 &t3, const lkrn_crystal_metrics::Cell_Type &cell,
                     float &angle, std::array<Vec3, 3> &g) {
    g = {};
    angle = 0.0f;
    Vec3 p2{}, p3{};
    float s2 = 1, s3 = 1;
    const lkrn_vec3::Mat3i *R2 = nullptr, *R3 = nullptr;
    if (!image(code2, x2, t2, p2, s2, R2) || !image(code3, x3, t3, p3, s3, R3))
        return false;
    const Metric m(cell);
    const Vec3 U = m.scaled({x1[0] - p2[0], x1[1] - p2[1], x1[2] - p2[2]});
    const Vec3 V = m.scaled({p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]});
    const Vec3 GU = m.G(U), GV = m.G(V);
    const float u2 = dot(U, GU), v2 = dot(V, GV);
    if (!(u2 > 0.0f) || !(v2 > 0.0f))
        return false;
    const float uv = std::sqrt(u2) * std::sqrt(v2);
    const float c = dot(U, GV) / uv;
    // At 0 or 180 degrees the derivative of the arc cosine is infinite. The angle is still
    // returned for the listing, but false keeps the restraint out of the equations.
    if (c >= 1.0f || c <= -1.0f) {
        angle = c >= 1.0f ? 0.0f : 180.0f;
        return false;
    }
    angle = std::acos(c) * To_Degrees;
    // The derivative of the angle in degrees by its cosine: -57.3 at c = 0, about -66.2 at c =
    // 0.5.
    const float f = -To_Degrees / std::sqrt(1.0f - c * c);
    Vec3 d1{}, dp3{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Quotient rule on c = U.G(V) / (|U| |V|): the second term removes the part that would
        // only change the length of the vector.
        d1[i] = f * (GV[i] / uv - c * GU[i] / u2);
        dp3[i] = f * (GU[i] / uv - c * GV[i] / v2);
    }
    d1 = m.scaled(d1);
    dp3 = m.scaled(dp3);
    g[0] = d1;
    g[2] = back(*R3, s3, dp3);
    // The vertex is subtracted in both U and V, so it takes minus the sum of the end derivatives.
    // This must use the values before back() turns the third atom's to its stored coordinates.
    g[1] = back(*R2, -s2, {d1[0] + dp3[0], d1[1] + dp3[1], d1[2] + dp3[2]});
    return true;
}

void Soft_Constraints(float chi2, int n_refined) {
    auto &wa = lkrn_work_arrays::Work_Arrays;
    // Limits the parameter numbers to what VX and RJAC can hold, since add_atom checks against
    // n_refined alone.
    n_refined =
        std::min({n_refined, static_cast<int>(wa.VX.size()), static_cast<int>(wa.RJAC.rows())});
    int atom_offset = 0;
    for (int ph = 1; ph <= t::Nph; ++ph) {
        const auto &hdr = t::Phase_Header(ph);
        const auto &set = t::Soft_Restraint_Table(ph);
        const auto &cell = t::Phase_Cell_Type(ph);
        auto &out = lkrn_restraint_sums::Phase_Restraint_Sums(ph);
        // The header's count is cut to the entries really stored; a negative count gives empty
        // result lists and no passes.
        const int ndis = std::min(hdr.Dis, static_cast<int>(set.Distances.size()));
        const int nang = std::min(hdr.Ang, static_cast<int>(set.Angles.size()));
        out.Dis_Calc.assign(static_cast<std::size_t>(std::max(ndis, 0)), 0.0f);
        out.Dis_Applied.assign(static_cast<std::size_t>(std::max(ndis, 0)), 0);
        out.Ang_Calc.assign(static_cast<std::size_t>(std::max(nang, 0)), 0.0f);
        out.Ang_Applied.assign(static_cast<std::size_t>(std::max(nang, 0)), 0);

        // Distances.
        Sums sd;
        for (int k = 1; k <= ndis; ++k) {
            const auto &rs = set.Distances[static_cast<std::size_t>(k - 1)];
            const int a1 = rs.Dis_Atoms[0], a2 = rs.Dis_Atoms[1];
            if (a1 < 1 || a2 < 1 || a1 > t::Max_Atoms || a2 > t::Max_Atoms) {
                warn("distance", k);
                continue;
            }
            float d = 0;
            Vec3 g1{}, g2{};
            const bool ok = Restraint_Distance(position(a1), position(a2), rs.Dis_Symop,
                                               {rs.Dis_Trans[0], rs.Dis_Trans[1], rs.Dis_Trans[2]},
                                               cell, d, g1, g2);
            // Stored before the refusals below, so a restraint that is not applied still shows its
            // calculated value while its applied flag stays 0.
            out.Dis_Calc[static_cast<std::size_t>(k - 1)] = d;
            if (const int g = group_atom<2>(ph, {a1, a2}); g != 0) {
                refuse("distance", k, g);
                continue;
            }
            if (!ok || !(rs.Dis_Sigma != 0.0f))
                continue;
            // With chi2 = 4 and sigma = 0.02 the weight is 10000; a target of 1.50 against d =
            // 1.53 gives r = -0.03, and the statistic receives (0.03 / 0.02)^2 = 2.25.
            const float w = chi2 / (rs.Dis_Sigma * rs.Dis_Sigma), r = rs.Dis_Value - d;
            add_atoms<2>({a1, a2}, {g1, g2}, w, r, n_refined);
            sd.add(r, rs.Dis_Sigma);
            out.Dis_Applied[static_cast<std::size_t>(k - 1)] = 1;
        }
        out.Distances = sd.statistic();

        // Angles.
        Sums sa;
        for (int k = 1; k <= nang; ++k) {
            const auto &rs = set.Angles[static_cast<std::size_t>(k - 1)];
            const auto &at = rs.Ang_Atoms;
            if (std::any_of(at.begin(), at.end(),
                            [](int a) { return a < 1 || a > t::Max_Atoms; })) {
                warn("angle", k);
                continue;
            }
            float ang = 0;
            std::array<Vec3, 3> g{};
            const auto &T = rs.Ang_Trans;
            const bool ok =
                Restraint_Angle(position(at[0]), position(at[1]), position(at[2]), rs.Ang_Symop[0],
                                {T[0][0], T[0][1], T[0][2]}, rs.Ang_Symop[1],
                                {T[1][0], T[1][1], T[1][2]}, cell, ang, g);
            out.Ang_Calc[static_cast<std::size_t>(k - 1)] = ang;
            // This g is an atom number that hides the derivative array of the same name; the array
            // is visible again after the block.
            if (const int g = group_atom<3>(ph, at); g != 0) {
                refuse("angle", k, g);
                continue;
            }
            if (!ok || !(rs.Ang_Sigma != 0.0f))
                continue;
            const float w = chi2 / (rs.Ang_Sigma * rs.Ang_Sigma), r = rs.Ang_Value - ang;
            add_atoms<3>({at[0], at[1], at[2]}, g, w, r, n_refined);
            sa.add(r, rs.Ang_Sigma);
            out.Ang_Applied[static_cast<std::size_t>(k - 1)] = 1;
        }
        out.Angles = sa.statistic();

        // Moments of the phase's atoms, by the first two letters of the label.
        Sums sm;
        const int nmom = std::min(hdr.Mom, static_cast<int>(set.Moments.size()));
        const int jbt = hdr.Jbt;
        // For these Jbt values the three slots hold components and the length is computed from
        // them; otherwise the first slot is itself the restrained value.
        const bool components = jbt == 1 || jbt == 10 || jbt == 15;
        const Metric mc(cell);
        for (int a = atom_offset + 1; nmom > 0 && a <= atom_offset + hdr.Nat && a <= t::Max_Atoms;
             ++a) {
            const int nt = t::N_t(a);
            if (nt == 0 || nt == 2)
                continue;
            const std::string key = lkrn_text::fit(t::Atom(a), 2);
            // One entry serves each atom whose label matches, and an atom takes every entry that
            // matches it, so the statistic counts atom and entry pairs.
            for (int k = 1; k <= nmom; ++k) {
                const auto &rm = set.Moments[static_cast<std::size_t>(k - 1)];
                if (lkrn_text::fit(rm.Mom_Label, 2) != key || !(rm.Mom_Sigma != 0.0f))
                    continue;
                const float w = chi2 / (rm.Mom_Sigma * rm.Mom_Sigma);
                const Vec3 M{t::Atom_Param_Table.value(a, Atom_Slot::Rx),
                             t::Atom_Param_Table.value(a, Atom_Slot::Ry),
                             t::Atom_Param_Table.value(a, Atom_Slot::Rz)};
                float r;
                Vec3 g{};
                if (components) {
                    // Components along the axes: the cosines alone, no lengths.
                    const Vec3 GM = mc.G(M);
                    const float mm = std::sqrt(std::max(dot(M, GM), 0.0f));
                    // A zero moment has no direction to derive by; it is skipped and not counted.
                    if (!(mm > 0.0f))
                        continue;
                    r = rm.Mom_Value - mm;
                    // No axis lengths enter. With perpendicular axes M = (3, 0, 4) gives mm = 5
                    // and derivatives (0.6, 0, 0.8).
                    g = {GM[0] / mm, GM[1] / mm, GM[2] / mm};
                } else {
                    r = rm.Mom_Value - M[0];
                    g = {1.0f, 0.0f, 0.0f};
                }
                // Slot 6 must be that of Rx, with Ry and Rz directly after it, to match the order
                // of g.
                add_atom(a, 6, g, w, r, n_refined);
                sm.add(r, rm.Mom_Sigma);
            }
        }
        out.Moments = sm.statistic();
        // Atoms of successive phases are numbered on from each other, so the offset must advance
        // for each phase, even one without moment restraints.
        atom_offset += hdr.Nat;
    }
}

} // namespace lkrn_soft_restraints
