/*
 * Writes one pattern as a Grace project file: a fixed preamble, world bounds, title, axes, frame
 * and set styles, then four data blocks for the observed, calculated and difference curves and the
 * reflection marks. Write_Pattern_Export clamps its counts and derives the lowered difference
 * curve, decimals and tick spacings before it opens a unit, then hands a Writer on that unit to
 * the write helpers. The order of those calls is the order of the records, so the graph is
 * selected before its settings and the sets are styled before their data. Points, reflections and
 * corrections come from shared run tables, indexed by the zero-based c, while Pattern_Globals
 * takes the one-based ipat.
 */
#include "engine/output/grace_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/output/igor_file.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_grace_file {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using std::size_t;

// The argument must be 1 or more: 0 would wrap to the largest size_t and index far outside a
// table.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// Nearest integer, halves away from zero, in single precision.
long nint(float v) {
    // The clamp keeps an infinite or huge quotient from reaching lround, whose result is
    // unspecified once the value does not fit a long. A half rounds up in size, so 9.5 already
    // counts as 10 in the tick loops.
    return std::lround(std::clamp(v, -1.0E15f, 1.0E15f));
}

// Binds a unit number so that one call writes one record. It neither opens nor closes the unit;
// Write_Pattern_Export does both, and the unit must be open before the first call.
struct Writer {
    int u;
    void operator()(const std::string &s) const { rt::write_record(u, s); }
};

// Writes what does not depend on the pattern, apart from the date line. "@with g0" has to stay
// last: the world, title, axis and set lines that follow name no graph and apply to the one
// selected here.
void write_head(const Writer &w) {
    for (const char *s : {"# Grace project file", "#", "@version 50110", "@page size 792, 612",
                          "@page scroll 5%", "@page inout 5%", "@link page off"})
        w(s);
    // The position in the table is the font number that later lines refer to, so "font 0" means
    // Times-Roman. Reordering the names would change the fonts of labels, title and legend.
    static constexpr const char *Fonts[14] = {
        "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic",
        "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
        "Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
        "Symbol",      "ZapfDingbats"};
    for (int n = 0; n < 14; ++n)
        w("@map font " + rt::int_text(n) + " to \"" + Fonts[n] + "\", \"" + Fonts[n] + "\"");
    struct Colour {
        const char *rgb, *name;
    };
    // The position is the colour number used by the style rows: 1 is black, 2 red, 4 blue and 15
    // green4. A colour inserted in the middle would shift the colours of the curves.
    static constexpr Colour Colours[16] = {
        {"255, 255, 255", "white"}, {"0, 0, 0", "black"},       {"255, 0, 0", "red"},
        {"0, 255, 0", "green"},     {"0, 0, 255", "blue"},      {"255, 255, 0", "yellow"},
        {"188, 143, 143", "brown"}, {"220, 220, 220", "grey"},  {"148, 0, 211", "violet"},
        {"0, 255, 255", "cyan"},    {"255, 0, 255", "magenta"}, {"255, 165, 0", "orange"},
        {"114, 33, 188", "indigo"}, {"103, 7, 72", "maroon"},   {"64, 224, 208", "turquoise"},
        {"0, 139, 0", "green4"}};
    for (int n = 0; n < 16; ++n)
        w("@map color " + rt::int_text(n) + " to (" + Colours[n].rgb + "), \"" + Colours[n].name +
          "\"");
    for (const char *s :
         {"@reference date 0", "@date wrap off", "@date wrap year 1950", "@default linewidth 1.0",
          "@default linestyle 1", "@default color 1", "@default pattern 1", "@default font 0",
          "@default char size 1.00", "@default symbol size 1.00", "@default sformat \"%.8g\"",
          "@background color 0", "@page background fill on", "@timestamp off",
          "@timestamp 0.03, 0.03", "@timestamp color 1", "@timestamp rot 0", "@timestamp font 0",
          "@timestamp char size 1.0"})
        w(s);
    // Quotes and backslashes are taken out because the text stands inside a quoted Grace string.
    // The copy into std::string belongs in this statement, since the temporary from command_text
    // ends with it.
    w("@timestamp def  \"" +
      std::string(lkrn_text::trim_right(
          lkrn_igor_file::detail::command_text(lkrn_front_end::Run_Date_Line))) +
      "\" ");
    // Regions r0 to r4 are declared but switched off; the excluded regions of the pattern are not
    // passed to Grace, their points are left out of the data instead.
    for (int n = 0; n < 5; ++n) {
        const std::string r = "@r" + rt::int_text(n);
        for (const std::string &s :
             {r + " off", "@link r" + rt::int_text(n) + " to g0", r + " type above",
              r + " linestyle 1", r + " linewidth 1.0", r + " color 1", r + " line 0, 0, 0, 0"})
            w(s);
    }
    for (const char *s :
         {"@g0 on", "@g0 hidden false", "@g0 type XY", "@g0 stacked false", "@g0 bar hgap 0.000000",
          "@g0 fixedpoint off", "@g0 fixedpoint type 0", "@g0 fixedpoint xy 0.000000, 0.000000",
          "@g0 fixedpoint format general general", "@g0 fixedpoint prec 6, 6", "@with g0"})
        w(s);
}

