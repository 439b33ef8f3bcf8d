// The atom extension lines, the site information of the symmetry file, the
// symmetry-mode listing and the atom tables of crystal-and-magnetic, modulated
// and rigid-body phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/phase_steps.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace cs = lkrn_crystallographic_symmetry;
namespace sp = lkrn_setup_phases;

// One input row for phase(). It holds only what the tests vary; phase() itself supplies B,
// occupancy and the other slots. nt goes into N_t, which selects the extension lines printed under
// the atom's row, and 0 is the default for a plain atom.
struct Table_Atom_Line {
    std::string label, typ;
    float x, y, z;
    int nt = 0;
};

// Empty lines are kept as empty strings, so blocks that contain blank lines can be compared
// exactly. A newline at the end of the text adds no extra entry, and a last line without a newline
// still counts.
std::vector<std::string> table_lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// The lines from the first one equal to from, count of them.
std::vector<std::string> table_block(const std::vector<std::string> &v, const std::string &from,
                                     std::size_t count) {
    // The whole line must match, leading and trailing blanks included, and the first match wins. A
    // block that runs past the end is cut short and a missing first line gives an empty vector, so
    // a comparison with the expected block then fails on size instead of reading out of range.
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == from)
            return {v.begin() + static_cast<std::ptrdiff_t>(i),
                    v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), i + count))};
    return {};
}

// Searching backwards from position 0 can only match at the start of the line, so text further
// along is not counted. Each comparison adds 0 or 1.
int count_prefix(const std::vector<std::string> &v, const std::string &p) {
    int n = 0;
    for (const auto &l : v)
        n += l.rfind(p, 0) == 0;
    return n;
}

// Each test fills the tables of phase 1 with phase(), adjusts single entries, runs
// Phase_Data_Block(1) and then reads the text back from unit 7 (the listing) or unit 3 (the
// symmetry file). The tables are globals, so whatever a test changes beyond Sym it has to put back
// itself.
class Atom_Tables : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(400, 200, 1);
        lkrn_run_state::Reset_Run_State();
        lkrn_scattering_tables::Set_Chem_Info();
        lkrn_test::install_capture_roles();
        t::Nph = 1;
        t::Sym = 0;
    }
    // Unit 3 is closed here for every test, although only the site-information test opens it. The
    // rigid-body test also calls this by hand between its two runs.
    void TearDown() override {
        t::Sym = 0;
        lkrn_runtime::close_unit(3);
        lkrn_test::end_small_run();
    }
    // Writes phase 1 and one row per atom. All refinement codes are zeroed and all slots
    // overwritten, so a test must set its own codes and special values after this call, not
    // before.
    static void phase(std::string_view symbol, std::array<float, 6> cell,
                      const std::vector<Table_Atom_Line> &atoms, int jbt = 0) {
        auto &h = t::Phase_Header[0];
        h.Name = "Test phase";
        h.Nat = static_cast<int>(atoms.size());
        h.Jbt = jbt;
        auto &s = t::Phase_Symmetry[0];
        s.Spg_Symbol = std::string(symbol);
        cs::Set_SpaceGroup(symbol, s.Space_Group);
        // A test may call phase() several times; without clearing, the operators of the earlier
        // group would stay in front of the new ones.
        s.Rot_Index.clear();
        s.Translation.clear();
        const auto &g = s.Space_Group;
        // Only the reduced operators are stored, and the second bound keeps the index inside SymOp
        // should the count exceed the list.
        for (int i = 0; i < g.Num_Reduced_Ops && i < static_cast<int>(g.SymOp.size()); ++i) {
            const auto &op = g.SymOp[static_cast<std::size_t>(i)];
            // The rotation is looked up in entries 25 to 36 for a hexagonal group and in 1 to 24
            // otherwise, so the flag decides which numbering the index belongs to.
            s.Rot_Index.push_back(g.Hexagonal ? cs::searchop(op.Rot, 25, 36)
                                              : cs::searchop(op.Rot, 1, 24));
            s.Translation.push_back(op.Tr);
        }
        // This is the full multiplicity of the group, so it can be larger than the number of
        // entries just put in Rot_Index and Translation.
        s.Nsym = g.Multiplicity;
        t::Phase_Cell[0][0] = cell;
        lkrn_crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]},
                                               {cell[3], cell[4], cell[5]}, t::Phase_Cell_Type[0]);
        t::Cell_Constraint_Flag[0] = true;
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            t::Atom[i] = atoms[i].label;
            t::Typ[i] = atoms[i].typ;
            t::N_t[i] = atoms[i].nt;
            auto &a = t::Atom_Param_Table;
            for (int s2 = 1; s2 <= t::Atom_Slots; ++s2) {
                // Each slot gets a value that names it: slot 13 holds 0.13, slot 26 holds 0.26. A
                // printed number therefore shows which slot it was read from. Slots 1 to 5 are
                // replaced below.
                a.value(k, s2) = 0.01f * static_cast<float>(s2);
                a.code(k, s2) = 0.0f;
            }
            a.value(k, 1) = atoms[i].x;
            a.value(k, 2) = atoms[i].y;
            a.value(k, 3) = atoms[i].z;
            a.value(k, 4) = 0.5f;
            a.value(k, 5) = 1.0f;
        }
    }
    static std::vector<std::string> listing() { return table_lines(lkrn_test::unit_contents(7)); }
    static void open_symmetry_file() { lkrn_runtime::open_text_unit(3); }
};

} // namespace

