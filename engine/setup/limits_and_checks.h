// The closing stages of the phase side of the set-up that tests and the
// benchmark reach directly: the cell limits in metric form, the parameter
// names and the hole check of the normal matrix.
#pragma once

#include <string>

namespace lkrn_setup_phases {

// Turns the box limits of limited cell parameters into limits of the
// reciprocal-metric terms (lower the smaller term, upper the larger) and keeps
// the given limits per phase; true when any limit names a cell parameter.
bool Convert_Cell_Limits();

// The names of parameters 1..n, by the naming routine of the codewords: each takes the name
// of the first value that carries its number.
void Get_Param_Name(int n);

// The name shortened for global-optimisation output at "_ph1" followed by a
// non-digit; other names come back unchanged. 20 characters in and out.
std::string Short_Global_Name(const std::string &name);

// Refined parameter numbers 1..Num_Refined_Params that no value carries: one
// message and one listing line each; true when any was missing. Also sets
// the per-phase count of refined atom parameters.
bool Report_Normal_Matrix_Holes();
// Values whose parameter number lies beyond the number of refined parameters: the run
// would leave them as they are with no word. One message and one listing line each;
// true when any was found.
bool Report_Codes_Beyond_Count();

} // namespace lkrn_setup_phases
