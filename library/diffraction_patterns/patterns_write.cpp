// The free-format writer: the header line "first step last  title", then the intensities
// as whole numbers, ten a line.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace {

// The points written, 1-based: from the first x >= x_low to the last x <= x_high (the
// ends of the pattern when absent or when no point qualifies).
void write_range(const Diffraction_Pattern &p, int npts, std::optional<float> x_low,
                 std::optional<float> x_high, int &i1, int &i2) {
    i1 = 1;
    i2 = npts;
    if (x_low)
        for (int i = 1; i <= npts; ++i)
            if (p.x[i - 1] >= *x_low) {
                i1 = i;
                break;
            }
    if (x_high)
        for (int i = npts; i >= 1; --i)
            if (p.x[i - 1] <= *x_high) {
                i2 = i;
                break;
            }
}

// The value in Fw.d; one that would fill the w columns or overflow them (a time of flight
// of a hundred thousand microseconds, ten million counts) is written in full after a blank
// instead, so that the free-field readers of these layouts still find it apart from the
// value before it.
std::string separated_f(int w, int d, float v) {
    namespace rt = lkrn_runtime;
    const std::string decimals = rt::int_text(d);
    std::string text = rt::write_fmt("(f" + rt::int_text(w) + "." + decimals + ")", {v});
    if (!text.empty() && text[0] != ' ' && std::isfinite(v))
        text = " " + rt::write_fmt("(f0." + decimals + ")", {v});
    return text;
}

// The step in Fw.d with as many more decimals (up to 10) as its value needs to be read back
// as the same step: the readers rebuild every abscissa from it, and 0.0131303 written
// 0.013130 put the last of 8378 points 0.0025 degrees below where it was measured.
std::string step_text(int w, int d, float step) {
    std::string text;
    for (int k = d; k <= 10; ++k) {
        text = separated_f(w, k, step);
        float back = 0;
        if (lkrn_runtime::read_list(text, {back}) == 0 && back == step)
            break;
    }
    return text;
}

bool marked(std::span<const bool> excluded, int i) {
    return static_cast<std::size_t>(i - 1) < excluded.size() && excluded[i - 1];
}

// Each excluded point strictly inside the range takes the mean of its nearest kept
// neighbours (below down to point 1, above up to i2).
void fill_excluded(Diffraction_Pattern &p, std::span<const bool> excluded, int i1, int i2) {
    if (excluded.empty())
        return;
    for (int q = i1 + 1; q < i2; ++q) {
        if (!marked(excluded, q))
            continue;
        int l = q - 1, r = q + 1;
        while (l >= 1 && marked(excluded, l))
            --l;
        while (r <= i2 && marked(excluded, r))
            ++r;
        // Without a kept neighbour on both sides the point keeps its value.
        if (l >= 1 && r <= i2)
            p.y[q - 1] = 0.5f * (p.y[l - 1] + p.y[r - 1]);
    }
}

} // namespace

void Write_Pattern_Free(std::string_view filename, Diffraction_Pattern &p,
                        std::span<const bool> excluded, std::optional<float> x_low,
                        std::optional<float> x_high) {
    namespace rt = lkrn_runtime;
    init_err_patterns();
    const std::string fname(lkrn_text::trim_right(filename));
    const int unit = rt::free_unit();
    // Written beside the target and renamed over it at the close, so that a failed
    // write leaves the old file as it was.
    if (unit < 0 || rt::open_unit_replacing(unit, fname) != 0) {
        detail::set_error(" Error opening the file: " + fname + " for writing!");
        return;
    }
    const int npts = std::min<int>(p.npts, static_cast<int>(p.x.size()));
    int i1 = 1, i2 = npts;
    write_range(p, npts, x_low, x_high, i1, i2);
    fill_excluded(p, excluded, i1, i2);
    std::string rec;
    const float xa = npts >= 1 ? p.x[i1 - 1] : 0.0f, xb = npts >= 1 ? p.x[i2 - 1] : 0.0f;
    rec = " " + separated_f(14, 6, xa) + " " + step_text(14, 6, p.step) + " " +
          separated_f(14, 6, xb) + "  " + std::string(lkrn_text::trim_right(p.title));
    rt::write_record(unit, rec);
    rec.clear();
    int on_line = 0;
    for (int i = i1; i <= i2; ++i) {
        const double v = std::round(static_cast<double>(p.y[i - 1]));
        if (std::fabs(v) < 1.0e7)
            rt::write_fmt_append(rec, "(i8)", rt::OutList{static_cast<int>(v)});
        else if (std::fabs(v) < 9.0e18) // would fill or overflow the eight columns:
            rt::write_fmt_append(rec, "(1x,i0)", rt::OutList{static_cast<long long>(v)});
        else // in full after one blank, so that the free format reads it back
            rt::write_fmt_append(rec, "(1x,f0.0)", rt::OutList{v});
        if (++on_line == 10) {
            rt::write_record(unit, rec);
            rec.clear();
            on_line = 0;
        }
    }
    if (on_line > 0)
        rt::write_record(unit, rec);
    if (rt::close_unit(unit) != 0)
        detail::set_error(" Error writing the file: " + fname);
}

} // namespace lkrn_patterns

