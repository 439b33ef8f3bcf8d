// The symmetry-mode positions: the listing heading, the single-mode viewer
// files with and without arrows, the irrep files with their global
// amplitudes, the final positions in the atom table and the structure file
// read back by the library's reader.
#include "engine/export/mode_positions.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/structure_files/structure_files.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace mp = lkrn_mode_positions;
using lkrn_export_test::add_phase;
using Lines = std::vector<std::string>;

// A file that can't be opened gives an empty list, which the size assertions of the first test
// report before any line is indexed.
Lines mode_file_lines(const std::string &name) {
    std::ifstream in(name);
    Lines l;
    for (std::string s; std::getline(in, s);)
        l.push_back(s);
    return l;
}
// A unit without text gives an empty list. The newline at the end adds no empty last line:
// "a\nb\n" gives "a" and "b", because the start position then equals the text size.
Lines unit_lines(int u) {
    Lines l;
    std::string text = lkrn_runtime::unit_text(u).value_or("");
    std::size_t a = 0;
    while (a < text.size()) {
        std::size_t b = text.find('\n', a);
        l.push_back(text.substr(a, b - a));
        a = b + 1;
    }
    return l;
}

// Builds one phase in the engine's global tables: two atoms in a cubic cell and ten modes, of
// which three have amplitudes and vector records. Each test changes a few of these entries before
// calling the writer.
class ModePositions : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_export_test::clear_tables();
        lkrn_run_globals::Run_File_Names[0] = "run";
        add_phase(
            1, "Perovskite", "P 1", {5, 5, 5}, {90, 90, 90}, "",
            {{"Ti1", "TI", 0, 0, 0, "# COLOR RED BOND Ti1 O1 0 2.5"}, {"O1", "O", 0.5f, 0, 0, ""}},
            6);
        for (int a = 1; a <= 2; ++a) {
            t::Atom_Param_Table.value(a, 4) = 0.5f;
            t::Atom_Param_Table.value(a, 5) = 1.0f;
        }
        t::Phase_Header[0].Jdi = 4;
        t::Phase_Header[0].Max_dst = 3.0f;
        t::Phase_Header[0].Max_Angle = 2.5f;
        t::Phase_Header[0].Tolerance = 20.0f;
        // Ten modes bring in a two-digit mode number, which shows in the file names.
        const int M = 10;
        t::N_Amplitudes[0] = M;
        t::Amplitude_Names[0].assign(M, "");
        t::Mode_Selection[0].assign(M, -1);
        for (int k = 1; k <= M; ++k) {
            t::Amplitude_Names[0][static_cast<std::size_t>(k - 1)] = "A" + std::to_string(k);
            // The amplitude of mode k is phase parameter 97 + k, so mode 1 is at 98 and mode 10 at
            // 107. A parameter number and code of 0 mark it as fixed.
            t::Phase_Param_Table.value(1, 97 + k, 1) = 0.0f;
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 97 + k, 1)] = 0;
            t::Phase_Param_Table.code(1, 97 + k, 1) = 0.0f;
        }
        t::Phase_Param_Table.value(1, 98, 1) = 2.0f;
        t::Phase_Param_Table.value(1, 99, 1) = 1.0f;
        t::Phase_Param_Table.value(1, 107, 1) = 3.0f;
        // The flags are indexed from 0 by mode number less one, so slot 8 is mode 9. That mode has
        // zero amplitude and no vector record, yet its file is expected: the flag decides.
        t::Mode_Selection[0][0] = 0;
        t::Mode_Selection[0][1] = 1;
        t::Mode_Selection[0][8] = 0;
        t::Mode_Selection[0][9] = 0;
        auto &tab = t::Mode_Vector_Table;
        // The row count is kept apart from the record vector, so adding a record also means
        // raising rows and N_vector_modes.
        tab.rows = 3;
        tab.phases = 1;
        // Each record holds the mode number, atom label, irrep name, a factor and the three
        // displacement components. An atom moves by amplitude times factor times component, summed
        // over the modes that name it.
        tab.records = {{1, "Ti1", "GM1", 1.0f, 0, 0, 0.01f},
                       {2, "O1", "GM2", 0.5f, 0.02f, 0, 0},
                       {10, "Ti1", "GM1", 1.0f, 0.01f, 0, 0}};
        t::N_vector_modes[0] = 3;
        // Both units must be open before the writer runs, since the tests read the listing back
        // from unit 7 and the irrep summary from unit 8.
        lkrn_runtime::open_text_unit(7);
        lkrn_runtime::open_text_unit(8);
    }
    // These tables and units are global and outlive the fixture, so they are emptied here to keep
    // one test's modes out of the next.
    void TearDown() override {
        lkrn_runtime::close_unit(7);
        lkrn_runtime::close_unit(8);
        t::Mode_Vector_Table = {};
        t::N_vector_modes[0] = t::N_Amplitudes[0] = 0;
        lkrn_work_arrays::Work_Arrays.SVALX.release();
    }
};

