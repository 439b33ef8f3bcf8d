/*
 * Reads the intensity files of a pattern into the reflection arrays and forms the sums and the
 * mean variance that the agreement factors and weights use. Rows are filled from MaxREFLX
 * downwards, so the later passes, which walk from the last row to the first, meet the observations
 * in file order. Consecutive rows with a negative F2 belong to the next row with F2 >= 0, which
 * closes their group and carries the measured value. The files are read in the first call for a
 * pattern; the phases have to be handled in rising order, because each call takes its starting row
 * from the counts of the phases before it. Input that cannot be used ends the run through stop().
 */
#include "engine/reflections/laue_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/reflections_utilities.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_laue_data {

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
namespace it = lkrn_integrated_tables;
namespace lt = lkrn_laue_tables;
namespace wa = lkrn_work_arrays;
namespace g = lkrn_run_globals;

void listing(std::string_view fmt, const lkrn_runtime::OutList &items) {
    lkrn_runtime::write_unit(g::Listing_Unit, fmt, items);
}
void listing(std::string_view text) {
    lkrn_runtime::write_record(g::Listing_Unit, text);
}

[[noreturn]] void stop(std::string_view text) {
    lkrn_front_end::Stop_Warning(text, 1);
    throw lkrn_runtime::Program_Stop(std::string(text), 1); // the role never returns
}

// One observation line: h, k, l, [m], F2, sigma, c3, d, c5, c6, lambda, c8,
// c9, [tag].
struct Record {
    // m stays 0 when the phase has no propagation vectors, and tag stays 0 when the pattern is not
    // multiphase.
    int h = 0, k = 0, l = 0, m = 0;
    float F2 = 0, sF2 = 0, c3 = 0, d = 0, c5 = 0, c6 = 0, lambda = 0, c8 = 0, c9 = 0, tag = 0;
};

// The tag comes last, so a shorter span is enough to leave it out; m stands in the middle and
// needs a second list. The record is reset first, so no value of the preceding line survives in
// it.
bool read_record(const std::string &line, bool vectors, bool tags, Record &r) {
    r = Record{};
    lkrn_runtime::In items[] = {r.h, r.k,  r.l,  r.m,      r.F2, r.sF2, r.c3,
                                r.d, r.c5, r.c6, r.lambda, r.c8, r.c9,  r.tag};
    // Without vectors the m slot is left out; without tags the last one.
    lkrn_runtime::In plain[] = {r.h,  r.k,  r.l,      r.F2, r.sF2, r.c3, r.d,
                                r.c5, r.c6, r.lambda, r.c8, r.c9,  r.tag};
    if (vectors)
        return lkrn_runtime::read_list(
                   line, std::span<const lkrn_runtime::In>(items, tags ? 14 : 13)) == 0;
    return lkrn_runtime::read_list(line,
                                   std::span<const lkrn_runtime::In>(plain, tags ? 13 : 12)) == 0;
}

// Leading blanks are skipped before the mark is looked for. A blank line is not a comment here, so
// callers test for it separately.
bool comment(const std::string &line) {
    const std::string_view v = lkrn_text::trim_left(line);
    return !v.empty() && (v[0] == '!' || v[0] == '#');
}

// Indices 0 0 0 end the file; lines after them were read by nobody, so a file edited
// by hand lost them unsaid.
void warn_lines_after_end(int unit, int end_line, const std::string &name) {
    // This reads the unit to its end, so nothing more can be taken from it afterwards; the caller
    // has just to close it. Comments and blank lines do not count as lost.
    int after = 0;
    std::string line;
    while (lkrn_runtime::read_record(unit, line) == 0)
        if (!comment(line) && !lkrn_text::trim(line).empty())
            ++after;
    if (after > 0)
        lkrn_front_end::Write_Message(
            " => WARNING: line " + lkrn_runtime::int_text(end_line) + " of the intensity file " +
            name + " gives the indices 0 0 0, which end it: the " + lkrn_runtime::int_text(after) +
            " lines after it are not read");
}

