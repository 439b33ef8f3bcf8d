// The least-squares weight of one point of a powder pattern under the pattern's
// weighting code, for the codes that leave the stored variance as it is. The
// normal equations take it, and so does the Chi2 that scales their inverse: under
// codes 2 and 3 it is not 1/variance.
#pragma once

#include <array>

namespace lkrn_point_weight {

// yobs the observed intensity, ycalc the calculated one with its background, var
// the stored variance; coefficients a, b, c, d, e, f of the pattern's WGHT record.
inline float Modified_Weight(int iwg, float yobs, float ycalc, float var,
                             const std::array<float, 6> &coefficients) {
    switch (iwg) {
    case 2: {
        const float e = 0.2f * (2.0f * ycalc + yobs) / 3.0f;
        return 1.0f / (e * e + var);
    }
    case 3: {
        const auto &c = coefficients;
        const float v = yobs * c[5] + ycalc * (1.0f - c[5]);
        return 1.0f / ((c[0] * v) * (c[0] * v) + var + c[1] * v + c[3]);
    }
    default:
        return 1.0f / var;
    }
}

// The codes whose weight is not 1/variance of the stored variance.
inline bool Weight_Differs_From_Variance(int iwg) {
    return iwg == 2 || iwg == 3;
}

} // namespace lkrn_point_weight
