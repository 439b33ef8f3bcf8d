// Private helpers of the CIF and VESTA writers: a checked output file, the
// value(su) texts, and the cell, atom-type, displacement and occupancy values
// that the structure and magnetic CIFs share.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/crystal_metrics.h"

namespace lkrn_cif_detail {

// A file created (or replaced) on a free unit. A failure of the open or of any
// write is reported once, naming the file, when the file is closed.
class Export_File {
public:
    explicit Export_File(std::string name);
    Export_File(const Export_File &) = delete;
    Export_File &operator=(const Export_File &) = delete;
    ~Export_File();
    void line(std::string_view text);
    void lines(std::span<const std::string_view> block);
    // Closes the file; false (after one message) when it is not complete.
    bool close();

private:
    std::string name_;
    int unit_ = -1;
    bool failed_ = false;
};

// The message of a file that could not be written completely.
std::string Write_Failure_Text(std::string_view file);

// value_text_kept's text without trailing blanks (its leading blank kept).
std::string value_text(float value, float sigma);
// The refined value and standard deviation of parameter n (0 when n is out of range).
float valx(int n);
float svalx(int n);
// The standard deviation of a value that carries parameter n with code (its multiplier,
// or its codeword once the codes are composed for the control file): |m| times the
// parameter's own, whichever value of n the record holds. 0 for n 0.
float value_sigma(int n, float code);

// First global atom index of phase ph, less one.
int atom_offset(int ph);

// The value texts of a, b, c, alpha, beta, gamma of phase ph in pattern p: the
// phase's own cell there, refined ones with their standard deviations; a hexagonal
// Laue class repeats a's text for b and writes the angles plain.
std::array<std::string, 6> cell_texts(int ph, int p);

// True when a scattering type names a form factor of its own, not an element: the objects
// (ANOM, shells, shapes) and, when multipoles is true, the multipolar keywords. Such an atom
// is the element of its label, as the run's scattering set-up takes it.
bool Own_Form_Factor(std::string_view typ, bool multipoles);

// The 6-character type symbol of atom a (global index) of a phase of type jbt;
// an atom of its own form factor (see Own_Form_Factor) takes the element from the label.
std::string type_symbol(int a, int jbt, bool multipoles);

// Displacement of atom a: kind "Uiso", "Uani" or "."; U and su (equivalent U for
// "Uani"); the six U^ij and their su (Uani only).
struct Displacement {
    std::string kind = ".";
    float u = 0.0f, su = 0.0f;
    lkrn_crystal_metrics::Tensor6 uij{}, suij{};
};
Displacement displacement(int a, const lkrn_crystal_metrics::Cell_Type &cell);
// The aniso-loop row of atom a without its type symbol: the label and the six
// U^ij with their su, cut at max_length, trailing blanks removed.
std::string aniso_row(int a, const lkrn_crystal_metrics::Cell_Type &cell,
                      std::size_t max_length = std::string::npos);
// Ueq = 1/3 sum U^ij a*_i a*_j a_i.a_j; the su by the same sum of su (|coefficients|).
float u_equivalent(const lkrn_crystal_metrics::Tensor6 &u,
                   const lkrn_crystal_metrics::Cell_Type &cell, bool absolute);

// Occupancy of atom a in units of full occupation and its su, or nothing when the
// divisor (multiplicity ratio or normalisation) is zero or the result not finite.
std::optional<std::array<float, 2>> occupancy(int a, int ph, int group_multiplicity);

// Not 0 when some atom of phase ph carries anisotropic displacement terms
// (N_t 2, 3 or 5).
int Aniso_Indicator(int ph);
// True when atom a has anisotropic displacement terms (N_t 2, 3 or 5): its
// atom-site row says "Uani" and it gets an aniso-loop row.
bool Anisotropic_Atom(int a);

// A CIF data-block name: blanks become "_"; an empty text gives fallback.
std::string block_name(std::string_view text, std::string_view fallback);
// A block name no earlier block of the file has (CIF compares them caseless): a taken one gets
// "_" + number until it is free; the name returned joins taken. Two phases of one name gave
// two blocks of one name, which gemmi refuses and cctbx reads as the last one alone.
std::string unique_block_name(std::string name, int number, std::vector<std::string> &taken);

} // namespace lkrn_cif_detail
