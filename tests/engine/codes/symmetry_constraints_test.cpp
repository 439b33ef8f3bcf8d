// The driver of the symmetry constraints on a model filled by hand: keywords
// of the phase-name and command lines, the opposite vectors, DLIM, SAME, the
// numbering order and the debug listing.
#include "engine/codes/symmetry_constraints.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_gen.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace sc = lkrn_symmetry_constraints;
namespace t = lkrn_engine_tables;
namespace cs = lkrn_crystallographic_symmetry;

namespace {

struct Atom_Spec {
    const char *label;
    const char *typ;
    std::array<float, 3> x;
    int nt = 0;
    float biso = 0.5f;
    std::array<float, 3> code{};
    float biso_code = 0.0f;
};

// One phase (phase 1) in one pattern with the given group, name line, atoms
// and command lines; cell a, b, c, alpha, beta, gamma with codewords 0.
void one_phase(const std::string &group, const std::string &name,
               const std::vector<Atom_Spec> &atoms, const std::vector<std::string> &commands = {},
               bool aut = true) {
    lkrn_test::install_capture_roles();
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    lkrn_work_arrays::Deallocate_Work_Arrays();
    lkrn_work_arrays::Allocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();
    t::Nph = 1;
    t::Aut = aut;
    t::Cry = 0;
    auto &h = t::Phase_Header[0];
    h.Name = name;
    h.Nat = static_cast<int>(atoms.size());
    h.Jbt = 0;
    auto &sym = t::Phase_Symmetry[0];
    cs::Set_SpaceGroup(group, sym.Space_Group);
    sym.Laue = 1;
    for (int k = 0; k < 6; ++k)
        t::Phase_Param_Table.code(1, 6 + k, 1) = 0.0f;
    lkrn_crystal_metrics::set_crystal_cell({8.48f, 5.398f, 6.958f}, {90, 90, 90},
                                           t::Phase_Cell_Type[0]);
    auto &cmd = t::Phase_Commands[0];
    cmd.Command_Lines = commands;
    cmd.Command_Count = static_cast<int>(commands.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const int a = static_cast<int>(i) + 1;
        const auto &s = atoms[i];
        t::Atom[i] = s.label;
        t::Typ[i] = s.typ;
        t::N_t[i] = s.nt;
        for (int k = 0; k < 3; ++k) {
            t::Atom_Param_Table.value(a, 1 + k) = s.x[static_cast<std::size_t>(k)];
            t::Atom_Param_Table.code(a, 1 + k) = s.code[static_cast<std::size_t>(k)];
        }
        t::Atom_Param_Table.value(a, 4) = s.biso;
        t::Atom_Param_Table.code(a, 4) = s.biso_code;
    }
}

float code(int a, int s) {
    return t::Atom_Param_Table.code(a, s);
}
float value(int a, int s) {
    return t::Atom_Param_Table.value(a, s);
}
std::array<float, 3> xyz_codes(int a) {
    return {code(a, 1), code(a, 2), code(a, 3)};
}

} // namespace

