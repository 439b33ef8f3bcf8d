// The supercell program's input file x.sat: its parameter lines, observations and the header
// of the result file, as the program reads them before a search. The searches are left out:
// their time grows with the ranges a file may rightly ask.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/supercell/supercell_var.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_tool_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 32768)
        return 0;
    if (!lkrn_fuzz::tool_files(data, size, "x.sat"))
        return 0;
    namespace sc = supercell_var;
    namespace rt = lkrn_runtime;
    sc::Supercell_Run run;
    run.In_File = "x.sat";
    run.Out_File = "x.sup";
    run.lun_in = 20;
    run.lun_out = 21;
    rt::open_unit(run.lun_in, run.In_File, {rt::Status::Old, rt::Action::Read});
    rt::open_unit(run.lun_out, run.Out_File, {rt::Status::Replace, rt::Action::Write});
    lkrn_fuzz::run_tool([&] { sc::input_data(run); });
    lkrn_fuzz::clean_tool_scratch();
    return 0;
}
