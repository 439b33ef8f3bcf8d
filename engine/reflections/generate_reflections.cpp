#include "engine/reflections/generate_reflections.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
#include "engine/profiles/lorentz_intensity_factor.h"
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
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_generate_reflections {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_reflection_tables;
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
};

float mean_step(int pattern) {
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    const int np = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    const auto &txv = lkrn_work_arrays::Point_Arrays.TXV;
    if (np < 2)
        return t::Step[q];
    return (txv(static_cast<std::size_t>(np - 1), q) - txv(0, q)) / static_cast<float>(np - 1);
}

Range scattering_range(int pattern, int phase) {
    const auto &pp = rt::phase_in_pattern(phase, pattern);
    const float dmin_user = pp.Dmin_User;
    const bool user = dmin_user > 0.001f;
    const float vol = rt::phase_symmetry(phase).Cell.CellVol;
    const float step = mean_step(pattern);
    const float thmin = t::Thmin(pattern), thmax = t::Thmax(pattern);
    const float dtt1 = t::Dtt1_Effective(pattern);
    Range r;
    switch (t::Uni(pattern)) {
    case 1: {
        float tmin = thmin;
        if (t::Nex(pattern) > 0 && t::Excluded_Low(pattern)[0] <= thmin &&
            thmin < t::Excluded_High(pattern)[0])
            tmin = t::Excluded_High(pattern)[0];
        const float e = tmin / dtt1;
        float dmin = e < 0.5f ? e - 0.05f : e < 0.6f ? e - 0.08f : e < 0.7f ? e - 0.1f : e - 0.15f;
        dmin = std::max(dmin, 0.1f);
        if (user)
            dmin = std::max(dmin, dmin_user);
        r.dmin = dmin;
        r.dmax = t::Npr(pattern) == 10 ? thmax / t::Dtt1t_Effective(pattern) : thmax / dtt1;
        r.smin = 0.5f / r.dmax;
        r.smax = 0.5f / r.dmin;
        r.xmin = r.dmin * dtt1;
        r.xmax = thmax;
        r.density = step * 4.0f * 3.14159265f * vol / dtt1;
        break;
    }
    case 2: {
        float emax = thmax;
        const int nex = std::min(t::Nex(pattern), t::Max_Excluded_Regions);
        if (nex > 0) {
            const std::size_t last = static_cast<std::size_t>(nex - 1);
            if (t::Excluded_Low(pattern)[last] < thmax && t::Excluded_High(pattern)[last] > thmax)
                emax = t::Excluded_Low(pattern)[last];
        }
        r.dmax = dtt1 / thmin;
        r.smin = 0.5f / r.dmax;
        r.dmin = dtt1 / emax;
        r.smax = 0.5f / r.dmin;
        if (user) {
            r.smax = std::min(r.smax, 0.5f / dmin_user);
            r.dmin = 0.5f / r.smax;
        }
        r.xmin = thmin;
        r.xmax = thmax;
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
        r.smin = std::max(std::sin(thmin / 2.0f * Deg) / lambda, 0.001f);
        auto slot = [&](int s) { return t::Phase_Param_Table.value(phase, s, pattern); };
        const float tt = std::tan(thmax / 2.0f * Deg), cc = std::cos(thmax / 2.0f * Deg);
        const float H2 = (slot(Phase_Slot::U) * tt + slot(Phase_Slot::V)) * tt +
                         slot(Phase_Slot::W) + slot(Phase_Slot::GSize) / (cc * cc);
        float H = H2 >= 1e-20f ? std::sqrt(H2) : 1e-10f;
        if (pp.Npr == 7) {
            const float HL = slot(Phase_Slot::X) * tt + slot(Phase_Slot::Y) / cc;
            float eta;
            lkrn_peak_functions::Tch_Fwhm_Eta(H, HL, H, eta);
        }
        float M = H * t::Wdt(pattern) * (t::Phase_Header(phase).Nvk != 0 ? 6.0f : 2.0f);
        if (lambda < 0.5f)
            M *= 0.5f;
        if (lambda > 2.5f)
            M *= 3.0f;
        if (std::abs(t::Phase_Header(phase).Jbt) == 2)
            M = 0.0f;
        r.smax = std::sin(std::min((thmax / 2.0f + M / 2.0f) * Deg, 1.5620697f)) / lambda;
        r.xmax = std::min(thmax + M, 179.0f);
        r.xmin = thmin;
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

// The group used for the generation, with its report line.
void choose_symmetry(int pattern, int phase, lkrn_crystallographic_symmetry::Space_Group_Type &G,
                     bool &magnetic_list) {
    auto &sym = rt::phase_symmetry(phase);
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
        lkrn_crystallographic_symmetry::Set_SpaceGroup(lkrn_text::trim(sym.SpaceGroup_Symbol), G);
        laue_line(lkrn_text::trim(G.Laue_Class));
    } else if (sym.Magnetic_Only && (jbt == 10 || jbt == 15)) {
        lkrn_crystallographic_symmetry::Set_SpaceGroup(
            laue_symbol(sym.SpG.Lattice_Letter, sym.SpG.Laue_Class), G);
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
        laue_line(lkrn_text::trim(G.Laue_Class));
    }
}

// Profile matching (no structure): the starting squared structure factor from
// the net intensity at the point nearest to the reflection.
void profile_matching_ff(int pattern, int phase, std::size_t row, int component, float x, float F,
                         float density) {
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    const int uni = t::Uni[q];
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    // Atom lines kept in a profile-matching phase take no part: its intensities
    // start from the observed profile as without them.
    auto slot = [&](int sl) { return t::Phase_Param_Table.value(phase, sl, pattern); };
    if (slot(Phase_Slot::Or1) != 0.0f || slot(Phase_Slot::Or2) != 0.0f || t::MORE[q] == 1 ||
        t::MORE[q] == 3 || (uni == 1 && t::Iabscor[q] != 0))
        stop(" => Preferred orientation and absorption corrections are not "
             "available in this build");
    r.CORR(row, q) = uni == 0 ? t::Lambda_Weight[q][static_cast<std::size_t>(component - 1)] : 1.0f;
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
}

// The generation report; a user dmin also caps the range of the data kind.
void report_generation(int pattern, int phase, int count, Range &rg) {
    const auto &pp = rt::phase_in_pattern(phase, pattern);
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
    listing("(a,f10.4)", {" => The max. scatt. variable (gen.ref.) is: ", rg.xmax});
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
            rg.xmin = std::max(rg.xmin, t::Dtt1_Effective(pattern) * pp.Dmin_User);
            listing("(a,f12.4,a)", {"                                         T.O.F.(min) = ",
                                    rg.xmin, " micro-seconds "});
        } else if (uni == 2) {
            rg.xmax = std::min(rg.xmax, t::Dtt1_Effective(pattern) / pp.Dmin_User);
            listing("(a,f10.4,a)",
                    {"                                         Energy(max) = ", rg.xmax, " KeV "});
        }
    }
}

} // namespace

