// vexpro's satellite file x.sat: every keyword and list, the conversions and the header of the
// result file; then the search itself over the special vectors and a grid of a few points
// (every point compares up to 50000 parents with each satellite: the default grid of 201^3
// points, or 125 points of a large cell, take their time by design).
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/vexpro/vexpro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    namespace vx = lkrn_vexpro;
    return lkrn_fuzz::fuzz_tool(data, size, 32768, "x.sat", [] {
        vx::file_names_from_word("x");
        lkrn_runtime::open_unit(vx::Kup_Unit, vx::Kup_File_Name,
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
        int error = 0;
        vx::Read_Sat_File(error);
        if (error != 0)
            return;
        const auto &T = vx::Sat_Search;
        lkrn_fuzz::check(T.Nsat == static_cast<int>(T.S.size()) && T.Nsol >= 1 &&
                             T.Nsol <= vx::Max_Solutions,
                         "an accepted file has its satellites and a kept number of solutions");
        const auto nd = vx::grid_divisions(T);
        if (T.Commensurate || (nd[0] + 1LL) * (nd[1] + 1LL) * (nd[2] + 1LL) <= 8)
            vx::Search_K_Vectors();
    });
}
