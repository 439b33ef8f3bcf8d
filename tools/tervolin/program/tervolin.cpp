// Tervolin, the magnetic space-group information program.
#include "tools/tervolin/tervolin.h"
#include "library/runtime/program_stop.h"

int main() {
    try {
        return lkrn_tervolin::tervolin_main();
    } catch (const lkrn_runtime::Program_Stop &stop) {
        return stop.status;
    }
}
