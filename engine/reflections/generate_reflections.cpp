#include "engine/reflections/generate_reflections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/sort_reflections.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/hkl_peak_shift.h"
#include "engine/profiles/lorentz_follow.h"
#include "engine/profiles/lorentz_intensity_factor.h"
#include "engine/profiles/preferred_orientation.h"
#include "engine/profiles/reflection_context.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "engine/reflections/generate_reflections_detail.h"
#include "engine/reflections/resolution.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/vec3.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_generate_reflections {

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
using lkrn_vec3::Vec3;
constexpr int Listing_Unit = 7;
constexpr float Deg = 0.017453292f; // radians per degree

using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;

void listing(std::string_view fmt, const lkrn_runtime::OutList &items) {
    lkrn_runtime::write_unit(Listing_Unit, fmt, items);
}

[[noreturn]] void stop(std::string_view text) {
    lkrn_front_end::Stop_Warning(text, 1);
    throw lkrn_runtime::Program_Stop(std::string(text), 1);
}

[[noreturn]] void too_many(int maxreflx) {
    listing("(i8,a)", {maxreflx, "  Too many reflections"});
    lkrn_front_end::Write_Message_Value(" Too many reflections", maxreflx, 0.0f, 1);
    stop(" Too many reflections ");
}

// The instrument's share of the widths of reflection n: every lookup list of a
// time-of-flight pattern counts, a shift list alone included.
void instrumental_values(int pattern, int component, int n, int uni, const detail::Width_Input &w,
                         float x, float d) {
    const auto &given = lkrn_resolution_tables::Irf_Given(pattern);
    if (uni == 1) {
        if (given.LIST_AB || given.LIST_SG || given.LIST_SHIFT)
            lkrn_resolution::Resolution_Values_TOF(pattern, n, d);
    } else if (uni == 2) {
        lkrn_resolution::Resolution_Values_CW(pattern, component, n, x, x * x, x, 1.0f);
    } else if (uni == 0) {
        lkrn_resolution::Resolution_Values_CW(pattern, component, n, 2.0f * w.theta / Deg, w.t2,
                                              w.t, std::cos(w.theta));
    }
}

detail::Satellite_Store satellites;
std::vector<lkrn_reflections_utilities::Hkl_Reflection_Type> generated;

// Lattice letter and Laue class of a magnetic-only phase: the lattice
// conditions alone.
std::string laue_symbol(char lattice, std::string_view laue) {
    const std::string l = lkrn_text::fit(laue, 5);
    std::string_view s = " -1";
    if (l == "-1   ")
        s = " -1";
    else if (l == "2/m  ")
        s = " 2/m";
    else if (l == "mmm  ")
        s = " m m m";
    else if (l == "4/m  ")
        s = " 4/m";
    else if (l == "4/mmm")
        s = " 4/m m m";
    else if (l == "-3   ")
        s = " -3";
    else if (l == "-3m  ")
        s = " -3 m";
    else if (l == "6/m  ")
        s = " 6/m";
    else if (l == "6/mmm")
        s = " 6/m m m";
    else if (l == "m-3  ")
        s = " m -3";
    else if (l == "m-3m ")
        s = " m - 3 m";
    std::string out(1, lattice);
    out += s;
    return out;
}

int round_half_away(float x) {
    return static_cast<int>(x < 0.0f ? x - 0.5f : x + 0.5f);
}

struct Range {
    float smin = 0, smax = 0, dmin = 0, dmax = 0, xmin = 0, xmax = 0, density = 0;
    // A reflection placed beyond xmin (xmax) is kept when its peak reaches the data there;
    // the window of s then spans the reflections that may.
    bool reach_below = false, reach_above = false;
};

// The extent in d beyond an end of a time-of-flight or energy range within which a peak may
// still reach the data; the peaks' own windows decide.
constexpr float Reach_Extent = 1.1f;

float mean_step(int pattern) {
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    const int np = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    const auto &txv = lkrn_work_arrays::Point_Arrays.TXV;
    if (np < 2)
        return t::Step[q];
    return (txv(static_cast<std::size_t>(np - 1), q) - txv(0, q)) / static_cast<float>(np - 1);
}

// Where a time-of-flight profile places the peak of d: the pattern's zero and the resolution
// file's, Dtt1 d, and Dtt2 d^2 but for the crossover code, whose epithermal regime (that of
// the short times) has no quadratic term.
float tof_zero(int pattern) {
    return t::Pattern_Globals.value(pattern, Pattern_Slot::Zero) +
           lkrn_resolution_tables::Irf_Parameters[static_cast<std::size_t>(pattern - 1)].Zero_i;
}

float tof_dtt2(int pattern) {
    return t::Npr(pattern) == 10 ? 0.0f : t::Dtt2_Effective(pattern);
}

float tof_time_of(int pattern, float d) {
    return tof_zero(pattern) + t::Dtt1_Effective(pattern) * d + tof_dtt2(pattern) * d * d;
}

// The d whose peak lies at the time tt (the root near tt/Dtt1 where Dtt2 bends the line).
float tof_d_at(int pattern, float tt) {
    const float dtt1 = t::Dtt1_Effective(pattern), dtt2 = tof_dtt2(pattern);
    const float dt = tt - tof_zero(pattern);
    const float disc = dtt1 * dtt1 + 4.0f * dtt2 * dt;
    if (dtt2 == 0.0f || !(disc > 0.0f))
        return dt / dtt1;
    return 2.0f * dt / (dtt1 + std::sqrt(disc));
}

