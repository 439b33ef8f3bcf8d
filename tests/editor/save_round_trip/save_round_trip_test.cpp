// A save with no edit changes nothing kstr does: every control file of the tests and
// examples is loaded, saved and loaded again (the same model), and the original and the
// saved file are refined side by side (the same exit status, agreement factors and refined
// model).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/control_file/editor_save.h"
#include "editor/model/editor_model.h"
#include "engine/codes/codewords.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/control_file/write_pcr_support.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/engine/support/search_intensities.h"
#include "tests/engine/support/two_bank_file.h"
#include "tests/functional/pcr_notes.h"
#include "tests/functional/process.h"

namespace {

namespace es = lkrn_editor_save;
namespace fs = std::filesystem;

// What kstr does with the original: refines it to a normal end, stops (a file of the reader's
// tests, whose run needs files the tests do not have, whose codes leave holes or whose data
// cannot fix what it refines), or cannot
// read it (a fixture of the structure-file reader, a template of CORPEX).
enum class Original { Refines, Stops, Unreadable };

struct Case {
    const char *name;
    const char *pcr;                  // under the checkout
    std::vector<const char *> beside; // folders of the checkout whose files the run needs
    void (*make_data)();              // data files made for the run, or null
    Original original = Original::Refines;
};

const fs::path Checkout = fs::path(LATKERN_TEST_DATA) / ".." / "..";

void make_search_intensities() {
    lkrn_test::write_search_intensities("pbso4_anneal.int");
}

// POWGEN's LaB6 bank as two banks of one file.
void make_two_bank_file() {
    lkrn_test::write_two_bank_file("PG3_17541_two.gsa");
}

// The one-pattern layout reads the data file of its code.
void copy_nacl_intensities() {
    fs::copy_file("NaCl.int", "nacl_one_pattern.int");
}

// The intensities a calculation (Cry 4) writes, as a run before would have left them.
void copy_simulated_intensities() {
    fs::copy_file("PbSO4_sim.int", "pbso4_simulation.int");
}

// The merged list the SHELX-weighted file reads, as siftora names it in its tests.
void copy_merged_intensities() {
    fs::copy_file("NaCl.int", "merged.int");
}

// The X-ray pattern of the two-pattern file.
void copy_xray_pattern() {
    fs::copy_file("PBSO4.XRA", "pbso4.dat");
}

// PbSO4's X-ray counts times 10^5 with their deviations, ten million counts a point.
void make_counts_1e5() {
    std::ifstream in("PBSO4.XRA");
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::ofstream xye("pbso4.xye");
    double x = 10.0;
    for (long c; in >> c; x += 0.025)
        xye << lkrn_runtime::write_fmt("(f10.4,f14.1,f12.1)",
                                       {x, c * 1.0e5, std::sqrt(std::max(c, 1L)) * 1.0e5})
            << "\n";
}

// The PbSO4 X-ray pattern under the name the one-pattern layout of a "COMM" file reads.
void copy_xray_xye() {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye",
                  "pbso4_1.dat");
}

// The flat MnO pattern the plotter's test refines.
void make_mno_pattern() {
    std::ofstream data("mno_mic.dat");
    for (int i = 0; i < 6; ++i)
        data << "! flat MnO test pattern\n";
    for (int i = 0; i <= 2400; ++i)
        data << 10.0 + 0.05 * i << " 100 10\n";
}

// The free-format X-ray test pattern the set-up fixtures refine.
void make_xray_pattern() {
    std::string data = "10.0 0.05 30.0 X-ray test pattern\n";
    for (int i = 0; i < 401; ++i)
        data += lkrn_runtime::write_fmt("(i6)", {100 + (i % 7)}) + ((i % 10 == 9) ? "\n" : "");
    lkrn_test::write_file("xray.dat", data + "\n");
}

