/*
 * Reads and writes the line of each pattern that holds its wavelengths or, for Uni 1 and 2, its
 * time-of-flight values. The reader goes through the patterns in order, picks a line layout from
 * Uni, and stops at the first failure; Uni 10 is handed to the single-crystal section. Values land
 * in the engine tables, except that a wavelength set, Cthm or Rpolarz already given by the
 * resolution file is kept, so that file must be read first. Negative signs on the ratio and on muR
 * are flags: the reader turns them into table entries and stores magnitudes, and the writer puts
 * the signs back.
 */
#include "engine/control_file/pcr_wavelengths.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/control_file/pcr_sxtal_sets.h"
#include "engine/control_file/pcr_vary_fix.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_wavelengths {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace rt = lkrn_runtime;

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
// Patterns are numbered from 1, while the tables indexed with [] start at 0.
std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}

bool read_tof_line(int p) {
    const std::size_t i = idx(p);
    std::string line;
    if (!lkrn_pcr_lines::Read_Data_Line(line, "ffi", {t::Bkpos[i], t::Wdt[i], t::Iabscor[i]}))
        return false;
    lkrn_pcr_vary_fix::Read_Vary_Fix(p);
    // The line just read holds no wavelengths, so both are set to 1 with equal weights.
    t::Lambda[i] = {1.0f, 1.0f};
    t::Lambda_Weight[i] = {1.0f, 1.0f};
    // For Uni 1 only, not 2, the plot and profile codes are brought into range: Job 3 or -3, or
    // Prf 1, gives Prf 3, and an Npr outside 7, 9, 10 and 13 becomes 9, so 5 turns into 9.
    if (t::Uni[i] == 1) {
        if (std::abs(t::Job[i]) == 3 || t::Prf[i] == 1)
            t::Prf[i] = 3;
        const int npr = t::Npr[i];
        if (npr != 7 && npr != 9 && npr != 10 && npr != 13)
            t::Npr[i] = 9;
    }
    return true;
}

// A wavelength of 0 or less has no angle for any reflection: the generation would never end
// or find nothing. The second one counts where its ratio gives it weight.
bool wavelengths_usable(int p, bool given_here) {
    const std::size_t i = idx(p);
    const auto [l1, l2] = t::Lambda[i];
    const float ratio = t::Lambda_Weight[i][1];
    // The negated comparison also catches a NaN, which compares false with everything; isfinite
    // adds infinity.
    const bool bad1 = !(l1 > 0.0f) || !std::isfinite(l1);
    // The ratio still carries its sign here, so -0.5 counts as a weight: Lambda2 = 0 passes with
    // ratio 0 but fails with -0.5.
    const bool bad2 = ratio != 0.0f && (!(l2 > 0.0f) || !std::isfinite(l2));
    if (!bad1 && !bad2)
        return true;
    const std::string where =
        given_here ? std::string()
                   : " (from the resolution file " +
                         std::string(lkrn_text::trim(lkrn_run_globals::Irf_File_Name[i])) + ")";
    // When both are bad, Lambda1 is the one named. Line number 0 goes with wavelengths from the
    // resolution file, since the control file's current line did not supply them.
    lkrn_pcr_lines::Set_Pcr_Failure(
        rt::write_fmt("(a,a,f10.5,a,i0,a,a)",
                      {bad1 ? " => Lambda1" : " => Lambda2", " =", bad1 ? l1 : l2, " of pattern# ",
                       p, where, ": a wavelength must be positive"}),
        given_here ? lkrn_string_utilities::FindFMT_State.line_number : 0);
    return false;
}

