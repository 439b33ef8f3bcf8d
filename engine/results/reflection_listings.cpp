/*
 * Writes the reflection table of one phase in one pattern and, from the same pass, the Fourier,
 * hkl, profile-matching and saved-list records. Reflection_Listing drives the pass: it takes each
 * packed reflection of the phase that lies in range, gathers its indices and shape values in a
 * Columns and its intensities in a Reflection_Values, and hands both to the record writers. The
 * table layout is chosen once per call as a Variant, whose format line and value order must agree.
 * Integrated_Records and Grouped_List collect reflections during the loop and are written after
 * it. For a profile-matching phase Open_Phase_Hkl_File must have opened the phase's file
 * beforehand, since the pass writes to it and closes it at the end.
 */
#include "engine/results/reflection_listings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "engine/data_files/merge_equivalents.h"
#include "engine/front_end/front_end.h"
#include "engine/model/end_of_run_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/peak_shape.h"
#include "engine/reflections/grouped_reflections.h"
#include "engine/results/micro_analysis.h"
#include "engine/results/pattern_side_files.h"
#include "engine/results/reflection_intensities.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_reflection_listings {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace wa = lkrn_work_arrays;
namespace ri = lkrn_reflection_intensities;
namespace rt = lkrn_runtime;
using std::size_t;

// Output goes by unit number, so a unit must be connected before its writer runs. Of these, the
// code here opens Phase_Hkl_Unit through Open_Phase_Hkl_File and closes it in Reflection_Listing.
constexpr int Listing = 7, Fou_Unit = 9, Hkl_Unit = 10, Sav_Unit = 11, Phase_Hkl_Unit = 16;

// Tables are counted from 1 in the arguments and from 0 in storage. The argument must be at least
// 1: a 0 would become -1 and wrap to the largest size_t.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
using lkrn_model_slots::Phase_Slot;
const auto &phase_table = t::Phase_Param_Table;
// The first n characters of a text, blank-padded.
std::string first_chars(const std::string &s, std::size_t n) {
    return lkrn_text::fit(s, n);
}
using lkrn_text::trimmed;
// Reflections of all phases share one list per pattern, so its length is the sum over the phases
// and not the count of a single one.
int pattern_reflections(int p) {
    int n = 0;
    for (int ph = 1; ph <= std::clamp(t::Nph, 0, t::Max_Phases); ++ph)
        n += lkrn_reflection_tables::phase_in_pattern(ph, p).NREF_PH;
    // The sum is held to the rows the array really has, and an array that is not allocated gives
    // 0, so a loop up to this count never indexes past the storage.
    const auto &ra = wa::Reflection_Arrays;
    const int rows = ra.IREFS.allocated() ? static_cast<int>(ra.IREFS.extent(0)) : 0;
    return std::clamp(n, 0, rows);
}
// True for jobs -1, 0, 1 and 4. The sign matters for the last one: -4 fails both tests and counts
// as a job without observed intensities.
bool observed_job(int p) {
    const int job = t::Job[ix(p)];
    return std::abs(job) < 2 || job == 4;
}

// Columns of one reflection besides its intensities.
struct Columns {
    // All columns start at 0 because shape_columns fills just those the profile function has; HwR
    // and etaR, for instance, stay 0 unless Npr is 11. H1 to H3 are the indices as floats with the
    // propagation vector added, while h, k and l stay the integer ones.
    int h = 0, k = 0, l = 0, code = 0, ivk = 0, mult = 0, icod = 0;
    float H1 = 0, H2 = 0, H3 = 0;
    float Hw = 0, HwG = 0, HwL = 0, HwR = 0, eta = 0, etaR = 0;
    float A = 0, B = 0, phi = 0, tof_alpha = 0, tof_beta = 0;
};

// The table header and line of the listing's variant.
struct Variant {
    // The number selects the value list in write_table_line and the intensity fields in
    // table_line_format. A new or changed variant therefore has to be kept in step in those two
    // places as well as in its format line.
    int number = 0; // 1 .. 12
    const char *header[3] = {nullptr, nullptr, nullptr};
    const char *line = nullptr;
};

