// vexpro, the propagation-vector search.
#include <string>
#include <vector>

#include "library/runtime/program_stop.h"
#include "tools/vexpro/vexpro.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return lkrn_vexpro::vexpro_main(args);
    } catch (const lkrn_runtime::Program_Stop &stop) {
        return stop.status;
    }
}
