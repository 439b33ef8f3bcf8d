// The initial background of every pattern, the background files and the
// additional background profiles, and the size check of Fourier filtering.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/pattern_setup.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_run_setup {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
namespace sutab = lkrn_setup_tables;

namespace {

constexpr int Bac_Unit = 12;
constexpr int Profile_Unit = 99;
constexpr float Pi = 3.14159265f;

std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}
// Background coefficient k of pattern p, counted from 1: k = 1 is the slot
// Pattern_Slot::Background itself.
float P(int p, int k) {
    return t::Pattern_Globals.value(p, Pattern_Slot::Background - 1 + k);
}
int npts_of(int p) {
    return lkrn_run_dimensions::Run_Dimensions.NPTS[idx(p)];
}

// Gives a reference, so the callers both store and add through it. Point i and pattern p count
// from 1 here, while the array counts from 0.
float &BK(int i, int p) {
    return lkrn_work_arrays::Point_Arrays.BK(std::size_t(i - 1), idx(p));
}
float TXV(int i, int p) {
    return lkrn_work_arrays::Point_Arrays.TXV(std::size_t(i - 1), idx(p));
}

void bac_end_of_file() {
    rt::close_unit(Bac_Unit);
    lkrn_front_end::Stop_Warning(" End of file *.BAC ", 1);
}

void bac_error(const std::string &name, const std::string &what) {
    // The record number belongs to the open unit, so it is fetched before the unit is closed; 0 is
    // reported when there is none.
    const long line = rt::unit_record(Bac_Unit).value_or(0);
    rt::close_unit(Bac_Unit);
    lkrn_front_end::Stop_Warning(" => Error in the background file " + name + ", line " +
                                     rt::int_text(line) + ": " + what,
                                 1);
}

// Fills the background of pattern p from its file. After one heading record, a constant-step
// pattern has a plain list of npts values, and another pattern has one line of two numbers for
// each point.
void read_background_file(int p) {
    lkrn_front_end::Open_Run_Files(12, p, 1);
    Stop_On_Open_Error();
    const std::string name = rt::unit_file(Bac_Unit).value_or(std::string());
    const int npts = npts_of(p);
    std::string line;
    // This first record is read only to step over it; a file without one is reported as ended too
    // early.
    if (rt::read_record(Bac_Unit, line) != 0)
        bac_end_of_file();
    auto &bk = lkrn_work_arrays::Point_Arrays.BK;
    if (t::Constant_Step[idx(p)] == 1) {
        // Lets the list read write straight into the pattern's column of BK. The lower limit of 0
        // keeps a negative count from becoming a huge unsigned length.
        std::span<float> col(&bk(0, idx(p)), static_cast<std::size_t>(std::max(npts, 0)));
        const int ios = rt::read_list_unit(Bac_Unit, {col});
        // A negative status is the end of the file before the column is full; a positive one is a
        // value that could not be read.
        if (ios < 0)
            bac_end_of_file();
        if (ios > 0)
            bac_error(name, "unreadable value");
    } else {
        // Counts stored values, not lines, so comment lines starting with "!" and blank lines do
        // not shift the numbering.
        int n = 0;
        while (rt::read_record(Bac_Unit, line) == 0) {
            const std::string_view text = lkrn_text::trim_left(line);
            if (!text.empty() && text[0] == '!')
                continue;
            if (lkrn_text::trim(text).empty())
                continue;
            float x = 0.0f, y = 0.0f;
            if (rt::read_list(text, {x, y}) != 0)
                bac_error(name, "a line that is not two numbers");
            // Tested before the store, so an extra line cannot write beyond this pattern's points.
            if (n >= npts)
                bac_error(name,
                          "more values than the " + rt::int_text(npts) + " points of the pattern");
            // The value goes to the next point in order; x has to be present on the line but does
            // not choose the point. The lines must therefore follow the order of the pattern's
            // points.
            BK(++n, p) = y;
        }
    }
    rt::close_unit(Bac_Unit);
}

