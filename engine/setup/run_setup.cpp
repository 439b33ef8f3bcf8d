// Not built yet: the set-up stops through its own failure path.
#include "engine/setup/run_setup.h"

#include "library/foundation/string_util.h"

namespace lkrn_run_setup {

void Run_Conditions_Setup() {
    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 100;
    st.message_lines.line_count = 1;
    st.message_lines.lines[0] = " => The run set-up is not built yet: no pattern was read";
}

} // namespace lkrn_run_setup