const std::vector<Case> Cases = {
    {"pbso4n", "examples/pbso4n/pbso4n.pcr", {}, nullptr},
    {"pbso4x", "examples/pbso4x/pbso4x.pcr", {}, nullptr},
    {"lab6tof", "examples/lab6tof/lab6tof.pcr", {}, nullptr},
    {"lamno3n", "examples/lamno3n/lamno3n.pcr", {}, nullptr},
    {"lamno3n_two_phases", "examples/lamno3n/lamno3n_two_phases.pcr", {}, nullptr},
    {"lamno3n_sets", "tests/data/editor_dialogs/lamno3n_sets.pcr", {"examples/lamno3n"}, nullptr},
    {"pbso4n_modes", "tests/data/editor_dialogs/pbso4n_modes.pcr", {"examples/pbso4n"}, nullptr},
    {"pbso4n_vectors",
     "tests/data/editor_dialogs/pbso4n_vectors.pcr",
     {"examples/pbso4n"},
     nullptr},
    {"lamno3n_magnetic_first",
     "tests/data/editor_dialogs/lamno3n_magnetic_first.pcr",
     {"examples/lamno3n"},
     nullptr},
    {"lamno3n_indented_names",
     "tests/data/editor_dialogs/lamno3n_indented_names.pcr",
     {"examples/lamno3n"},
     nullptr},
    // What trinac06 writes for the PbSO4 lines (pbso4.qdx, X-ray option 1): the one-pattern
    // layout of a "COMM" title, the observed lines as background points.
    {"trinac_pbso4", "tests/data/trinac06/pbso4_1.pcr", {}, copy_xray_xye},
    {"srtio3_tilt", "tests/data/symmetry_modes/srtio3_tilt.pcr", {}, nullptr},
    {"batio3_polar", "tests/data/symmetry_modes/batio3_polar.pcr", {}, nullptr},
    {"pbso4n_modes_shift",
     "tests/data/symmetry_modes/pbso4n_modes_shift.pcr",
     {"examples/pbso4n"},
     nullptr},
    {"pbso4_anneal", "tests/data/global_opt/pbso4_anneal.pcr", {}, make_search_intensities},
    {"pbso4x_uv", "tests/data/kstr_widths/pbso4x_uv.pcr", {"examples/pbso4x"}, nullptr},
    {"pbso4x_counts_1e5",
     "tests/data/engine/pbso4x_counts_1e5.pcr",
     {"examples/pbso4x"},
     make_counts_1e5},
    // Its data and background files are made by the run test that reads it.
    {"pbso4x_bac", "tests/data/engine/pbso4x_bac.pcr", {}, nullptr, Original::Stops},
    {"11BM_NAC_cut", "tests/data/data_files/11BM_NAC_cut.pcr", {}, nullptr},
    {"nac_tof", "tests/data/engine/nac_tof.pcr", {"tests/data/data_files"}, nullptr},
    {"nac_joint", "tests/data/engine/nac_joint.pcr", {"tests/data/data_files"}, nullptr},
    {"lab6tof_refined", "tests/data/engine/lab6tof_refined.pcr", {"examples/lab6tof"}, nullptr},
    {"nac_tof_shared_widths",
     "tests/data/engine/nac_tof_shared_widths.pcr",
     {"tests/data/data_files"},
     nullptr},
    {"lab6tof_two_banks", "tests/data/data_files/lab6tof_two_banks.pcr", {}, make_two_bank_file},
    {"lab6_joint_banks",
     "tests/data/data_files/lab6_joint_banks.pcr",
     {"tests/data/diffraction_patterns"},
     make_two_bank_file},
    // Refinements of monoclinic, triclinic, hexagonal and rhombohedral cells against the
    // pattern each simulates first, which the tests make.
    {"cells_p21m",
     "tests/data/engine/cells_p21m.pcr",
     {"examples/pbso4x"},
     nullptr,
     Original::Stops},
    {"cells_p1121m",
     "tests/data/engine/cells_p1121m.pcr",
     {"examples/pbso4x"},
     nullptr,
     Original::Stops},
    {"cells_p1", "tests/data/engine/cells_p1.pcr", {"examples/pbso4x"}, nullptr, Original::Stops},
    {"cells_zno", "tests/data/engine/cells_zno.pcr", {"examples/pbso4x"}, nullptr, Original::Stops},
    {"cells_bi", "tests/data/engine/cells_bi.pcr", {"examples/pbso4x"}, nullptr, Original::Stops},
    {"cells_zno_two",
     "tests/data/engine/cells_zno_two.pcr",
     {"examples/pbso4x"},
     nullptr,
     Original::Stops},
    // Seeded poor starts, which the run tests refine to their fits.
    {"lamno3n_start_13", "tests/data/engine/lamno3n_start_13.pcr", {"examples/lamno3n"}, nullptr},
    {"nac_tof_start_2",
     "tests/data/engine/nac_tof_start_2.pcr",
     {"tests/data/data_files"},
     nullptr},
    {"nacl_start_2", "tests/data/engine/nacl_start_2.pcr", {"tests/data/single_crystal"}, nullptr},
    {"pbso4n_start_5", "tests/data/engine/pbso4n_start_5.pcr", {"examples/pbso4n"}, nullptr},
    {"pbso4x_start_2", "tests/data/engine/pbso4x_start_2.pcr", {"examples/pbso4x"}, nullptr},
    {"lcmo_start_1", "tests/data/engine/lcmo_start_1.pcr", {"tests/data/magnetic"}, nullptr},
    {"pbso4n_start_19", "tests/data/engine/pbso4n_start_19.pcr", {"examples/pbso4n"}, nullptr},
    {"pbso4n_tls_start_44",
     "tests/data/engine/pbso4n_tls_start_44.pcr",
     {"examples/pbso4n"},
     nullptr},
    {"pbso4n_tls_start_58",
     "tests/data/engine/pbso4n_tls_start_58.pcr",
     {"examples/pbso4n"},
     nullptr},
    {"pbso4n_rigid_start_4",
     "tests/data/engine/pbso4n_rigid_start_4.pcr",
     {"examples/pbso4n"},
     nullptr},
    {"pbso4nx_start_42", "tests/data/engine/pbso4nx_start_42.pcr", {"examples/pbso4nx"}, nullptr},
    {"lcmo", "tests/data/magnetic/lcmo.pcr", {}, nullptr},
    {"mcif_sites", "tests/data/magnetic/mcif_sites.pcr", {}, nullptr},
    {"lamno3n_shubnikov",
     "tests/data/magnetic/lamno3n_shubnikov.pcr",
     {"examples/lamno3n"},
     nullptr},
    {"pbso4n_cif_blocks", "tests/data/engine/pbso4n_cif_blocks.pcr", {"examples/pbso4n"}, nullptr},
    {"pbso4n_cif_operators",
     "tests/data/engine/pbso4n_cif_operators.pcr",
     {"examples/pbso4n"},
     nullptr},
    // Its two scales form a dependent set whose held member the guard fixes at 1.E-10: the
    // run ends leaving the control file as it was.
    {"pbso4n_twin_scales",
     "tests/data/engine/pbso4n_twin_scales.pcr",
     {"examples/pbso4n"},
     nullptr,
     Original::Stops},
    // A second phase the data do not hold: its scale's guard holds it at 1.E-10 and the run
    // ends leaving the control file as it was, but where the fit brings it back above zero.
    {"pbso4x_absent_phase",
     "tests/data/engine/pbso4x_absent_phase.pcr",
     {"examples/pbso4x"},
     nullptr,
     Original::Stops},
    {"pbso4x_absent_phase_smaller",
     "tests/data/engine/pbso4x_absent_phase_smaller.pcr",
     {"examples/pbso4x"},
     nullptr},
    {"pbso4n_absent_phase",
     "tests/data/engine/pbso4n_absent_phase.pcr",
     {"examples/pbso4n"},
     nullptr,
     Original::Stops},
    {"lab6tof_absent_phase",
     "tests/data/engine/lab6tof_absent_phase.pcr",
     {"examples/lab6tof"},
     nullptr,
     Original::Stops},
    {"lab6_lab",
     "tests/data/kstr_edges/lab6_lab.pcr",
     {"tests/data/diffraction_patterns"},
     nullptr},
    {"structure_pbso4n", "tests/data/structure_files/pcr/pbso4n.pcr", {"examples/pbso4n"}, nullptr},
    {"two_phases",
     "tests/data/structure_files/pcr/two_phases.pcr",
     {"examples/pbso4n"},
     nullptr,
     Original::Unreadable},
    {"pbso4n_rigid", "tests/data/rigid_bodies/pbso4n_rigid.pcr", {"examples/pbso4n"}, nullptr},
    {"pbso4n_tls", "tests/data/rigid_bodies/pbso4n_tls.pcr", {"examples/pbso4n"}, nullptr},
    {"p1_1x1x1", "tests/data/pbso4_supercells/pbso4x_p1_1x1x1.pcr", {"examples/pbso4x"}, nullptr},
    {"p1_2x1x1", "tests/data/pbso4_supercells/pbso4x_p1_2x1x1.pcr", {"examples/pbso4x"}, nullptr},
    {"p1_2x2x1", "tests/data/pbso4_supercells/pbso4x_p1_2x2x1.pcr", {"examples/pbso4x"}, nullptr},
    // Without the bench's dimension file the larger cells have too many reflections.
    {"p1_2x2x2",
     "tests/data/pbso4_supercells/pbso4x_p1_2x2x2.pcr",
     {"examples/pbso4x"},
     nullptr,
     Original::Stops},
    {"p1_4x2x2",
     "tests/data/pbso4_supercells/pbso4x_p1_4x2x2.pcr",
     {"examples/pbso4x"},
     nullptr,
     Original::Stops},
    {"p1_17x2x1", "tests/data/pbso4_supercells/pbso4x_p1_17x2x1.pcr", {}, nullptr},
    {"pbso4nx", "examples/pbso4nx/pbso4nx.pcr", {}, nullptr},
    {"nacl", "tests/data/single_crystal/nacl.pcr", {}, nullptr},
    {"nacl_one_pattern",
     "tests/data/single_crystal/nacl_one_pattern.pcr",
     {},
     copy_nacl_intensities},
    {"nacl_merged", "tests/data/single_crystal/nacl_merged.pcr", {}, copy_merged_intensities},
    {"nacl_laue", "tests/data/single_crystal/nacl_laue.pcr", {}, nullptr},
    {"nacl_laue_one_pattern", "tests/data/single_crystal/nacl_laue_one_pattern.pcr", {}, nullptr},
    {"pbso4_sx", "tests/data/single_crystal/pbso4_sx.pcr", {}, nullptr},
    {"rutile_sx", "tests/data/single_crystal/rutile_sx.pcr", {}, nullptr},
    {"zno_sx", "tests/data/single_crystal/zno_sx.pcr", {}, nullptr},
    {"twin_p4", "tests/data/single_crystal/twin_p4.pcr", {}, nullptr},
    {"twin_p1", "tests/data/single_crystal/twin_p1.pcr", {}, nullptr},
    {"si_l2", "tests/data/single_crystal/lambda_half/si_l2.pcr", {}, nullptr},
    {"mono_l2", "tests/data/single_crystal/lambda_half/mono_l2.pcr", {}, nullptr},
    {"absent_l2", "tests/data/single_crystal/lambda_half/absent_l2.pcr", {}, nullptr},
    {"twin_l2", "tests/data/single_crystal/lambda_half/twin_l2.pcr", {}, nullptr},
    {"twin_screw_l2", "tests/data/single_crystal/lambda_half/twin_screw_l2.pcr", {}, nullptr},
    {"bc_l2", "tests/data/single_crystal/lambda_half/bc_l2.pcr", {}, nullptr},
    {"bc_lor_l2", "tests/data/single_crystal/lambda_half/bc_lor_l2.pcr", {}, nullptr},
    {"bc_tof_l2", "tests/data/single_crystal/lambda_half/bc_tof_l2.pcr", {}, nullptr},
    {"si_cl2", "tests/data/single_crystal/lambda_half/si_cl2.pcr", {}, nullptr},
    {"mono_cl2", "tests/data/single_crystal/lambda_half/mono_cl2.pcr", {}, nullptr},
    {"sat_half_l2", "tests/data/single_crystal/lambda_half/sat_half_l2.pcr", {}, nullptr},
    {"sat_third_l2", "tests/data/single_crystal/lambda_half/sat_third_l2.pcr", {}, nullptr},
    {"sat_incomm_l2", "tests/data/single_crystal/lambda_half/sat_incomm_l2.pcr", {}, nullptr},
    {"sat_third_k_l2", "tests/data/single_crystal/lambda_half/sat_third_k_l2.pcr", {}, nullptr},
    {"sat_diag_k_l2", "tests/data/single_crystal/lambda_half/sat_diag_k_l2.pcr", {}, nullptr},
    {"sat_incomm_k_l2", "tests/data/single_crystal/lambda_half/sat_incomm_k_l2.pcr", {}, nullptr},
    {"sat_i_third_k_l2", "tests/data/single_crystal/lambda_half/sat_i_third_k_l2.pcr", {}, nullptr},
    {"sat_c_diag_k_l2", "tests/data/single_crystal/lambda_half/sat_c_diag_k_l2.pcr", {}, nullptr},
    {"sat_f_half_l2", "tests/data/single_crystal/lambda_half/sat_f_half_l2.pcr", {}, nullptr},
    {"grp_p41_l2", "tests/data/single_crystal/lambda_half/grp_p41_l2.pcr", {}, nullptr},
    {"grp_i41_l2", "tests/data/single_crystal/lambda_half/grp_i41_l2.pcr", {}, nullptr},
    {"grp_i41_c_l2", "tests/data/single_crystal/lambda_half/grp_i41_c_l2.pcr", {}, nullptr},
    {"grp_fdd2_l2", "tests/data/single_crystal/lambda_half/grp_fdd2_l2.pcr", {}, nullptr},
    {"grp_c2_l2", "tests/data/single_crystal/lambda_half/grp_c2_l2.pcr", {}, nullptr},
    {"grp_r3_l2", "tests/data/single_crystal/lambda_half/grp_r3_l2.pcr", {}, nullptr},
    {"k0_p61_l2", "tests/data/single_crystal/lambda_half/k0_p61_l2.pcr", {}, nullptr},
    {"k0_p61_mag_l2", "tests/data/single_crystal/lambda_half/k0_p61_mag_l2.pcr", {}, nullptr},
    {"k0_fdd2_l2", "tests/data/single_crystal/lambda_half/k0_fdd2_l2.pcr", {}, nullptr},
    {"twin_orth", "tests/data/single_crystal/twin_orth.pcr", {}, nullptr},
    {"twin_rev", "tests/data/single_crystal/twin_rev.pcr", {}, nullptr},
    {"gaas_anom", "tests/data/single_crystal/gaas_anom.pcr", {}, nullptr},
    {"nacl_eds", "tests/data/energy_dispersive/nacl_eds.pcr", {}, nullptr},
    {"pbso4_simulation",
     "tests/data/single_crystal/pbso4_simulation.pcr",
     {},
     copy_simulated_intensities},
    {"pbso4_joint", "tests/data/single_crystal/pbso4_joint.pcr", {"examples/pbso4x"}, nullptr},
    {"pbso4x_nacl_joint",
     "tests/data/single_crystal/pbso4x_nacl_joint.pcr",
     {"examples/pbso4x"},
     nullptr},
    {"corpex",
     "tests/data/corpex/pbso4n_corpex.pcr",
     {"examples/pbso4n"},
     nullptr,
     Original::Unreadable},
    {"mno_mic", "tests/data/curvista/mno_mic.pcr", {}, make_mno_pattern},
    {"platelet_files",
     "tests/data/microstructure/platelet_files.pcr",
     {"examples/pbso4x"},
     nullptr},
    {"tof", "tests/data/control_file/tof.pcr", {"examples/pbso4n"}, nullptr, Original::Stops},
    {"two_patterns",
     "tests/data/control_file/two_patterns.pcr",
     {"examples/pbso4n", "examples/pbso4x"},
     copy_xray_pattern,
     Original::Stops},
    // A pattern without peaks: the scale falls to nothing in the second cycle, and the zero
    // point, which then moves no point, makes the matrix singular in the third.
    {"setup_phase_xray", "tests/data/setup_phase/xray.pcr", {}, make_xray_pattern, Original::Stops},
    {"pbso4x_shifts", "tests/data/control_file/pbso4x_shifts.pcr", {"examples/pbso4x"}, nullptr},
    // The keywords in lower case, as the reader takes them: the comments go back where they
    // stood all the same.
    {"pbso4x_shifts_lower_case",
     "tests/data/control_file/pbso4x_shifts_lower_case.pcr",
     {"examples/pbso4x"},
     nullptr},
    // Pattern calculations: the pattern layout, and the one-pattern layout without a data file.
    {"pbso4n_calculation",
     "tests/data/control_file/pbso4n_calculation.pcr",
     {"examples/pbso4n"},
     nullptr},
    {"pbso4n_calculation_one", "tests/data/control_file/pbso4n_calculation_one.pcr", {}, nullptr},
    {"setup_neutron", "tests/data/setup/neutron.pcr", {}, nullptr},
    {"setup_xray", "tests/data/setup/xray.pcr", {}, make_xray_pattern, Original::Stops},
};

