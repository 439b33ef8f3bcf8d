// siftora on a control file x.red and the reflection file it names after a line "@@ name":
// the control items, the reader of every data kind, the ordering, the averaging and the .int
// file.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/siftora/siftora.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return lkrn_fuzz::fuzz_tool(data, size, 65536, "x.red",
                                [] { lkrn_siftora::siftora_main({"x"}); });
}
