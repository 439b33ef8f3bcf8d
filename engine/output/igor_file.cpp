#include "engine/output/igor_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_igor_file {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

// Reflection j's tick (0-based): its stored position and the zero, and for time of flight and
// energy the terms the profile adds (the quadratic conversion term, the resolution file's
// zero in time of flight), without which a tick stood beside its peak.
float tick_position(int ipat, int j, float zero) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t q = static_cast<std::size_t>(ipat - 1), jj = static_cast<std::size_t>(j);
    const float P0 = ra.REFS(jj, 1, q);
    const int uni = t::Uni[q];
    if (uni != 1 && uni != 2)
        return P0 + zero;
    const auto &irf = lkrn_resolution_tables::Irf_Parameters[q];
    const float d = ra.REFS(jj, 3, q);
    const float dtt2 =
        t::Pattern_Globals.value(ipat, lkrn_model_slots::Pattern_Slot::Dtt2) + irf.Dtt2_i;
    if (uni == 2)
        return P0 + zero + dtt2 / (d * d);
    return t::Npr[q] == 10 ? P0 : P0 + zero + irf.Zero_i + dtt2 * d * d;
}
using std::size_t;

constexpr int U = 17;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
void line(const std::string &s) {
    rt::write_record(U, s);
}
std::string num(int n) {
    return rt::int_text(n);
}

// The phase names, each cut to 30 characters, joined by IGOR's line break and
// cut at 240 characters.
std::string phase_text(int nph) {
    std::string s;
    for (int k = 1; k <= nph; ++k) {
        if (k > 1)
            s += "\\r";
        const std::string name = detail::command_text(t::Phase_Header[ix(k)].Name);
        s += std::string(lkrn_text::trim_right(std::string_view(name).substr(0, 30)));
    }
    return s.substr(0, std::min<size_t>(s.size(), 240));
}

} // namespace

namespace detail {
std::string command_text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s)
        if (ch != '"' && ch != '\\')
            out += ch;
    return out;
}
} // namespace detail

