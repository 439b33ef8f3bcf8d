/*
 * Fills the engine tables from the control file's cycle, range, background, exclusion and
 * scattering factor lines, and writes those lines back from the same tables.
 * Check_Background_Limits has to run before Read_Pcr_Ranges, because it moves the sign of Nba into
 * Background_Sign and bounds the counts that the reading loops use as indices. Reading is
 * sequential: a line taken or skipped by mistake shifts everything after it, and the first failure
 * returns false with the values read so far left in the tables. Readers and writers branch on the
 * same layout, Uni, Cry, Nba and Nsc values, so a change to one side's lines needs its counterpart
 * on the other.
 */
#include "engine/control_file/pcr_ranges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_ranges {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace rt = lkrn_runtime;
using lkrn_pcr_lines::Read_Data_Line;

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
// Patterns, and the scattering entries further down, are numbered from 1 while the tables start at
// 0, so number 1 maps to index 0.
std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}
// A pattern of integrated intensities has no range line of its own in the layout for several
// patterns, nor background and exclusion lines for the reader to take.
bool powder(int p) {
    return !lkrn_run_globals::Integrated_Intensity_Pattern[idx(p)];
}

// Set_Pcr_Failure comes first and takes the first line; the other two lines and the count of three
// are then set directly in the shared message state.
void set_three_lines(const std::string &a, const std::string &b, const char *c) {
    lkrn_pcr_lines::Set_Pcr_Failure(a, 0);
    auto &m = lkrn_string_utilities::FindFMT_State.message_lines;
    m.lines[1] = b;
    m.lines[2] = c;
    m.line_count = 3;
}

// With Res at 0 the five values are taken as given. Otherwise each is raised to the value already
// held if that is larger: a held Step of 0.02 survives a given 0.01, while a given 0.05 replaces
// it.
void store_range(int p, const std::array<float, 5> &v) {
    const std::size_t i = idx(p);
    std::array<float *, 5> to{&t::Thmin[i], &t::Step[i], &t::Thmax[i], &t::PSD[i], &t::Sent0[i]};
    for (std::size_t k = 0; k < 5; ++k)
        *to[k] = t::Res[i] == 0 ? v[k] : std::max(v[k], *to[k]);
}