Range scattering_range(int pattern, int phase) {
    const auto &pp = refl::phase_in_pattern(phase, pattern);
    const float dmin_user = pp.Dmin_User;
    const bool user = dmin_user > 0.001f;
    const float vol = refl::phase_symmetry(phase).Cell.CellVol;
    const float step = mean_step(pattern);
    const float thmin = t::Thmin(pattern), thmax = t::Thmax(pattern);
    const float dtt1 = t::Dtt1_Effective(pattern);
    Range r;
    switch (t::Uni(pattern)) {
    case 1: {
        // TOF = Zero + Dtt1 d: without a positive Dtt1 no d maps into the range, and the
        // generation would take every reflection up to its bound.
        if (!(dtt1 > 0.0f) || !std::isfinite(dtt1)) {
            const std::string line =
                " => Pattern " + lkrn_runtime::int_text(pattern) + ": Dtt1 = " +
                std::string(lkrn_text::trim(lkrn_runtime::write_fmt("(g14.6)", {dtt1}))) +
                " (with its instrumental value) is not above 0: no d-spacing lies in the "
                "time-of-flight range";
            listing("(a)", {line});
            lkrn_front_end::Write_Message(line);
            stop(" Check Dtt1 (DIFC) of the pattern");
        }
        float tmin = thmin;
        if (t::Nex(pattern) > 0 && t::Excluded_Low(pattern)[0] <= thmin &&
            thmin < t::Excluded_High(pattern)[0])
            tmin = t::Excluded_High(pattern)[0];
        // The d of the first time, as the profile places its peak (a zero of a thousand
        // microseconds is more than the margin below it).
        const float e = tof_d_at(pattern, tmin);
        float dmin = e < 0.5f ? e - 0.05f : e < 0.6f ? e - 0.08f : e < 0.7f ? e - 0.1f : e - 0.15f;
        dmin = std::max(dmin, 0.1f);
        if (user)
            dmin = std::max(dmin, dmin_user);
        r.dmin = dmin;
        r.dmax = t::Npr(pattern) == 10 ? thmax / t::Dtt1t_Effective(pattern) : thmax / dtt1;
        // Every d above dmin is generated (smin_gen): the peaks beyond the last point
        // reach it by their windows.
        r.reach_above = true;
        r.smin = 0.5f / r.dmax;
        r.smax = 0.5f / r.dmin;
        r.xmin = tof_time_of(pattern, r.dmin);
        r.xmax = thmax;
        r.density = step * 4.0f * 3.14159265f * vol / dtt1;
        break;
    }
    case 2: {
        // E = StE1/d: without a positive StE1 no d maps into the range, and the generation's
        // bounds are no numbers (a resolution file keeps StE1 from the bank's default).
        if (!(dtt1 > 0.0f) || !std::isfinite(dtt1)) {
            const std::string line =
                " => Pattern " + lkrn_runtime::int_text(pattern) + ": StE1 = " +
                std::string(lkrn_text::trim(lkrn_runtime::write_fmt("(g14.6)", {dtt1}))) +
                " (with its instrumental value) is not above 0: no d-spacing lies in the "
                "energy range";
            listing("(a)", {line});
            lkrn_front_end::Write_Message(line);
            stop(" Check StE1 of the pattern");
        }
        float emax = thmax;
        const int nex = std::min(t::Nex(pattern), t::Max_Excluded_Regions);
        if (nex > 0) {
            const std::size_t last = static_cast<std::size_t>(nex - 1);
            if (t::Excluded_Low(pattern)[last] < thmax && t::Excluded_High(pattern)[last] > thmax)
                emax = t::Excluded_Low(pattern)[last];
        }
        r.dmax = dtt1 / thmin * Reach_Extent;
        r.smin = 0.5f / r.dmax;
        r.dmin = dtt1 / emax / Reach_Extent;
        r.smax = 0.5f / r.dmin;
        r.reach_below = r.reach_above = true;
        if (user) {
            r.smax = std::min(r.smax, 0.5f / dmin_user);
            r.dmin = 0.5f / r.smax;
        }
        r.xmin = thmin;
        r.xmax = emax;
        r.density = step * 4.0f * 3.14159265f * vol / dtt1;
        break;
    }
    case 3:
        r.smin = thmin / (4.0f * 3.14159265f);
        r.smax = thmax / (4.0f * 3.14159265f);
        r.xmin = thmin;
        r.xmax = thmax;
        break;
    case 4:
        r.smin = thmin / 2.0f;
        r.smax = thmax / 2.0f;
        r.xmin = thmin;
        r.xmax = thmax;
        break;
    default: {
        const float lambda = t::Lambda(pattern)[0], lambda2 = t::Lambda(pattern)[1];
        auto slot = [&](int s) { return t::Phase_Param_Table.value(phase, s, pattern); };
        // The FWHM at the angle th. A start whose FWHM^2 is below 0 there gives the margin by
        // its magnitude, as a reflection list read from a file does: a width of 1E-10 left no
        // room beyond the last point, and the peaks whose tails the refined widths bring into
        // the data were missing for the whole run.
        auto width_at = [&](float th) {
            const float tt = std::tan(th / 2.0f * Deg), cc = std::cos(th / 2.0f * Deg);
            const float H2 = std::fabs((slot(Phase_Slot::U) * tt + slot(Phase_Slot::V)) * tt +
                                       slot(Phase_Slot::W) + slot(Phase_Slot::GSize) / (cc * cc));
            float H = H2 >= 1e-20f ? std::sqrt(H2) : 1e-10f;
            if (pp.Npr == 7) {
                const float HL = slot(Phase_Slot::X) * tt + slot(Phase_Slot::Y) / cc;
                float eta;
                lkrn_peak_functions::Tch_Fwhm_Eta(H, HL, H, eta);
            }
            // A width beyond the numbers (a W of 1E30 either way) gives no margin: the check
            // of the start names the parameter, where a margin of no number left no reflection.
            return std::isfinite(H) ? H : 1e-10f;
        };
        const bool matching = std::abs(t::Phase_Header(phase).Jbt) == 2;
        float M =
            width_at(thmax) * t::Wdt(pattern) * (t::Phase_Header(phase).Nvk != 0 ? 6.0f : 2.0f);
        if (lambda < 0.5f)
            M *= 0.5f;
        if (lambda > 2.5f)
            M *= 3.0f;
        if (matching)
            M = 0.0f;
        r.smax = std::sin(std::min((thmax / 2.0f + M / 2.0f) * Deg, 1.5620697f)) / lambda;
        r.xmax = std::min(thmax + M, 179.0f);
        // Below the first point, the reach of a peak there (Wdt widths): its upper side lies
        // in the data. The width below it is at most the larger of the two ends'.
        const float reach =
            matching ? 0.0f : t::Wdt(pattern) * std::max(width_at(thmin), width_at(0.0f));
        r.xmin = std::max(thmin - reach, 0.0f);
        r.smin = std::max(std::sin(r.xmin / 2.0f * Deg) / lambda, 0.001f);
        if (lambda2 > lambda)
            r.smin *= lambda / lambda2;
        if (lambda2 > 0.0f && lambda > lambda2)
            r.smax *= lambda / lambda2;
        if (user)
            r.smax = std::min(r.smax, 0.5f / dmin_user);
        r.dmax = 1.0f / (2.0f * r.smin);
        r.dmin = 1.0f / (2.0f * r.smax);
        r.density = vol * 0.8772982f * step / (lambda * lambda * lambda);
        break;
    }
    }
    return r;
}

