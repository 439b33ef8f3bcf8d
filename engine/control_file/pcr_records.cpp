/*
 * Chooses the format descriptor for a number in the control file, so that a rewritten file loses
 * no digits that matter. Value_Field is the general entry: a codeword with a standard deviation
 * leads to Refined_Field, which rounds relative to that deviation, and any other to Given_Field,
 * which tries formats until one reads back. The results come from Param_Sigma, so they reflect the
 * last cycle's state.
 */
#include "engine/control_file/pcr_records.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/codes/codewords.h"
#include "engine/model/results_state.h"
#include "library/runtime/format.h"

namespace lkrn_pcr_records {

namespace {

namespace rt = lkrn_runtime;

// The standard deviation of the value of codeword code from the last cycle; 0 where there is
// none (not refined, or not finite).
double sigma_of(float code) {
    const auto parts = lkrn_codewords::Split_Codeword(code);
    const auto &own = lkrn_results_state::Param_Sigma;
    // Parameter numbers start at 1, and one beyond the table has no deviation.
    if (parts.n <= 0 || static_cast<std::size_t>(parts.n) >= own.size())
        return 0.0;
    // The codeword's multiplier scales the parameter's deviation; its sign is dropped.
    const double sigma = std::fabs(parts.m * own[static_cast<std::size_t>(parts.n)]);
    return std::isfinite(sigma) ? sigma : 0.0;
}

// The tolerance is purely relative, so a zero must read back exactly.
bool holds(const std::string &descriptor, float v) {
    float back = 0.0f;
    return rt::read_list(rt::write_fmt("(" + descriptor + ")", {v}), {back}) == 0 &&
           std::fabs(back - v) <= 1.0e-6f * std::fabs(v);
}

// Five figures give es11.4: the six extra columns hold sign, point and a four-character exponent.
std::string e_form(int figures) {
    return "1x,es" + rt::int_text(figures + 6) + "." + rt::int_text(figures - 1);
}

} // namespace

std::string Given_Field(float value, int w, int d) {
    const std::string f = "f" + rt::int_text(w) + ".";
    if (!std::isfinite(value))
        return f + rt::int_text(d);
    for (int k = d; k <= std::max(d, 8); ++k)
        if (holds(f + rt::int_text(k), value))
            return f + rt::int_text(k);
    for (int figures = 5; figures < 7; ++figures)
        if (holds(e_form(figures), value))
            return e_form(figures);
    return e_form(7);
}

std::string Refined_Field(float value, float code, int w, int d) {
    const int digits = Refined_Digits('f', d, value, code);
    const std::string f = "f" + rt::int_text(w) + "." + rt::int_text(digits);
    const double sigma = sigma_of(code);
    // F stays unless eight decimals are too coarse for the deviation.
    if (digits < 8 || !(sigma > 0.0) || value == 0.0f || !std::isfinite(value) ||
        0.5e-8 <= 0.1 * sigma)
        return f;
    // Figures of the E form, its last digit at 10^(lead - figures + 1).
    const int lead = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    int figures = 5;
    while (figures < 7 && 0.5 * std::pow(10.0, lead - figures + 1) > 0.1 * sigma)
        ++figures;
    // For 3e-8 +/- 1e-9 lead is -8 and five figures reach 1e-12, finer than eight decimals, so the
    // E form is used.
    return lead - figures + 1 < -8 ? e_form(figures) : f;
}

bool Has_Sigma(float code) {
    return sigma_of(code) > 0.0;
}

int Refined_Digits(char letter, int digits, float value, float code) {
    const double sigma = sigma_of(code);
    if (!(sigma > 0.0) || !std::isfinite(value))
        return digits;
    // The place of the last digit written: a decimal of F, a significant digit of G.
    const bool g = letter == 'g' || letter == 'G';
    const int lead = value == 0.0f ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const auto unit_of = [&](int d) { return std::pow(10.0, g ? lead - d + 1 : -d); };
    const int most = g ? 9 : 8;
    // With a deviation of 0.00017, four decimals round by 5e-5, above the allowed 1.7e-5; five
    // round by 5e-6 and end the loop.
    while (digits < most && 0.5 * unit_of(digits) > 0.1 * sigma)
        ++digits;
    return digits;
}

std::string Value_Field(float value, float code, int w, int d) {
    return Has_Sigma(code) ? Refined_Field(value, code, w, d) : Given_Field(value, w, d);
}

} // namespace lkrn_pcr_records