bool read_points_and_regions(int p) {
    const std::size_t i = idx(p);
    // The count is expected without its sign, as Check_Background_Limits leaves it; a negative one
    // would fail both tests below and leave the point lines unread.
    const int nba = t::Nba[i];
    std::string line;
    // The sign decides how many points make a list: a positive Nba needs at least 2, a negative
    // one at least 6. An Nba of -5 therefore reads no point lines here, and -6 reads six.
    if ((nba >= 2 && t::Background_Sign[i] > 0) || (nba >= 6 && t::Background_Sign[i] < 0)) {
        for (int j = 1; j <= nba; ++j) {
            // Point j has its height and codeword in slot Background - 1 + j, so the first point
            // sits in slot Background itself.
            if (!Read_Data_Line(line, "fff",
                                {t::Background_Position[i][static_cast<std::size_t>(j - 1)],
                                 t::Pattern_Globals.value(p, Pattern_Slot::Background - 1 + j),
                                 t::Pattern_Globals.code(p, Pattern_Slot::Background - 1 + j)}))
                return false;
            // One point with a codeword beyond 0.5 in size is enough to mark the whole background
            // as refined.
            if (std::abs(t::Pattern_Globals.code(p, Pattern_Slot::Background - 1 + j)) > 0.5f)
                t::Background_Refined[i] = true;
            // The interpolation searches the points upward: one out of order would give a
            // background through the wrong heights without a word.
            const float x = t::Background_Position[i][static_cast<std::size_t>(j - 1)];
            // The first point is compared with itself and so passes. Equal neighbours pass too,
            // since just a step downward is refused.
            const float before =
                j > 1 ? t::Background_Position[i][static_cast<std::size_t>(j - 2)] : x;
            if (x < before) {
                // The line at fault has already been consumed, so its number is one less than that
                // of the next line.
                lkrn_pcr_lines::Set_Pcr_Failure(
                    rt::write_fmt("(a,i3,a,i4,a,f12.4,a,f12.4)",
                                  {" => Background points of pattern#", p,
                                   " are not in increasing order: point", j, " at", x,
                                   " comes after", before}),
                    lkrn_pcr_lines::Next_Line_Number() - 1);
                return false;
            }
        }
    }
    // Excluded regions follow the points and are read even when the background has no point list;
    // a count of zero reads nothing.
    for (int j = 1; j <= t::Nex[i]; ++j)
        if (!Read_Data_Line(line, "ff",
                            {t::Excluded_Low[i][static_cast<std::size_t>(j - 1)],
                             t::Excluded_High[i][static_cast<std::size_t>(j - 1)]}))
            return false;
    // The vary and fix lines act after the codewords have been read, so they override the file's
    // own codes.
    const auto &vf = t::Vary_Fix_Lines[i];
    if (vf.vary && vf.vary_line.find("backgd") != std::string::npos) {
        for (int j = 1; j <= nba; ++j) {
            const float x = t::Background_Position[i][static_cast<std::size_t>(j - 1)];
            bool excluded = false;
            // Both limits belong to the region: with one from 20 to 25, points at exactly 20 and
            // 25 count as excluded.
            for (int r = 0; r < t::Nex[i]; ++r)
                excluded = excluded || (t::Excluded_Low[i][static_cast<std::size_t>(r)] <= x &&
                                        x <= t::Excluded_High[i][static_cast<std::size_t>(r)]);
            float &code = t::Pattern_Globals.code(p, Pattern_Slot::Background - 1 + j);
            // Only a codeword that is practically zero becomes 1.0. A code such as 21.0 stays, so
            // a parameter number already assigned is not lost, and points inside an excluded
            // region keep what they had.
            if (!excluded && std::abs(code) < 0.05f)
                code = 1.0f;
        }
        t::Background_Refined[i] = true;
    }
    // Fix comes after vary and wins when both lines name the background: it clears the codes of
    // all points, excluded ones included, and takes back the refined flag.
    if (vf.fix && vf.fix_line.find("backgd") != std::string::npos) {
        for (int j = 1; j <= nba; ++j)
            t::Pattern_Globals.code(p, Pattern_Slot::Background - 1 + j) = 0.0f;
        t::Background_Refined[i] = false;
    }
    return true;
}

} // namespace

// Splits Nba into sign and size: -8 becomes a sign of -1 and a count of 8. Run again on the same
// tables it would find 8 and record a sign of +1, so it belongs once after each reading of Nba.
bool Check_Background_Limits() {
    for (int p = 1; p <= npatt(); ++p) {
        const std::size_t i = idx(p);
        t::Background_Sign[i] = t::Nba[i] < 0 ? -1 : 1;
        t::Nba[i] = std::abs(t::Nba[i]);
        // The size is tested after the sign is gone, so a large negative Nba meets the same limit
        // as a positive one. The loops over points rely on this to stay within their tables.
        if (t::Nba[i] > t::Max_Background_Points) {
            set_three_lines(
                rt::write_fmt("(a,i4)", {"         Number of backg. points/pattern:", t::Nba[i]}),
                rt::write_fmt("(a,i4)", {" Maximum Number of backg. points/pattern:",
                                         t::Max_Background_Points}),
                " Too many background points ");
            return false;
        }
        // Nex carries no sign and is tested as it stands; zero or less means no regions.
        if (t::Nex[i] > t::Max_Excluded_Regions) {
            set_three_lines(
                rt::write_fmt("(a,i4)", {"          Number of excl. regions/pattern: ", t::Nex[i]}),
                rt::write_fmt("(a,i4)", {"  Maximum number of excl. regions/pattern: ",
                                         t::Max_Excluded_Regions}),
                " Too many excluded regions ");
            return false;
        }
    }
    return true;
}

