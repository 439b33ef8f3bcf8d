// The intensity-correction file (.cor) with the analytic correction of the
// observed data, and the variance-correction file (.wgt).
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/pattern_setup.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_run_setup {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

namespace {

constexpr int Cor_Unit = 25;
constexpr int Max_Terms = lkrn_reflection_tables::Max_Correction_Terms;

// Pattern numbers start at 1 and table indices at 0. With p = 0 the cast would wrap to a huge
// index.
std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}

// Gives an empty name when the unit has no file, so that a message can still be built.
std::string unit_name(int unit) {
    const auto f = rt::unit_file(unit);
    return f ? *f : std::string();
}

void variance_warning(const std::string &first) {
    out7("");
    out7(first);
    out7(" => WARNING: corrected variances are not used!");
    out7("");
}

} // namespace

// Refills the correction table of pattern p. Cor 1 reads pairs of x and correction; Cor 2 reads
// the coefficients that Correct_Observed_Data evaluates, so this must run before it. Any other Cor
// leaves the table in its reset state.
void Read_Correction_File(int p) {
    const std::size_t q = idx(p);
    lkrn_front_end::Open_Run_Files(21, p, 1);
    // This check has to come before the first read, which relies on an open file.
    Stop_On_Open_Error();
    auto &tab = lkrn_reflection_tables::Pattern_Working[q].Correction;
    // Without this reset, terms of an earlier read would survive behind a shorter new list.
    tab = {};
    const std::string name = unit_name(Cor_Unit);
    std::string line;
    rt::read_record(Cor_Unit, line); // title
    if (t::Cor[q] == 1) {
        // row moves on only after a good line, so a skipped line leaves no gap and tab.n counts
        // the stored pairs: three lines with an unreadable second one give n = 2. Reading also
        // ends when the table is full.
        for (int row = 0; row < Max_Terms;) {
            if (rt::read_record(Cor_Unit, line) != 0)
                break;
            float x = 0.0f, c = 0.0f;
            if (rt::read_list(line, {x, c}) != 0) {
                // A row with stale values would bend the correction: leave it out.
                const long n = rt::unit_record(Cor_Unit).value_or(0);
                lkrn_front_end::Write_Message(" => WARNING: unreadable line " + rt::int_text(n) +
                                              " of the correction file " + name + " skipped");
                continue;
            }
            tab.x[std::size_t(row)] = x;
            tab.y[std::size_t(row)] = c;
            tab.n = ++row;
        }
    } else if (t::Cor[q] == 2) {
        int kind = 0, form = 0, count = 0;
        rt::read_list_unit(Cor_Unit, {kind, form, count});
        // The limit is tested before the coefficients are read, since those reads fill count
        // entries of a table with Max_Terms places.
        if (count > Max_Terms) {
            rt::close_unit(Cor_Unit);
            lkrn_front_end::Stop_Warning(" => Too many terms (" + rt::int_text(count) +
                                             ", at most 150) in the correction file " + name,
                                         1);
        }
        // A negative count becomes 0, because the cast to std::size_t below would turn it into a
        // huge length.
        count = std::max(count, 0);
        tab.type_code = kind;
        tab.n = count;
        lkrn_setup_tables::Corr_Form[q] = form;
        const std::size_t n = static_cast<std::size_t>(count);
        // Kind 1 has coefficients alone. Kind 2 also has a second value for each of them, kept in
        // x, which Correct_Observed_Data squares into its variance term.
        if (kind == 1 && n > 0) {
            rt::read_list_unit(Cor_Unit, {std::span<float>(tab.y.data(), n)});
        } else if (kind == 2 && n > 0) {
            auto loop = rt::implied_loop(n, tab.y, tab.x);
            rt::read_list_unit(Cor_Unit, std::span<const rt::In>(loop));
        }
    }
    rt::close_unit(Cor_Unit);
}

