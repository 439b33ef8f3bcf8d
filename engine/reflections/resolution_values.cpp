/*
 * Computes the instrumental contribution to one reflection's profile and stores it in the shared
 * reflection arrays, at row r - 1 and column p - 1. The constant-wavelength and energy path
 * evaluates polynomials or interpolates a table, depending on the pattern's resolution kind; the
 * time-of-flight path interpolates whichever lists were given. Both rely on bracket to find a
 * table position and on at to read a column there, so one search serves several columns. When no
 * position is found, the arrays keep their previous values.
 */
#include "engine/reflections/resolution.h"

#include <cmath>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/shapes/peak_functions.h"

namespace lkrn_resolution {

namespace {

namespace resol = lkrn_resolution_tables;

// Entry i (0-based) and fraction f of the linear interpolation at s: below the
// first entry the first, at or beyond the last the last; false when no
// interval brackets s (entries not ascending).
bool bracket(const resol::Irf_Table_Type &tab, float s, int &i, float &f) {
    // Needs ascending x. For entries 10 and 20, s = 12.5 gives i = 0 and f = 0.25. A single entry
    // serves any ordinary s through the two end cases. A NaN fails each comparison and ends in
    // false.
    const int n = tab.N;
    if (n < 1)
        return false;
    if (s < tab.x[0]) {
        i = 0;
        f = 0.0f;
        return true;
    }
    if (s >= tab.x[static_cast<std::size_t>(n - 1)]) {
        i = n - 1;
        f = 0.0f;
        return true;
    }
    for (int j = 0; j + 1 < n; ++j) {
        const float x0 = tab.x[static_cast<std::size_t>(j)];
        const float x1 = tab.x[static_cast<std::size_t>(j + 1)];
        // The half-open interval gives a value equal to an entry to the interval starting there,
        // with f = 0. Two equal neighbours can never satisfy the test, so the division below has
        // no zero divisor.
        if (x0 <= s && s < x1) {
            i = j;
            f = (s - x0) / (x1 - x0);
            return true;
        }
    }
    return false;
}

float at(const std::array<float, resol::Max_Irf_Entries> &v, int i, float f) {
    const float v0 = v[static_cast<std::size_t>(i)];
    // At the last entry bracket returns f = 0, and this early return keeps the code from reading
    // entry i + 1, which would lie past the table. Otherwise, with v0 = 0.2, a next value of 0.4
    // and f = 0.25, the result is 0.25.
    if (f == 0.0f)
        return v0;
    return v0 + (v[static_cast<std::size_t>(i + 1)] - v0) * f;
}

} // namespace

void Resolution_Values_CW(int p, int i, int r, float s, float t2, float t, float c) {
    const std::size_t q = static_cast<std::size_t>(p - 1), k = static_cast<std::size_t>(r - 1);
    // Component 2 uses the second coefficient column; any other number uses the first.
    const std::size_t col = i == 2 ? 1 : 0;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const int res = lkrn_engine_tables::Res[q];
    const float U = resol::U_inst[q][col], V = resol::V_inst[q][col], W = resol::W_inst[q][col];
    const float X = resol::X_inst[q][col], Y = resol::Y_inst[q][col], Z = resol::Z_inst[q][col];
    const auto &tab = resol::Irf_Table[q];
    switch (res) {
    case 1:
        ra.GGI(k, q) = U * t2 + V * t + W;
        ra.CCI(k, q) = X * t + Y / c + Z;
        break;
    case 2:
        ra.GGI(k, q) = U * t2 + V * t + W;
        ra.CCI(k, q) = X * s * s + Y * s + Z;
        break;
    case 3:
        ra.GGI(k, q) = U * s * s + V * s + W;
        ra.CCI(k, q) = X * s * s + Y * s + Z;
        break;
    case -1: {
        // This kind describes the peak by a total width and X + Y * s, so both are converted to
        // separate Gaussian and Lorentzian widths. A squared width that is zero or negative enters
        // as width 0, which keeps the square root defined. GGI holds a squared width, hence HG *
        // HG.
        float HG = 0.0f, HL = 0.0f;
        const float h2 = U * t2 + V * t + W;
        lkrn_peak_functions::Pv_To_Voigt_Widths(h2 > 0.0f ? std::sqrt(h2) : 0.0f, X + Y * s, HG,
                                                HL);
        ra.GGI(k, q) = HG * HG;
        ra.CCI(k, q) = HL;
        break;
    }
    case 4:
    case 8: {
        int j = 0;
        float f = 0.0f;
        if (!bracket(tab, s, j, f))
            return;
        // The Gaussian width is interpolated first and squared afterwards: table values 0.2 and
        // 0.4 at the midpoint give 0.3 and a stored 0.09, not the mean of the squares, 0.1.
        const float hg = at(tab.HG, j, f);
        ra.GGI(k, q) = hg * hg;
        ra.CCI(k, q) = at(tab.HL, j, f);
        if (res == 8) {
            ra.SL_I(k, q) = at(tab.S_L, j, f);
            ra.DL_I(k, q) = at(tab.D_L, j, f);
        }
        // Returning here skips the constant asymmetry below, which would otherwise overwrite the
        // values just interpolated for kind 8.
        return;
    }
    default:
        return;
    }
    // Reached by the polynomial kinds 1, 2, 3 and -1. Their asymmetry does not vary with position,
    // so it is taken from the first table entry for every reflection.
    if (resol::Irf_Given[q].ASYM) {
        ra.SL_I(k, q) = tab.S_L[0];
        ra.DL_I(k, q) = tab.D_L[0];
    }
}

void Resolution_Values_TOF(int p, int r, float d) {
    const std::size_t q = static_cast<std::size_t>(p - 1), k = static_cast<std::size_t>(r - 1);
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const auto &tab = resol::Irf_Table[q];
    const auto &given = resol::Irf_Given[q];
    int j = 0;
    float f = 0.0f;
    // The position is found once, before the flags are looked at, because the lists share one
    // d-spacing column.
    if (!bracket(tab, d, j, f))
        return;
    // Each list writes its own arrays and leaves the others untouched. The HG value is stored as
    // it stands, without the squaring done in the constant-wavelength path. The shift goes into
    // SL_I, the array that holds an asymmetry value for the other pattern types.
    if (given.LIST_SG) {
        ra.GGI(k, q) = at(tab.HG, j, f);
        ra.CCI(k, q) = at(tab.HL, j, f);
    }
    if (given.LIST_AB) {
        ra.ALFI(k, q) = at(tab.alpha, j, f);
        ra.BETI(k, q) = at(tab.beta, j, f);
    }
    if (given.LIST_SHIFT)
        ra.SL_I(k, q) = at(tab.shift, j, f);
}

float Tof_Listed_Shift(int p, float d) {
    const std::size_t q = static_cast<std::size_t>(p - 1);
    const auto &tab = resol::Irf_Table[q];
    int j = 0;
    float f = 0.0f;
    // The flag is tested before the search, so a table without a shift list yields 0 even where
    // d-spacings are present. Nothing is stored, so the shift can be had without a reflection row.
    if (!resol::Irf_Given[q].LIST_SHIFT || !bracket(tab, d, j, f))
        return 0.0f;
    return at(tab.shift, j, f);
}

} // namespace lkrn_resolution
