/*
 * Turns the data-set block of one pattern into table entries and prints it back in the same order.
 * Read_Pcr_Sxtal_Sets drives the input: the counts line, one record per file name, the VARY and
 * FIX lines, then the spectrum, absorption and detector numbers that the three model codes ask
 * for. Values and codewords land in the shared table Pattern_Globals, indexed by pattern and slot,
 * and apply_keywords changes codewords after they have been read. A failure is recorded by fail,
 * whose false is passed up, so reading stops at the first one. Write_Pcr_Sxtal_Sets has to keep
 * the reader's order.
 */
#include "engine/control_file/pcr_sxtal_sets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/control_file/pcr_vary_fix.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_sxtal_sets {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace rs = lkrn_results_state;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
namespace g = lkrn_run_globals;
using lkrn_pcr_lines::Read_Data_Line;

// Upper bound for Inc_Spect and for the m of flux_m. Read_Pcr_Sxtal_Sets refuses a larger count
// before read_spectrum indexes Hist_Wavelength with it, while apply_keywords cuts a larger VARY
// flux_m down to it.
constexpr int Max_Spectrum_Points = 260;
// Terms per direction: the horizontal terms sit in slots 17 to 28 and the vertical ones in 29 to
// 40, so abs_13 would run from the first group into the second.
constexpr int Max_Absorption_Terms = 12;

// Patterns and points are counted from 1, the arrays from 0. n must be at least 1: 0 would wrap
// round to the largest size_t.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// Returns false so that a reader can record the failure and leave in one statement. Callers that
// know which input line is at fault pass it on; the others leave 0.
bool fail(const std::string &text, int line = 0) {
    lkrn_pcr_lines::Set_Pcr_Failure(text, line);
    return false;
}

std::string pattern_text(const char *text, int n) {
    return rt::write_fmt("(a,i3)", {text, n});
}

// The next record of the file that is not a comment once left-adjusted, cut
// to 80 characters; false at the end of the file or on a read error.
bool next_name_record(std::string &record) {
    std::string line;
    while (lkrn_pcr_lines::Read_Raw_Line(line, false) == 0) {
        // The comment mark is looked for after left-adjusting, so an indented ! or # counts too. A
        // blank record is not a comment: it ends the search and comes back as an empty string with
        // true.
        record = lkrn_text::adjust_left(lkrn_text::fit(line, 80));
        if (record[0] == '!' || record[0] == '#')
            continue;
        record = lkrn_text::trim_right(record);
        if (lkrn_pcr_lines::Debug_Unit > 0)
            rt::write_record(lkrn_pcr_lines::Debug_Unit, record);
        return true;
    }
    return false;
}

// Values of the slots from..to of the pattern, six per line.
bool read_values(int n, int from, int to) {
    std::string line;
    // Six numbers are asked for on each line, and the bound on s + k drops what lies past to.
    // Slots 17 to 40 take four lines, 41 to 100 take ten and 1 to 12 take two.
    for (int s = from; s <= to; s += 6) {
        std::array<float, 6> v{};
        if (!Read_Data_Line(line, "ffffff", {std::span<float>(v)}))
            return false;
        for (int k = 0; k < 6 && s + k <= to; ++k)
            t::Pattern_Globals.value(n, s + k) = v[static_cast<std::size_t>(k)];
    }
    return true;
}

// Values of the slots of a run, then their codewords on the next line.
bool read_pair(int n, int from, int count) {
    // count must not exceed 6, the size of both buffers; the calls here pass 4 and 6. Nothing is
    // stored until both lines have been read, so a failure on the code line leaves the slots as
    // they were.
    std::array<float, 6> v{}, c{};
    const std::string templ(static_cast<std::size_t>(count), 'f');
    const auto sz = static_cast<std::size_t>(count);
    std::string line;
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), sz)}) ||
        !Read_Data_Line(line, templ, {std::span<float>(c.data(), sz)}))
        return false;
    for (int k = 0; k < count; ++k) {
        t::Pattern_Globals.value(n, from + k) = v[static_cast<std::size_t>(k)];
        t::Pattern_Globals.code(n, from + k) = c[static_cast<std::size_t>(k)];
    }
    return true;
}

