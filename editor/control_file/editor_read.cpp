#include "editor/control_file/editor_read.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "editor/model/editor_model.h"
#include "engine/control_file/pcr_comments.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_openings.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_editor_read {

namespace {
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace su = lkrn_string_utilities;

// A wavelength of 0 is kept: the editor is where it is mended.
const lkrn_control_file::Reading_Profile Profile{
    Editor_Start_Values, false, false, false, true, false};
const lkrn_control_file::Reading_Profile Text_Profile{
    Editor_Start_Values, false, false, false, false, false};

// A one-pattern file names its data file by its code alone; saved in the pattern layout it
// names it with the extension the pattern layout's reader finds in the folder (".dat", else
// ".int"), so that the file saved and read again is saved the same.
void name_data_file_extension() {
    auto &ext = g::Data_File_Extension[0];
    const std::string name(lkrn_text::trim(g::Run_File_Names[1]));
    if (!t::Single_Pattern_Layout || !ext.empty() || name.empty() ||
        name.find('.') != std::string::npos)
        return;
    for (const char *e : {".dat", ".int"})
        if (lkrn_runtime::file_exists(name + e)) {
            ext = e;
            return;
        }
    // Not there yet: the extension the pattern layout's reader gives the pattern's kind.
    ext = g::Integrated_Intensity_Pattern(1) ? ".int" : ".dat";
}

} // namespace

void Editor_Start_Values() {
    t::Nph = 1;
    t::NCY = 1;
    t::Pcr = 1;
    t::Eps = 0.1f;
    t::R_at = t::R_an = t::R_pr = t::R_gl = 1.0f;
    t::Ioc.fill(1);
    t::Prf.fill(1);
    t::Iabscor.fill(2);
    t::Phase_Pattern[0][0].Jtyp = 2;
    for (auto &h : t::Phase_Header)
        h.Max_dst = 2.5f;
    lkrn_results_state::Max_Amplitude.fill(2.0f);
    lkrn_results_state::Max_Amplitude_Given.fill(false);
    // Nothing in the editor refines: no Chi2 of a run goes into a file it saves.
    g::Global_Chi2 = 0.0f;
}

void Reset_Editor_Model() {
    lkrn_run_state::Reset_Run_State();
    Editor_Start_Values();
    File_Aut = true;
    // The remarks of a file held before belong to none that follows it; a read takes its own.
    lkrn_pcr_comments::Forget_Input_Lines();
}

void Reset_Unread_Model() {
    Reset_Editor_Model();
    // Kept, they went into the header of a structure imported after an open (the other
    // file's name) and an R_Bragg line of its phase.
    g::Run_File_Names.fill({});
    g::Data_File_Extension.fill({});
    t::Pattern_Flag.fill(0);
}

const lkrn_control_file::Reading_Profile &Editor_Reading_Profile() {
    return Profile;
}

void Editor_Open_Run_Files(int nopf, int pattern, int) {
    if (nopf == 1)
        lkrn_pcr_openings::Open_Control_File(
            std::string(lkrn_text::trim(g::Run_File_Names[0])) + ".pcr", false);
    else if (nopf == 13)
        lkrn_pcr_openings::Open_Resolution_File(pattern);
}

lkrn_front_end::Front_End_Roles Editor_Front_End_Roles() {
    return lkrn_editor_model::Editor_Roles(Editor_Open_Run_Files);
}

Read_Outcome Read_Control_File(const std::string &file_code, bool check_named_files) {
    Read_Outcome out;
    g::Run_File_Names[0] = file_code;
    Reset_Editor_Model();
    // The editor asks nothing: a one-pattern file's data file is the file code, the answer a
    // blank reply gives the refinement. A file that names its data files replaces it.
    g::Run_File_Names[1] = file_code;
    g::Data_File_Extension[0].clear();
    g::Open_Error_Flag = false;
    g::Open_Error_Message.clear();
    auto &st = su::FindFMT_State;
    st.error_code = 0;
    st.message_lines.line_count = 0;
    lkrn_front_end::Open_Run_Files(1, 0, 0);
    std::optional<long> last_record;
    if (!g::Open_Error_Flag) {
        try {
            lkrn_control_file::Read_Pcr(std::nullopt, check_named_files ? &Profile : &Text_Profile);
        } catch (const lkrn_runtime::Program_Stop &stop) {
            // A stop without a line is a failed allocation, which ends the editor.
            if (std::string(stop.what()).empty()) {
                lkrn_runtime::close_unit(lkrn_pcr_lines::Pcr_Unit);
                lkrn_pcr_lines::Close_Debug_Listing();
                throw;
            }
            lkrn_pcr_lines::Set_Pcr_Failure(stop.what(), 0);
        }
        last_record = lkrn_runtime::unit_record(lkrn_pcr_lines::Pcr_Unit);
        lkrn_runtime::close_unit(lkrn_pcr_lines::Pcr_Unit);
        lkrn_pcr_lines::Close_Debug_Listing();
        if (st.error_code == 0)
            name_data_file_extension();
    }
    out.open_error = g::Open_Error_Flag;
    out.open_message = g::Open_Error_Message;
    out.error_code = st.error_code;
    const auto &m = st.message_lines;
    for (int i = 0; i < std::min(m.line_count, static_cast<int>(m.lines.size())); ++i) {
        const std::string &line = m.lines[static_cast<std::size_t>(i)];
        // An end of file that stops the read is no "Non FATAL" one: the file is cut short,
        // and the user is told which and where, as the refinement tells it.
        if (st.error_code == -1 && line.rfind(" => Non FATAL End of file", 0) == 0)
            out.messages.push_back(" => The control file " +
                                   std::string(lkrn_text::trim(file_code)) + ".pcr ends at line " +
                                   lkrn_runtime::int_text(last_record.value_or(st.line_number)) +
                                   ", before all its sections were read");
        else
            out.messages.emplace_back(lkrn_text::trim_right(line));
    }
    return out;
}

} // namespace lkrn_editor_read
