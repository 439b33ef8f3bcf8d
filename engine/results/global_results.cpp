/*
 * Applies a cycle's shifts to the global parameters of one pattern and then reports them on the
 * listing, the summary and the record file. Write_Global_Results updates every slot first and
 * leaves the shifts and sigmas in shared scratch arrays, which the printing helpers read back
 * through Globals, so no helper may run before that loop. The pattern's kind then picks the path:
 * Laue patterns print their own blocks and leave early, the others go on through wavelength,
 * background and the lines of their kind to the R-factors. Printing is optional, but the updates
 * and the effective constants are stored whatever the flags say.
 */
#include "engine/results/global_results.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/results_state.h"
#include "engine/results/background_results.h"
#include "engine/results/shift_update.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_global_results {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rt = lkrn_runtime;
using std::size_t;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// A light view of one pattern's slots, numbered from 1. value and mult return references into the
// global tables, so assigning through them changes the model even though the methods are const. d
// and sg read scratch arrays that the next pattern overwrites, so they hold only after this
// pattern's update loop.
struct Globals {
    int p;
    float &value(int s) const { return t::Pattern_Globals.value(p, s); }
    float &mult(int s) const { return t::Pattern_Globals.code(p, s); }
    int number(int s) const {
        return t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(p, s)];
    }
    float d(int s) const { return rs::Shift_Scratch[ix(s)]; }
    float sg(int s) const { return rs::Sigma_Scratch[ix(s)]; }
};