// Takes the cycle line first, then the ranges, and then, pattern by pattern, the points and
// regions.
bool Read_Pcr_Ranges() {
    std::string line;
    std::array<float, 5> v{};
    // In the single-pattern layout one line holds both the cycle controls and the range. Otherwise
    // the range values stand on lines of their own after it.
    if (t::Single_Pattern_Layout) {
        if (!Read_Data_Line(
                line, "iffffffffff",
                {t::NCY, t::Eps, t::R_at, t::R_an, t::R_pr, t::R_gl, v[0], v[1], v[2], v[3], v[4]}))
            return false;
        // With a Uni of 10 the range fields are read but dropped; the writer leaves them out for
        // that value as well.
        if (t::Uni[0] != 10)
            store_range(1, v);
    } else {
        if (!Read_Data_Line(line, "ifffff", {t::NCY, t::Eps, t::R_at, t::R_an, t::R_pr, t::R_gl}))
            return false;
        for (int p = 1; p <= npatt(); ++p) {
            // No line may be read for a skipped pattern, or the next powder pattern would lose its
            // range.
            if (!powder(p))
                continue;
            if (!Read_Data_Line(line, "fffff", {v[0], v[1], v[2], v[3], v[4]}))
                return false;
            store_range(p, v);
        }
    }
    // Zero, negative and very small values fall back to the default: an Eps of 0.0005 becomes
    // 0.01, while 0.001 is about where a given value starts to count.
    if (t::Eps < 0.001f)
        t::Eps = 0.01f;
    // A count of zero or below becomes one cycle.
    if (t::NCY < 1)
        t::NCY = 1;
    // With Cry set the file has no background or exclusion lines, and Write_Pcr_Ranges stops at
    // the same place. This exit comes after the corrections to Eps and NCY, which apply in either
    // case.
    if (t::Cry != 0)
        return true;
    for (int p = 1; p <= npatt(); ++p) {
        const std::size_t i = idx(p);
        if (t::Bkpos[i] <= 0.0f)
            t::Bkpos[i] = (t::Thmax[i] - t::Thmin[i]) * 0.5f;
        // The points of a pattern are followed at once by its own regions, before the next
        // pattern's points.
        if (powder(p) && !read_points_and_regions(p))
            return false;
    }
    return true;
}

namespace {

// A value the user gave, in its columns with the fewest decimals (from the layout's own) that
// read back to the value held, four at most: F5.2 alone would write a relaxation factor of
// 0.004 as 0.00, under which the next run moves nothing, and F12.2 an excluded region's limit
// at half a step of 0.025 on the other side of a point.
std::string value_format(float v, int width, int decimals, int most = 4) {
    const std::string w = "f" + rt::int_text(width) + ".";
    std::string best = w + rt::int_text(decimals);
    // An infinite starting error lets the first format that reads back win. If none does, the
    // layout's own decimals remain the answer.
    float best_error = INFINITY;
    for (int d = decimals; d <= most; ++d) {
        const std::string f = w + rt::int_text(d);
        // The test goes through the real writer and reader instead of arithmetic, so it sees the
        // same rounding and field width as the file. For 0.004 in five columns, F5.2 reads back
        // 0.00 with an error of 0.004, F5.3 reads back the value, and F5.3 is returned.
        const std::string text = rt::write_fmt("(" + f + ")", {v});
        float back = 0.0f;
        if (rt::read_list(text, {back}) != 0)
            continue;
        const float error = std::fabs(back - v);
        // The strict comparison keeps the shorter format when more decimals bring no gain.
        if (error < best_error) {
            best = f;
            best_error = error;
        }
        // The tolerance is absolute up to a size of 1 and relative above it: 1e-6 for 0.004, but
        // 2.5e-4 for 250.
        if (error <= 1.0e-6f * std::max(1.0f, std::fabs(v)))
            break;
    }
    return best;
}

// The cycle fields and the range fields have to go out as one record, so their formats and items
// are joined here. The range format brings its own leading comma, as in ",3f12.4", and is empty
// with an empty list when the line ends after the factors.
void write_cycle_line(int unit, const char *range_format, lkrn_runtime::OutList range) {
    std::string format = "(i3";
    // Each factor picks its own decimals within five columns, so one small value does not change
    // the look of the others.
    for (const float v : {t::Eps, t::R_at, t::R_an, t::R_pr, t::R_gl})
        format += ",1x," + value_format(v, 5, 2);
    // The items must stand in the order of the format: NCY for the integer field, then the five
    // factors in the loop's order, then the range.
    rt::OutList items{t::NCY, t::Eps, t::R_at, t::R_an, t::R_pr, t::R_gl};
    for (const auto &o : range.items())
        items.add(o);
    lkrn_pcr_records::Write_Record(unit, format + ",1x" + range_format + ")", items);
}

} // namespace

