// The run set-up after the control-file reader: a control file of code "f" and the files
// it names, each after a line "@@ name" (data files, reflection lists, integrated
// intensities, Laue data, background points, numerical profiles, resolution files ...),
// read and set up as kstr does before its first cycle. A file "temp.txt" among them is the
// temperature file of kstr's sequential mode, read as a series reads it for each pattern.
#include <filesystem>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/read_pcr.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "engine/setup/run_setup.h"
#include "library/foundation/string_util.h"
#include "library/runtime/program_stop.h"
#include "tests/fuzz/engine_fuzz_support.h"

namespace rt = lkrn_runtime;
namespace g = lkrn_run_globals;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_engine_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 65536)
        return 0;
    if (lkrn_fuzz::open_control_file(lkrn_fuzz::as_text(data, size))) {
        const auto &st = lkrn_string_utilities::FindFMT_State;
        std::error_code ec;
        lkrn_setup_tables::Temperature_From_File = std::filesystem::exists("temp.txt", ec);
        lkrn_setup_tables::Temperature_File =
            lkrn_setup_tables::Temperature_From_File ? "temp.txt" : "";
        try {
            lkrn_control_file::Read_Pcr();
            if (st.error_code == 0 && !g::Open_Error_Flag)
                lkrn_run_setup::Run_Conditions_Setup();
        } catch (const rt::Program_Stop &) {
        }
    }
    lkrn_pcr_lines::Close_Debug_Listing();
    lkrn_fuzz::clean_scratch();
    return 0;
}