// The microabsorption guard. Each slot is restored at most once, so a value
// is never moved below where the cycle found it. Returns the pairs of
// listing lines to write at the guard's place.
std::vector<std::string> microabsorption_guard(const Globals &g) {
    std::vector<std::string> lines;
    // Indexed by slot less 10, for the three microabsorption slots 10 to 12.
    bool restored[3] = {false, false, false};
    // Taking the shift off again brings back the value from before the cycle: 1.04 reached by a
    // shift of 0.06 returns to 0.98. The multiplier is changed through Halved_Multiplier at the
    // same time, and the event is passed to Note_Guard.
    auto restore = [&](int s) {
        g.value(s) -= g.d(s);
        g.mult(s) = lkrn_shift_update::Halved_Multiplier(g.mult(s));
        lkrn_shift_update::Note_Guard(g.value(s), " Warning! Microabsorption parameter fixed to "
                                                  "previous value");
        restored[s - 10] = true;
    };
    // Only slot 10 has an upper limit, and it is tested first so that the loop below knows whether
    // that slot was already put back.
    if (g.value(10) > 1.0f) {
        restore(10);
        lkrn_front_end::Write_Message(
            " Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
        lines.push_back(" ----> Warning! Microabsorption parameter P0 >1 !");
        lines.push_back("       Program is fixing P0 to previous value (s.d. unreliable)");
    }
    for (int s = 10; s <= 12; ++s) {
        if (!(g.value(s) < 0.0f))
            continue;
        // Slot 10 may have been restored above and still be negative; a second subtraction of the
        // same shift would carry it past its starting value.
        if (!restored[s - 10])
            restore(s);
        lkrn_front_end::Write_Message(" Warning! Some microabsorption parameter < 0");
        lkrn_front_end::Write_Message(" Program is fixing such parameters to previous values! ");
        lines.push_back(" ----> Warning! Some microabsorption parameter is negative!");
        lines.push_back(
            "    Program is fixing such parameters to previous values (s.d. unreliables)");
        // One negative slot is enough for the notice, so its two lines appear at most once per
        // call. Together with the P0 check the result holds zero, two or four lines, always in
        // pairs.
        break;
    }
    return lines;
}

// Prints six consecutive slots as three parallel rows on the listing only. The caller must leave
// room for first + 5 within the slot table.
void six_rows(const Globals &g, int first, bool leading_blank) {
    rt::OutList vals, shifts, sigmas;
    vals.add(" Values: ");
    shifts.add(" Shifts: ");
    sigmas.add(" Sigmas: ");
    for (int s = first; s < first + 6; ++s) {
        vals.add(g.value(s));
        shifts.add(g.d(s));
        sigmas.add(g.sg(s));
    }
    rt::write_unit(7, leading_blank ? "(/,a,6f12.5)" : "(a,6f12.5)", vals);
    rt::write_unit(7, "(a,6f12.5)", shifts);
    rt::write_unit(7, "(a,6f12.5)", sigmas);
}

// In a Laue pattern the slots are shared out by purpose: 1 to 12 for the detector, from 13 for
// absorption and from 41 for the incident spectrum. Each of the three model switches decides
// whether its own range is printed.
void laue_blocks(const Globals &g, bool listing, bool full) {
    const size_t pi = ix(g.p);
    const int inc = rs::Inc_Spect[pi], abs_model = rs::Abs_Model[pi], det = rs::Det_Eff[pi];
    if (inc == 0 && abs_model == 0 && det == 0) {
        const char *text = " => Information about Monochromatic multiphasic single crystals: NO "
                           "GLOBAL PARAMETERS";
        if (listing)
            rt::write_unit(7, "(a)", {text});
        if (full)
            rt::write_unit(8, "(a)", {text});
        return;
    }
    // From here on unit 8 is written only when the listing is on as well; full alone yields just
    // the notice above.
    if (!listing)
        return;
    rt::write_unit(7, "(a,/)", {" => Global parameters of Laue pattern"});
    rt::write_unit(8, "(a,/)", {" => Global parameters of Laue pattern"});
    if (inc == 1) {
        const char *head =
            " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
        rt::write_unit(7, "(a)", {head});
        // Two lists are filled in one pass: the listing gets value, shift and sigma, the summary
        // value and sigma without the shift.
        rt::OutList l, s;
        // Slots 41 to 100 are the 60 coefficients. The formats describe one coefficient and are
        // reused until the list is used up.
        for (int k = 41; k <= 100; ++k) {
            l.add(g.value(k)).add(g.d(k)).add(g.sg(k));
            s.add(g.value(k)).add(g.sg(k));
        }
        rt::write_unit(7, "((1x,3f12.5,/))", l);
        if (full) {
            rt::write_unit(8, "(a)", {head});
            rt::write_unit(8, "((1x,2f12.5,/))", s);
        }
    } else if (inc != 0 && inc != 2) {
        // Any other value of inc is itself the number of histogram points. The clamp keeps it
        // inside the wavelength table, and a negative one leaves the headings without rows.
        const int n = std::clamp(inc, 0, rs::Max_Histogram_Points);
        const char *head = " =>  Histogram coefficients for interpolating the incident spectrum ";
        rt::write_unit(7, "(a)", {head});
        rt::write_unit(7, "(a)", {"    Wavelength       Flux          Shift          Sigma "});
        rt::OutList s;
        // Point k has its wavelength in the histogram table and its flux in slot 40 + k, so the
        // loop is bounded by the size of both tables.
        for (int k = 1; k <= n && 40 + k <= t::Pattern_Slots; ++k) {
            const float w = rs::Hist_Wavelength[pi][ix(k)];
            rt::write_unit(7, "(4f15.5)", {w, g.value(40 + k), g.d(40 + k), g.sg(40 + k)});
            s.add(w).add(g.value(40 + k)).add(g.sg(40 + k));
        }
        if (full) {
            rt::write_unit(8, "(a)", {head});
            rt::write_unit(8, "(3f15.5,/)", s);
        }
    }
    // Model 1 uses slots 13 to 40: four exponential coefficients, twelve for the horizontal
    // variable and twelve for the vertical. Model 2 reuses 13 to 18 for its own six, so the two
    // cannot be in force together.
    if (abs_model == 1) {
        rt::write_unit(7, "(a)", {" => Coefficients for modelling the absorption correction"});
        rt::write_unit(7, "(a)", {" ->  A, B, C, D coefficients (exponential) "});
        rt::write_unit(7, "(4f12.5)", {g.value(13), g.value(14), g.value(15), g.value(16)});
        rt::write_unit(7, "(a)",
                       {" -> Absorption Chebychev coefficients for horizontal variable "});
        six_rows(g, 17, true);
        six_rows(g, 23, true);
        rt::write_unit(7, "(a)", {" -> Absorption Chebychev coefficients for vertical variable "});
        six_rows(g, 29, true);
        six_rows(g, 35, true);
        rt::write_unit(7, "(a)", {" "});
    } else if (abs_model == 2) {
        rt::write_unit(7, "(a)", {" "});
        rt::write_unit(7, "(a)", {" -> Absorption Coefficients for pseudo-spherical correction "});
        six_rows(g, 13, false);
    }
    if (det == 1) {
        rt::write_unit(7, "(a)", {" "});
        rt::write_unit(7, "(a)", {" -> Detector Efficiency correction coefficients "});
        // For these two jobs slot 1 is not an ordinary efficiency coefficient, and the note says
        // so before the twelve values are listed.
        const int job = t::Job[pi];
        if (job == 0 || job == 2)
            rt::write_unit(7, "(a)",
                           {"    The First coefficient is the synchrotron polarisation: rho "});
        six_rows(g, 1, true);
        six_rows(g, 7, true);
    }
}

// Besides printing, this stores the effective conversion constants, so it has to be called even
// when both flags are off.
void tof_lines(const Globals &g, bool listing, bool full, int npr) {
    const size_t pi = ix(g.p);
    const auto &res = lkrn_resolution_tables::Irf_Parameters[pi];
    const char *d1 = " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):";
    const char *d2 = " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):";
    if (listing) {
        rt::write_unit(7, "(/,a,3f10.2)", {d1, g.value(2), g.d(2), g.sg(2)});
        rt::write_unit(7, "(a,3f10.2)", {d2, g.value(3), g.d(3), g.sg(3)});
    }
    if (full) {
        rt::write_unit(8, "(/,a,2f10.2)", {d1, g.value(2), g.sg(2)});
        rt::write_unit(8, "(a,2f10.2)", {d2, g.value(3), g.sg(3)});
    }
    // The slot holds a correction to the constant of the resolution table: a slot value of 2.5 on
    // a table value of 7000 gives 7002.5. The sum is made afresh from both parts, so repeated
    // calls do not accumulate.
    t::Dtt1_Effective[pi] = g.value(2) + res.Dtt1_i;
    t::Dtt2_Effective[pi] = g.value(3) + res.Dtt2_i;
    // Only profile 10 has the thermal component; for the others slots 4 to 8 are not printed here
    // and the thermal constants stay untouched.
    if (npr != 10)
        return;
    // Each text carries its own single quotes because it is pasted into the format as a literal,
    // not passed as a value.
    static const char *const texts[5] = {"' => T.O.F.- Zero-Thermal component      :'",
                                         "' => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):'",
                                         "' => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):'",
                                         "' => T.O.F.- X-cross-over (in 1/dsp)     :'",
                                         "' => T.O.F.- Width of cross-over in  dsp :'"};
    for (int i = 0; i < 5; ++i) {
        const int s = 4 + i;
        const std::string lit = texts[i];
        if (listing)
            rt::write_unit(7, "(" + lit + ",3f10.4)", {g.value(s), g.d(s), g.sg(s)});
        if (full)
            rt::write_unit(8, "(" + lit + ",2f10.4)", {g.value(s), g.sg(s)});
    }
    // Of the five thermal slots only 5 and 6 have a table constant to be added to here; 4, 7 and 8
    // are just printed.
    t::Dtt1t_Effective[pi] = g.value(5) + res.Dtt1t_i;
    t::Dtt2t_Effective[pi] = g.value(6) + res.Dtt2t_i;
}

void eds_lines(const Globals &g, bool listing, bool full) {
    const size_t pi = ix(g.p);
    const auto &res = lkrn_resolution_tables::Irf_Parameters[pi];
    const char *e1 = " => Energy-StE1 (       Eo=StE1*s       ):";
    const char *e2 = " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):";
    if (listing) {
        rt::write_unit(7, "(/,a,3f12.5)", {e1, g.value(2), g.d(2), g.sg(2)});
        rt::write_unit(7, "(a,3f12.5)", {e2, g.value(3), g.d(3), g.sg(3)});
    }
    if (full) {
        rt::write_unit(8, "(/,a,2f12.5)", {e1, g.value(2), g.sg(2)});
        rt::write_unit(8, "(a,2f12.5)", {e2, g.value(3), g.sg(3)});
    }
    // Energy-dispersive patterns keep their two coefficients in the same slots and the same
    // effective arrays as time-of-flight ones, so this store is needed whatever is printed.
    t::Dtt1_Effective[pi] = g.value(2) + res.Dtt1_i;
    t::Dtt2_Effective[pi] = g.value(3) + res.Dtt2_i;
}

void cw_lines(const Globals &g, bool listing, bool full) {
    // The flag changes only the label, to the full or the half angle; the value is slot 2 either
    // way. Unlike its two sister routines this one stores nothing.
    const char *c = t::Job_Ilo_Flag[ix(g.p)] ? " => Cos(2theta)-shift parameter : "
                                             : " => Cos( theta)-shift parameter : ";
    const char *s = " => Sin(2theta)-shift parameter : ";
    if (listing) {
        rt::write_unit(7, "(/,a,3f8.4)", {c, g.value(2), g.d(2), g.sg(2)});
        rt::write_unit(7, "(a,3f8.4)", {s, g.value(3), g.d(3), g.sg(3)});
    }
    if (full) {
        rt::write_unit(8, "(a,2f8.4)", {c, g.value(2), g.sg(2)});
        rt::write_unit(8, "(a,2f8.4)", {s, g.value(3), g.sg(3)});
    }
}

} // namespace

