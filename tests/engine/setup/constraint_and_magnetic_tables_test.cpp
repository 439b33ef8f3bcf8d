// The constraint listings of a phase (distances, angles, moments, with the
// operators that place their atoms) and the initial atom table of magnetic
// phases, line by line as written by hand from their layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_state.h"
#include "engine/setup/constraint_listings.h"
#include "engine/setup/phase_steps.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace cs = lkrn_crystallographic_symmetry;
namespace sp = lkrn_setup_phases;

// Splits what was written to a unit into lines. Blank lines stay as empty strings, while the line
// end that closes the text adds none, so a unit with no output gives an empty vector.
std::vector<std::string> unit_lines(int unit) {
    std::vector<std::string> v;
    std::istringstream in(lkrn_test::unit_contents(unit));
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// The lines from the first one equal to from, count of them.
std::vector<std::string> constraint_block(const std::vector<std::string> &v,
                                          const std::string &from, std::size_t count) {
    // Only the first match counts. The end is clamped to the text, so a block cut short comes back
    // with fewer lines and fails the comparison instead of reading past the end; with no match the
    // result is empty.
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == from)
            return {v.begin() + static_cast<std::ptrdiff_t>(i),
                    v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), i + count))};
    return {};
}

// Sets up a run with one phase for each test and fills the engine's global tables directly,
// without a control file. A test calls phase first, then adds header counts, restraints or atoms,
// runs one listing step and compares the text captured from units 7 and 8.
class Phase_Lists : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(400, 200, 1);
        lkrn_run_state::Reset_Run_State();
        lkrn_scattering_tables::Set_Chem_Info();
        lkrn_test::install_capture_roles();
        lkrn_test::open_run_units();
        t::Nph = 1;
        t::Sym = 0;
    }
    // Ends the run begun in SetUp, since the tables are global and outlive the fixture object.
    void TearDown() override { lkrn_test::end_small_run(); }

    // Fills the header, symmetry and cell of phase 1. The cell is three lengths followed by three
    // angles, and jbt is the kind of phase that the magnetic listings branch on.
    static void phase(std::string_view symbol, std::array<float, 6> cell, int nat, int jbt) {
        auto &h = t::Phase_Header[0];
        h.Name = "Test phase";
        h.Nat = nat;
        h.Jbt = jbt;
        auto &s = t::Phase_Symmetry[0];
        s.Spg_Symbol = std::string(symbol);
        cs::Set_SpaceGroup(symbol, s.Space_Group);
        // Read from the group just built, so this has to follow Set_SpaceGroup.
        s.Nsym = s.Space_Group.Multiplicity;
        t::Phase_Cell[0][0] = cell;
        // Works from the same six numbers as the table entry above and also fills the phase's cell
        // type, so the stored cell and the metrics agree.
        lkrn_crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]},
                                               {cell[3], cell[4], cell[5]}, t::Phase_Cell_Type[0]);
        t::Cell_Constraint_Flag[0] = true;
    }
    // Magnetic atom k with values 0.01 s in slot s (codes 10 s + 1 where
    // given) and the moment 3, -1, 0.5 in slots 6-8.
    static void magnetic_atom(int k, const char *label, int mag, int vek, bool coded) {
        // Atoms are numbered from 1: the plain arrays need k - 1, while the value and code
        // accessors of the parameter table take k and the slot number as they are.
        t::Atom[static_cast<std::size_t>(k - 1)] = label;
        t::Typ[static_cast<std::size_t>(k - 1)] = "MFE3";
        t::N_t[static_cast<std::size_t>(k - 1)] = 1;
        t::Mag[static_cast<std::size_t>(k - 1)] = mag;
        t::Vek[static_cast<std::size_t>(k - 1)] = vek;
        auto &a = t::Atom_Param_Table;
        // Each slot gets a value and a code of its own, so a column printed in the wrong place
        // shows up: slot 13 holds 0.13 with code 131.
        for (int s = 1; s <= 15; ++s) {
            a.value(k, s) = 0.01f * static_cast<float>(s);
            a.code(k, s) = coded ? 10.0f * static_cast<float>(s) + 1.0f : 0.0f;
        }
        // Comes after the loop because it overwrites slots 6 to 8. Their codes stay 61, 71 and 81
        // for a coded atom.
        a.value(k, 6) = 3.0f;
        a.value(k, 7) = -1.0f;
        a.value(k, 8) = 0.5f;
    }
};

} // namespace