// The axis rows: the text after the axis word, the x value and the y value
// (null: the text alone on both axes).
struct Axis_Row {
    const char *text, *x, *y;
};
// Rows go out in this order for both axes. Two rows are partly placeholders that write_axis fills
// in: the x value of "label" and both values of "tick major". Their empty strings must not become
// null, and a row gives either both values or none, because only x is tested for null.
constexpr Axis_Row Axis_Rows[51] = {
    {"on", nullptr, nullptr},
    {"type zero false", nullptr, nullptr},
    {"offset", "0.000000 , 0.000000", "0.0 , 0.0"},
    {"bar on", nullptr, nullptr},
    {"bar color 1", nullptr, nullptr},
    {"bar linestyle 1", nullptr, nullptr},
    {"bar linewidth 1.0", nullptr, nullptr},
    {"label", "", "\"Intensity (a. u.)\""},
    {"label layout para", nullptr, nullptr},
    {"label place auto", nullptr, nullptr},
    {"label char size", "1.0", "1.000000"},
    {"label font 0", nullptr, nullptr},
    {"label color 1", nullptr, nullptr},
    {"label place normal", nullptr, nullptr},
    {"tick on", nullptr, nullptr},
    {"tick major", "", ""},
    {"tick minor ticks 1", nullptr, nullptr},
    {"tick default 6", nullptr, nullptr},
    {"tick place rounded true", nullptr, nullptr},
    {"tick in", nullptr, nullptr},
    {"tick major size", "1.000000", "1.00"},
    {"tick major color 1", nullptr, nullptr},
    {"tick major linewidth 1.0", nullptr, nullptr},
    {"tick major linestyle 1", nullptr, nullptr},
    {"tick major grid off", nullptr, nullptr},
    {"tick minor color 1", nullptr, nullptr},
    {"tick minor linewidth 1.0", nullptr, nullptr},
    {"tick minor linestyle 1", nullptr, nullptr},
    {"tick minor grid off", nullptr, nullptr},
    {"tick minor size", "0.500", "0.500000"},
    {"ticklabel on", nullptr, nullptr},
    {"ticklabel format general", nullptr, nullptr},
    {"ticklabel prec 5", nullptr, nullptr},
    {"ticklabel formula \"\"", nullptr, nullptr},
    {"ticklabel append \"\"", nullptr, nullptr},
    {"ticklabel prepend \"\"", nullptr, nullptr},
    {"ticklabel angle 0", nullptr, nullptr},
    {"ticklabel skip 0", nullptr, nullptr},
    {"ticklabel stagger 0", nullptr, nullptr},
    {"ticklabel place normal", nullptr, nullptr},
    {"ticklabel offset auto", nullptr, nullptr},
    {"ticklabel offset", "0.000000 , 0.010000", "0.000000 , 0.010"},
    {"ticklabel start type auto", nullptr, nullptr},
    {"ticklabel start 0.000000", nullptr, nullptr},
    {"ticklabel stop type auto", nullptr, nullptr},
    {"ticklabel stop 0.000000", nullptr, nullptr},
    {"ticklabel char size", "1.000000", "1.000"},
    {"ticklabel font 0", nullptr, nullptr},
    {"ticklabel color 1", nullptr, nullptr},
    {"tick place both", nullptr, nullptr},
    {"tick spec type none", nullptr, nullptr},
};

