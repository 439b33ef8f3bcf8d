// The point loop of one powder pattern in one least-squares cycle: each point's
// first and last reflection from its code KR, the reflection routine for every
// reflection the point needs that this pass has not prepared yet, then the
// point routine. Reflection, point and pattern numbers are 1-based.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/work_arrays.h"

namespace lkrn_profile_pass {

// The first reflection of a profile pass whose 1/d^2 (from the refined metric)
// or exponential coefficient (alpha or beta of profile codes 9, 10 and 13,
// kappa of code 13) is not above 0 or not a number: the reflection then has no
// position, or its shape grows without bound on one side of the peak, and every
// value and derivative the point routine forms from it is garbage. So too a
// time-of-flight pseudo-Voigt peak (code 7) or an energy-dispersive one of no width, which no
// point holds.
// The terms are the phase slots of the control file that make up the quantity
// that must stay above 0 (the coefficient itself for code 9 and kappa, its
// reciprocal for 10 and 13), each with its weight in that sum at the
// reflection. pattern 0: none met.
struct Reflection_Fault {
    struct Term {
        int slot = 0;
        const char *name = "";
        float weight = 0.0f;
    };
    int pattern = 0, phase = 0, code = 0;
    const char *what = ""; // "1/d^2", "alpha", "beta", "kappa" or "FWHM"
    float value = 0.0f, d = 0.0f, tof = 0.0f;
    std::array<float, 3> hkl{}; // for "1/d^2": the reflection whose metric is not positive
    int n_terms = 0;
    std::array<Term, 6> terms{};
    // The value the resolution file's alpha/beta list adds to the coefficient at the
    // reflection's d, when the pattern has one: the terms alone would not say what made it
    // so, nor that the list replaced the file's own terms.
    bool from_list = false;
    float listed = 0.0f;
    // An energy-dispersive FWHM with a resolution file: the file's squared Gaussian and its
    // Lorentzian FWHM at the reflection, which add to the phase's terms.
    bool from_file = false;
    float file_gauss = 0.0f, file_lorentz = 0.0f;
};
// Cleared by the caller of a profile pass; the reflection routines keep the first.
inline Reflection_Fault First_Reflection_Fault;

// The widths a pass held at the floor, phase by phase (index phase - 1): how many
// reflections, over which positions (2theta, energy or time of flight), so that a run that
// then fails can say that its peaks there had no width. Cleared by the caller of a pass.
struct Held_Widths {
    int gaussian = 0, lorentzian = 0;
    float low = 0.0f, high = 0.0f;
    bool tof = false;
    const char *unit = "2theta";
};
inline std::vector<Held_Widths> Held_Width_Tally;

// A reflection routine and a point routine of one profile family.
struct Profile_Routines {
    void (*Calc_Peaks)(int k, int q, int &negative_gaussian, int &negative_lorentzian) = nullptr;
    void (*Calc_Yi)(int i, int q, float x) = nullptr;
};

// The general constant-wavelength pair.
Profile_Routines General_CW_Routines();

// The pair of a constant-wavelength pattern by its calculation mode: the
// general pair for modes 0, 2-4 and 6-9, the pseudo-Voigt pair for modes 1 and
// 5, the asymmetric pseudo-Voigt pair for 10 or more.
Profile_Routines CW_Routines(int calculation_mode);

// The energy-dispersive pair.
Profile_Routines EDS_Routines();

// The pass over pattern q with the given pair. Points whose code is MaxREFLX
// are skipped; the others are counted in Points_Used, those with reflections
// in Points_Bragg. A point without reflections calls the point routine only
// when the background is recomputed (Bkg_Recalc); otherwise its peak part YC
// is set to 0, so that no value of an earlier cycle survives.
void Profile_Pass(const Profile_Routines &routines, int q, int &negative_gaussian,
                  int &negative_lorentzian);

// The reflections of pattern q past the last one that its last pass prepared, prepared at
// the model as it now stands: the ordering places each reflection where the last
// computation of it put it, and one that a start or a wild step put past the range would
// otherwise never be computed again. Nothing before the first pass of a run.
void Prepare_Past_Range(const Profile_Routines &routines, int q);

// The pass over the points running (0 for none), a new number with each, so
// that a point routine may carry what one point learnt to the next points of
// the same pass; the points come in order, the reflections as prepared.
inline std::uint64_t Running_Pass = 0;
class Point_Pass_Scope {
public:
    Point_Pass_Scope() : saved_(Running_Pass) { Running_Pass = ++count_; }
    ~Point_Pass_Scope() { Running_Pass = saved_; }
    Point_Pass_Scope(const Point_Pass_Scope &) = delete;
    Point_Pass_Scope &operator=(const Point_Pass_Scope &) = delete;

private:
    std::uint64_t saved_;
    static inline std::uint64_t count_ = 0;
};

// The point routines keep the peak value (shape times asymmetry factor, per
// unit x) of reflection k at point i of pattern q while the pass over q runs;
// the Bragg R-factor pass of the same cycle takes it back instead of
// evaluating the profile again. Calls outside a pass keep nothing.
inline void Keep_Peak_Value(int i, int q, int k, float value) {
    auto &pv = lkrn_work_arrays::Peak_Values;
    if (pv.Filling == q && pv.Point == i)
        pv.Values[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(pv.Base + k)] = value;
}
// The value the last pass over q kept for reflection k at point i; false when
// it kept none (the reflection outside the point's range or skipped there, or
// the point's reflections ordered anew since).
bool Kept_Peak_Value(int i, int q, int k, float &value);

// The pass with the pair of the pattern's calculation mode (constant
// wavelength), or with the given time-of-flight or energy-dispersive pair.
void Profile_Pass_CW(int q, int &negative_gaussian, int &negative_lorentzian);
void Profile_Pass_TOF(const Profile_Routines &routines, int q, int &negative_gaussian,
                      int &negative_lorentzian);
void Profile_Pass_EDS(const Profile_Routines &routines, int q, int &negative_gaussian,
                      int &negative_lorentzian);

} // namespace lkrn_profile_pass
