/*
 * Builds the reflection list of a phase that has no observed one, from the pattern's angular
 * limits. The limits become a range of sin(theta)/lambda, a symmetry group gives the unique
 * indices, and each index is combined with the propagation vectors, tested for duplicates and
 * range, and kept as a Candidate. The sorted candidates then fill the reflection arrays from the
 * top down, and the phase's integrated-intensity record gets matching header values.
 * Current_Pattern must be set beforehand, and the pattern's earlier phases need their counts in
 * Nref_Int, because these decide where the rows go.
 */
#include "engine/reflections/primary_reflections.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/generate_reflections.h"
#include "engine/reflections/integrated_intensity_file.h"
#include "library/crystal/reflections_utilities.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_primary_reflections {

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
namespace ru = lkrn_reflections_utilities;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

constexpr int Listing = 7;
constexpr float Deg = 3.14159265358979f / 180.0f;

void listing(std::string_view fmt, const lkrn_runtime::OutList &items) {
    lkrn_runtime::write_unit(Listing, fmt, items);
}

// One kept reflection: H holds the integer indices that get packed, v the real indices with the
// propagation vector added. s is sin(theta)/lambda and two_theta is in degrees.
struct Candidate {
    Vec3i H;
    Vec3 v;
    int jv = 0, mult = 0;
    float s = 0, two_theta = 0, gam = 1;
};

// Answers in degrees. Arguments at or beyond 1 in size are pinned to 90 degrees, where asin would
// give no number, so a reflection out of reach of the wavelength is placed at two-theta 180.
float asind_sp(float x) {
    if (x >= 1.0f)
        return 90.0f;
    if (x <= -1.0f)
        return -90.0f;
    return std::asin(x) / Deg;
}

} // namespace