bool read_cw_line(int p) {
    const std::size_t i = idx(p);
    // Locals take the values first, so that the ones the resolution file has given can be left out
    // when the tables are filled.
    float l1 = 0, l2 = 0, ratio = 0, bkpos = 0, wdt = 0, cthm = 0, mur = 0, asylim = 0, rpol = 0,
          mur2 = 0;
    std::string line;
    if (!lkrn_pcr_lines::Read_Data_Line(line, "ffffffffff",
                                        {l1, l2, ratio, bkpos, wdt, cthm, mur, asylim, rpol, mur2}))
        return false;
    t::Bkpos[i] = bkpos;
    t::Wdt[i] = wdt;
    t::AsyLim[i] = asylim;
    const bool res = t::Res[i] != 0;
    const bool given_here = !res || !lkrn_resolution_tables::Irf_Given[i].WAVE;
    // The ratio belongs to the wavelength set: if the resolution file gave WAVE, all three numbers
    // on this line are ignored.
    if (given_here) {
        t::Lambda[i] = {l1, l2};
        t::Lambda_Weight[i][1] = ratio;
    }
    if (lkrn_pcr_lines::Wavelengths_Checked && t::Uni[i] == 0 && !wavelengths_usable(p, given_here))
        return false;
    if (!res || !lkrn_resolution_tables::Irf_Given[i].CTHM)
        t::Cthm[i] = cthm;
    if (!res || !lkrn_resolution_tables::Irf_Given[i].RPOLARZ)
        t::Rpolarz[i] = rpol;
    // A negative muR selects Iabscor 4 and is stored positive: -0.8 gives code 4 and 0.8. From 0
    // to 1.0E-4 the code stays as it was.
    if (mur < 0.0f) {
        t::Iabscor[i] = 4;
        mur = -mur;
    } else if (mur > 1.0E-4f) {
        t::Iabscor[i] = t::Ilo[i] == 2 ? 1 : 2;
    }
    // A reference into the table, so the sign change below is stored; the ratio may have come from
    // either source. -0.5 becomes flag 1 and weight 0.5.
    float &r = t::Lambda_Weight[i][1];
    if (r < 0.0f) {
        t::Second_Wavelength_Flag[i] = 1;
        r = -r;
    } else {
        t::Second_Wavelength_Flag[i] = 0;
    }
    // The U, V, W read for Lambda2 are the widths its peaks take.
    t::Lambda2_Widths[i] = t::Second_Wavelength_Flag[i] == 1;
    t::Lambda_Weight[i][0] = 1.0f;
    // A missing second muR takes the first one's value. Both signs must be gone by now: muR -0.8
    // with ratio -0.5 and no second value ends as 0.8 and 0.8. A ratio of exactly 1 does not
    // trigger this.
    if (r > 0.0f && r < 1.0f && mur2 < 1.0E-9f)
        mur2 = mur;
    t::MuR[i] = {mur, mur2};
    // Wdt has a floor of 3 on this layout only: 2.0 is stored as 3.0.
    t::Wdt[i] = std::max(t::Wdt[i], 3.0f);
    lkrn_pcr_vary_fix::Read_Vary_Fix(p);
    const auto &vf = t::Vary_Fix_Lines[i];
    // The match is for lower-case "ratio" anywhere in the VARY line. The start value is the
    // magnitude, after the sign was taken off.
    if (vf.vary && vf.vary_line.find("ratio") != std::string::npos) {
        t::Pattern_Globals.value(p, Pattern_Slot::Lambda_Rat) = r;
        t::Pattern_Globals.code(p, Pattern_Slot::Lambda_Rat) = 1.0f;
    }
    return true;
}

} // namespace