TEST_F(ModePositions, SingleModesFinalPositionsAndStructureFile) {
    // The output names are relative, so the directory object is created before the writer runs and
    // lives until the files have been read back.
    lkrn_test::Scratch_Dir dir;
    mp::Write_Mode_Positions(1, 2);
    const Lines out = unit_lines(7);
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[1], "   " + std::string(71, '='));
    EXPECT_EQ(out[2], "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE:   1");
    // Modes with a negative flag are listed without a file.
    for (int D = 1; D <= 10; ++D)
        EXPECT_EQ(std::filesystem::exists("run_1_mode_" + std::to_string(D) + ".kst"),
                  D == 1 || D == 2 || D == 9 || D == 10)
            << D;
    // Flag 0: displaced atoms, no arrows.
    const Lines m1 = mode_file_lines("run_1_mode_1.kst");
    // Title, space group, cell, box, two atoms and one bond make seven lines.
    ASSERT_EQ(m1.size(), 7u);
    EXPECT_EQ(m1[0], "!Title: Structure corresponding to the single mode #  1 with amplitude A1 :"
                     "   2.00000");
    EXPECT_EQ(m1[1], lkrn_text::fit("SPACEG P 1", 80));
    EXPECT_EQ(m1[2], lkrn_text::fit("CELL     5.00000    5.00000    5.00000    90.0000    90.0000"
                                    "    90.0000",
                                    80));
    EXPECT_EQ(m1[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
    EXPECT_EQ(m1[4].substr(0, 16), "Atom Ti1    TI  ");
    EXPECT_NE(m1[4].find("0.02"), std::string::npos);
    // The atom's comment text supplies both the colour and the bond: COLOR RED becomes the four
    // numbers in these last 27 characters, and the BOND part becomes a line of its own.
    EXPECT_EQ(m1[4].substr(m1[4].size() - 27), " COLOR  1.00 0.00 0.00 1.00");
    EXPECT_EQ(m1[6], lkrn_text::fit("BOND Ti1 O1 0 2.5", 68));
    // Flag 1: reference atoms and the arrow block of the displacement.
    const Lines m2 = mode_file_lines("run_1_mode_2.kst");
    // The same seven structure lines come first, then nine lines of arrow block. Mode 2 moves only
    // O1, so the block has a single MATOM and SKP pair.
    ASSERT_EQ(m2.size(), 7u + 9u);
    EXPECT_EQ(m2[7], "arrow_disp");
    EXPECT_EQ(m2[10], "K   0.0   0.0   0.0");
    EXPECT_EQ(m2[11], lkrn_text::fit("SYMM x,y,z", 80));
    EXPECT_EQ(m2[12], lkrn_text::fit("MSYM u,v,w, 0.0", 80));
    EXPECT_EQ(m2[13], "MATOM O1     O      0.50000   0.00000   0.00000   Scale   2.4000");
    EXPECT_EQ(m2[14], "SKP    1   1     0.50000   0.00000   0.00000  0.00000  0.00000  0.00000"
                      "    0.00000");
    EXPECT_EQ(m2.back(), "}");
    // The atom table holds the final positions.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 1), 0.03f);
    // Ti1 collects two modes: x from mode 10 is 3 x 0.01 = 0.03, z from mode 1 is 2 x 0.01 = 0.02.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 3), 0.02f);
    // Here the factor counts too: 0.5 + 1 x 0.5 x 0.02 = 0.51.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(2, 1), 0.51f);
    // The structure file: Jdi 4 writes no DISTANCE and RESTRAINTS lines, and
    // the library's reader takes the final positions back.
    const Lines lkf = mode_file_lines("run_1.lkf");
    ASSERT_GE(lkf.size(), 4u);
    EXPECT_EQ(lkf[1], "Title  LKF-file generated from Kestrand for phase: Perovskite");
    for (const auto &l : lkf)
        EXPECT_EQ(l.find("DISTANCE"), std::string::npos);
    EXPECT_EQ(lkf.back(), "TOL   20.0000");
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type spg;
    lkrn_atoms::Atom_List_Type atoms;
    lkrn_structure_files::Read_Structure_File("run_1.lkf", cell, spg, atoms, "LKF");
    // The reader reports failure through a global flag, so it is checked before the atom list is
    // used.
    ASSERT_FALSE(lkrn_structure_files::ERR_Form) << lkrn_structure_files::ERR_Form_Mess;
    ASSERT_EQ(atoms.Natoms, 2);
    // The values have passed through decimal text, hence an absolute tolerance instead of float
    // equality.
    EXPECT_NEAR(atoms.Atom[0].X[0], 0.03f, 1e-5f);
    EXPECT_NEAR(atoms.Atom[0].X[2], 0.02f, 1e-5f);
    EXPECT_NEAR(atoms.Atom[1].X[0], 0.51f, 1e-5f);
    EXPECT_NEAR(cell.cell[0], 5.0f, 1e-5f);
    EXPECT_EQ(atoms.Atom[0].Label, "Ti1");
}

TEST_F(ModePositions, IrrepsCountEachModeOnceWithItsOwnAmplitude) {
    lkrn_test::Scratch_Dir dir;
    // A 2 in the first slot switches the phase to irrep files: GM2 gets one although the flag of
    // its only mode is 1, and mode 1 loses its single-mode file.
    t::Mode_Selection[0][0] = 2;
    // Mode 1 refined (parameter 5, su 0.1); mode 10 fixed counts with su 0.
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 98, 1)] = 5;
    auto &w = lkrn_work_arrays::Work_Arrays;
    w.SVALX.allocate({10, 1, 1});
    w.SVALX.fill(0.0f);
    // Parameter number 5 set above leads to slot 5, so the uncertainty is stored there in both
    // SVALX and Param_Sigma.
    w.SVALX(5) = 0.1f;
    t::Phase_Param_Table.code(1, 98, 1) = 1.0f;
    lkrn_results_state::Param_Sigma.assign(10, 0.0f);
    lkrn_results_state::Param_Sigma[5] = 0.1f;
    // A second record of mode 1 in the same irrep counts once.
    t::Mode_Vector_Table.records.push_back({1, "O1", "GM1", 1.0f, 0, 0.01f, 0});
    t::Mode_Vector_Table.rows = 4;
    t::N_vector_modes[0] = 4;
    mp::Write_Mode_Positions(1, 2);
    EXPECT_TRUE(std::filesystem::exists("run_1_Irrep_GM1.kst"));
    EXPECT_TRUE(std::filesystem::exists("run_1_Irrep_GM2.kst"));
    EXPECT_FALSE(std::filesystem::exists("run_1_mode_1.kst"));
    std::string g1, g2;
    // GM1 joins modes 1 and 10: sqrt(2² + 3²) = sqrt(13), about 3.606. Only mode 1 has an
    // uncertainty, so su = 2 x 0.1 / sqrt(13), about 0.055. Counting mode 1 twice would give
    // sqrt(17).
    lkrn_string_utilities::setnum_std(std::sqrt(13.0f), 0.2f / std::sqrt(13.0f), g1);
    // GM2 has only mode 2, so its amplitude is 1; the record's factor 0.5 does not enter.
    lkrn_string_utilities::setnum_std(1.0f, 0.0f, g2);
    const Lines sum = unit_lines(8);
    EXPECT_NE(std::find(sum.begin(), sum.end(),
                        "   => Global Amplitude of Representation GM1          : " +
                            std::string(lkrn_text::trim_right(g1))),
              sum.end());
    EXPECT_NE(std::find(sum.begin(), sum.end(),
                        "   => Global Amplitude of Representation GM2          : " +
                            std::string(lkrn_text::trim_right(g2))),
              sum.end());
    // F = 2: reference atoms and the arrow block.
    const Lines k = mode_file_lines("run_1_Irrep_GM1.kst");
    EXPECT_EQ(k[0], "!Title: Structure corresponding to the single Irreducible representation:GM1");
    EXPECT_EQ(k[7], "arrow_disp");
}

// The translation is dropped with its sign and x, y, z become u, v, w, so "x-1/4" gives plain "u".
// Rows that mix axes keep their order and signs: "-x+y" gives "-u+v".
TEST(ModeMsymLine, RotationPartInUvw) {
    struct Case {
        std::string op, msym;
    };
    const Case cases[] = {
        {"-x+1/2,y,z+1/2", "MSYM -u,v,w, 0.0"}, {"x,-y+1/2,-z", "MSYM u,-v,-w, 0.0"},
        {"x-1/4,y,z", "MSYM u,v,w, 0.0"},       {"-x+y,-x,z+1/3", "MSYM -u+v,-u,w, 0.0"},
        {"x,y,-z-1/4", "MSYM u,v,-w, 0.0"},     {"y,x-y,-z", "MSYM v,u-v,-w, 0.0"},
    };
    for (const auto &c : cases) {
        lkrn_crystallographic_symmetry::Rot3 r{};
        lkrn_crystallographic_symmetry::read_xsym(c.op, 1, r);
        EXPECT_EQ(mp::Mode_Msym_Line(r), c.msym) << c.op;
    }
}

} // namespace
