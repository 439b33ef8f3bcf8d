// CORPEX, molecules to rigid-body blocks.
#include <string>
#include <vector>

#include "library/runtime/program_main.h"
#include "tools/corpex/corpex.h"

// Passes the arguments after the program name to corpex_main through Run_Program, whose result
// becomes the exit status.
int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lkrn_runtime::Run_Program(args, [&] { return lkrn_corpex::corpex_main(args); });
}