// Writes the whole row table for one axis, replacing the two rows that depend on the pattern. The
// label argument counts for the x axis alone; the y axis takes its label from the table.
void write_axis(const Writer &w, bool x_axis, const std::string &label, int major) {
    const std::string head = x_axis ? "@    xaxis  " : "@    yaxis  ";
    for (const Axis_Row &r : Axis_Rows) {
        const std::string text = r.text;
        // The whole text is compared, so "tick major size" or "label font 0" do not match here and
        // go through the general branches below.
        if (text == "tick major") {
            // The spacing is set right-aligned in eight columns, which also separates it from the
            // keyword: 500 follows five blanks.
            w(rt::write_fmt("(a,i8)", {head + "tick major", major}));
        } else if (text == "label") {
            w(head + "label " + (x_axis ? label : std::string(r.y)));
        } else if (r.x == nullptr) {
            w(head + text);
        } else {
            w(head + text + " " + (x_axis ? r.x : r.y));
        }
    }
}

void write_frame(const Writer &w) {
    for (const char *s : {"@    altxaxis  off",
                          "@    altyaxis  off",
                          "@    legend on",
                          "@    legend loctype view",
                          "@    legend 0.85, 0.8",
                          "@    legend box color 1",
                          "@    legend box pattern 1",
                          "@    legend box linewidth 1.0",
                          "@    legend box linestyle 1",
                          "@    legend box fill color 0",
                          "@    legend box fill pattern 1",
                          "@    legend font 0",
                          "@    legend char size 1.000000",
                          "@    legend color 1",
                          "@    legend length 4",
                          "@    legend vgap 1",
                          "@    legend hgap 1",
                          "@    legend invert false",
                          "@    frame type 0",
                          "@    frame linestyle 1",
                          "@    frame linewidth 1.0",
                          "@    frame color 1",
                          "@    frame pattern 1",
                          "@    frame background color 0",
                          "@    frame background pattern 0"})
        w(s);
}