// Writes in the order Read_Pcr_Ranges consumes.
void Write_Pcr_Ranges(int unit) {
    const char *cycle_comment = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
    if (t::Single_Pattern_Layout) {
        const std::size_t i = 0;
        // For a Uni of 1 or 2 the line ends after the third range value, without PSD and Sent0;
        // for 10 it ends after the factors.
        switch (t::Uni[0]) {
        case 1:
            lkrn_pcr_records::Write_Record(
                unit, "(a,a)", {cycle_comment, "    TOF-min      <Step>       TOF-max "});
            write_cycle_line(unit, ",3f12.4", {t::Thmin[i], t::Step[i], t::Thmax[i]});
            break;
        case 2:
            lkrn_pcr_records::Write_Record(
                unit, "(a,a)", {cycle_comment, "      Emin       <Step>       Emax    "});
            write_cycle_line(unit, ",f11.4,f11.6,f11.4", {t::Thmin[i], t::Step[i], t::Thmax[i]});
            break;
        case 10:
            lkrn_pcr_records::Write_Text(unit, cycle_comment);
            write_cycle_line(unit, "", {});
            break;
        default:
            lkrn_pcr_records::Write_Record(
                unit, "(a,a)",
                {cycle_comment, "     Thmin       Step       Thmax    PSD    Sent0"});
            write_cycle_line(unit, ",f11.4,f11.6,f11.4,2f8.3",
                             {t::Thmin[i], t::Step[i], t::Thmax[i], t::PSD[i], t::Sent0[i]});
        }
    } else {
        lkrn_pcr_records::Write_Text(unit, cycle_comment);
        // With several patterns the range is kept off the cycle line and written per powder
        // pattern below.
        write_cycle_line(unit, "", {});
        for (int p = 1; p <= npatt(); ++p) {
            if (!powder(p))
                continue;
            const std::size_t i = idx(p);
            if (t::Uni[i] == 1) {
                lkrn_pcr_records::Write_Record(
                    unit, "(a,i2)", {"!    TOF-min      <Step>       TOF-max  -> Patt#:", p});
                lkrn_pcr_records::Write_Record(unit, "(3f12.4)",
                                               {t::Thmin[i], t::Step[i], t::Thmax[i]});
                continue;
            }
            // Here a Uni of 2 changes just the heading; the record still holds all five values.
            lkrn_pcr_records::Write_Record(
                unit, "(a,i2)",
                {t::Uni[i] == 2 ? "!      Emin      <Step>       Emax    -> Patt#:"
                                : "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:",
                 p});
            lkrn_pcr_records::Write_Record(
                unit, "(f11.4,f11.6,f11.4,2f8.3)",
                {t::Thmin[i], t::Step[i], t::Thmax[i], t::PSD[i], t::Sent0[i]});
        }
    }
    lkrn_pcr_records::Write_Text(unit, "!");
    // The reader expects no background or exclusion lines when Cry is set, so none may be written.
    if (t::Cry != 0)
        return;
    for (int p = 1; p <= npatt(); ++p) {
        const std::size_t i = idx(p);
        // The writer may already have given Nba its sign back.
        const int nba = std::abs(t::Nba[i]);
        // Points of a negative Nba keep their codewords too: the reader reads three fields.
        if ((t::Background_Sign[i] < 0 && nba > 5) || (t::Background_Sign[i] > 0 && nba >= 2)) {
            lkrn_pcr_records::Write_Record(unit, "(a,i3)",
                                           {"!2Theta/TOF/E(Kev)   Background  for Pattern#", p});
            for (int j = 1; j <= nba; ++j) {
                const float height = t::Pattern_Globals.value(p, Pattern_Slot::Background - 1 + j);
                const float code = t::Pattern_Globals.code(p, Pattern_Slot::Background - 1 + j);
                // Four decimals cut the heights of normalised data: a refined 0.010548 +/-
                // 0.00017 came back 0.0105, a fixed 0.000014 as 0.0000, one below 1e-6 as
                // nothing at all. A refined height takes the decimals its sigma asks, a fixed
                // one those that hold it.
                const int refined = lkrn_pcr_records::Refined_Digits('f', 4, height, code);
                // More than four decimals are returned only where a standard deviation asks for
                // them. Otherwise, even for a refined height that four decimals would serve,
                // Given_Field searches for the format that reads back.
                const std::string h = refined > 4
                                          ? lkrn_pcr_records::Refined_Field(height, code, 14, 4)
                                          : lkrn_pcr_records::Given_Field(height, 14, 4);
                lkrn_pcr_records::Write_Record(
                    unit, "(1x,f14.4,1x," + h + ",f14.2)",
                    {t::Background_Position[i][static_cast<std::size_t>(j - 1)], height, code});
            }
            lkrn_pcr_records::Write_Text(unit, "! ");
        }
        if (t::Nex[i] >= 1) {
            lkrn_pcr_records::Write_Record(unit, "(a,i3)",
                                           {"! Excluded regions (LowT  HighT) for Pattern#", p});
            for (int j = 0; j < t::Nex[i]; ++j) {
                const float low = t::Excluded_Low[i][static_cast<std::size_t>(j)],
                            high = t::Excluded_High[i][static_cast<std::size_t>(j)];
                // Each limit gets its own decimals: 10.0125 needs F12.4, while 20 stays at F12.2.
                lkrn_pcr_records::Write_Record(
                    unit, "(" + value_format(low, 12, 2) + "," + value_format(high, 12, 2) + ")",
                    {low, high});
            }
            lkrn_pcr_records::Write_Text(unit, "! ");
        }
    }
}

