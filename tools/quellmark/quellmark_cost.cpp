/*
 * Turns one vector of trial parameters into a single cost, the number the annealer minimises.
 * General_Cost_Function writes the vector into the atoms, works out whether just one atom moved,
 * and adds up the selected terms times their weights. The restraint terms keep their calculated
 * values in the shared restraint lists, and the intensity terms read the Fc held in
 * Opt_Reflections, so both can be updated for one atom instead of recomputed. Structure factors
 * and the neighbour table therefore have to be refreshed before the terms that read them. Each
 * intensity term fits its own scale and leaves it in Obs_Scale, where the profile term and the
 * final lists pick it up.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "library/bond_valence/bond_valence.h"
#include "library/foundation/dense_matrix.h"
#include "library/geometry/geometry.h"
#include "library/refcodes/refcodes.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "library/structure_factors/structure_factors.h"
#include "tools/quellmark/quellmark.h"

namespace lkrn_quellmark {

namespace geo = lkrn_geometry;
namespace rt = lkrn_runtime;
namespace rc = lkrn_refcodes;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_vec3::Vec3;

namespace {

// Atom numbers count from 1 throughout, with 0 kept for "no atom", so 0 must not be passed here.
Vec3 position(int atom) {
    return Run_Data.Opt_Atoms.Atom[static_cast<std::size_t>(atom - 1)].X;
}

// The image of an atom named by a symmetry code; a blank code is the atom itself.
Vec3 image(int atom, const std::string &code) {
    const Vec3 x = position(atom);
    if (lkrn_text::trim(code).empty())
        return x;
    int n = 1;
    Vec3 t{};
    rc::Read_Restraint_Code(code, n, t);
    const auto &ops = Run_Data.Opt_SpG.SymOp;
    // Operator numbers count from 1. One outside the list leaves the atom untransformed but still
    // shifted: with 4 operators, code number 5 gives x + t.
    if (n < 1 || n > static_cast<int>(ops.size()))
        return x + t;
    return cs::applyso(ops[static_cast<std::size_t>(n - 1)], x) + t;
}

// Tells whether a restraint depends on the moved atom, so that the restraint terms can skip those
// it does not touch.
template <class R> bool has_atom(const R &r, int moved) {
    for (int a : r.atom)
        if (a == moved)
            return true;
    return false;
}

// A restraint with sigma 0 has no weight and is left out.
template <class R> float chi2(const std::vector<R> &list, int count) {
    float c = 0.0f;
    for (int i = 0; i < count; ++i) {
        const R &r = list[static_cast<std::size_t>(i)];
        if (r.sigma == 0.0f)
            continue;
        // Deviations count in units of sigma: obs 2.00, calc 2.06 and sigma 0.02 give -3, which
        // adds 9.
        const float d = (r.obs - r.calc) / r.sigma;
        c += d * d;
    }
    return c;
}

// The first atom is taken where it stands; the symmetry code applies to the second alone.
float distance_of(const rc::Distance_Restraint &r) {
    return geo::Distance_Fract(position(r.atom[0]), image(r.atom[1], r.sym_code),
                               Run_Data.Opt_Cell);
}

// The second atom is the vertex, so both vectors start from it. The codes belong to atoms two and
// three, hence sym_code[0] goes with atom[1].
float angle_of(const rc::Angle_Restraint &r) {
    const Vec3 p1 = position(r.atom[0]);
    const Vec3 p2 = image(r.atom[1], r.sym_code[0]);
    const Vec3 p3 = image(r.atom[2], r.sym_code[1]);
    const Vec3 u = p1 - p2, w = p3 - p2;
    // The vectors are in fractional coordinates, so the cell's matrix goes along as the metric;
    // without it the angle would be wrong in an oblique cell.
    lkrn_dense_matrix::Dense_Matrix<float> G(3, 3);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            G(i, j) = Run_Data.Opt_Cell.GD(i, j);
    const float uu[3] = {u[0], u[1], u[2]}, ww[3] = {w[0], w[1], w[2]};
    return geo::Angle_Between_Vectors_R(uu, ww, &G);
}

// No metric is passed to the torsion routine, so all four points are first taken through the
// cell's orthogonalising matrix. As for the angles, the first atom has no symmetry code.
float torsion_of(const rc::Torsion_Restraint &r) {
    const auto &M = Run_Data.Opt_Cell.Cr_Orth_cel;
    const Vec3 p1 = M * position(r.atom[0]);
    const Vec3 p2 = M * image(r.atom[1], r.sym_code[0]);
    const Vec3 p3 = M * image(r.atom[2], r.sym_code[1]);
    const Vec3 p4 = M * image(r.atom[3], r.sym_code[2]);
    return geo::Get_Torsion_Angle(p1, p2, p3, p4);
}

} // namespace

// Recomputes only the restraints that contain the moved atom but sums over all of them, the rest
// entering with the calc of an earlier call. A call with moved 0 has to come first, and again
// whenever more than one atom has changed.
float Cost_Dis_Restraints(int moved) {
    auto &L = rc::Restraint_Lists;
    for (int i = 0; i < L.distance_count; ++i) {
        auto &r = L.distances[static_cast<std::size_t>(i)];
        if (moved == 0 || has_atom(r, moved))
            r.calc = distance_of(r);
    }
    return chi2(L.distances, L.distance_count);
}

// Works incrementally like the distances; a move of the vertex or of either end atom recomputes
// the angle.
float Cost_Ang_Restraints(int moved) {
    auto &L = rc::Restraint_Lists;
    for (int i = 0; i < L.angle_count; ++i) {
        auto &r = L.angles[static_cast<std::size_t>(i)];
        if (moved == 0 || has_atom(r, moved))
            r.calc = angle_of(r);
    }
    return chi2(L.angles, L.angle_count);
}

float Cost_Tor_Restraints(int moved) {
    auto &L = rc::Restraint_Lists;
    for (int i = 0; i < L.torsion_count; ++i) {
        auto &r = L.torsions[static_cast<std::size_t>(i)];
        if (moved == 0 || has_atom(r, moved))
            r.calc = torsion_of(r);
    }
    return chi2(L.torsions, L.torsion_count);
}

namespace {

// The scale of calculated to observed values; 1 when nothing is calculated.
float fit_scale(float calculated) {
    const auto &O = Optimiser_Observations;
    // The threshold keeps a vanishing calculated sum from blowing up the scale. Obs_Sum 500
    // against a calculated 250 gives 2.
    return calculated > 1.0e-7f ? O.Obs_Sum / calculated : 1.0f;
}

// Percent of Obs_Sum; nothing observed gives 0.
float percent(float sum) {
    const float o = Optimiser_Observations.Obs_Sum;
    return o != 0.0f ? 100.0f * sum / o : 0.0f;
}

} // namespace

// Here Fo holds an observed F2, so it is compared with the scaled square of Fc. With Fo 80 and 20,
// Obs_Sum 100 and Fc 3 and 1, the squares add to 10, the scale is 10, the differences are 10 and
// 10, and the cost is 20 percent.
float Cost_F2obs_F2cal() {
    auto &O = Optimiser_Observations;
    const auto &R = O.Opt_Reflections;
    float sum = 0.0f;
    for (int i = 0; i < R.NRef; ++i) {
        const float fc = R.Ref[static_cast<std::size_t>(i)].Fc;
        sum += fc * fc;
    }
    const float s = fit_scale(sum);
    O.Obs_Scale = s;
    float d = 0.0f;
    for (int i = 0; i < R.NRef; ++i) {
        const auto &r = R.Ref[static_cast<std::size_t>(i)];
        d += std::fabs(r.Fo - s * r.Fc * r.Fc);
    }
    return percent(d);
}

// The same agreement taken on F: the scale is linear in Fc, so it is not interchangeable with the
// one the F2 term leaves in Obs_Scale.
float Cost_Fobs_Fcal() {
    auto &O = Optimiser_Observations;
    const auto &R = O.Opt_Reflections;
    float sum = 0.0f;
    for (int i = 0; i < R.NRef; ++i)
        sum += std::fabs(R.Ref[static_cast<std::size_t>(i)].Fc);
    const float s = fit_scale(sum);
    O.Obs_Scale = s;
    float d = 0.0f;
    for (int i = 0; i < R.NRef; ++i) {
        const auto &r = R.Ref[static_cast<std::size_t>(i)];
        d += std::fabs(r.Fo - s * r.Fc);
    }
    return percent(d);
}

// Ref is 1-based, hence the -1; its entries must lie within the reflection list, as nothing is
// checked here.
float Powder_Group_Fc(const Powder_Obs_Type &group,
                      const lkrn_reflections_utilities::Reflection_List_Type &R) {
    float G = 0.0f;
    for (int m = 0; m < group.NRef; ++m)
        G += R.Ref[static_cast<std::size_t>(group.Ref[static_cast<std::size_t>(m)] - 1)].Fc;
    return G;
}

// The modulus is taken of each group's sum, not of each Fc. The cost term and the final powder
// list both use this sum, so they fit the same scale.
float Powder_Scale_Sum(const Powder_Obs_List_Type &P,
                       const lkrn_reflections_utilities::Reflection_List_Type &R) {
    float sum = 0.0f;
    for (int g = 0; g < P.NObs; ++g)
        sum += std::fabs(Powder_Group_Fc(P.Obs[static_cast<std::size_t>(g)], R));
    return sum;
}

float Cost_FoFc_Powder() {
    auto &O = Optimiser_Observations;
    // The scale of the group sums that Gobs is compared with: a reflection that two lines of
    // the list name (equivalents, in one group or in two) counts in each.
    const auto &P = O.Powder_Observations;
    const float s = fit_scale(Powder_Scale_Sum(P, O.Opt_Reflections));
    O.Obs_Scale = s;
    float d = 0.0f;
    for (int g = 0; g < P.NObs; ++g) {
        const auto &grp = P.Obs[static_cast<std::size_t>(g)];
        // With a scale of 2, a group of Fc 8 and 6 is calculated as 28; a Gobs of 30 then adds 2.
        d += std::fabs(grp.Gobs - s * Powder_Group_Fc(grp, O.Opt_Reflections));
    }
    return percent(d);
}

namespace {

// The contributions of point p that name reflections of the list: [first, last) of Cont.
std::pair<int, int> held_contributions(const Profile_Point_Type &p, int nref) {
    // Cont[j], counted from 0, belongs to reflection NRef1 + j, counted from 1. With NRef1 8, five
    // contributions and 10 reflections, the range is [0, 3), reflections 8 to 10; with NRef1 -1 it
    // starts at 2, which is reflection 1.
    const int first = std::max(0, 1 - p.NRef1);
    const int last = std::min(p.NCont, nref - p.NRef1 + 1);
    // A point wholly outside the list gets an empty range, never a backward one.
    return {first, std::max(first, last)};
}

// The calculated intensity of one point, background not included: each contribution times the
// scale times Fc squared.
float profile_at(const Profile_Point_Type &p, int nref, float s) {
    const auto &R = Optimiser_Observations.Opt_Reflections.Ref;
    const auto [first, last] = held_contributions(p, nref);
    float y = 0.0f;
    for (int j = first; j < last; ++j) {
        const float fc = R[static_cast<std::size_t>(p.NRef1 + j - 1)].Fc;
        y += p.Cont[static_cast<std::size_t>(j)] * s * fc * fc;
    }
    return y;
}

} // namespace

// Fits the scale, stores each point's Ycal, then measures the agreement: chi-square over the
// degrees of freedom with Profile_Weighting, otherwise a percentage of the observed sum.
float Cost_Powder_Profile() {
    auto &O = Optimiser_Observations;
    const int nref = O.Opt_Reflections.NRef;
    const int np = std::min(O.Profile_NPoints, static_cast<int>(O.Profile_Points.size()));
    float s = O.Obs_Scale;
    float S = 0.0f;
    for (int i = 0; i < np; ++i)
        S += profile_at(O.Profile_Points[static_cast<std::size_t>(i)], nref, s);
    // Nothing calculated: no scale to fit and no agreement to measure.
    if (S == 0.0f || !std::isfinite(S))
        return 0.0f;
    // The calculated sum is proportional to the scale, so one correction makes it match the
    // observed sum, and the starting scale cancels out. From scale 2, a sum of 400 against 1000
    // observed gives 5.
    s = (O.Profile_Sum_Yobs / S) * s;
    O.Obs_Scale = s;
    for (int i = 0; i < np; ++i) {
        auto &p = O.Profile_Points[static_cast<std::size_t>(i)];
        // Ycal must be complete with the new scale before the weighting below, since scheme 2 uses
        // it for the variance.
        p.Ycal = profile_at(p, nref, s);
    }
    const auto &run = Run_Data;
    float c = 0.0f;
    if (run.Profile_Weighting) {
        for (int i = 0; i < np; ++i) {
            const auto &p = O.Profile_Points[static_cast<std::size_t>(i)];
            // Scheme 1 gives every point the mean variance, scheme 2 one that grows with
            // intensity, and any other value keeps the point's own. In scheme 2, Yobs 90 and Ycal
            // 105 give y = 100 and v = 400 + Var.
            float v = p.Var;
            if (run.Profile_Weight_Scheme == 1) {
                v = O.Profile_Mean_Var;
            } else if (run.Profile_Weight_Scheme == 2) {
                const float y = (p.Yobs + 2.0f * p.Ycal) / 3.0f;
                v = 0.04f * y * y + p.Var;
            }
            if (v == 0.0f)
                continue;
            const float d = p.Yobs - p.Ycal;
            c += d * d / v;
        }
        // 1000 points and 20 refined parameters divide by 980. With no more points than
        // parameters, the plain sum is returned, which avoids a zero or negative divisor.
        const int dof = O.Profile_NPoints - rc::Refinable_Vector.param_count;
        return dof > 0 ? c / static_cast<float>(dof) : c;
    }
    for (int i = 0; i < np; ++i) {
        const auto &p = O.Profile_Points[static_cast<std::size_t>(i)];
        c += std::fabs(p.Yobs - p.Ycal);
    }
    return O.Profile_Sum_Yobs != 0.0f ? 100.0f * c / O.Profile_Sum_Yobs : 0.0f;
}

float Cost_Coordination() {
    const auto &S = Cost_Function_Settings;
    float c = 0.0f;
    for (int i = 0; i < S.BV_Atoms.natoms; ++i) {
        const auto &a = S.BV_Atoms.Atom[static_cast<std::size_t>(i)];
        // An expected number below 0.001 means none was set, and the atom is left out. An expected
        // 6 against 4.5 in Free[2] adds 1.5 before scaling.
        if (a.Free[Free_Expected_Coord] >= 0.001f)
            c += std::fabs(a.Free[Free_Expected_Coord] - a.Free[2]);
    }
    return S.Coord_Scale * c;
}

// Sums a repulsion over the neighbour table in Coordination_Info, which must already match the
// present atoms.
float Cost_Anti_Bump() {
    const auto &S = Cost_Function_Settings;
    const auto &C = geo::Coordination_Info;
    float c = 0.0f;
    const auto sym = [](const lkrn_atoms::Atom_Type &a) {
        return lkrn_text::fit(a.Chem_Symbol, 2);
    };
    for (int i = 0; i < S.BV_Atoms.natoms && i < C.Atom_Count; ++i) {
        const std::string si = sym(S.BV_Atoms.Atom[static_cast<std::size_t>(i)]);
        const int nn = C.Neighbour_Count[static_cast<std::size_t>(i)];
        for (int k = 0; k < nn; ++k) {
            // The table is flat, with Max_Neighbours slots per atom: with 12 slots, neighbour k =
            // 3 of atom i = 2 is in slot 27. The atom number stored there is 1-based.
            const std::size_t slot = static_cast<std::size_t>(k + C.Max_Neighbours * i);
            const int j = C.Neighbour_Atom[slot];
            const std::string sj = sym(Run_Data.Opt_Atoms.Atom[static_cast<std::size_t>(j - 1)]);
            const float d = C.Neighbour_Dist[slot];
            for (int l = 0; l < S.N_Antibump; ++l) {
                const auto e = static_cast<std::size_t>(l);
                const bool in_i = si == S.Bump_Species1[e] || si == S.Bump_Species2[e];
                const bool in_j = sj == S.Bump_Species1[e] || sj == S.Bump_Species2[e];
                // A zero distance would divide by zero. With Dmin 2.0, d 1.6 and power 2 the pair
                // adds 1.5625; beyond Dmin the term drops below 1 but does not vanish.
                if (in_i && in_j && d > 0.0f)
                    c += std::pow(S.Bump_Dmin[e] / d, static_cast<float>(S.Bump_Power[e]));
            }
        }
    }
    return c;
}

namespace {

// The part of one atom's structure-factor terms that parameter k drives: "TH" for occupancies
// and isotropic B, "CO" for positions and anisotropic terms (whose factor the phase sums
// carry); empty when k drives fields of several atoms (an EQUAL tie moves them all) or of both
// parts, which the one-atom update would leave behind.
std::string_view one_atom_part(int k) {
    int atoms = 0;
    bool thermal = false, phase = false;
    for (const auto &a : Run_Data.Opt_Atoms.Atom) {
        const bool th = a.Occ_Code == k || a.Biso_Code == k;
        bool co = false;
        for (int c : a.X_Code)
            co = co || c == k;
        for (int c : a.U_Code)
            co = co || c == k;
        // The count goes up only for an atom that carries k, so the second such atom ends the
        // search.
        if ((th || co) && ++atoms > 1)
            return {};
        thermal = thermal || th;
        phase = phase || co;
    }
    if (thermal && phase)
        return {};
    // A k that no atom carries also comes out as "CO"; the owner looked up by the caller then
    // decides whether an atom moved.
    return thermal ? "TH" : "CO";
}

} // namespace

std::optional<float> Structure_Factor_Wavelength() {
    const float w = Cost_Function_Settings.Settings_Wavelength;
    return w > 0.0f ? std::optional<float>(w) : std::nullopt;
}

// Expects at least param_count values in v. The parameters are stored first, then the atoms, then
// the terms, because every term reads the atoms and not v.
void General_Cost_Function(std::span<const float> v, float &cost) {
    auto &R = rc::Refinable_Vector;
    auto &S = Cost_Function_Settings;
    const int npar = R.param_count;
    for (int i = 0; i < npar; ++i) {
        const auto e = static_cast<std::size_t>(i);
        // The shift has to be taken before the old value is overwritten.
        R.shift[e] = v[e] - R.value[e];
        R.value[e] = v[e];
    }
    int changed = 0, largest = -1;
    float big = -INFINITY;
    for (std::size_t i = 0; i < R.shift.size(); ++i) {
        const float s = std::fabs(R.shift[i]);
        if (s > 1.0e-5f)
            ++changed;
        if (static_cast<int>(i) < npar && s > big) {
            big = s;
            largest = static_cast<int>(i);
        }
    }
    int moved = 0;
    // Parameter codes count from 1, slots from 0. If only parameter 7 shifts, largest is 6, the
    // code asked about is 7 and its atom is owner[6]. No change, or several, leaves moved at 0 and
    // recomputes everything.
    const std::string_view kind = changed == 1 && largest >= 0 ? one_atom_part(largest + 1) : "";
    if (!kind.empty())
        moved = R.owner[static_cast<std::size_t>(largest)];
    // A parameter of no atom cannot be followed incrementally.
    if (moved > 0)
        rc::Atoms_Params_From_Vector(Run_Data.Opt_Atoms);
    else
        rc::Atoms_Params_From_Vector(Run_Data.Opt_Atoms, "V");

    cost = 0.0f;
    bool coordination = false;
    // Several terms share the neighbour table; the flag has it built once per call, and only if a
    // term needs it.
    auto refresh = [&] {
        if (coordination)
            return;
        coordination = true;
        // Clears an earlier error, so that the test below sees only what this update reports.
        geo::init_err_geom();
        if (moved > 0)
            geo::Set_Coordination_Info_Sym(moved, S.Max_Coord, S.Coord_Dmax, Run_Data.Opt_Cell,
                                           Run_Data.Opt_SpG, Run_Data.Opt_Atoms);
        else
            geo::Set_Coordination_Info(S.Max_Coord, S.Coord_Dmax, Run_Data.Opt_Cell,
                                       Run_Data.Opt_SpG, Run_Data.Opt_Atoms);
        // A move that brings more neighbours than the lists can hold ends the run.
        if (geo::ERR_Geom) {
            rt::write_record(Console, lkrn_text::trim_right(geo::ERR_Geom_Mess));
            Stop_After_Enter();
        }
    };
    // The one-atom update changes the sums left by earlier calls, and kind tells it which part of
    // the atom's terms to redo. The full calculation starts from the atoms alone.
    auto structure_factors = [&] {
        auto &O = Optimiser_Observations;
        if (moved > 0) {
            const int list[1] = {moved};
            lkrn_structure_factors::Update_Structure_Factors(O.Opt_Reflections, Run_Data.Opt_Atoms,
                                                             Run_Data.Opt_SpG, list, 1, kind,
                                                             S.Radiation);
        } else {
            lkrn_structure_factors::Calc_Structure_Factors(Run_Data.Opt_Atoms, Run_Data.Opt_SpG,
                                                           O.Opt_Reflections, S.Radiation,
                                                           Structure_Factor_Wavelength());
        }
    };
    auto &V = S.Cost_Value;
    for (int k = 0; k < N_Cost_Terms; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        if (S.Cost_Selected[kk] == 0)
            continue;
        switch (k) {
        case 0:
            structure_factors();
            V[0] = Cost_F2obs_F2cal();
            break;
        case 1:
            structure_factors();
            V[1] = Cost_Fobs_Fcal();
            break;
        case 2:
            V[2] = Cost_Dis_Restraints(moved);
            break;
        case 3:
            V[3] = Cost_Ang_Restraints(moved);
            break;
        case 4:
            V[4] = Cost_Tor_Restraints(moved);
            break;
        case 5:
            refresh();
            lkrn_bond_valence::Cost_BVS(S.BV_Atoms, V[5]);
            break;
        case 6:
            refresh();
            // This call takes both the bond-valence slot and its own, which is why the sum below
            // adds the two with their separate weights.
            lkrn_bond_valence::Cost_BVS_CoulombRep(S.BV_Atoms, V[5], V[6]);
            break;
        case 7:
            structure_factors();
            V[7] = Cost_FoFc_Powder();
            break;
        // Both profile terms run the same function; Profile_Weighting, not the term number,
        // decides which agreement comes back.
        case 10:
        case 11:
            structure_factors();
            V[kk] = Cost_Powder_Profile();
            break;
        case 8:
            V[8] = Cost_Coordination();
            break;
        case 9:
            refresh();
            V[9] = Cost_Anti_Bump();
            break;
        default:
            break;
        }
        // For term 6, weights 1 and 0.5 with values 4 and 6 add 4 + 3 = 7.
        cost +=
            k == 6 ? S.Cost_Weight[5] * V[5] + S.Cost_Weight[6] * V[6] : S.Cost_Weight[kk] * V[kk];
    }
}

} // namespace lkrn_quellmark