// The data-set rows: key and the values of sets 0 to 3.
struct Set_Row {
    // The index into v is the set number, and the same number selects the data block G0.S0 to
    // G0.S3.
    const char *key, *v[4];
};
// Set 0 is drawn as symbols without a line, sets 1 and 2 as lines without symbols. Set 3 uses
// symbol type 11, a character, with code 124, the "|" of the reflection marks. The column order
// must match the order in which Write_Pattern_Export writes the data blocks.
constexpr Set_Row Set_Rows[49] = {
    {"hidden", {"false", "false", "false", "false"}},
    {"type", {"xy", "xy", "xy", "xy"}},
    {"symbol", {"1", "0", "0", "11"}},
    {"symbol size", {"0.250000", "1.0000", "1.0", "1.000000"}},
    {"symbol color", {"1", "2", "4", "15"}},
    {"symbol pattern", {"1", "1", "1", "1"}},
    {"symbol fill color", {"1", "2", "4", "15"}},
    {"symbol fill pattern", {"0", "0", "0", "0"}},
    {"symbol linewidth", {"1.0", "1.0", "1.0", "1.0"}},
    {"symbol linestyle", {"1", "1", "1", "1"}},
    {"symbol char", {"65", "65", "65", "124"}},
    {"symbol char font", {"0", "0", "0", "0"}},
    {"symbol skip", {"0", "0", "0", "0"}},
    {"line type", {"0", "1", "1", "0"}},
    {"line linestyle", {"1", "1", "1", "1"}},
    {"line linewidth", {"1.0", "1.0", "1.0", "1.0"}},
    {"line color", {"1", "2", "4", "4"}},
    {"line pattern", {"1", "1", "1", "1"}},
    {"baseline type", {"0", "0", "0", "0"}},
    {"baseline", {"off", "off", "off", "off"}},
    {"dropline", {"off", "off", "off", "off"}},
    {"fill type", {"0", "0", "0", "0"}},
    {"fill rule", {"0", "0", "0", "0"}},
    {"fill color", {"1", "1", "1", "1"}},
    {"fill pattern", {"1", "1", "1", "1"}},
    {"avalue", {"off", "off", "off", "off"}},
    {"avalue type", {"2", "2", "2", "2"}},
    {"avalue char size", {"1.00", "1.00", "1.00", "1.00"}},
    {"avalue font", {"0", "0", "0", "0"}},
    {"avalue color", {"1", "1", "1", "1"}},
    {"avalue rot", {"0", "0", "0", "0"}},
    {"avalue format", {"general", "general", "general", "general"}},
    {"avalue prec", {"3", "3", "3", "3"}},
    {"avalue prepend", {"\"\"", "\"\"", "\"\"", "\"\""}},
    {"avalue append", {"\"\"", "\"\"", "\"\"", "\"\""}},
    {"avalue offset", {"0.00 , 0.00", "0.00 , 0.00", "0.00 , 0.00", "0.00 , 0.00"}},
    {"errorbar", {"on", "on", "on", "on"}},
    {"errorbar place", {"both", "both", "both", "both"}},
    {"errorbar color", {"1", "2", "4", "15"}},
    {"errorbar pattern", {"1", "1", "1", "1"}},
    {"errorbar size", {"1.000", "1.000", "1.0000", "1.000"}},
    {"errorbar linewidth", {"1.0", "1.0", "1.0", "1.0"}},
    {"errorbar linestyle", {"1", "1", "1", "1"}},
    {"errorbar riser linewidth", {"1.0", "1.0", "1.0", "1.0"}},
    {"errorbar riser linestyle", {"1", "1", "1", "1"}},
    {"errorbar riser clip", {"off", "off", "off", "off"}},
    {"errorbar riser clip length", {"0.10", "0.10", "0.10", "0.10"}},
    {"comment", {"\"Cols 1:2\"", "\"Cols 1:3\"", "\"Cols 1:4\"", "\"Cols 1:2\""}},
    {"legend", {"\"Yobs\"", "\"Ycalc\"", "\"Yobs-Ycalc\"", "\"Bragg Pos.\""}},
};

// Finishes the rows of one set before starting the next. The legend row gets two blanks after its
// key, the others one.
void write_sets(const Writer &w) {
    for (int s = 0; s < 4; ++s)
        for (const Set_Row &r : Set_Rows) {
            const std::string key = r.key;
            w("@    s" + rt::int_text(s) + " " + key + (key == "legend" ? "  " : " ") + r.v[s]);
        }
}

// Both ends of a region belong to it, so a point exactly on a bound is excluded. The count is
// clamped to the table size, which keeps a bad Nex from reading past the arrays; a count of 0
// excludes nothing. c is the zero-based pattern index.
bool excluded(size_t c, float x) {
    const int nex = std::clamp(t::Nex[c], 0, t::Max_Excluded_Regions);
    for (int k = 0; k < nex; ++k)
        if (t::Excluded_Low[c][static_cast<size_t>(k)] <= x &&
            x <= t::Excluded_High[c][static_cast<size_t>(k)])
            return true;
    return false;
}

} // namespace