// Whether the generation's asymmetric unit, which follows the Laue class in its tabulated
// orientation, takes each set of equivalents once under the group: a group given by its
// operators may hold its axes otherwise (the two-fold along [1 -1 0] of a magnetic cell).
// The multiplicities of the reflections generated over a few shells must sum to the count
// of every allowed reflection there.
bool one_of_each_set(const lkrn_crystal_metrics::Cell_Type &cell,
                     const lkrn_crystallographic_symmetry::Space_Group_Type &G) {
    namespace ru = lkrn_reflections_utilities;
    constexpr int Shells = 4;
    const float smax = 0.5f * Shells * std::min({cell.rcell[0], cell.rcell[1], cell.rcell[2]});
    std::vector<ru::Hkl_Reflection_Type> gen(4096);
    int count = 0;
    ru::init_err_refl();
    ru::hkl_gen(cell, G, true, 0.0f, smax, count, gen);
    if (ru::ERR_Refl) {
        ru::init_err_refl();
        return false;
    }
    long listed = 0;
    for (int i = 0; i < count; ++i)
        listed += gen[static_cast<std::size_t>(i)].Mult;
    long allowed = 0;
    std::array<int, 3> m{};
    for (std::size_t k = 0; k < 3; ++k)
        m[k] = static_cast<int>(std::ceil(2.0f * smax / cell.rcell[k])) + 1;
    for (int h = -m[0]; h <= m[0]; ++h)
        for (int k = -m[1]; k <= m[1]; ++k)
            for (int l = -m[2]; l <= m[2]; ++l) {
                const lkrn_vec3::Vec3i t{h, k, l};
                if ((h != 0 || k != 0 || l != 0) && ru::hs_i(t, cell) <= smax &&
                    !ru::hkl_absenti(t, G))
                    ++allowed;
            }
    return listed == allowed;
}

bool lattice_letter_alone(std::string_view symbol) {
    symbol = lkrn_text::trim(symbol);
    return symbol.size() == 1 &&
           std::string_view("PABCIRFpabcirf").find(symbol[0]) != std::string_view::npos;
}

// The group used for the generation, with its report line.
// The satellites G + k and -G + k of a generated G stand for the whole orbit of G only when
// every rotation R of the group keeps each propagation vector or turns it into its opposite:
// when k R is k plus a lattice vector, or another vector, one orbit of G puts its satellites at
// different positions. Such a phase's reflections are generated in the Laue class -1 of its
// lattice, where every satellite is its own row.
void keep_satellite_orbits(int phase, lkrn_crystallographic_symmetry::Space_Group_Type &G) {
    const int nvk = t::Phase_Header(phase).Nvk;
    bool kept = true;
    for (int j = 1; j <= nvk && kept; ++j) {
        float k[3];
        for (int c = 0; c < 3; ++c)
            k[c] = t::Kvec_Param_Table.value(phase, j, c + 1);
        for (std::size_t n = 0; n < G.SymOp.size() && kept; ++n) {
            const auto &R = G.SymOp[n].Rot;
            float plus = 0.0f, minus = 0.0f;
            for (std::size_t m = 0; m < 3; ++m) {
                float kr = 0.0f;
                for (std::size_t i = 0; i < 3; ++i)
                    kr += k[i] * static_cast<float>(R(i, m));
                plus = std::max(plus, std::fabs(kr - k[m]));
                minus = std::max(minus, std::fabs(kr + k[m]));
            }
            kept = std::min(plus, minus) < 1e-4f;
        }
    }
    if (!kept)
        lkrn_crystallographic_symmetry::Set_SpaceGroup(std::string(1, G.Lattice_Letter) + " -1", G);
}

void choose_symmetry(int pattern, int phase, lkrn_crystallographic_symmetry::Space_Group_Type &G,
                     bool &magnetic_list) {
    auto &sym = refl::phase_symmetry(phase);
    const int isy = t::Phase_Header(phase).Isy, jbt = std::abs(t::Phase_Header(phase).Jbt);
    magnetic_list = false;
    auto laue_line = [&](std::string_view laue) {
        listing("(a,a,a,i3)", {" => Laue symmetry ", laue,
                               " will be used to generate HKL for pattern# ", pattern});
    };
    if (isy != 0 && !(isy == 2 && jbt == 10)) {
        if (jbt == 1 || jbt == 5 || jbt == 10) {
            const std::string s(lkrn_text::trim(sym.SpaceGroup_Symbol));
            static constexpr std::string_view p1[] = {"P 1", "A 1", "B 1", "C 1",
                                                      "I 1", "F 1", "R 1"};
            for (std::string_view x : p1)
                if (s == x) {
                    sym.SpaceGroup_Symbol = lkrn_text::fit(std::string(1, s[0]) + " -1", 20);
                    break;
                }
        }
        G = Listed_Operators_Group(phase);
        keep_satellite_orbits(phase, G);
        laue_line(lkrn_text::trim(G.Laue_Class));
    } else if (sym.Magnetic_Only && (jbt == 10 || jbt == 15)) {
        lkrn_crystallographic_symmetry::Set_SpaceGroup(
            laue_symbol(sym.SpG.Lattice_Letter, sym.SpG.Laue_Class), G);
        keep_satellite_orbits(phase, G);
        laue_line(lkrn_text::trim(G.Laue_Class));
        listing("(a)", {" => Only Lattice reflection conditions are considered (magnetic phase)"});
    } else if (isy == 2 && jbt == 10) {
        std::string name(lkrn_text::trim(sym.MagSpG.BNS_symbol));
        if (name.size() > 34)
            name.resize(34);
        listing("(a,a,a,i3)", {" => Full List of symmetry operators for the Shubnikov group ", name,
                               " will be used to generate HKL for pattern# ", pattern});
        magnetic_list = true;
    } else {
        G = sym.SpG;
        keep_satellite_orbits(phase, G);
        laue_line(lkrn_text::trim(G.Laue_Class));
    }
}

