/*
 * Turns the calculated peaks of one pattern into a text file that lists, point by point, what
 * single reflections contribute there. Write_Spr_File first refuses a clashing name, then
 * collect_points maps peak positions to point numbers, and the contributions are gathered in
 * memory before the file is opened, because its second line already holds the counts. The
 * constant-wavelength and time-of-flight routines evaluate one reflection at one point and are
 * also offered singly at the end. They read the global reflection, point and phase tables, which
 * must be filled beforehand, and they set shared profile state before calling the shape functions,
 * so two evaluations must not overlap.
 */
#include "engine/export/spr_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "engine/profiles/tof_peak_span.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/file_names.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_spr_file {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
namespace wa = lkrn_work_arrays;
namespace ps = lkrn_peak_shape;
namespace tp = tof_profiles;
using std::size_t;
using std::string;

// Converts the one-based numbers used for phases, patterns, points and reflections to table
// indices. A 0 would wrap to the largest size_t, so callers must pass at least 1.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
using lkrn_model_slots::Phase_Slot;
const auto &phase_table = t::Phase_Param_Table;
using lkrn_model_slots::Pattern_Slot;
const auto &pattern_table = t::Pattern_Globals;

// The peak position of reflection l (1-based) of phase e in pattern p.
float peak_position(int p, int e, size_t kk) {
    // kk is the zero-based table index, while p and e are one-based; Tof_Peak_Span counts from 1,
    // hence the 1 added back below.
    const size_t qq = ix(p);
    const auto &ra = wa::Reflection_Arrays;
    const float tt = ra.REFS(kk, 1, qq);
    float s = 0.0f;
    switch (t::Uni[qq]) {
    case 0: {
        const int job = t::Job[qq], ilo = t::Ilo[qq];
        // The cosine term takes the full angle for these jobs and geometries and the half angle
        // otherwise: at tt = 60 that is 0.5 against 0.866. The sine term takes the full angle in
        // both cases.
        const float c = job == 1 || job == 3 || ilo == 3 || ilo == -2 ? mg::cosd_sp(tt)
                                                                      : mg::cosd_sp(tt / 2.0f);
        s = phase_table.value(e, Phase_Slot::Zero_ph, p) +
            (pattern_table.value(p, Pattern_Slot::SyCos) +
             phase_table.value(e, Phase_Slot::SyCos_ph, p)) *
                c +
            (pattern_table.value(p, Pattern_Slot::SySin) +
             phase_table.value(e, Phase_Slot::SySin_ph, p)) *
                mg::sind_sp(tt);
        break;
    }
    // This case returns directly, so the pattern zero added at the end for the other units is not
    // applied to the centre a second time.
    case 1:
        // Where the point sum places the peak, the resolution file's zero included.
        return lkrn_tof_peak_span::Tof_Peak_Span(p, static_cast<int>(kk) + 1,
                                                 t::Phase_Pattern[ix(e)][qq].Npr)
            .centre;
    default:
        break;
    }
    return tt + pattern_table.value(p, Pattern_Slot::Zero) + s;
}

// Tests the upper limit and the excluded regions, whose two ends count as excluded. A position
// below the pattern's start is not caught here; collect_points rejects it by its point number.
bool excluded(int p, float x) {
    const size_t qq = ix(p);
    if (x > t::Thmax[qq])
        return true;
    const int nex = std::clamp(t::Nex[qq], 0, t::Max_Excluded_Regions);
    for (int r = 0; r < nex; ++r)
        if (t::Excluded_Low[qq][static_cast<size_t>(r)] <= x &&
            x <= t::Excluded_High[qq][static_cast<size_t>(r)])
            return true;
    return false;
}

