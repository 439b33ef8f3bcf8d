#include "engine/control_file/pcr_records.h"

#include <cmath>
#include <cstddef>

#include "engine/codes/codewords.h"
#include "engine/model/results_state.h"

namespace lkrn_pcr_records {

bool Has_Sigma(float code) {
    const auto parts = lkrn_codewords::Split_Codeword(code);
    const auto &own = lkrn_results_state::Param_Sigma;
    if (parts.n <= 0 || static_cast<std::size_t>(parts.n) >= own.size())
        return false;
    const double sigma = std::fabs(parts.m * own[static_cast<std::size_t>(parts.n)]);
    return sigma > 0.0 && std::isfinite(sigma);
}

int Refined_Digits(char letter, int digits, float value, float code) {
    const auto parts = lkrn_codewords::Split_Codeword(code);
    const auto &own = lkrn_results_state::Param_Sigma;
    if (parts.n <= 0 || static_cast<std::size_t>(parts.n) >= own.size())
        return digits;
    const double sigma = std::fabs(parts.m * own[static_cast<std::size_t>(parts.n)]);
    if (!(sigma > 0.0) || !std::isfinite(sigma) || !std::isfinite(value))
        return digits;
    // The place of the last digit written: a decimal of F, a significant digit of G.
    const bool g = letter == 'g' || letter == 'G';
    const int lead = value == 0.0f ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const auto unit_of = [&](int d) { return std::pow(10.0, g ? lead - d + 1 : -d); };
    const int most = g ? 9 : 8;
    while (digits < most && 0.5 * unit_of(digits) > 0.1 * sigma)
        ++digits;
    return digits;
}

} // namespace lkrn_pcr_records
