/*
 * Decides whether a newly loaded profile may share the plot's x-space, and rewrites profiles from
 * one x-space to another. Check_Xspace_Records compares the profile's scattering variable with
 * Plot_State.xspace: an empty plot adopts it, a d, Q or s plot converts a 2theta or TOF profile by
 * way of d, and other pairs are taken or refused unconverted. Most converters hand one formula to
 * convert, which applies it to points, reflections and excluded regions alike. They read their
 * constants from the pattern's conversion array without testing them, so the checks have to come
 * first. Plot_State is written only by Set_Axis_Legends.
 */
#include "plotter/files/xspace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

using lkrn_math_general::asind_sp;
using lkrn_math_general::sind_sp;
using lkrn_text::trim_right;

namespace {

constexpr char CR = '\r';
constexpr double Two_Pi = 6.283185307179586;

// Each name serves both as a profile's scattering variable and as a plot's x-space. A name added
// here also needs a row in Set_Axis_Legends, or the plot would change x-space and keep its old
// legends.
constexpr std::array<std::string_view, 6> General = {"Lambda",    "Energy", "Temperature",
                                                     "Frequency", "Time",   "Distance"};

bool general(std::string_view v) {
    return std::find(General.begin(), General.end(), v) != General.end();
}

std::string refusal(std::string_view line1, std::string_view line2) {
    std::string m(line1);
    m += CR;
    m += line2;
    return m;
}

// A count outside the size of x is cut to it: with npts 500 and 300 values in x, the loops run
// over 300. Other lists can be shorter still and need their own bound.
int point_count(const Diffraction_Pattern &p) {
    return std::clamp(p.npts, 0, static_cast<int>(p.x.size()));
}

// With no points the limits keep their starting values, which gives an inverted range: x_min is
// the largest float and x_max its negative.
void extents(Diffraction_Pattern &p) {
    constexpr float big = std::numeric_limits<float>::max();
    const int n = point_count(p);
    float xlo = big, xhi = -big, ylo = big, yhi = -big;
    for (int j = 0; j < n; ++j) {
        xlo = std::min(xlo, p.x[j]);
        xhi = std::max(xhi, p.x[j]);
    }
    for (int j = 0; j < std::min(n, static_cast<int>(p.y.size())); ++j) {
        ylo = std::min(ylo, p.y[j]);
        yhi = std::max(yhi, p.y[j]);
    }
    p.x_min = xlo;
    p.x_max = xhi;
    p.y_min = ylo;
    p.y_max = yhi;
}

// A list shorter than n, such as an empty one, is left alone rather than reversed in part. Values
// beyond n keep their places.
template <class T> void reverse_first(std::vector<T> &v, int n) {
    if (static_cast<int>(v.size()) >= n)
        std::reverse(v.begin(), v.begin() + n);
}

// k counts from 0, the notice from 1. Later regions move down one slot: deleting k = 1 of 3 puts
// region 2 into slot 1 and leaves nexcl at 2. A caller walking the list must go from the last
// region to the first, or it would skip the one moved into slot k.
void delete_region(Profile_Info &info, int k, std::vector<std::string> &notices) {
    notices.push_back("The excluded region No. " + lkrn_runtime::write_fmt("(i3)", {k + 1}) +
                      " of" + CR + std::string(trim_right(info.file_name)) +
                      " contains an invalid value." + CR + "This excluded region will be deleted");
    for (int r = k; r + 1 < info.nexcl; ++r) {
        info.excl_low[r] = info.excl_low[r + 1];
        info.excl_high[r] = info.excl_high[r + 1];
    }
    --info.nexcl;
}

// The common skeleton of every step: points, reversal of a decreasing map, extents,
// reflection positions, and the regions (low from the old high for a decreasing map).
template <class Map>
void convert(Diffraction_Pattern &p, Profile_Info &info, bool decreasing, Map map) {
    // The flag decreasing must match the direction of map: with a wrong one the points would end
    // up descending and each region's low above its high.
    const int n = point_count(p);
    for (int j = 0; j < n; ++j)
        p.x[j] = map(p.x[j]);
    if (decreasing)
        Reverse_Profile_Points(p);
    extents(p);
    // Reflections are mapped where they stand and not reversed, so index r still means the same
    // reflection afterwards.
    for (int r = 0; r < std::min(info.nref, static_cast<int>(info.position.size())); ++r)
        info.position[r] = map(info.position[r]);
    // A region keeps its slot and only its bounds trade places. Under 1/v the region 2 to 4 maps
    // to 0.5 and 0.25 and is stored as low 0.25, high 0.5.
    for (int k = 0; k < std::clamp(info.nexcl, 0, Max_Excluded_Regions); ++k) {
        const float lo = map(info.excl_low[k]), hi = map(info.excl_high[k]);
        info.excl_low[k] = decreasing ? hi : lo;
        info.excl_high[k] = decreasing ? lo : hi;
    }
}

float inverse(float v) {
    return 1.0f / v;
}

// A 2theta or TOF profile joining a plot in d, q or s: its constant checked (one retry
// through the dialog), then converted through d.
void convert_on_load(Diffraction_Pattern &p, Profile_Info &info, std::string_view space, bool tof,
                     const Ask_Xspace_Constants &ask, int &flag, std::string &message,
                     std::vector<std::string> &notices) {
    auto check = tof ? Check_Dtt1 : Check_Lambda;
    check(p, info, flag, message);
    if (flag != 0) {
        // An empty ask counts as a cancel. When ask returns true the constants must already be in
        // p, because the second check reads them there; if that fails too, its own message stands
        // and nothing has been converted.
        if (!ask || !ask(p, info, tof)) {
            flag = -1;
            message = "Load profile cancelled";
            return;
        }
        check(p, info, flag, message);
        if (flag != 0)
            return;
    }
    if (tof)
        Convert_TOF_D(p, info, notices);
    else
        Convert_2Theta_D(p, info, notices);
    // The profile is in d by now. For d = 2 the second step gives Q = 3.1416 or s = 0.5; a d-space
    // plot needs none.
    if (space == "q-space")
        Convert_D_Q(p, info);
    else if (space == "s-space")
        Convert_D_S(p, info);
    flag = 0;
}

// The decision for a plot in one of the seven diffraction x-spaces; an empty text accepts.
std::string diffraction_refusal(std::string_view space, std::string_view var) {
    struct Row {
        std::string_view space, var, line1, line2;
    };
    static constexpr std::string_view Merge = "It is not possible to merge different x-spaces";
    static constexpr std::string_view Not_Permitted = "conversion of xspace is not permitted";
    // 2theta or TOF against d, Q or s has no row, because Check_Xspace_Records converts those
    // pairs before it asks here. A pair found neither here nor by the general test below, such as
    // TOF on TOF, is accepted.
    static constexpr std::array<Row, 10> Rows = {{
        {"2theta", "TOF", "Present space: 2theta, file in TOF,",
         "It is not possible to merge different scattering variables "},
        {"2theta", "mono", "Present Space: 2theta, file type Integrated Intensity,", Not_Permitted},
        {"TOF", "2theta", "Present space: TOF, file in 2theta,",
         "It is not possible to merge different scattering variables"},
        {"TOF", "mono", "Present space: TOF, file type Integrated Intensity,", Not_Permitted},
        {"mono", "2theta", "Present space: Integrated Intensity, file in 2theta,", Not_Permitted},
        {"mono", "TOF", "Present space: Integrated Intensity, file in TOF,", Not_Permitted},
        {"mono", "mono", "Present space: Integrated Intensity, file type Integrated Intensity,",
         "only one profile of type Integrated Intensity can be plotted at same time"},
        {"d-space", "mono", "Present space: d-spacing, file type Integrated Intensity,",
         "only a single Integrated Intensity type is allowed at the same time"},
        {"q-space", "mono", "Present Space: q-space, file type Integrated Intensity ,",
         "only one profile of type Integrated Intensity is allowed at same time"},
        {"s-space", "mono", "Present Space: s-space, file type Integrated Intensity,",
         "only one Integrated Intensity pattern is allowed at the same time"},
    }};
    for (const Row &r : Rows)
        if (r.space == space && r.var == var)
            return refusal(r.line1, r.line2);
    if (general(var)) {
        const std::string_view name = space == "mono"      ? "Integrated Intensity"
                                      : space == "d-space" ? "d-spacing"
                                                           : space;
        return refusal("Present Space: " + std::string(name) + ", file type: General Abcisa,",
                       Merge);
    }
    return {};
}

} // namespace

