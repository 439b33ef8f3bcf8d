// The control-file reader Read_Pcr, every section, on a control file of code "f" and the
// files it names (resolution files, profile intensity files ...), each after a line
// "@@ name". The work arrays are allocated once: a file of the same dimensions keeps them.
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/read_pcr.h"
#include "library/foundation/string_util.h"
#include "library/runtime/program_stop.h"
#include "tests/fuzz/engine_fuzz_support.h"

namespace rt = lkrn_runtime;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_engine_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 65536)
        return 0;
    if (lkrn_fuzz::open_control_file(lkrn_fuzz::as_text(data, size))) {
        const auto &st = lkrn_string_utilities::FindFMT_State;
        try {
            lkrn_control_file::Read_Pcr();
        } catch (const rt::Program_Stop &) {
        }
        lkrn_fuzz::check(st.message_lines.line_count >= 0 && st.message_lines.line_count <= 5,
                         "the reader's message lines stay within their array");
    }
    lkrn_pcr_lines::Close_Debug_Listing();
    lkrn_fuzz::clean_scratch();
    return 0;
}
