// Tervolin, the magnetic space-group information program.
#include "tools/tervolin/tervolin.h"
#include "library/runtime/program_main.h"

int main() {
    return lkrn_runtime::Run_Program({}, [] { return lkrn_tervolin::tervolin_main(); });
}
