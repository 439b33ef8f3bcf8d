// The steps of one run, in their fixed order.
#include "engine/driver/run_driver.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/control_file/read_pcr.h"
#include "engine/driver/refinement_cycles.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/global_opt/global_searches.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "engine/profiles/least_squares/normal_matrix_inversion.h"
#include "engine/profiles/powder_f2.h"
#include "engine/results/final_output.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/setup/run_setup.h"
#include "engine/structure_factors/powder_phase_f2.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_run_driver {

namespace {

namespace g = lkrn_run_globals;
using lkrn_front_end::Stop_Warning;
using lkrn_front_end::Write_Message;

namespace t = lkrn_engine_tables;

void stop_on_open_error() {
    if (g::Open_Error_Flag)
        Stop_Warning(g::Open_Error_Message, 1);
}

// The same record on the listing and the summary.
void both(std::string_view record) {
    lkrn_runtime::write_record(g::Listing_Unit, record);
    lkrn_runtime::write_record(g::Summary_Unit, record);
}

void write_file_banner() {
    both("");
    both("");
    both(Star_Line);
    both(Version_Line);
    both(Star_Line);
    both(lkrn_text::fit("                       M U L T I -- P A T T E R N", 66));
    both(lkrn_text::fit("            Rietveld, Profile Matching & Integrated Intensity", 66));
    both("                 Refinement of X-ray and/or Neutron Data");
    both("");
    both("");
}

// " => START Date:dd/mm/yyyy  Time => hh:mm:ss.sss" from the date and time texts.
std::string time_stamp(std::string_view head, const std::string &date, const std::string &time) {
    return std::string(head) + date.substr(6, 2) + "/" + date.substr(4, 2) + "/" +
           date.substr(0, 4) + "  Time => " + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" +
           time.substr(4, 6);
}

void report_reader_lines(std::string_view head, int source = 0) {
    const auto &st = lkrn_string_utilities::FindFMT_State;
    Write_Message(head);
    const int n = st.message_lines.line_count;
    for (int i = 0; i < n && i < static_cast<int>(st.message_lines.lines.size()); ++i) {
        const std::string &line = st.message_lines.lines[static_cast<std::size_t>(i)];
        // An end of file that stops the run is no "Non FATAL" one: the file is cut short.
        if (st.error_code == -1 && line.rfind(" => Non FATAL End of file", 0) == 0)
            Write_Message(" => The control file " +
                          std::string(lkrn_text::trim(g::Run_File_Names[0])) +
                          (source == 1 ? ".new" : ".pcr") + " ends at line " +
                          lkrn_runtime::int_text(
                              lkrn_runtime::unit_record(g::Pcr_Unit).value_or(st.line_number)) +
                          ", before all its sections were read");
        else
            Write_Message(line);
    }
    Stop_Warning(" Program interrupted", 1);
}

} // namespace

void Run_Refinement(int source, std::optional<int> option) {
    // What one run switched on must not reach the next one in the same process.
    lkrn_run_files::Pattern_Suffix_Mode = false;
    g::Extinction_Warning_Flag = false;
    g::Extinction_Warning_Text.clear();
    // The files are opened before the reader's reset: an open error left by
    // the last run would stop this one with the old file's name.
    g::Open_Error_Flag = false;
    g::Open_Error_Message.clear();
    g::Run_Abnormal_End = false;

    lkrn_front_end::Cpu_Time(1);
    lkrn_front_end::Open_Run_Files(source == 1 ? -1 : 1, 1, 1);
    stop_on_open_error();
    // What a killed write-back of this control file, or a killed run's outputs, left behind.
    Last_Run_Write_Failures.clear();
    lkrn_runtime::remove_stale_replacements_beside(lkrn_text::trim(g::Run_File_Names[0]));
    lkrn_front_end::Open_Run_Files(2, 1, 1);
    stop_on_open_error();

    write_file_banner();
    std::string date, time;
    lkrn_front_end::Write_Run_Date_Time(date, time);
    both(lkrn_front_end::Run_Date_Line);
    both("");
    Write_Message(" ");
    Write_Message(time_stamp(" => START Date:", date, time));
    both(" => PCR file code: " + std::string(lkrn_text::trim_right(g::Run_File_Names[0])));
    Write_Message(" => Reading control file *.PCR ...");

    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 0;
    st.message_lines.line_count = 0;
    // The rigid groups' banner, files and cycle stamp belong to one run.
    lkrn_rigid_bodies::Reset_Rigid_Bodies();
    lkrn_control_file::Read_Pcr(option);
    stop_on_open_error();
    if (st.error_code != 0)
        report_reader_lines(" Error reading the PCR file:", source);

    if (lkrn_run_dimensions::Run_Dimensions.NPATT > 1)
        lkrn_front_end::Open_Run_Files(1000, 1, 1);

    lkrn_run_setup::Run_Conditions_Setup();
    stop_on_open_error();
    if (st.error_code > 0)
        report_reader_lines(" Error during treating the content of the PCR file:");

    lkrn_powder_phase_f2::Refresh_Structure_Factor_Tables();
    lkrn_powder_f2::Install_Powder_F2(&lkrn_powder_phase_f2::Powder_Phase_F2);
    // What the last solution of an earlier run in this process held or found nearly tied is
    // not this run's: a run that solves nothing would name it.
    lkrn_normal_matrix_inversion::Record_Held({});
    lkrn_normal_matrix_inversion::Record_Nearly_Dependent({});
    int abnormal_end = 0;
    switch (std::abs(lkrn_engine_tables::Cry)) {
    case 3:
        lkrn_global_searches::Simulated_Annealing_Run(1, lkrn_engine_tables::Nre);
        break;
    case 2:
        lkrn_global_searches::Monte_Carlo_Search(1);
        break;
    default:
        if (Cycle_Routines_Override != nullptr)
            lkrn_refinement_cycles::Refinement_Cycles(abnormal_end, g::Refined_Parameter_Count,
                                                      Cycle_Routines_Override);
        else
            lkrn_refinement_cycles::Refinement_Cycles(abnormal_end, g::Refined_Parameter_Count);
        break;
    }
    g::Run_Abnormal_End = abnormal_end != 0;
    if (abnormal_end == 0)
        lkrn_final_output::Final_Output(16);
    if (g::Extinction_Warning_Flag)
        Write_Message(g::Extinction_Warning_Text);

    lkrn_front_end::Cpu_Time(2);
    lkrn_front_end::Write_Run_Date_Time(date, time);
    both("");
    both(" => Run finished at: " + lkrn_front_end::Run_Date_Line);
    Write_Message(" ");
    Write_Message(time_stamp(" => END   Date:", date, time));
    const int session_units[] = {g::Log_Unit};
    lkrn_runtime::close_all_units(session_units);
    Last_Run_Write_Failures = Report_Write_Failures();
}

std::vector<std::string> Report_Write_Failures() {
    std::vector<std::string> lines;
    std::vector<std::string> named;
    for (const auto &f : lkrn_runtime::take_write_failures()) {
        g::Run_Failed = true;
        // A file written again and again (a viewer file each cycle) is named once.
        if (std::find(named.begin(), named.end(), f.file) != named.end())
            continue;
        named.push_back(f.file);
        lines.push_back(" => Error writing file: " + f.file + " (" + f.message + ")");
        Write_Message(lines.back());
    }
    return lines;
}

} // namespace lkrn_run_driver
