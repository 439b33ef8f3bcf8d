// CORPEX on a structure file x.lkf of molecules: the molecule blocks, their frames, the
// cell, and the conversion of each molecule to its rigid-body blocks.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/corpex/corpex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return lkrn_fuzz::fuzz_tool(data, size, 32768, "x.lkf", [] {
        const int status = lkrn_corpex::corpex_main({"x"});
        lkrn_fuzz::check(status == 0 || status == 1, "CORPEX ends with status 0 or 1");
    });
}
