// Helpers that Powdraw's calculation and its output files share.
#pragma once

#include <string>

namespace lkrn_powdraw::detail {

// Appends v in Fw.d, widened where the field cannot hold it apart from a number before it.
void append_apart(std::string &line, float v, int w, int d);

} // namespace lkrn_powdraw::detail
