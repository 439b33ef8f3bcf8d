// Helpers shared by the viewer-file writers of this folder (the phase file,
// the symmetry-mode files and the magnetic-domain files): the display texts of
// the control-file notes, colours, element symbols, the cell and box records,
// and the moments of magnetic atoms. Also read by the animation frames of
// the annealing, which draw their moments in the same models.
#pragma once

#include <string>
#include <string_view>

#include "library/foundation/vec3.h"

namespace lkrn_studio_file::detail {

inline constexpr std::string_view Default_Box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
static_assert(Default_Box.size() == 47);
inline constexpr std::string_view Identity_Symm = "SYMM  x,y,z";
inline constexpr std::string_view Identity_Msym = "MSYM  u,v,w,0.0";
inline constexpr std::string_view Zero_K = "K     0.00000   0.00000   0.00000";

// Position of key in text, or npos.
inline std::size_t find(std::string_view text, std::string_view key) {
    return text.find(key);
}

// The first colour name (from the last row of the table to the first) found in
// upper as a nine-character text with its trailing blanks; upper is searched
// padded to 132 characters. Returns the row (0-based) or -1, and its position.
int find_colour(std::string_view upper, std::size_t &pos);
// The four values of colour row k in (4F5.2): " 1.00 0.00 0.00 1.00".
std::string colour_values(int k);

// The display part of an atom note (80 characters, beginning at its "#"):
// the text after "#" up to BOND, else CONN, else POLY (only when with_poly),
// else the end, with a colour name after COLOR replaced by its values. The
// result is not trimmed.
std::string display_text(std::string_view note, bool with_poly = true);
// The envelope and display texts of a magnetic atom: a note holding ENVELOP
// gives the envelope text from there to the 80th character and a blank
// display; any other note keeps the envelope and forms the display text.
void magnetic_texts(std::string_view note, std::string &envelope, std::string &display,
                    bool with_poly = true);
// The BOND, CONN and POLY records of a note: from each keyword to the 80th
// character, in that order.
void write_drawing_records(int unit, std::string_view note);

// The element symbol of a scattering type, 4 characters: characters one and
// two (two and three for a magnetic form factor "Mxxx"), a digit becoming a
// blank, the first upper case, the second lower case.
std::string element_symbol(std::string_view type, bool magnetic);

// The cell record and the box record of phase ph from its cell note.
void write_cell_and_box(int unit, int ph);
// The title padded to its 164 characters.
std::string full_title(int ph);

// The matrix L_i O_ij of phase ph (O its Cartesian-to-crystal matrix, L the
// cell lengths), and the crystallographic components L_i (O v)_i of a
// Cartesian vector.
lkrn_vec3::Mat3 cryst_matrix(int ph);
lkrn_vec3::Vec3 cryst_components(int ph, const lkrn_vec3::Vec3 &v);

// The real and imaginary parts of the Fourier component of atom a (1-based) of
// phase ph held as helix (hel 2), spherical values or components.
void atom_moment(int ph, int a, bool spherical, lkrn_vec3::Vec3 &re, lkrn_vec3::Vec3 &im);
// The basis-function component of atom a for expansion operator op.
void basis_moment(int ph, int a, int op, lkrn_vec3::Vec3 &re, lkrn_vec3::Vec3 &im);

// The propagation-vector records of every model but the cone.
void write_k_records(int unit, int ph);

// "MATOM " label symbol x y z "  SCALE 1.0 GROUP " envelope; label_width 6 or 10.
void write_matom(int unit, std::string_view label, std::size_t label_width, std::string_view symbol,
                 const lkrn_vec3::Vec3 &r, std::string_view envelope);
// "SKP" record: vector number, set number, real part, imaginary part, phase, display.
void write_skp(int unit, int k, int set, const lkrn_vec3::Vec3 &re, const lkrn_vec3::Vec3 &im,
               float phase, std::string_view display);

} // namespace lkrn_studio_file::detail

namespace lkrn_studio_file::detail {

// The cone model of atom a (1-based) of phase ph, whose cone axis is that of
// the first atom (offset + 1): the crystallographic components of the
// rotating parts Mom sin(Phic) e1 and e2, of the fixed part Mom cos(Phic) e3,
// and the phase k.r + Phase + MagPh with the phase's first vector.
struct Cone_Moment {
    lkrn_vec3::Vec3 re, im, fixed;
    float phase = 0.0f;
};
Cone_Moment cone_moment(int ph, int offset, int a);

} // namespace lkrn_studio_file::detail
