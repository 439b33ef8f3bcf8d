// The 3-D viewer file (.kst) of a phase: header, symmetry, cell and box, the
// user's view, background, atom-display and drawing instructions, and for
// magnetic phases the magnetic block (lattice, propagation vectors, magnetic
// symmetry, magnetic atoms with the Fourier components of their moments).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_studio_file {

// The colour names of the display instructions and their red, green, blue
// values; alpha is always 1. Searched from the last row to the first, so that
// DARKGREEN, SEAGREEN and DEEPPINK are not read as GREEN or PINK.
struct Viewer_Colour {
    std::string_view name;
    float r, g, b;
};
inline constexpr std::array<Viewer_Colour, 19> Viewer_Colour_Table = {{
    {"BLACK", 0.00f, 0.00f, 0.00f},     // 1
    {"WHITE", 1.00f, 1.00f, 1.00f},     // 2
    {"YELLOW", 1.00f, 1.00f, 0.00f},    // 3
    {"RED", 1.00f, 0.00f, 0.00f},       // 4
    {"GREEN", 0.00f, 1.00f, 0.00f},     // 5
    {"BLUE", 0.00f, 0.00f, 1.00f},      // 6
    {"GREY", 0.50f, 0.50f, 0.50f},      // 7
    {"VIOLET", 0.90f, 0.50f, 0.90f},    // 8
    {"CYAN", 0.00f, 1.00f, 1.00f},      // 9
    {"BROWN", 0.54f, 0.27f, 0.07f},     // 10
    {"DARKGREEN", 0.00f, 0.39f, 0.00f}, // 11
    {"SEAGREEN", 0.18f, 0.54f, 0.34f},  // 12
    {"ORANGE", 1.00f, 0.64f, 0.00f},    // 13
    {"SALMON", 0.97f, 0.50f, 0.44f},    // 14
    {"PINK", 1.00f, 0.75f, 0.79f},      // 15
    {"DEEPPINK", 1.00f, 0.08f, 0.57f},  // 16
    {"MAGENTA", 1.00f, 0.00f, 1.00f},   // 17
    {"PURPLE", 0.63f, 0.12f, 0.94f},    // 18
    {"GOLD", 1.00f, 0.84f, 0.00f},      // 19
}};

// Writes phase (1-based) into the viewer file open on unit; atom_offset is the
// number of atoms of the phases before it. mode 0: the phase's own file,
// nuclear structure; -1: its own file, magnetic phase (|Jbt| 1 or 5); -10: its
// own file, combined nuclear and magnetic phase (|Jbt| 10); u >= 1: only the
// magnetic block, appended to the file of phase u. The unit is neither opened
// nor closed here.
void Write_Studio_File(int phase, int atom_offset, int unit, int mode);

// The u,v,w text of the action of rotation R with magnetic sign s on a moment
// (an axial vector: sign * det(R) * R); returns the length of the text.
int Magnetic_Rotation_Symbol(const lkrn_crystallographic_symmetry::Rot3 &R, int s,
                             std::string &text);

// The mode of phase p in the viewer files of a run: 0 nuclear, -10 combined,
// -1 magnetic with a file of its own, or u when an earlier phase u carries the
// marker "magph<p>" (a blank after a one-digit p) in its title. opened(u) tells
// whether the file of phase u is open: a marker pointing to a phase without an
// open file gives -1, so that the block goes to the phase's own file.
int Viewer_Mode(int phase, const std::function<bool(int)> &opened);

// The viewer files <run_code><p>.kst of every phase on units 130 + p, status
// "replace", as the final output writes them; skip(p) leaves phase p without a
// file. Every unit is flushed and closed after the last phase.
void Write_Viewer_Files(std::string_view run_code, const std::function<bool(int)> &skip);

} // namespace lkrn_studio_file