// Interpolation through the background points; spline when cubic.
void background_points(int p, bool cubic) {
    const std::size_t q = idx(p);
    const int npts = npts_of(p);
    if (npts < 1)
        return;
    const int N = std::min(t::Nba[q], t::Max_Background_Points);
    if (N < 1)
        return;
    // One element more than the largest number of points, to leave room for the closing point that
    // may be appended at thmax.
    std::array<float, t::Max_Background_Points + 1> X{}, H{};
    for (int k = 1; k <= N; ++k) {
        X[std::size_t(k - 1)] = t::Background_Position[q][std::size_t(k - 1)];
        H[std::size_t(k - 1)] = P(p, k);
    }
    const float thmin = t::Thmin[q], thmax = t::Thmax[q];
    int i0 = 1;
    // The linear form also takes this branch when the first background point lies exactly on
    // thmin; then i0 is 1 and just the first value is set.
    const bool fill_start = cubic ? X[0] > thmin : X[0] - thmin >= 0.0f;
    if (fill_start) {
        if (t::Constant_Step[q] == 1) {
            // Index of the pattern point nearest to the first background point. With thmin = 10, a
            // step of 0.02 and X[0] = 10.1, the sum is about 5 + 1.5 and the cut gives point 6.
            i0 = static_cast<int>((X[0] - thmin) / t::Step[q] + 1.5f);
        } else {
            const auto &txv = lkrn_work_arrays::Point_Arrays.TXV;
            i0 = lkrn_math_general::locate_r(
                std::span<const float>(&txv(0, q), static_cast<std::size_t>(npts)), npts, X[0]);
        }
        // A first background point outside the measured range would give an index outside the
        // pattern.
        i0 = std::clamp(i0, 1, npts);
        // Ahead of the first background point the background is flat at its height. The
        // interpolation below starts again at i0 and so writes that point a second time.
        for (int i = 1; i <= i0; ++i)
            BK(i, p) = H[0];
    }
    int L = N;
    // Adds a point at thmax with the last height, which gives the interpolation an end point for
    // the stretch after the last background point. L counts it, N does not.
    const bool append = cubic ? thmax > X[std::size_t(N - 1)] : X[std::size_t(N - 1)] <= thmax;
    if (append) {
        X[std::size_t(N)] = thmax;
        H[std::size_t(N)] = H[std::size_t(N - 1)];
        L = N + 1;
    }
    if (cubic) {
        std::array<float, t::Max_Background_Points + 1> y2{};
        const std::size_t n = static_cast<std::size_t>(L);
        // splint needs the second derivatives that spline puts in y2, so both calls must see the
        // same points and the same L.
        lkrn_math_general::spline(std::span<const float>(X.data(), n),
                                  std::span<const float>(H.data(), n), L, 9.9E32f, 9.9E32f,
                                  std::span<float>(y2.data(), n));
        for (int i = i0; i <= npts; ++i)
            BK(i, p) = lkrn_math_general::splint(
                std::span<const float>(X.data(), n), std::span<const float>(H.data(), n),
                std::span<const float>(y2.data(), n), L, TXV(i, p));
        return;
    }
    // k is the upper end of the current interval and begins at 2 so that k - 2 is a valid index.
    // It never moves back, which relies on the abscissae rising with i.
    int k = 2;
    for (int i = i0; i <= npts; ++i) {
        const float x = TXV(i, p);
        while (k <= L && !(X[std::size_t(k - 1)] > x))
            ++k;
        if (k > L)
            break; // beyond every point: left as it is
        const float x0 = X[std::size_t(k - 2)], x1 = X[std::size_t(k - 1)];
        const float h0 = H[std::size_t(k - 2)], h1 = H[std::size_t(k - 1)];
        // Two points closer than 1.0E-4 count as one and give a flat piece instead of a division
        // by almost zero. Otherwise, between (10, 100) and (20, 140) the slope is 4, and x = 15
        // gives 100 + 5 * 4 = 120.
        const float slope = std::abs(x1 - x0) <= 1.0E-4f ? 0.0f : (h1 - h0) / (x1 - x0);
        BK(i, p) = h0 + (x - x0) * slope;
    }
    // The search wants a background point strictly above x, so a last pattern point lying on thmax
    // finds none. It takes the value of its neighbour.
    if (npts >= 2)
        BK(npts, p) = BK(npts - 1, p);
}

