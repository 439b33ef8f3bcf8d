// siftora on a control file x.red and the reflection file it names after a line "@@ name":
// the control items, the reader of every data kind, the ordering, the averaging and the .int
// file.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/siftora/siftora.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_tool_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 65536)
        return 0;
    if (!lkrn_fuzz::tool_files(data, size, "x.red"))
        return 0;
    lkrn_fuzz::run_tool([] { lkrn_siftora::siftora_main({"x"}); });
    lkrn_fuzz::clean_tool_scratch();
    return 0;
}
