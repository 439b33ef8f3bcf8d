// Quellmark, the structure optimiser. The one place where the stop exception is caught.
#include <string>
#include <vector>

#include "library/runtime/program_stop.h"
#include "tools/quellmark/quellmark.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        lkrn_quellmark::quellmark_main(args);
    } catch (const lkrn_runtime::Program_Stop &stop) {
        return stop.status;
    }
    return 0;
}