// A profile code, if given, names the file by itself; otherwise the name is built from the
// pattern's run file name and the profile number, such as "abc_2.bac" for "abc" and k = 2.
std::string profile_file_name(int p, int k) {
    const std::string code(
        lkrn_text::trim(t::Background_Profile_Codes[idx(p)][std::size_t(k - 1)]));
    if (!code.empty())
        return code + ".bac";
    return std::string(lkrn_text::trim(g::Run_File_Names[std::size_t(p)])) + "_" + rt::int_text(k) +
           ".bac";
}

} // namespace

// Finds the smallest power of 2 that holds twice the points plus the window. With 3000 points and
// a window of 40.5, the window rounds to 41, n is 6082 and M is 8192. The check is silent when M
// fits MaxPOINT.
void Fourier_Size_Check(int p) {
    const std::size_t q = idx(p);
    const int npts = npts_of(p);
    const float window = t::Fourier_Window[q];
    const long long nint = std::llround(window); // half away from zero
    const long long n = 2 * (nint + npts);
    // Held in 64 bits so that the doubling can pass the range of int; the message further down
    // limits M to the largest int for the same reason.
    long long M = 2;
    while (M < n)
        M *= 2;
    const int max_point = lkrn_run_dimensions::Run_Dimensions.MaxPOINT;
    if (M <= max_point)
        return;
    lkrn_front_end::Write_Message_Value(" Too many data points for Fourier filtering, NPTS= ", npts,
                                        0.0f, 1);
    lkrn_front_end::Write_Message_Value("                                          FWINDOW= ", 0,
                                        window, 2);
    lkrn_front_end::Write_Message_Value(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ",
                                        static_cast<int>(std::min<long long>(M, 2147483647)), 0.0f,
                                        1);
    lkrn_front_end::Write_Message_Value(" M(2^k) should be less than ", max_point, 0.0f, 1);
    lkrn_front_end::Stop_Warning(" You should diminish your maximum 2Theta/TOF/En ! ", 1);
}