// Profile matching (no structure): the starting squared structure factor from
// the net intensity at the point nearest to the reflection.
void profile_matching_ff(int pattern, int phase, std::size_t row, int component, float x, float F,
                         float density, const Vec3 &v, float s2, float sin2,
                         const lkrn_vec3::Mat3 &Qf) {
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    const int uni = t::Uni[q];
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    auto slot = [&](int sl) { return t::Phase_Param_Table.value(phase, sl, pattern); };
    auto fixed = [&](int sl) { return t::Phase_Param_Table.number(phase, sl, pattern) == 0; };
    // A fixed March-Dollase G1 of 1 corrects nothing, whatever G2: the control files of a
    // first profile matching (the indexing program's) hold it.
    const bool no_correction = t::Nor[q] == 1 && slot(Phase_Slot::Or1) == 1.0f &&
                               fixed(Phase_Slot::Or1) && fixed(Phase_Slot::Or2);
    // The start is the net intensity divided by the correction the profile pass multiplies
    // it by: a texture or an absorption model gives CORR through the routine of that pass.
    if ((!no_correction && (slot(Phase_Slot::Or1) != 0.0f || slot(Phase_Slot::Or2) != 0.0f)) ||
        t::MORE[q] == 1 || t::MORE[q] == 3 || (uni == 1 && t::Iabscor[q] != 0)) {
        namespace po = lkrn_preferred_orientation;
        const float h[3] = {v[0], v[1], v[2]};
        const int k = static_cast<int>(row) + 1;
        float unused = 1.0f;
        if (uni == 0)
            po::Pref_Orient_CW(pattern, component, k, phase, 4.0f * s2, s2, h, Qf, sin2, unused, 0);
        else if (uni == 1)
            po::Pref_Orient_TOF(pattern, k, phase, 4.0f * s2, s2, h, Qf, unused, 0);
        else
            po::Pref_Orient_EDS(pattern, k, phase, 4.0f * s2, s2, h, Qf, unused, 0);
    } else {
        r.CORR(row, q) =
            uni == 0 ? t::Lambda_Weight[q][static_cast<std::size_t>(component - 1)] : 1.0f;
    }
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    int m;
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    if (t::Constant_Step[q] != 1) {
        const std::size_t rows = pa.TXV.extent(0);
        m = lkrn_math_general::locate_r(std::span<const float>(pa.TXV.data() + rows * q, rows),
                                        npts, x);
    } else {
        float mf = (x - t::Thmin[q]) / t::Step[q] + 1.5f;
        mf = std::clamp(mf, -1.0e9f, 1.0e9f);
        m = static_cast<int>(mf);
    }
    // Positions reach past the range by the margin: the nearest point stays
    // inside the pattern.
    m = std::clamp(m, 1, std::max(npts, 1));
    const std::size_t mi = static_cast<std::size_t>(m - 1);
    const float num = std::max(std::fabs(pa.Y(mi, q) - pa.BK(mi, q)) * r.REFS(row, 0, q) /
                                   std::max(1.0f, density),
                               0.001f);
    const float den =
        F * slot(Phase_Slot::Scale) * r.CORR(row, q) * static_cast<float>(r.MLT(row, q));
    r.FF(row, q) = den == 0.0f ? 0.001f : num / den;
    // Atoms kept in the phase give its intensities' start: their F^2, formed
    // at the first profile pass.
    if (t::Phase_Header(phase).Nat > 0)
        r.FF(row, q) = lkrn_reflection_context::From_Atoms;
}

// The generation report; a user dmin also caps the range of the data kind.
void report_generation(int pattern, int phase, int count, Range &rg) {
    const auto &pp = refl::phase_in_pattern(phase, pattern);
    const int uni = t::Uni(pattern), isy = t::Phase_Header(phase).Isy,
              jbt = std::abs(t::Phase_Header(phase).Jbt);
    const float lambda1 = t::Lambda(pattern)[0];
    const float inv_dmax = rg.dmax > 0.0f ? 1.0f / rg.dmax : 2.0f * rg.smin;
    const float inv_dmin = rg.dmin > 0.0f ? 1.0f / rg.dmin : 2.0f * rg.smax;
    listing("(a,f10.5,a,f10.5,a)", {" => Reflections generated between S(1/d)min:", inv_dmax,
                                    " A-1 and S(1/d)max:", inv_dmin, " A-1"});
    listing("(a,f10.5,a,f10.5,a)", {" =>                                    dmax:", rg.dmax,
                                    " A   and      dmin:", rg.dmin, " A"});
    listing("(a,i6)", {" => The number of reflections generated is: ", count});
    // A time of flight of 100000 microseconds and more outgrows the ten columns.
    listing("(a," + lkrn_runtime::widened_f(10, 4, rg.xmax) + ")",
            {" => The max. scatt. variable (gen.ref.) is: ", rg.xmax});
    if (isy != 0 && !(isy == 2 && jbt == 10)) {
        if (pp.Irf == 0) {
            listing("(a)",
                    {" => A new file with relevant HKLs for the present model will be written"});
            listing("(a)", {"    because isym/=0"});
        } else if (pp.Irf < 0) {
            listing("(a)", {" => (hkl) progenitors generated from space group symbol"});
            listing("(a)", {"     a file with hkl-satellites relevant to the present model"});
            listing("(a)", {"     will be written"});
        }
    }
    if (pp.Dmin_User > 0.001f) {
        listing("(a,f10.5,a)", {" => Generation of reflections limited by user to d > dmin: ",
                                pp.Dmin_User, " Angstroms"});
        if (uni == 0) {
            rg.xmax = std::min(rg.xmax,
                               2.0f * lkrn_math_general::asind_sp(lambda1 / (2.0f * pp.Dmin_User)));
            listing("(a,f10.4,a)", {"                                         2Theta(max) = ",
                                    rg.xmax, " degrees "});
        } else if (uni == 1) {
            rg.xmin = std::max(rg.xmin, tof_time_of(pattern, pp.Dmin_User));
            listing("(a,f12.4,a)", {"                                         T.O.F.(min) = ",
                                    rg.xmin, " micro-seconds "});
        } else if (uni == 2) {
            rg.xmax = std::min(rg.xmax, t::Dtt1_Effective(pattern) / pp.Dmin_User);
            listing("(a,f10.4,a)",
                    {"                                         Energy(max) = ", rg.xmax, " KeV "});
        }
    }
}

// What one generation works on: the pattern, the phase, their run-wide values
// and the running row count n.
struct Generation {
    int pattern = 0, phase = 0, maxreflx = 0;
    std::size_t q = 0;
    int uni = 0, nvk = 0, jbt = 0;
    int nk = 1;         // propagation vectors the intensity counts
    int NL = 1;         // wavelengths kept
    bool eff_k = false; // satellites of -k are the same reflections
    bool magnetic_list = false;
    bool displacement_form = false;
    float zero_i = 0; // the resolution file's zero of a time-of-flight pattern
    float dup_tol = 0, zero = 0, sycos = 0, sysin = 0, smin_gen = 0;
    int n = 0, offset = 0, spec_offset = 0;
    int beyond_code = 0; // reflections in range whose indices the packed code cannot hold
    Range rg;
    lkrn_vec3::Mat3 Qf{}; // the reciprocal form by its upper triangle
    refl::Phase_Symmetry_Type *sym = nullptr;
    refl::Phase_Pattern_Type *pp = nullptr;
    std::vector<std::array<int, 9>> rotations; // of the group the rows come from, by rows
};

// The rows of the earlier phases come first.
void begin_generation(Generation &g, int pattern, int maxreflx, int phase) {
    g.pattern = pattern;
    g.phase = phase;
    g.maxreflx = maxreflx;
    g.q = static_cast<std::size_t>(pattern - 1);
    const std::size_t c = static_cast<std::size_t>(phase - 1);
    g.sym = &refl::phase_symmetry(phase);
    g.pp = &refl::phase_in_pattern(phase, pattern);
    g.uni = t::Uni[g.q];
    g.nvk = t::Phase_Header[c].Nvk;
    g.jbt = std::abs(t::Phase_Header[c].Jbt);
    g.eff_k = g.sym->Minus_K && g.sym->Eff_Moment;
    g.nk = g.eff_k ? g.nvk : 1;
    g.dup_tol = g.eff_k ? 1e-5f : 1e-4f;
    g.n = 0;
    g.spec_offset = 0;
    for (int ph = 1; ph < phase; ++ph) {
        g.n += refl::phase_in_pattern(ph, pattern).NREF_PH;
        g.spec_offset +=
            static_cast<int>(refl::phase_in_pattern(ph, pattern).Special_Reflections.size());
    }
    g.offset = g.n;
    g.zero = t::Pattern_Globals.value(pattern, Pattern_Slot::Zero);
    if (g.uni == 1)
        g.zero_i = lkrn_resolution_tables::Irf_Parameters[g.q].Zero_i;
    g.rg = scattering_range(pattern, phase);
}

