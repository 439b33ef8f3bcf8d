/*
 * Writes a plotter file with the share of one phase in a pattern. It opens the file through the
 * front end, gathers one squared structure factor per reflection, and lets
 * lkrn_phase_profile::add_phase sum the peaks at each point. The bare sums are copied into VAR
 * before any background is added, so the old contents of that column are lost. The layout of the
 * body then follows from the constant-step flag and the pattern's unit code.
 */
#include "engine/output/phase_contributions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/output/phase_profile.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_phase_contributions {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using std::size_t;

// The unit number is not passed to Open_Run_Files, so it has to agree with the unit which that
// call connects for option Sub_Option.
constexpr int Sub_Unit = 23;
constexpr int Sub_Option = 19;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// Nearest integer, halves away from zero, held within the I8 range.
int nearest(float v) {
    // Converting a float outside the int range is undefined, hence the limits on both sides. The
    // negated test also catches a NaN, which comes out as -2100000000.
    const float r = std::round(v);
    if (!(r > -2.1E9f))
        return r > 0.0f ? 2100000000 : -2100000000;
    return r < 2.1E9f ? static_cast<int>(r) : 2100000000;
}

} // namespace

void Write_Phase_Contributions(int p, int ph, bool alt) {
    auto &pa = lkrn_work_arrays::Point_Arrays;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    const size_t c = ix(p);

    // 1. The file, its header and the message.
    g::Open_Error_Flag = false;
    // Flag and text are reset before the call, so the test after it reflects this open alone.
    g::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(Sub_Option, p, ph);
    if (g::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(g::Open_Error_Message, 1);
    // The zero is taken off the range in the header and off the abscissae in the body, so both
    // forms of the file are on the corrected scale.
    const float Z = t::Pattern_Globals.value(p, Pattern_Slot::Zero);
    const std::string name = lkrn_text::fit(t::Phase_Header[ix(ph)].Name, 30);
    const bool constant_step = t::Constant_Step[c] == 1;
    if (constant_step)
        // The plotters read the range and the counts by blanks (a time of flight of 100000
        // filled its field, ten million counts theirs).
        rt::write_unit(Sub_Unit, "(a,a,i3,1x,a30)",
                       {rt::spaced_f(10, 4, t::Thmin[c] - Z) + rt::spaced_f(10, 6, t::Step[c]) +
                            rt::spaced_f(10, 4, t::Thmax[c] - Z),
                        "   ! Phase No: ", ph, name});
    else
        rt::write_unit(Sub_Unit, "(a,i3,1x,a30)", {"! Phase No: ", ph, name});
    lkrn_front_end::Write_Message_Value(" Contribution to Yi for phase: ", ph, 0.0f, 1);

    // 2. The contributions of the phase.
    const int n =
        std::clamp(dim.NPTS[c], 0, static_cast<int>(pa.TXV.allocated() ? pa.TXV.extent(0) : 0));
    // The reflection list is shared by the phases, so the counts of all of them are summed;
    // add_phase later picks out those of ph by their codes. The cap keeps the index inside FF.
    int nref = 0;
    for (int f = 1; f <= std::clamp(t::Nph, 0, t::Max_Phases); ++f)
        nref += lkrn_reflection_tables::phase_in_pattern(f, p).NREF_PH;
    nref = std::clamp(nref, 0, static_cast<int>(ra.FF.allocated() ? ra.FF.extent(0) : 0));
    std::vector<float> f2(static_cast<size_t>(nref), 0.0f);
    std::vector<unsigned char> use(f2.size(), 1);
    for (int r = 1; r <= nref; ++r) {
        if (!alt) {
            f2[ix(r)] = ra.FF(ix(r), c);
            continue;
        }
        // The alternative values fill the last MaxREFLX rows of BK. With MaxPOINT 1000 and
        // MaxREFLX 200, reflection 1 is in row 801, counted from 1. A reflection whose row falls
        // outside the array is switched off through use instead of being read.
        const long row = static_cast<long>(dim.MaxPOINT) - dim.MaxREFLX + r;
        if (row >= 1 && row <= static_cast<long>(pa.BK.extent(0)))
            f2[ix(r)] = pa.BK(static_cast<size_t>(row - 1), c);
        else
            use[ix(r)] = 0;
    }
    // The zeros matter, since add_phase adds to what is already there.
    std::vector<float> contribution(static_cast<size_t>(n), 0.0f);
    lkrn_phase_profile::add_phase(p, ph, lkrn_phase_profile::Rules::Contributions, f2, use,
                                  contribution);
    // Just the points present in both arrays are copied.
    if (pa.VAR.allocated() && c < pa.VAR.extent(1))
        for (int k = 0; k < std::min(n, static_cast<int>(pa.VAR.extent(0))); ++k)
            pa.VAR(static_cast<size_t>(k), c) = contribution[static_cast<size_t>(k)];

    // 3. The values: the bare contribution (Ipr 2) or on top of the background.
    std::vector<float> v(static_cast<size_t>(n), 0.0f);
    for (int k = 1; k <= n; ++k) {
        // With Ipr 2 the background function is not called at all.
        const float b = t::Ipr[c] == 2 ? 0.0f : lkrn_profile_background::Background_At_Point(k, p);
        v[ix(k)] = b + contribution[ix(k)];
    }

    // 4. The body. Counts of a pattern normalised far below 1000 keep their figures in
    // decimals (as whole counts they were all 0 or 1); the plotters read both forms.
    const int uni = t::Uni[c];
    const int extra = rt::count_decimals(t::Ymax_Observed[c]);
    if (constant_step) {
        std::vector<int> counts(v.size());
        for (size_t k = 0; k < v.size(); ++k)
            counts[k] = nearest(v[k]);
        std::string row;
        for (size_t k = 0; k < counts.size(); ++k) {
            // Past the range of whole numbers (summed frames of 10^10) a count keeps its
            // value as a real.
            const bool whole = extra == 0 && std::fabs(v[k]) < 2.0E9f;
            // counts[k] is used when no decimals are wanted and the value is below 2.0E9;
            // otherwise the unrounded value is written.
            row += whole ? rt::spaced_i(8, counts[k]) : rt::spaced_f(8, extra, v[k]);
            // Ten values make a line and the last, shorter line is flushed too: 25 points give
            // lines of 10, 10 and 5.
            if ((k + 1) % 10 == 0 || k + 1 == counts.size()) {
                rt::write_unit(Sub_Unit, "(a)", {row});
                row.clear();
            }
        }
    } else if (uni == 0 || uni == 1) {
        const float glb2 = t::Pattern_Globals.value(p, Pattern_Slot::SyCos),
                    glb3 = t::Pattern_Globals.value(p, Pattern_Slot::SySin);
        // The columns are the corrected abscissa and the value. For uni 1 the correction is the
        // zero alone; for uni 0 the cosine and sine shifts, evaluated at the uncorrected x, come
        // off as well.
        for (int k = 1; k <= n; ++k) {
            const float x = pa.TXV(ix(k), c);
            float xs = x - Z;
            if (uni == 0) {
                const float ct = t::Job_Ilo_Flag[c] ? lkrn_math_general::cosd_sp(x)
                                                    : lkrn_math_general::cosd_sp(x / 2.0f);
                xs = x - (Z + glb2 * ct + glb3 * lkrn_math_general::sind_sp(x / 2.0f));
            }
            rt::write_unit(Sub_Unit, "(f14.6,a)", {xs, rt::spaced_f(14, 4 + extra, v[ix(k)])});
        }
    }
    // The name is fetched before the close, while the unit is still connected to its file.
    const std::string file = rt::unit_file(Sub_Unit).value_or("");
    const int iostat = rt::close_unit(Sub_Unit);
    if (iostat != 0) {
        const std::string text =
            " => Error writing file: " + file + " (" + rt::iostat_message(iostat) + ")";
        lkrn_front_end::Write_Message(text);
        // The message is repeated in the listing if that unit is open, as the run may not have one
        // at this moment.
        if (rt::unit_opened(g::Listing_Unit))
            rt::write_unit(g::Listing_Unit, "(a)", {text});
    }
}

} // namespace lkrn_phase_contributions