namespace lkrn_patterns {

namespace {

// Opens the write-then-replace unit of a writer, or sets the error; -1 on failure.
int open_for_writing(const std::string &fname) {
    namespace rt = lkrn_runtime;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit_replacing(unit, fname) != 0) {
        detail::set_error(" Error opening the file: " + fname + " for writing!");
        return -1;
    }
    return unit;
}

float deviation(const Diffraction_Pattern &p, int j) {
    const float e = static_cast<std::size_t>(j) < p.sigma.size() ? p.sigma[j] : 0.0f;
    return p.sigma_is_variance ? std::sqrt(std::fabs(e)) : e;
}

void write_eight(int unit, const std::vector<float> &values) {
    namespace rt = lkrn_runtime;
    std::string rec;
    for (std::size_t i = 0; i < values.size(); ++i) {
        rec += separated_f(14, 2, values[i]);
        if (i % 8 == 7 || i + 1 == values.size()) {
            rt::write_record(unit, rec);
            rec.clear();
        }
    }
}

} // namespace

void Write_Block_Pattern_File(std::string_view filename, Diffraction_Pattern &p,
                              std::span<const bool> excluded, std::optional<float> x_from,
                              std::optional<float> x_to, bool with_errors) {
    namespace rt = lkrn_runtime;
    using lkrn_text::trim_right;
    init_err_patterns();
    const std::string fname(trim_right(filename));
    const int unit = open_for_writing(fname);
    if (unit < 0)
        return;
    const int npts = std::min<int>(p.npts, static_cast<int>(p.x.size()));
    int i1 = 1, i2 = npts;
    write_range(p, npts, x_from, x_to, i1, i2);
    fill_excluded(p, excluded, i1, i2);
    const int n = i2 - i1 + 1;
    rt::write_record(unit, std::string(trim_right(p.title)));
    rt::write_record(
        unit, rt::write_fmt("(a,f10.5)", {std::string(trim_right(p.experiment_kind)) + " " +
                                              std::string(trim_right(p.scattering_variable)) +
                                              ", Wavelength (angstroms): ",
                                          p.conversion[0]}));
    rt::write_record(unit,
                     "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
    bool too_high = false;
    if (p.y_max > 1.0e9f) {
        rt::write_record(
            unit, rt::write_fmt(
                      "(a,f16.1)",
                      {"!  Warning! Maximum number of counts above the allowed format ", p.y_max}));
        too_high = true;
    }
    rt::write_record(unit, rt::write_fmt("(i6,1x,2f10.3,i5,2f18.1)",
                                         {n, p.sample_temperature, p.setpoint_temperature,
                                          with_errors ? 1 : 0, p.extra_real_1, p.monitor}));
    if (npts >= 1)
        rt::write_record(unit, separated_f(12, 5, p.x[i1 - 1]) + step_text(12, 5, p.step) +
                                   separated_f(12, 5, p.x[i2 - 1]));
    std::vector<float> values;
    for (int i = i1; i <= i2 && npts >= 1; ++i)
        values.push_back(p.y[i - 1]);
    write_eight(unit, values);
    if (with_errors) {
        values.clear();
        for (int i = i1; i <= i2 && npts >= 1; ++i)
            values.push_back(deviation(p, i - 1));
        write_eight(unit, values);
    }
    if (rt::close_unit(unit) != 0) {
        detail::set_error(" Error writing the file: " + fname);
        return;
    }
    if (too_high)
        detail::set_error(" Too high counts ... format error in the file: " + fname +
                          " at writing!");
}

void Write_Xydata_Pattern_File(std::string_view filename, const Diffraction_Pattern &p,
                               std::span<const bool> excluded, std::optional<float> x_from,
                               std::optional<float> x_to) {
    namespace rt = lkrn_runtime;
    using lkrn_text::trim_right;
    init_err_patterns();
    const std::string fname(trim_right(filename));
    const int unit = open_for_writing(fname);
    if (unit < 0)
        return;
    const int npts = std::min<int>(p.npts, static_cast<int>(p.x.size()));
    int i1 = 1, i2 = npts;
    write_range(p, npts, x_from, x_to, i1, i2);
    std::string list;
    for (int i = 1; i <= npts && !excluded.empty(); ++i)
        if (marked(excluded, i))
            list += rt::write_fmt("(i6)", {i});
    if (list.size() > 256)
        list.resize(256);
    int n = 0;
    for (int i = i1; i <= i2 && npts >= 1; ++i)
        n += marked(excluded, i) ? 0 : 1;

    const std::string var(trim_right(p.scattering_variable));
    rt::write_record(unit, "XYDATA");
    rt::write_record(unit, "TITLE " + std::string(trim_right(p.title)));
    rt::write_record(unit, "COND: " + std::string(trim_right(p.experiment_kind)) + "-" + var + "-" +
                               std::string(trim_right(p.instrument_label)));
    const std::string file_line = "FILE: " + fname;
    const std::string upper_var = lkrn_text::upper(var);
    if (upper_var.find("THET") != std::string::npos)
        rt::write_record(
            unit, rt::write_fmt("(a,3f9.5)", {file_line + "   Wavelengths: ", p.conversion[0],
                                              p.conversion[1], p.conversion[2]}));
    else if (upper_var.find("TOF") != std::string::npos)
        rt::write_record(unit, rt::write_fmt("(a,2f9.5)", {file_line + "   TOF Dtt1, Dtt2: ",
                                                           p.conversion[0], p.conversion[1]}));
    else
        rt::write_record(unit, file_line);
    rt::write_record(
        unit, rt::write_fmt("(a,2f10.3)", {"TEMP", p.sample_temperature, p.setpoint_temperature}));
    rt::write_record(
        unit, rt::write_fmt("(a,2f8.4,i3)", {"INTER ", 1.0f, 1.0f, p.constant_step ? 2 : 0}) +
                  separated_f(8, 5, p.constant_step ? p.step : 0.0f) +
                  " <- internal multipliers for X, Y-Sigma, Interpol, StepIn");
    rt::write_record(unit, rt::write_fmt("(a,f12.2,i8)", {"! MONITOR & N POINTS ", p.monitor, n}));
    rt::write_record(unit, "! Scatt. Var., Profile Intensity, Standard Deviation ");
    if (!excluded.empty())
        rt::write_record(unit,
                         "! Excluded points (absent in the file):" + std::string(trim_right(list)));
    rt::write_record(unit, rt::write_fmt("(a,a10,a)", {"!     ", var.substr(0, 10),
                                                       "        Y          Sigma "}));
    for (int i = i1; i <= i2 && npts >= 1; ++i) {
        if (marked(excluded, i))
            continue;
        rt::write_record(unit, separated_f(14, 5, p.x[i - 1]) + separated_f(14, 5, p.y[i - 1]) +
                                   separated_f(14, 5, deviation(p, i - 1)));
    }
    if (rt::close_unit(unit) != 0)
        detail::set_error(" Error writing the file: " + fname);
}

} // namespace lkrn_patterns
