// The VESTA project file of a run: which structure file and density grid of
// the run an outside 3-D viewer loads, the drawing bounds and the bond and
// polyhedron settings taken from comments of the control file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lkrn_vesta_file {

// Without arguments: <code>.vesta for the structure CIF of the run. With the
// marker (any text) and a phase: <code><phase>.vesta for the magnetic CIF of
// that phase. Returns false, after one message naming the file, when the file
// could not be written completely.
bool Write_Vesta_File(std::optional<std::string_view> Magnetic_Marker = std::nullopt,
                      std::optional<int> Phase = std::nullopt);

// The bond line of a CONN note (the text after the keyword, up to a following
// POLY keyword), and the element that a POLY note names; exposed for the tests.
std::string Vesta_Bond_Line(std::string_view comment);
std::string Vesta_Polyhedron_Symbol(std::string_view comment);

} // namespace lkrn_vesta_file
