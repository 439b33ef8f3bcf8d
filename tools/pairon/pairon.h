// PAIRON, the console program of pair distribution functions: from the job code (the
// first argument, or the answer to a prompt) to the listing "_pdf.out", the pair list
// "_pairs.lst" and G(r) in ".xys" and ".prf" files, ending with a pause for Enter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lkrn_pairon {

// The job code, the job file (code + ".lkf"), as the run took them.
inline std::string Job_Code;
inline std::string Job_File;

// The whole run. args are the arguments after the program's name. A run that cannot go
// on ends, after its pause, with lkrn_runtime::Program_Stop (status 1).
void pairon_main(const std::vector<std::string> &args);

// The code a command-line argument names: everything from its last "." is dropped.
std::string code_of_argument(std::string_view argument);
// The stem of the output files: the code up to its first "_new".
std::string output_stem(std::string_view code);
// " => CPU-time used for everything: " with the time in its unit.
std::string total_time_line(double seconds);

} // namespace lkrn_pairon
