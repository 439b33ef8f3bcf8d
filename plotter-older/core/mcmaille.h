// The input file of the McMaille indexing program in its black-box mode (mcmaille.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace curvista_core {

// The data file's name up to its first "." followed by "_mcmy.dat" (256 characters at most).
std::string mcmaille_file_name(std::string_view data_file_name);

struct Mcmaille_Input {
    std::string title;    // blank: " McMaille input parameters: "
    float wavelength = 0; // Å, already replaced by the default when below 0.001
    float zero_shift = 0;
    // With a peak list every reflection has its intensity; selected points get 100.
    bool peak_list = false;
    std::span<const float> positions;
    std::span<const float> intensities;
};

// Writes the file (an existing one is replaced); false when it could not be created or
// written.
bool write_mcmaille_file(const std::string &path, const Mcmaille_Input &input);

} // namespace curvista_core