void copy_files(const fs::path &from, const fs::path &to) {
    for (const auto &e : fs::directory_iterator(from))
        if (e.is_regular_file())
            fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

// What a run reports of its fit: the agreement factors and Chi2 lines of the screen. Where the
// run saves its result is left out: the editor's save drops the file's Chi2 line, which the run
// compares its final Chi2 with before it replaces the file.
std::vector<std::string> fit_lines(const std::string &screen) {
    std::vector<std::string> out;
    for (const std::string &line : lkrn_test::lines_of(screen))
        if (line.find("Current parameters") == std::string::npos)
            for (const char *key : {"R-Factors:", "Rp:", "R-factor", "Chi2", "Normal end"})
                if (line.find(key) != std::string::npos) {
                    out.push_back(line);
                    break;
                }
    return out;
}

// The parameter numbers of the codewords replaced by their order of first use, the count
// dropped.
lkrn_test::Pcr_Snapshot numbered_in_order(lkrn_test::Pcr_Snapshot s) {
    std::map<int, int> order;
    for (float &c : s.codes) {
        const auto parts = lkrn_codewords::Split_Codeword(c);
        if (parts.n > 0)
            c = lkrn_codewords::Join_Codeword(
                order.emplace(parts.n, static_cast<int>(order.size()) + 1).first->second, parts.m);
    }
    for (std::size_t k = 0; k < s.ints.size(); ++k)
        if (s.int_names[k] == "Refined_Parameter_Count")
            s.ints[k] = 0;
    return s;
}

class Save_Round_Trip : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        lkrn_editor_model::Set_Editor_Limits();
        lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
    }
    void TearDown() override {
        lkrn_work_arrays::Deallocate_Work_Arrays();
        lkrn_engine_tables::Pattern_Limit = lkrn_engine_tables::Max_Patterns;
        lkrn_run_dimensions::Dimension_File_Folder =
            lkrn_run_dimensions::Dimension_Folder::Kestrand;
        lkrn_run_globals::Run_File_Names = {};
    }
    // The run's folder with the control file and the files it needs; the file's own folder
    // last, as a file of the folders beside may have its name.
    fs::path folder(const std::string &name) const {
        const Case &c = GetParam();
        const fs::path d = dir.path() / name;
        fs::create_directories(d);
        for (const char *b : c.beside)
            copy_files(Checkout / b, d);
        copy_files((Checkout / c.pcr).parent_path(), d);
        if (c.make_data) {
            const fs::path here = fs::current_path();
            fs::current_path(d);
            c.make_data();
            fs::current_path(here);
        }
        return d;
    }
    // As the editor opens a file: in its folder.
    static lkrn_test::Pcr_Snapshot load(const fs::path &file) {
        fs::current_path(file.parent_path());
        const auto out = es::Load_Control_File(file.stem().string());
        EXPECT_FALSE(out.open_error) << out.open_message;
        EXPECT_EQ(out.error_code, 0)
            << file << ": " << (out.messages.empty() ? "" : out.messages[0]);
        return without_unread_ranges(lkrn_test::take_snapshot());
    }
    // The one-pattern layout gives an integrated-intensity pattern a range, which the pattern
    // layout neither writes nor reads: the range, and the plot range that starts from it.
    static lkrn_test::Pcr_Snapshot without_unread_ranges(lkrn_test::Pcr_Snapshot s) {
        constexpr std::size_t First_Range_Field = 11;
        std::map<std::string, std::size_t> seen;
        for (std::size_t k = 0; k < s.reals.size(); ++k) {
            const std::string &name = s.real_names[k];
            if (name.rfind("pattern real(", 0) != 0)
                continue;
            const int p = std::stoi(name.substr(13));
            if (lkrn_run_globals::Integrated_Intensity_Pattern(p) &&
                seen[name]++ >= First_Range_Field)
                s.reals[k] = 0.0f;
        }
        return s;
    }
    lkrn_test::Scratch_Dir dir;
};