namespace {

// Whether an entry of pattern p has lines after its first one: kind 2, and
// kind 0 in a pattern of |Job| 1 or 3, are complete with it.
bool entry_goes_on(int p, const t::Scattering_Entry_Type &e) {
    // Only the size of Job matters here.
    const int job = std::abs(t::Job[idx(p)]);
    if (e.Sf_Kind == 2)
        return false;
    return !(e.Sf_Kind == 0 && (job == 1 || job == 3));
}

// Reads x and f pairs until a line with x at -100 closes the table. Position and entry number
// serve the message alone.
bool read_tabulated(int p, int j, t::Scattering_Entry_Type &e) {
    std::string line;
    // Starting from zero makes a repeated reading replace the earlier table instead of extending
    // it.
    e.count = 0;
    for (;;) {
        float x = 0, f = 0;
        if (!Read_Data_Line(line, "ff", {x, f}))
            return false;
        // The end mark is tested before the capacity, so a table that is exactly full is still
        // accepted when its closing line follows.
        if (std::abs(x + 100.0f) <= 1.0E-4f)
            return true;
        if (e.count == t::Max_Form_Factor_Pairs) {
            lkrn_pcr_lines::Set_Pcr_Failure(
                rt::write_fmt("(a,i3,a,i3,a)", {" => Pattern#", p, ": scattering factor entry", j,
                                                " has more than 60 tabulated pairs"}),
                lkrn_string_utilities::FindFMT_State.line_number);
            return false;
        }
        e.x[static_cast<std::size_t>(e.count)] = x;
        e.f[static_cast<std::size_t>(e.count)] = f;
        ++e.count;
    }
}

// Here the third of the nine fields tells the lines apart: zero means a value pair with more to
// come, anything else means the coefficients, which end the entry.
bool read_coefficients(t::Scattering_Entry_Type &e) {
    std::string line;
    e.value_pairs = 0;
    for (;;) {
        std::array<float, 9> v{};
        if (!Read_Data_Line(line, "fffffffff", {std::span<float>(v)}))
            return false;
        // Every line is copied before it is judged, so pair lines pass through e.f as well, and
        // the closing line overwrites them and leaves the coefficients there.
        std::copy(v.begin(), v.end(), e.f.begin());
        if (std::abs(v[2]) > 1.0E-6f)
            return true;
        // The largest number of pairs kept is one below Max_Form_Factor_Pairs; the next pair line
        // ends the reading with a failure.
        if (e.value_pairs + 1 >= t::Max_Form_Factor_Pairs) {
            lkrn_pcr_lines::Set_Pcr_Failure(" Too many scattering factor entries ", 0);
            return false;
        }
        e.pairs[static_cast<std::size_t>(e.value_pairs++)] = {v[0], v[1]};
    }
}

} // namespace

