// The steps of one run, in their fixed order.
#include "engine/driver/run_driver.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "engine/control_file/pcr_atoms.h"
#include "engine/control_file/read_pcr.h"
#include "engine/data_files/scattering_species.h"
#include "engine/driver/refinement_cycles.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/global_opt/global_searches.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/results/final_output.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/setup/run_setup.h"
#include "engine/structure_factors/integrated_intensities.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/foundation/string_util.h"
#include "library/foundation/vec3.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_run_driver {

namespace {

namespace g = lkrn_run_globals;
using lkrn_front_end::Stop_Warning;
using lkrn_front_end::Write_Message;

namespace t = lkrn_engine_tables;

// Per phase, index ph - 1: the operators the structure factors sum over, the
// centre flag and the phase's first atom in the atom table, fixed at set-up.
struct Sf_Phase {
    int nsym = 0, icent = 1, iat0 = 0;
};
std::array<Sf_Phase, t::Max_Phases> sf_phase{};

// F^2 of reflection k of pattern q by the phase's type: nuclear and rigid-body
// phases directly, the magnetic, mode, P1 and modulated types through the
// dispatch the integrated intensities use (their magnetic part into BK).
void nuclear_f2(int q, int k, int ph, const float h[3], float s2, float &F2) {
    const auto i = static_cast<std::size_t>(ph - 1);
    const Sf_Phase &p = sf_phase[i];
    const lkrn_vec3::Vec3 hv{h[0], h[1], h[2]};
    const int nat = t::Phase_Header[i].Nat;
    const int jbt = t::Phase_Header[i].Jbt;
    if (jbt == 4) {
        lkrn_rigid_bodies::Sf_Rigid_Body(q, k, ph, p.nsym, nat, p.iat0, p.icent, hv, s2, F2);
    } else if (jbt == 0) {
        lkrn_structure_factors::Sf_Nuclear(q, k, ph, p.nsym, nat, p.iat0, p.icent, hv, s2, F2);
    } else {
        const int v = std::abs(lkrn_work_arrays::Reflection_Arrays.IREFS(
            static_cast<std::size_t>(k - 1), static_cast<std::size_t>(q - 1)));
        const std::array<int, 3> hkl{(v / 65536) % 256 - 128, (v / 256) % 256 - 128, v % 256 - 128};
        lkrn_structure_factors::Calc_Structure_Factor(q, k, ph, p.nsym, nat, p.iat0, p.icent, hkl,
                                                      hv, s2, F2, true);
    }
}

// The structure factors sum over the reduced operator list (identity first)
// and multiply by (centre x lattice points)^2; the reader keeps the whole
// multiplicity in Nsym, so the reduced count is taken from the group itself.
void prepare_structure_factors() {
    for (int ph = 1; ph <= t::Nph && ph <= t::Max_Phases; ++ph) {
        const auto i = static_cast<std::size_t>(ph - 1);
        const auto &s = t::Phase_Symmetry[i];
        Sf_Phase &p = sf_phase[i];
        const bool from_group = t::Phase_Header[i].Isy == 0 && s.Space_Group.Num_Reduced_Ops > 0;
        p.nsym = from_group ? s.Space_Group.Num_Reduced_Ops : s.Nsym;
        p.icent = s.Cen == 2 ? 2 : 1;
        p.iat0 = lkrn_pcr_atoms::Atom_Offset(ph);
        t::Nfact[i] = s.Sf_Factor_Int;
        t::Afact[i] = s.Sf_Factor;
        // The magnetic matrices and time-reversal signs the control file
        // gave, per kept operator, in the structure factors' own tables.
        auto &mm = t::Magnetic_Matrices[i];
        mm = {};
        const std::size_t nops =
            std::min(s.Mag_Matrix.size(), static_cast<std::size_t>(t::Max_Phase_Operators));
        const std::size_t nsets = std::min<std::size_t>(8, t::Max_Magnetic_Sets);
        for (std::size_t o = 0; o < nops; ++o)
            for (std::size_t m = 0; m < nsets; ++m) {
                mm.code[m][o] = s.Mag_Matrix[o][m].index;
                mm.phase[m][o] = s.Mag_Matrix[o][m].phase;
            }
        auto &tr = t::Time_Reversal_Symbols[i];
        tr.fill(0);
        for (std::size_t o = 0; o < s.TR.size() && o < tr.size(); ++o)
            tr[o] = s.TR[o];
    }
    // The set-up leaves each atom's species and the species' scattering
    // lengths (or f', f'') in the data-file tables; the structure factors read
    // their own per-pattern copies.
    auto &S = lkrn_scattering_species::Scattering_Species_Tables;
    const int npatt = std::min(lkrn_run_dimensions::Run_Dimensions.NPATT, t::Max_Patterns);
    for (int q = 1; q <= npatt; ++q) {
        const auto qq = static_cast<std::size_t>(q - 1);
        for (int a = 1; a <= t::Max_Atoms; ++a) {
            auto &e = t::Species_Index[qq][static_cast<std::size_t>(a - 1)];
            e[0] = S.atom_species(a, q);
            e[1] = S.atom_mag_species(a, q);
        }
        for (int j = 1; j <= t::Max_Species; ++j) {
            const auto jj = static_cast<std::size_t>(j - 1);
            t::Dfp[qq][jj] = S.fermi_dfp(q, j);
            t::Dfpp[qq][jj] = S.dfpp(q, j);
        }
    }
    // The decoded codewords leave the atom multipliers in the table's codes;
    // the structure factors read them from their own copy.
    const auto &codes = t::Atom_Param_Table.codes;
    std::copy(codes.begin(), codes.end(), t::Atom_Param_Multipliers.begin());
    lkrn_cw_profiles::Nuclear_F2 = nuclear_f2;
}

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

    lkrn_front_end::Cpu_Time(1);
    lkrn_front_end::Open_Run_Files(source == 1 ? -1 : 1, 1, 1);
    stop_on_open_error();
    // What a killed write-back of this control file left behind.
    lkrn_runtime::remove_stale_replacements(std::string(lkrn_text::trim(g::Run_File_Names[0])) +
                                            ".pcr");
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

    prepare_structure_factors();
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
    Report_Write_Failures();
}

void Report_Write_Failures() {
    for (const auto &f : lkrn_runtime::take_write_failures()) {
        g::Run_Failed = true;
        Write_Message(" => Error writing file: " + f.file + " (" +
                      lkrn_runtime::iostat_message(f.iostat) + ")");
    }
}

} // namespace lkrn_run_driver