// The keywords of the phase-name line.
TEST(Symmetry_Constraints, NameLineKeywords) {
    struct Case {
        const char *name;
        std::array<float, 3> start;
        std::array<float, 3> want_xyz;
        float want_biso;
        float start_cell_a;
        float want_cell_a;
    };
    const Case cases[] = {
        // Multipliers 0.5 (xyz) and 1.0 (b, whose text goes on with FIX); cell fixed.
        // Numbers: the cell's 1 is in use; Biso first (VARY b), then x, y, z.
        {"PbSO4 VARY xyz 0.5 b FIX cell", {0, 0, 0}, {30.5f, 40.5f, 50.5f}, 21.0f, 11.0f, 0.0f},
        // FIX first: the FIX region runs to the end, the VARY region is empty.
        {"PbSO4 FIX xyz VARY b", {11, 21, 31}, {0, 0, 0}, 0.0f, 0.0f, 0.0f},
        // VARY cell: a gets a number of its own with multiplier 1.
        {"PbSO4 VARY cell", {0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f, 11.0f},
    };
    for (const auto &c : cases) {
        Atom_Spec at{"Pb", "PB", {0.1f, 0.2f, 0.3f}};
        at.code = c.start;
        one_phase("P 1", c.name, {at});
        if (c.start[0] == 11)
            t::Atom_Param_Table.code(1, 4) = 41.0f;
        t::Phase_Param_Table.code(1, 6, 1) = c.start_cell_a;
        sc::Symmetry_Constraints();
        EXPECT_EQ(xyz_codes(1), c.want_xyz) << c.name;
        EXPECT_FLOAT_EQ(code(1, 4), c.want_biso) << c.name;
        EXPECT_FLOAT_EQ(t::Phase_Param_Table.code(1, 6, 1), c.want_cell_a) << c.name;
        EXPECT_EQ(lkrn_math_general::epsg, 1.0E-5f);
    }
}

// Without automatic codes only DLIM of the name line and the opposite vectors act.
TEST(Symmetry_Constraints, OppositeVectorsAndDlim) {
    for (const bool aut : {false, true}) {
        Atom_Spec at{"Fe", "FE", {0.1f, 0.2f, 0.3f}};
        one_phase("P 1", "Fe DLIM 1 0.8 VARY xyz", {at}, {}, aut);
        auto &h = t::Phase_Header[0];
        h.Nvk = 2;
        h.Nvk_Mark = 'Y';
        auto &kv = t::Kvec_Param_Table;
        kv.value(1, 1, 1) = 0.5f;
        kv.code(1, 1, 1) = 0.5f;
        kv.value(1, 2, 3) = 0.25f;
        sc::Symmetry_Constraints();
        EXPECT_EQ(h.Nvk, 4);
        EXPECT_EQ(kv.value(1, 3, 1), -0.5f);
        EXPECT_EQ(kv.value(1, 4, 3), -0.25f);
        // With Aut the vector takes number 1, the atom's x, y, z 2, 3, 4.
        EXPECT_FLOAT_EQ(kv.code(1, 1, 1), aut ? 10.5f : 0.5f);
        EXPECT_FLOAT_EQ(kv.code(1, 3, 1), aut ? -10.5f : -0.5f);
        EXPECT_EQ(xyz_codes(1),
                  aut ? (std::array<float, 3>{21, 31, 41}) : (std::array<float, 3>{0, 0, 0}));
        EXPECT_FLOAT_EQ(sc::Dlim[0][0], 0.8f);
        ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
        EXPECT_EQ(lkrn_test::Captured_Messages[0], " Values of n_pat and dlim:   1   0.800");
    }
}

TEST(Symmetry_Constraints, DlimFailures) {
    // Unreadable, and a pattern outside the run: the warning, the table unchanged.
    one_phase("P 1", "X", {}, {"DLIM x 0.5", "  DLIM 3 0.5"});
    sc::Symmetry_Constraints();
    const std::vector<std::string> want = {
        " Values of n_pat and dlim:   0   0.000", " => W A R N I N G: Dlim not applied!",
        " Values of n_pat and dlim:   3   0.500", " => W A R N I N G: Dlim not applied!"};
    EXPECT_EQ(lkrn_test::Captured_Messages, want);
    EXPECT_EQ(sc::Dlim[0][0], 0.0f);
    EXPECT_EQ(sc::Dlim[2][0], 0.0f);
}

// Two atoms on one site with one thermal type: the second copies the first.
TEST(Symmetry_Constraints, MixedSiteCopiesTheFirstAtom) {
    one_phase("P m -3 m", "FeCo VARY xyz b",
              {{"Fe", "FE", {0.2f, 0.2f, 0.2f}}, {"Co", "CO", {0.2f, 0.2f, 0.2f}}});
    sc::Symmetry_Constraints();
    EXPECT_EQ(xyz_codes(1), (std::array<float, 3>{21, 21, 21}));
    EXPECT_EQ(xyz_codes(2), xyz_codes(1));
    EXPECT_FLOAT_EQ(code(1, 4), 11.0f);
    EXPECT_FLOAT_EQ(code(2, 4), 11.0f);
    // The second atom's own VARY b number (5) is used up.
    EXPECT_EQ(lkrn_codewords::Maximum_Lcode, 5);
}

// SAME pairs: numbers by pair, a negative value sets Biso once; only the
// signs of value words are blanked in the stored line.
TEST(Symmetry_Constraints, SamePairs) {
    one_phase(
        "P 1", "X",
        {{"Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0, 0.7f}, {"O1", "O-2", {0.3f, 0.2f, 0.1f}, 0, 0.9f}},
        {"SAME      Fe -0.4 O-2 0.6"});
    sc::Symmetry_Constraints();
    EXPECT_FLOAT_EQ(value(1, 4), 0.4f);
    EXPECT_FLOAT_EQ(code(1, 4), 11.0f);
    EXPECT_FLOAT_EQ(value(2, 4), 0.9f);
    EXPECT_FLOAT_EQ(code(2, 4), 21.0f);
    EXPECT_EQ(t::Phase_Commands[0].Command_Lines[0], "SAME      Fe  0.4 O-2 0.6");
    EXPECT_EQ(lkrn_codewords::Maximum_Lcode, 2);
}

// Label lists, FIX_ species and the limits of the lists.
TEST(Symmetry_Constraints, LabelsSpeciesAndLimits) {
    // Lines are 132 characters: 60 labels take three lines.
    std::vector<std::string> lines = {"VARY xyz_Oxygen y_S1 x_Pb1", "FIX_   PB",
                                      "FIX b_S1 xyz_Oxyge"};
    for (int l = 0; l < 3; ++l) {
        std::string many = "VARY";
        for (int i = 0; i < 20; ++i)
            many += " b_L" + std::to_string(10 + 20 * l + i);
        lines.push_back(many);
    }
    one_phase("P 1", "X",
              {{"Oxygen", "O", {0.1f, 0.2f, 0.3f}},
               {"Oxyge", "O", {0.3f, 0.2f, 0.1f}},
               {"Pb1", "PB", {0.4f, 0.2f, 0.1f}, 0, 0.5f, {11, 21, 31}, 41},
               {"S1", "S", {0.4f, 0.3f, 0.1f}}},
              lines);
    t::Atom_Param_Table.code(4, 4) = 51.0f;
    sc::Symmetry_Constraints();
    // A label of six characters matches whole; "Pb1" asks for no B of all atoms.
    EXPECT_EQ(xyz_codes(1), (std::array<float, 3>{61, 71, 81}));
    EXPECT_FLOAT_EQ(code(1, 4), 0.0f);
    EXPECT_EQ(xyz_codes(2), (std::array<float, 3>{0, 0, 0}));
    // FIX_ on the species: everything of Pb1 fixed.
    EXPECT_EQ(xyz_codes(3), (std::array<float, 3>{0, 0, 0}));
    EXPECT_FLOAT_EQ(code(3, 4), 0.0f);
    // S1: y from its label, B fixed by FIX b_.
    EXPECT_EQ(xyz_codes(4), (std::array<float, 3>{0, 91, 0}));
    EXPECT_FLOAT_EQ(code(4, 4), 0.0f);
    const std::vector<std::string> want = {
        " => W A R N I N G: phase 1: more than 48 labels after VARY b_, the first 48 are kept"};
    EXPECT_EQ(lkrn_test::Captured_Messages, want);
}

// PbSO4 in Pnma, VARY xyz b, Pb anisotropic from its Biso: the mirror sites
// lose y, Pb keeps four betas (cctbx: 4 free on 4c), O3 three coordinates.
TEST(Symmetry_Constraints, LeadSulphateInPnma) {
    one_phase("P n m a", "PbSO4 VARY xyz b",
              {{"Pb", "PB", {0.1882f, 0.25f, 0.167f}, -2, 1.2f, {}, 0.0f},
               {"S", "S", {0.063f, 0.25f, 0.686f}},
               {"O1", "O", {-0.095f, 0.25f, 0.6f}},
               {"O2", "O", {0.181f, 0.25f, 0.543f}},
               {"O3", "O", {0.085f, 0.026f, 0.806f}}});
    t::Phase_Symmetry[0].Laue = 3;
    t::Phase_Param_Table.code(1, 6, 1) = 1.0f;
    sc::Symmetry_Constraints();
    EXPECT_EQ(t::N_t[0], 2);
    EXPECT_FLOAT_EQ(code(1, 4), 0.0f);
    // Cell a takes number 1; Pb's six betas 2..7, then its x, y, z 8, 9, 10.
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.code(1, 6, 1), 11.0f);
    const std::array<float, 6> want_b = {21, 31, 41, 0, 61, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(code(1, 13 + i), want_b[static_cast<std::size_t>(i)]) << i;
    EXPECT_FLOAT_EQ(value(1, 16), 0.0f);
    EXPECT_NEAR(value(1, 13), 1.2f / 4.0f / (8.48f * 8.48f), 1e-7);
    EXPECT_EQ(xyz_codes(1), (std::array<float, 3>{81, 0, 101}));
    for (int a = 2; a <= 4; ++a)
        EXPECT_FLOAT_EQ(code(a, 2), 0.0f) << a;
    int free = 0;
    for (float c : xyz_codes(5))
        free += c != 0.0f;
    EXPECT_EQ(free, 3);
    EXPECT_EQ(lkrn_math_general::epsg, 1.0E-5f);
}

// Moments of an Isy 2 phase follow the magnetic operators' own stabiliser.
TEST(Symmetry_Constraints, MomentsFromThePhaseMagneticSymmetry) {
    one_phase("P 1", "NiO VARY mxmymz", {{"Ni", "NI", {0, 0, 0}, 1}});
    auto &h = t::Phase_Header[0];
    h.Jbt = 10;
    h.Isy = 2;
    auto &m = sc::Phase_Magnetic_Symmetry[0];
    lkrn_magnetic_symmetry::Init_Magnetic_Symmetry_K(m);
    m.SymOp.clear();
    m.MSymOp.clear();
    // Identity, and the operator -x, -y, -z whose moment matrix swaps x and y.
    cs::Symmetry_Operator_Type e, inv;
    e.Rot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    inv.Rot = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
    lkrn_magnetic_symmetry::Magnetic_Rotation_Type me, mi;
    me.Rot = e.Rot;
    mi.Rot = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    m.SymOp = {e, inv};
    m.MSymOp = {{me}, {mi}};
    m.Multip = 2;
    t::Atom_Param_Table.value(1, 6) = 1.0f;
    t::Atom_Param_Table.value(1, 7) = 3.0f;
    sc::Symmetry_Constraints();
    EXPECT_FLOAT_EQ(code(1, 6), 11.0f);
    EXPECT_FLOAT_EQ(code(1, 7), 11.0f);
    EXPECT_FLOAT_EQ(code(1, 8), 31.0f);
    EXPECT_FLOAT_EQ(value(1, 7), 1.0f);
}

TEST(Symmetry_Constraints, TooManyOppositeVectorsAreRefused) {
    one_phase("P 1", "X", {});
    t::Phase_Header[0].Nvk = 193;
    t::Phase_Header[0].Nvk_Mark = 'Y';
    sc::Symmetry_Constraints();
    EXPECT_TRUE(sc::ERR_SymCtr);
    EXPECT_EQ(sc::ERR_SymCtr_Mess,
              " => Phase 1: 193 propagation vectors and their opposites exceed 384");
    EXPECT_EQ(t::Phase_Header[0].Nvk, 193);
    EXPECT_EQ(lkrn_math_general::epsg, 1.0E-5f);
}

TEST(Symmetry_Constraints, DebugListingHeader) {
    lkrn_test::Scratch_Dir dir;
    one_phase("P 1", "X VARY xyz", {{"C", "C", {0.1f, 0.2f, 0.3f}}});
    lkrn_run_globals::Run_File_Names[0] = "run";
    sc::Symmetry_Constraints(true);
    std::ifstream in("run_debug.inf");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_GE(lines.size(), 9u);
    const std::string dashes = "    " + std::string(65, '-');
    EXPECT_EQ(lines[0], dashes);
    EXPECT_EQ(lines[1], "    Debug symmetry constraints on PCR-file: run.pcr");
    EXPECT_EQ(lines[2], dashes);
    EXPECT_EQ(lines[5], "    Space Group        of phase:    1    P 1");
    EXPECT_EQ(lines[6], "    Space Group number of phase:    1 ->   1");
    EXPECT_EQ(lines[8], "    Maximum_Lcode before CELL_const:    0");
    EXPECT_EQ(lines[9], "    Multiplier for    xyz:   1.0000");
}

// New numbers go to the vectors, the SAME pairs, the cell pattern by pattern,
// then the atoms.
TEST(Symmetry_Constraints, NumberingOrder) {
    one_phase("P 1", "X VARY xyz", {{"Fe1", "Fe", {0.1f, 0.2f, 0.3f}}},
              {"SAME      Fe -0.4 O 0.6"});
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    for (int s = 6; s <= 11; ++s)
        t::Phase_Param_Table.code(1, s, 2) = 0.0f;
    t::Phase_Param_Table.code(1, 6, 1) = 1.0f;
    t::Phase_Param_Table.code(1, 6, 2) = 1.0f;
    auto &h = t::Phase_Header[0];
    h.Nvk = 1;
    h.Nvk_Mark = 'Y';
    t::Kvec_Param_Table.code(1, 1, 1) = 0.5f;
    sc::Symmetry_Constraints();
    EXPECT_FLOAT_EQ(t::Kvec_Param_Table.code(1, 1, 1), 10.5f);
    EXPECT_FLOAT_EQ(t::Kvec_Param_Table.code(1, 2, 1), -10.5f);
    EXPECT_FLOAT_EQ(code(1, 4), 21.0f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.code(1, 6, 1), 41.0f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.code(1, 6, 2), 51.0f);
    EXPECT_EQ(xyz_codes(1), (std::array<float, 3>{61, 71, 81}));
    EXPECT_EQ(lkrn_codewords::Maximum_Lcode, 8);
}
