// The supercell program's input file x.sat: its parameter lines, observations and the header
// of the result file, as the program reads them before a search. The searches are left out:
// their time grows with the ranges a file may rightly ask.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/supercell/supercell_var.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return lkrn_fuzz::fuzz_tool(data, size, 32768, "x.sat", [] {
        namespace rt = lkrn_runtime;
        supercell_var::Supercell_Run run;
        run.In_File = "x.sat";
        run.Out_File = "x.sup";
        run.lun_in = 20;
        run.lun_out = 21;
        rt::open_unit(run.lun_in, run.In_File, {rt::Status::Old, rt::Action::Read});
        rt::open_unit(run.lun_out, run.Out_File, {rt::Status::Replace, rt::Action::Write});
        supercell_var::input_data(run);
    });
}
