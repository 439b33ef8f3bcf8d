// kstr's refinement run in-process on code.pcr in the current folder, with the
// messages captured; the model and the work arrays stay as the run left them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/driver/run_driver.h"
#include "engine/driver/run_files.h"
#include "engine/model/run_globals.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"

namespace lkrn_test {

// The run's exit status as kstr gives it: that of the stop that ended it, 1
// after cycles that ended abnormally, else 0.
inline int run_refinement(const std::string &code) {
    auto roles = capture_roles();
    roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    Captured_Messages.clear();
    lkrn_front_end::install_roles(roles);
    auto &names = lkrn_run_globals::Run_File_Names;
    names = {};
    names[0] = code;
    names[1] = code;
    int status = 0;
    try {
        lkrn_run_driver::Run_Refinement(0);
    } catch (const lkrn_runtime::Program_Stop &s) {
        status = s.status;
    }
    for (int u : {1, 7, 8})
        lkrn_runtime::close_unit(u);
    if (status == 0 && lkrn_run_globals::Run_Abnormal_End)
        status = 1;
    return status;
}

inline std::vector<std::string> lines_of(const std::filesystem::path &file) {
    std::ifstream in(file);
    std::vector<std::string> v;
    for (std::string line; std::getline(in, line);)
        v.push_back(line);
    return v;
}

} // namespace lkrn_test
