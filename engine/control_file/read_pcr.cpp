// The reader's storage step. The sections of the file are not read yet: the
// reader stops through its own failure path, so the driver reports it.
#include "engine/control_file/read_pcr.h"

#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"

namespace lkrn_control_file {

void Read_Pcr(std::optional<int>) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    lkrn_work_arrays::Deallocate_Work_Arrays();
    lkrn_run_dimensions::Read_Dimension_File();
    lkrn_work_arrays::Allocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();

    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 100;
    st.message_lines.line_count = 1;
    st.message_lines.lines[0] = " => The control-file reader is not built yet: no section was read";
}

} // namespace lkrn_control_file