// About how many unique reflections lie between smin and smax (sin(theta)/lambda):
// the lattice points of the shell in reciprocal space (the cell volume a unit
// of its volume) over the Laue multiplicity and the lattice points of the cell.
double unique_reflections_about(const lkrn_crystallographic_symmetry::Space_Group_Type &G,
                                double volume, double smin, double smax) {
    const double shell = 4.18879 * 8.0 * (smax * smax * smax - smin * smin * smin);
    const double multiplicity = 2.0 * std::max(G.Num_Reduced_Ops, 1) * std::max(G.Num_Centring, 1);
    return shell * volume / multiplicity;
}

// The group's reflections within the range, into `generated`; returns their
// count. A list cut at its capacity is never taken for the whole list.
int generate_hkl(Generation &g) {
    lkrn_crystallographic_symmetry::Space_Group_Type G;
    choose_symmetry(g.pattern, g.phase, G, g.magnetic_list);
    g.rotations.clear();
    for (const auto &op : G.SymOp) {
        std::array<int, 9> R{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t m = 0; m < 3; ++m)
                R[3 * i + m] = op.Rot(i, m);
        g.rotations.push_back(R);
    }
    g.smin_gen = g.uni == 1 ? 0.0f : g.rg.smin;
    // A satellite G + k inside the range may come from a G outside it: the G are generated
    // as far beyond both limits as the longest vector reaches; the satellites and the main
    // reflections are still kept within the range alone.
    float smin = g.smin_gen, smax = g.rg.smax;
    if (!g.magnetic_list && g.nvk != 0) {
        float reach = 0.0f;
        for (int j = 1; j <= g.nvk; ++j) {
            const Vec3 k{t::Kvec_Param_Table.value(g.phase, j, 1),
                         t::Kvec_Param_Table.value(g.phase, j, 2),
                         t::Kvec_Param_Table.value(g.phase, j, 3)};
            reach = std::max(reach, lkrn_reflections_utilities::hs_r(k, g.sym->Cell));
        }
        smin = std::max(smin - reach, 0.0f);
        smax += reach;
    }
    // A range that holds many times the room is too many reflections without
    // walking its indices: for a huge cell the walk would not end.
    if (!g.magnetic_list && unique_reflections_about(G, g.sym->Cell.CellVol, smin, smax) >
                                16.0 * std::max(g.maxreflx, 1))
        too_many(g.maxreflx);
    const auto want = static_cast<std::size_t>(std::max(g.maxreflx, 1));
    if (generated.size() < want)
        generated.resize(want);
    int count = 0;
    lkrn_reflections_utilities::init_err_refl();
    if (g.magnetic_list) {
        std::vector<lkrn_reflections_utilities::Hkl_Reflection_Type> mag;
        lkrn_reflections_utilities::Gen_Mag_Reflections(g.sym->Cell, g.sym->MagSpG, g.rg.smax,
                                                        count, mag);
        count = std::min(count, static_cast<int>(mag.size()));
        count = std::min(count, static_cast<int>(generated.size()));
        std::copy_n(mag.begin(), count, generated.begin());
    } else {
        lkrn_reflections_utilities::hkl_gen(
            g.sym->Cell, G, true, smin, smax, count,
            std::span<lkrn_reflections_utilities::Hkl_Reflection_Type>(
                generated.data(), static_cast<std::size_t>(g.maxreflx)));
    }
    if (lkrn_reflections_utilities::ERR_Refl) {
        lkrn_reflections_utilities::init_err_refl();
        too_many(g.maxreflx);
    }
    return count;
}

// The wavelengths and displacement terms the stored rows take.
void begin_storage(Generation &g) {
    satellites.clear();
    const float lambda1 = t::Lambda[g.q][0], lambda2 = t::Lambda[g.q][1];
    g.NL = (std::fabs(lambda2) < 0.001f || std::fabs(lambda2 - lambda1) < 1e-6f) ? 1 : 2;
    g.displacement_form =
        t::Job[g.q] == 1 || t::Job[g.q] == 3 || t::Ilo[g.q] == 3 || t::Ilo[g.q] == -2;
    g.sycos = t::Pattern_Globals.value(g.pattern, Pattern_Slot::SyCos);
    g.sysin = t::Pattern_Globals.value(g.pattern, Pattern_Slot::SySin);
    g.Qf = detail::reciprocal_form(g.sym->Cell.GR);
}

// A candidate's place on the axis of the data kind, for one wavelength.
struct Place {
    float P = 0, E = 0, density = 0, sin2 = 0, cth = 1, sth = 0, d = 0;
    float x = 0; // where the profile places the peak: P + E (+ the zeros)
    // Time of flight and energy: the shifts of the peak (the hkl model; for time of flight also
    // the shift list and the reflection's own), which the stored position holds as the
    // cycle's does.
    float shift = 0;
};

