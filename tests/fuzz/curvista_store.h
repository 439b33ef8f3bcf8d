// The older plotter's store as its fuzz harnesses set it up: small, with its sigma arrays, the
// seam left empty (boxes answered OK, dialogs cancelled), the scratch folder the working one;
// and the same store again before each input.
#pragma once

#include <unistd.h>

#include <cstdint>

#include "library/runtime/files.h"
#include "library/runtime/memory_check.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/data-files/cvl_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace lkrn_fuzz {

// The store of every input: made once, put back before each.
inline void fresh_curvista_store() {
    namespace cp = curvista_params;
    namespace df = curvista_data_files;
    static const df::Kept_Store *fresh = [] {
        if (::chdir(scratch().c_str()) != 0)
            broken("cannot enter the scratch folder");
        cp::Max_Patterns = 8;
        cp::Max_Points = 4000;
        cp::Max_Refl = 400;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::NPAT = cp::nb_data_files = cp::selected_pattern = 0;
        cp::command_line_mode = true;
        cp::write_log = false;
        // Counts read from a file are refused beyond it, inside the fuzzer's own memory limit.
        lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{512} << 20;
        // The readers' questions, answered as a user who takes the first choice.
        df::dialog_box_2theta_tof = [] { return 1; };
        df::instrm11_data_type = [] { return 1; };
        df::dialog_hooks.cps = [](std::string_view) { return 1; };
        return new df::Kept_Store;
    }();
    fresh->restore();
    cp::H_ref.fill(cp::reflexion_record{});
    cp::buffer_file_mode = false;
    df::replace_last_pattern = false;
}

// Every unit the readers use closed, and the scratch folder emptied.
inline void clean_curvista_scratch() {
    lkrn_runtime::close_all_units();
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(".", ec))
        std::filesystem::remove_all(e.path(), ec);
}

// The held patterns inside the store.
inline void check_curvista_store() {
    namespace cp = curvista_params;
    check(cp::NPAT >= 0 && cp::NPAT <= cp::Max_Patterns && cp::NPAT <= cp::X.extent2(),
          "the pattern count inside the store");
    for (int k = 1; k <= cp::NPAT; ++k)
        check(cp::nombre_de_points(k) <= cp::X.extent1(), "a pattern's points inside the store");
}

} // namespace lkrn_fuzz
