// Phasmoro on a CIF x.cif (first byte even) or a buffer file x.buf (odd) that names structure
// files given after lines "@@ name": the readers, the model of the control file and its
// writer.
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/phasmoro/phasmoro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string first = data[0] % 2 == 0 ? "x.cif" : "x.buf";
    return lkrn_fuzz::fuzz_tool(data + 1, size - 1, 32768, first, [&] {
        const int status = lkrn_phasmoro::phasmoro_main({first});
        lkrn_fuzz::check(status == 0 || status == 1, "Phasmoro ends with status 0 or 1");
    });
}
