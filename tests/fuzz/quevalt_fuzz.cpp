// quevalt on a structure file: the first byte chooses x.lkf (even) or x.cif (odd), the rest
// is the file, with the files it names (restraints, ...) after lines "@@ name". The whole
// run: distances, bond-valence sums, maps, polyhedra and distributions.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/quevalt/quevalt.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_tool_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 32768)
        return 0;
    if (!lkrn_fuzz::tool_files(data + 1, size - 1, data[0] % 2 == 0 ? "x.lkf" : "x.cif"))
        return 0;
    lkrn_fuzz::run_tool([] { lkrn_quevalt::quevalt_main({"x"}); });
    lkrn_fuzz::clean_tool_scratch();
    return 0;
}