// The profile function picks the family of tables first. Within a family the test for propagation
// vectors comes before the magnetic one, so a phase with Jbt 10 and vectors gets the vector table,
// which has no Imag column. As an example, Npr 7 with Nvk 0 and Jbt 1 gives variant 6 for time of
// flight and variant 5 otherwise.
Variant variant_of(int npr, int nvk, int jbt, bool tof) {
    const bool mag = std::abs(jbt) == 10;
    if (npr == 7 || npr == 9 || npr == 10 || npr == 13) {
        const char *h1[3] = {"   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF",
                             "      Icalc       Iobs      Sigma     HwG       HwL       ETA  ",
                             "     H1        H2        H3        d-hkl     CORR"};
        const char *h3[3] = {"   No.  Code     H   K   L  Mult     Hw     2theta/TOF",
                             "      Icalc       Imag       Iobs      Sigma     HwG       HwL     ",
                             " ETA        d-hkl    CORR"};
        if (nvk != 0) {
            Variant v{tof ? 1 : 2, {h1[0], h1[1], h1[2]}, nullptr};
            // The two lines carry the same values in the same order and differ in field widths
            // alone: time-of-flight widths are large numbers and get three decimals, the others
            // get six.
            v.line = tof ? "(1x,i6,i4,3x,3i4,i5,i6,f8.3,f12.3,2f11.1,f11.3,3f8.3,3f8.4,f10.6,f14.6)"
                         : "(1x,i6,i4,3x,3i4,i5,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,3f10.4,f10.6,"
                           "f14.6)";
            return v;
        }
        if (mag) {
            Variant v{tof ? 3 : 4, {h3[0], h3[1], h3[2]}, nullptr};
            v.line = tof ? "(1x,i6,i4,3x,3i4,i6,f10.3,f12.3,3f11.1,f11.3,3f8.3,f10.6,f14.6)"
                         : "(1x,i6,i4,3x,3i4,i6,f10.6,f12.3,3f11.1,f11.3,4f10.6,f14.6)";
            return v;
        }
        if (!tof)
            return {5,
                    {"   No.  Code     H   K   L  Mult     Hw         2theta",
                     "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl     "
                     "   CORR",
                     nullptr},
                    "(1x,i6,i4,3x,3i4,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,f10.6,f14.6)"};
        return {6,
                {"   No.  Code     H   K   L  Mult     Hw     2theta/TOF",
                 "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  "
                 "TOF_beta     CORR",
                 nullptr},
                "(1x,i6,i4,3x,3i4,i6,f10.3,f12.3,2f11.1,f11.3,3f8.3,3f10.6)"};
    }
    if (npr == 11) {
        if (nvk != 0)
            return {7,
                    {"   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF",
                     "      Icalc       Iobs      Sigma    HwL     HwR     ETAL",
                     "     ETAR     H1      H2      H3      d-hkl     CORR"},
                    "(1x,i6,i4,3x,3i4,i5,i6,f8.4,f12.3,2f11.1,f11.3,4f8.4,3f8.4,f10.6,f14.6)"};
        if (mag)
            return {8,
                    {"   No.  Code     H   K   L  Mult    Hw    2theta/TOF",
                     "      Icalc       Imag       Iobs      Sigma    HwL     HwR     ",
                     "ETAL     ETAR      d-hkl     CORR"},
                    "(1x,i6,i4,3x,3i4,i6,f8.3,f12.3,3f11.1,f11.3,4f8.3,f10.6,f14.6)"};
        return {9,
                {"   No.  Code     H   K   L  Mult    Hw    2theta/TOF",
                 "      Icalc       Iobs      Sigma    HwL     HwR     ETAL",
                 "    ETAR       d-hkl     CORR"},
                "(1x,i6,i4,3x,3i4,i6,f8.3,f12.3,2f11.1,f11.3,4f8.3,f10.6,f14.6)"};
    }
    if (nvk != 0)
        return {10,
                {"   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    ",
                 "2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      d-hkl     "
                 "CORR",
                 nullptr},
                "(1x,i6,i4,3x,3i4,i5,i6,2f10.6,f12.3,2f11.1,f11.3,3f8.4,f10.6,f14.6)"};
    if (mag)
        return {11,
                {"   No.  Code     H   K   L  Mult      Hw      ETA/M    ",
                 "2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR",
                 nullptr},
                "(1x,i6,i4,3x,3i4,i6,2f10.6,f12.3,3f11.1,f11.3,f10.6,f14.6)"};
    return {12,
            {"   No.  Code     H   K   L  Mult      Hw      ETA/M    ",
             "2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR",
             nullptr},
            "(1x,i6,i4,3x,3i4,i6,2f10.6,f12.3,2f11.1,f11.3,f16.4,f10.6,f14.6)"};
}

// The pieces are joined without separators into one record, so the blanks at their ends are part
// of the column alignment. Unused pieces are null and are skipped.
void write_header(const Variant &v) {
    std::string text;
    for (const char *h : v.header)
        if (h != nullptr)
            text += h;
    rt::write_unit(Listing, "(/,a,/)", {text});
}

// The line format of the variant with its intensity fields (Icalc, Imag, Iobs, Sigma, and
// F squared of T12) widened where a value would fill or overflow its field: intensities of
// summed counts (10^7 and more) ran into each other and were asterisks.
std::string table_line_format(const Variant &v, const ri::Reflection_Values &r) {
    // The widening works by text replacement on the variant's line. It depends on the intensity
    // fields being spelled exactly as in the fixed text below; a line spelled otherwise would pass
    // through unchanged, with its narrow fields.
    std::string f = v.line;
    // These are the variants whose line has three f11.1 fields, Icalc, Imag and Iobs, in front of
    // sigma. The others have two, and replacing the wrong number of fields would shift the values
    // that follow.
    const bool mag = v.number == 3 || v.number == 4 || v.number == 8 || v.number == 11;
    const std::string fixed = mag ? "3f11.1,f11.3" : "2f11.1,f11.3";
    std::string wide = rt::spaced_f_edit(11, 1, r.Icalc) + ",";
    if (mag)
        wide += rt::spaced_f_edit(11, 1, r.Imag) + ",";
    wide += rt::spaced_f_edit(11, 1, r.Iobs) + "," + rt::spaced_f_edit(11, 3, r.sigma_I);
    if (const std::size_t at = f.find(fixed); at != std::string::npos)
        f.replace(at, fixed.size(), wide);
    // Only this variant prints F squared. The search includes both commas to hit the whole field,
    // and the offset of 1 with a length of 5 replaces f16.4 while leaving the commas in place.
    if (v.number == 12)
        if (const std::size_t at = f.find(",f16.4,"); at != std::string::npos)
            f.replace(at + 1, 5, rt::spaced_f_edit(16, 4, r.F2));
    return f;
}

