// vexpro's satellite file x.sat: every keyword and list, the conversions and the header of the
// result file; then the search itself when its grid is small (the default grid of 201^3
// points takes its time by design).
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/vexpro/vexpro.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_tool_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 32768)
        return 0;
    if (!lkrn_fuzz::tool_files(data, size, "x.sat"))
        return 0;
    namespace vx = lkrn_vexpro;
    vx::file_names_from_word("x");
    lkrn_runtime::open_unit(vx::Kup_Unit, vx::Kup_File_Name,
                            {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
    int error = 0;
    vx::Read_Sat_File(error);
    if (error == 0) {
        const auto &T = vx::Sat_Search;
        lkrn_fuzz::check(T.Nsat == static_cast<int>(T.S.size()) && T.Nsol >= 1 &&
                             T.Nsol <= vx::Max_Solutions,
                         "an accepted file has its satellites and a kept number of solutions");
        const auto nd = vx::grid_divisions(T);
        const long long points = (nd[0] + 1LL) * (nd[1] + 1LL) * (nd[2] + 1LL);
        if (T.Commensurate || points <= 512)
            vx::Search_K_Vectors();
    }
    lkrn_fuzz::clean_tool_scratch();
    return 0;
}