void Read_Background_Profiles() {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    auto uses = [](int p) {
        const std::size_t q = idx(p);
        return !g::Integrated_Intensity_Pattern[q] && (t::MORE[q] == 2 || t::MORE[q] == 3) &&
               t::Background_Profile_Count[q] > 0;
    };
    for (int p = 1; p <= npatt; ++p) {
        if (!uses(p))
            continue;
        auto &bp = sutab::Background_Profiles;
        // The table is made once, at the first pattern that needs it, and sized for the largest
        // point and profile counts of all patterns. Later patterns then fit without a new
        // allocation, which would wipe the profiles already read.
        if (!bp.allocated()) {
            std::size_t points = 1, profiles = 1;
            for (int r = 1; r <= npatt; ++r) {
                points = std::max(points, static_cast<std::size_t>(std::max(npts_of(r), 1)));
                profiles = std::max(profiles, static_cast<std::size_t>(std::max(
                                                  t::Background_Profile_Count[idx(r)], 1)));
            }
            bp.points = points;
            bp.profiles = profiles;
            bp.patterns = static_cast<std::size_t>(npatt);
            // The zeros matter: a point whose line cannot be read keeps this value and adds
            // nothing to the background.
            bp.values.assign(points * profiles * bp.patterns, 0.0f);
            // Four bytes for each float are added to the running total of allocated memory.
            lkrn_work_arrays::Allocated_Bytes += static_cast<std::int64_t>(4 * bp.values.size());
        }
        const std::size_t q = idx(p);
        // Limits the count to the length of the names array; Initial_Background applies the same
        // limit when it adds the profiles.
        const int count = std::min(t::Background_Profile_Count[q], sutab::Max_Background_Profiles);
        const int npts = npts_of(p);
        std::array<std::string, sutab::Max_Background_Profiles> names;
        for (int k = 1; k <= count; ++k) {
            const std::string name = profile_file_name(p, k);
            names[std::size_t(k - 1)] = name;
            rt::Open_Options opt;
            opt.status = rt::Status::Old;
            opt.action = rt::Action::Read;
            if (rt::open_unit(Profile_Unit, name, opt) != 0) {
                lkrn_front_end::Write_Message(" Error opening the file: " + name);
                lkrn_front_end::Stop_Warning(" Error opening additional background file: " + name,
                                             1);
            }
            std::string line;
            // Files of this kind have six heading lines and then one line of two numbers for each
            // point. The others have one heading line and then a plain list of npts values.
            if (t::Ins[q] == 10) {
                for (int h = 0; h < 6; ++h)
                    rt::read_record(Profile_Unit, line);
                for (int i = 1; i <= npts; ++i) {
                    float x = 0.0f, y = 0.0f;
                    if (rt::read_record(Profile_Unit, line) != 0 ||
                        rt::read_list(line, {x, y}) != 0) {
                        lkrn_front_end::Write_Message(rt::write_fmt(
                            "(a,i6)", {" Read background has been nullified at point: ", i}));
                        // The failed line still counts as point i, so the lines after it stay
                        // matched to their points.
                        continue;
                    }
                    bp.at(i, k, p) = y;
                }
            } else {
                rt::read_record(Profile_Unit, line);
                // Reads directly into the table, which relies on the points of one profile lying
                // next to each other. Unlike a bad line in the other format, a failed read here
                // stops the run.
                std::span<float> col(&bp.at(1, k, p), static_cast<std::size_t>(std::max(npts, 0)));
                if (rt::read_list_unit(Profile_Unit, {col}) != 0) {
                    rt::close_unit(Profile_Unit);
                    const std::string text =
                        " Error reading background profile in the file: " + name;
                    lkrn_front_end::Write_Message(text);
                    lkrn_front_end::Stop_Warning(text, 1);
                }
            }
            rt::close_unit(Profile_Unit);
        }
        fmt7("(a,i3)", {" => Additional background profiles read : ", count});
        out7("    Coefficients of the linear combination and codes : ");
        rt::OutList v, c;
        for (int k = 1; k <= count; ++k) {
            // The multiplier of profile k is in the slot Background_Profile_Scale + k, the same
            // one that Initial_Background uses.
            v.add(t::Pattern_Globals.value(p, Pattern_Slot::Background_Profile_Scale + k));
            c.add(t::Pattern_Globals.code(p, Pattern_Slot::Background_Profile_Scale + k));
        }
        fmt7("(10f12.4)", v);
        fmt7("(10f12.4)", c);
        out7("");
        for (int k = 1; k <= count; ++k)
            fmt7("(a,i2,a,a)",
                 {"    Background profile #", k, " read from file: ", names[std::size_t(k - 1)]});
        out7("");
    }
}