void Write_Igor_File(int ipat, int nref_total, int nph, int npts, float chi2) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const size_t c = ix(ipat);
    nph = std::clamp(nph, 0, t::Max_Phases);
    npts = std::clamp(npts, 0, static_cast<int>(pa.TXV.allocated() ? pa.TXV.extent(0) : 0));
    nref_total =
        std::clamp(nref_total, 0, static_cast<int>(ra.REFS.allocated() ? ra.REFS.extent(0) : 0));
    const int job = t::Job[c];
    const bool obs = std::abs(job) <= 1;
    const std::string xw = job < 0 ? "TOF" : "TwoTheta";
    const float thmin = t::Thmin[c], thmax = t::Thmax[c],
                zero = t::Pattern_Globals.value(ipat, Pattern_Slot::Zero);

    std::string date, time;
    lkrn_front_end::Write_Run_Date_Time(date, time);
    const std::string fdate = date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4);
    const std::string ftime = time.substr(0, 2) + ":" + time.substr(2, 2) + ":" +
                              time.substr(4, 2) + "." + time.substr(7, 1);

    // 1, 2. The pattern waves.
    line("IGOR");
    float d = 0.0f, b = -99999.0f, largest = 0.0f;
    for (int i = 0; i < npts; ++i) {
        const size_t ii = static_cast<size_t>(i);
        const float x = pa.TXV(ii, c), y = pa.Y(ii, c), yc = pa.YC(ii, c);
        if (x >= thmin && x <= thmax) {
            d = std::max(d, yc);
            if (obs) {
                d = std::max(d, y);
                b = std::max(b, y - yc);
            }
        }
        for (const float v : {yc, obs ? y : 0.0f, obs ? y - yc : 0.0f})
            if (std::isfinite(v))
                largest = std::max(largest, std::fabs(v));
    }
    if (obs)
        line("WAVES     " + xw + ",       Iobs,   Icalc,  Diff");
    else
        line("WAVES     " + xw + ",       Icalc");
    line("BEGIN");
    // IGOR reads the waves by blanks: counts keep six figures of the largest, two decimals and
    // one more for each power of ten it lies below 1000 (counts normalised to a monitor), and
    // a value too wide for its 12 columns (summed frames of 1E9) the field that holds it after
    // a blank.
    const int decimals = 2 + rt::count_decimals(largest);
    std::string row;
    for (int i = 0; i < npts; ++i) {
        const size_t ii = static_cast<size_t>(i);
        const float y = pa.Y(ii, c), yc = pa.YC(ii, c);
        row = rt::write_fmt("(f12.3)", {pa.TXV(ii, c)});
        if (obs)
            row += rt::spaced_f(12, decimals, y) + rt::spaced_f(12, decimals, yc) +
                   rt::spaced_f(12, decimals, y - yc);
        else
            row += rt::spaced_f(12, decimals, yc);
        line(row);
    }
    line("END");

    // The offsets of summed frames (counts of 1E10) stay within the range of whole numbers.
    const auto whole = [](double v) { return static_cast<int>(std::clamp(v, -2.0E9, 2.0E9)); };
    const int gq = whole(d / 30.0f);
    const int q4 = gq / 4;
    const double n = nph, g = gq, q = q4;
    const int od = whole(-(b + static_cast<float>(n * (g + q))));
    const int oe = whole(-(n * g + (n - 1.0) * q));

    // 3. The tick waves, one pair per phase; names take two digits from phase
    // 10 on, so that the waves of phases 1 and 10 stay apart.
    for (int k = 1; k <= nph; ++k) {
        line("WAVES     Phase" + num(k) + ", tik" + num(k));
        line("BEGIN");
        rt::OutList ticks;
        for (int j = 0; j < nref_total; ++j)
            if (lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(static_cast<size_t>(j), c)).phase == k) {
                ticks.add(tick_position(ipat, j, zero));
                ticks.add(-gq);
            }
        rt::write_unit(U, "(f12.3,1x,i10)", ticks);
        line("END");
    }
    // 4. The excluded regions, clipped to the scan.
    const int nex = std::clamp(t::Nex[c], 0, t::Max_Excluded_Regions);
    for (int r = 1; r <= nex; ++r) {
        line("WAVES Excrg" + num(r) + ", excl" + num(r));
        line("BEGIN");
        rt::write_unit(U, "(f12.2,1x,i10,/,f12.2,1x,i10,/,'END')",
                       {std::max(thmin, t::Excluded_Low[c][ix(r)]), oe,
                        std::min(thmax, t::Excluded_High[c][ix(r)]), oe});
    }
    // 5-7. The display commands.
    line("X Silent 1");
    line("X DefaultFont Times");
    if (obs) {
        line("X Display Iobs, Icalc, Diff vs " + xw);
        line("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
        // IGOR reads the command back: a time of flight past 99999.99 takes wider fields.
        rt::write_unit(
            U, "(a," + rt::widened_f(8, 2, thmin) + ",a," + rt::widened_f(8, 2, thmax) + ")",
            {"X SetAxis bottom ", thmin, ", ", thmax});
        line("X Modify lsize(Iobs)=2");
        rt::write_unit(U, "(a,i7,a)", {"X Modify offset(Diff)={0,", od, "}"});
    } else {
        line("X Display Icalc vs " + xw);
    }
    line("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
    line("X Modify mirror(left)=2, mirror(bottom)=2");
    line("X Modify gfSize=12");
    // 8, 9. The regions and the tick rows, each row one step below the last.
    for (int r = 1; r <= nex; ++r) {
        line("X Append excl" + num(r) + " vs Excrg" + num(r));
        line("X Modify mode(excl" + num(r) + ")=7, hbFill(excl" + num(r) + ")=4");
        line("X Modify rgb(excl" + num(r) + ")=(6421,62320,64794)");
    }
    for (int k = 1; k <= nph; ++k) {
        line("X Append tik" + num(k) + " vs Phase" + num(k));
        line("X Modify mode(tik" + num(k) + ")=1");
    }
    for (int k = 2; k <= nph; ++k)
        rt::write_unit(U, "(a,i6,a)",
                       {"X Modify offset(tik" + num(k) + ")={0,", whole((k - 1) * -(g + q)), "}"});
    // 10. The text box; user texts lose the characters that would end its string.
    const std::string code(lkrn_text::trim_right(detail::command_text(g::Run_File_Names[0])));
    const std::string box = "X TextBox /F=2/S=3/A=RT \"";
    const std::string phases = phase_text(nph);
    if (obs)
        rt::write_unit(U, "(9a,f7.2,a)",
                       {box + "Files: ", code, "\\rDate of fit: \\Z09 ", fdate, "/ ", ftime,
                        "\\Z12\\r", phases, "\\rChi2 = ", chi2, "\""});
    else if (t::Dum != 0)
        line(box + "File:" + code + "\\rPattern calculation: \\Z09 " + fdate + "/ " + ftime +
             "\\Z12\\rRandomized with Poisson noise\\r" + phases + "\"");
    else
        line(box + "File:" + code + "   \\rPattern calculation: \\Z09 " + fdate + "/ " + ftime +
             "\\Z12\\r" + phases + "\"");
    // 11-13. Labels, title and date.
    line("X Label left \"\\Z14Intensity\"");
    line(job < 0 ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\""
                 : "X Label bottom \"\\Z142-Theta (in degrees)\"");
    line("X TileWindows/O=1/C");
    line("X ShowInfo");
    std::string_view title = t::Title;
    if (title.substr(0, 4) == "COMM")
        title.remove_prefix(4);
    line("X | Title of data set: " +
         std::string(lkrn_text::trim_right(detail::command_text(title))));
    line("X | Date of run: " + fdate + " / " + ftime);
    line("X Beep");
    line("X Beep");
    const std::string file = rt::unit_file(U).value_or("");
    const int iostat = rt::close_unit(U);
    if (iostat != 0) {
        const std::string text =
            " => Error writing file: " + file + " (" + rt::iostat_message(iostat) + ")";
        lkrn_front_end::Write_Message(text);
        if (rt::unit_opened(g::Listing_Unit))
            rt::write_unit(g::Listing_Unit, "(a)", {text});
    }
}

} // namespace lkrn_igor_file