// Constant-wavelength contribution of reflection kk of phase ph at point i.
float cw_contribution(int p, int ph, size_t kk, int i) {
    const ps::Values_Only_Scope values;
    const size_t qq = ix(p);
    auto &ra = wa::Reflection_Arrays;
    auto &cp = ps::Current_Peak;
    const float xi = wa::Point_Arrays.TXV(ix(i), qq);
    const float H = ra.REFS(kk, 0, qq), tt = ra.REFS(kk, 1, qq);
    const float theta = tt / 2.0f;
    const float xh = peak_position(p, ph, kk);
    const float delta = xi - xh;
    // Squared distance in units of the FWHM, which spares a square root in the cut-off: delta 0.5
    // with H 0.25 gives 4, and with Wdt 2 the peak is still counted because only a larger value is
    // dropped.
    const float u = delta * delta / (H * H);
    // Beyond Wdt FWHM the calculated profile leaves the peak out, and so does its share here.
    if (u > t::Wdt[qq] * t::Wdt[qq])
        return 0.0f;
    // Above AsyLim the factor A stays 1 and the asymmetry parameters of the phase have no effect.
    const bool asym = tt <= t::AsyLim[qq];
    float A = 1.0f;
    if (asym) {
        float Fa = 0.0f, Fb = 0.0f;
        lkrn_peak_functions::Asym_Fa_Fb(delta / H, Fa, Fb);
        const float tan_t = mg::sind_sp(theta) / mg::cosd_sp(theta);
        const float thr = std::atan(mg::sind_sp(theta) / mg::cosd_sp(theta));
        // The first parameter pair is weighted by 1/tan(theta), the second by 1/tan(2 theta). thr
        // is theta in radians, as std::tan needs, whereas sind_sp and cosd_sp take degrees.
        A = 1.0f -
            (phase_table.value(ph, Phase_Slot::Asym1, p) * Fa +
             phase_table.value(ph, Phase_Slot::Asym2, p) * Fb) /
                tan_t -
            (phase_table.value(ph, Phase_Slot::Asym3, p) * Fa +
             phase_table.value(ph, Phase_Slot::Asym4, p) * Fb) /
                std::tan(2.0f * thr);
        // A strong correction could bring the factor to zero or below; the small floor keeps it
        // from changing the sign of the contribution.
        if (A <= 0.0f)
            A = 0.0001f;
    }
    // Peak_Shape receives only the pattern, profile code, u and peak position as arguments. The
    // other quantities of this reflection go through Current_Peak and the phase's SHAPE_PAR, so
    // they must be set before the call, and they keep these values afterwards.
    cp.X_POINT = xi;
    cp.IPH = ph;
    cp.ASYM_ON = asym;
    cp.DELTA = delta;
    cp.FWHM = H;
    cp.X_PEAK = xh;
    ps::shape_of(p, ph).SHAPE_PAR = ra.GAM(kk, qq);
    cp.AX_A1 = ra.SL_I(kk, qq) + phase_table.value(ph, Phase_Slot::SL_Asym, p);
    cp.AX_A2 = ra.DL_I(kk, qq) + phase_table.value(ph, Phase_Slot::DL_Asym, p);
    const float omega = ps::Peak_Shape(p, t::Phase_Pattern[ix(ph)][qq].Npr, u, xh);
    return omega * A * ra.REFS(kk, 2, qq) * ra.CORR(kk, qq);
}

// Time-of-flight contribution; a profile code without a shape here gives 0.
float tof_contribution(int p, int ph, size_t kk, int i, bool &unknown_code) {
    const size_t qq = ix(p);
    const auto &ra = wa::Reflection_Arrays;
    const auto &ip = lkrn_resolution_tables::Irf_Parameters[qq];
    const float xi = wa::Point_Arrays.TXV(ix(i), qq);
    const float d = ra.REFS(kk, 3, qq);
    // A shared switch of the shape functions, set anew on each call because the Lorentzian width
    // belongs to the reflection; a leftover value would carry over from the previous one.
    tp::tof_lorentzian_on = ra.HALFL(kk, qq) > 0.001f;
    // Distance from the peak after the pattern zero, the d-squared term and the resolution file's
    // zero are taken off. Codes 9 and 13 use it; code 10 measures from the tabulated position
    // alone.
    const float dt = xi - pattern_table.value(p, Pattern_Slot::Zero) -
                     t::Dtt2_Effective[qq] * d * d - ip.Zero_i - ra.REFS(kk, 1, qq);
    const float alpha = ra.REFS(kk, 4, qq), beta = ra.REFS(kk, 5, qq), H = ra.REFS(kk, 0, qq);
    const float eta = ra.GAM(kk, qq);
    const int code = t::Phase_Pattern[ix(ph)][qq].Npr;
    // A peak adds to the points its range holds, as in the calculated profile, and to no other.
    if ((code == 9 || code == 10 || code == 13) &&
        !lkrn_tof_peak_span::Tof_Peak_Span(p, static_cast<int>(kk) + 1, code).holds(xi))
        return 0.0f;
    float omega = 0.0f;
    switch (code) {
    case 9:
        omega = tp::tof_jorgensen_vondreele(dt, alpha, beta, H, eta, nullptr);
        break;
    case 13:
        omega = tp::tof_Ikeda_Carpenter(dt, d, alpha, beta, H, eta,
                                        ip.Beta1_i + phase_table.value(ph, Phase_Slot::Beta1, p),
                                        pattern_table.value(p, Pattern_Slot::TOF_2Theta), nullptr);
        break;
    case 10:
        omega = tp::tof_jorgensen_vondreele(xi - ra.REFS(kk, 1, qq), alpha, beta, H, eta, nullptr);
        break;
    default:
        // The flag is only raised here, never cleared, so a caller can pass the same variable for
        // many reflections and must start it at false.
        unknown_code = true;
        return 0.0f;
    }
    return omega * ra.CORR(kk, qq) * ra.REFS(kk, 2, qq);
}