// Divides the observed counts by the analytic correction F(x) in place, so a second call would
// correct the data twice. Nothing changes unless the table has type code 2, the form is 1 or 2 and
// the pattern has points.
void Correct_Observed_Data(int p) {
    const std::size_t q = idx(p);
    const auto &tab = lkrn_reflection_tables::Pattern_Working[q].Correction;
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    const int form = lkrn_setup_tables::Corr_Form[q];
    if (tab.type_code != 2 || npts < 1 || (form != 1 && form != 2))
        return;
    const int n = std::min(tab.n, Max_Terms);
    // Entries past the table read as 0 (a full table would reach one beyond it).
    auto A = [&](int k) { return k <= Max_Terms ? tab.y[std::size_t(k - 1)] : 0.0f; };
    auto B = [&](int k) { return k <= Max_Terms ? tab.x[std::size_t(k - 1)] : 0.0f; };
    auto &pts = lkrn_work_arrays::Point_Arrays;
    int skipped = 0;
    for (int i = 1; i <= npts; ++i) {
        const std::size_t r = std::size_t(i - 1);
        const float x = pts.TXV(r, q);
        float F = 0.0f, V = 0.0f;
        if (form == 1) {
            // xg holds x to the power k - 1, so F is the polynomial A(1) + A(2) x + A(3) x^2 and
            // so on. With A = (1, 0.5) and x = 2 the two passes add 1 and 1, giving F = 2.
            float xg = 1.0f;
            for (int k = 1; k <= n; ++k) {
                F += A(k) * xg;
                V += B(k) * B(k) * xg * xg;
                xg *= x;
            }
        } else {
            // Form 2 is A(1) + A(2) exp(-A(3)/x^2)/x^5, plus pairs of the kind A(4) exp(-A(5)
            // x^2). At x = 0 the quotient e0 / x5 is not finite, and the test after the sums
            // leaves such a point out.
            const float x2 = x * x, x5 = x2 * x2 * x;
            const float e0 = std::exp(-A(3) / x2);
            F = A(1) + A(2) * e0 / x5;
            const float r5 = e0 / x5;
            V = B(1) * B(1) + r5 * r5 * (B(2) * B(2) - B(3) * B(3) * A(2) * A(2) / x2);
            if (n >= 4) {
                // Terms from the fourth on are taken in pairs: n = 5 gives one pair and n = 7 two.
                // An even n rounds the same way, so its last pair takes the exponent from entry n
                // + 1; with 150 terms that is A(151), which the lambda returns as 0.
                const int m = (n - 2) / 2;
                for (int j = 0; j < m; ++j) {
                    const float ej = std::exp(-A(5 + 2 * j) * x2);
                    const float a = A(4 + 2 * j), b = B(4 + 2 * j);
                    F += a * ej;
                    V += ej * ej * (b * b - (a * x) * (a * x));
                }
            }
        }
        const float y = pts.Y(r, q);
        // y = 0 is tested as well because the new variance divides by y. A skipped point keeps
        // both its counts and its variance.
        if (F == 0.0f || y == 0.0f || !std::isfinite(F) || !std::isfinite(V)) {
            ++skipped; // the correction would divide by zero
            continue;
        }
        pts.Y(r, q) = y / F;
        pts.VAR(r, q) = pts.VAR(r, q) / (F * F) + V / y;
    }
    if (skipped > 0)
        fmt7("(a,i7,a)", {" => WARNING: intensity correction not applied at", skipped,
                          " points (zero correction or zero counts)"});
}

