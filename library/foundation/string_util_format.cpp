// Number and fraction writers: values with standard deviations, fraction texts and fixed-width
// reals.
#include "library/foundation/string_util.h"

#include <cmath>
#include <cstdlib>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util_detail.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"

namespace lkrn_string_utilities {

using lkrn_runtime::write_fmt;
using lkrn_text::trim;

namespace {

std::string with_sign_blank(std::string s) {
    if (s.empty() || s[0] != '-')
        s.insert(s.begin(), ' ');
    return s;
}

// "(<letter><w>.<d>)" built through the run-time, as the format text of one field.
std::string field_format(char letter, int w, int d) {
    return pack_string(write_fmt("(a,i3,a,i3,a)", {std::string_view(&letter, 1), w, ".", d, ")"}))
        .insert(0, "(");
}

// Fraction form of v shared by the one- and two-digit writers.
std::string fraction(float v, int maxden, std::string_view whole_pos, std::string_view whole_neg,
                     std::string_view dec_pos, std::string_view dec_neg, bool dec_pos_strict) {
    using namespace lkrn_math_general;
    std::string f;
    if (zbelongn(v)) {
        // Whole numbers past the integer range still overflow into asterisks.
        const int k = std::abs(v) < 2.0e9f ? static_cast<int>(std::lround(v))
                                           : (v > 0.0f ? 2147483647 : -2147483647);
        f = v > 0.0f ? write_fmt(whole_pos, {"+", k}) : write_fmt(whole_neg, {k});
        return pack_string(f);
    }
    const float av = std::abs(v);
    for (int d = 1; d <= maxden; ++d)
        for (int i = 2; i <= maxden; ++i)
            if (negligibler(static_cast<float>(d) / static_cast<float>(i) - av))
                return pack_string(write_fmt("(a,i2,a,i2)", {v > 0.0f ? "+" : "-", d, "/", i}));
    const bool pos = dec_pos_strict ? v > 0.0f : v >= 0.0f;
    f = pos ? write_fmt(dec_pos, {"+", v}) : write_fmt(dec_neg, {v});
    return pack_string(f);
}

std::string frac_1dig(float v) {
    return fraction(v, 9, "(a,i2)", "(i3)", "(a,f7.3)", "(f8.4)", false);
}
std::string frac_2dig(float v) {
    return fraction(v, 24, "(a,i3)", "(i4)", "(a,f9.4)", "(f10.4)", true);
}

std::string triple(const std::array<float, 3> &v, std::string (*piece)(float)) {
    std::string t("(");
    for (std::size_t k = 0; k < 3; ++k) {
        std::string p = piece(v[k]);
        if (std::size_t i = p.find('+'); i != std::string::npos)
            p[i] = ' ';
        t.append(p);
        t.push_back(k < 2 ? ',' : ')');
    }
    return pack_string(t);
}

} // namespace

void setnum_std(float value, float sigma, std::string &line) {
    // A negative deviation would never scale up to 2: its size is what counts.
    const float sig = std::abs(sigma);
    if (sig < 1.0E-7f) {
        std::string t = std::abs(value) > 999999.0f ? lkrn_runtime::list_directed(value)
                                                    : write_fmt("(f16.5)", {value});
        line = with_sign_blank(std::string(trim(t)));
        return;
    }
    float s = sig;
    int n = 0;
    while (s < 2.0f) {
        s *= 10.0f;
        ++n;
    }
    // Deviations beyond the integer range cannot be written as digits anyway.
    const long e = std::lround(std::fmin(s, 2.0e9f));
    int g = static_cast<int>(trim(lkrn_runtime::list_directed(value)).size());
    if (g - n < 6)
        g = n + 6;
    std::string t(trim(write_fmt(field_format('f', g, n), {value})));
    // The free form's width falls short of a value of many whole digits and many decimals
    // (1.0E8 with a deviation of 0.5): it keeps all its digits in a field of its own size.
    if (t.find('*') != std::string::npos)
        t = trim(write_fmt("(f0." + lkrn_runtime::int_text(n) + ")", {value}));
    if (!t.empty() && t.back() == '.')
        t.pop_back();
    t.push_back('(');
    t.append(pack_string(write_fmt("(i12)", {static_cast<int>(e)})));
    t.push_back(')');
    line = with_sign_blank(pack_string(t));
}

std::string value_text_kept(float value, float sigma, float (*file_reader)(const std::string &)) {
    std::string t;
    setnum_std(value, sigma, t);
    if (std::abs(sigma) >= 1.0E-7f || !std::isfinite(value))
        return t;
    const std::string plain(trim(t));
    if (file_reader != nullptr && file_reader(plain) == value)
        return t;
    // Five decimals a float step off are the arithmetic's rounding (an occupancy of
    // 0.99999994 from a multiplicity ratio), not a figure of the value: they stay.
    double back = 0.0;
    const double step = std::nextafter(std::abs(value), INFINITY) - std::abs(value);
    if (lkrn_runtime::read_number_field(plain, back) &&
        std::abs(back - static_cast<double>(value)) <= static_cast<double>(step))
        return t;
    return with_sign_blank(
        std::string(trim(lkrn_runtime::write_values_kept({&value, 1}, "f16.5", file_reader))));
}

void get_fraction_1dig(float v, std::string &fracc) {
    fracc = frac_1dig(v);
}

void get_fraction_2dig(float v, std::string &fracc) {
    fracc = frac_2dig(v);
}

std::string get_fraction_1dig(float v) {
    return frac_1dig(v);
}

std::string get_fraction_2dig(float v) {
    return frac_2dig(v);
}

void frac_trans_1dig(const std::array<float, 3> &v, std::string &text) {
    text = triple(v, frac_1dig);
}

void frac_trans_2dig(const std::array<float, 3> &v, std::string &text) {
    text = triple(v, frac_2dig);
}

std::string real_to_string(float value, int w) {
    w = std::min(std::max(w, 3), 40);
    const std::size_t uw = static_cast<std::size_t>(w);
    if (std::isnan(value) || std::isinf(value)) {
        std::string r(uw - 3, ' ');
        r.append(std::isnan(value) ? "NaN" : "INF");
        return r;
    }
    const float c = value + 0.001f;
    float limit, d;
    if (c > 0.0f) {
        limit = detail::powi(10.0f, w - 1) - 1.0f;
        d = c;
    } else {
        limit = detail::powi(10.0f, w - 2) - 1.0f;
        d = std::abs(c);
    }
    std::string f;
    if (d > limit) {
        // No digit after the point is no E field at all (the run-time refuses
        // it): narrow fields keep one digit and overflow into asterisks.
        int p = c > 0.0f ? w - 6 : w - 7;
        if (p < 1)
            p = 1;
        f = field_format('e', w, p);
    } else {
        int g = 2;
        do {
            d = d / 10.0f;
            ++g;
        } while (d > 1.0f);
        f = field_format('f', w, std::max(w - g, 0));
    }
    return write_fmt(f, {value});
}

} // namespace lkrn_string_utilities
