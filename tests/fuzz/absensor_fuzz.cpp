// absensor on its keyword file a.lkf and the reflection file it names after a line
// "@@ name": the keywords, the head of the reflection file as the dialog reads it when the
// file is chosen, then the check with its readers of every layout (powder integrated
// intensities, SHELX, free and CIF) and the ranking written to the .spg file.
#include <string>

#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/absensor/absensor_check.h"

namespace ab = lkrn_absensor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return lkrn_fuzz::fuzz_tool(data, size, 65536, "a.lkf", [] {
        ab::Messages.error = [](std::string_view) {};
        ab::Messages.titled = [](std::string_view, std::string_view) {};
        ab::Messages.info_window = [](std::string_view, std::optional<int>) {};
        ab::Absensor_Input s;
        s.code = "run";
        s.cmdline_file = "a.lkf";
        ab::Read_Absensor_Input(s);
        if (s.input_error)
            return;
        const std::string &f = s.hkl_file;
        const bool cif = f.size() >= 4 && f.compare(f.size() - 4, 4, ".cif") == 0;
        ab::Read_Reflection_Header(f, cif, s);
        s.cif = cif;
        ab::Check_Space_Groups(s);
    });
}