TEST_F(Atom_Tables, ExtensionLinesByThermalType) {
    phase("P 1", {5, 6, 7, 90, 95, 90},
          {{"Fe1", "FE", 0.1f, 0.2f, 0.3f, -2},
           {"Fe2", "FE", 0.3f, 0.2f, 0.1f, 4},
           {"S1", "SASH", 0.4f, 0.1f, 0.2f, 4}});
    // The name is stored with a trailing blank while the atom's type is SASH. The two index
    // triples give (0,1) and (2,1) in the listing, and the nine numbers are the identity matrix
    // printed row by row.
    t::Sash_Shape_Table = {{"klj ", 2, {{{0, 1, 0}, {2, 1, 0}}}, {1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    t::Sash_Count = 1;
    sp::Phase_Data_Block(1);
    const auto v = listing();
    const std::vector<std::string> betas = {
        "                 Betas:    0.13000   0.14000   0.15000   0.16000   0.17000   0.18000",
        "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000"};
    // The betas come from slots 13 to 18, hence 0.13 to 0.18, and the codes are the zeros written
    // by phase().
    EXPECT_EQ(table_block(v, betas[0], 2), betas);
    // A plain element: two form-factor pairs, no harmonics.
    EXPECT_EQ(count_prefix(v, "                 Formf: "), 4);
    // Two atoms have thermal type 4. The four lines split into two that start at slot 19 and two
    // that start seven slots later, at slot 26.
    EXPECT_EQ(count_prefix(v, "                 Formf:    0.19000   0.20000"), 2);
    EXPECT_EQ(count_prefix(v, "                 Formf:    0.26000   0.27000"), 2);
    // "klj " is the kind "klj".
    const std::vector<std::string> sash = {
        "  Symmetry Adapted Spherical Harmonics: klj    Number of coefficients:   2",
        "  Transformation matrix to local cartesian axes: ",
        "                   1.0000    0.0000    0.0000",
        "                   0.0000    1.0000    0.0000",
        "                   0.0000    0.0000    1.0000",
        "  Indices of Klj (l,j):  (0,1) (2,1)"};
    EXPECT_EQ(table_block(v, sash[0], 6), sash);
}

// Sym 1: the site block on unit 3 before each row; orbit and site-operator
// counts as cctbx gives them (PbSO4 4c: 4 points, point group of order 2;
// Fm-3m general: 192 points; (0.1, 0.2, 0.3) would lie on a mirror there).
TEST_F(Atom_Tables, SiteInformationOnTheSymmetryFile) {
    // orbit is the number of equivalent points expected for the atom, and site_ops the order of
    // its site group with the identity included.
    struct Case {
        const char *group;
        std::array<float, 6> cell;
        Table_Atom_Line atom;
        int orbit, site_ops;
    };
    const Case cases[] = {
        {"P n m a",
         {8.48f, 5.398f, 6.958f, 90, 90, 90},
         {"Pb", "PB", 0.1882f, 0.25f, 0.167f},
         4,
         2},
        {"F m -3 m", {5.64f, 5.64f, 5.64f, 90, 90, 90}, {"X", "C", 0.031f, 0.172f, 0.413f}, 192, 1},
    };
    for (const auto &c : cases) {
        // Reopening must leave the unit empty: the first case writes one operator line, and the
        // second expects none.
        open_symmetry_file();
        t::Sym = 1;
        t::Aut = true;
        phase(c.group, c.cell, {c.atom});
        // Set after phase(), which zeroes the codes. Only x has a code, so the constrained codes
        // expected for Pb are 11, 0, 0.
        t::Atom_Param_Table.code(1, 1) = 11.0f;
        sp::Phase_Data_Block(1);
        const auto v = table_lines(lkrn_test::unit_contents(3));
        const std::string head = lkrn_runtime::write_fmt(
            "(a,a,a,3f10.5,a,i4)",
            {"  -> Information on Atom: ", lkrn_text::fit(c.atom.label, 6),
             " at position: ", c.atom.x, c.atom.y, c.atom.z, "  Multiplicity: ", c.orbit});
        EXPECT_EQ(table_block(v, head, 1).size(), 1u) << c.group;
        // The identity is not listed, so Pb with a site group of order 2 gives one operator line
        // and the general position gives none.
        EXPECT_EQ(count_prefix(v, "     Operator "), c.site_ops - 1) << c.group;
        EXPECT_EQ(count_prefix(v, "         " + c.atom.label + "("), c.orbit) << c.group;
        if (c.site_ops == 1) {
            EXPECT_EQ(count_prefix(v, "     The above atom is in a general position (no "
                                      "constraints in atom positions)"),
                      1);
            EXPECT_EQ(count_prefix(v, "     Codes for atom coordinates"), 0);
        } else {
            EXPECT_EQ(count_prefix(v, "     Codes for atom coordinates  (Automatic "
                                      "Constraints):   11.0000    0.0000    0.0000"),
                      1);
        }
    }
    // TearDown resets Sym but not Aut, so the flag would otherwise carry over into later tests.
    t::Aut = false;
}

TEST_F(Atom_Tables, SymmetryModesCheckTheirAtoms) {
    phase("P 1", {5, 5, 5, 90, 90, 90}, {{"O1", "O", 0.1f, 0.2f, 0.3f}}, 6);
    t::N_vector_modes[0] = 1;
    t::N_Amplitudes[0] = 0;
    t::Mode_Vector_Table.rows = 1;
    t::Mode_Vector_Table.phases = 1;
    // The record names o1 while the atom is O1. The labels differ only in case, and that is enough
    // for the atom to count as absent.
    t::Mode_Vector_Table.records = {{1, "o1", "GM1", 0.5f, 1, 0, 0}};
    sp::Phase_Data_Block(1);
    const auto v = listing();
    const std::vector<std::string> warn = {
        "", "  W A R N I N G! The following polarisation vector contribution not applied ",
        "    1        o1            GM1           1.000000  0.000000  0.000000",
        "  The atom label o1 is not in the asymmetric unit! "};
    // The empty first entry of warn is skipped; the comparison starts at the warning itself and
    // covers three lines.
    EXPECT_EQ(table_block(v, warn[1], 3), std::vector<std::string>(warn.begin() + 1, warn.end()));
    EXPECT_TRUE(std::find(lkrn_test::Captured_Messages.begin(), lkrn_test::Captured_Messages.end(),
                          "  W A R N I N G! The atom label o1 is not in the asymmetric unit! ") !=
                lkrn_test::Captured_Messages.end());
    // No amplitude: the headers only.
    const std::vector<std::string> amp = {
        " ==>   Amplitudes of Symmetry Modes  ", "       Number of independent modes:     0", "",
        "   Amplitude_Name         Amplitude_value      Refinement_code     "};
    // Five lines are requested but only four expected, so this passes only if the listing ends
    // after the column heading. An amplitude row, or any other line, would make the block too
    // long.
    EXPECT_EQ(table_block(v, amp[0], 5), amp);
}

TEST_F(Atom_Tables, CrystalMagneticAndModulatedRows) {
    phase("P 1", {5, 5, 5, 90, 90, 90},
          {{"Cu1", "QUAD", 0.1f, 0.2f, 0.3f, 5}, {"Fe1", "FE", 0.3f, 0.2f, 0.1f, 4}}, 10);
    t::Spc[0] = 1;
    t::Multipole_Atom_Table.count = 1;
    // The leading 3 of the six integers is what the listing prints as the radial model n, and the
    // text is repeated after "Atoms 1->4".
    t::Multipole_Atom_Table.records = {{-1, "1 2 Cu1 O1 Cu1 O2", {3, 0, 0, 0, 0, 0}, 0, {}}};
    sp::Phase_Data_Block(1);
    auto v = listing();
    EXPECT_EQ(count_prefix(v, " Atom    Ntyp  Imag  Ikv      x         y         z         B     "
                              "    occ.     Icod  Spc  Mult"),
              1);
    EXPECT_EQ(count_prefix(v, "                 Betas: "), 1);
    EXPECT_EQ(count_prefix(v, "                 Formf: "), 4);
    const std::vector<std::string> quad = {
        " Scattering density from a d-orbital (l=2) ",
        " List of 10+1 coefficients read:",
        "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)",
        "     Phi(21-), A(20+), Phi(20+), Zeff",
        " Radial Model (n):   3",
        " Local cartesian axes obtained from the following info: ",
        " -> V1 V2  Atoms 1->4 : 1 2 Cu1 O1 Cu1 O2"};
    EXPECT_EQ(table_block(v, quad[0], 7), quad);
    // A modulated atom with N_t 1 has the magnetic line.
    lkrn_runtime::open_text_unit(7);
    // Unit 7 was reopened just above, so the counts below cover this phase alone. Nat drops from 2
    // to 1; the old Fe1 row stays in the tables beyond that count.
    phase("P 1", {5, 5, 5, 90, 90, 90}, {{"Mn1", "MMN3", 0.1f, 0.2f, 0.3f, 1}}, 15);
    sp::Phase_Data_Block(1);
    v = listing();
    EXPECT_EQ(count_prefix(v, " Atom    Ntyp  Imag  Ikv      x         y         z         B     "
                              "    occ.     Icod   Mult "),
              1);
    // The two magnetic values are slots 6 and 7, as their 0.06 and 0.07 show.
    EXPECT_EQ(count_prefix(v, "                Mag Par    0.06000   0.07000"), 1);
}

TEST_F(Atom_Tables, RigidBodyAnglesInRadiansAfterTheTable) {
    // Angles given in degrees (DEG 1). C1: its number is 1, the group's
    // orientation angles P7, P8, P15 too; spherical kind 0: P10 and P11;
    // C3 is Cartesian (kind 1): its P10 is a length. Slot 16 (the
    // connectivity) and P6 (the group option) play no part.
    // A second run in the process converts its own limits again.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            // With this pair the calls stay balanced: the framework's own SetUp precedes run 1 and
            // its TearDown follows run 2.
            TearDown();
            SetUp();
        }
        phase("P 1", {5, 5, 5, 90, 90, 90},
              {{"C1", "C", 0.1f, 0.2f, 0.3f}, {"C2", "C", 0, 0, 0}, {"C3", "C", 0, 0, 0}}, 4);
        auto &a = t::Atom_Param_Table;
        for (int k = 1; k <= 3; ++k) {
            // P6 is 1 for C1 only, which makes it the atom that carries the group's orientation.
            // All three atoms get P7 = 30, so the checks can tell a converted angle from one left
            // alone.
            a.value(k, 6) = k == 1 ? 1.0f : 0.0f;
            a.value(k, 7) = 30;
            a.value(k, 10) = 60;
            a.value(k, 16) = 0;
            t::DEG[static_cast<std::size_t>(k - 1)] = 1;
            t::KIND[static_cast<std::size_t>(k - 1)] = k == 3 ? 1 : 0;
        }
        // An annealing run whose parameter 1 moves C1's theta: limits and step
        // once, by that place (the name on the limits line is the user's).
        a.param_number(1, 7) = 1;
        t::Cry = 3;
        lkrn_run_globals::Refined_Parameter_Count = 1;
        auto &w = lkrn_work_arrays::Work_Arrays;
        w.NAMPAR.allocate(1, 1);
        w.NAMPAR.set(0, "Theta");
        w.VLIM1.allocate({1, 1, 1});
        w.VLIM2.allocate({1, 1, 1});
        w.ILI.allocate({1, 1, 1});
        w.DVX.allocate({1, 1, 1});
        // Entry 0 belongs to parameter 1. The limits and the step are given in degrees like the
        // angle they bound, so they have to be converted with it.
        w.VLIM1(0) = -90;
        w.VLIM2(0) = 90;
        w.ILI(0) = 1;
        w.DVX(0) = 10;
        t::Nre = 1;
        sp::Phase_Data_Block(1);
        const auto v = listing();
        // Adjacent literals without a comma join into one string. The third entry therefore ends
        // in "OR", and the vector has six entries, matching the six lines requested.
        const std::vector<std::string> head = {
            " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
            "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
            "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, "
            "P16:indicator "
            " "
            " OR",
            "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, "
            "CONNECTIVITY",
            " Atom    Ntyp                  P1        P2        P3        P4        P5        P6   "
            "   "
            "  P7        P8     Spc   Mult ",
            "                               P9       P10       P11       P12       P13       P14   "
            "   "
            " P15       P16"};
        EXPECT_EQ(table_block(v, head[0], 6), head);
        // P7 still prints as 30.00000: the table is written in the user's degrees, and the
        // conversion checked below comes after it.
        EXPECT_EQ(count_prefix(v,
                               " C1     C                  0.10000   0.20000   0.30000   0.50000   "
                               "1.00000   1.00000  30.00000"),
                  1);
        const float r = 0.017453292519943295f;
        // For C1, 30 degrees becomes about 0.5236. C2 keeps 30 because it does not lead the group,
        // while its P10 is a spherical angle and does change. C3 is Cartesian, so its P10 stays
        // 60.
        EXPECT_FLOAT_EQ(a.value(1, 7), 30 * r);
        EXPECT_FLOAT_EQ(a.value(2, 7), 30.0f);
        EXPECT_FLOAT_EQ(a.value(1, 10), 60 * r);
        EXPECT_FLOAT_EQ(a.value(2, 10), 60 * r);
        EXPECT_FLOAT_EQ(a.value(3, 10), 60.0f);
        // One conversion turns -90 into about -1.5708 and the step of 10 into about 0.1745. A
        // second pass over the same parameter would multiply by r again and fail here.
        EXPECT_FLOAT_EQ(w.VLIM1(0), -90 * r);
        EXPECT_FLOAT_EQ(w.DVX(0), 10 * r);
        EXPECT_EQ(count_prefix(v, "WARNING! (Angular parameters changed internally to radians: "),
                  1);
    }
    // These globals outlive the fixture, and TearDown does not touch them, so an annealing run or
    // angles in degrees would otherwise leak into the next test.
    t::Cry = 0;
    t::Nre = 0;
    lkrn_run_globals::Refined_Parameter_Count = 0;
    t::DEG.fill(0);
    t::KIND.fill(0);
}