bool Read_Pcr_Wavelengths() {
    // With Cry set and no single-crystal sets in pattern 1, no line is consumed; the weights of
    // all patterns are reset so that the second wavelength counts for nothing.
    if (t::Cry != 0 && t::Uni[0] != 10) {
        for (auto &w : t::Lambda_Weight)
            w = {1.0f, 0.0f};
        return true;
    }
    for (int p = 1; p <= npatt(); ++p) {
        const std::size_t i = idx(p);
        const int uni = t::Uni[i];
        // An integrated-intensity pattern has no line of its own unless Uni is 10, so reading one
        // here would take the next pattern's line.
        if (lkrn_run_globals::Integrated_Intensity_Pattern[i]) {
            if (uni == 10 && !lkrn_pcr_sxtal_sets::Read_Pcr_Sxtal_Sets(p))
                return false;
            continue;
        }
        const bool ok = uni == 1 || uni == 2 ? read_tof_line(p)
                        : uni == 10          ? lkrn_pcr_sxtal_sets::Read_Pcr_Sxtal_Sets(p)
                                             : read_cw_line(p);
        if (!ok)
            return false;
    }
    return true;
}

void Write_Pcr_Wavelengths(int unit) {
    for (int p = 1; p <= npatt(); ++p) {
        const std::size_t i = idx(p);
        const int uni = t::Uni[i];
        if (lkrn_run_globals::Integrated_Intensity_Pattern[i] && uni != 10)
            continue;
        // The reader reads no wavelength lines when Cry is not 0, unless
        // pattern 1 holds single-crystal data sets.
        if (t::Cry != 0 && t::Uni[0] != 10)
            continue;
        if (uni == 10) {
            lkrn_pcr_sxtal_sets::Write_Pcr_Sxtal_Sets(unit, p);
            continue;
        }
        if (t::Cry != 0)
            continue;
        if (uni == 1 || uni == 2) {
            lkrn_pcr_records::Write_Record(unit, "(a,i3)",
                                           {"!  Bkpos        Wdt    Iabscor for Pattern#", p});
            lkrn_pcr_records::Write_Record(unit, "(f12.3,f8.2,i6)",
                                           {t::Bkpos[i], t::Wdt[i], t::Iabscor[i]});
            lkrn_pcr_vary_fix::Write_Vary_Fix(unit, p);
            continue;
        }
        // Iabscor 4 is written as a negative muR, a second-wavelength ratio as a negative
        // ratio; the model keeps the magnitudes, or a second write would flip the ratio back.
        const float mur = t::Iabscor[i] == 4 ? -std::abs(t::MuR[i][0]) : t::MuR[i][0];
        const float ratio = t::Second_Wavelength_Flag[i] == 1 ? -std::abs(t::Lambda_Weight[i][1])
                                                              : t::Lambda_Weight[i][1];
        lkrn_pcr_records::Write_Record(
            unit, "(a,a,i2)",
            {"! Lambda1  Lambda2    Ratio",
             "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#", p});
        // Each value as given: the layout's four decimals cut a Cthm of 0.42857 to 0.4286.
        const auto given = [](float v, int w, int d) {
            return lkrn_pcr_records::Given_Field(v, w, d);
        };
        // The pieces must stay in the order of the ten values passed below, which is also the
        // order read_cw_line reads them in.
        const std::string fmt = "(" + given(t::Lambda[i][0], 9, 6) + "," +
                                given(t::Lambda[i][1], 9, 6) + "," + given(ratio, 9, 5) + "," +
                                given(t::Bkpos[i], 9, 3) + "," + given(t::Wdt[i], 8, 4) + "," +
                                given(t::Cthm[i], 8, 4) + "," + given(mur, 8, 4) + ",f8.2,1x," +
                                given(t::Rpolarz[i], 9, 4) + "," + given(t::MuR[i][1], 8, 4) + ")";
        lkrn_pcr_records::Write_Record(unit, fmt,
                                       {t::Lambda[i][0], t::Lambda[i][1], ratio, t::Bkpos[i],
                                        t::Wdt[i], t::Cthm[i], mur, t::AsyLim[i], t::Rpolarz[i],
                                        t::MuR[i][1]});
        // These lines must follow directly, because the reader looks for VARY and then FIX right
        // after the values.
        lkrn_pcr_vary_fix::Write_Vary_Fix(unit, p);
        lkrn_pcr_records::Write_Text(unit, "!");
    }
}

} // namespace lkrn_pcr_wavelengths
