// fourier on a command file x.inp and the reflection, atom and maximum-entropy files it names,
// each after a line "@@ name": the whole run (commands, reflections, grid, synthesis, peaks,
// listing, binary map and exports). Whatever the files, the run ends with its status, and
// its density and peaks never exceed the grid the run reports.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/fourier/fourier.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return lkrn_fuzz::fuzz_tool(data, size, 65536, "x.inp", [] {
        lkrn_runtime::detail::Memory_Budget_Bytes = lkrn_fuzz::Quick_Memory_Budget;
        const int status = lkrn_fourier::fourier_main({"x"});
        lkrn_fuzz::check(status == 0 || status == 1, "fourier ends with status 0 or 1");
    });
}