// The file must not replace the run's control file or one of its data files.
bool clashes_with_run_files(const string &name) {
    namespace fs = std::filesystem;
    namespace g = lkrn_run_globals;
    // Slot 0 of the names is the control file and slot p the data file of pattern p, while the
    // extensions are indexed from zero.
    std::vector<string> run_files{g::Run_File_Names[0] + ".pcr"};
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
    for (int p = 1; p <= npatt; ++p)
        if (!g::Run_File_Names[static_cast<size_t>(p)].empty())
            run_files.push_back(g::Run_File_Names[static_cast<size_t>(p)] +
                                g::Data_File_Extension[ix(p)]);
    const fs::path target = fs::path(name).lexically_normal();
    for (const auto &f : run_files) {
        std::error_code ec;
        // The normalised comparison matches spellings such as ./a.pcr and a.pcr even when no such
        // file exists. equivalent also finds one file reached by two different paths, and its
        // error-code form keeps a missing file from throwing.
        if (fs::path(f).lexically_normal() == target || fs::equivalent(f, name, ec))
            return true;
    }
    return false;
}

// What collect_points hands to Write_Spr_File. An order of 0 marks a reflection that got no
// number.
struct Peak_Points {
    std::vector<int> order;  // ORDER, per reflection of the pattern
    std::vector<int> points; // the point list, in the order found
    int last_phase = 0;      // the last phase of Jbt 2
};

// Numbers the reflections of the Jbt 2 phases consecutively and lists the points nearest to their
// peaks. Only component 1 is taken.
Peak_Points collect_points(int p, int npts, int nref) {
    const size_t qq = ix(p);
    const auto &ra = wa::Reflection_Arrays;
    const auto &pa = wa::Point_Arrays;
    Peak_Points pk;
    pk.order.assign(static_cast<size_t>(std::max(nref, 0)), 0);
    int m = 0;
    const int nph = std::clamp(t::Nph, 0, t::Max_Phases);
    const bool constant_step = t::Constant_Step[qq] != 0;
    for (int e = 1; e <= nph; ++e) {
        if (t::Phase_Header[ix(e)].Jbt != 2)
            continue;
        pk.last_phase = e;
        for (int l = 1; l <= nref; ++l) {
            const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(ix(l), qq));
            if (u.phase != e || u.component != 1)
                continue;
            // The number is given before the exclusion and range tests, so a peak without a point
            // still uses one up and the numbering does not depend on the excluded regions.
            pk.order[ix(l)] = ++m;
            const float x = peak_position(p, e, ix(l));
            if (excluded(p, x))
                continue;
            int F = 0;
            // Rounds to the nearest point and counts from 1: with Thmin 10 and Step 0.5, x = 11.2
            // gives 2.4 + 1.5 = 3.9, hence point 3 at 11.0.
            if (constant_step)
                F = static_cast<int>((x - t::Thmin[qq]) / t::Step[qq] + 1.5f);
            else
                F = mg::locate_r(std::span<const float>(&pa.TXV(0, qq), static_cast<size_t>(npts)),
                                 npts, x);
            // A peak outside the pattern has no point.
            if (F < 1 || F > npts)
                continue;
            bool present = false;
            // Overlapping peaks can share a point, which should be listed once. The search goes
            // back from the newest entry and stops at the first smaller point, which suffices
            // while peaks come in ascending order.
            for (auto it = pk.points.rbegin(); it != pk.points.rend(); ++it) {
                if (*it == F) {
                    present = true;
                    break;
                }
                if (*it < F)
                    break;
            }
            if (!present)
                pk.points.push_back(F);
        }
    }
    return pk;
}

} // namespace

