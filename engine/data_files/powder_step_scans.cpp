// Step-scan text layouts: a header with first x, step and last x, then the
// intensities in order (instrument codes 0, 1, 5, 8 and 11).
#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <tuple>

#include "engine/data_files/powder_data.h"
#include "engine/data_files/powder_data_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_powder_data::detail {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;

std::span<float> rows(float *col, int n) {
    return {col, static_cast<std::size_t>(n)};
}

// n rows of the columns, per rows a record of fixed fields, from the lines that hold values. A
// line of blanks holds no record: read as one it gave a record of zero counts (or deviations,
// or times) that moved the values after it on by a record. Non-zero when the file ends first
// or a line does not read.
template <class... T> int read_records(std::string_view fmt, int per, int n, T *...cols) {
    std::string line;
    for (int i = 0; i < n; i += per) {
        int ios = 0;
        while ((ios = read_line(line)) == 0 && line.find_first_not_of(" \t") == std::string::npos) {
        }
        if (ios != 0)
            return ios;
        const auto m = static_cast<std::size_t>(std::min(per, n - i));
        auto spans = std::make_tuple(std::span<T>(cols + i, m)...);
        const int status = std::apply(
            [&](auto &...s) { return rt::read_fmt(line, fmt, rt::implied_loop(m, s...)); }, spans);
        if (status != 0)
            return status;
    }
    return 0;
}

// THMIN, STEP, THMAX in free format from the next line(s); error stop when
// they do not read.
void read_range(const Pattern_View &v) {
    if (rt::read_list_unit(Data_Unit, {v.THMIN(), v.STEP(), v.THMAX()}) != 0)
        error_stop();
}

void set_constant_step_x(const Pattern_View &v) {
    for (int i = 1; i <= v.NPTS(); ++i)
        v.X(i) = v.THMIN() + static_cast<float>(i - 1) * v.STEP();
}

std::string read_header_line() {
    std::string line;
    if (read_line(line) != 0)
        error_stop();
    return line;
}

} // namespace

void read_step_scan_free(int n) {
    const Pattern_View v = pattern_view(n);
    std::string line;
    int failures = 0;
    for (;;) {
        const int ios = read_line(line);
        if (ios == rt::IOSTAT_END)
            stop(" End of file *.DAT ");
        if (ios != 0)
            error_stop();
        if (!line.empty() && (line[0] == '!' || line[0] == '#'))
            continue;
        if (line.compare(0, 4, "BANK") == 0) {
            const std::string_view l = line;
            auto cols = [&](std::size_t a, std::size_t b) {
                return a <= l.size() ? l.substr(a - 1, b - a + 1) : std::string_view();
            };
            int ios2 = rt::read_list(cols(5, 41), {Bank_Number, v.NPTS()});
            if (ios2 != 0)
                read_error(n, ios2);
            ios2 = rt::read_list(cols(47, 90), {v.THMIN(), v.STEP()});
            if (ios2 != 0)
                read_error(n, ios2);
            if (v.STEP() == 0.0f)
                error_stop();
            v.THMAX() = static_cast<float>(v.NPTS() - 1) * v.STEP() + v.THMIN();
            break;
        }
        float a = 0, b = 0, c = 0;
        if (rt::read_list(line, {a, b, c}) == 0) {
            v.THMIN() = a;
            v.STEP() = b;
            v.THMAX() = c;
            temperature_keyword(n, line);
            v.NPTS() = point_count(a, b, c, 1.5f);
            break;
        }
        if (++failures >= 8)
            error_stop();
    }
    check_point_count(v.NPTS());
    if (v.NPTS() < 2)
        error_stop();
    if (rt::read_list_unit_all(Data_Unit, {rows(v.y, v.NPTS())}) != 0)
        error_stop();
    for (int i = 1; i <= v.NPTS(); ++i)
        v.VAR(i) = v.Y(i);
    set_constant_step_x(v);
    data_identity_line(n);
}

void read_counters(int n) {
    const Pattern_View v = pattern_view(n);
    read_range(v);
    v.NPTS() = point_count(v.THMIN(), v.STEP(), v.THMAX(), 1.5f);
    const int np = v.NPTS();
    if (read_records("(10(i2,f6.0))", 10, np, v.iww, v.y) != 0)
        error_stop();
    for (int i = 1; i <= np; ++i) {
        if (v.Y(i) <= 1.0e-5f)
            v.Y(i) = 1.0f;
        if (v.IWW(i) == 0)
            v.IWW(i) = 1;
        v.VAR(i) = v.Y(i) / static_cast<float>(v.IWW(i));
    }
    set_constant_step_x(v);
    data_identity_line(n);
}