void Modify_Variances(int &p, int &n) {
    const std::size_t q = idx(p);
    // A file named after the run takes precedence over the common corr_var.wgt. The names are
    // indexed with p itself, unlike the tables that use q.
    std::string name = std::string(lkrn_text::trim(g::Run_File_Names[std::size_t(p)])) + ".wgt";
    if (!rt::file_exists(name)) {
        name = "corr_var.wgt";
        if (!rt::file_exists(name)) {
            out7("");
            out7(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
            out7(" => WARNING: corrected variances are not used!");
            out7("");
            return;
        }
    }
    const int lun = rt::free_unit(60, 499);
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (lun < 0 || rt::open_unit(lun, name, opt) != 0) {
        variance_warning(" => WARNING: error reading file => " + name);
        return;
    }
    std::string header;
    int code = 0;
    float fact = 0.0f;
    if (rt::read_record(lun, header) != 0 || rt::read_list_unit(lun, {code, fact}) != 0) {
        rt::close_unit(lun);
        variance_warning(" => WARNING: error reading file => " + name);
        return;
    }
    header = lkrn_text::fit(header, 120);
    out7("");
    out7(" => File for modifying variances => " + name);
    out7(" => Variances are modified according to Var= Var(statistics) - fact * corr ");
    out7("    Where corr is interpolated between the SQUARES of the given values ");
    out7(" => Header: " + std::string(lkrn_text::trim(header)));
    fmt7("(a,f10.4)", {"    Multiplier factor: ", fact});
    switch (code) {
    case 0:
        out7("    Scattering variable: 2Theta ");
        break;
    case 1:
        out7("    Scattering variable: T.O.F. ");
        break;
    case 2:
        out7("    Scattering variable: s=1/d ");
        break;
    case 3:
        out7("    Scattering variable: Q= 2pi/d ");
        break;
    default:
        break;
    }
    // The arrays have one place per data point, so at most npts rows of the file are kept. A corr
    // of 0 means no change, which is what points outside the file's range end up with.
    const std::size_t npts = static_cast<std::size_t>(std::max(n, 0));
    std::vector<float> xs(npts), y2(npts), corr(npts, 0.0f);
    int m = 0;
    std::string line;
    // The first unreadable row ends the table and the rows before it stay in use, whereas
    // Read_Correction_File skips such a row and reads on.
    while (static_cast<std::size_t>(m) < npts && rt::read_record(lun, line) == 0) {
        float x = 0.0f, v = 0.0f;
        if (rt::read_list(line, {x, v}) != 0)
            break;
        xs[std::size_t(m)] = x;
        // Squares are stored because the interpolation runs between them: values 2 and 4 give 4
        // and 16, so halfway the correction is 10, not 3 squared.
        y2[std::size_t(m)] = v * v;
        ++m;
    }
    rt::close_unit(lun);
    if (m < 6) {
        variance_warning(" => WARNING: too small number of points in file => " + name);
        return;
    }
    const int uni = t::Uni[q];
    // a and b select the file's variable in s = (1 - a) * tx + b * gi. Both 0 keeps the pattern's
    // own tx, code 2 gives gi = 1/d, and code 3 gives 2pi/d.
    float a = 0.0f, b = 0.0f;
    if (code == 2) {
        a = 1.0f;
        b = 1.0f;
    } else if (code == 3) {
        a = 1.0f;
        b = 6.28318531f;
    }
    auto &pts = lkrn_work_arrays::Point_Arrays;
    if (uni == 0 || uni == 1) {
        const float zero = t::Pattern_Globals.value(p, Pattern_Slot::Zero);
        const float lambda1 = t::Lambda[q][0];
        const float dtt1 = t::Pattern_Globals.value(p, Pattern_Slot::Dtt1);
        int start = 0; // interval index, 0-based
        for (std::size_t i = 0; i < npts; ++i) {
            // gi is 1/d, from Bragg's law for Uni 0 and from dtt1 / tx for Uni 1. The divisor
            // 114.59156 halves the angle and turns degrees into radians: tx - zero = 60 and
            // lambda1 = 1.5 give 2 * 0.5 / 1.5 = 0.667.
            const float tx = pts.TXV(i, q);
            const float gi =
                uni == 0 ? 2.0f * std::sin((tx - zero) / 114.59156f) / lambda1 : dtt1 / tx;
            const float s = (1.0f - a) * tx + b * gi;
            // There is no extrapolation. The first and last rows serve as the limits, so the file
            // must be in ascending order of x.
            if (s < xs[0] || s > xs[std::size_t(m - 1)])
                continue;
            bool found = false;
            for (int k = start; k < m - 1; ++k) {
                const std::size_t kk = std::size_t(k);
                if (xs[kk] <= s && s <= xs[kk + 1]) {
                    corr[i] = y2[kk] + (s - xs[kk]) * (y2[kk + 1] - y2[kk]) / (xs[kk + 1] - xs[kk]);
                    start = k;
                    found = true;
                    break;
                }
            }
            if (!found)
                start = m - 1;
        }
    }
    const int u1 = rt::free_unit(60, 499);
    rt::Open_Options wopt;
    wopt.status = rt::Status::Replace;
    wopt.action = rt::Action::Write;
    rt::open_unit(u1, "test_var2.xy", wopt);
    // This listing needs the variances as they were, so it is written before the next loop changes
    // VAR.
    for (std::size_t i = 0; i < npts; ++i)
        if (corr[i] > 0.0f) {
            const float v = pts.VAR(i, q);
            rt::write_unit(u1, "(3f20.5)",
                           {v - fact * corr[i], pts.TXV(i, q), v / (fact * corr[i])});
        }
    rt::close_unit(u1);
    const int u2 = rt::free_unit(60, 499);
    rt::open_unit(u2, "test_var.xy", wopt);
    int kept = 0;
    for (std::size_t i = 0; i < npts; ++i) {
        const float before = pts.VAR(i, q);
        float after = before - fact * corr[i];
        // With a variance of 100 and fact = 2, corr = 30 gives 40, while corr = 60 would give -20
        // and the 100 stays. Written as a negation, the test also catches a NaN.
        if (!(after > 0.0f)) {
            after = before; // a variance must stay positive
            ++kept;
        }
        rt::write_unit(u2, "(4f20.5)", {pts.TXV(i, q), before, corr[i], after});
        pts.VAR(i, q) = after;
    }
    rt::close_unit(u2);
    if (kept > 0)
        fmt7("(a,i7,a)", {" => WARNING: Var - fact * corr not positive at", kept,
                          " points: their variances are kept"});
}

} // namespace lkrn_run_setup
