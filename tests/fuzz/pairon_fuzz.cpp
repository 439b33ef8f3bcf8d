// PAIRON on a job file x.lkf and the files it names (restraints, observed PDF) after lines
// "@@ name": the job reader, the supercell, the pair scattering, the PDF and its files. Sizes
// from the file are checked against the memory before anything is sized.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/pairon/pairon.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_tool_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 32768)
        return 0;
    if (!lkrn_fuzz::tool_files(data, size, "x.lkf"))
        return 0;
    lkrn_fuzz::run_tool([] { lkrn_pairon::pairon_main({"x"}); });
    lkrn_fuzz::clean_tool_scratch();
    return 0;
}
