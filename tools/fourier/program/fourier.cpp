// fourier, the console Fourier-map program. The one place where the stop exception is caught.
#include <string>
#include <vector>

#include "library/runtime/program_stop.h"
#include "tools/fourier/fourier.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return lkrn_fourier::fourier_main(args);
    } catch (const lkrn_runtime::Program_Stop &stop) {
        return stop.status;
    }
}
