// Phasmoro, structure files to a starting control file.
#include <string>
#include <vector>

#include "library/runtime/program_stop.h"
#include "tools/phasmoro/phasmoro.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return lkrn_phasmoro::phasmoro_main(args);
    } catch (const lkrn_runtime::Program_Stop &stop) {
        return stop.status;
    }
}