// ---- The check of a new profile ------------------------------------------------------

void Check_Xspace_Records(Diffraction_Pattern &p, const Profile_Info &info,
                          const Ask_Xspace_Constants &ask, int &flag, std::string &message,
                          std::vector<std::string> &notices, std::size_t length) {
    // Refusal is the default: a refusing path need only set a message, and flag becomes 0 just
    // where the profile is accepted.
    flag = -1;
    const std::string var(trim_right(p.scattering_variable));
    const std::string space(trim_right(Plot_State.xspace));
    const std::string unknown = "Unknown scattering variable: " + var;
    const bool diffraction = var == "2theta" || var == "TOF" || var == "mono";
    static constexpr std::array<std::string_view, 7> Spaces = {
        "----", "2theta", "TOF", "mono", "d-space", "q-space", "s-space"};
    const auto done = [&] { message = message.substr(0, std::min(length, message.size())); };

    if (std::find(Spaces.begin(), Spaces.end(), space) == Spaces.end() && !general(space)) {
        message = "Curvista in unknown X-space ";
        return done();
    }
    // The first profile stays in its own units and gives the plot its x-space. One whose variable
    // is already d-space, q-space or s-space is not accepted and ends as unknown.
    if (space == "----") {
        if (diffraction) {
            Set_Axis_Legends(var);
        } else if (general(var)) {
            // A blank legend_x must become no legend at all, or Set_Axis_Legends would replace the
            // table's text with an empty one.
            const std::string legend(trim_right(p.legend_x));
            Set_Axis_Legends(var, std::nullopt,
                             legend.empty() ? std::nullopt : std::optional<std::string>(legend));
        } else {
            message = unknown;
            return done();
        }
        flag = 0;
        message = "noerror";
        return done();
    }
    if (general(space)) {
        const std::string m = "It is not possible to merge different x-spaces";
        if (var == space) {
            flag = 0;
            message = "noerror";
        } else if (var == "2theta") {
            message = refusal("Present space: " + space + ", file in 2Theta,", m);
        } else if (var == "TOF") {
            message = refusal("Present space: " + space + ", file in TOF,", m);
        } else if (var == "mono") {
            message = refusal("Present Space: " + space + ", file type Integrated Intensity ", m);
        } else if (general(var)) {
            message = refusal("Present Space: " + space + ", file type General Abcisa ", m);
        } else {
            message = unknown;
        }
        return done();
    }
    if (!diffraction && !general(var)) {
        message = unknown;
        return done();
    }
    const bool reduced = space == "d-space" || space == "q-space" || space == "s-space";
    // The conversion rewrites reflection positions and excluded regions through the const
    // reference, so the caller's info must not be an object declared const.
    if (reduced && (var == "2theta" || var == "TOF")) {
        convert_on_load(p, const_cast<Profile_Info &>(info), space, var == "TOF", ask, flag,
                        message, notices);
        return done();
    }
    const std::string why = diffraction_refusal(space, var);
    if (why.empty()) {
        flag = 0;
        message = "noerror";
    } else {
        message = why;
    }
    done();
}