TEST_P(Save_Round_Trip, SavedFileLoadsAgainAndRefinesAsTheOriginal) {
    const Case &c = GetParam();
    const std::string code = fs::path(c.pcr).stem().string();
    const fs::path original = folder("original"), saved = folder("saved");
    if (c.original == Original::Unreadable) {
        fs::current_path(saved);
        EXPECT_NE(es::Load_Control_File(code).error_code, 0);
        EXPECT_EQ(lkrn_test::run_process(KSTR_PATH, {code}, original).status, 1);
        return;
    }
    const lkrn_test::Pcr_Snapshot read = load(saved / (code + ".pcr"));
    ASSERT_FALSE(HasFailure());
    const auto out = es::Save_Control_File(code + ".pcr");
    ASSERT_EQ(out.error_code, 0) << (out.messages.empty() ? "" : out.messages[0]);
    const lkrn_test::Pcr_Snapshot back = load(saved / (code + ".pcr"));
    const auto a = lkrn_test::run_process(KSTR_PATH, {code}, original);
    if (c.original == Original::Stops) {
        // Codes that leave holes are numbered without them: the same model but for the numbers.
        lkrn_test::expect_same_tables(numbered_in_order(read), numbered_in_order(back));
        EXPECT_EQ(a.status, 1) << a.out;
        return;
    }
    lkrn_test::expect_same_tables(read, back);
    const auto b = lkrn_test::run_process(KSTR_PATH, {code}, saved);
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(b.status, 0) << b.out;
    EXPECT_EQ(fit_lines(a.out), fit_lines(b.out));
    // The refined models as kstr wrote them back.
    const auto written = [&](const fs::path &d) {
        return fs::exists(d / (code + ".new")) ? d / (code + ".new") : d / (code + ".pcr");
    };
    lkrn_test::expect_same_tables(load(written(original)), load(written(saved)));
}