TEST_F(Phase_Lists, DistanceAngleAndMomentConstraints) {
    // A hexagonal phase: codes above 24 name the 6/mmm table, the others m-3m.
    phase("P 63/m m c", {3, 3, 5, 90, 90, 120}, 0, 0);
    auto &h = t::Phase_Header[0];
    // The header counts must agree with the lengths of the restraint lists filled below: two
    // distances, one angle and one moment.
    h.Dis = 2;
    h.Ang = 1;
    h.Mom = 1;
    auto &set = t::Soft_Restraint_Table[0];
    // A code above 24 loses 24 and points into the hexagonal table, so 27 is listed as operator 3.
    // A negative code moves to the second half of its table: -3 becomes 3 + 24 = 27 among the
    // cubic operators.
    set.Distances = {{{"Fe1", "O1"}, 27, {0.0f, 0.5f, 0.0f}, 1.95f, 0.01f, {}},
                     {{"Fe1", "O1"}, -3, {1.0f, 0.0f, 0.0f}, 2.1f, 0.00001f, {}}};
    // An angle carries two operators with a translation each, for its second and third atoms. Code
    // -27 gives 27 - 24 = 3, then 3 + 12 = 15 in the hexagonal table, whose second half starts
    // after 12.
    set.Angles = {{{"O1", "Fe1", "O2"}, {1, -27}, {{{0, 0, 0}, {0, 0, 1}}}, 109.5f, 0.5f, {}}};
    set.Moments = {{"Fe", 4.5f, 0.02f}};
    sp::Constraint_Listings(1);
    const auto u7 = unit_lines(7), u8 = unit_lines(8);
    const std::string op_head = "    ITnum  Rotation part       Associated Translation";
    // Builds one operator line: the number in two columns, the symbol right-aligned in 14, then
    // the translation in braces. The trimmed symbol may have at most 14 characters, because the
    // padding is an unsigned difference.
    auto op = [](int n, std::string_view symbol, const std::string &tr) {
        std::string s(lkrn_text::trim(symbol));
        s.insert(0, 14 - s.size(), ' ');
        return lkrn_runtime::write_fmt("(a,i2,a)", {"     (", n, ") "}) + s + " + {" + tr + "}";
    };
    const std::string d1 = "    Distance between Fe1  and O1   is   1.95000 with standard error:   "
                           "0.01000",
                      d2 = "    Distance between Fe1  and O1   is   2.10000 with standard error:   "
                           "0.00001",
                      a1 = "    Angle between atoms O1  , Fe1  and O2   is 109.50000 with standard "
                           "error:   0.50000",
                      m1 = "    Moment of Fe is    4.500 with standard error:  0.02000";
    // Unit 7 takes the full listing. Each distance is followed by its own operator, the angle by
    // two operator lines under a single heading, and the moment by none, as it has no operator.
    const std::vector<std::string> want7 = {
        "",
        " => Constraints on distances for phase  1",
        "",
        d1,
        " -> The following operation will be applied to the second atom:",
        op_head,
        op(3, cs::Hexa_Elements[2], "  0.0000  0.5000  0.0000"),
        d2,
        " -> The following operation will be applied to the second atom:",
        op_head,
        op(27, cs::Cubic_Elements[26], "  1.0000  0.0000  0.0000"),
        "",
        " => Constraints on angles for phase  1",
        "",
        a1,
        " -> The following operation will be applied to the second and third atoms:",
        op_head,
        op(1, cs::Cubic_Elements[0], "  0.0000  0.0000  0.0000"),
        op(15, cs::Hexa_Elements[14], "  0.0000  0.0000  1.0000"),
        "",
        " => Constraints on magnetic moments for phase  1",
        "",
        m1,
        ""};
    EXPECT_EQ(u7, want7);
    const std::string see = "    (See output file *.OUT for symmetry details)";
    // Unit 8 takes the short form: the same restraint lines without operators, and one pointer to
    // the output file after the distances and one after the angles. The moments need no pointer.
    const std::vector<std::string> want8 = {" => Constraints on distances for phase  1",
                                            d1,
                                            d2,
                                            see,
                                            " => Constraints on angles for phase  1",
                                            a1,
                                            see,
                                            " => Constraints on magnetic moments for phase  1",
                                            m1,
                                            ""};
    EXPECT_EQ(u8, want8);
}