void Check_Lambda(const Diffraction_Pattern &p, const Profile_Info &info, int &status,
                  std::string &message) {
    // A wavelength that is not a number passes, as every test below is "not above 0".
    if (!(p.conversion[0] <= 0)) {
        status = 0;
        return;
    }
    status = -1;
    message = "lambda<=0 - Value incorrect for " + std::string(trim_right(info.file_name)) + CR +
              "Operation cancelled.";
}

// For a TOF profile the same slot, conversion[0], holds dtt1 instead of the wavelength. Tof_To_D
// divides by it, so 0 is refused as well.
void Check_Dtt1(const Diffraction_Pattern &p, const Profile_Info &info, int &status,
                std::string &message) {
    if (!(p.conversion[0] <= 0)) {
        status = 0;
        return;
    }
    status = -1;
    message = "vtt1 <= 0 - Value incorrect for " + std::string(trim_right(info.file_name)) + CR +
              "Operation cancelled.";
}

// ---- Converters ------------------------------------------------------------------------

void Reverse_Profile_Points(Diffraction_Pattern &p) {
    // Every per-point list follows the points, so variances and background stay with them.
    const int n = point_count(p);
    reverse_first(p.x, n);
    reverse_first(p.y, n);
    reverse_first(p.sigma, n);
    reverse_first(p.status, n);
    reverse_first(p.calculated, n);
    reverse_first(p.background, n);
    reverse_first(p.contributions, n);
}

