/*
 * Loads a measured powder profile into the shared Optimiser_Observations, and later writes the
 * observed and calculated curves with one row for each reflection. The reflections must be read
 * first, since the reader limits the points to those that list can serve, and the writer takes its
 * rows from it. A file that does not open or a count too large for memory sets Err_Obs; a bad
 * header or contribution block stops the run through Io_Stop; a point line that does not read just
 * ends the profile early.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/file_names.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "tools/quellmark/quellmark.h"

namespace lkrn_quellmark {

namespace rt = lkrn_runtime;

void Read_Profile_Intensities(std::string_view file) {
    auto &O = Optimiser_Observations;
    int u = 0;
    lkrn_string_utilities::get_logunit(u);
    std::string name(lkrn_text::trim(file));
    // Only a point of the file's own name is an extension: one of a folder (run.1/) is not.
    if (rt::extension_point(name) == std::string::npos)
        name += ".spr";
    O.Profile_File = name;
    if (u < 0 || rt::open_unit(u, name,
                               {.status = rt::Status::Old,
                                .action = rt::Action::Read,
                                .position = rt::Position::Rewind}) != 0) {
        O.Err_Obs = true;
        O.Err_Obs_Mess = (" Error reading the profile intensity file: " + name).substr(0, 256);
        return;
    }
    std::string text;
    int npoints = 0, neff = 0;
    if (const int ios = rt::read_record(u, text); ios != 0)
        Io_Stop(u, name, ios);
    if (const int ios = rt::read_list_unit(u, {npoints, neff}); ios != 0)
        Io_Stop(u, name, ios);
    // The points, and each point's contributions, are sized from the file: a count the memory
    // cannot hold is a damaged file, refused before anything is sized or changed.
    const auto beyond_memory = [&](long long count, std::string_view what) {
        O.Err_Obs = true;
        O.Err_Obs_Mess =
            (" Error reading the profile intensity file: " + name + ", line " +
             rt::int_text(rt::unit_record(u).value_or(0)) + ": " + rt::int_text(count) + " " +
             std::string(what) + ", more than the memory holds")
                .substr(0, 256);
        rt::close_unit(u);
    };
    if (!rt::memory_allows(rt::array_bytes({std::max(npoints, 0)}, sizeof(Profile_Point_Type)))) {
        beyond_memory(npoints, "points");
        return;
    }
    // Zero means that no resolution cut has set a limit, and the file's own count is taken. With
    // 120 in the file and 100 reflections in the list, the limit becomes 100.
    if (O.Profile_Max_Ref == 0)
        O.Profile_Max_Ref = neff;
    // Points must not name reflections the list does not hold.
    O.Profile_Max_Ref = std::min(O.Profile_Max_Ref, O.Opt_Reflections.NRef);
    npoints = std::max(npoints, 0);
    O.Profile_NPoints = npoints;
    O.Profile_Points.assign(static_cast<std::size_t>(npoints), Profile_Point_Type{});
    for (int i = 0; i < 2; ++i)
        if (const int ios = rt::read_record(u, text); ios != 0)
            Io_Stop(u, name, ios);
    O.Profile_Sum_Yobs = 0.0f;
    float v = 0.0f;
    for (int i = 1; i <= npoints; ++i) {
        auto &p = O.Profile_Points[static_cast<std::size_t>(i - 1)];
        int serial = 0, index = 0;
        // The serial and index are read to step over them. When a line does not read, the points
        // before it stand and the count is set to them.
        if (rt::read_list_unit(
                u, {serial, index, p.NRef1, p.NRef2, p.Yobs, p.Var, p.Ycal, p.Bckg, p.X}) != 0) {
            O.Profile_NPoints = i - 1;
            break;
        }
        v += p.Var;
        // Both ends are included: reflections 5 to 12 give 8 contributions, and an NRef2 one below
        // NRef1 gives none. The sum is formed in long long because extreme values from the file
        // could overflow an int.
        const long long ncont = static_cast<long long>(p.NRef2) - p.NRef1 + 1;
        // A point beyond the reflections ends the reading before its contributions are sized.
        if (p.NRef2 > O.Profile_Max_Ref) {
            p.NCont = static_cast<int>(std::max<long long>(ncont, 0));
            O.Profile_NPoints = i - 1;
            break;
        }
        if (ncont > std::numeric_limits<int>::max() ||
            !rt::memory_allows(rt::array_bytes({std::max(ncont, 0LL)}, sizeof(float)))) {
            beyond_memory(ncont, "contributions");
            return;
        }
        p.NCont = static_cast<int>(ncont);
        p.Cont.assign(static_cast<std::size_t>(std::max(p.NCont, 0)), 0.0f);
        O.Profile_Sum_Yobs += p.Yobs;
        // Contributions stand eight to a record after 24 skipped columns, so 19 of them take
        // records of 8, 8 and 3. The span is cut to what remains, which keeps the last read inside
        // the array.
        for (int first = 0; first < p.NCont; first += 8) {
            const std::span<float> block(p.Cont.data() + first,
                                         static_cast<std::size_t>(std::min(8, p.NCont - first)));
            if (const int ios = rt::read_fmt_unit(u, "(24x,8f12.4)", {block}); ios != 0)
                Io_Stop(u, name, ios);
        }
    }
    O.Profile_Mean_Var = npoints > 0 ? v / static_cast<float>(npoints) : 0.0f;
    rt::close_unit(u);
}

namespace {

// 2theta of reflection r (0-based): the .int file's value, else from lambda and sin(theta)/lambda.
float reflection_two_theta(std::size_t r) {
    const auto &O = Optimiser_Observations;
    if (r < O.Obs_Two_Theta.size())
        return O.Obs_Two_Theta[r];
    if (O.Obs_Wavelength <= 0.0f)
        return 0.0f;
    // Rounding or a reflection out of reach at this wavelength can take the sine above 1, where
    // asin would give NaN; the cap places it at 180 degrees.
    const float x = std::min(1.0f, O.Obs_Wavelength * O.Opt_Reflections.Ref[r].S);
    return 2.0f * std::asin(x) * 180.0f / std::numbers::pi_v<float>;
}

} // namespace

// Writes over any earlier file of that name. It changes none of the shared data: scaling is
// applied to the printed values only.
void Write_Optimiser_Prf(std::string_view code) {
    const auto &O = Optimiser_Observations;
    const std::string file = std::string(lkrn_text::trim(code)) + ".prf";
    const int u = rt::free_unit();
    if (u < 0 ||
        rt::open_unit(u, file, {.status = rt::Status::Replace, .action = rt::Action::Write}) != 0)
        Io_Stop(u, file, rt::IOSTAT_OPEN);

    // The extremes start at opposite ends of the float range, so the first point replaces both.
    // The maximum covers both curves, the minimum the observed one alone.
    float ymax = -std::numeric_limits<float>::max();
    float ymin = std::numeric_limits<float>::max();
    for (const auto &p : O.Profile_Points) {
        ymax = std::max({ymax, p.Yobs, p.Ycal});
        ymin = std::min(ymin, p.Yobs);
    }
    float sc = 1.0f;
    // An infinite maximum would never come below the limit.
    if (std::isfinite(ymax))
        while (ymax >= 1.0e6f) {
            sc *= 0.1f;
            ymax *= 0.1f;
        }
    // A maximum below 1 (normalised counts) would leave the four decimals a figure or none
    // of each value: it is scaled up by powers of 10 until it reaches 1, as kstr's profile
    // files are. The bound keeps the scale finite near the smallest floats.
    const float unscaled = ymax;
    // Each pass multiplies the unscaled maximum anew, so ymax agrees with the scaled values
    // printed below. A maximum of 0.03 ends at 3 with a scale of 100.
    while (ymax > 0.0f && ymax < 1.0f && sc < 1.0e30f) {
        sc *= 10.0f;
        ymax = sc * unscaled;
    }
    // Decimals give way as the integer part grows: 2500 is printed as 2500.00, while 250000 has
    // room for no decimals at all.
    const char *point_format = ymax < 100.0f      ? "(f12.4,4(a,f8.4))"
                               : ymax < 1000.0f   ? "(f12.4,4(a,f8.3))"
                               : ymax < 10000.0f  ? "(f12.4,4(a,f8.2))"
                               : ymax < 100000.0f ? "(f12.4,4(a,f8.1))"
                                                  : "(f12.4,4(a,f8.0))";
    const std::string_view tab = "\t";
    const std::string_view blanks = "        ";
    rt::write_unit(u, "(a)", {" Observed and calculated profiles at the end of Quellmark"});
    rt::write_unit(u, "(i3,i7,5f12.5,i5)",
                   {1, O.Profile_NPoints, O.Obs_Wavelength, O.Obs_Wavelength, 0.0f, 0.0f, 0.0f, 0});
    rt::write_unit(u, "(3i6)", {O.Opt_Reflections.NRef, 0, 0});
    rt::write_unit(u, "(15a)",
                   {" 2Theta", tab, "Yobs", tab, "Ycal", tab, "Yobs-Ycal", tab, "Backg", tab,
                    "Posr", tab, "(hkl)", tab, "K"});
    // The background column is one constant level below zero for positive counts: a lowest
    // observed value of 40 at scale 1 gives -10.
    const float backg = -0.25f * sc * ymin;
    for (int i = 0; i < O.Profile_NPoints; ++i) {
        const auto &p = O.Profile_Points[static_cast<std::size_t>(i)];
        // The difference curve is moved down by a quarter of the maximum to keep it clear of the
        // others. With 900 observed, 880 calculated and a maximum of 1000 it is printed at -230.
        // The maximum is already scaled, so it is not multiplied by sc again.
        rt::write_unit(u, point_format,
                       {p.X, tab, sc * p.Yobs, tab, sc * p.Ycal, tab,
                        sc * (p.Yobs - p.Ycal) - 0.25f * ymax, tab, backg});
    }
    for (int r = 0; r < O.Opt_Reflections.NRef; ++r) {
        const auto &h = O.Opt_Reflections.Ref[static_cast<std::size_t>(r)].H;
        // Four blank fields fill the columns of the curves, so the reflection's own values fall
        // under the Posr, (hkl) and K headings.
        rt::write_unit(u, "(f12.4,9a,i8,a,3i3,a,2i3)",
                       {reflection_two_theta(static_cast<std::size_t>(r)), tab, blanks, tab, blanks,
                        tab, blanks, tab, blanks, tab, 0, "\t(", h[0], h[1], h[2], ")\t", 0, 1});
    }
    // Buffered output may fail only when it is flushed, so the result of closing is checked as
    // well.
    if (const int ios = rt::close_unit(u); ios != 0)
        Io_Stop(u, file, ios);
}

} // namespace lkrn_quellmark