// False when the wavelength gives no peak (beyond 2theta = 180).
bool place_candidate(const Generation &g, const Vec3 &v, int i, float s, detail::Width_Input &w,
                     Place &pl) {
    const std::size_t q = g.q;
    const float s2 = s * s;
    const float lam = t::Lambda[q][static_cast<std::size_t>(i - 1)];
    pl = Place{};
    pl.d = 0.5f / s;
    const float d = pl.d;
    // The hkl-dependent shift of the phase's model, for the row the
    // reflection will take; x is the variable of the data kind.
    auto shift = [&](float x) {
        float S = 0.0f;
        lkrn_hkl_peak_shift::Hkl_Peak_Shift(g.pattern, g.n + 1, i, v[0], v[1], v[2], g.phase, x, S,
                                            4.0f * s2, g.Qf);
        return S;
    };
    switch (g.uni) {
    case 1:
        if (t::Npr[q] == 10) {
            // Two-branch conversion: the zeros are inside P, the resolution file's with them,
            // so that the peaks are ordered where the profile places them.
            const auto &ip = lkrn_resolution_tables::Irf_Parameters[q];
            const float wc =
                t::Pattern_Globals.value(g.pattern, Pattern_Slot::Wcross) + ip.wcross_i;
            const float xc =
                t::Pattern_Globals.value(g.pattern, Pattern_Slot::Xcross) + ip.xcross_i;
            w.n_e = tof_profiles::erfcc(wc * (xc - 1.0f / d)) / 2.0f;
            pl.P = w.n_e * (g.zero + ip.Zero_i + t::Dtt1_Effective[q] * d) +
                   (1.0f - w.n_e) *
                       (t::Pattern_Globals.value(g.pattern, Pattern_Slot::Ztherm) + ip.Zerot_i +
                        t::Dtt1t_Effective[q] * d - t::Dtt2t_Effective[q] / d);
            pl.shift = shift(d);
            pl.E = pl.shift;
        } else {
            pl.P = t::Dtt1_Effective[q] * d;
            pl.shift = shift(d);
            pl.E = t::Dtt2_Effective[q] * d * d + pl.shift;
        }
        pl.density = g.rg.density / (d * d * d * d);
        break;
    case 2:
        pl.P = t::Dtt1_Effective[q] * 2.0f * s;
        pl.shift = shift(2.0f * s);
        pl.E = t::Dtt2_Effective[q] * 4.0f * s2 + pl.shift;
        pl.density = g.rg.density * 4.0f * s2;
        break;
    case 3:
        pl.P = 2.0f * 3.14159265f * 2.0f * s + shift(2.0f * s);
        break;
    case 4:
        pl.P = 2.0f * s + shift(2.0f * s);
        break;
    default: {
        pl.sin2 = s2 * lam * lam;
        if (pl.sin2 < 1e-10f || pl.sin2 >= 1.0f)
            return false;
        const float tth = std::sqrt(pl.sin2 / (1.0f - pl.sin2));
        const float theta = std::atan(tth);
        const float two_theta = 2.0f * theta / Deg;
        pl.P = two_theta + shift(tth);
        pl.cth = std::cos(theta);
        pl.sth = std::sin(theta);
        pl.E = g.sysin * std::sin(2.0f * theta) +
               g.sycos * (g.displacement_form ? std::cos(2.0f * theta) : pl.cth);
        pl.density = g.rg.density * pl.sin2 * pl.cth;
        w.theta = theta;
        w.t = tth;
        w.t2 = tth * tth;
        w.cos2 = 1.0f - pl.sin2;
        w.lambda = lam;
        w.position = pl.P;
        break;
    }
    }
    const bool two_branch = g.uni == 1 && t::Npr[q] == 10;
    // Where the profile places the peak: a time-of-flight one with the resolution file's zero.
    pl.x = pl.P + pl.E + (two_branch ? 0.0f : g.zero + g.zero_i);
    return true;
}

// The first parameter slot of the reflection in the phase's special list, 0 when it is not
// there (the last entry that names it counts).
int special_code(const Generation &g, const lkrn_vec3::Vec3i &H, int jv) {
    const auto &spec = g.pp->Special_Reflections;
    int code = 0;
    for (std::size_t e = 0; e < spec.size(); ++e) {
        const auto &sp = spec[e];
        const int diff = std::abs(sp[0] - H[0]) + std::abs(sp[1] - H[1]) + std::abs(sp[2] - H[2]) +
                         std::abs(sp[3] - jv);
        if (diff == 0)
            code = g.sym->Special_Ref_Base + 5 * (g.spec_offset + static_cast<int>(e)) + 1;
    }
    return code;
}

// A reflection the phase's special list names takes its special code.
void mark_special(const Generation &g, std::size_t row, const lkrn_vec3::Vec3i &H, int jv) {
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    if (const int code = special_code(g, H, jv); code != 0) {
        r.SPEC_REF(row, g.q) = static_cast<char>(-1);
        r.ICOD(row, g.q) = code;
    }
}

// A time-of-flight peak moves by the resolution file's shift list and by the reflection's own
// shift (the third of its individual terms) as well as by the hkl model: the range and the
// first ordering of the points take it where the cycle will put it.
void add_tof_shifts(const Generation &g, const lkrn_vec3::Vec3i &H, int jv, Place &pl) {
    float extra = lkrn_resolution::Tof_Listed_Shift(g.pattern, pl.d);
    if (const int code = special_code(g, H, jv); code != 0)
        extra += t::Phase_Param_Table.value(g.phase, code + 2, g.pattern);
    pl.shift += extra;
    pl.x += extra;
}

// Layered structures: off the stacking row a width term, on it the order as
// intensity factor when the axis index is a multiple of it.
float layer_factor(const Generation &g, const Vec3 &v, float s, detail::Width_Input &w) {
    const auto &sym = *g.sym;
    float factor = 1.0f;
    w.layer = 0.0f;
    if (sym.Layer_Axis >= 1 && sym.Layer_Axis <= 3) {
        const std::size_t a = static_cast<std::size_t>(sym.Layer_Axis - 1);
        const std::size_t o1 = (a + 1) % 3, o2 = (a + 2) % 3;
        const bool on_row = round_half_away(v[o1]) == 0 && round_half_away(v[o2]) == 0;
        if (on_row) {
            if (round_half_away(v[a]) % std::max(sym.Layer_Order, 1) == 0)
                factor = static_cast<float>(sym.Layer_Order);
        } else {
            const float ra = sym.Cell.rcell[a];
            w.layer = v[a] * ra * ra / (2.0f * s);
        }
    }
    return factor;
}

// Row n of the candidate for wavelength i: indices, multiplicity, special
// code, intensity factor, instrumental and model widths, position.
void store_row(Generation &g, const Vec3 &v, const lkrn_vec3::Vec3i &H, int jv, int mult, int extra,
               int i, float s, const Place &pl, detail::Width_Input &w) {
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t q = g.q;
    const float s2 = s * s, d = pl.d;
    ++g.n;
    const int n = g.n;
    const std::size_t row = static_cast<std::size_t>(n - 1);
    if (g.nvk != 0) {
        if (static_cast<int>(satellites.size()) >= g.maxreflx) {
            lkrn_front_end::Write_Message_Value(" Too many reflections", g.maxreflx, 0.0f, 1);
            stop(" Too many reflections ");
        }
        satellites.add(v);
    }
    r.IREFS(row, q) = lkrn_packed_hkl::Pack_Hkl(H[0], H[1], H[2], i, g.phase);
    r.MLT(row, q) = mult;
    r.IHKL(row, q) = g.magnetic_list ? extra : jv;
    mark_special(g, row, H, jv);
    float F = 0;
    lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor(
        g.phase, g.pattern, g.uni == 0 ? pl.sin2 : d, pl.sth, pl.cth, pl.P, F, i);
    r.GGI(row, q) = r.CCI(row, q) = r.ALFI(row, q) = r.BETI(row, q) = 0.0f;
    r.SL_I(row, q) = r.DL_I(row, q) = 0.0f;
    if (t::Res[q] != 0)
        instrumental_values(g.pattern, i, n, g.uni, w, pl.x, d);
    const float layer = layer_factor(g, v, s, w);
    w.n = static_cast<int>(row);
    lkrn_strain_broadening::STRAIN(g.pattern, n, v[0], v[1], v[2], g.phase, w.DST, 4.0f * s2, g.Qf);
    lkrn_size_broadening::Size_Broadening(g.pattern, n, i, v[0], v[1], v[2], g.phase, w.SZ,
                                          4.0f * s2, g.Qf);
    w.d = d;
    w.d2 = d * d;
    w.P = pl.P;
    w.q = 2.0f * s;
    detail::Store_Widths(w);
    r.REFS(row, 1, q) = g.uni == 1 || g.uni == 2 ? pl.P + pl.shift : pl.P;
    lkrn_lorentz_follow::Forget_Kept_Offset(static_cast<int>(row) + 1, g.pattern);
    r.REFS(row, 2, q) = F * static_cast<float>(g.nk) * layer;
    r.REFS(row, 3, q) = g.uni == 0 ? pl.sin2 : d;
    if (g.jbt == 2)
        profile_matching_ff(g.pattern, g.phase, row, i, pl.x, F, pl.density, v, s2, pl.sin2, g.Qf);
}

