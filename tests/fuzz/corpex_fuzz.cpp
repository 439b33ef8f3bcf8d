// CORPEX on a structure file x.lkf of molecules: the molecule blocks, their frames, the
// cell, and the conversion of each molecule to its rigid-body blocks.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/corpex/corpex.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_tool_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 32768)
        return 0;
    if (!lkrn_fuzz::tool_files(data, size, "x.lkf"))
        return 0;
    int status = -1;
    lkrn_fuzz::run_tool([&] { status = lkrn_corpex::corpex_main({"x"}); });
    lkrn_fuzz::check(status == 0 || status == 1, "CORPEX ends with status 0 or 1");
    lkrn_fuzz::clean_tool_scratch();
    return 0;
}
