// trinac06, the powder indexing program. Its main ends through the shared program frame.
#include <string>
#include <vector>

#include "library/runtime/program_main.h"
#include "tools/trinac06/trinac06.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lkrn_runtime::Run_Program(args, [&] {
        lkrn_trinac::trinac_main(args);
        return 0;
    });
}