// The number after a keyword of the line, 0 when there is none or it does
// not read.
int keyword_number(const std::string &line, std::string_view keyword) {
    // The first occurrence of the keyword counts. For "abs_5 flux_20" and the keyword "flux_" the
    // list read starts at "20" and gives 20. The number is not checked for range here, so the
    // callers test its sign and limit.
    const auto k = line.find(keyword);
    if (k == std::string::npos)
        return 0;
    int m = 0;
    if (rt::read_list(line.substr(k + keyword.size()), {m}) != 0)
        return 0;
    return m;
}

// Frees coefficients without disturbing codes already given: a code below 0.001 in size becomes 1,
// while one such as 21.0 read from the file stays.
void vary_codes(int n, int from, int to) {
    for (int s = from; s <= to; ++s) {
        float &c = t::Pattern_Globals.code(n, s);
        if (std::abs(c) < 0.001f)
            c = 1.0f;
    }
}

// Overwrites whatever is there, unlike vary_codes. An empty range, with from above to, changes
// nothing.
void set_codes(int n, int from, int to, float value) {
    for (int s = from; s <= to; ++s)
        t::Pattern_Globals.code(n, s) = value;
}

// Has to run after the coefficients are read, since read_pair stores codewords of its own; with
// six values it reaches slots 17 and 18, which abs_n also sets. VARY is handled before FIX, so
// where both touch a slot the zero of FIX stands.
bool apply_keywords(int n) {
    const auto &vf = t::Vary_Fix_Lines(n);
    // A count above the limit is refused, not cut down, because it would reach past slot 28 or 40
    // and change the codes of other coefficients.
    const auto abs_fits = [&](int m) {
        if (m <= Max_Absorption_Terms)
            return true;
        return fail(rt::write_fmt("(a,i3,a,i0,a,i0,a)",
                                  {" => Pattern#", n, ": abs_", m, " names more than the ",
                                   Max_Absorption_Terms, " absorption coefficients"}));
    };
    if (vf.vary) {
        const std::string &v = vf.vary_line;
        if (const int m = keyword_number(v, "eff_"); m > 0)
            vary_codes(n, 1, std::min(m, 11));
        // flux_8 reaches slots 41 to 48, and codes already set among them are kept.
        if (const int m = keyword_number(v, "flux_"); m > 0)
            vary_codes(n, 41, 40 + std::min(m, Max_Spectrum_Points));
        if (const int m = keyword_number(v, "abs_"); m > 0) {
            if (!abs_fits(m))
                return false;
            // abs_3 sets the codes of slots 17 to 19 and 29 to 31: one number serves the
            // horizontal and the vertical terms alike.
            set_codes(n, 17, 16 + m, 1.0f);
            set_codes(n, 29, 28 + m, 1.0f);
        }
        if (v.find("multiphase") != std::string::npos)
            t::Multiphase_Flag(n) = true;
    }
    if (vf.fix) {
        const std::string &f = vf.fix_line;
        // FIX works from term m upwards, where VARY works from the first term up to m. FIX flux_10
        // clears the codes from slot 50 to the end of the pattern's slots; an m outside 1 to 260
        // is ignored.
        if (const int m = keyword_number(f, "flux_"); m >= 1 && m <= Max_Spectrum_Points)
            set_codes(n, 40 + m, t::Pattern_Slots, 0.0f);
        if (const int m = keyword_number(f, "abs_"); m > 0) {
            if (!abs_fits(m))
                return false;
            // FIX abs_5 clears slots 21 to 28 and 33 to 40, that is terms 5 to 12 of both
            // directions, and leaves terms 1 to 4 alone.
            set_codes(n, 16 + m, 28, 0.0f);
            set_codes(n, 28 + m, 40, 0.0f);
        }
    }
    return true;
}

