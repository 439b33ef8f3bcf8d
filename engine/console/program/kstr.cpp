// kstr, the console refinement program: installs the console roles and runs
// the main program. The one place where the stop exception is caught; the shared
// program frame ends it.
#include <string>
#include <vector>

#include "engine/console/console_front_end.h"
#include "engine/console/console_main.h"
#include "library/runtime/program_main.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

int main(int argc, char **argv) {
    lkrn_front_end::install_roles(lkrn_console_front_end::Console_Roles());
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lkrn_runtime::Run_Program(args, [&] {
        int status = 0;
        try {
            lkrn_console_main::Console_Main(args);
        } catch (const lkrn_runtime::Program_Stop &stop) {
            status = stop.status;
        }
        return lkrn_console_main::Close_Session(status);
    });
}