// With no restraints even the headings and the blank lines around them must be left out, so both
// units stay empty.
TEST_F(Phase_Lists, NoConstraintsWriteNothing) {
    phase("P 1", {5, 5, 5, 90, 90, 90}, 0, 0);
    sp::Constraint_Listings(1);
    EXPECT_TRUE(unit_lines(7).empty());
    EXPECT_TRUE(unit_lines(8).empty());
}

TEST_F(Phase_Lists, MagneticTableByKind) {
    const std::string std1 = " Atom    Ntyp   R-Mag          x         y         z         B      "
                             "occ.      Mxr       Myr       Mzr";
    // One row for each layout: jbt, isy and hel choose the title, the two heading lines and the
    // tag that opens an atom's second line of values. The numbers below the headings are the same
    // in every row.
    const struct {
        int jbt, isy, hel;
        const char *title, *first, *second, *tag;
    } cases[] = {
        {1, 0, 0, " => Initial parameters ==>", std1.c_str(),
         "                             Mxi       Myi       Mzi       b11       b22      b33    "
         "Magnetic Phase",
         " Imm-> "},
        {1, -2, 0, " => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
         " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        "
         "C2        C3 ",
         "                              C4        C5        C6        C7        C8       C9     "
         "MagPhase",
         "       "},
        {-1, 0, 2, " => Initial parameters ==>",
         " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        "
         "Mi        Chi",
         "                            Phi       Theta    unused       b11       b22      b33    "
         "Mag-Phase",
         "       "},
        {-1, 0, 0, " => Initial parameters ==>",
         " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     "
         "Phir     Thetr",
         "                             Moi       Phi       Thi       b11       b22      b33    "
         "Magnetic Phase",
         " Imm-> "},
        // The kind's tag wins over Hel.
        {5, 0, 2, " => Initial parameters ==>",
         " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     "
         "Theta     Phase  ",
         "                            THETA       PHI       P11       P13       P14       P15      "
         " "
         "P12",
         "P9-15->"},
    };
    for (const auto &c : cases) {
        // Gives each row its own number in a failure message, such as 80 for jbt 1 with isy -2, or
        // -98 for jbt -1 with hel 2.
        SCOPED_TRACE(c.jbt * 100 + c.isy * 10 + c.hel);
        lkrn_test::open_run_units();
        // Cleared for each row, as a mark left by the row before would satisfy the check at the
        // end of the loop even if this row set none.
        t::Kvec_In_Use = {};
        phase("P 1", {5, 6, 7, 90, 90, 90}, 2, c.jbt);
        auto &h = t::Phase_Header[0];
        h.Isy = c.isy;
        h.Hel = c.hel;
        // Only the counts are set, with no restraints behind them, because this test looks at the
        // lines that state the sizes.
        h.Dis = 1;
        h.Mom = 3;
        h.Ang = 7; // not listed for a magnetic phase
        // A magnetic phase needs its magnetic matrices, as read beside the operators.
        if (std::abs(c.jbt) == 1)
            t::Phase_Symmetry[0].MagMat = 1;
        // The two atoms differ in what the test must tell apart: Fe1 has a magnetic number, vector
        // 2 and codes, while Fe2 has magnetic number 0, vector 3 and zero codes.
        magnetic_atom(1, "Fe1", 1, 2, true);
        magnetic_atom(2, "Fe2", 0, 3, false);
        sp::Phase_Data_Block(1);
        const auto v = unit_lines(7);
        const std::vector<std::string> sizes = {" => Number of atoms:    2",
                                                " => Number of distance  constraints:    1",
                                                " => Number of moment    constraints:    3"};
        // The three lines must follow one another directly, so a line for the seven angles between
        // them would fail here.
        EXPECT_EQ(constraint_block(v, sizes[0], 3), sizes);
        // Four lines per atom: slots 1 to 8, their codes, then the remaining seven slots and their
        // codes. The second group runs 9, 10, 11, 13, 14, 15 and ends with 12, which is why
        // 0.12000 and 121.00000 stand last.
        const std::vector<std::string> want = {
            "",
            c.title,
            c.first,
            c.second,
            " Fe1    MFE3      1   2    0.01000   0.02000   0.03000   0.04000   0.05000   "
            "3.00000  -1.00000   0.50000",
            "                 Codes:      11.00     21.00     31.00     41.00     51.00     61.00"
            "     71.00     81.00",
            std::string("                 ") + c.tag +
                "   0.09000   0.10000   0.11000   0.13000   0.14000   0.15000   0.12000",
            "                 Codes:   91.00000 101.00000 111.00000 131.00000 141.00000 151.00000 "
            "121.00000",
            " Fe2    MFE3      0   3    0.01000   0.02000   0.03000   0.04000   0.05000   "
            "3.00000  -1.00000   0.50000",
            "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00"
            "      0.00      0.00",
            std::string("                 ") + c.tag +
                "   0.09000   0.10000   0.11000   0.13000   0.14000   0.15000   0.12000",
            "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000 "
            "  0.00000"};
        // Finds the title and steps back one line to take in the blank line before it. The search
        // starts at 1 so that i - 1 cannot wrap, and a missing title gives v.size(), which the
        // assertion below turns into a failure before any iterator is formed.
        const std::size_t at = [&] {
            for (std::size_t i = 1; i < v.size(); ++i)
                if (v[i] == c.title)
                    return i - 1;
            return v.size();
        }();
        ASSERT_LT(at, v.size());
        // Compares through to the end of the unit, so extra lines after the last atom fail as
        // well.
        EXPECT_EQ(std::vector<std::string>(v.begin() + static_cast<std::ptrdiff_t>(at), v.end()),
                  want);
        // Only the atom that carries a moment marks its vector.
        EXPECT_EQ(t::Kvec_In_Use[0][2], 1);
        EXPECT_EQ(t::Kvec_In_Use[0][3], 0);
    }
}

