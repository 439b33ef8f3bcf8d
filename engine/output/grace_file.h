// The Grace project file of a pattern: one graph with the observed, calculated
// and difference curves and the Bragg positions as "|" marks, with its own
// labels, title, legend and time stamp.
#pragma once

#include <string>

namespace lkrn_grace_file {

// Writes <code>.agr (<code>_<n>.agr in a multi-pattern run) for pattern ipat
// with nref reflections, its largest intensity ymax and npts points. A pattern
// without points gives no file and one listing line.
void Write_Pattern_Export(int ipat, int nref, float ymax, int npts);

namespace detail {
std::string grace_file(int ipat);
// The major tick spacings: x for the data kind and range, y from ymax and the
// lowest point of the difference curve.
int x_tick_major(int uni, float x_first, float x_last);
int y_tick_major(float ymax, float dmin);
} // namespace detail

} // namespace lkrn_grace_file
