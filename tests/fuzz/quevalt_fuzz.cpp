// quevalt on a structure file: the first byte chooses x.lkf (even) or x.cif (odd), the rest
// is the file, with the files it names (restraints, ...) after lines "@@ name". The whole
// run: distances, bond-valence sums, maps, polyhedra and distributions.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/quevalt/quevalt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    return lkrn_fuzz::fuzz_tool(data + 1, size - 1, 32768, data[0] % 2 == 0 ? "x.lkf" : "x.cif",
                                [] { lkrn_quevalt::quevalt_main({"x"}); });
}
