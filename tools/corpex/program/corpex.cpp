// CORPEX, molecules to rigid-body blocks.
#include <string>
#include <vector>

#include "library/runtime/program_stop.h"
#include "tools/corpex/corpex.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return lkrn_corpex::corpex_main(args);
    } catch (const lkrn_runtime::Program_Stop &stop) {
        return stop.status;
    }
}
