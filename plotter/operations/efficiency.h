// Per-point corrections of the loaded profiles: the detector-efficiency correction read from
// an efficiency file, and the shift of x and multiplication of y of chosen profiles, keeping
// per slot what was applied so that it can be saved as an efficiency file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

inline constexpr const char *Efficiency_File_Name = "curvista-2006.eff";
inline constexpr const char *Efficiency_Write_Failed =
    "Unable to write the efficiency file curvista-2006.eff";

// One record of an efficiency file: a point (or profile) number, an x shift and an
// efficiency.
struct Efficiency_Record {
    int j = 0;
    float a = 0;
    float b = 0;
};

// What "Apply" of the multiply grid has done to each slot over the whole run; never reset.
inline std::vector<float> Cumulative_X_Shift = std::vector<float>(Max_Profiles, 0.0f);
inline std::vector<float> Cumulative_Y_Multiplier = std::vector<float>(Max_Profiles, 1.0f);

// Writes "curvista-2006.eff" in the current folder (I5, 2F14.5 a line), replacing it whole
// or not at all; false when the write failed.
bool Write_Efficiency_File(std::span<const Efficiency_Record> records);
// Free-format records of the file, at most max_records, up to the end or the first value
// that is not a number of its kind; false when the file cannot be opened.
bool Read_Efficiency_File(const std::string &name, int max_records,
                          std::vector<Efficiency_Record> &records);

// x += shift(k) and y /= eff(k) at every point k (1..n) of every loaded profile, the variances
// divided by eff squared; shift and eff of point j from its record, 0 and 1 without one, and
// an efficiency below 1e-4 taken as 1.
void Apply_Efficiency_Records(std::span<const Efficiency_Record> records, int n);
// Profile i (1-based) moved by e in x and its intensities times g, and both added to what
// has been applied to the slot.
void Multiply_Shift_Profile(int i, float e, float g);

} // namespace lkrn_plotter