namespace detail {

// The pattern number is added only when the run has several patterns, which keeps their files
// apart: a run named abc gives abc_2.agr for pattern 2, but abc.agr when it has one pattern.
std::string grace_file(int ipat) {
    std::string name(lkrn_text::trim_right(g::Run_File_Names[0]));
    if (lkrn_run_dimensions::Run_Dimensions.NPATT > 1)
        name += "_" + rt::int_text(ipat);
    return name + ".agr";
}

// For uni 1 the spacing starts at 500 and doubles until the range holds fewer than ten steps after
// rounding. A scan from 1000 to 21000 gives 40, 20, 10 and then 5 steps, so the result is 4000.
// Other kinds of data get 10 whatever their range.
int x_tick_major(int uni, float x_first, float x_last) {
    if (uni != 1)
        return 10;
    int hx = 500;
    // The limit on hx ends the loop even for an infinite range and keeps the doubling inside int,
    // as the last value doubled is below 1E9.
    while (hx < 1000000000 && nint((x_last - x_first) / static_cast<float>(hx)) >= 10)
        hx *= 2;
    return hx;
}

// The start value follows the size of ymax, then doubles while the full height, including the
// lowered difference curve, holds ten steps or more. With ymax 9000 and dmin -2500, 11500 / 1000
// rounds to 12, so 1000 becomes 2000, which gives 6 steps.
int y_tick_major(float ymax, float dmin) {
    int gy = ymax < 1000.0f      ? 100
             : ymax < 10000.0f   ? 1000
             : ymax < 100000.0f  ? 10000
             : ymax < 1000000.0f ? 100000
                                 : 1000000;
    while (gy < 1000000000 && nint((ymax - dmin) / static_cast<float>(gy)) >= 10)
        gy *= 2;
    return gy;
}

} // namespace detail

