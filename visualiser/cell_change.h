// Changing the first cell and the space group while the 3D view follows: the working cell
// parameters of the dynamic cell dialog, the ties each crystal system puts on them, which of
// the dialog's fields stay changeable, what a slider move sets, and carrying the result into
// the data and the view's axes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lkrn_visualiser {

// a, b, c, alpha, beta, gamma.
using Cell_Parameters = std::array<float, 6>;

// The dialog's state for the whole run: the working values, what slider position 0 stands for,
// the divisors of the positions, and the crystal system (trimmed).
struct Dynamic_Cell_State {
    Cell_Parameters working{5, 5, 5, 90, 90, 90};
    Cell_Parameters base{5, 5, 5, 90, 90, 90};
    Cell_Parameters divisor{100, 100, 100, 100, 100, 100};
    std::string crystal_system;
};
inline Dynamic_Cell_State Dynamic_Cell;

// The ties of a crystal system (names compared exactly); the trigonal system on hexagonal axes.
void Constrain_Cell_Parameters(std::string_view crystal_system, Cell_Parameters &p);

// States of the edit fields, sliders and "Fine" boxes (0 disabled, 1 enabled, 2 read-only);
// an edit state of -1 is left as it was (a name no row knows).
struct Cell_Field_States {
    std::array<int, 6> edit{-1, -1, -1, -1, -1, -1};
    std::array<int, 6> slider{};
    std::array<int, 6> check{2, 2, 2, 2, 2, 2};
};
Cell_Field_States Field_States_For(std::string_view crystal_system);

// The value a slider position stands for, in single precision.
float Slider_Value(int position, float divisor, float base);

// What the slider of parameter p sets in a crystal system: whether it acts at all, and which
// other parameters take its new value with their sliders at its position.
struct Slider_Effect {
    bool acts = false;
    std::array<bool, 6> follows{};
};
Slider_Effect Slider_Targets(int p, std::string_view crystal_system);

// Fine mode: the divisor of parameter p (1000 for lengths, 200 for angles; 100 coarse) and the
// text of its range labels.
float Slider_Divisor(int p, bool fine);
std::string Slider_Range_Text(int p, bool fine);

// A new group from a symbol unless it is blank or the current one's (trailing blanks ignored,
// case counted); on the library's error the message box and the old group. Tells whether the
// library was asked.
bool Change_Space_Group(std::string_view symbol);

// The working values from the fields, tied by the crystal system of the current group, become
// the first cell; the axes of all cells are laid out again and those of the first keep the
// view's current turn.
void Change_First_Cell(const Cell_Parameters &fields);

} // namespace lkrn_visualiser
