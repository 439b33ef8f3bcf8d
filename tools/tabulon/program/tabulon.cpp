// Tabulon, the console crystallography calculator. Its main ends through the shared program
// frame.
#include "tools/tabulon/tabulon.h"
#include "library/runtime/program_main.h"

int main() {
    return lkrn_runtime::Run_Program({}, [] {
        lkrn_tabulon::tabulon_main();
        return 0;
    });
}
