// Quellmark, the structure optimiser. Its main ends through the shared program frame.
#include <string>
#include <vector>

#include "library/runtime/program_main.h"
#include "tools/quellmark/quellmark.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lkrn_runtime::Run_Program(args, [&] {
        lkrn_quellmark::quellmark_main(args);
        return 0;
    });
}