// A sigma below zero, or a value that is no number, is no measurement: squared into its
// weight it passed for a good one. Zero sigmas are counted for one warning.
void check_observation(const Record &r, int line_number, const std::string &name, int unit,
                       int &zero_sigmas, int &first_zero_sigma) {
    const auto where = [&] {
        return " in line " + lkrn_runtime::int_text(line_number) +
               " of the intensity file: " + name;
    };
    // This test has to come before the sign test: a comparison with NaN is false, so a NaN sigma
    // would pass as not negative.
    if (!std::isfinite(r.F2) || !std::isfinite(r.sF2)) {
        // stop() leaves by an exception, so the unit is closed before it and not by the code after
        // the reading loop.
        lkrn_runtime::close_unit(unit);
        stop(" => An intensity or its sigma that is NaN or infinite" + where());
    }
    if (r.sF2 < 0.0f) {
        lkrn_runtime::close_unit(unit);
        stop(" => Negative sigma " +
             std::string(lkrn_text::trim(lkrn_runtime::write_fmt("(g14.6)", {r.sF2}))) + where());
    }
    // The post-increment makes the condition true for the first zero sigma of a file, whose line
    // number is kept. The counters belong to the caller, which starts them again for each file.
    if (r.sF2 < 1.0E-8f && zero_sigmas++ == 0)
        first_zero_sigma = line_number;
}

} // namespace