void read_heading_sigmas(int n) {
    const Pattern_View v = pattern_view(n);
    const std::size_t k = v.k();
    listing(" -> Heading of input data:");
    listing("");
    std::string line;
    for (int i = 0; i < 3; ++i)
        listing("   -> " + read_header_line());
    for (;;) {
        line = std::string(lkrn_text::trim_left(read_header_line()));
        if (line.empty() || line[0] != '!')
            break;
        listing("   -> " + line);
    }
    float regulation = 0, cnorm = 0, monitor = 0;
    int sigma_flag = 0;
    if (rt::read_list(line, {v.NPTS(), t::Sample_Temperature[k], regulation, sigma_flag, cnorm,
                             monitor}) != 0)
        error_stop();
    listing_fmt("(a,i5,a,2f8.2)", {"   -> NPTS: ", v.NPTS(), " Temperature (Sample & Regul): ",
                                   t::Sample_Temperature[k], regulation});
    read_range(v);
    listing_fmt("(a,3f12.5,2f12.1)", {"   -> THMIN,STEP,THMAX,MONITs: ", v.THMIN(), v.STEP(),
                                      v.THMAX(), cnorm, monitor});
    const int np = v.NPTS();
    check_point_count(np);
    if (np < 2)
        error_stop();
    if (rt::read_list_unit_all(Data_Unit, {rows(v.y, np)}) != 0)
        error_stop();
    if (sigma_flag != 0) {
        listing("   -> Standard deviations of Yi read from file ");
        listing("");
        if (rt::read_list_unit_all(Data_Unit, {rows(v.var, np)}) != 0)
            error_stop();
        // Free-format values run across lines: the point names a negative one.
        for (int i = 1; i <= np; ++i)
            refuse_negative_sigma(n, i, v.VAR(i), 0);
        Sigmas_From_File = true;
        float sum = 0.0f;
        for (int i = 1; i <= np; ++i) {
            if (v.Y(i) < 1.0e-4f)
                v.Y(i) = 1.0e-4f;
            v.VAR(i) = v.VAR(i) * v.VAR(i);
            if (!(v.VAR(i) > 0.0f)) // a zero sigma; a small one is the point's own
                v.VAR(i) = 1.0f;
            sum += v.VAR(i) / v.Y(i);
        }
        t::Variance_Ratio[k] = sum / static_cast<float>(np);
    } else {
        float c = 1.0f;
        if (cnorm > 1.0f && monitor > 1.0f) {
            c = cnorm / monitor;
            listing("   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
        } else {
            listing("   -> Standard deviations of Yi assumed SQRT(Yi) ");
        }
        listing("");
        t::Variance_Ratio[k] = c;
        for (int i = 1; i <= np; ++i)
            v.VAR(i) = c * v.Y(i);
    }
    set_constant_step_x(v);
    data_identity_line(n);
}

void read_fixed_sigmas(int n) {
    const Pattern_View v = pattern_view(n);
    listing(" -> Heading of input data:");
    listing("");
    const std::string first = read_header_line();
    const std::string second = read_header_line();
    if (!temperature_keyword(n, first))
        error_stop();
    listing("   -> " + first);
    listing("   -> " + second);
    listing("");
    read_range(v);
    v.NPTS() = point_count(v.THMIN(), v.STEP(), v.THMAX(), 1.005f);
    const int np = v.NPTS();
    if (np < 20)
        error_stop();
    // An end of file inside either block would leave another pattern's values.
    if (read_records("(10f8.0)", 10, np, v.y) != 0)
        error_stop();
    // The deviations a record at a time, so that a negative one is named at its line.
    for (int i = 0; i < np; i += 10) {
        const int m = std::min(10, np - i);
        if (read_records("(10f8.0)", 10, m, v.var + i) != 0)
            error_stop();
        for (int j = 0; j < m; ++j)
            refuse_negative_sigma(n, i + j + 1, v.var[i + j], data_line());
    }
    Sigmas_From_File = true;
    float sum = 0.0f;
    for (int i = 1; i <= np; ++i) {
        v.VAR(i) = v.VAR(i) * v.VAR(i);
        v.IWW(i) = 1;
        sum += v.VAR(i) / std::max(v.Y(i), 0.001f);
    }
    t::Variance_Ratio[v.k()] = sum / static_cast<float>(np);
    set_constant_step_x(v);
    data_identity_line(n);
}

void read_variable_time(int n) {
    const Pattern_View v = pattern_view(n);
    listing(" -> Heading of input data:");
    listing("");
    for (int i = 0; i < 4; ++i) {
        const std::string line = read_header_line();
        if (i == 0 && !temperature_keyword(n, line))
            error_stop();
        listing("   -> " + line);
    }
    read_range(v);
    v.NPTS() = point_count(v.THMIN(), v.STEP(), v.THMAX(), 1.5f);
    const int np = v.NPTS();
    listing_fmt("(a,3f10.4,i8)",
                {"   -> THMIN,STEP,THMAX, NPTS: ", v.THMIN(), v.STEP(), v.THMAX(), np});
    if (read_records("(5(f6.0,f10.0))", 5, np, v.bk, v.y) != 0)
        error_stop();
    float total = 0.0f;
    for (int i = 1; i <= np; ++i) {
        if (v.BK(i) < 1.0e-6f)
            stop(" Zero time in *.DAT ");
        total += v.BK(i);
    }
    set_constant_step_x(v);
    const float T = total / static_cast<float>(np);
    for (int i = 1; i <= np; ++i) {
        // A count C scaled by f = T/t has the variance C f^2 = Y f, not Y: a point counted
        // longer than the mean is weighted by its own counts.
        const float f = T / v.BK(i);
        v.Y(i) = v.Y(i) * f;
        v.VAR(i) = v.Y(i) * f;
        v.BK(i) = 0.0f;
    }
    listing_fmt("(a,a,f10.4)", {" => Variable time data collection,", " Normalizing Time: ", T});
}

} // namespace lkrn_powder_data::detail
