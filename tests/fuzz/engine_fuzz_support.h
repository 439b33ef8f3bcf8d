// What the engine's fuzz harnesses share: a silent front end whose file role is the
// run driver's own, and a scratch folder that is the working folder (the engine opens its
// files by name there) with small run dimensions and the input's files (fuzz_files.h).
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/control_file/pcr_lines.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace lkrn_fuzz {

inline void install_engine_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view t, int stop) {
        if (stop != 0)
            throw lkrn_runtime::Program_Stop(std::string(t), 1);
    };
    r.Read_Console_Line = [](std::string &reply) {
        reply.clear();
        return false;
    };
    r.Write_Screen_Record = [](std::string_view, bool) {};
    r.Cpu_Time = [](int) {};
    r.Set_Random_Seed = [](std::span<const int>) {};
    r.Plot_Cycle = [](int) {};
    r.Check_Stop_Request = [](int &) {};
    r.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    lkrn_front_end::install_roles(r);
}

// Once per process: the scratch folder becomes the working folder, with its dimension file.
inline void enter_engine_scratch() {
    if (::chdir(scratch().c_str()) != 0)
        broken("cannot enter the scratch folder");
    std::ofstream("kestrand.dim") << Small_Dimensions;
    install_engine_roles();
}

// The input as the control file f.pcr of the run "f", opened on the reader's unit as kstr
// opens it, with the reader's message state empty; false when it does not open.
inline bool open_control_file(std::string_view input) {
    namespace g = lkrn_run_globals;
    write_files(input, "f.pcr");
    g::Run_File_Names.fill({});
    g::Data_File_Extension.fill({});
    g::Run_File_Names[0] = "f";
    g::Open_Error_Flag = false;
    g::Open_Error_Message.clear();
    lkrn_runtime::Open_Options opt;
    opt.status = lkrn_runtime::Status::Old;
    opt.action = lkrn_runtime::Action::Read;
    if (lkrn_runtime::open_unit(lkrn_pcr_lines::Pcr_Unit, "f.pcr", opt) != 0)
        return false;
    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 0;
    st.message_lines.line_count = 0;
    return true;
}

} // namespace lkrn_fuzz
