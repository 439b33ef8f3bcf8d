// PAIRON on a job file x.lkf and the files it names (restraints, observed PDF) after lines
// "@@ name": the job reader, the supercell, the pair scattering, the PDF and its files. Sizes
// from the file are checked against the memory before anything is sized.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/pairon/pairon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return lkrn_fuzz::fuzz_tool(data, size, 32768, "x.lkf", [] {
        lkrn_runtime::detail::Memory_Budget_Bytes = lkrn_fuzz::Quick_Memory_Budget;
        lkrn_pairon::pairon_main({"x"});
    });
}