// Inc_Spect picks the form of the spectrum: 0 reads nothing, 1 reads polynomial coefficients with
// their limits, 2 the name of a histogram file, and from 3 on it is itself the number of points
// listed. The caller has already held it to 0 to 260.
bool read_spectrum(int n) {
    const std::size_t i = ix(n);
    const int inc = rs::Inc_Spect[i];
    std::string line;
    if (inc == 1) {
        if (!Read_Data_Line(line, "fff", {t::Lambda_min[i], t::Lambda_max[i], t::Lambda_norm[i]}))
            return false;
        return read_values(n, 41, 100);
    }
    if (inc == 2) {
        std::string record;
        while (true) {
            if (!next_name_record(record))
                return fail(pattern_text(" Error reading the name of Flux vs. wavelength "
                                         "histogram file of pattern ",
                                         n));
            const auto k = record.find("W_HISTOGRAM");
            if (k == std::string::npos)
                continue;
            // 11 is the length of W_HISTOGRAM; the name is whatever follows it. Records without
            // the word were passed over above, so a missing one is noticed at the end of the file.
            t::Flux_Histogram_File[i] = lkrn_text::trim(std::string_view(record).substr(k + 11));
            break;
        }
        const std::string &name = t::Flux_Histogram_File[i];
        if (!lkrn_pcr_lines::Named_File_There(name))
            return fail(pattern_text(
                (" The F(L) histogram file: " + name + " does not exist! -> Pattern#").c_str(), n));
        return true;
    }
    if (inc >= 3) {
        auto &w = rs::Hist_Wavelength[i];
        for (int k = 1; k <= inc; ++k)
            if (!Read_Data_Line(line, "fff",
                                {w[ix(k)], t::Pattern_Globals.value(n, Pattern_Slot::Laue_Flux + k),
                                 t::Pattern_Globals.code(n, Pattern_Slot::Laue_Flux + k)}))
                return false;
        // The limits are the first and the last wavelength listed. The points are not sorted here,
        // so they have to be listed in ascending order for these to be the minimum and the
        // maximum.
        t::Lambda_min[i] = w[0];
        t::Lambda_max[i] = w[ix(inc)];
    }
    return true;
}

// Six values from slot from, with its own format.
void write_values(int unit, const char *fmt, int n, int from, int count, bool codes = false) {
    rt::OutList items;
    // codes chooses the codewords of the same slots instead of the values, so a value line and its
    // code line come from two calls with the same range.
    for (int s = from; s < from + count; ++s)
        items.add(codes ? t::Pattern_Globals.code(n, s) : t::Pattern_Globals.value(n, s));
    lkrn_pcr_records::Write_Record(unit, fmt, items);
}

// A one-pattern file takes its data file from its code (or the user), but its Laue data come
// from the list of intensity files: when no data file of that name exists, the list's first
// file stands for it, so that the file written back in the pattern layout names one that does.
void name_data_file(const std::string &first) {
    auto &name = g::Run_File_Names[1];
    auto &ext = g::Data_File_Extension[0];
    const std::string base(lkrn_text::trim(name));
    // With no extension set, both .dat and .int are tried; with one set, that name alone. A file
    // that is found leaves both names untouched.
    if (ext.empty() ? rt::file_exists(base + ".dat") || rt::file_exists(base + ".int")
                    : rt::file_exists(base + std::string(lkrn_text::trim(ext))))
        return;
    const std::string file(lkrn_text::trim(first));
    // Divided at the point of the file's own name and kept whole, so that the two name it.
    const auto dot = rt::extension_point(file);
    // run1.hkl gives run1 and .hkl. Without an extension point substr takes the whole name and the
    // extension becomes empty.
    name = file.substr(0, dot);
    ext = dot == std::string::npos ? std::string() : file.substr(dot);
}

} // namespace