// Whether the peak of the stored row, placed at x, reaches the range [lo, hi] of the data:
// the window of each peak as the ordering of the points takes it.
bool reaches(const Generation &g, std::size_t row, float x, float lo, float hi) {
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    const float wdt = t::Wdt(g.pattern), H = r.REFS(row, 0, g.q);
    float left = wdt * H, right = g.pp->Npr == 11 ? wdt * r.HALFL(row, g.q) : left;
    if (g.uni == 1 && g.pp->Npr != 7) {
        left = wdt * (H + 1.3862944f / r.REFS(row, 4, g.q));
        right = wdt * (H + 1.3862944f / r.REFS(row, 5, g.q));
    }
    return x - left <= hi && x + right >= lo;
}

// Stores the candidate v (stored indices H, vector number jv, multiplicity
// mult, extra integer) for each kept wavelength inside the range, or whose peak
// reaches into it from beyond an end that allows it.
void store_candidate(Generation &g, const Vec3 &v, const lkrn_vec3::Vec3i &H, int jv, int mult,
                     int extra, float s) {
    if (g.n > g.maxreflx - 2)
        too_many(g.maxreflx);
    for (int i = 1; i <= g.NL; ++i) {
        detail::Width_Input w;
        w.pattern = g.pattern;
        w.phase = g.phase;
        w.component = i;
        Place pl;
        if (!place_candidate(g, v, i, s, w, pl))
            continue;
        if (g.uni == 1)
            add_tof_shifts(g, H, jv, pl);
        const bool above = pl.x > g.rg.xmax, below = pl.x < g.rg.xmin;
        if ((above || below) && g.nvk == 0) {
            if (g.jbt == 2 || (above && !g.rg.reach_above) || (below && !g.rg.reach_below))
                continue;
            auto &r = lkrn_work_arrays::Reflection_Arrays;
            const std::size_t row = static_cast<std::size_t>(g.n);
            const char spec = r.SPEC_REF(row, g.q);
            const int icod = r.ICOD(row, g.q);
            store_row(g, v, H, jv, mult, extra, i, s, pl, w);
            if (!reaches(g, row, pl.x, g.rg.xmin, g.rg.xmax)) {
                --g.n;
                r.SPEC_REF(row, g.q) = spec;
                r.ICOD(row, g.q) = icod;
            }
            continue;
        }
        store_row(g, v, H, jv, mult, extra, i, s, pl, w);
    }
}

Vec3 kvec(int phase, int j) {
    return Vec3{t::Kvec_Param_Table.value(phase, j, 1), t::Kvec_Param_Table.value(phase, j, 2),
                t::Kvec_Param_Table.value(phase, j, 3)};
}

bool in_byte(const lkrn_vec3::Vec3i &x) {
    for (int e = 0; e < 3; ++e)
        if (x[e] > 127 || x[e] < -128)
            return false;
    return true;
}

// The satellites of the origin, the propagation vectors themselves.
void store_origin_satellites(Generation &g, int contribution) {
    for (int j = 1; j <= g.nvk; ++j) {
        const Vec3 k = kvec(g.phase, j);
        if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1e-5f)
            continue;
        store_candidate(g, k, {0, 0, 0}, j, g.sym->Minus_K ? 1 : 2, contribution,
                        lkrn_reflections_utilities::hs_r(k, g.sym->Cell));
    }
}

// The candidates of a generated reflection (h, h + k, -h + k) that lie in the range.
int candidates_in_range(const Generation &g,
                        const lkrn_reflections_utilities::Hkl_Reflection_Type &gr) {
    int n = 0;
    for (int sign : {1, -1}) {
        if (sign == -1 && g.nvk == 0)
            break;
        for (int j = sign == 1 ? (g.pp->Irf == -1 ? 2 : 1) : 2; j <= g.nvk + 1; ++j) {
            Vec3 v{static_cast<float>(sign * gr.H[0]), static_cast<float>(sign * gr.H[1]),
                   static_cast<float>(sign * gr.H[2])};
            if (j >= 2) {
                const Vec3 k = kvec(g.phase, j - 1);
                v = Vec3{v[0] + k[0], v[1] + k[1], v[2] + k[2]};
            }
            const float s = lkrn_reflections_utilities::hs_r(v, g.sym->Cell);
            if (s >= g.smin_gen && s <= g.rg.smax)
                ++n;
        }
    }
    return n;
}

// A generated reflection and, with propagation vectors, its satellites
// h + k and -h + k, each once.
void store_generated(Generation &g, const lkrn_reflections_utilities::Hkl_Reflection_Type &gr) {
    const Vec3 h{static_cast<float>(gr.H[0]), static_cast<float>(gr.H[1]),
                 static_cast<float>(gr.H[2])};
    const int J = g.nvk + 1;
    for (int sign : {1, -1}) {
        if (sign == -1 && g.nvk == 0)
            break;
        const int j0 = sign == 1 ? (g.pp->Irf == -1 ? 2 : 1) : 2;
        for (int j = j0; j <= J; ++j) {
            Vec3 v{sign * h[0], sign * h[1], sign * h[2]};
            if (j >= 2) {
                const Vec3 k = kvec(g.phase, j - 1);
                v = Vec3{v[0] + k[0], v[1] + k[1], v[2] + k[2]};
            }
            // The stored indices are those of sign times h: test them, not h.
            const lkrn_vec3::Vec3i H{sign * gr.H[0], sign * gr.H[1], sign * gr.H[2]};
            if (!in_byte(H)) {
                const float s = lkrn_reflections_utilities::hs_r(v, g.sym->Cell);
                if (s >= g.smin_gen && s <= g.rg.smax)
                    ++g.beyond_code;
                continue;
            }
            if (g.nvk != 0 && satellites.size() > 0) {
                const Vec3 mv{-v[0], -v[1], -v[2]};
                const bool dup = g.eff_k ? satellites.contains(mv, g.dup_tol)
                                         : satellites.contains(v, g.dup_tol) ||
                                               satellites.contains(mv, g.dup_tol);
                if (dup)
                    continue;
            }
            const float s = lkrn_reflections_utilities::hs_r(v, g.sym->Cell);
            if (s < g.smin_gen || s > g.rg.smax)
                continue;
            store_candidate(g, v, H, j - 1, gr.Mult, gr.Contribution, s);
        }
    }
}