// The values are added in the order of the edit descriptors in the variant's line, after the five
// that start every row. Adding, dropping or moving one here needs the same change in variant_of,
// or the later values land in the wrong fields.
void write_table_line(const Variant &v, int no, const Columns &c, const ri::Reflection_Values &r) {
    rt::OutList o{no, c.code, c.h, c.k, c.l};
    switch (v.number) {
    case 1:
    case 2:
        o.add(c.ivk).add(c.mult).add(c.Hw).add(r.x).add(r.Icalc).add(r.Iobs).add(r.sigma_I);
        o.add(c.HwG).add(c.HwL).add(c.eta).add(c.H1).add(c.H2).add(c.H3).add(r.d).add(r.C);
        break;
    case 3:
    case 4:
        o.add(c.mult).add(c.Hw).add(r.x).add(r.Icalc).add(r.Imag).add(r.Iobs).add(r.sigma_I);
        o.add(c.HwG).add(c.HwL).add(c.eta).add(r.d).add(r.C);
        break;
    case 5:
        o.add(c.mult).add(c.Hw).add(r.x).add(r.Icalc).add(r.Iobs).add(r.sigma_I);
        // The last column is the product of C and L here, where the other variants with this
        // column print C alone.
        o.add(c.HwG).add(c.HwL).add(c.eta).add(r.d).add(r.C * r.L);
        break;
    case 6:
        o.add(c.mult).add(c.Hw).add(r.x).add(r.Icalc).add(r.Iobs).add(r.sigma_I);
        o.add(c.HwG).add(c.HwL).add(c.eta).add(r.d).add(c.tof_alpha).add(c.tof_beta);
        break;
    case 7:
        o.add(c.ivk).add(c.mult).add(c.Hw).add(r.x).add(r.Icalc).add(r.Iobs).add(r.sigma_I);
        o.add(c.HwL).add(c.HwR).add(c.eta).add(c.etaR).add(c.H1).add(c.H2).add(c.H3).add(r.d);
        o.add(r.C);
        break;
    case 8:
        o.add(c.mult).add(c.Hw).add(r.x).add(r.Icalc).add(r.Imag).add(r.Iobs).add(r.sigma_I);
        o.add(c.HwL).add(c.HwR).add(c.eta).add(c.etaR).add(r.d).add(r.C);
        break;
    case 9:
        o.add(c.mult).add(c.Hw).add(r.x).add(r.Icalc).add(r.Iobs).add(r.sigma_I);
        o.add(c.HwL).add(c.HwR).add(c.eta).add(c.etaR).add(r.d).add(r.C);
        break;
    case 10:
        o.add(c.ivk).add(c.mult).add(c.Hw).add(c.eta).add(r.x).add(r.Icalc).add(r.Iobs);
        o.add(r.sigma_I).add(c.H1).add(c.H2).add(c.H3).add(r.d).add(r.C);
        break;
    case 11:
        o.add(c.mult).add(c.Hw).add(c.eta).add(r.x).add(r.Icalc).add(r.Imag).add(r.Iobs);
        o.add(r.sigma_I).add(r.d).add(r.C);
        break;
    // This is variant 12, the plain table for the remaining profile functions, and the only one
    // with F2 in it.
    default:
        o.add(c.mult).add(c.Hw).add(c.eta).add(r.x).add(r.Icalc).add(r.Iobs).add(r.sigma_I);
        o.add(r.F2).add(r.d).add(r.C);
        break;
    }
    rt::write_unit(Listing, table_line_format(v, r), o);
}

// The shape columns of the table by the phase's profile function.
void shape_columns(int p, int ph, size_t kk, const ri::Reflection_Values &r, Columns &c) {
    // Reads r.x and r.H, so it has to run after the range test has filled them. For Npr 6 it also
    // changes the shared peak state, and the caller runs it before Reflection_Intensity.
    const auto &ra = wa::Reflection_Arrays;
    const size_t qq = ix(p);
    const int npr = t::Phase_Pattern[ix(ph)][qq].Npr;
    const float s17 = phase_table.value(ph, Phase_Slot::Eta, p),
                s15 = phase_table.value(ph, Phase_Slot::X, p),
                s16 = phase_table.value(ph, Phase_Slot::Y, p);
    c.Hw = r.H;
    switch (npr) {
    case 5:
    case 12:
        // The mixing parameter varies linearly with the position: an Eta of 0.3 and an X of 0.002
        // give 0.4 at x = 50.
        c.eta = s17 + s15 * r.x;
        break;
    case 11:
        c.eta = s17 + s15 * r.x;
        c.etaR = phase_table.value(ph, Phase_Slot::Eta_Right, p) +
                 phase_table.value(ph, Phase_Slot::X_Right, p) * r.x;
        // In the split shape r.H is the left width and HALFL holds the right one. The Hw column
        // shows their mean, so 0.10 and 0.14 give 0.12, and replaces the value set before the
        // switch.
        c.HwL = r.H;
        c.HwR = ra.HALFL(kk, qq);
        c.Hw = 0.5f * (r.H + ra.HALFL(kk, qq));
        break;
    case 6:
        // The two position terms are scaled so that both weights are 1 at x = 100, where eta is
        // simply the sum of the three parameters. The position is a divisor and must not be zero.
        c.eta = s17 + 100.0f * s15 / r.x + 10000.0f * s16 / (r.x * r.x);
        // The normalisation call receives the pattern alone, so the phase and the shape value have
        // to be in the shared state before it runs.
        lkrn_peak_shape::Current_Peak.IPH = ph;
        lkrn_peak_shape::shape_of(p, ph).SHAPE_PAR = c.eta;
        lkrn_peak_shape::Pearson_VII_Norm(p);
        break;
    case 7:
    case 9:
    case 10:
    case 13: // the Ikeda-Carpenter pulse has the widths and mixing of the other TOF shapes
        c.eta = ra.GAM(kk, qq);
        // With Uni 1 the stored Gaussian value is scaled and its root taken to get the width; a
        // stored 4 gives the root of 22.18, about 4.71. In other patterns the stored value is
        // already the width and is copied.
        c.HwG = t::Uni[qq] == 1 ? std::sqrt(5.5451775f * ra.HALFG(kk, qq)) : ra.HALFG(kk, qq);
        c.HwL = ra.HALFL(kk, qq);
        break;
    default:
        c.eta = s17;
        break;
    }
}

