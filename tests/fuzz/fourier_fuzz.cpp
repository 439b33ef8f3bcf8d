// fourier on a command file x.inp and the reflection, atom and maximum-entropy files it names,
// each after a line "@@ name": the whole run (commands, reflections, grid, synthesis, peaks,
// listing, binary map and exports). Whatever the files, the run ends with its status, and
// its density and peaks never exceed the grid the run reports.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/fourier/fourier.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_tool_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 65536)
        return 0;
    if (!lkrn_fuzz::tool_files(data, size, "x.inp"))
        return 0;
    int status = -1;
    lkrn_fuzz::run_tool([&] { status = lkrn_fourier::fourier_main({"x"}); });
    lkrn_fuzz::check(status == 0 || status == 1, "fourier ends with status 0 or 1");
    lkrn_fuzz::clean_tool_scratch();
    return 0;
}