void Generate_Reflections(int pattern, int maxreflx, int phase) {
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    const std::size_t c = static_cast<std::size_t>(phase - 1);
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    auto &sym = rt::phase_symmetry(phase);
    auto &pp = rt::phase_in_pattern(phase, pattern);
    const int uni = t::Uni[q];
    const int nvk = t::Phase_Header[c].Nvk;
    const int jbt = std::abs(t::Phase_Header[c].Jbt);

    // Set-up.
    const bool eff_k = sym.Minus_K && sym.Eff_Moment;
    const int nk = eff_k ? nvk : 1;
    const float dup_tol = eff_k ? 1e-5f : 1e-4f;
    int n = 0, spec_offset = 0;
    for (int ph = 1; ph < phase; ++ph) {
        n += rt::phase_in_pattern(ph, pattern).NREF_PH;
        spec_offset +=
            static_cast<int>(rt::phase_in_pattern(ph, pattern).Special_Reflections.size());
    }
    const int offset = n;
    const float zero = t::Pattern_Globals.value(pattern, Pattern_Slot::Zero);

    // Range of the scattering variable.
    Range rg = scattering_range(pattern, phase);
    const float lambda1 = t::Lambda[q][0];

    // Symmetry and generation.
    lkrn_crystallographic_symmetry::Space_Group_Type G;
    bool magnetic_list = false;
    choose_symmetry(pattern, phase, G, magnetic_list);
    if (generated.size() < static_cast<std::size_t>(std::max(maxreflx, 1)))
        generated.resize(static_cast<std::size_t>(std::max(maxreflx, 1)));
    int count = 0;
    const float smin_gen = uni == 1 ? 0.0f : rg.smin;
    lkrn_reflections_utilities::init_err_refl();
    if (magnetic_list) {
        std::vector<lkrn_reflections_utilities::Hkl_Reflection_Type> mag;
        lkrn_reflections_utilities::Gen_Mag_Reflections(sym.Cell, sym.MagSpG, rg.smax, count, mag);
        count = std::min(count, static_cast<int>(mag.size()));
        count = std::min(count, static_cast<int>(generated.size()));
        std::copy_n(mag.begin(), count, generated.begin());
    } else {
        lkrn_reflections_utilities::hkl_gen(
            sym.Cell, G, true, smin_gen, rg.smax, count,
            std::span<lkrn_reflections_utilities::Hkl_Reflection_Type>(
                generated.data(), static_cast<std::size_t>(maxreflx)));
    }
    // A list cut at its capacity is never taken for the whole list.
    if (lkrn_reflections_utilities::ERR_Refl) {
        lkrn_reflections_utilities::init_err_refl();
        too_many(maxreflx);
    }
    report_generation(pattern, phase, count, rg);

    // Candidates and storage.
    satellites.clear();
    const float lambda2 = t::Lambda[q][1];
    const int NL = (std::fabs(lambda2) < 0.001f || std::fabs(lambda2 - lambda1) < 1e-6f) ? 1 : 2;
    const bool displacement_form =
        t::Job[q] == 1 || t::Job[q] == 3 || t::Ilo[q] == 3 || t::Ilo[q] == -2;
    const float sycos = t::Pattern_Globals.value(pattern, Pattern_Slot::SyCos);
    const float sysin = t::Pattern_Globals.value(pattern, Pattern_Slot::SySin);
    auto kvec = [&](int j) {
        return Vec3{t::Kvec_Param_Table.value(phase, j, 1), t::Kvec_Param_Table.value(phase, j, 2),
                    t::Kvec_Param_Table.value(phase, j, 3)};
    };

    // The reciprocal form of the phase's cell by its upper triangle, as the
    // strain, size and shift models read it.
    lkrn_vec3::Mat3 Qf{};
    {
        const auto &GR = sym.Cell.GR;
        Qf(0, 0) = GR(0, 0);
        Qf(1, 1) = GR(1, 1);
        Qf(2, 2) = GR(2, 2);
        Qf(1, 2) = 2.0f * GR(1, 2);
        Qf(0, 2) = 2.0f * GR(0, 2);
        Qf(0, 1) = 2.0f * GR(0, 1);
    }

    // Stores the candidate v (stored indices H, vector number jv, multiplicity
    // mult, extra integer) for each kept wavelength.
    auto store = [&](const Vec3 &v, const lkrn_vec3::Vec3i &H, int jv, int mult, int extra,
                     float s) {
        const float s2 = s * s;
        if (n > maxreflx - 2)
            too_many(maxreflx);
        for (int i = 1; i <= NL; ++i) {
            const float lam = t::Lambda[q][static_cast<std::size_t>(i - 1)];
            detail::Width_Input w;
            w.pattern = pattern;
            w.phase = phase;
            w.component = i;
            float P = 0, E = 0, density = 0, sin2 = 0, cth = 1, sth = 0, d = 0.5f / s;
            // The hkl-dependent shift of the phase's model, for the row the
            // reflection will take; x is the variable of the data kind.
            auto shift = [&](float x) {
                float S = 0.0f;
                lkrn_hkl_peak_shift::Hkl_Peak_Shift(pattern, n + 1, i, v[0], v[1], v[2], phase, x,
                                                    S, 4.0f * s2, Qf);
                return S;
            };
            switch (uni) {
            case 1:
                if (t::Npr[q] == 10) {
                    // Two-branch conversion: the zeros are inside P.
                    const float wc = t::Pattern_Globals.value(pattern, Pattern_Slot::Wcross);
                    const float xc = t::Pattern_Globals.value(pattern, Pattern_Slot::Xcross);
                    w.n_e = tof_profiles::erfcc(wc * (xc - 1.0f / d)) / 2.0f;
                    P = w.n_e * (zero + t::Dtt1_Effective[q] * d) +
                        (1.0f - w.n_e) * (t::Pattern_Globals.value(pattern, Pattern_Slot::Ztherm) +
                                          t::Dtt1t_Effective[q] * d - t::Dtt2t_Effective[q] / d);
                    E = shift(d);
                } else {
                    P = t::Dtt1_Effective[q] * d;
                    E = t::Dtt2_Effective[q] * d * d + shift(d);
                }
                density = rg.density / (d * d * d * d);
                break;
            case 2:
                P = t::Dtt1_Effective[q] * 2.0f * s;
                E = t::Dtt2_Effective[q] * 4.0f * s2 + shift(2.0f * s);
                density = rg.density * 4.0f * s2;
                break;
            case 3:
                P = 2.0f * 3.14159265f * 2.0f * s + shift(2.0f * s);
                break;
            case 4:
                P = 2.0f * s + shift(2.0f * s);
                break;
            default: {
                sin2 = s2 * lam * lam;
                if (sin2 < 1e-10f || sin2 >= 1.0f)
                    continue;
                const float tth = std::sqrt(sin2 / (1.0f - sin2));
                const float theta = std::atan(tth);
                const float two_theta = 2.0f * theta / Deg;
                P = two_theta + shift(tth);
                cth = std::cos(theta);
                sth = std::sin(theta);
                E = sysin * std::sin(2.0f * theta) +
                    sycos * (displacement_form ? std::cos(2.0f * theta) : cth);
                density = rg.density * sin2 * cth;
                w.theta = theta;
                w.t = tth;
                w.t2 = tth * tth;
                w.cos2 = 1.0f - sin2;
                w.lambda = lam;
                w.position = P;
                break;
            }
            }
            const bool two_branch = uni == 1 && t::Npr[q] == 10;
            const float x = P + E + (two_branch ? 0.0f : zero);
            if ((x > rg.xmax || x < rg.xmin) && nvk == 0)
                continue;

            ++n;
            const std::size_t row = static_cast<std::size_t>(n - 1);
            if (nvk != 0) {
                if (static_cast<int>(satellites.size()) >= maxreflx) {
                    lkrn_front_end::Write_Message_Value(" Too many reflections", maxreflx, 0.0f, 1);
                    stop(" Too many reflections ");
                }
                satellites.add(v);
            }
            r.IREFS(row, q) = lkrn_packed_hkl::Pack_Hkl(H[0], H[1], H[2], i, phase);
            r.MLT(row, q) = mult;
            r.IHKL(row, q) = magnetic_list ? extra : jv;
            for (std::size_t e = 0; e < pp.Special_Reflections.size(); ++e) {
                const auto &sp = pp.Special_Reflections[e];
                const int diff = std::abs(sp[0] - H[0]) + std::abs(sp[1] - H[1]) +
                                 std::abs(sp[2] - H[2]) + std::abs(sp[3] - jv);
                if (diff == 0) {
                    r.SPEC_REF(row, q) = static_cast<char>(-1);
                    r.ICOD(row, q) =
                        sym.Special_Ref_Base + 5 * (spec_offset + static_cast<int>(e)) + 1;
                }
            }
            float F = 0;
            lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor(
                phase, pattern, uni == 0 ? sin2 : d, sth, cth, P, F, i);
            r.GGI(row, q) = r.CCI(row, q) = r.ALFI(row, q) = r.BETI(row, q) = 0.0f;
            r.SL_I(row, q) = r.DL_I(row, q) = 0.0f;
            if (t::Res[q] != 0)
                instrumental_values(pattern, i, n, uni, w, x, d);

            // Layered structures: off the stacking row a width term, on it the
            // order as intensity factor when the axis index is a multiple of it.
            float layer_factor = 1.0f;
            w.layer = 0.0f;
            if (sym.Layer_Axis >= 1 && sym.Layer_Axis <= 3) {
                const std::size_t a = static_cast<std::size_t>(sym.Layer_Axis - 1);
                const std::size_t o1 = (a + 1) % 3, o2 = (a + 2) % 3;
                const bool on_row = round_half_away(v[o1]) == 0 && round_half_away(v[o2]) == 0;
                if (on_row) {
                    if (round_half_away(v[a]) % std::max(sym.Layer_Order, 1) == 0)
                        layer_factor = static_cast<float>(sym.Layer_Order);
                } else {
                    const float ra = sym.Cell.rcell[a];
                    w.layer = v[a] * ra * ra / (2.0f * s);
                }
            }
            w.n = static_cast<int>(row);
            lkrn_strain_broadening::STRAIN(pattern, n, v[0], v[1], v[2], phase, w.DST, 4.0f * s2,
                                           Qf);
            lkrn_size_broadening::Size_Broadening(pattern, n, i, v[0], v[1], v[2], phase, w.SZ,
                                                  4.0f * s2, Qf);
            w.d = d;
            w.d2 = d * d;
            w.P = P;
            w.q = 2.0f * s;
            detail::Store_Widths(w);
            r.REFS(row, 1, q) = P;
            r.REFS(row, 2, q) = F * static_cast<float>(nk) * layer_factor;
            r.REFS(row, 3, q) = uni == 0 ? sin2 : d;

            if (jbt == 2)
                profile_matching_ff(pattern, phase, row, i, x, F, density);
        }
    };

    bool origin_done = false;
    for (int g = 0; g < count; ++g) {
        const auto &gr = generated[static_cast<std::size_t>(g)];
        const Vec3 h{static_cast<float>(gr.H[0]), static_cast<float>(gr.H[1]),
                     static_cast<float>(gr.H[2])};
        auto in_byte = [](const lkrn_vec3::Vec3i &x) {
            for (int e = 0; e < 3; ++e)
                if (x[e] > 127 || x[e] < -128)
                    return false;
            return true;
        };
        if (!in_byte(gr.H))
            continue;
        if (sym.Layer_Axis >= 1 && sym.Layer_Axis <= 3) {
            const std::size_t a = static_cast<std::size_t>(sym.Layer_Axis - 1);
            const std::size_t o1 = (a + 1) % 3, o2 = (a + 2) % 3;
            if (round_half_away(h[o1]) == 0 && round_half_away(h[o2]) == 0 &&
                round_half_away(h[a]) % std::max(sym.Layer_Order, 1) != 0)
                continue;
        }
        if (nvk != 0 && !origin_done) {
            origin_done = true;
            for (int j = 1; j <= nvk; ++j) {
                const Vec3 k = kvec(j);
                if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1e-5f)
                    continue;
                store(k, {0, 0, 0}, j, sym.Minus_K ? 1 : 2, gr.Contribution,
                      lkrn_reflections_utilities::hs_r(k, sym.Cell));
            }
        }
        const int J = nvk + 1;
        for (int sign : {1, -1}) {
            if (sign == -1 && nvk == 0)
                break;
            const int j0 = sign == 1 ? (pp.Irf == -1 ? 2 : 1) : 2;
            for (int j = j0; j <= J; ++j) {
                Vec3 v{sign * h[0], sign * h[1], sign * h[2]};
                if (j >= 2) {
                    const Vec3 k = kvec(j - 1);
                    v = Vec3{v[0] + k[0], v[1] + k[1], v[2] + k[2]};
                }
                // The stored indices are those of sign times h: test them, not h.
                const lkrn_vec3::Vec3i H{sign * gr.H[0], sign * gr.H[1], sign * gr.H[2]};
                if (!in_byte(H))
                    continue;
                if (nvk != 0 && satellites.size() > 0) {
                    const Vec3 mv{-v[0], -v[1], -v[2]};
                    const bool dup =
                        eff_k ? satellites.contains(mv, dup_tol)
                              : satellites.contains(v, dup_tol) || satellites.contains(mv, dup_tol);
                    if (dup)
                        continue;
                }
                const float s = lkrn_reflections_utilities::hs_r(v, sym.Cell);
                if (s < smin_gen || s > rg.smax)
                    continue;
                store(v, H, j - 1, gr.Mult, gr.Contribution, s);
            }
        }
    }

    listing("(a,i6)", {" => The effective number of generated reflections is: ", n});
    pp.NREF_PH = n - offset;
    lkrn_sort_reflections::Sort_Reflections(pattern, maxreflx, phase);
}

} // namespace lkrn_generate_reflections