// Computes the background of pattern p from the form chosen by Nba, then adds the extra profiles.
// Read_Background_Profiles must have run before it, or there is no table and the profiles are left
// out.
void Initial_Background(int p) {
    const std::size_t q = idx(p);
    if (g::Integrated_Intensity_Pattern[q])
        return;
    const int npts = npts_of(p);
    const int nba = Nba_Written(p);
    if (nba == 0 || nba == -1 || nba == -3) {
        const float bkpos = t::Bkpos[q];
        const float lambda1 = t::Lambda[q][0];
        for (int i = 1; i <= npts; ++i) {
            const float x = TXV(i, p);
            // Distance from the origin bkpos, relative to it: x = 60 with bkpos = 40 gives 0.5.
            const float tt = x / bkpos - 1.0f;
            float b = 0.0f, tj = 1.0f;
            for (int j = 0; j <= 8; ++j) {
                // Coefficients 1 to 9 belong to the powers 0 to 8. tj holds the current power and
                // is raised after its use, so the first term is the constant.
                b += P(p, j + 1) * tj;
                tj *= tt;
            }
            // Coefficients 10 to 12 belong to the inverse powers 1 to 3 of x itself, not of tt.
            b += P(p, 10) / x + P(p, 11) / (x * x) + P(p, 12) / (x * x * x);
            if (nba == -1) {
                // Q = 4 pi sin(theta) / lambda, with x taken as 2theta in degrees.
                const float Q = 4.0f * Pi * std::sin(x / 2.0f * Pi / 180.0f) / lambda1;
                for (int k = 1; k <= 6; ++k) {
                    const float u = Q * P(p, 18 + k);
                    // Pair k takes its amplitude from coefficient 12 + k and its factor of Q from
                    // 18 + k. As sin(u) / u tends to 1, a tiny u uses the amplitude alone and
                    // avoids 0 / 0.
                    b += std::abs(u) < 1.0E-4f ? P(p, 12 + k) : P(p, 12 + k) * std::sin(u) / u;
                }
            }
            BK(i, p) = b;
        }
    } else if (nba == -4) {
        // When Uni is 1 the abscissa is rescaled so that Thmax falls on 180 degrees: half of Thmax
        // becomes 90 degrees. Otherwise x is used directly as an angle in degrees.
        const float s = t::Uni[q] == 1 ? 180.0f / t::Thmax[q] : 1.0f;
        for (int i = 1; i <= npts; ++i) {
            const float x = TXV(i, p);
            float b = P(p, 1);
            for (int j = 1; j <= 17; ++j)
                b += P(p, j + 1) * std::cos(static_cast<float>(j) * s * x * Pi / 180.0f);
            BK(i, p) = b;
        }
    } else if (nba == -5) {
        const float lo = t::Thmin[q], hi = t::Thmax[q];
        for (int i = 1; i <= npts; ++i) {
            const float x = TXV(i, p);
            // Maps the range of the pattern onto -1 to 1: with limits 10 and 110, x = 85 gives
            // 0.5. The clamp is needed because rounding could pass 1, where acos has no value.
            const float tt = std::clamp(2.0f * (x - (lo + hi) / 2.0f) / (hi - lo), -1.0f, 1.0f);
            const float a = std::acos(tt);
            float b = P(p, 1);
            // cos(j acos(tt)) is the Chebyshev polynomial of degree j, so coefficients 2 to 24
            // belong to the degrees 1 to 23.
            for (int j = 1; j <= 23; ++j)
                b += P(p, j + 1) * std::cos(static_cast<float>(j) * a);
            BK(i, p) = b;
        }
    } else if (nba == 1 || nba == -2) {
        read_background_file(p);
    } else if (nba <= -6) {
        // The sign of the written value only chooses the cubic form; background_points takes the
        // number of points from t::Nba.
        background_points(p, true);
    } else if (nba >= 2) {
        background_points(p, false);
    }
    if ((t::MORE[q] == 2 || t::MORE[q] == 3) && sutab::Background_Profiles.allocated()) {
        const int count = std::min(t::Background_Profile_Count[q], sutab::Max_Background_Profiles);
        for (int k = 1; k <= count; ++k) {
            const float c = t::Pattern_Globals.value(p, Pattern_Slot::Background_Profile_Scale + k);
            // Adds to what the chosen form has put in BK, so this loop has to come last.
            for (int i = 1; i <= npts; ++i)
                BK(i, p) += c * sutab::Background_Profiles.at(i, k, p);
        }
    }
}

} // namespace lkrn_run_setup
