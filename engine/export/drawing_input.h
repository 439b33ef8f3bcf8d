// The input file of a structure-drawing program for one phase, <code><n>.sch,
// in one of two layouts chosen by the phase's Jvi (1 or 2).
#pragma once

#include <string>

namespace lkrn_drawing_input {

// The element and number parts of a label for the second layout.
void Split_Drawing_Label(const std::string &label, std::string &element, std::string &number);

// Writes the file of phase ph through the run files (option 15, unit 18).
void Write_Drawing_Input(int ph);

} // namespace lkrn_drawing_input
