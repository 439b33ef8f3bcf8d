// Phasmoro, structure files to a starting control file.
#include <string>
#include <vector>

#include "library/runtime/program_main.h"
#include "tools/phasmoro/phasmoro.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lkrn_runtime::Run_Program(args, [&] { return lkrn_phasmoro::phasmoro_main(args); });
}