// The code in fou selects both the layout and the source of the numbers. Codes 1, 2 and 7 take
// Fcalc, Fobs and sigma_F as computed elsewhere; the others use the amplitude from A and B, its
// value divided by q, and a sigma from the relative error. A code with no case writes no record.
void write_fou_record(int fou, int jbt, const Columns &c, const ri::Reflection_Values &r) {
    float Fm = std::sqrt(c.A * c.A + c.B * c.B);
    float Fo = Fm / r.q, sig = r.sigma_rel * Fm;
    if (std::abs(jbt) == 2 || std::abs(jbt) == 3) {
        // For Jbt 2 and 3, of either sign, A and B are not used for the amplitudes: calculated and
        // observed are the same root of F2 over q, and no error is attached. The absolute value
        // keeps a negative F2 from giving a NaN.
        Fm = Fo = std::sqrt(std::fabs(r.F2 / r.q));
        sig = 0.0f;
    }
    // A reflection with both amplitude and error near zero gets a sigma of 1, so that it does not
    // count as exactly known. An Fo of 0.004 with sigma 0 is changed, an Fo of 5 with sigma 0 is
    // not.
    if (sig < 0.01f && Fo < 0.01f)
        sig = 1.0f;
    // This is sin(theta)/lambda, which equals 1/(2d): d = 2 gives 0.25. A d of zero gives 0
    // instead of a division by zero.
    const float stl = r.d != 0.0f ? 0.5f / r.d : 0.0f;
    // Its readers (the Fourier program, charge flipping) take the numbers by blanks: each
    // keeps a blank before it, an index of -100 or an F of 10000 as well.
    auto record = [&](int wi, int w, int d, std::initializer_list<float> values) {
        std::string s = rt::spaced_i(wi, c.h) + rt::spaced_i(wi, c.k) + rt::spaced_i(wi, c.l);
        for (const float v : values)
            s += rt::spaced_f(w, d, v);
        return s;
    };
    std::string text;
    switch (fou) {
    case 1:
        text = record(5, 10, 4, {r.Fcalc, c.phi, r.Fobs, r.sigma_F});
        break;
    case -1:
        text = record(5, 10, 4, {Fm, c.phi, Fo, sig});
        break;
    case 2:
    case 7:
        text = record(4, 8, 2, {r.Fobs, r.sigma_F});
        break;
    case -2:
        text = record(4, 8, 2, {Fo, sig});
        break;
    case 3:
    case -3:
        text = record(4, 12, 4, {c.A, c.B, Fo}) + rt::spaced_f(8, 5, stl);
        break;
    case 4:
    case -4:
        // The phase is held in radians and is turned into degrees for this layout alone; codes 1
        // and -1 write it in radians.
        text = record(4, 12, 4, {Fo, Fm, c.phi * 57.29578f});
        break;
    case 6:
        // Real and imaginary parts are rebuilt from the observed amplitude and the calculated
        // phase. Code -6 has the same layout but writes the calculated parts A and B.
        text = record(4, 12, 4, {Fo * std::cos(c.phi), Fo * std::sin(c.phi), sig});
        break;
    case -6:
        text = record(4, 12, 4, {c.A, c.B, sig});
        break;
    default:
        return;
    }
    rt::write_unit(Fou_Unit, "(a)", {text});
}

// The records of an Hkl 4 file, an integrated-intensity file that the refinement reads
// again by the format line it carries.
struct Integrated_Record {
    // The ivk member is stored for every reflection but written only when the phase has
    // propagation vectors.
    int h, k, l, ivk;
    float F2, sigma;
};
// Filled by write_hkl_record and emptied by file_headers at the start of a phase and by
// write_integrated_block at its end. The records wait here because the format line that precedes
// them depends on the largest value of the whole phase. Being shared, the list can serve one phase
// pass at a time.
std::vector<Integrated_Record> Integrated_Records;

void write_vectors(int unit, int ph, const char *fmt);

// The format line is the records' own, 2f14.4 where every F^2 and sigma fits it with a blank
// before it; wider ones (an F^2 of 10^9 of a profile-matching phase under a small scale was
// asterisks, and the next run's list ended there) widen both fields alike.
void write_integrated_block(int p, int ph) {
    const int nvk = t::Phase_Header[ix(ph)].Nvk;
    // The four decimals grow as the largest F^2 falls below 1 (a fixed scale of 1 on
    // normalised counts), so that the single-crystal run reads the figures back.
    float largest = 0.0f;
    // Infinities, NaN and the largest float fail the comparison, so a value without meaning cannot
    // set the decimals. The width loop below applies the same test for the same reason.
    for (const Integrated_Record &e : Integrated_Records)
        if (std::fabs(e.F2) < std::numeric_limits<float>::max())
            largest = std::max(largest, std::fabs(e.F2));
    const std::string d = rt::int_text(4 + rt::count_decimals(largest, 1.0f));
    // The width is the longest printed value plus one column for the blank, and never less than
    // 14. An F2 of 1073741824 with four decimals prints in 15 characters, so both fields become 16
    // wide and the edit text is 2f16.4.
    std::size_t w = 14;
    for (const Integrated_Record &e : Integrated_Records)
        for (const float v : {e.F2, e.sigma})
            if (std::fabs(v) < std::numeric_limits<float>::max())
                w = std::max(w, rt::write_fmt("(f0." + d + ")", {v}).size() + 1);
    const std::string f = "2f" + rt::int_text(static_cast<long long>(w)) + "." + d;
    const float lambda = t::Lambda[ix(p)][0];
    // Records with vectors carry the vector number as a fourth index, and the reader needs the
    // vectors themselves, so their count and components come before the records.
    if (nvk != 0) {
        rt::write_unit(Hkl_Unit, "(a)", {"(4i4," + f + ",i4,3f8.0)"});
        rt::write_unit(Hkl_Unit, "(f8.4,a)", {lambda, "   0   0"});
        rt::write_unit(Hkl_Unit, "(i4)", {nvk});
        write_vectors(Hkl_Unit, ph, "(i3,3f10.5)");
    } else {
        rt::write_unit(Hkl_Unit, "(a)", {"(3i4," + f + ",i4,3f8.4)"});
        rt::write_unit(Hkl_Unit, "(f8.4,a)", {lambda, "   0   0"});
    }
    // The fields must match the format line just written. The constant text at the end is four
    // columns wide and fills that line's i4 field.
    for (const Integrated_Record &e : Integrated_Records) {
        if (nvk == 0)
            rt::write_unit(Hkl_Unit, "(3i4," + f + ",a)", {e.h, e.k, e.l, e.F2, e.sigma, "   1"});
        else
            rt::write_unit(Hkl_Unit, "(4i4," + f + ",a)",
                           {e.h, e.k, e.l, e.ivk, e.F2, e.sigma, "   1"});
    }
    Integrated_Records.clear();
}

