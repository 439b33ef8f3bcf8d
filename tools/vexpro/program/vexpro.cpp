// vexpro, the propagation-vector search.
#include <string>
#include <vector>

#include "library/runtime/program_main.h"
#include "tools/vexpro/vexpro.h"

// The program's own name, argv[0], is dropped, so args[0] is the first word after it.
int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lkrn_runtime::Run_Program(args, [&] { return lkrn_vexpro::vexpro_main(args); });
}
