// What Laue (Uni 10) patterns keep beyond the reflection arrays: the unique
// reflections of each Laue phase with their |F|^2 and derivative rows, the
// per-observation correction rows of the pattern in hand, the wavelength
// histogram and the scale slots of integrated-intensity phases. The set-up
// fills the lists, the cycle the |F|^2, derivatives and corrections.
// Index ph - 1 for a phase, p - 1 for a pattern, o - 1 for a Laue ordinal.
// Written by reflections/ (set-up and cycle).
#pragma once

#include <array>
#include <vector>

#include "engine/model/numbered.h"
#include "library/foundation/vec3.h"

namespace lkrn_laue_tables {

using lkrn_numbered::Numbered;

inline constexpr int Max_Phases = 16;
inline constexpr int Max_Patterns = 80;
inline constexpr int Histogram_Bins = 100;

// Phase_Param_Table slot of scale number k (0..24); 0 and 1 are both Sc1.
inline constexpr std::array<int, 25> Scale_Slot{1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
static_assert(Scale_Slot.size() == 25);

// Per phase: 1 when the phase contributes to a Laue pattern, its Laue
// ordinal (1.., 0 for none) and its count of unique reflections.
inline Numbered<int, Max_Phases> Laue_Phase_Flag{}, Laue_Ordinal{}, NUNIQ_LAUE{};
inline int N_Laue_Phases = 0;

// The unique reflections of one Laue phase, ascending in sin(theta)/lambda,
// with the |F|^2 and the derivative rows (NUNIQ rows of Npar values each) of
// the last cycle.
struct Laue_Unique_Type {
    std::vector<lkrn_vec3::Vec3i> UNIQ_HKL;
    std::vector<float> UNIQ_STL;
    std::vector<int> UNIQ_KVEC;
    std::vector<char> UNIQ_USED;
    std::vector<float> UNIQ_F2;
    std::vector<float> DERSTO; // row b at [b * Npar, (b + 1) * Npar)
    int Npar = 0;
};
inline std::vector<Laue_Unique_Type> Laue_Unique; // one per Laue ordinal

// Correction rows of the observations of the pattern last evaluated.
inline int NCORR = 0;
inline std::vector<float> CORR_LAMBDA, CORR_FLUX, CORR_EFF, CORR_EXT, CORR_ABS;
inline std::vector<lkrn_vec3::Vec3i> CORR_HKL;

// Wavelength grid and histogram of the pattern last assigned.
inline std::array<float, Histogram_Bins> Lambda_Grid{};
inline std::array<int, Histogram_Bins> Lambda_Histogram{};

// Per pattern: its intensity files have been read in this run.
inline Numbered<bool, Max_Patterns> Laue_Files_Read{};

inline void Reset_Laue_Tables() {
    Laue_Phase_Flag.fill(0);
    Laue_Ordinal.fill(0);
    NUNIQ_LAUE.fill(0);
    N_Laue_Phases = 0;
    Laue_Unique.clear();
    NCORR = 0;
    for (auto *v : {&CORR_LAMBDA, &CORR_FLUX, &CORR_EFF, &CORR_EXT, &CORR_ABS})
        v->clear();
    CORR_HKL.clear();
    Lambda_Grid.fill(0.0f);
    Lambda_Histogram.fill(0);
    Laue_Files_Read.fill(false);
}

} // namespace lkrn_laue_tables