// Does not use convert, because a 2theta of 0 or less has no d and points, reflections and regions
// each treat that case differently. The formula is Bragg's law: for wavelength 1.54 and 2theta 60,
// sin 30 = 0.5 gives d = 1.54.
void Convert_2Theta_D(Diffraction_Pattern &p, Profile_Info &info,
                      std::vector<std::string> &notices) {
    const float lambda = p.conversion[0];
    const auto d_of = [lambda](float v) { return lambda / (2.0f * sind_sp(0.5f * v)); };
    const int n = point_count(p);
    // Downwards, so that a point of no angle takes the d just given to the one after it;
    // the last point has none after it and gets 0.
    for (int j = n - 1; j >= 0; --j) {
        if (p.x[j] > 0)
            p.x[j] = d_of(p.x[j]);
        else
            p.x[j] = j + 1 < n ? p.x[j + 1] : 0.0f;
    }
    // The fill above needs the next higher angle at j + 1, so the points may be reversed only
    // after that loop.
    Reverse_Profile_Points(p);
    extents(p);
    // A reflection at no angle would have an infinite d: 0 lies outside every window.
    for (int r = 0; r < std::min(info.nref, static_cast<int>(info.position.size())); ++r)
        info.position[r] = info.position[r] > 0 ? d_of(info.position[r]) : 0.0f;
    // Goes from the last region down, so that a deletion moves only regions already converted. One
    // bound at or below 0 is enough to delete.
    for (int k = std::clamp(info.nexcl, 0, Max_Excluded_Regions) - 1; k >= 0; --k) {
        if (info.excl_low[k] <= 0 || info.excl_high[k] <= 0) {
            delete_region(info, k, notices);
            continue;
        }
        const float lo = d_of(info.excl_high[k]), hi = d_of(info.excl_low[k]);
        info.excl_low[k] = lo;
        info.excl_high[k] = hi;
    }
}

// Bragg's law solved for the angle: wavelength 1.54 and d = 1.54 give asin 0.5 = 30 and 2theta 60.
// The old angles return only if conversion[0] is unchanged since the way to d.
void Convert_D_2Theta(Diffraction_Pattern &p, Profile_Info &info) {
    const float lambda = p.conversion[0];
    convert(p, info, true, [lambda](float v) { return 2.0f * asind_sp(lambda / (2.0f * v)); });
}

// With u = dtt1 d the equation becomes a u^2 + u - t = 0, where a = dtt2 / dtt1^2. For t = 11,
// dtt1 = 10 and dtt2 = 1, a is 0.01, disc is 1.44, the roots are 10 and -110, and the positive one
// gives d = 10 / 10 = 1.
float Tof_To_D(float t, float dtt1, float dtt2) {
    constexpr float eps = 1.0E-6f;
    if (std::abs(dtt2) <= eps)
        return t / dtt1;
    // A small a is no reason for the straight line: with dtt2/dtt1^2 near 1e-9 (a real
    // instrument) it moves d by 1e-5 of itself, while the root below stays exact.
    const float a = (dtt2 / dtt1) / dtt1;
    // The quotient can underflow to 0 although dtt2 is above eps, and the roots below divide by a.
    if (a == 0)
        return t / dtt1;
    const float c = -t;
    // For positive times this is negative only when dtt2 is. With dtt1 = 10 and dtt2 = -1 the time
    // peaks at 25 for d = 5, so t = 30 gives disc = -0.2 and d = 5.
    const float disc = 1.0f - 4.0f * a * c;
    // No real root: the vertex keeps the value finite and the points in order.
    if (disc < 0)
        return -dtt1 / (2.0f * dtt2);
    const float s = std::sqrt(disc);
    // With s near 1, s - 1 loses most of its digits. The root of larger size does not, and the
    // other follows from it, as the product of the roots is c / a.
    float r1 = (s - 1.0f) / (2.0f * a), r2 = (-1.0f - s) / (2.0f * a);
    if (std::abs(r1) > std::abs(r2))
        r2 = (c / a) / r1;
    else
        r1 = (c / a) / r2;
    // With a positive time and a negative a both roots are positive, and r1, the smaller, is the
    // one that tends to t as a goes to 0.
    const float u = r1 > 0 ? r1 : r2;
    return u / dtt1;
}

