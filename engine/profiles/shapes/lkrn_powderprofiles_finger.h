// Pseudo-Voigt peaks of constant-wavelength patterns, optionally convoluted
// with the axial-divergence asymmetry of Finger, Cox and Jephcoat: the integral
// over the angle 2phi from the lowest angle that still reaches the detector up
// to the peak is a Gauss-Legendre sum. The weight has an inverse square-root
// singularity at the peak, so that piece is integrated in s with
// 2phi = 2theta - L s^2, where the sum converges fast; the node count follows
// the ratio of the asymmetric extent to the peak width.
// Angles are 2theta in degrees. Not reentrant: the set-ups of the last peaks
// are kept for the next calls.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace lkrn_powderprofiles_finger {

inline constexpr int Rule_Count = 14;
inline constexpr std::array<int, Rule_Count> Rule_Points{6,   10,  20,  40,  60,  80,  100,
                                                         150, 200, 300, 400, 600, 800, 1000};
inline constexpr std::array<int, Rule_Count> Rule_Offset{0,   3,   8,   18,  38,  68,  108,
                                                         158, 233, 333, 483, 683, 983, 1383};
inline constexpr int Table_Size = 1883;

// The positive abscissae of each rule in ascending order and their weights,
// rule k (0-based) at Rule_Offset[k]; filled by init_prof_val.
inline std::array<float, Table_Size> Abscissae{};
inline std::array<float, Table_Size> Weights{};
inline bool Tables_Ready = false;

void init_prof_val();

// Whether prof_val works out the slopes with respect to the two asymmetry
// parameters; when false they are returned as 0. The point routines set it
// per reflection: on only while S_L or D_L is refined.
inline bool Asymmetry_Slopes = true;

// When true prof_val works out the value alone and returns every derivative
// as 0: for the passes that build no normal matrix (R-factors, listings).
inline bool Values_Only = false;

// Values_Only for the lifetime of the object, restored after.
class Values_Only_Scope {
public:
    Values_Only_Scope() : saved_(Values_Only) { Values_Only = true; }
    ~Values_Only_Scope() { Values_Only = saved_; }
    Values_Only_Scope(const Values_Only_Scope &) = delete;
    Values_Only_Scope &operator=(const Values_Only_Scope &) = delete;

private:
    bool saved_;
};

// Profile value P (unit area over x) of a peak at x0 for the point x and its
// derivatives with respect to x0, the FWHM gamma, eta and the two asymmetry
// parameters (source and detector width over the detector distance).
inline void prof_val(float eta, float gamma, float asym1, float asym2, float x, float x0,
                     float &dP_dx0, float &dP_dgamma, float &dP_deta, float &dP_dasym1,
                     float &dP_dasym2, float &P, bool with_asymmetry, bool paired_mode);

// Values of one peak over the abscissae x into y (same size); no derivatives.
void calc_pseudo_voigt(std::span<const float> x, std::span<float> y, float x0, float eta,
                       float gamma, float asym1, float asym2);

// Inline: the point routines take them for every point of a peak without
// asymmetry.
inline void gaussian(float x, float x0, float gamma, float &dG_dx0, float &dG_dgamma, float &G) {
    float d = x - x0;
    if (std::fabs(d) / gamma > 6.0f) {
        G = 0.0f;
        dG_dx0 = 0.0f;
        dG_dgamma = 0.0f;
        return;
    }
    float r = 1.6651093f * d / gamma;
    float b = r * r;
    G = 0.93943727f * std::exp(-b) / gamma;
    dG_dx0 = 5.545178f * d * G / (gamma * gamma);
    dG_dgamma = (2.0f * b - 1.0f) * G / gamma;
}

inline void lorentzian(float x, float x0, float gamma, float &dL_dx0, float &dL_dgamma, float &L) {
    float d = x - x0;
    float q = gamma * gamma + 4.0f * d * d;
    L = 0.63661975f * gamma / q;
    dL_dx0 = 5.092958f * gamma * d / (q * q);
    dL_dgamma = 0.63661975f * (4.0f * d * d - gamma * gamma) / (q * q);
}

inline void psvoigtian(float x, float x0, float eta, float gamma, float &dP_dx0, float &dP_dgamma,
                       float &dP_deta, float &P) {
    float gx, gg, G, lx, lg, L;
    gaussian(x, x0, gamma, gx, gg, G);
    lorentzian(x, x0, gamma, lx, lg, L);
    P = eta * L + (1.0f - eta) * G;
    dP_dx0 = eta * lx + (1.0f - eta) * gx;
    dP_dgamma = eta * lg + (1.0f - eta) * gg;
    dP_deta = L - G;
}

namespace detail {
// prof_val without asymmetry.
inline void symmetric_prof_val(float eta, float gamma, float x, float x0, float &dP_dx0,
                               float &dP_dgamma, float &dP_deta, float &P) {
    psvoigtian(x, x0, eta, gamma, dP_dx0, dP_dgamma, dP_deta, P);
    if (Values_Only) {
        dP_dx0 = 0.0f;
        dP_dgamma = 0.0f;
        dP_deta = 0.0f;
    }
}
// prof_val with the two asymmetry parameters set.
void axial_prof_val(float eta, float gamma, float asym1, float asym2, float x, float x0,
                    float &dP_dx0, float &dP_dgamma, float &dP_deta, float &dP_dasym1,
                    float &dP_dasym2, float &P, bool paired_mode);
} // namespace detail

// Inline for the point routines' peaks without asymmetry.
inline void prof_val(float eta, float gamma, float asym1, float asym2, float x, float x0,
                     float &dP_dx0, float &dP_dgamma, float &dP_deta, float &dP_dasym1,
                     float &dP_dasym2, float &P, bool with_asymmetry, bool paired_mode) {
    dP_dasym1 = 0.0f;
    dP_dasym2 = 0.0f;
    // Without both parameters the set-up would divide by zero: no asymmetry.
    if (with_asymmetry && std::fabs(asym1) + std::fabs(asym2) >= 1.0e-5f)
        detail::axial_prof_val(eta, gamma, asym1, asym2, x, x0, dP_dx0, dP_dgamma, dP_deta,
                               dP_dasym1, dP_dasym2, P, paired_mode);
    else
        detail::symmetric_prof_val(eta, gamma, x, x0, dP_dx0, dP_dgamma, dP_deta, P);
}

// Makes room for the set-ups of that many peaks reaching one point (the
// profile pass asks it after ordering the reflections); within a run the store
// only grows, before the next peak's set-up.
void Reserve_Peak_Setups(int peaks);
// The set-ups the store holds or will hold.
std::size_t Peak_Setup_Slots();
// Drops every kept set-up and brings the store back to its least size: a set-up
// is found by a key within a tolerance and kept while it serves the width asked,
// so one built for another run's peaks can serve this run's with other nodes, and
// a larger store keeps a peak's set-up from one pass to the next where a smaller
// one builds it again. A run that starts from the store of a fresh process
// computes what it computes alone.
void Forget_Peak_Setups();

// Arc term of the angle y for a peak at t, both in radians.
float dfunc_int(float y, float t);
// Log term of the angle y (radians).
float extra_int(float y);

// Index (0-based) of the rule that integrates one piece of the asymmetry of
// the given extent (degrees) for a peak of FWHM gamma to 1e-5 of its height:
// the first with at least 6 + 8 extent / gamma points.
int Rule_For_Extent(float extent, float gamma);

} // namespace lkrn_powderprofiles_finger