void Read_Laue_Data(int pattern, int phase) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    auto &ra = wa::Reflection_Arrays;
    auto &pa = wa::Point_Arrays;
    const auto &dims = lkrn_run_dimensions::Run_Dimensions;
    const int maxr = dims.MaxREFLX;
    const auto &hdr = t::Phase_Header(phase);
    const auto &pp = t::Phase_Pattern(phase)[ps];
    const auto &sym = refl::phase_symmetry(phase);
    auto &F = it::int_file(pattern, phase);
    const int nvk = hdr.Nvk;
    const float dlim = refl::phase_in_pattern(phase, pattern).Dmin_User;
    const float rmub = pp.Rmub;
    const float lmin = t::Lambda_min[ps], lmax = t::Lambda_max[ps];
    const bool band = lmax > lmin;

    // IWW, KR and the magnetic BK tail are indexed by observation.
    if (dims.MaxPOINT < maxr)
        stop(lkrn_runtime::write_fmt(
            "(a,i8,a,i8,a)", {" => MaxPOINT (", dims.MaxPOINT, ") is smaller than MaxREFLX (", maxr,
                              "): Laue observations need a point row each"}));

    // Offsets and clean sums.
    int w = 0, o = 0;
    // w counts the observation rows and o the generated reflections of the phases before this one.
    // New rows follow after w; o enters just the capacity test below.
    for (int c = 1; c < phase; ++c) {
        w += t::Nref_Int[ps](c);
        o += refl::phase_in_pattern(c, pattern).NREF_PH;
    }
    const int w0 = w;
    F = it::Int_File_Type{};
    t::Mean_Variance[ps](phase) = 0.0f;
    t::Int_Data_Type[ps](phase) = 0;
    float sum_var = 0.0f;

    // 2.
    listing("");
    listing(" => Reading Laue (or monochromatic) raw intensity data:");
    if (dlim > 0.001f)
        listing("(a,f7.4,a)",
                {" => Only reflections with d > dmin: ", dlim, " Angstroms are considered"});

    // The files, once per pattern.
    const bool tags = t::Multiphase_Flag[ps];
    // Systematic absences are tested for these values of Jbt alone. A phase with a magnetic part
    // keeps a forbidden reflection under the code -1, while any other phase excludes it with 0.
    const bool forbidden_test = hdr.Jbt == 0 || std::abs(hdr.Jbt) == 4 || std::abs(hdr.Jbt) == 10;
    const bool magnetic = sym.Magnetic_Only || t::Phase_Symmetry(phase).MagMat != 0;
    // When an earlier phase has already read the files this block is skipped, w stays at w0, and
    // the phase ends with no observations of its own.
    if (!lt::Laue_Files_Read[ps]) {
        const auto &names = t::Intensity_File_Names[ps];
        const int nsets = std::min<int>(t::Laue_Sets[ps], static_cast<int>(names.size()));
        for (int i = 1; i <= nsets; ++i) {
            const std::string name(lkrn_text::trim(names[static_cast<std::size_t>(i - 1)]));
            const int unit = lkrn_runtime::free_unit();
            if (unit < 0 ||
                lkrn_runtime::open_unit(
                    unit, name, {lkrn_runtime::Status::Old, lkrn_runtime::Action::Read}) != 0)
                stop(" => Error opening the intensity file: " + name);
            std::string line;
            if (lkrn_runtime::read_record(unit, line) != 0) {
                lkrn_runtime::close_unit(unit);
                stop(" => No title line in the intensity file: " + name);
            }
            lkrn_front_end::Write_Message(" => Reading Laue intensities from file " + name);
            int line_number = 1;
            int zero_sigmas = 0, first_zero_sigma = 0;
            bool group_allowed = false;
            Record r;
            while (lkrn_runtime::read_record(unit, line) == 0) {
                ++line_number;
                if (comment(line) || lkrn_text::trim(line).empty())
                    continue;
                if (!read_record(line, nvk > 0, tags, r)) {
                    // Observations before the line stay; the user learns where it ended.
                    lkrn_front_end::Write_Message(
                        " => WARNING: line " + lkrn_runtime::int_text(line_number) + " of " + name +
                        " cannot be read: the rest of the file is ignored");
                    break;
                }
                // m has to be 0 as well: 0 0 0 with a vector number is a satellite of the origin
                // and is kept as an observation.
                if (r.h == 0 && r.k == 0 && r.l == 0 && r.m == 0) {
                    warn_lines_after_end(unit, line_number, name);
                    break;
                }
                check_observation(r, line_number, name, unit, zero_sigmas, first_zero_sigma);
                // The packed code holds indices of -128..127: one beyond them spilt into its
                // neighbour's bits.
                for (int h : {r.h, r.k, r.l})
                    if (h < -128 || h > 127) {
                        lkrn_runtime::close_unit(unit);
                        stop(" => Index " + lkrn_runtime::int_text(h) +
                             " outside -128..127 in line " + lkrn_runtime::int_text(line_number) +
                             " of the intensity file: " + name);
                    }
                // The limit is applied after the checks above, so a bad sigma or index stops the
                // run even on a line that would be dropped here. A dropped line uses no row.
                if (r.d < dlim)
                    continue;
                ++w;
                // With MaxREFLX = 1000 the third observation goes to row 998. The lower bound of 1
                // keeps a surplus of lines inside the arrays, where they overwrite row 1 until the
                // capacity test after the loop ends the run.
                const int e1 = std::max(maxr - w + 1, 1);
                const auto e = static_cast<std::size_t>(e1 - 1);
                const float sigma = r.sF2 < 1.0E-8f ? 2.0f : r.sF2;
                ra.IREFS(e, ps) = lkrn_packed_hkl::Pack_Hkl(r.h, r.k, r.l, 1, phase);
                ra.IHKL(e, ps) = nvk > 0 ? r.m : 0;
                ra.FOBS(e, ps) = r.F2;
                ra.SIGM(e, ps) = sigma;
                ra.HALFG(e, ps) = r.c3;
                ra.HALFL(e, ps) = r.d;
                // stl is sin(theta)/lambda and the column below is 1 / sin^2(theta): d = 2 and
                // lambda = 1 give 0.25 and 16. A zero d or lambda stores 0 instead of dividing by
                // it.
                const float stl = r.d > 0.0f ? 0.5f / r.d : 0.0f;
                ra.REFS(e, 3, ps) = stl;
                ra.REFS(e, 2, ps) =
                    r.lambda != 0.0f ? 4.0f * r.d * r.d / (r.lambda * r.lambda) : 0.0f;
                ra.REFS(e, 4, ps) = r.lambda;
                ra.ALFI(e, ps) = r.c5;
                ra.BETI(e, ps) = r.c6;
                ra.SL_I(e, ps) = r.c8;
                ra.DL_I(e, ps) = r.c9;
                ra.Code_ph(e, ps) = static_cast<std::int8_t>(tags ? static_cast<int>(r.tag) : 1);
                // The number of the file is kept with each observation, so its set can be told
                // later.
                pa.IWW(e, ps) = i;
                // ICOD is 1 for a normal observation, 0 for an excluded one and -1 for a magnetic
                // one that the group forbids. The intensity passes take its absolute value as the
                // scale number, so -1 still uses scale 1.
                ra.ICOD(e, ps) = 1;
                if (forbidden_test &&
                    lkrn_reflections_utilities::hkl_absenti({r.h, r.k, r.l}, sym.SpG)) {
                    if (magnetic) {
                        ra.ICOD(e, ps) = -1;
                    } else {
                        ra.ICOD(e, ps) = 0;
                        listing("(a,3i4,a,f12.2,a,f12.2,a,i2,a)",
                                {" -> Reflection: (", r.h, r.k, r.l, ") with intensity:", r.F2, "(",
                                 sigma, ")  of set ", i, " is forbidden (excluded)"});
                    }
                }
                // Without a spectrum model no band is given (both ends 0):
                // monochromatic data keep every wavelength.
                if (band && (r.lambda < lmin || r.lambda > lmax)) {
                    // This comes after the test for absences, so a wavelength outside the band
                    // excludes a magnetic reflection marked -1 as well.
                    ra.ICOD(e, ps) = 0;
                    listing("(a,3i4,a,f12.2,a,f12.2,a,i2,a)",
                            {" -> Reflection: (", r.h, r.k, r.l, ") with intensity:", r.F2, "(",
                             sigma, ")  of set ", i, " is excluded"});
                    listing("(a,f8.5)", {"    because it is outside then considered wavelength "
                                         "range. Observed Lambda =",
                                         r.lambda});
                }
                // A spot listed by its nodal indices, which the group forbids, is still seen
                // through its allowed harmonics (the rows before it, F^2 < 0).
                group_allowed = group_allowed || ra.ICOD(e, ps) != 0;
                // The state is copied before the reset because the closing row still needs it.
                // Rows with F2 of -1 (allowed), -1 and 500 (forbidden) form one group, and the 500
                // is counted since its first member is allowed.
                const bool allowed = group_allowed;
                if (r.F2 >= 0.0f)
                    group_allowed = false;
                if (r.F2 >= 0.0f && r.F2 >= rmub * sigma && allowed) {
                    // F2 = 500 with sigma = 10 adds 50^2 = 2500 to SumF2w. The whole group counts
                    // as fundamental or satellite by the vector number of its closing row.
                    const float q = r.F2 / sigma;
                    auto &part = ra.IHKL(e, ps) == 0 ? F.Fund : F.Sat;
                    for (auto *s : {&F.All, &part}) {
                        s->SumF2 += r.F2;
                        s->SumF2w += q * q;
                        s->Nobs += 1;
                    }
                    sum_var += sigma * sigma;
                }
            }
            lkrn_runtime::close_unit(unit);
            // The warning is given once per file, with the count and the first line, instead of
            // once per observation.
            if (zero_sigmas > 0)
                lkrn_front_end::Write_Message(
                    " => WARNING: " + lkrn_runtime::int_text(zero_sigmas) +
                    " observations of the intensity file " + name +
                    " have zero sigma (the first on line " +
                    lkrn_runtime::int_text(first_zero_sigma) + "): their sigma is taken as 2");
        }
    }

    // Capacity.
    if (o + w > maxr) {
        // The generated reflections of earlier phases share the arrays from the other end, so both
        // counts together have to fit into MaxREFLX.
        listing("(a,i4)", {" -> Too many reflections!!! More than :", maxr});
        lkrn_front_end::Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
        stop(" Too many reflections ");
    }
    // 5.
    if (w < 1) {
        // w includes the rows of earlier phases, so a later phase without observations of its own
        // does not end the run here.
        lkrn_front_end::Write_Message(
            " No reflection read: Probably the format given in the INT file is wrong");
        stop(" Zero reflections!! ");
    }
    // The phase's one wavelength (anomalous scattering, extinction of the
    // twinned step): the mean of the pattern's observations, the wavelength
    // itself for monochromatic data.
    double lambda_sum = 0.0;
    // The sum runs over the rows from 1 to w, excluded ones among them, and not from w0. A later
    // phase, which owns no rows, thus still gets a wavelength.
    for (int j = 1; j <= w; ++j)
        lambda_sum += ra.REFS(static_cast<std::size_t>(std::max(maxr - j + 1, 1) - 1), 4, ps);
    t::Lambda_Int[ps](phase) = static_cast<float>(lambda_sum / w);
    // 6.
    lt::Laue_Files_Read[ps] = true;
    // Both counts are set after the capacity test, and the next phase's starting row is built from
    // them.
    const int nref = w - w0;
    t::Nref_Int[ps](phase) = nref;
    F.Nref_Read = nref;
    // Square roots, from the highest entry down.
    bool group_allowed = false;
    // The group rule of the reading loop is repeated here and has to stay the same, or SumF would
    // cover other observations than SumF2 and Nobs.
    for (int j = w0 + 1; j <= w; ++j) {
        const auto e = static_cast<std::size_t>(std::max(maxr - j + 1, 1) - 1);
        group_allowed = group_allowed || ra.ICOD(e, ps) != 0;
        const bool allowed = group_allowed;
        if (ra.FOBS(e, ps) >= 0.0f)
            group_allowed = false;
        if (ra.FOBS(e, ps) >= 0.0f && ra.FOBS(e, ps) >= ra.SIGM(e, ps) * rmub && allowed) {
            const float f = std::sqrt(std::max(ra.FOBS(e, ps), 0.0f));
            F.All.SumF += f;
            (ra.IHKL(e, ps) == 0 ? F.Fund : F.Sat).SumF += f;
        }
    }
    // The mean variance; nothing above the threshold leaves nothing to average.
    float mean = 1.0f;
    // Sigmas of 2 and 4 give (4 + 16) / 2 = 10. The value 1 for an empty selection avoids a
    // division by zero, and the warning is left out for a phase that has no rows at all.
    if (F.All.Nobs > 0) {
        mean = sum_var / static_cast<float>(F.All.Nobs);
    } else if (nref > 0) {
        lkrn_front_end::Write_Message(" => WARNING: no observation of phase " +
                                      lkrn_runtime::int_text(phase) +
                                      " passes the threshold: mean variance taken as 1");
    }
    F.All.SumSig2 = sum_var;
    F.Mean_Variance = mean;
    t::Mean_Variance[ps](phase) = mean;
    if (t::Iwg[ps] == 1) {
        F.All.SumF2w /= mean;
        if (nvk > 0) {
            F.Fund.SumF2w /= mean;
            F.Sat.SumF2w /= mean;
        }
    }
    // Report.
    listing("(a,f4.1,a)", {" -> Reflections included only when F2>", rmub, "* sF2"});
    listing("(a,i6,a,i10)",
            {" -> Nobserv (I>n*sigma): ", F.All.Nobs, " -> Total Number of reflections: ", nref});
    listing("(a,f12.1,a,f12.1,a,f12.1)",
            {" -> SumF:", F.All.SumF, " SumF2:", F.All.SumF2, " SumF2w:", F.All.SumF2w});
    listing("");
    listing(" => Weighting Scheme:");
    if (t::Iwg[ps] == 1) {
        listing(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
        listing("(a,f12.1)", {"    Mean Variance for unit Weighting:", mean});
    } else if (t::Iwg[ps] == 2) {
        listing(" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.04*GcalH)");
    } else {
        listing(" => Conventional weight: w(H)=1.0/Variance(GobsH)");
    }
    listing("");
}

} // namespace lkrn_laue_data