// With hkl 1 and a job that has observed intensities, reflections of every component are written
// and the function returns early. All other layouts go through the component test below.
void write_hkl_record(int p, int ph, const Columns &c, const ri::Reflection_Values &r) {
    const int hkl = t::Hkl[ix(p)];
    const int nvk = t::Phase_Header[ix(ph)].Nvk;
    const bool tof = t::Uni[ix(p)] == 1;
    const float S = phase_table.value(ph, Phase_Slot::Scale, p);
    // An intensity is F2 multiplied by L, S and C, so dividing its sigma by the same product gives
    // the sigma of F2: 50 over 2 * 5 * 1 is 5. A phase with scale zero gets 0 instead of an
    // infinite error.
    const float lsc = r.L * S * r.C;
    const float sig_f2 = lsc != 0.0f ? r.sigma_I / lsc : 0.0f;
    const float stl = r.d != 0.0f ? 0.5f / r.d : 0.0f;
    // Q is 2 pi over d, so d = 2 gives 3.1416. As with stl above, a zero d gives 0.
    const float Q = r.d != 0.0f ? 6.2831855f / r.d : 0.0f;
    // F2 can come out negative, and the root is then taken of its magnitude.
    const float F = std::sqrt(std::fabs(r.F2));
    if (hkl == 1 && observed_job(p)) {
        // The intensities keep a blank before them, widened where they would fill or
        // overflow 9 columns (summed counts of 10^6 were asterisks).
        const float diff = r.Iobs - r.Icalc;
        // The widened intensity fields close the parenthesis that the fixed part of the format
        // opens. The time-of-flight formats differ only in giving the width three decimals where
        // the others give six.
        if (nvk == 0) {
            const std::string in = rt::spaced_f_edit(9, 1, r.Iobs) + "," +
                                   rt::spaced_f_edit(9, 1, r.Icalc) + "," +
                                   rt::spaced_f_edit(9, 1, diff) + ")";
            rt::write_unit(
                Hkl_Unit, (tof ? "(i3,3i4,i6,f10.6,2f10.3," : "(i3,3i4,i6,f10.6,f10.3,f10.6,") + in,
                {c.code, c.h, c.k, c.l, c.mult, r.d, r.x, r.H, r.Iobs, r.Icalc, diff});
        } else {
            const std::string in =
                rt::spaced_f_edit(9, 2, r.Iobs) + "," + rt::spaced_f_edit(9, 2, r.Icalc) + ")";
            rt::write_unit(Hkl_Unit,
                           (tof ? "(i3,3f8.4,i8,f9.5,2f10.3," : "(i3,3f8.4,i8,f9.5,f10.3,f10.6,") +
                               in,
                           {c.ivk, c.H1, c.H2, c.H3, c.mult, r.d, r.x, r.H, r.Iobs, r.Icalc});
        }
        return;
    }
    // A second component would repeat the same indices, so from here on only component 1 is
    // written.
    if (c.code != 1)
        return;
    switch (hkl) {
    case 1:
        rt::write_unit(Hkl_Unit, "(3i4,i5,f13.2,f12.4,f12.4,2f10.6)",
                       {c.h, c.k, c.l, c.mult, r.Icalc, F, r.x, r.d, Q});
        break;
    case 2:
        rt::write_unit(Hkl_Unit, "(3i4,i8,f10.5,f10.4,f10.5,f12.3,f12.3)",
                       {c.h, c.k, c.l, c.mult, stl, r.x, r.H, r.F2, sig_f2});
        break;
    case -2:
        rt::write_unit(Hkl_Unit, "(3i4,f15.6,f15.4)", {c.h, c.k, c.l, r.H, r.F2});
        break;
    case 3:
    case -3:
        rt::write_unit(Hkl_Unit, "(3i4,i8,3f12.4,f16.4,i5)",
                       {c.h, c.k, c.l, c.mult, c.A, c.B, r.x, r.Icalc, c.icod});
        break;
    case 4:
        // Nothing is written yet; write_integrated_block does that after the last reflection of
        // the phase.
        Integrated_Records.push_back({c.h, c.k, c.l, c.ivk, r.F2, sig_f2});
        break;
    case 5:
        if (nvk == 0)
            rt::write_unit(Hkl_Unit, "(3i4,i5,f14.5,f14.4,2f14.6,f14.5)",
                           {c.h, c.k, c.l, c.mult, F, r.x, r.d, Q, r.F2});
        else
            rt::write_unit(Hkl_Unit, "(4i4,i5,f14.5,f14.4,2f14.5,f14.5)",
                           {c.h, c.k, c.l, c.ivk, c.mult, F, r.x, r.d, Q, r.F2});
        break;
    default:
        break;
    }
}

// Writes one numbered line per vector. The count is held within the table's size, and a zero or
// negative one writes nothing.
void write_vectors(int unit, int ph, const char *fmt) {
    const int nvk = std::clamp(t::Phase_Header[ix(ph)].Nvk, 0, t::Max_Kvectors);
    auto &kv = t::Kvec_Param_Table;
    for (int j = 1; j <= nvk; ++j)
        rt::write_unit(unit, fmt, {j, kv.value(ph, j, 1), kv.value(ph, j, 2), kv.value(ph, j, 3)});
}

