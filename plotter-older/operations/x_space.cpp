/*
 * Converts the plotted abscissae, the excluded regions and the window between 2theta, q, d,
 * energy, time of flight and sin(theta)/lambda, overwriting them in curvista_params. A conversion
 * that depends on a wavelength or a coefficient first makes sure it is known, asking through a
 * dialog, and moves nothing if that fails. It then applies one formula three times, through
 * each_point, each_region and window. Points use the constant of their own slot, while regions and
 * window need a single one and take it from a chosen slot. Nothing here records the current space,
 * so the caller must pick the conversion that fits it.
 */
#include "plotter-older/operations/x_space.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/operations/operation_dialogs.h"

namespace curvista_operations {

namespace cp = curvista_params;

namespace {

constexpr double Pi = 3.1415926535897931;
constexpr double Four_Pi = 12.566370614359172, One_Over_Four_Pi = 0.079577471545947673;
constexpr double Two_Pi = 6.2831853071795862, One_Over_Two_Pi = 0.15915494309189535;
constexpr double One_Over_Pi = 0.31830988618379069;

// The extra patterns sit directly after the NPAT loaded ones, so this is the upper bound for loops
// over both kinds.
int last_slot() {
    return cp::NPAT + cp::nb_extra_patterns;
}

int first_plotted() {
    for (int k = 1; k <= last_slot(); ++k)
        if (cp::trace_pattern(k))
            return k;
    return 1;
}

// The wavelength of the window for the conversions to 2theta: the smallest of all slots
// when two patterns or more are held.
float window_wavelength() {
    if (cp::NPAT < 2)
        return cp::longueur_d_onde(1);
    float w = cp::longueur_d_onde(1);
    for (int k = 2; k <= last_slot(); ++k)
        w = std::min(w, cp::longueur_d_onde(k));
    return w;
}

// Calls image(x, k) with the slot number so that the formula can fetch that slot's constant.
// Patterns that are not traced are skipped and keep their old abscissae.
template <class F> void each_point(F image) {
    for (int k = 1; k <= last_slot(); ++k) {
        if (!cp::trace_pattern(k))
            continue;
        for (int i = 1; i <= cp::nombre_de_points(k); ++i)
            cp::X(i, k) = image(cp::X(i, k), k);
    }
}

// The region limits through an increasing (or decreasing) map.
template <class F> void each_region(F image, bool decreasing) {
    // Both limits are converted before either is stored, and a decreasing map exchanges them so
    // that ALOW stays the lower one. With a wavelength of 1.54, the 2theta region 20 to 30 becomes
    // d = 2.98 to 4.43.
    for (int r = 1; r <= cp::nb_excluded_regions; ++r) {
        const float lo = image(cp::ALOW(r)), hi = image(cp::AHIGH(r));
        cp::ALOW(r) = decreasing ? hi : lo;
        cp::AHIGH(r) = decreasing ? lo : hi;
    }
}

// The converted user limits also replace the data limits. The order flag is for maps whose
// treatment of zero breaks their direction: with inverse and c = 2 pi, limits 0 and 0.01 give 99
// and 628, the decreasing swap makes that 628 to 99, and the second swap restores 99 to 628.
template <class F> void window(F image, bool decreasing, bool order = false) {
    float lo = image(cp::x_min_user), hi = image(cp::x_max_user);
    if (decreasing)
        std::swap(lo, hi);
    if (order && lo > hi)
        std::swap(lo, hi);
    cp::x_min_user = lo;
    cp::x_max_user = hi;
    cp::x_min_data = cp::x_min_user;
    cp::x_max_data = cp::x_max_user;
}

float bragg(double s) {
    float t = 0.0f;
    bragg_get_2theta(static_cast<float>(s), t);
    return t;
}

// Theta in radians from 2theta in degrees: one factor halves the angle and converts it, so 60
// gives 0.5236.
double half_angle(float two_theta) {
    return two_theta * Pi * (1.0 / 360.0);
}

float q_of_2theta(float x, float lambda) {
    return static_cast<float>(Four_Pi * std::sin(half_angle(x)) / lambda);
}
float d_of_2theta(float x, float lambda) {
    return static_cast<float>(lambda / (2.0 * std::sin(half_angle(x))));
}
// A d of zero would divide by zero and takes 180 directly. A d too small for the wavelength, at or
// below lambda / 2, ends at 180 as well, through the limit in bragg_get_2theta.
float two_theta_of_d(float d, float lambda) {
    if (std::fabs(d) <= 1.0E-6f)
        return 180.0f;
    return bragg(static_cast<double>(lambda) / (2.0 * d));
}
// The inversions x' = c / x; a zero abscissa has no image and takes 99.
float inverse(float x, double c) {
    if (std::fabs(x) <= 1.0E-6f)
        return 99.0f;
    return static_cast<float>(c / x);
}
float at_least(float x, float floor_value) {
    return x < floor_value ? floor_value : x;
}
float zero_below_eps(float x) {
    return x < 1.0E-6f ? 0.0f : x;
}

// The wavelength of every plotted pattern among the first n slots, asked where missing.
bool wavelengths_known(int n) {
    // Stops at the first refusal. Callers run this before their first each_point, since a refusal
    // halfway through would leave patterns in different spaces.
    for (int k = 1; k <= n; ++k) {
        if (!cp::trace_pattern(k))
            continue;
        if (cp::longueur_d_onde(k) < 1.0E-6f) {
            select_longueurdonde(k);
            if (!cp::wavelength_ok)
                return false;
        } else {
            cp::wavelength_ok = true;
        }
    }
    return true;
}

int question_slots() {
    return cp::kestrand_prf_read ? 1 + cp::nb_extra_patterns : last_slot();
}

// The energy coefficient, asked once for the run: p1_ok stays set after a valid answer.
bool energy_coefficient_known() {
    const int n = question_slots();
    for (int k = 1; k <= n; ++k) {
        if (!cp::trace_pattern(k) || cp::p1_ok)
            continue;
        coefficient_passage(k);
        cp::SyCos = cp::p1(k);
        if (!cp::p1_ok)
            return false;
    }
    return true;
}

// Every missing TOF coefficient asked before any pattern moves, so that a refusal leaves
// the plot whole in its space. A coefficient already held counts as given, so that one
// refusal does not lock the conversion for the rest of the run.
bool tof_coefficients_known() {
    for (int k = 1; k <= last_slot(); ++k) {
        if (!cp::trace_pattern(k) || std::fabs(cp::p1(k)) >= 1.0E-6f)
            continue;
        coefficient_passage(k);
        if (!cp::p1_ok)
            return false;
    }
    // Reached when each plotted slot holds a coefficient, including the case where no question was
    // needed; the flag is then set for the energy conversions too, which skip their question on
    // it.
    cp::p1_ok = true;
    return true;
}

} // namespace

// Uses atan(s / sqrt(1 - s^2)) for the arc-sine: s = 0.5 gives 30 degrees for theta and returns
// 60. The early return keeps the root real and the divisor above zero; NaN needs its own test
// because it fails the comparison. A negative s gives a negative angle.
void bragg_get_2theta(float s, float &two_theta) {
    if (std::isnan(s) || s * s >= 1.0f) {
        two_theta = 180.0f;
        return;
    }
    const float c = std::sqrt(1.0f - s * s);
    const float theta = std::atan(s / c);
    two_theta = static_cast<float>((theta + theta) * 180.0 * One_Over_Pi);
}

// Inverts q = 4 pi sin(theta) / lambda: q = 2 at a wavelength of 1.54 gives s = 0.245 and 2theta
// of about 28.4. Regions follow the wavelength of slot 1, the window that of window_wavelength.
bool passage_q_2theta() {
    const int n = cp::kestrand_prf_read ? 1 + cp::nb_extra_patterns : last_slot();
    if (!wavelengths_known(n))
        return false;
    auto image = [](float q, float lambda) {
        return bragg(static_cast<double>(lambda) * q * One_Over_Four_Pi);
    };
    each_point([&](float x, int k) { return image(x, cp::longueur_d_onde(k)); });
    const float l1 = cp::longueur_d_onde(1), lw = window_wavelength();
    each_region([&](float x) { return image(x, l1); }, false);
    window([&](float x) { return image(x, lw); }, false);
    return true;
}

bool passage_2theta_q() {
    if (!wavelengths_known(last_slot()))
        return false;
    // Points at or below zero become q = 0 and region limits are held at zero, but the window
    // keeps a negative lower limit as a negative q.
    each_point([](float x, int k) {
        return x <= 1.0E-6f ? 0.0f : q_of_2theta(x, cp::longueur_d_onde(k));
    });
    const float l = cp::longueur_d_onde(first_plotted());
    each_region([&](float x) { return std::max(0.0f, q_of_2theta(x, l)); }, false);
    window([&](float x) { return q_of_2theta(x, l); }, false);
    return true;
}

bool passage_d_2theta() {
    const int n = last_slot();
    if (!wavelengths_known(n))
        return false;
    each_point([](float x, int k) { return two_theta_of_d(x, cp::longueur_d_onde(k)); });
    const float l1 = cp::longueur_d_onde(1), lw = window_wavelength();
    each_region([&](float x) { return two_theta_of_d(x, l1); }, true);
    // A lower limit at or below zero is first made zero, which maps to 180 and, after the swap,
    // becomes the upper end of the window.
    window([&](float x) { return two_theta_of_d(zero_below_eps(x), lw); }, true);
    return true;
}

bool passage_2theta_d() {
    if (!wavelengths_known(last_slot()))
        return false;
    // Near zero angle d grows without bound, so points within 0.1 degree take 99. Limits are
    // instead raised to 0.1 degree, which at a wavelength of 1.54 is a d of about 882.
    each_point([](float x, int k) {
        return std::fabs(x) <= 0.1f ? 99.0f : d_of_2theta(x, cp::longueur_d_onde(k));
    });
    const float l1 = cp::longueur_d_onde(1), lw = cp::longueur_d_onde(first_plotted());
    each_region([&](float x) { return d_of_2theta(at_least(x, 0.1f), l1); }, true);
    window([&](float x) { return d_of_2theta(at_least(x, 0.1f), lw); }, true, true);
    return true;
}

bool passage_q_energy() {
    if (!energy_coefficient_known())
        return false;
    // E = p q / (2 pi), the same relation as E = p / d used by passage_energy_d_d_energy, because
    // d = 2 pi / q. With p = 12, q = 3.1416 and d = 2 both give 6.
    auto image = [](float q, float p) {
        return static_cast<float>(static_cast<double>(p) * q * One_Over_Two_Pi);
    };
    each_point([&](float x, int k) { return image(x, cp::p1(k)); });
    const float p = cp::p1(1);
    each_region([&](float x) { return image(x, p); }, false);
    window([&](float x) { return image(x, p); }, false);
    return true;
}

bool passage_energy_q() {
    if (!energy_coefficient_known())
        return false;
    auto image = [](float e, float p) { return static_cast<float>(e * Two_Pi * (1.0 / p)); };
    each_point([&](float x, int k) { return image(x, cp::p1(k)); });
    const float p = cp::p1(1);
    each_region([&](float x) { return image(x, p); }, false);
    window([&](float x) { return image(x, p); }, false);
    return true;
}

// p / x is its own inverse, so one function serves both directions. Values at or below zero pass
// unchanged; a window of 0 to 4 with p = 12 therefore maps to 0 and 3, is swapped to 3 and 0, and
// needs the ordering flag to end as 0 to 3.
bool passage_energy_d_d_energy() {
    if (!energy_coefficient_known())
        return false;
    auto image = [](float x, float p) { return x <= 0.0f ? x : p / x; };
    each_point([&](float x, int k) { return image(x, cp::p1(k)); });
    const float p = cp::p1(1);
    each_region([&](float x) { return image(x, p); }, true);
    window([&](float x) { return image(zero_below_eps(x), p); }, true, true);
    return true;
}

bool passage_d_tof() {
    if (!tof_coefficients_known())
        return false;
    // Time of flight is taken as proportional to d, with no offset term, so passage_tof_d undoes
    // this by a plain division.
    each_point([](float x, int k) { return cp::p1(k) * x; });
    const float p = cp::p1(1), pw = cp::p1(first_plotted());
    each_region([&](float x) { return p * x; }, false);
    window([&](float x) { return pw * x; }, false);
    return true;
}

bool passage_tof_d() {
    if (!tof_coefficients_known())
        return false;
    each_point([](float x, int k) { return x * (1.0f / cp::p1(k)); });
    const float p = 1.0f / cp::p1(1), pw = cp::p1(first_plotted());
    each_region([&](float x) { return x * p; }, false);
    window([&](float x) { return x / pw; }, false);
    return true;
}

// Its own inverse except at zero, which becomes 99 and on the way back 2 pi / 99, about 0.063.
bool passage_d_q_q_d() {
    each_point([](float x, int) { return inverse(x, Two_Pi); });
    each_region([](float x) { return inverse(x, Two_Pi); }, true);
    window([](float x) { return inverse(zero_below_eps(x), Two_Pi); }, true, true);
    return true;
}

bool passage_q_stl() {
    auto image = [](float x) { return static_cast<float>(x * One_Over_Four_Pi); };
    each_point([&](float x, int) { return image(x); });
    each_region(image, false);
    window(image, false);
    return true;
}

bool passage_stl_q() {
    auto image = [](float x) { return static_cast<float>(x * Four_Pi); };
    each_point([&](float x, int) { return image(x); });
    each_region(image, false);
    window(image, false);
    return true;
}

// d = 1 / (2 s) in either direction: 0.25 gives 2, and 2 gives 0.25.
bool passage_stl_d_d_stl() {
    auto image = [](float x) { return inverse(x, 0.5); };
    each_point([&](float x, int) { return image(x); });
    each_region(image, true);
    window(image, true, true);
    return true;
}

// The limits are not exchanged, so they stay in order for a positive factor only.
void multiplication_x(float factor) {
    each_point([factor](float x, int) { return factor * x; });
    each_region([factor](float x) { return factor * x; }, false);
    window([factor](float x) { return factor * x; }, false);
}

} // namespace curvista_operations