// ymax is taken as given and not recomputed from the points; the offset of the difference curve,
// the mark heights, the decimals and the upper world bound all derive from it, so it has to fit
// the pattern being written.
void Write_Pattern_Export(int ipat, int nref, float ymax, int npts) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const size_t c = ix(ipat);
    std::string date, time;
    lkrn_front_end::Write_Run_Date_Time(date, time);
    const std::string file = detail::grace_file(ipat);
    // Limits the count to the rows the array holds. An unallocated array or a negative count gives
    // 0, which leads to the early return below; for the reflections, 0 just leaves the marks out.
    npts = std::clamp(npts, 0, static_cast<int>(pa.TXV.allocated() ? pa.TXV.extent(0) : 0));
    nref = std::clamp(nref, 0, static_cast<int>(ra.REFS.allocated() ? ra.REFS.extent(0) : 0));
    // Returning before the unit is opened leaves an earlier file of the same name untouched, and
    // lets the code below read the first and last point without a further test.
    if (npts < 1) {
        const std::string text = " => File " + file + " not written: the pattern has no points";
        lkrn_front_end::Write_Message(text);
        if (rt::unit_opened(g::Listing_Unit))
            rt::write_unit(g::Listing_Unit, "(a)", {text});
        return;
    }
    const int uni = t::Uni[c];
    // A sixteenth of the largest intensity is the step between rows of reflection marks, so ymax
    // 8000 gives 500. The clamp comes before the cast because converting a float outside the range
    // of int is undefined.
    const int m16 = static_cast<int>(std::trunc(std::clamp(0.0625f * ymax, -2.0E9f, 2.0E9f)));
    // The difference curve below the pattern; excluded points count with 0.
    std::vector<float> D(static_cast<size_t>(npts));
    float dmin = 0.0f;
    for (size_t j = 0; j < D.size(); ++j) {
        const float x = pa.TXV(j, c);
        const float d = excluded(c, x) ? 0.0f : pa.Y(j, c) - pa.YC(j, c);
        // Lowers the curve by a quarter of ymax to set it apart from the pattern: with ymax 8000,
        // observed 5000 and calculated 4900, the stored value is 100 - 2000 = -1900. An excluded
        // point is stored as -2000 and still counts for dmin.
        D[j] = d - 0.25f * ymax;
        // The first point replaces the initial 0, so dmin is a true minimum even if the whole
        // curve lies above 0.
        dmin = j == 0 ? D[j] : std::min(dmin, D[j]);
    }
    // Six figures of the largest count and more; below 10 a decimal more for each power of ten
    // (counts normalised to a monitor).
    const int ydec = ymax < 1000.0f      ? 4 + rt::count_decimals(ymax, 10.0f)
                     : ymax < 10000.0f   ? 3
                     : ymax < 100000.0f  ? 2
                     : ymax < 1000000.0f ? 1
                                         : 0;
    const std::string xf = uni == 1 ? "f12.3" : "f12.5";
    // One mark takes one record: the position in the same format as the curve points, then the
    // height as a whole number.
    const std::string bragg_fmt = "(" + xf + ",i10)";
    // The world runs from the first to the last stored point, which relies on the points being in
    // scan order. Excluded points at the ends still widen it.
    const float x_first = pa.TXV(0, c), x_last = pa.TXV(static_cast<size_t>(npts - 1), c);
    const int hx = detail::x_tick_major(uni, x_first, x_last);
    const int gy = detail::y_tick_major(ymax, dmin);

    const int u = rt::free_unit(30, 499);
    // Replace makes a repeated run overwrite the previous file instead of failing on it or
    // appending to it.
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    // The test for a negative unit stands first, so open_unit is not called when no unit from 30
    // to 499 is free.
    if (u < 0 || rt::open_unit(u, file, o) != 0)
        lkrn_front_end::Stop_Warning(" => Error opening the file: " + file, 1);
    const Writer w{u};
    write_head(w);
    rt::write_unit(u, "(a,f14.5)", {"@    world xmin ", x_first});
    rt::write_unit(u, "(a,f14.5)", {"@    world xmax ", x_last});
    // The world of normalised counts keeps their figures: two decimals and one more for each
    // power of ten its largest bound lies below 1.
    const int wdec = 2 + rt::count_decimals(std::max(std::fabs(dmin), std::fabs(ymax)), 1.0f);
    // The lower bound is the lowest point of the shifted difference curve, not 0, or that curve
    // would be cut off. Each bound gets its own field width, since the two can differ in length.
    rt::write_unit(u, "(a," + rt::widened_f(14, wdec, dmin) + ")", {"@    world ymin ", dmin});
    rt::write_unit(u, "(a," + rt::widened_f(14, wdec, ymax) + ")", {"@    world ymax ", ymax});
    for (const char *s :
         {"@    stack world 0, 0, 0, 0", "@    znorm 1", "@    view xmin 0.1500",
          "@    view xmax 1.1500", "@    view ymin 0.1500", "@    view ymax 0.8500"})
        w(s);
    // The title loses the characters that would end its string.
    std::string_view title = t::Title;
    // Drops a leading "COMM" keyword from the title. substr accepts a title shorter than four
    // characters, so a short or empty one just fails the comparison.
    if (title.substr(0, 4) == "COMM")
        title.remove_prefix(4);
    w("@    title \" " +
      std::string(lkrn_text::trim_right(lkrn_igor_file::detail::command_text(title))) + " \" ");
    for (const char *s :
         {"@    title font 0", "@    title size 1.50000", "@    title color 1",
          "@    subtitle \"\"", "@    subtitle font 0", "@    subtitle size 1.00",
          "@    subtitle color 1", "@    xaxes scale Normal", "@    yaxes scale Normal",
          "@    xaxes invert off", "@    yaxes invert off"})
        w(s);
    // The quotes are part of the value because write_axis writes the label as it stands.
    const std::string xlabel = uni == 0   ? "\"2Theta (degrees)\""
                               : uni == 1 ? "\"T.O.F.(micro-seconds)\""
                                          : "\"Energy(KeV)\"";
    write_axis(w, true, xlabel, hx);
    write_axis(w, false, "", gy);
    write_frame(w);
    write_sets(w);

    // The data blocks; points and marks in excluded regions are left out.
    for (int s = 0; s < 3; ++s) {
        // The target number ties the rows that follow to the styles from write_sets: 0 observed, 1
        // calculated, 2 difference.
        w("@target G0.S" + rt::int_text(s));
        w("@type xy");
        // Grace reads the points by blanks: a count too wide for its 12 columns (summed frames
        // of 1E10) takes the field that holds it after a blank.
        std::string row;
        for (size_t j = 0; j < D.size(); ++j) {
            const float x = pa.TXV(j, c);
            // D has an entry for excluded points too, so that j means the same point in D and in
            // the point arrays; that is why the test is repeated here.
            if (excluded(c, x))
                continue;
            row = rt::write_fmt("(" + xf + ")", {x});
            row += rt::spaced_f(12, ydec, s == 0 ? pa.Y(j, c) : s == 1 ? pa.YC(j, c) : D[j]);
            w(row);
        }
    }
    w("@target G0.S3");
    w("@type xy");
    // Collects position and height in pairs for a single write after the loop. The two add calls
    // must stay together and in this order, or the values would land in the wrong columns.
    rt::OutList marks;
    // Sum of the pattern's own term and the one from the resolution file; the branches for uni 1
    // and 2 use it, the angular branch does not.
    const float dtt2 = t::Pattern_Globals.value(ipat, Pattern_Slot::Dtt2) +
                       lkrn_resolution_tables::Irf_Parameters[c].Dtt2_i;
    for (int r = 0; r < nref; ++r) {
        const size_t rr = static_cast<size_t>(r);
        const float P0 = ra.REFS(rr, 1, c), d = ra.REFS(rr, 3, c);
        float sigma = 0.0f, z = 0.0f;
        if (uni == 1) {
            // For profile 10 both corrections stay 0 and the mark stands at the stored position;
            // Write_Igor_File makes the same exception for its ticks.
            if (t::Npr[c] != 10) {
                sigma = dtt2 * d * d;
                z = t::Pattern_Globals.value(ipat, Pattern_Slot::Zero) +
                    lkrn_resolution_tables::Irf_Parameters[c].Zero_i;
            }
        } else if (uni == 2) {
            // Where the profile puts the peak: the pattern's zero too (the resolution file's
            // takes no part in energy).
            sigma = dtt2 / (d * d);
            z = t::Pattern_Globals.value(ipat, Pattern_Slot::Zero);
        } else {
            // 57.2958 turns degrees into radians. P0 is the full scattering angle, so theta is
            // half of it.
            const float phi = P0 / 57.2958f, theta = (P0 * 0.5f) / 57.2958f;
            const float a = t::Pattern_Globals.value(ipat, Pattern_Slot::SyCos),
                        b = t::Pattern_Globals.value(ipat, Pattern_Slot::SySin);
            // The flag changes the angle of the cosine term alone; the sine term uses the full
            // angle either way. At P0 = 60 with a = 0.1 and b = 0, the shift is 0.05 with the flag
            // set and about 0.087 without it.
            sigma = t::Job_Ilo_Flag[c] ? a * std::cos(phi) + b * std::sin(phi)
                                       : a * std::cos(theta) + b * std::sin(phi);
            z = t::Pattern_Globals.value(ipat, Pattern_Slot::Zero);
        }
        const float P = P0 + sigma + z;
        // The corrected position is tested, not the stored one, so a mark is dropped according to
        // where it would be drawn.
        if (excluded(c, P))
            continue;
        // Integer division by 2 to the 27th keeps the upper part of the packed word and drops the
        // rest. A negative quotient is mapped to a number above 8, for example -3 to 11, so n is
        // not negative when the height is computed.
        int n = ra.IREFS(rr, c) / 134217728;
        if (n < 0)
            n = 8 - n;
        marks.add(P);
        // Each higher n sits one step lower: with m16 = 500, n = 1 gives 0, n = 2 gives -500 and n
        // = 3 gives -1000.
        marks.add(m16 - m16 * n);
    }
    // The format describes one pair and is used again for each further pair in the list. Without
    // marks nothing is written after the set's "@type xy" line.
    if (marks.size() != 0)
        rt::write_unit(u, bragg_fmt, marks);
    // The results of the single writes are not looked at here; the status from closing the unit
    // decides whether an error is reported. Unlike a failed open, this gives a message, and a
    // listing line if the listing is open, without a call to Stop_Warning.
    const int iostat = rt::close_unit(u);
    if (iostat != 0) {
        const std::string text =
            " => Error writing file: " + file + " (" + rt::iostat_message(iostat) + ")";
        lkrn_front_end::Write_Message(text);
        if (rt::unit_opened(g::Listing_Unit))
            rt::write_unit(g::Listing_Unit, "(a)", {text});
    }
}

} // namespace lkrn_grace_file