// The phase headers of the .fou and .hkl files.
void file_headers(int p, int ph) {
    // Runs once per phase before its reflections, so the column titles here have to follow the
    // layouts of write_hkl_record for the same code. The title for code 1 depends on observed_job
    // just as its records do.
    const size_t q = ix(p);
    const auto &hd = t::Phase_Header[ix(ph)];
    const int fou = t::Fou[q], hkl = t::Hkl[q];
    if (fou != 0 && fou != 7 && lkrn_merge_equivalents::Fourier_Phase_Line_Wanted(Fou_Unit, fou))
        rt::write_unit(Fou_Unit, "(a,i3,1x,a30)", {" Phase no.: ", ph, first_chars(hd.Name, 30)});
    // Codes 0 and 10 get no header, and Reflection_Listing skips the reflection records for the
    // same two codes.
    if (hkl == 0 || hkl == 10)
        return;
    // This layout carries its title line alone, without the phase, cell and space-group lines of
    // the others.
    if (hkl == -2) {
        rt::write_unit(Hkl_Unit, "(a)", {">  h   k   l          Fwhm         F2 "});
        return;
    }
    rt::write_unit(Hkl_Unit, "(a,i3,1x,a15,1x,i6,a,i8,f8.2,a)",
                   {">Phase no.: ", ph, first_chars(hd.Name, 15),
                    lkrn_reflection_tables::phase_in_pattern(ph, p).NREF_PH,
                    " reflections, N&T: ", t::Numor[q], t::Sample_Temperature[q],
                    "    (The # of eff. reflections may be lower)"});
    const auto &cell = t::Phase_Cell[ix(ph)][q];
    rt::write_unit(Hkl_Unit, "(a,6f12.5)",
                   {"!  SPGR: " + trimmed(t::Phase_Symmetry[ix(ph)].Spg_Symbol) + ";  CELL: ",
                    cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
    switch (hkl) {
    case 1:
        rt::write_unit(
            Hkl_Unit, "(a)",
            {observed_job(p)
                 ? " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic"
                 : "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )"});
        break;
    case 2:
        rt::write_unit(Hkl_Unit, "(a)",
                       {"   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2"});
        break;
    case 3:
    case -3:
        rt::write_unit(
            Hkl_Unit, "(a)",
            {"   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code"});
        break;
    case 4:
        // The format line and the records follow the phase's pass (Write_Integrated_Block).
        Integrated_Records.clear();
        break;
    case 5:
        if (hd.Nvk != 0) {
            rt::write_unit(Hkl_Unit, "(a)",
                           {"   h   k   l ivk Mult     S.Factor        2T             D(A)        "
                            "Q(A-1)         F^2"});
            rt::write_unit(Hkl_Unit, "(a,i3)", {" Number of propagation vectors:", hd.Nvk});
            write_vectors(Hkl_Unit, ph, "(i3,2x,3f10.5)");
        } else {
            rt::write_unit(Hkl_Unit, "(a,f15.4)",
                           {"   h   k   l  Mult     S.Factor        2T             D(A)        "
                            "Q(A-1)         F^2    ATZ:",
                            hd.ATZ});
        }
        break;
    default:
        break;
    }
}

// A value that is not a number (a phase without scale divides by zero) is
// shown as a field of asterisks: no fixed-point field holds the largest float.
ri::Reflection_Values printable(const ri::Reflection_Values &r) {
    // A copy is changed, so the caller still has the raw values for the stores that feed later
    // calculations. Only the members listed below are replaced; the others, F2 and d among them,
    // pass through as they are.
    ri::Reflection_Values v = r;
    for (float *x : {&v.Icalc, &v.Iobs, &v.Fcalc, &v.Fobs, &v.sigma_I, &v.sigma_F, &v.sigma_rel,
                     &v.Imag, &v.I2, &v.sigma2, &v.K})
        if (!std::isfinite(*x))
            *x = std::numeric_limits<float>::max();
    return v;
}

} // namespace

// Only writes the title block to the listing; the table header comes from write_header with the
// first row that is printed.
void Write_Phase_Block_Header(int pattern, int phase) {
    const std::string dashes(110, '-');
    rt::write_unit(Listing, "(/,1x,a)", {dashes});
    rt::write_unit(Listing, "(2(a,i3),a,a30)",
                   {" Pattern#", pattern, " Phase No: ", phase,
                    " Phase name: ", first_chars(t::Phase_Header[ix(phase)].Name, 30)});
    rt::write_unit(Listing, "(1x,a)", {dashes});
}

// Opens the file that a profile-matching pass writes its records to and puts the phase's
// description at its head. The unit stays open on return; Reflection_Listing closes it.
void Open_Phase_Hkl_File(int pattern, int phase) {
    // The error flag and message are shared by the run, so they are cleared first; otherwise an
    // earlier failure would be taken for one of this open.
    g::Open_Error_Flag = false;
    g::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(10, pattern, phase);
    if (g::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(g::Open_Error_Message, 1);
    const size_t q = ix(pattern);
    const auto &hd = t::Phase_Header[ix(phase)];
    const auto &cell = t::Phase_Cell[ix(phase)][q];
    rt::write_unit(Phase_Hkl_Unit, "(2(a,i3),1x,a20,a,f9.6,a,6f10.4)",
                   {" Pattern#", pattern, " Phase No: ", phase, first_chars(hd.Name, 20),
                    " Lambda: ", t::Lambda[q][0], " CELL: ", cell[0], cell[1], cell[2], cell[3],
                    cell[4], cell[5]});
    rt::write_unit(Phase_Hkl_Unit, "(2i8,f8.2,3a)",
                   {lkrn_reflection_tables::phase_in_pattern(phase, pattern).NREF_PH, t::Numor[q],
                    t::Sample_Temperature[q],
                    "  SPGr: ", trimmed(t::Phase_Symmetry[ix(phase)].Spg_Symbol),
                    "  <-- The number of effective reflections may be lower"});
    // The vectors are listed only when the phase has them, in which case the records of
    // Reflection_Listing also carry a vector number after the indices.
    if (hd.Nvk != 0) {
        rt::write_unit(Phase_Hkl_Unit, "(a,i3)", {" Number of propagation vectors:", hd.Nvk});
        write_vectors(Phase_Hkl_Unit, phase, "(i3,2x,3f10.5)");
    }
}

namespace {
// The grouped files of the hand-over list.
void write_grouped(int phase, int pattern, const std::vector<Grouped_Reflection> &list) {
    // Used when no Grouped_Writer has been set. Only the reflection number, the observed value and
    // its sigma are passed on, in the order in which the pass met them.
    std::vector<lkrn_grouped_reflections::Grouped_Entry> entries;
    entries.reserve(list.size());
    for (const auto &e : list)
        entries.push_back({e.k, e.obs, e.sigma});
    lkrn_grouped_reflections::Write_Grouped_Reflections(entries, phase, pattern);
}
// The intensities that the next run reads (profile matching) and the saved list keep
// the figures of normalised counts: their three decimals grow as the pattern's counts
// fall below 1000, and the lower bounds, one unit of the last decimal, come down.
struct Record_Figures {
    // The defaults are the figures for ordinary counts: three decimals and a smallest written
    // value of 0.001.
    int decimals = 3;
    float unit = 0.001f, scale = 1.0f;
};
Record_Figures record_figures(int pattern) {
    Record_Figures f;
    // With n extra decimals both bounds shrink by a tenth n times. If n is 2, there are 5
    // decimals, the scale is 0.01 and the unit is 0.00001.
    const int n = rt::count_decimals(t::Ymax_Observed[ix(pattern)]);
    f.decimals += n;
    for (int i = 0; i < n; ++i)
        f.scale *= 0.1f;
    f.unit *= f.scale;
    return f;
}

} // namespace

// Within the loop the order counts: the range test fills the position and width, the shape columns
// use them, and the intensities follow before anything is written. Record files are written before
// the listing filter, so they do not depend on how much of the table is printed.
void Reflection_Listing(int pattern, int phase) {
    auto &ra = wa::Reflection_Arrays;
    const size_t q = ix(pattern);
    const auto &hd = t::Phase_Header[ix(phase)];
    const auto &pp = t::Phase_Pattern[ix(phase)][q];
    // An ioc of 0 suppresses the table and all that follows the filter in the loop: the resolution
    // rows, the micro-structural analysis and Store_Fobs. An ioc of 1 leaves out component 2, and
    // 2 or more lists both. The sums and the files are not affected.
    const int ioc = t::Ioc[q], fou = t::Fou[q], hkl = t::Hkl[q];
    const int jbt = hd.Jbt, nvk = hd.Nvk;
    const bool matching = std::abs(jbt) == 2;
    // Only profile-matching phases with Jvi 11 or 12, of either sign, collect a grouped list.
    const bool grouped = matching && (std::abs(hd.Jvi) == 11 || std::abs(hd.Jvi) == 12);
    const Variant variant = variant_of(pp.Npr, nvk, jbt, t::Uni[q] == 1);
    const float S = phase_table.value(phase, Phase_Slot::Scale, pattern);
    // Phases that are not profile matching keep the default figures, whatever the size of their
    // counts.
    const Record_Figures figures = matching ? record_figures(pattern) : Record_Figures{};

    file_headers(pattern, phase);
    Grouped_List.clear();
    ri::Phase_Sums sums;
    int no = 0;
    // One object serves the whole loop and is not reset, so a member that a reflection's calls
    // leave unset keeps the value of the reflection before it.
    ri::Reflection_Values r;
    // The loop runs over the list of the whole pattern, because the phase of an entry is known
    // only after its indices are unpacked.
    for (int k = 1; k <= pattern_reflections(pattern); ++k) {
        const size_t kk = ix(k);
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, q));
        // Only the phase's reflections that lie in the range.
        if (u.phase != phase)
            continue;
        if (!ri::Reflection_In_Range(pattern, k, r))
            continue;
        Columns c;
        c.h = u.h;
        c.k = u.k;
        c.l = u.l;
        c.code = u.component;
        c.ivk = ra.IHKL(kk, q);
        c.mult = ra.MLT(kk, q);
        c.icod = ra.ICOD(kk, q);
        c.A = ra.ASFA(kk, q);
        c.B = ra.BSFA(kk, q);
        c.phi = ra.PHASEN(kk, q);
        c.tof_alpha = ra.REFS(kk, 4, q);
        c.tof_beta = ra.REFS(kk, 5, q);
        c.H1 = static_cast<float>(u.h);
        c.H2 = static_cast<float>(u.k);
        c.H3 = static_cast<float>(u.l);
        // The vector number must be within the table before it is used as an index; a number of 0
        // leaves the indices as they are. Reflection (1, 0, 0) with a vector (0, 0, 0.5) gets H1
        // to H3 of 1, 0 and 0.5.
        if (nvk != 0 && c.ivk > 0 && c.ivk <= t::Max_Kvectors) {
            c.H1 += t::Kvec_Param_Table.value(phase, c.ivk, 1);
            c.H2 += t::Kvec_Param_Table.value(phase, c.ivk, 2);
            c.H3 += t::Kvec_Param_Table.value(phase, c.ivk, 3);
        }
        // Shape columns and intensities.
        shape_columns(pattern, phase, kk, r, c);
        // Also receives the phase sums, which Close_Phase uses after the loop. It runs for every
        // reflection in range, including those the listing filter drops later.
        ri::Reflection_Intensity(pattern, phase, k, r, sums);
        // The files and the table take this copy, while Store_Bsfa, Store_Fobs and the grouped
        // list work from the raw r.
        const ri::Reflection_Values shown = printable(r);
        // Reflection files.
        if (c.code == 1 && fou != 0)
            write_fou_record(fou, jbt, c, shown);
        if (hkl != 0 && hkl != 10)
            write_hkl_record(pattern, phase, c, shown);
        // Observed over the intensity factor.
        ri::Store_Bsfa(pattern, phase, k, r);
        // Profile-matching records.
        if (c.code == 1 && matching) {
            if (grouped) {
                // The same product as in write_hkl_record: it takes a sigma on the scale of the
                // intensity to the scale of F2.
                const float lsc = r.L * S * r.C;
                // The bounds of the grouped files come down with the counts' decimals.
                const float lo = 1.0e-4f * figures.scale;
                // The sigma has twice the bound of the value, 0.0002 against 0.0001 for ordinary
                // counts, so it is never zero even where the scale factor is.
                const float sig = std::max(lsc != 0.0f ? r.sigma_I / lsc : 0.0f, 2.0f * lo);
                // The positive bound matters below, where the root of this value becomes a
                // divisor.
                const float f2q = std::max(r.F2 / r.q, lo);
                Grouped_Reflection gr;
                gr.k = k;
                // The Jtyp test comes first and so overrides the choice by Jvi. The branches then
                // give an F2, an amplitude, an F2 times multiplicity, or an intensity.
                if (pp.Jtyp == -1) {
                    gr.obs = f2q;
                    gr.sigma = sig;
                } else if (hd.Jvi == -11) {
                    gr.obs = std::sqrt(f2q);
                    // The error of a root is the error of the square over twice the root: an F2 of
                    // 100 with sigma 4 becomes 10 with sigma 0.2.
                    gr.sigma = sig * 0.5f / gr.obs;
                } else if (std::abs(hd.Jvi) == 12) {
                    // Value and error are multiplied alike, so their ratio stays the same; an F2
                    // of 10 with multiplicity 8 is passed on as 80.
                    gr.obs = f2q * static_cast<float>(c.mult);
                    gr.sigma = sig * static_cast<float>(c.mult);
                } else {
                    // The intensity is used without the scale factor, so its sigma is taken
                    // directly from sigma_I and not from the converted one.
                    gr.obs = std::max(r.K / r.q, lo);
                    gr.sigma = std::max(r.sigma_I, 2.0f * lo);
                }
                Grouped_List.push_back(gr);
            }
            // The next run reads this file by blanks (Irf 2): an index of -100 ran into the one
            // before it.
            const int d = figures.decimals;
            // The bound of one unit in the last decimal keeps a weak or negative intensity from
            // being written as zero: with three decimals the smallest intensity is 0.001 and the
            // smallest sigma 0.002.
            const float i2 = std::max(shown.I2, figures.unit);
            const float s2 = std::max(shown.sigma2, 2.0f * figures.unit);
            std::string rec = rt::spaced_i(4, c.h) + rt::spaced_i(4, c.k) + rt::spaced_i(4, c.l);
            // The vector number is an extra column, so the number of values on a line depends on
            // whether the phase has vectors, and the reader has to know that.
            if (nvk != 0)
                rec += rt::spaced_i(4, c.ivk);
            rec += rt::spaced_i(5, c.mult) + rt::spaced_f(15, d, i2) + rt::spaced_f(15, d, s2) +
                   " " + rt::spaced_f(12, 4, r.x) + " " + rt::spaced_f(12, 4, r.H);
            rt::write_unit(Phase_Hkl_Unit, "(a)", {rec});
            const auto &range = lkrn_end_of_run_tables::Sav_Range[q];
            // A range with both limits zero stands for the whole pattern. Otherwise the limits
            // themselves are included.
            const bool whole = range[0] == 0.0f && range[1] == 0.0f;
            // Summed counts past 10^10 would be asterisks in the 14 columns.
            if (t::Rpa == 2 && (whole || (range[0] <= r.x && r.x <= range[1])))
                rt::write_unit(Sav_Unit, "(4i4,a,f12.4,f12.6)",
                               {c.h, c.k, c.l, c.mult,
                                rt::kept_f(std::max(shown.Iobs, figures.unit), 14, d, true), r.x,
                                r.d});
        }
        // The listing filter.
        if (ioc == 0 || (c.code == 2 && ioc < 2))
            continue;
        // The table, its header every 60 lines.
        ++no;
        // The counter holds printed rows and not list positions, so headers come before rows 1, 61
        // and 121 even when reflections are skipped. A phase with no printed row gets no header.
        if ((no - 1) % 60 == 0)
            write_header(variant);
        write_table_line(variant, no, c, shown);
        // The resolution-table row of a time-of-flight reflection.
        if (variant.number == 6) {
            // For Npr 10 the shift starts as the distance from the linear position: x = 10050 with
            // a coefficient of 5000 and d = 2 gives 50. For the other functions it starts at 0.
            float shift = pp.Npr == 10 ? r.x - t::Dtt1_Effective[q] * r.d : 0.0f;
            // Only the lowest bit of SPEC_REF is tested, so other bits may be set without effect.
            // The reflection's own code then selects the phase parameter to add, counted from slot
            // 2.
            if ((ra.SPEC_REF(kk, q) & 1) != 0)
                shift += phase_table.value(phase, 2 + c.icod, pattern);
            lkrn_pattern_side_files::Tof_Resolution_Row(pattern, r.d, ra.HALFG(kk, q), c.HwL,
                                                        c.tof_alpha, c.tof_beta, shift);
        }
        // The micro-structural analysis of the listed reflection.
        if (t::Res[q] != 0)
            lkrn_micro_analysis::Analyse_Reflection(pattern, phase, k, shown.Icalc, shown.Iobs);
        // F^2/q of the listed reflection.
        ri::Store_Fobs(pattern, phase, k, r);
    }
    // A record of eight blanks marks the end of this phase's list.
    if (hkl == 1)
        rt::write_unit(Hkl_Unit, "(a)", {std::string(8, ' ')});
    // This has to wait until the loop is over, since the width of the fields depends on every
    // record of the phase.
    if (hkl == 4)
        write_integrated_block(pattern, phase);
    ri::Close_Phase(pattern, phase, sums);
    if (matching) {
        // Each profile-matching phase writes through the same unit number, so it is released here
        // before the next phase opens its own file.
        rt::close_unit(Phase_Hkl_Unit);
        if (grouped) {
            // A writer that has been set replaces the default one entirely. It receives the list
            // even if it is empty, and the list stays filled until the next pass clears it.
            if (Grouped_Writer)
                Grouped_Writer(phase, pattern, Grouped_List);
            else
                write_grouped(phase, pattern, Grouped_List);
        }
    }
}

} // namespace lkrn_reflection_listings