// count is handed by reference to each Shift_Value call, so it carries on from the caller's value.
// cycle is used only by the R-factor report at the end.
void Write_Global_Results(int pattern, int cycle, int &count, bool listing, bool full) {
    const Globals g{pattern};
    const size_t pi = ix(pattern);
    const int kind = t::Uni[pi];
    const int more = t::MORE[pi];
    // Laue patterns are left out because their slots 10 to 12 hold detector coefficients, which
    // may well be negative or above 1.
    const bool micro = (more == 1 || more == 3) && kind != 10;
    struct Pending {
        int n = 0;
        float m = 0, sigma = 0, shift = 0;
    };
    Pending micro_slots[3];
    std::vector<std::string> guard_lines;

    // Update of the 300 slots; the microabsorption slots are recorded after
    // their guard, so that VALX holds the value the pattern keeps.
    for (int s = 1; s <= t::Pattern_Slots; ++s) {
        const int n = g.number(s);
        // The multiplier is read before the guard can change it, so a microabsorption slot is
        // recorded with the multiplier its shift was computed from.
        const float m = g.mult(s);
        // A fixed slot (n 0) keeps its value with shift and sigma 0.
        const lkrn_shift_update::Value_Update u =
            lkrn_shift_update::Shift_Value(g.value(s), n, m, t::R_gl, count);
        // Every slot is written, fixed ones with 0, so no shift or sigma of a previously handled
        // pattern can show up in this one's printout.
        rs::Shift_Scratch[ix(s)] = u.shift;
        rs::Sigma_Scratch[ix(s)] = u.sigma;
        // For these three slots the number, multiplier, sigma and shift are set aside, because the
        // value itself may still be taken back.
        if (micro && s >= 10 && s <= 12)
            micro_slots[s - 10] = {n, m, u.sigma, u.shift};
        else if (n != 0)
            lkrn_shift_update::Record_Value(n, m, g.value(s), u.sigma, u.shift);
        // At slot 12 all three values are updated and can be judged together. They are then
        // recorded with the value read again from the table, which is the restored one where the
        // guard stepped in.
        if (micro && s == 12) {
            guard_lines = microabsorption_guard(g);
            for (int k = 10; k <= 12; ++k) {
                const Pending &q = micro_slots[k - 10];
                if (q.n != 0)
                    lkrn_shift_update::Record_Value(q.n, q.m, g.value(k), q.sigma, q.shift);
            }
        }
    }

    if (listing)
        rt::write_unit(7, "(/,a,i3,/)", {" ==> GLOBAL PARAMETERS FOR PATTERN#", pattern});
    if (full)
        rt::write_unit(8, "(/,a,i3,/)", {" ==> GLOBAL PARAMETERS FOR PATTERN#", pattern});

    // The exit must come before the wavelength code: in a Laue pattern slots 9 and 13 belong to
    // the detector and the absorption model, and would be taken for a wavelength and a line ratio.
    if (kind == 10) {
        laue_blocks(g, listing, full);
        return;
    }
    // A refined wavelength is the first line's; the second keeps its place beside it, as a
    // calibration of the scale moves both. A refined ratio weighs the second.
    if (g.number(9) != 0 && g.value(9) > 0.0f) {
        // With a stored ratio of 1.002 a refined 1.5 gives the pair 1.5 and 1.503. Without a
        // positive ratio the second wavelength equals the first.
        const float r = t::Lambda_Doublet_Ratio[pi] > 0.0f ? t::Lambda_Doublet_Ratio[pi] : 1.0f;
        t::Lambda[pi] = {g.value(9), static_cast<float>(double(g.value(9)) * r)};
    }
    // Index 1 is the second line. A ratio that is zero or negative leaves the earlier weight in
    // force.
    if (g.number(13) != 0 && g.value(13) > 0.0f)
        t::Lambda_Weight[pi][1] = g.value(13);

    const char *wl = " => Refined wavelength: ";
    const char *ratio = " => Refined ratio(Lamba2/Lambda1): ";
    const char *micro_head = " => Microabsorption parameters ==> ";
    if (listing) {
        rt::write_unit(7, "(/,' => Zero-point: ',3f10.4)", {g.value(1), g.d(1), g.sg(1)});
        if (g.number(9) != 0)
            rt::write_unit(7, "(a,3f10.6)", {wl, g.value(9), g.d(9), g.sg(9)});
        if (g.number(13) != 0)
            rt::write_unit(7, "(a,3f10.6)", {ratio, g.value(13), g.d(13), g.sg(13)});
    }
    if (micro) {
        if (!guard_lines.empty()) {
            // The guard's lines reach the listing whatever its flag.
            for (size_t i = 0; i + 1 < guard_lines.size(); i += 2)
                rt::write_unit(7, "(/,a,/,a)", {guard_lines[i], guard_lines[i + 1]});
        }
        if (listing)
            rt::write_unit(7, "(/,a,/,3(1x,3f12.5,/))",
                           {micro_head, g.value(10), g.d(10), g.sg(10), g.value(11), g.d(11),
                            g.sg(11), g.value(12), g.d(12), g.sg(12)});
    }
    if (full) {
        rt::write_unit(8, "(/,' => Zero-point: ',2f10.4)", {g.value(1), g.sg(1)});
        if (g.number(9) != 0)
            rt::write_unit(8, "(a,2f10.6)", {wl, g.value(9), g.sg(9)});
        if (g.number(13) != 0)
            rt::write_unit(8, "(a,2f10.6)", {ratio, g.value(13), g.sg(13)});
        if (micro)
            rt::write_unit(
                8, "(/,a,/,3(29x,2f12.5,/))",
                {micro_head, g.value(10), g.sg(10), g.value(11), g.sg(11), g.value(12), g.sg(12)});
        // These records need both the full flag and a positive Rpa, and they carry value and sigma
        // without the shift.
        if (t::Rpa > 0) {
            rt::write_unit(2, "(a,2f10.5)", {"ZERO ", g.value(1), g.sg(1)});
            if (g.number(9) != 0)
                rt::write_unit(2, "(a,2f10.5)", {"LAMB ", g.value(9), g.sg(9)});
            if (micro)
                rt::write_unit(
                    2, "(a,6f10.5)",
                    {"MICR ", g.value(10), g.sg(10), g.value(11), g.sg(11), g.value(12), g.sg(12)});
        }
    }
    // The background report comes between the general lines and those of the pattern's kind, which
    // fixes its place in both outputs.
    lkrn_background_results::Write_Background_Results(pattern, listing, full);
    // Kinds other than 1 and 2 all end up in the last branch, since 10 has already returned.
    if (kind == 1)
        tof_lines(g, listing, full, t::Npr[pi]);
    else if (kind == 2)
        eds_lines(g, listing, full);
    else
        cw_lines(g, listing, full);
    // Comes last, so the agreement factors close the pattern's section after all its parameters.
    lkrn_agreement_factors::Rietveld_R_Factors(
        pattern, listing, full, cycle,
        std::span<const std::string>(rs::Fit_Method_Label.data(), rs::Fit_Method_Label.size()));
}

} // namespace lkrn_global_results
