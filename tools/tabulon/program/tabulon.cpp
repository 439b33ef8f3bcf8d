// Tabulon, the console crystallography calculator. The one place where the stop exception is
// caught.
#include "tools/tabulon/tabulon.h"
#include "library/runtime/program_stop.h"

int main() {
    try {
        lkrn_tabulon::tabulon_main();
    } catch (const lkrn_runtime::Program_Stop &stop) {
        return stop.status;
    }
    return 0;
}
