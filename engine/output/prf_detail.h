// What both profile-file layouts share: the title line, the intensity scale
// and the choice of decimals that keeps a value in its field.
#pragma once

#include <string>

namespace lkrn_prf_detail {

inline constexpr int Prf_Unit = 17;

// The title text (the job title without a leading "COMM"), two blanks and the
// cell text of phase 1 with the temperature of pattern 1, both trimmed.
std::string title_line();

// The intensity scale s (a power of ten: 0.1s from 1.0E6 down, 10s below 1) and
// the scaled maximum M = s * ymax that choose the decimals; a maximum that is not
// a finite number gives s = 1, M = 0 and finite = false.
struct Intensity_Scale {
    float s = 1.0f;
    float M = 0.0f;
    bool finite = true;
};
Intensity_Scale intensity_scale(float ymax);

// Decimals of the intensity fields for the scaled maximum: 4 below 100, 3
// below 1000, 2 below 10000, 1 below 100000, otherwise 0.
int intensity_decimals(float M);

// The three calibration values of the header: Glb(1..3) for constant
// wavelength (Uni 0), otherwise Zero, Dtt1 and Dtt2 with the shifts of the
// resolution file added, taken now so that refined values are written.
struct Calibration {
    float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
};
Calibration calibration(int ipat);

// An intensity in w columns: as Fw.d writes it when it fits, else with the most
// decimals below d that fit, else as a whole number without a point (Iw); Fw.0
// reads each form as the value. Only a value no form holds keeps Fw.d's asterisks.
bool intensity_fits(float v, int w, int d);
std::string intensity_field(float v, int w, int d);

// The descriptor "Fw.d" with the most decimals, d at most, that writes v
// without asterisks (d = 0 when none does).
std::string fitted_f(float v, int w, int d);

} // namespace lkrn_prf_detail