// Jbt 5 selects the conical model, and the header step writes its explanation. Profile number 7 is
// set both for the pattern and for the phase in that pattern, so the two agree.
TEST_F(Phase_Lists, ConicalModelLines) {
    t::Pattern_Flag[0] = 1;
    t::Job[0] = 1;
    t::Npr[0] = 7;
    phase("P -1", {5, 6, 7, 90, 90, 90}, 1, 5);
    auto &pp = t::Phase_Pattern[0][0];
    pp.Contr = 1;
    pp.Npr = 7;
    pp.Jtyp = 1;
    sp::Phase_Header_Block(1);
    const auto v = unit_lines(7);
    const std::vector<std::string> want = {
        " => Magnetic model provided by user",
        " ==> Comments on Magnetic Refinement of phase:  1",
        "    Magnetic structure factor calculated for a conical",
        "    structure following the reference:",
        " ",
        "    the moment of every atom turns on a cone about a common axis (conical spiral)",
        " ",
        "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
        "  -> P7 is the half-angle cone of the atom (degrees)",
        "  -> P8 is the magnetic phase of the atom ",
        "  -> P9    of the first atom correspond to Phi",
        "  -> P10   of the first atom correspond to Theta",
        "  (Phi,Theta) are the spherical angles(degrees) of the cone axis",
        " ",
        "   It is recommended to generate the reflections using L-1 as ",
        "   Space group symbol and use for conical structures the value",
        "   IRF=0 (Generates satellites+ fundamentals). For a pure helix",
        "   IFR=-1 (only satellites are generated)",
        "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)",
        "   "};
    // The block is anchored on its first line and is as long as the expected text, so other header
    // lines may come before or after it.
    EXPECT_EQ(constraint_block(v, want[0], want.size()), want);
    const auto s = unit_lines(8);
    // Unit 8 gets only a one-line notice, which names the phase where the line in unit 7 does not;
    // its place among the other lines is left open.
    EXPECT_NE(std::find(s.begin(), s.end(), " => Magnetic model provided by user for phase:  1"),
              s.end());
}
