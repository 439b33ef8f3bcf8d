// The F descriptor of a listing field that must never be written as asterisks: the
// layout's w columns when the value fits them, else the narrowest field that holds it
// (a time of flight where an angle fits, a figure of merit far from its usual size).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "library/runtime/format.h"

namespace lkrn_runtime {

inline std::string widened_f(int w, int d, double v) {
    int n = w;
    if (std::isfinite(v))
        n = std::max(w, static_cast<int>(write_fmt("(f0." + std::to_string(d) + ")", {v}).size()));
    return "f" + std::to_string(n) + "." + std::to_string(d);
}

// One field of a record that its readers take by blanks (CIF loops, the Fourier files):
// the value as Iw or Fw.d writes it when it fits with a blank before it, else the
// narrowest field that holds it after one blank (a value filling Iw or Fw.d would run
// into the field before it, one too wide for it would be asterisks).
inline std::string spaced_i(int w, int v) {
    std::string s = write_fmt("(i" + std::to_string(w) + ")", {v});
    if (s.empty() || s.front() != ' ' || s.find('*') != std::string::npos)
        s = " " + write_fmt("(i0)", {v});
    return s;
}

inline std::string spaced_f(int w, int d, float v) {
    std::string s = write_fmt("(f" + std::to_string(w) + "." + std::to_string(d) + ")", {v});
    // No number stands for a value there is not (NaN, an infinity, or the largest float the
    // listings put in place of one): its field stays as written, which no reader takes.
    if (!(std::fabs(v) < std::numeric_limits<float>::max()))
        return s;
    if (s.empty() || s.front() != ' ' || s.find('*') != std::string::npos)
        s = " " + write_fmt("(f0." + std::to_string(d) + ")", {v});
    return s;
}

// The F descriptor under which spaced_f writes v: fw.d when the value leaves a blank before
// it there, else the narrowest field that holds it after one blank. For a record laid out
// through one format text (a line of a listing's table, a parameter's triple).
inline std::string spaced_f_edit(int w, int d, float v) {
    const std::string s = spaced_f(w, d, v);
    int n = std::max(w, static_cast<int>(s.size()));
    // A field sized by a value below 1 without its optional zero gets the zero back when
    // written (0.0000001716555 in 15 columns): one more column keeps the blank before it.
    if (std::fabs(v) < 1.0f) {
        const std::string t =
            write_fmt("(f" + std::to_string(n) + "." + std::to_string(d) + ")", {v});
        if (!t.empty() && t.front() != ' ')
            ++n;
    }
    return "f" + std::to_string(n) + "." + std::to_string(d);
}

// v in Fw.d when it fits (with a blank before it where apart is set, for a number that
// follows another); else the decimals give way to the digits, and past one decimal an
// exponent, in the same w columns. A listing keeps its layout and every figure's size.
inline std::string kept_f(float v, int w, int d, bool apart) {
    const std::string width = "(f" + int_text(w) + ".";
    for (int k = d; k >= 1; --k) {
        std::string s = write_fmt(width + int_text(k) + ")", {v});
        if (s.find('*') == std::string::npos && (!apart || s[0] == ' '))
            return s;
    }
    // A field of fewer than 8 columns keeps no decimal of the exponent form.
    const std::string e = "(es" + int_text(w) + ".";
    std::string s = write_fmt(e + int_text(std::max(0, w - 7)) + ")", {v});
    return s[0] == ' ' || w < 8 ? s : write_fmt(e + int_text(w - 8) + ")", {v});
}

// The decimals that a file read again (a next run's intensities, the plotters' counts)
// adds to its layout's for values whose largest is v: one for each power of ten that brings
// v up to reach (1000 for counts: normalised counts keep the figures that counts of
// thousands have); 0 from reach up, for no value or a largest that is not finite.
inline int count_decimals(float v, float reach = 1000.0f) {
    int n = 0;
    // A float holds no figures below the smallest normal ones.
    for (float m = v; std::isfinite(m) && m > 0.0f && m < reach && n < 42; m *= 10.0f)
        ++n;
    return n;
}

} // namespace lkrn_runtime