bool Read_Pcr_Sxtal_Sets(int n) {
    const std::size_t i = ix(n);
    std::string line;
    if (!Read_Data_Line(line, "iiiifff",
                        {t::Laue_Sets[i], rs::Inc_Spect[i], rs::Abs_Model[i], rs::Det_Eff[i],
                         t::Thmin[i], t::Thmax[i], t::SinTL_Step[i]}))
        return false;
    // The place of the counts line, handed to the checks below so that their messages point at it.
    const int at = su::FindFMT_State.line_number;
    // A step that is zero, negative or tiny becomes 0.01; it is not treated as an error.
    if (t::SinTL_Step[i] <= 1.0E-6f)
        t::SinTL_Step[i] = 0.01f;
    // The name loop needs a set to stop on, the spectrum table its points.
    if (t::Laue_Sets[i] <= 0)
        return fail(
            rt::write_fmt("(a,i3,a,i0,a)", {" => Pattern#", n, ": Laue_Sets = ", t::Laue_Sets[i],
                                            ", at least one data set is needed"}),
            at);
    // Each set names its file on a line of its own: a count beyond the bytes of the control file
    // is a damaged line, refused before the names are sized from it.
    const auto file = rt::unit_file(lkrn_pcr_lines::Pcr_Unit);
    const auto bytes = file ? rt::file_size(*file) : std::nullopt;
    // The size is optional: when the file or its size cannot be had, this test is left out and a
    // count that is too large is noticed when the names run out.
    if (bytes && static_cast<std::uintmax_t>(t::Laue_Sets[i]) > *bytes)
        return fail(
            rt::write_fmt("(a,i3,a,i0,a)", {" => Pattern#", n, ": Laue_Sets = ", t::Laue_Sets[i],
                                            ", more data sets than the control file has lines"}),
            at);
    if (rs::Inc_Spect[i] < 0 || rs::Inc_Spect[i] > Max_Spectrum_Points)
        return fail(rt::write_fmt("(a,i3,a,i0,a,i0)",
                                  {" => Pattern#", n, ": Inc_Spect = ", rs::Inc_Spect[i],
                                   " is outside 0..", Max_Spectrum_Points}),
                    at);
    // Sized once the count has passed its checks. Each pass of the loop fills its own element, so
    // the list keeps the order of the file.
    auto &names = t::Intensity_File_Names[i];
    names.assign(static_cast<std::size_t>(t::Laue_Sets[i]), std::string());
    for (auto &name : names) {
        if (!next_name_record(name))
            return fail(
                pattern_text(" Error reading the names of Laue reflections files of pattern ", n));
        if (!lkrn_pcr_lines::Named_File_There(name))
            return fail(pattern_text(
                (" The LAUE reflection file: " + name + " does not exist! -> Pattern#").c_str(),
                n));
    }
    // name_data_file changes single entries that belong to the run, not to a pattern, so it is
    // called for pattern 1 of the one-pattern layout alone.
    if (t::Single_Pattern_Layout && n == 1)
        name_data_file(names.front());
    lkrn_pcr_vary_fix::Read_Vary_Fix(n);
    // Cleared so that a pattern without a spectrum, or with a histogram file, does not keep limits
    // from an earlier read.
    t::Lambda_min[i] = t::Lambda_max[i] = 0.0f;
    if (!read_spectrum(n))
        return false;
    // Model 1 has four coefficients with codes in slots 13 to 16, then 24 polynomial terms in 17
    // to 40 whose codes are not in the file. Model 2 has six coefficients with codes in 13 to 18.
    // Other values read nothing.
    if (rs::Abs_Model[i] == 1) {
        if (!read_pair(n, 13, 4) || !read_values(n, 17, 40))
            return false;
    } else if (rs::Abs_Model[i] == 2) {
        if (!read_pair(n, 13, 6))
            return false;
    }
    if (rs::Det_Eff[i] == 1 && !read_values(n, 1, 12))
        return false;
    return apply_keywords(n);
}