void Convert_TOF_D(Diffraction_Pattern &p, Profile_Info &info, std::vector<std::string> &notices) {
    const float dtt1 = p.conversion[0], dtt2 = p.conversion[1];
    const auto d_of = [dtt1, dtt2](float t) { return Tof_To_D(t, dtt1, dtt2); };
    const int nexcl = std::clamp(info.nexcl, 0, Max_Excluded_Regions);
    // convert would map the regions without testing their bounds, so it is shown none. The clamped
    // count must be back before delete_region lowers it.
    info.nexcl = 0; // the regions are walked below, with their deletions
    convert(p, info, false, d_of);
    info.nexcl = nexcl;
    for (int k = nexcl - 1; k >= 0; --k) {
        if (info.excl_low[k] <= 0 || info.excl_high[k] <= 0) {
            delete_region(info, k, notices);
            continue;
        }
        info.excl_low[k] = d_of(info.excl_low[k]);
        info.excl_high[k] = d_of(info.excl_high[k]);
    }
}

void Convert_D_TOF(Diffraction_Pattern &p, Profile_Info &info) {
    const float dtt1 = p.conversion[0], dtt2 = p.conversion[1];
    convert(p, info, false, [dtt1, dtt2](float d) { return d * (dtt2 * d + dtt1); });
}

// s = 1/d is its own inverse, so both directions share one map and both reverse the points.
void Convert_D_S(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, true, inverse);
}
void Convert_S_D(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, true, inverse);
}

namespace {
float two_pi_over(float v) {
    return static_cast<float>(Two_Pi / static_cast<double>(v));
}
} // namespace

void Convert_D_Q(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, true, two_pi_over);
}
void Convert_Q_D(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, true, two_pi_over);
}
// Q and s differ by a factor alone, so the points keep their order: s = 0.5 becomes Q = 3.1416.
void Convert_S_Q(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, false,
            [](float v) { return static_cast<float>(static_cast<double>(v) * Two_Pi); });
}
void Convert_Q_S(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, false,
            [](float v) { return static_cast<float>(static_cast<double>(v) / Two_Pi); });
}

// ---- Legends ---------------------------------------------------------------------------

void Set_Axis_Legends(const std::string &xspace, std::optional<std::string> marker,
                      std::optional<std::string> legend) {
    struct Row {
        std::string_view space;
        std::string_view x_legend, y_legend;
    };
    static constexpr std::string_view Counts = "Intensity (arb. units)";
    static constexpr std::array<Row, 12> Rows = {{
        {"2theta", "2theta (deg)", Counts},
        {"TOF", "TOF (µsec)", Counts},
        {"mono", "sin(theta)/lambda", "Fcalc. - Fobs."},
        {"d-space", "d-spacing (Å)", Counts},
        {"q-space", "Q (Å-1)", Counts},
        {"s-space", "s (Å-1)", Counts},
        {"Lambda", "Lambda", "F(Lambda)"},
        {"Energy", "Energy", "F(Energy)."},
        {"Frequency", "Frequency", "F(Frequency)"},
        {"Temperature", "Temperature", "F(Temperature)"},
        {"Time", "Time", "F(time)"},
        {"Distance", "Distance(R) (Angstroms)", "G(R)"},
    }};
    auto &s = Plot_State;
    // Stored before the lookup: a name without a row still becomes the plot's x-space, and the
    // legends then stay as they were.
    s.xspace = std::string(trim_right(xspace));
    for (const Row &r : Rows) {
        if (r.space != s.xspace)
            continue;
        s.XLegend = std::string(r.x_legend);
        if (legend)
            s.XLegend = std::string(trim_right(*legend)).substr(0, 30);
        // Only the presence of marker counts, not its text, and only for Distance.
        s.YLegend = std::string(r.y_legend);
        if (r.space == "Distance" && marker)
            s.YLegend = "G(R) x 1000";
        return;
    }
}

} // namespace lkrn_plotter
