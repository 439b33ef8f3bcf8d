// orbisect on an input file XX.smb: keywords, irreps blocks, k-vector, sites and basis
// functions. Every run ends with its stop, normal or not.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/orbisect/orbisect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return lkrn_fuzz::fuzz_tool(data, size, 32768, "XX.smb",
                                [] { lkrn_orbisect::orbisect_main({"XX"}); });
}
