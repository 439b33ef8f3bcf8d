// trinac06's indexing input file x.qdx: header, options, limits, observed lines, their order,
// derived values, integer images and the set-aside of a harmonic second line. The searches are
// left out: their time grows with the limits a file may rightly ask.
#include <memory>

#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/trinac06/trinac06.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return lkrn_fuzz::fuzz_tool(data, size, 32768, "x.qdx", [] {
        auto run = std::make_unique<lkrn_trinac::Trinac_Run>();
        run->in.input_file_name = "x.qdx";
        lkrn_trinac::Open_Run_Files(*run);
        lkrn_trinac::Read_Indexing_Input(*run);
        lkrn_fuzz::check(run->ol.n_lines >= 5 && run->ol.n_lines <= run->ol.n_read_lines,
                         "an accepted file has at least five lines to index, all read");
        lkrn_trinac::Set_Aside_Second_Line(*run);
    });
}
