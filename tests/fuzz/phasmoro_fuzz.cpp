// Phasmoro on a CIF x.cif (first byte even) or a buffer file x.buf (odd) that names structure
// files given after lines "@@ name": the readers, the model of the control file and its
// writer.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/phasmoro/phasmoro.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_tool_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 32768)
        return 0;
    const std::string first = data[0] % 2 == 0 ? "x.cif" : "x.buf";
    if (!lkrn_fuzz::tool_files(data + 1, size - 1, first))
        return 0;
    int status = -1;
    lkrn_fuzz::run_tool([&] { status = lkrn_phasmoro::phasmoro_main({first}); });
    lkrn_fuzz::check(status == 0 || status == 1, "Phasmoro ends with status 0 or 1");
    lkrn_fuzz::clean_tool_scratch();
    return 0;
}