string Spr_File_Name_Of(int ipat) {
    const string name(lkrn_text::trim(t::Spr_File_Name[ix(ipat)]));
    return lkrn_runtime::extension_point(name) != string::npos ? name : name + ".spr";
}

void Write_Spr_File(int ipat, int npts) {
    const int p = ipat;
    const size_t qq = ix(p);
    const string name = Spr_File_Name_Of(p);
    // Must come before the file is opened, since opening with Replace would already destroy the
    // existing one.
    if (clashes_with_run_files(name)) {
        const string text =
            " => The .spr file " + name + " would replace a file of the run: it is not written";
        lkrn_front_end::Write_Message(text);
        rt::write_unit(7, "(a)", {text});
        return;
    }
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    auto &pa = wa::Point_Arrays;
    const auto &ra = wa::Reflection_Arrays;
    int nref = 0;
    // Reflections of all phases share one table per pattern, so the upper bound is the sum over
    // the phases.
    for (int ph = 1; ph <= std::clamp(t::Nph, 0, t::Max_Phases); ++ph)
        nref += lkrn_reflection_tables::phase_in_pattern(ph, p).NREF_PH;
    // Both counts are cut to the allocated tables. An unallocated table gives 0, and the file then
    // has no point lines.
    npts = std::clamp(npts, 0, pa.TXV.allocated() ? static_cast<int>(pa.TXV.extent(0)) : 0);
    nref = std::clamp(nref, 0, ra.REFS.allocated() ? static_cast<int>(ra.REFS.extent(0)) : 0);
    const Peak_Points pk = collect_points(p, npts, nref);
    const int maxr = std::max(dim.MaxREFLX, 1);
    // KR packs the first and last reflection reaching a point into one integer: with maxr 1000,
    // 57042 means reflections 42 to 57. A value of 0 gives an empty range.
    auto last_of = [&](int i) { return (pa.KR(ix(i), qq) / maxr) % maxr; };
    auto first_of = [&](int i) { return pa.KR(ix(i), qq) % maxr; };
    const int uni = t::Uni[qq];
    // Contributions are taken from this phase alone. It is 0 when no phase has Jbt 2, but then the
    // point list is empty and it indexes nothing.
    const int P = pk.last_phase;

    // The contributions of every collected point; a point without a
    // reflection of phase P has none and gets no line (the reader of the file
    // takes a line only with at least one contribution).
    struct Point_Line {
        // One output line; its contributions are the count values of contrib from index start,
        // which stay contiguous because points are handled one after another.
        int i = 0, nref1 = 0, count = 0, last = 0;
        float S = 0.0f, x1 = 0.0f, x2 = 0.0f;
        size_t start = 0;
    };
    std::vector<Point_Line> lines;
    std::vector<float> contrib;
    bool unknown_code = false;
    if (uni == 0 || uni == 1)
        for (const int i : pk.points) {
            Point_Line pl;
            pl.i = i;
            pl.start = contrib.size();
            for (int h = std::max(first_of(i), 1); h <= last_of(i) && h <= nref; ++h) {
                const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(ix(h), qq));
                if (u.phase != P || (uni == 0 && u.component != 1))
                    continue;
                if (pl.count == 0) {
                    pl.nref1 = pk.order[ix(h)];
                    // x1 and x2 are the tabulated positions of the first and last contributing
                    // reflection, without the shifts that peak_position adds.
                    pl.x1 = ra.REFS(ix(h), 1, qq);
                }
                pl.x2 = ra.REFS(ix(h), 1, qq);
                pl.last = h;
                ++pl.count;
                const float c = uni == 0 ? cw_contribution(p, P, ix(h), i)
                                         : tof_contribution(p, P, ix(h), i, unknown_code);
                contrib.push_back(c);
                // Scale and FF enter only this sum, giving the phase's calculated intensity at the
                // point without background; the stored contribution stays free of both.
                pl.S += phase_table.value(P, Phase_Slot::Scale, p) * ra.FF(ix(h), qq) * c;
            }
            if (pl.count > 0)
                lines.push_back(pl);
        }
    const int n =
        uni == 0 || uni == 1 ? static_cast<int>(lines.size()) : static_cast<int>(pk.points.size());
    // The last reflection that reaches the last listed point, or 0 for an empty list, on which
    // back() must not be called.
    const int neff = n == 0                 ? 0
                     : uni == 0 || uni == 1 ? last_of(lines.back().i)
                                            : last_of(pk.points.back());

    const int unit = rt::free_unit();
    rt::Open_Options opt;
    opt.status = rt::Status::Replace;
    opt.action = rt::Action::Write;
    opt.position = rt::Position::Rewind;
    if (unit < 0 || rt::open_unit(unit, name, opt) != 0) {
        lkrn_front_end::Write_Message(" => Error opening the file: " + name);
        return;
    }
    rt::write_record(unit, "! Npoi  Neff x-unit");
    rt::write_unit(unit, "(3i6)", {n, neff, uni});
    // For other x units the file ends after the two count lines, where n is then the number of
    // collected points.
    if (uni != 0 && uni != 1) {
        rt::close_unit(unit);
        return;
    }
    rt::write_record(
        unit, string("!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    "
                     "backg(i)      ") +
                  (uni == 0 ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2"));
    rt::write_record(
        unit, "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");
    const bool single = std::clamp(t::Nph, 0, t::Max_Phases) <= 1;
    for (int k = 1; k <= n; ++k) {
        const Point_Line &pl = lines[ix(k)];
        const int i = pl.i;
        const float b = lkrn_profile_background::Background_At_Point(i, p);
        // A point below its background is written as 0, not as a negative intensity.
        const float net = std::max(pa.Y(ix(i), qq) - b, 0.0f);
        // The range is derived from the count: first number 12 with 3 contributions ends at 14.
        const int nref2 = pl.nref1 + pl.count - 1;
        const float var = pa.VAR(ix(i), qq), txv = pa.TXV(ix(i), qq);
        // The point lines are read by blanks (the annealing, Quellmark): a count of 10^7 filled
        // its column and ran into the one before, a variance of 10^8 was asterisks, and either
        // was read as 0. Each number keeps a blank before it, widening where it must.
        const bool cw = uni == 0 || !single;
        std::string line = rt::spaced_i(6, k) + rt::spaced_i(6, i) + rt::spaced_i(6, pl.nref1) +
                           rt::spaced_i(6, nref2);
        for (const float v :
             {cw ? pl.S : net, var, cw ? net : pa.YC(ix(i), qq), b, txv, pl.x1, pl.x2})
            line += rt::spaced_f(12, 3, v);
        rt::write_unit(unit, "(a)", {line});
        // Ten contributions make a row of eight and a row of two. The 24 blanks equal the width of
        // the four integer columns above.
        for (int c0 = 0; c0 < pl.count; c0 += 8) {
            rt::OutList row;
            for (int c = c0; c < std::min(c0 + 8, pl.count); ++c)
                row.add(contrib[pl.start + static_cast<size_t>(c)]);
            rt::write_unit(unit, "(24x,8f12.4)", row);
        }
    }
    rt::close_unit(unit);
    // Given once after the loop instead of for each reflection; the file itself is complete, with
    // zeros in those places.
    if (unknown_code)
        lkrn_front_end::Write_Message(" => Warning: no peak shape for the profile code of phase " +
                                      rt::int_text(P) + " in pattern " + rt::int_text(p) +
                                      ": its contributions to the .spr file are 0");
}

// i, j and p count from 1, and the phase is read from the packed indices of reflection j. The
// unknown-code flag is dropped, so such a code yields 0 without a message.
void Tof_Reflection_Contribution(int i, int j, int p, float &result) {
    const auto u = lkrn_packed_hkl::Unpack_Hkl(wa::Reflection_Arrays.IREFS(ix(j), ix(p)));
    bool unknown_code = false;
    result = tof_contribution(p, u.phase, ix(j), i, unknown_code);
}

// Takes its phase the same way. It overwrites Current_Peak, so a caller in the middle of its own
// peak evaluation must set that state again.
void Cw_Reflection_Contribution(int i, int j, int p, float &result) {
    const auto u = lkrn_packed_hkl::Unpack_Hkl(wa::Reflection_Arrays.IREFS(ix(j), ix(p)));
    result = cw_contribution(p, u.phase, ix(j), i);
}

} // namespace lkrn_spr_file
