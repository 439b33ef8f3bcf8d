// The reader of the refinement program's profile files, in every layout it writes (the
// tabbed columns of output codes +3 and -3, the fixed-format "3111" file, the single-crystal
// list), of the pair-distribution program's profiles and of single-peak fit results (.zlt):
// one file into one profile and its companion record, with the phases, reflections,
// propagation vectors and excluded regions. IGOR files are recognised and refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

inline constexpr int Max_Prf_Phases = 16;

// Status -1 from the start, 0 after a complete read; on failure the message says why (cut
// at length). The file is closed on every path.
void Read_Prf_File(const std::string &file_name, Diffraction_Pattern &pattern, Profile_Info &info,
                   int &status, std::string &message, std::size_t length = 256);

// zero + c cos(x/2) + s sin(x), degrees; zero alone for time of flight.
float Prf_Position_Shift(float x, float zero, float cos_coefficient, float sin_coefficient,
                         bool zero_only = false);

// One less than the number of blank-separated items of the text.
int Count_Columns(std::string_view text);

// The packed reflection code: l + 128, k + 128, h + 128 in the three low bytes, the
// wavelength index in bits 24-26, phases 1-8 in bits 27-30 of a positive code and phases
// 9-16 as phase - 8 there in a negative one.
int Reflection_Code(int phase, int h, int k, int l, int wavelength = 1);
struct Decoded_Reflection {
    int h = 0, k = 0, l = 0, wavelength = 0, phase = 0;
};
Decoded_Reflection Decode_Reflection_Code(int code);

} // namespace lkrn_plotter