// Rows of a layered phase on the stacking row whose axis index is not a
// multiple of the order are absent.
bool absent_on_layer_row(const Generation &g, const Vec3 &h) {
    const auto &sym = *g.sym;
    if (sym.Layer_Axis < 1 || sym.Layer_Axis > 3)
        return false;
    const std::size_t a = static_cast<std::size_t>(sym.Layer_Axis - 1);
    const std::size_t o1 = (a + 1) % 3, o2 = (a + 2) % 3;
    return round_half_away(h[o1]) == 0 && round_half_away(h[o2]) == 0 &&
           round_half_away(h[a]) % std::max(sym.Layer_Order, 1) != 0;
}

void store_all(Generation &g, int count) {
    bool origin_done = false;
    for (int k = 0; k < count; ++k) {
        const auto &gr = generated[static_cast<std::size_t>(k)];
        const Vec3 h{static_cast<float>(gr.H[0]), static_cast<float>(gr.H[1]),
                     static_cast<float>(gr.H[2])};
        if (!in_byte(gr.H)) {
            g.beyond_code += candidates_in_range(g, gr);
            continue;
        }
        if (absent_on_layer_row(g, h))
            continue;
        if (g.nvk != 0 && !origin_done) {
            origin_done = true;
            store_origin_satellites(g, gr.Contribution);
        }
        store_generated(g, gr);
    }
}

// The multiplicity of a satellite row: the positions of its set, its images under the group's
// rotations and their Friedel mates, shared among the rows that stand for that set. The orbit
// of the generating G counts them only while no rotation fixes the satellite that moves G: with
// 2k a lattice vector a rotation that turns k into -k fixes G + k on its plane, as (1 0 0) =
// (1 0 -1) + (0 0 1) in I 4/m m m, whose 4 positions were counted 8 times.
void satellite_multiplicities(Generation &g) {
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    const int rows = g.n - g.offset;
    if (g.nvk == 0 || g.magnetic_list || g.eff_k || g.rotations.empty() ||
        static_cast<int>(satellites.size()) != rows)
        return;
    using Key = std::array<long, 4>; // the set's largest image, by 1e-3, and the wavelength
    auto images = [&](const Vec3 &v, int component) {
        std::vector<Key> out;
        for (const auto &R : g.rotations)
            for (const float sign : {1.0f, -1.0f}) {
                Key k{0, 0, 0, component};
                for (std::size_t m = 0; m < 3; ++m) {
                    float x = 0.0f;
                    for (std::size_t i = 0; i < 3; ++i)
                        x += v[i] * static_cast<float>(R[3 * i + m]);
                    k[m] = std::lround(sign * x * 1000.0f);
                }
                if (std::find(out.begin(), out.end(), k) == out.end())
                    out.push_back(k);
            }
        return out;
    };
    std::vector<Key> set_of(static_cast<std::size_t>(rows));
    std::vector<int> positions(static_cast<std::size_t>(rows), 0);
    std::map<Key, int> members;
    for (int j = 0; j < rows; ++j) {
        const auto row = static_cast<std::size_t>(g.offset + j);
        if (r.IHKL(row, g.q) == 0)
            continue;
        const int component = lkrn_packed_hkl::Unpack_Hkl(r.IREFS(row, g.q)).component;
        const std::vector<Key> all = images(satellites.at(static_cast<std::size_t>(j)), component);
        set_of[static_cast<std::size_t>(j)] = *std::max_element(all.begin(), all.end());
        positions[static_cast<std::size_t>(j)] = static_cast<int>(all.size());
        ++members[set_of[static_cast<std::size_t>(j)]];
    }
    for (int j = 0; j < rows; ++j) {
        const auto row = static_cast<std::size_t>(g.offset + j);
        const int n = positions[static_cast<std::size_t>(j)];
        const int shared = n > 0 ? members[set_of[static_cast<std::size_t>(j)]] : 0;
        if (shared > 0 && n % shared == 0)
            r.MLT(row, g.q) = n / shared;
    }
}

} // namespace

lkrn_crystallographic_symmetry::Space_Group_Type Magnetic_Lattice_Group(int phase) {
    const auto &sym = refl::phase_symmetry(phase);
    lkrn_crystallographic_symmetry::Space_Group_Type G;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(
        laue_symbol(sym.SpG.Lattice_Letter, sym.SpG.Laue_Class), G);
    return G;
}

void Keep_Satellite_Orbits(int phase, lkrn_crystallographic_symmetry::Space_Group_Type &G) {
    keep_satellite_orbits(phase, G);
}

lkrn_crystallographic_symmetry::Space_Group_Type Listed_Operators_Group(int phase) {
    const auto &sym = refl::phase_symmetry(phase);
    const int isy = t::Phase_Header(phase).Isy, jbt = std::abs(t::Phase_Header(phase).Jbt);
    const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
    if ((isy == 1 || isy == -1) && !magnetic && lattice_letter_alone(sym.SpaceGroup_Symbol) &&
        sym.SpG.Multiplicity > 0 && !lkrn_text::trim(sym.SpG.Laue_Class).empty() &&
        one_of_each_set(sym.Cell, sym.SpG))
        return sym.SpG;
    lkrn_crystallographic_symmetry::Space_Group_Type G;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(lkrn_text::trim(sym.SpaceGroup_Symbol), G);
    return G;
}

// A long axis at short wavelength reaches indices that the code of a reflection (8 bits
// each) cannot hold: those peaks are missing from the pattern, so say so.
void Report_Beyond_Index_Code(int count) {
    if (count <= 0)
        return;
    listing("(a,i6,a)",
            {" => WARNING: ", count, " reflections left out: an index lies beyond -128..127"});
    lkrn_front_end::Write_Message_Value(
        " WARNING: reflections left out, an index beyond -128..127:", count, 0.0f, 1);
}

void Generate_Reflections(int pattern, int maxreflx, int phase) {
    Generation g;
    begin_generation(g, pattern, maxreflx, phase);
    const int count = generate_hkl(g);
    report_generation(pattern, phase, count, g.rg);
    begin_storage(g);
    store_all(g, count);
    satellite_multiplicities(g);
    listing("(a,i6)", {" => The effective number of generated reflections is: ", g.n});
    Report_Beyond_Index_Code(g.beyond_code);
    g.pp->NREF_PH = g.n - g.offset;
    lkrn_sort_reflections::Sort_Reflections(pattern, maxreflx, phase);
}

} // namespace lkrn_generate_reflections
