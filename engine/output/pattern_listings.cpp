/*
 * Writes the calculated profile of a pattern as text, either as a file of its own or as pages of
 * the listing. Both writers take their point count from npts and turn 1-based pattern and point
 * numbers into array indices with ix. Write_Xy_Calc_File finds, opens and closes its own unit, and
 * picks one of two layouts by whether the step is constant. Write_Profile_Listing writes to unit 7
 * and neither opens nor closes it.
 */
#include "engine/output/pattern_listings.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pattern_listings {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;

constexpr int Listing = 7;

// The argument must be at least 1: a 0 would wrap round to the largest size_t.
std::size_t ix(int i) {
    return static_cast<std::size_t>(i - 1);
}

// The run's point count is capped at the rows of YC; with YC unallocated the result is 0 and the
// callers' point loops do not run.
int npts(int pattern) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[ix(pattern)];
    return std::clamp(n, 0, pa.YC.allocated() ? static_cast<int>(pa.YC.extent(0)) : 0);
}

// Gives up one decimal for each further power of ten so that the largest value still fits seven
// characters: 850 takes f7.3 and prints as 850.000. From 100000 on the field widens to nine. A NaN
// fails each comparison and gets the last format.
const char *intensity_format(float ymax) {
    const double y = ymax;
    if (y < 100.0)
        return "(8(f7.4,1x))";
    if (y < 1000.0)
        return "(8(f7.3,1x))";
    if (y < 10000.0)
        return "(8(f7.2,1x))";
    if (y < 100000.0)
        return "(8(f7.1,1x))";
    return "(8(f9.0,1x))";
}

} // namespace

void Write_Xy_Calc_File(int pattern, float ymax) {
    const std::size_t q = ix(pattern);
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const int n = npts(pattern);
    // The pattern number indexes the names directly, without ix, because entry 0 holds the name
    // written as the PCR file further down.
    const std::string name(
        lkrn_text::trim_right(lkrn_run_globals::Run_File_Names[static_cast<std::size_t>(pattern)]));
    const std::string title(lkrn_text::trim_right(t::Title));
    const int unit = rt::free_unit(1, 499);
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    const std::string file = name + ".calc";
    if (unit < 0 || rt::open_unit(unit, file, o) != 0) {
        lkrn_front_end::Stop_Warning(" => Error opening the file: " + file, 1);
        return;
    }
    const float x1 = t::Plot_Range[q][0], x2 = t::Plot_Range[q][1];
    const float tsamp = t::Sample_Temperature[q];
    if (t::Constant_Step[q] == 1) {
        const float thmin = t::Thmin[q], step = t::Step[q];
        // The quotient counts steps from the first point, the 1 makes it a 1-based point number,
        // and the extra 0.05 absorbs rounding before the truncation. With thmin 10, step 0.05 and
        // x1 20, 200 + 1.05 gives point 201.
        int i1 = static_cast<int>((x1 - thmin) / step + 1.05f);
        int i2 = static_cast<int>((x2 - thmin) / step + 1.05f);
        // A plot range beyond the points would read past the profile.
        i1 = std::clamp(i1, 1, std::max(n, 1));
        // No lower limit is needed here: an i2 below i1 leaves the loop empty, which is also how n
        // = 0 ends.
        i2 = std::min(i2, n);
        rt::write_unit(unit, "(a)", {"! Calculated Pattern for " + name});
        rt::write_unit(unit, "(a)", {"! TITLE: " + title});
        rt::write_unit(unit, "(3f15.6,a,f10.3)", {x1, step, x2, "   TSAMP ", tsamp});
        rt::OutList values;
        for (int i = i1; i <= i2; ++i)
            values.add(pa.YC(ix(i), q));
        rt::write_unit(unit, intensity_format(ymax), values);
    } else {
        const auto &txv = pa.TXV;
        const std::size_t rows = txv.extent(0);
        // Gives locate_r the abscissae of this pattern alone: its column starts rows * q values
        // into the array.
        const std::span<const float> x(txv.data() + rows * q, rows);
        const int i1 = lkrn_math_general::locate_r(x, n, x1);
        const int i2 = lkrn_math_general::locate_r(x, n, x2);
        rt::write_unit(unit, "(a)", {"XYDATA"});
        rt::write_unit(unit, "(a)", {"! Calculated pattern for data  file: " + name});
        rt::write_unit(unit, "(a)",
                       {"! Calculated pattern using PCR file: " +
                        std::string(lkrn_text::trim_right(lkrn_run_globals::Run_File_Names[0]))});
        rt::write_unit(unit, "(a)", {"! Step size is not constant"});
        rt::write_unit(unit, "(a)", {"! TITLE: " + title});
        rt::write_unit(unit, "(a,f10.3)", {"TEMP  ", tsamp});
        // The limits on i hold the loop to points 1..n whatever locate_r returns for a range
        // outside the data.
        for (int i = std::max(i1, 1); i <= i2 && i <= n; ++i)
            rt::write_unit(unit, "(2f14.4)", {pa.TXV(ix(i), q), pa.YC(ix(i), q)});
    }
    rt::close_unit(unit);
}

void Write_Profile_Listing(int pattern) {
    const std::size_t q = ix(pattern);
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const int n = npts(pattern);
    const int uni = t::Uni[q];
    const char *title = uni == 1   ? "T.O.F.   YOBS    YCALC VARIANCE "
                        : uni == 2 ? "Energy   YOBS    YCALC VARIANCE "
                                   : "2THETA   YOBS    YCALC VARIANCE ";
    const bool whole = uni == 1 || uni == 2;
    const std::string group = whole ? "' ',F7.0,3F8.0" : "' ',F7.3,3F8.0";
    // One format describes a whole page, a heading and 60 lines of four groups, so a full page
    // goes out in a single write of 240 points.
    const std::string page_format =
        std::string("(1('1 ',4('") + title + "'),/,60(4(" + group + "),/)))";
    const char *line_format = whole ? "(4(1X,F7.0,3F8.0))" : "(4(1X,F7.3,3F8.0))";
    auto add_point = [&](rt::OutList &o, int j) {
        o.add(pa.TXV(ix(j), q)).add(pa.Y(ix(j), q)).add(pa.YC(ix(j), q)).add(pa.VAR(ix(j), q));
    };
    // With n = 500 there are 2 full pages and 20 points left for the partial page.
    const int pages = n / 240, rest = n - 240 * pages;
    rt::OutList o;
    for (int k = 0; k < pages; ++k) {
        o.clear();
        // Points run down the columns but are written line by line, so neighbours on a line are 60
        // points apart: the first line of the first page holds points 1, 61, 121 and 181.
        for (int i = 1; i <= 60; ++i)
            for (int c = 1; c <= 4; ++c)
                add_point(o, 240 * k + 60 * (c - 1) + i);
        rt::write_unit(Listing, page_format, o);
    }
    if (rest <= 0)
        return;
    const int C = rest / 60, M = rest - 60 * C;
    rt::write_unit(Listing, std::string("(/,'1 ',4('") + title + "'))", {});
    for (int L = 1; L <= 60; ++L) {
        o.clear();
        const int groups = L <= M ? C + 1 : C;
        for (int c = 1; c <= groups; ++c)
            add_point(o, 240 * pages + 60 * (c - 1) + L);
        rt::write_unit(Listing, line_format, o);
    }
}

} // namespace lkrn_pattern_listings
