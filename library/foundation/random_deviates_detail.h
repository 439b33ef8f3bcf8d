// Helpers shared by the source files of the random-deviates module.
#pragma once

#include <string_view>

namespace lkrn_random_deviates::detail {

inline constexpr float tiny = 1.1754944e-38f; // smallest normal single

// Sets the error pair, the message cut at 150 characters.
void set_error(std::string_view message);

// Standard normal deviate by method 2 or 3 without touching the error pair;
// 0 for any other method.
float normal_by_method(int method);

// Integer part, truncated toward zero, held within the int range (0 for NaN).
int int_part(double x);

// Stirling-series value of ln(f(ix)/f(m)) for the binomial (n, p) pmf f, with
// q = 1 - p and xm = m + 0.5: the final acceptance bound of BTPE.
float btpe_log_ratio(int n, int m, int ix, float p, float q, float xm);

} // namespace lkrn_random_deviates::detail