// The save keeps every comment the user wrote into the file, where kstr's write-back keeps it:
// notes above each section's heading and remarks after the values of the lines of numbers
// change nothing else of the saved text and are all there, in their order; a second save of
// the saved file gives it again.
TEST_P(Save_Round_Trip, SavedFileKeepsTheUsersComments) {
    const Case &c = GetParam();
    if (c.original == Original::Unreadable)
        return;
    const std::string code = fs::path(c.pcr).stem().string();
    const fs::path plain = folder("plain"), noted = folder("noted");
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(Checkout / c.pcr));
    const auto with = lkrn_pcr_notes::with_notes(lines);
    lkrn_test::write_file(noted / (code + ".pcr"), lkrn_pcr_notes::joined(with));
    const auto saved = [&](const fs::path &d) {
        load(d / (code + ".pcr"));
        const auto out = es::Save_Control_File(code + ".pcr");
        EXPECT_EQ(out.error_code, 0) << (out.messages.empty() ? "" : out.messages[0]);
        return lkrn_test::read_file(d / (code + ".pcr"));
    };
    const std::string bare = saved(plain), kept = saved(noted);
    const auto out = lkrn_pcr_notes::parted(lkrn_test::lines_of(kept));
    EXPECT_EQ(lkrn_pcr_notes::joined(out.bare),
              lkrn_pcr_notes::joined(lkrn_pcr_notes::parted(lkrn_test::lines_of(bare)).bare));
    EXPECT_EQ(out.notes, lkrn_pcr_notes::parted(with).notes);
    EXPECT_EQ(saved(noted), kept);
}

// A control file added to the tests or examples comes into the table.
TEST(Save_Round_Trip_Table, HoldsEveryControlFileOfTheTestsAndExamples) {
    std::vector<std::string> in_table, held;
    for (const Case &c : Cases)
        in_table.emplace_back(c.pcr);
    for (const char *top : {"tests/data", "examples"})
        for (const auto &e : fs::recursive_directory_iterator(Checkout / top))
            if (e.is_regular_file() && e.path().extension() == ".pcr")
                held.push_back(e.path().lexically_relative(Checkout).generic_string());
    std::sort(in_table.begin(), in_table.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, in_table);
}

INSTANTIATE_TEST_SUITE_P(Control_Files, Save_Round_Trip, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case> &i) { return i.param.name; });

} // namespace
