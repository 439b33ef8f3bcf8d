// orbisect on an input file XX.smb: keywords, irreps blocks, k-vector, sites and basis
// functions. Every run ends with its stop, normal or not.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/orbisect/orbisect.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_tool_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 32768)
        return 0;
    if (!lkrn_fuzz::tool_files(data, size, "XX.smb"))
        return 0;
    lkrn_fuzz::run_tool([] { lkrn_orbisect::orbisect_main({"XX"}); });
    lkrn_fuzz::clean_tool_scratch();
    return 0;
}
