// fourier, the console Fourier-map program. Its main ends through the shared program frame.
#include <string>
#include <vector>

#include "library/runtime/program_main.h"
#include "tools/fourier/fourier.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lkrn_runtime::Run_Program(args, [&] { return lkrn_fourier::fourier_main(args); });
}
