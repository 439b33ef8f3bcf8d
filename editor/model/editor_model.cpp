// The allocation guard keeps the lines the roles would discard for as long as the step runs:
// the report of a failed allocation is the three lines just before its stop, the last one
// always the same.
#include "editor/model/editor_model.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/front_end/run_clock.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "library/runtime/program_stop.h"

namespace lkrn_editor_model {

namespace {

constexpr std::size_t Allocation_Report_Lines = 3;
constexpr std::string_view Allocation_Report_End = "    Deallocation of memory and stop proceeds";

// Puts the roles back on every way out of the guarded step.
struct Roles_Restorer {
    lkrn_front_end::Front_End_Roles saved;
    ~Roles_Restorer() { lkrn_front_end::install_roles(std::move(saved)); }
};

} // namespace

void Set_Editor_Limits() {
    lkrn_engine_tables::Pattern_Limit = Editor_Pattern_Limit;
    lkrn_run_dimensions::Dimension_File_Folder =
        lkrn_run_dimensions::Dimension_Folder::Suite_Folder;
}

lkrn_front_end::Front_End_Roles
Editor_Roles(std::function<void(int nopf, int pattern, int phase)> open_run_files) {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view text, int stop) {
        if (stop != 0)
            throw lkrn_runtime::Program_Stop(std::string(text), 1);
    };
    r.Read_Console_Line = [](std::string &reply) {
        reply.clear();
        return false;
    };
    r.Write_Screen_Record = [](std::string_view, bool) {};
    r.Cpu_Time = lkrn_run_clock::Cpu_Time;
    r.Set_Random_Seed = lkrn_run_clock::Set_Random_Seed;
    r.Plot_Cycle = [](int) {};
    r.Check_Stop_Request = [](int &) {};
    if (open_run_files)
        r.Open_Run_Files = std::move(open_run_files);
    else
        r.Open_Run_Files = [](int, int, int) {};
    return r;
}

bool Run_Allocating_Step(const std::function<void()> &step,
                         const std::function<void(const std::string &report)> &show) {
    Roles_Restorer restore{lkrn_front_end::installed_roles()};
    std::vector<std::string> lines;
    lkrn_front_end::Front_End_Roles guarded = restore.saved;
    guarded.Write_Message = [&lines, pass = restore.saved.Write_Message](std::string_view text) {
        lines.emplace_back(text);
        pass(text);
    };
    lkrn_front_end::install_roles(std::move(guarded));
    try {
        step();
    } catch (const lkrn_runtime::Program_Stop &) {
        // The report of a failed allocation, and no other stop, ends with this line.
        if (lines.size() < Allocation_Report_Lines || lines.back() != Allocation_Report_End)
            throw;
        std::string report;
        for (std::size_t k = lines.size() - Allocation_Report_Lines; k < lines.size(); ++k)
            report += lines[k] + "\n";
        show(report);
        return false;
    }
    return true;
}

} // namespace lkrn_editor_model