// The headings begin with "!", the mark that next_name_record skips. That matters around the file
// names and the W_HISTOGRAM record, where other text would be taken for a name.
void Write_Pcr_Sxtal_Sets(int unit, int n) {
    const std::size_t i = ix(n);
    const int inc = rs::Inc_Spect[i], abs_model = rs::Abs_Model[i], det = rs::Det_Eff[i];
    // The test changes the wording of the headings; the line of numbers has the same form in both
    // cases.
    if (inc == 0 && abs_model == 0 && det == 0) {
        lkrn_pcr_records::Write_Text(
            unit, "!   Information about Monochromatic multiphasic single crystals");
        lkrn_pcr_records::Write_Text(
            unit, "! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   "
                  "SinTheta/L(max)    Delta(SinT/Lamb)");
    } else {
        lkrn_pcr_records::Write_Text(unit, "!   Information about Laue patterns");
        lkrn_pcr_records::Write_Text(
            unit, "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   "
                  "SinTheta/L(max)    Delta(SinT/Lamb)");
    }
    lkrn_pcr_records::Write_Record(
        unit, "(4i10,3f17.5)",
        {t::Laue_Sets[i], inc, abs_model, det, t::Thmin[i], t::Thmax[i], t::SinTL_Step[i]});
    lkrn_pcr_records::Write_Text(unit, "!   List of Intensity files:");
    for (const auto &name : t::Intensity_File_Names[i])
        lkrn_pcr_records::Write_Text(unit, "     " + std::string(lkrn_text::trim(name)));
    // The keyword lines go out as text because the codes of the polynomial and detector terms are
    // not printed as numbers. Reading these lines back sets those codes again.
    const auto &vf = t::Vary_Fix_Lines[i];
    if (vf.vary) {
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Text(unit, lkrn_text::trim(vf.vary_line));
    }
    if (vf.fix) {
        lkrn_pcr_records::Write_Text(unit, lkrn_text::trim(vf.fix_line));
        lkrn_pcr_records::Write_Text(unit, "!");
    }
    if (inc == 1) {
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Text(
            unit, "! Chebychev coefficients for modelling the incident spectrum (up "
                  "to 60 values) ");
        lkrn_pcr_records::Write_Text(unit,
                                     "! Codes are hidden, for refining use: VARY flux_n (max: VARY "
                                     "flux_60)");
        lkrn_pcr_records::Write_Text(unit, "!   Lambda_min     Lambda_max    Lambda_norm");
        lkrn_pcr_records::Write_Record(unit, "(3f15.5)",
                                       {t::Lambda_min[i], t::Lambda_max[i], t::Lambda_norm[i]});
        lkrn_pcr_records::Write_Text(unit, "!");
        // Ten lines of six, the form read_values expects, whatever number of coefficients is in
        // use.
        for (int s = 41; s <= 100; s += 6)
            write_values(unit, "(6f12.5)", n, s, 6);
    } else if (inc == 2) {
        lkrn_pcr_records::Write_Text(
            unit, "! The incident spectrum is fixed and stored in the file below");
        lkrn_pcr_records::Write_Text(
            unit, "W_HISTOGRAM  " + std::string(lkrn_text::trim(t::Flux_Histogram_File[i])));
        lkrn_pcr_records::Write_Text(unit, "!");
    } else if (inc != 0) {
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Text(
            unit, "! Histogram coefficients for interpolating the incident spectrum ");
        lkrn_pcr_records::Write_Text(unit, "!    Wavelength         Flux             Code");
        // The bound repeats the reader's limit, so the loop stays within 260 points even if inc
        // was changed after reading.
        for (int k = 1; k <= std::min(inc, Max_Spectrum_Points); ++k)
            lkrn_pcr_records::Write_Record(
                unit, "(2f15.5,f15.2)",
                {rs::Hist_Wavelength[i][ix(k)],
                 t::Pattern_Globals.value(n, Pattern_Slot::Laue_Flux + k),
                 t::Pattern_Globals.code(n, Pattern_Slot::Laue_Flux + k)});
    }
    if (abs_model == 1) {
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Text(unit,
                                     "! Coefficients for modelling the absorption correction");
        lkrn_pcr_records::Write_Text(unit, "! A, B, C, D coefficients (exponential) and codes");
        // Values and then codes of slots 13 to 16, the two lines that read_pair takes together.
        write_values(unit, "(4f12.5)", n, 13, 4);
        write_values(unit, "(4f12.2)", n, 13, 4, true);
        lkrn_pcr_records::Write_Text(
            unit, "! Absorption Chebychev coefficients for horizontal variable ");
        lkrn_pcr_records::Write_Text(unit,
                                     "! Codes are hidden, for refining use: VARY abs_n (max: VARY "
                                     "abs_12)");
        // Slots 17 to 28 here and 29 to 40 below; read_values takes the four lines as one run of
        // 24.
        write_values(unit, "(6f12.5)", n, 17, 6);
        write_values(unit, "(6f12.5)", n, 23, 6);
        lkrn_pcr_records::Write_Text(unit,
                                     "! Absorption Chebychev coefficients for vertical variable ");
        write_values(unit, "(6f12.5)", n, 29, 6);
        write_values(unit, "(6f12.5)", n, 35, 6);
        lkrn_pcr_records::Write_Text(unit, "!");
    } else if (abs_model == 2) {
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Text(unit,
                                     "! Absorption Coefficients for pseudo-spherical correction ");
        write_values(unit, "(6f12.5)", n, 13, 6);
        write_values(unit, "(6f12.2)", n, 13, 6, true);
    }
    if (det == 1) {
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Text(
            unit, "! Detector Efficiency correction coefficients ... (codes hidden, "
                  "use VARY eff_n)");
        // Job decides about the extra heading alone; the twelve values follow in either case.
        if (t::Job[i] == 0 || t::Job[i] == 2)
            lkrn_pcr_records::Write_Text(
                unit, "! The First coefficient is the synchrotron polarisation: rho ");
        write_values(unit, "(6f12.5)", n, 1, 6);
        write_values(unit, "(6f12.5)", n, 7, 6);
    }
}

} // namespace lkrn_pcr_sxtal_sets
