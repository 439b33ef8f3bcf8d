// The initial atom table of magnetic phases (|Jbt| 1 and 5): four rows per
// atom with the moment, its further components and their codewords; the
// model lines of conical structures.
#pragma once

namespace lkrn_setup_phases::detail {

// The table of phase iph on the listing, headed as its kind, Isy and Hel
// ask when header is true (kinds without a table of their own get the rows
// alone). Marks the propagation vector of every atom that carries a moment.
void Magnetic_Table(int iph, bool header);

// The model line of a phase whose magnetic model is the user's (|Jbt| 5, a
// conical structure) on the listing and the summary, and on the listing the
// meaning of its atom parameters.
void Conical_Model_Lines(int iph);

} // namespace lkrn_setup_phases::detail