void Generate_Primary_Reflections(int maxreflx, int phase, std::optional<lkrn_vec3::Mat3> ub) {
    const int pattern = Current_Pattern;
    const auto ps = static_cast<std::size_t>(pattern - 1);
    const auto ph = static_cast<std::size_t>(phase - 1);
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    auto &sym = refl::phase_symmetry(phase);
    auto &rpp = refl::phase_in_pattern(phase, pattern);
    const auto &hdr = t::Phase_Header[ph];
    const int nvk = hdr.Nvk;

    // Limits at the header wavelength.
    const float lambda = t::Lambda_Int[ps][ph];
    // Thmin is a two-theta angle, hence the half. At 10 degrees and wavelength 1.54 this gives
    // about 0.0566, or dmax 8.83. The floor of 0.001 keeps dmax finite, at most 500, for a pattern
    // that starts at 0.
    float smin = std::max(std::sin(0.5f * t::Thmin[ps] * Deg) / lambda, 0.001f);
    float smax = std::sin(0.5f * t::Thmax[ps] * Deg) / lambda;
    const float dmax = 0.5f / smin;
    const float dmin_user = rpp.Dmin_User;
    if (dmin_user > 0.001f) {
        listing("(a,f8.4,a)", {" => Generation of reflections limited by user to d > dmin: ",
                               dmin_user, " Angstroms"});
        // s equals 1/(2d), so a user limit of 1 Angstrom gives 0.5. The minimum means that the
        // user can narrow the range but not widen it.
        smax = std::min(smax, 0.5f / dmin_user);
    }
    const float dmin = 0.5f / smax;

    // The group. A Shubnikov group lists no operators of its own in the phase's
    // tables: its reflections are those of the powder generation, each with the
    // contributions (nuclear, magnetic or both) it takes.
    const bool shubnikov = hdr.Isy == 2 && std::abs(hdr.Jbt) == 10;
    lkrn_crystallographic_symmetry::Space_Group_Type G;
    if (shubnikov) {
        std::string name(lkrn_text::trim(sym.MagSpG.BNS_symbol));
        if (name.size() > 34)
            name.resize(34);
        listing("(a,a,a,i3)", {" => Full List of symmetry operators for the Shubnikov group ", name,
                               " will be used to generate HKL for pattern# ", pattern});
    } else {
        // As the powder generation: a magnetic-only phase by its lattice conditions alone, and
        // satellites whose vector a rotation moves each their own reflection.
        const int jbt = std::abs(hdr.Jbt);
        if (hdr.Isy != 0)
            G = lkrn_generate_reflections::Listed_Operators_Group(phase);
        else if (sym.Magnetic_Only && (jbt == 10 || jbt == 15))
            G = lkrn_generate_reflections::Magnetic_Lattice_Group(phase);
        else
            G = sym.SpG;
        // Has to come before generation and the duplicate test, as both work with G.
        if (nvk != 0)
            lkrn_generate_reflections::Keep_Satellite_Orbits(phase, G);
        lkrn_runtime::write_record(Listing, " => Laue symmetry " + G.Laue_Class +
                                                " will be used to generate HKL for pattern# " +
                                                lkrn_runtime::int_text(pattern));
    }

    // The unique reflections.
    const int room = std::max(maxreflx, 1);
    // At least one element, even when maxreflx is 0 or negative.
    std::vector<ru::Hkl_Reflection_Type> gen(static_cast<std::size_t>(room));
    int count = 0;
    ru::init_err_refl();
    if (shubnikov) {
        std::vector<ru::Hkl_Reflection_Type> all;
        ru::Gen_Mag_Reflections(sym.Cell, sym.MagSpG, smax, count, all);
        // The count of the magnetic generator covers its whole list. It restarts here to number
        // the entries that also reach smin, a limit the generator is not given.
        count = 0;
        for (const auto &r : all)
            if (ru::hs_i(r.H, sym.Cell) >= smin && count < room)
                gen[static_cast<std::size_t>(count++)] = r;
    } else {
        // A satellite G + k inside the range may come from a G outside it: the G reach as far
        // beyond both limits as the longest vector; the candidates keep the range alone.
        float reach = 0.0f;
        // With limits 0.05 and 0.5 and a longest vector of 0.12, the generator runs from 0 to
        // 0.62. Without vectors reach stays 0 and the range is unchanged.
        for (int j = 1; j <= nvk; ++j)
            reach = std::max(reach, ru::hs_r(Vec3{t::Kvec_Param_Table.value(phase, j, 1),
                                                  t::Kvec_Param_Table.value(phase, j, 2),
                                                  t::Kvec_Param_Table.value(phase, j, 3)},
                                             sym.Cell));
        ru::hkl_gen(sym.Cell, G, true, std::max(smin - reach, 0.0f), smax + reach, count, gen);
    }
    // keep() compares the size with this before it adds, so up to cap + 1 candidates fit: for
    // maxreflx 1000 the cap is 498 and the 500th candidate stops the run.
    const int cap = maxreflx / 2 - 2;
    auto too_many = [&]() {
        lkrn_front_end::Write_Message_Value(" Too many reflections", maxreflx, 0.0f, 1);
        lkrn_front_end::Stop_Warning(" Too many reflections ", 1);
        throw lkrn_runtime::Program_Stop(" Too many reflections ", 1); // never reached
    };
    // The generator's error flag is taken as an overflow, and is cleared before the stop.
    if (ru::ERR_Refl) {
        ru::init_err_refl();
        too_many();
    }
    // These two figures are 1/d, twice the sin(theta)/lambda printed further down as the maximum.
    listing("(a,f8.4,a,f8.4,a)", {" => Reflections generated between S(1/d)min:", 1.0f / dmax,
                                  " A-1 and S(1/d)max:", 1.0f / dmin, " A-1"});
    listing("(a,f8.4,a,f8.4,a)", {" =>                                    dmax:", dmax,
                                  " A   and      dmin:", dmin, " A"});
    listing("(a,i8)", {" => The number of primary reflections generated is: ", count});
    listing("(a,f8.4)", {" => The maximum sinTheta/Lambda (gen.ref.) is: ", smax});
    listing("(a,f8.4)", {" => The wavelength used for getting limits is: ", lambda});

    // Expansion with the vectors; duplicates by equivalence under the group.
    auto kvec = [&](int j) {
        return Vec3{t::Kvec_Param_Table.value(phase, j, 1), t::Kvec_Param_Table.value(phase, j, 2),
                    t::Kvec_Param_Table.value(phase, j, 3)};
    };
    std::vector<Candidate> kept;
    // The real indices of everything kept so far, fundamentals included; filled only for a phase
    // with vectors, where new candidates are compared with it.
    std::vector<Vec3> satellites;
    // The packed index code holds each index in a signed byte, so -128 to 127 is the usable range.
    auto in_byte = [](const Vec3i &x) {
        for (int e = 0; e < 3; ++e)
            if (x[e] > 127 || x[e] < -128)
                return false;
        return true;
    };
    // Adds one candidate without testing range or duplicates; that is up to the caller.
    auto keep = [&](const Vec3i &H, const Vec3 &v, int jv, int mult, float s) {
        if (static_cast<int>(kept.size()) > cap)
            too_many();
        Candidate c{H, v, jv, mult, s, 2.0f * asind_sp(s * lambda), 1.0f};
        if (ub) {
            const lkrn_vec3::Mat3 &U = *ub;
            const Vec3 hv{static_cast<float>(H[0]), static_cast<float>(H[1]),
                          static_cast<float>(H[2])};
            Vec3 z{};
            for (int i = 0; i < 3; ++i)
                z[static_cast<std::size_t>(i)] =
                    U(i, 0) * hv[0] + U(i, 1) * hv[1] + U(i, 2) * hv[2];
            // gam is the squared sine of the angle between the rotated vector and the third axis:
            // z = (3, 0, 4) gives 1 - 16/25 = 0.36. It uses H without the propagation vector, and
            // a zero vector, as for the satellites of 000, gives 1.
            const float zz = z[0] * z[0] + z[1] * z[1] + z[2] * z[2];
            c.gam = zz > 0.0f ? 1.0f - z[2] * z[2] / zz : 1.0f;
        }
        kept.push_back(c);
        if (nvk != 0)
            satellites.push_back(v);
    };
    const int irf = t::Phase_Pattern[ph][ps].Irf;
    bool origin_done = false;
    int beyond_code = 0;
    for (int g = 0; g < count; ++g) {
        const auto &gr = gen[static_cast<std::size_t>(g)];
        const Vec3 h{static_cast<float>(gr.H[0]), static_cast<float>(gr.H[1]),
                     static_cast<float>(gr.H[2])};
        // The satellites of 000 itself, entered once ahead of the others, so that later
        // equivalents are found as duplicates of them. A vector that is zero is passed over
        // because it would give 000.
        if (nvk != 0 && !origin_done) {
            origin_done = true;
            for (int j = 1; j <= nvk; ++j) {
                const Vec3 k = kvec(j);
                if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1e-5f)
                    continue;
                keep({0, 0, 0}, k, j, sym.Minus_K ? 1 : 2, ru::hs_r(k, sym.Cell));
            }
        }
        // H + k and -H + k are different satellites, so both signs are tried when there are
        // vectors. Without vectors the negative pass has nothing to add.
        for (int sign : {1, -1}) {
            if (sign == -1 && nvk == 0)
                break;
            // j = 1 stands for the reflection without a vector, j >= 2 for vector j - 1. Irf -1
            // starts at 2 and so leaves out the fundamentals; the negative sign does so too, since
            // -H without a vector repeats H.
            const int j0 = sign == 1 ? (irf == -1 ? 2 : 1) : 2;
            for (int j = j0; j <= nvk + 1; ++j) {
                const Vec3i H{sign * gr.H[0], sign * gr.H[1], sign * gr.H[2]};
                Vec3 v{sign * h[0], sign * h[1], sign * h[2]};
                if (j >= 2) {
                    const Vec3 k = kvec(j - 1);
                    v = Vec3{v[0] + k[0], v[1] + k[1], v[2] + k[2]};
                }
                // Such a reflection cannot be stored. It is counted only if it lies inside the
                // range, and the count is reported at the end.
                if (!in_byte(H)) {
                    const float s = ru::hs_r(v, sym.Cell);
                    if (s >= smin && s <= smax)
                        ++beyond_code;
                    continue;
                }
                // A vector can cancel the indices exactly, as (0, 0, 1) with k = (0, 0, -1); what
                // remains is the origin, not a reflection.
                if (std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) < 1e-5f)
                    continue;
                // Compares with all that is kept, so the time grows with the square of the number
                // of reflections. The first of a set of equivalents stays.
                if (nvk != 0) {
                    bool dup = false;
                    for (const Vec3 &u : satellites)
                        if (ru::hkl_equivr(v, u, G, true)) {
                            dup = true;
                            break;
                        }
                    if (dup)
                        continue;
                }
                // The generator's range was widened by reach, so the true limits are applied here,
                // to the indices with the vector added.
                const float s = ru::hs_r(v, sym.Cell);
                if (s < smin || s > smax)
                    continue;
                // For a Shubnikov group the stored number is the contribution kind; otherwise it
                // is the vector number, 0 for a fundamental.
                keep(H, v, shubnikov ? gr.Contribution : j - 1, gr.Mult, s);
            }
        }
    }

    // In order of position, in the top-down places after the earlier phases.
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate &a, const Candidate &b) {
        // Being stable, the sort leaves reflections at equal angles in the order they were
        // generated, which also fixes the order of those pinned at 180 degrees.
        return a.two_theta < b.two_theta;
    });
    // The rows taken by the earlier phases of this pattern; a wrong count there would make this
    // phase overwrite them.
    int m0 = 0;
    for (std::size_t c = 0; c < ph; ++c)
        m0 += t::Nref_Int[ps][c];
    const int N = static_cast<int>(kept.size());
    if (m0 + N > maxreflx)
        too_many();
    // Calculated intensities carry the lambda/2 contamination as observed ones do: each
    // reflection whose double the group allows has its companion.
    const bool lambda2 =
        std::fabs(t::Phase_Param_Table.code(phase, lkrn_model_slots::Phase_Slot::Lambda_Half,
                                            pattern)) > 0.0f ||
        t::Phase_Param_Table.value(phase, lkrn_model_slots::Phase_Slot::Lambda_Half, pattern) >
            1.0E-4f;
    auto &IWW = lkrn_work_arrays::Point_Arrays.IWW;
    const int ipow = t::Ipow[ps][ph];
    for (int j = 1; j <= N; ++j) {
        const Candidate &c = kept[static_cast<std::size_t>(j - 1)];
        // The lowest angle gets the highest row. With maxreflx 1000 and m0 = 200, j = 1 goes to
        // row 799 and j = 300 to row 500.
        const auto n = static_cast<std::size_t>(maxreflx - m0 - j);
        ra.IREFS(n, ps) = lkrn_packed_hkl::Pack_Hkl(c.H[0], c.H[1], c.H[2], 1, phase);
        ra.MLT(n, ps) = c.mult;
        ra.IHKL(n, ps) = c.jv;
        ra.REFS(n, 0, ps) = 0.0f;
        ra.REFS(n, 1, ps) = c.two_theta;
        ra.REFS(n, 2, ps) = 0.0f;
        ra.REFS(n, 3, ps) = c.s;
        ra.GAM(n, ps) = c.gam;
        ra.ICOD(n, ps) = 1;
        ra.SIGM(n, ps) = 0.1f;
        const bool double_allowed = !lkrn_integrated_intensity_file::Double_Forbidden(c.v, phase);
        // Rows beyond the extent of IWW get no companion flag.
        if (n < IWW.extent(0))
            IWW(n, ps) = lambda2 && double_allowed ? 1 : 0;
        // Calculated intensities carry the Becker-Coppens extinction as observed ones do.
        float k = 0, A = 0, B = 0;
        // The three REFS places were set to 0 above and stay so when Jtyp is -1 or the call gives
        // no terms.
        if (t::Phase_Pattern[ph][ps].Jtyp != -1 &&
            lkrn_integrated_intensity_file::Becker_Coppens_Terms(
                t::Phase_Header[ph].Ext_Model, lambda, c.s, sym.Cell.CellVol, k, A, B)) {
            ra.REFS(n, 0, ps) = k;
            ra.REFS(n, 1, ps) = A;
            ra.REFS(n, 2, ps) = B;
        }
        // Peak clusters carry their whole correction as read ones do: it was 0, and every
        // calculated cluster with it.
        if (ipow == 2)
            ra.REFS(n, 0, ps) = lkrn_integrated_intensity_file::Cluster_Correction(
                t::Phase_Pattern[ph][ps].Jtyp, c.mult, lambda * lambda * c.s * c.s, t::Polarp,
                t::Cthm[ps], 0.0f);
        else if (ipow == -2)
            ra.REFS(n, 0, ps) = 1.0f;
    }
    // Both counts must agree; the next phase of the pattern takes its m0 from Nref_Int.
    t::Nref_Int[ps][ph] = N;
    rpp.NREF_PH = N;
    // The header values a calculation-only run gives in its control file.
    auto &F = lkrn_integrated_tables::int_file(pattern, phase);
    // Cleared as a whole first, so nothing from an earlier use of the record remains in fields
    // that are not set below.
    F = {};
    F.Lambda = lambda;
    F.Itypdata = t::Itypdata[ps][ph];
    F.iPow = t::Ipow[ps][ph];
    t::Int_Data_Type[ps][ph] = F.iPow;
    // A polarisation value of practically zero counts as not given and becomes 1.
    F.polarp = std::fabs(t::Polarp) < 1.0E-5f ? 1.0f : t::Polarp;
    F.polarm = std::fabs(t::Polarm) < 1.0E-5f ? 1.0f : t::Polarm;
    F.MuR = t::Polarp;
    F.Cthm = t::Cthm[ps];
    F.Has_UB = ub.has_value();
    if (ub)
        F.UB = *ub;
    F.Nref_Read = N;
    F.All = {};
    F.All.Nobs = N;
    F.All.SumF2w = 1.0f;
    listing("(a,i8)", {" => The final number of reflections is: ", N});
    lkrn_generate_reflections::Report_Beyond_Index_Code(beyond_code);
}

} // namespace lkrn_primary_reflections
