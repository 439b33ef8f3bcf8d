// The scratch folder that is the working folder emptied for the next input (the inputs'
// files are written by fuzz_support.h); the small run dimensions the folder's
// dimension file gives. Runtime only, so that a harness of the editor links no refinement.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/units.h"
#include "tests/fuzz/fuzz_support.h"

namespace lkrn_fuzz {

// Run dimensions small enough that a reset of the work arrays costs little.
inline constexpr const char *Small_Dimensions = "MaxPOINT = 4000 !\nMaxREFLX = 2000 !\n"
                                                "MaxPARAM = 60 !\nMaxOVERL = 64 !\n";

// Every unit closed and every file but the dimension file removed: the next input
// meets an empty folder.
inline void clean_scratch() {
    lkrn_runtime::close_all_units();
    lkrn_runtime::take_write_failures();
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(".", ec))
        if (e.path().filename() != "kestrand.dim")
            std::filesystem::remove_all(e.path(), ec);
}

} // namespace lkrn_fuzz