// The size of Nsc is the number of entries and its sign their form: -3 announces three tabulated
// entries, 3 announces three with coefficients.
bool Read_Pcr_Scattering_Factors() {
    std::string line;
    for (int p = 1; p <= npatt(); ++p) {
        const int nsc = t::Nsc[idx(p)];
        if (nsc == 0)
            continue;
        // This has to precede the loop, which uses the entry number as an index into the pattern's
        // table.
        if (std::abs(nsc) > t::Max_Scattering_Entries) {
            lkrn_pcr_lines::Set_Pcr_Failure(
                rt::write_fmt("(a,i3,a,i0,a)", {" => Pattern#", p, ": Nsc = ", nsc,
                                                ", more than 16 additional scattering factors"}),
                0);
            return false;
        }
        for (int j = 1; j <= std::abs(nsc); ++j) {
            auto &e = t::Form_Factor_Tables[idx(p)][idx(j)];
            if (!Read_Data_Line(line, "4ffi", {e.Sf_Name, e.Sf_A, e.Sf_B, e.Sf_Kind}))
                return false;
            e.Sf_Name = lkrn_text::trim(e.Sf_Name);
            // An entry complete with its first line must not reach the readers below, as they
            // would consume the next entry's line.
            if (!entry_goes_on(p, e))
                continue;
            // Names are put in lower case only for entries of kind 0 that go on; other names keep
            // their case.
            if (e.Sf_Kind == 0)
                lkrn_string_utilities::lcase(e.Sf_Name);
            if (nsc < 0 ? !read_tabulated(p, j, e) : !read_coefficients(e))
                return false;
        }
    }
    return true;
}

void Write_Pcr_Scattering_Factors(int unit) {
    for (int p = 1; p <= npatt(); ++p) {
        const int nsc = t::Nsc[idx(p)];
        if (nsc == 0)
            continue;
        lkrn_pcr_records::Write_Record(unit, "(a,i3)",
                                       {"! Additional scattering factors for Pattern#", p});
        // The count is capped here too, so an Nsc beyond the limit cannot lead past the table.
        for (int j = 1; j <= std::min(std::abs(nsc), t::Max_Scattering_Entries); ++j) {
            const auto &e = t::Form_Factor_Tables[idx(p)][idx(j)];
            // The name is fitted to four columns because the reader takes its first field with
            // that width.
            lkrn_pcr_records::Write_Record(
                unit, "(a,1x,f10.5,1x,f10.5,i4)",
                {lkrn_text::fit(e.Sf_Name, 4), e.Sf_A, e.Sf_B, e.Sf_Kind});
            // The writer follows the reader's rule, so that each entry reads back.
            if (!entry_goes_on(p, e))
                continue;
            if (nsc < 0) {
                for (int k = 0; k < e.count; ++k)
                    lkrn_pcr_records::Write_Record(
                        unit, "(f8.3,1x,f12.5)",
                        {e.x[static_cast<std::size_t>(k)], e.f[static_cast<std::size_t>(k)]});
                // The closing mark is written even for an empty table, since the reader goes on
                // until it meets one.
                lkrn_pcr_records::Write_Text(unit, "  -100.0");
                continue;
            }
            // The value pairs go before the coefficients, with a zero third value.
            for (int k = 0; k < e.value_pairs; ++k) {
                // The zero in third place is what makes read_coefficients take the line as a pair
                // and continue.
                const auto &pr = e.pairs[static_cast<std::size_t>(k)];
                lkrn_pcr_records::Write_Record(
                    unit, "(8(f12.5,1x),f12.5)",
                    {pr[0], pr[1], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
            }
            // The coefficients come last, because their non-zero third value ends the entry on
            // reading.
            rt::OutList v;
            for (std::size_t k = 0; k < 9; ++k)
                v.add(e.f[k]);
            lkrn_pcr_records::Write_Record(unit, "(8(f12.5,1x),f12.5)", v);
        }
    }
}

} // namespace lkrn_pcr_ranges
