// What an integrated-intensity phase keeps per pattern beyond the slot tables:
// the header of its ".int" file (wavelength, data kind, polarisations, the
// orientation matrix, the header's extinction model), the X-ray powder line and
// the statistics of the observations read. The reader fills them, the
// extinction correction, the structure factors and the reports read them.
// Index [p - 1][ph - 1].
// Written by reflections/ and setup/ (set-up), structure_factors/ (cycle).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/model/numbered.h"
#include "library/foundation/vec3.h"

namespace lkrn_integrated_tables {

using lkrn_numbered::Numbered;

inline constexpr int Max_Patterns = 80;
inline constexpr int Max_Phases = 16;

// Observation sums split into fundamental and satellite reflections.
struct Int_Data_Sums_Type {
    int Nobs = 0;
    float SumF = 0.0f;    // sum of |F| = sqrt(F^2) (flipping ratios: sqrt|R - 1|)
    float SumF2 = 0.0f;   // sum of F^2 (flipping ratios: |R - 1|)
    float SumF2w = 0.0f;  // sum of (F^2 / sigma)^2
    float SumSig2 = 0.0f; // sum of sigma^2
};

struct Int_File_Type {
    std::string Title;  // 120 characters at most
    std::string Format; // the format every reflection line is read with
    float Lambda = 0.0f;
    int Itypdata = 0, iPow = 0;
    float polarp = 1.0f, polarm = 1.0f;
    int UB_mat = 0;
    int Ext_Model = 0;    // of the header: 1 Gaussian, 2 Lorentzian, else 0
    int Nuclear_Flag = 0; // flipping ratios: nuclear structure factors given
    // X-ray powder line of peak clusters: cos^2(2theta) of the monochromator,
    // the polarisation constant and muR.
    float Cthm = 0.0f, Pol_Const = 0.0f, MuR = 0.0f;
    bool Has_UB = false;
    lkrn_vec3::Mat3 UB{}; // row i of the file is row i
    int Nref_Read = 0;    // observations stored for this phase
    Int_Data_Sums_Type Fund, Sat, All;
    float Mean_Variance = 0.0f;
};

inline Numbered<Numbered<Int_File_Type, Max_Phases>, Max_Patterns> Int_File;

// Fixed incident-spectrum histogram of a Laue pattern (index p - 1): its
// wavelengths, sized by its own file; the flux is in the pattern's BK column.
inline Numbered<std::vector<float>, Max_Patterns> Hist_Lambda{};
inline Numbered<int, Max_Patterns> Hist_Points{};

inline Int_File_Type &int_file(int pattern, int phase) {
    return Int_File[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(phase - 1)];
}

inline void Reset_Integrated_Tables() {
    for (auto &p : Int_File)
        p.fill(Int_File_Type{});
    for (auto &h : Hist_Lambda)
        h.clear();
    Hist_Points.fill(0);
}

} // namespace lkrn_integrated_tables
