// The order of work of the reader: title and head of the file, the storage of
// the run, then the sections in file order. The first failure returns with the
// reason in FindFMT_State; the run driver reports it.
#include "engine/control_file/read_pcr.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/codes/symmetry_constraints.h"
#include "engine/control_file/pcr_background.h"
#include "engine/control_file/pcr_comments.h"
#include "engine/control_file/pcr_files.h"
#include "engine/control_file/pcr_header.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_parameters.h"
#include "engine/control_file/pcr_pattern_params.h"
#include "engine/control_file/pcr_phase_header.h"
#include "engine/control_file/pcr_ranges.h"
#include "engine/control_file/pcr_wavelengths.h"
#include "engine/control_file/resolution_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry_tables/sym_table.h"

namespace lkrn_control_file {

namespace {

namespace t = lkrn_engine_tables;
namespace h = lkrn_pcr_header;
namespace f = lkrn_pcr_files;
namespace su = lkrn_string_utilities;
namespace rt = lkrn_runtime;

// The profile of the read in progress; the refinement's when none was given.
const Reading_Profile Refinement_Profile{};
const Reading_Profile *profile_in_use = &Refinement_Profile;

void set_initial_state() {
    t::Opt = false;
    t::Aut = false;
    t::Single_Pattern_Layout = true;
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    t::W_PAT.fill(0.0f);
    t::W_PAT[0] = 1.0f;
    t::Pattern_Flag.fill(1);
    t::Initial_Chi2 = 1.0E8f;
    t::Cell_Constraint_Flag.fill(false);
    lkrn_pcr_lines::Print_Pcr_Flag = false;
    lkrn_pcr_lines::Debug_Unit = 0;
    su::init_findfmt(0);
}

void start_storage() {
    // Without the work arrays the figure holds the static tables and the set-up's
    // profiles, which the reset below gives back: a figure that an earlier run or
    // caller left off does not reach this run.
    const std::int64_t base =
        lkrn_work_arrays::Static_Table_Bytes +
        static_cast<std::int64_t>(4 * lkrn_setup_tables::Background_Profiles.values.size());
    lkrn_work_arrays::Allocated_Bytes = base;
    lkrn_run_dimensions::Read_Dimension_File();
    // A series of control files of one size keeps one allocation.
    if (!lkrn_work_arrays::Reuse_Work_Arrays()) {
        lkrn_work_arrays::Deallocate_Work_Arrays();
        lkrn_work_arrays::Allocated_Bytes = base;
        lkrn_work_arrays::Allocate_Work_Arrays();
    }
    lkrn_run_state::Reset_Run_State();
    if (profile_in_use->start_values)
        profile_in_use->start_values();
    t::Anneal_Pattern_Factor.fill(0.0f);
    t::Setup_Pattern_Marker.fill(0);
    t::Cycle_Run_Flag = 1;
}

// The head of the file up to the job lines; false at the first failure.
bool read_head() {
    if (!h::Read_Pcr_Title())
        return false;
    std::string line;
    if (!h::Read_Pcr_Header_Comments(line) || !h::Read_Pcr_Pattern_Count(line))
        return false;
    if (t::Single_Pattern_Layout && profile_in_use->ask_data_file)
        f::Ask_Data_File_Name();
    start_storage();
    if (!h::Normalise_Pattern_Weights())
        return false;
    su::init_findfmt(su::FindFMT_State.line_number);
    if (!h::Read_Pcr_Job_Lines())
        return false;
    h::Apply_Cry_Pattern_Kind();
    return true;
}

} // namespace

namespace {

// Each pattern with a resolution file reads its section now, before its
// wavelength line, so that the file's wavelengths, Cthm and Rpolarz are kept.
// An open failure is left in the open-error pair for the run driver.
bool read_resolution_files() {
    lkrn_resolution_tables::Irf_Debug_Unit =
        lkrn_pcr_lines::Print_Pcr_Flag ? lkrn_pcr_lines::Debug_Unit : 0;
    for (int p = 1; p <= lkrn_run_dimensions::Run_Dimensions.NPATT; ++p)
        if (t::Res(p) != 0 && (lkrn_pcr_lines::Named_Files_Checked ||
                               rt::file_exists(lkrn_run_globals::Irf_File_Name(p)))) {
            lkrn_resolution::Read_Resolution_File(p);
            if (lkrn_run_globals::Open_Error_Flag)
                return false;
        }
    return true;
}

// The symmetry constraints once the whole file is read; a phase whose
// opposite propagation vectors would not fit ends the reading.
bool symmetry_constraints() {
    lkrn_symmetry_constraints::Symmetry_Constraints(false);
    if (!lkrn_symmetry_constraints::ERR_SymCtr)
        return true;
    lkrn_pcr_lines::Set_Pcr_Failure(lkrn_symmetry_constraints::ERR_SymCtr_Mess, 0);
    return false;
}

// The tail of the file: the plot range after a "Pattern to plot" line, then
// the plotting defaults. False when the range line is missing or unreadable.
bool read_plot_range() {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    t::Plot_Pattern = 1;
    t::Plot_Range[0] = {t::Thmin[0], t::Thmax[0]};
    std::string line;
    bool marker = false;
    while (lkrn_pcr_lines::Read_Raw_Line(line) == 0) {
        if (line.find("Pattern to plot") != std::string::npos) {
            marker = true;
            break;
        }
        // No section reads a data line here (a phase the count leaves out, a line of a
        // block that holds more than its counts say): the run would go on without it and
        // the write-back would drop it.
        const std::string_view text = lkrn_text::trim(line);
        if (!text.empty() && text[0] != '!' && text[0] != '#') {
            lkrn_pcr_lines::Set_Pcr_Failure(
                " => Data after the last phase (Nph = " + rt::int_text(t::Nph) +
                    ") that no section reads: \"" + std::string(text.substr(0, 60)) + "\"",
                0, 100);
            // The plot range is found by the line above it alone.
            auto &m = su::FindFMT_State.message_lines;
            if (lkrn_pcr_lines::Count_Values(text) > 0)
                m.lines[m.line_count++] =
                    "    (a plot range is read only after a line that holds \"Pattern to plot\")";
            m.lines[m.line_count++] = lkrn_pcr_lines::Line_Pointer(su::FindFMT_State.line_number);
            return false;
        }
    }
    if (marker) {
        // A list-directed read goes on to the next records for missing items.
        float x1 = 0, x2 = 0;
        int n = 0;
        std::string text;
        int ios = rt::IOSTAT_END;
        while (ios == rt::IOSTAT_END && lkrn_pcr_lines::Read_Raw_Line(line) == 0) {
            // A remark between the heading and its values (the user's own heading kept
            // beside the writer's) is no value.
            const std::string_view t = lkrn_text::trim(line);
            if (!t.empty() && t[0] == '!')
                continue;
            text += line + " ";
            ios = rt::read_list(text, {x1, x2, n});
        }
        if (ios != 0 && profile_in_use->plot_range_required) {
            lkrn_pcr_lines::Set_Pcr_Failure(" => Missing or unreadable plot range after the "
                                            "\"Pattern to plot\" line",
                                            su::FindFMT_State.line_number + 1);
            return false;
        }
        // A pattern outside the run, or a range the profile lets go unread, leaves the
        // default plot.
        if (ios == 0 && n >= 1 && n <= npatt) {
            t::Plot_Pattern = n;
            t::Plot_Range(n) = {x1, x2};
        }
    }
    if (npatt == 1) {
        t::Plot_Pattern = 1;
        if (t::Cry == 0) {
            for (int j = 1; j <= std::min(t::Nph, t::Max_Phases); ++j)
                if (t::Phase_Pattern(j)[0].Irf == 4)
                    t::Ls2[0] = 0;
        } else if (t::Phase_Pattern[0][0].Irf == 0) {
            t::Phase_Pattern[0][0].Irf = 4;
        }
    }
    if (t::Plot_Pattern == 0)
        t::Plot_Pattern = 1;
    auto &ls2 = t::Ls2(t::Plot_Pattern);
    if (ls2 == 0)
        ls2 = 4;
    return true;
}

} // namespace

void Read_Pcr(std::optional<int> mode, const Reading_Profile *profile) {
    profile_in_use = profile ? profile : &Refinement_Profile;
    lkrn_pcr_phase_header::Mark_Mode_Names = profile_in_use->mark_mode_names;
    lkrn_pcr_lines::Named_Files_Checked = profile_in_use->named_files_checked;
    lkrn_pcr_lines::Wavelengths_Checked = profile_in_use->wavelengths_checked;
    lkrn_pcr_comments::Keep_Input_Lines(lkrn_pcr_lines::Pcr_Unit);
    set_initial_state();
    if (!read_head())
        return;
    if (!t::Single_Pattern_Layout && !f::Read_Data_File_Names())
        return;
    lkrn_symmetry_tables::set_spgr_info();
    h::Apply_Job_Consequences();
    if (!f::Read_Resolution_File_Names() || !lkrn_pcr_ranges::Check_Background_Limits() ||
        !read_resolution_files())
        return;
    if (!f::Read_Output_Flags())
        return;
    t::Ls2_As_Read = t::Ls2;
    f::Apply_Output_Overrides(mode);
    if (!lkrn_pcr_wavelengths::Read_Pcr_Wavelengths())
        return;
    if (!lkrn_pcr_ranges::Read_Pcr_Ranges())
        return;
    if (!lkrn_pcr_ranges::Read_Pcr_Scattering_Factors())
        return;
    lkrn_pcr_parameters::Read_Pcr_Parameters();
    if (su::FindFMT_State.error_code != 0)
        return;
    if (!symmetry_constraints())
        return;
    if (!read_plot_range())
        return;
    t::Ls2_After_Read = t::Ls2;
    lkrn_pcr_lines::Close_Debug_Listing();
}

} // namespace lkrn_control_file
