// The phase-type and symmetry sections of the best-configuration files: the
// combined nuclear and magnetic atoms with the time-reversal signs, the
// listed operators with their magnetic matrices, the domain populations of
// the MAGDOM lines and the rigid-body atoms; three blocks read back by the
// control-file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/read_pcr.h"
#include "engine/global_opt/global_searches.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/global_opt/so_sections.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "search_support.h"
#include "tests/engine/control_file/pcr_test_support.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;
namespace cs = lkrn_crystallographic_symmetry;
namespace rt = lkrn_runtime;

// The row of the rotation table of an operator.
int section_rotation_index(const char *op) {
    // The operator text is parsed into a rotation matrix, which is then looked up with the bounds
    // 1 and 24. The tests use the row as a signed index, so a usable result is above zero and its
    // negative stands for the same rotation times -1.
    cs::Rot3 r{};
    cs::read_xsym(op, 1, r);
    return cs::searchop(r, 1, 24);
}

// Lines are kept untrimmed, so a comparison also checks trailing blanks. A file that can't be
// opened gives an empty vector, which the size assertions of the callers then catch.
std::vector<std::string> section_file_lines(const std::string &name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// The whole file as one string, with its line ends. It serves as the failure text of the size
// checks and as the block handed to the reader in the read-back tests.
std::string text_of(const std::string &name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One phase of one atom; the stored solution is never applied (no limits).
void one_phase(int jbt, int isy) {
    // The reset comes first because everything below fills the tables it clears. Callers set
    // operators, signs, commands and atoms after this function, since it also empties the
    // symmetry, the command lines and the comment of the first atom.
    reset_search_tables();
    lkrn_test::install_capture_roles();
    // The base name decides the output file: solution 1 of this run is written to x.so1, the name
    // the tests open.
    lkrn_run_globals::Run_File_Names[0] = "x";
    auto &h = t::Phase_Header[0];
    h.Name = "FeO test";
    h.Nat = 1;
    h.Jbt = jbt;
    h.Isy = isy;
    // These two values are visible in the flags line of the block: the 1.0 stands under Pr3 and
    // the 7 under Npr.
    t::Phase_Pattern[0][0].Npr = 7;
    t::Phase_Pattern[0][0].Pr3 = 1.0f;
    auto &sy = t::Phase_Symmetry[0];
    sy = {};
    sy.Spg_Symbol = "P -1";
    t::Phase_Commands[0] = {};
    t::Atom_Comment[0] = "";
    // One solution for one phase is set up before its R value is stored in the list on the next
    // lines. The 3.5 is what the block heading prints as "Current R_Bragg: 3.50".
    t::Search_Conditions.Nsolu = 1;
    gs::Reset_Phase_Solutions(1, 1, gs::Empty_Cost_Monte_Carlo);
    gs::Phase_Solutions(1).Best_RF2_List[0] = 3.5f;
}

// Fills atom 1 with a value in each of its three groups of parameters and refines one parameter of
// each group, so the three value lines and the three codeword lines of the block can be told
// apart.
void combined_atom() {
    auto &at = t::Atom_Param_Table;
    t::Atom[0] = "Fe1";
    t::Typ[0] = "MFE3";
    t::Mag[0] = 1;
    t::Vek[0] = 1;
    t::N_t[0] = 3;
    // Slots 1 to 5 are x, y, z, Biso and occupancy, slots 6 to 12 the seven magnetic parameters
    // ending with the phase, and slots 13 to 18 the six betas. The written block breaks its lines
    // at the same places, so slot 8 (-2.0) is the third number of the magnetic line.
    const float v[] = {0.125f, 0.25f, 0.5f,  0.3f,   0.5f,   1.5f,   0.0f, -2.0f, 0.0f,
                       0.0f,   0.0f,  0.25f, 0.001f, 0.002f, 0.003f, 0.0f, 0.0f,  0.0005f};
    for (int s = 1; s <= 18; ++s)
        at.value(1, s) = v[s - 1];
    // The arguments are atom, slot, parameter number and multiplier. The writer joins the last two
    // as ten times the number plus the size of the multiplier, with the multiplier's sign on the
    // whole: 2 and 1.0 give 21.00, 3 and -1.0 give -31.00, 4 and 0.5 give 40.50.
    refine_atom(1, 1, 2, 1.0f);
    refine_atom(1, 6, 3, -1.0f);
    refine_atom(1, 13, 4, 0.5f);
}

// The positive and the negative phase type share one block layout. Only the Jbt field and the
// labels above the magnetic parameters change; the atom's numbers are written the same way in both
// cases.
TEST(SoSections, CombinedPhaseAtomsAndTimeReversal) {
    struct Case {
        int jbt;
        const char *flags, *model;
    };
    const Case cases[] = {
        {10, "   1   0   0 0.0 0.0 1.0  10   0   0   0   0        0.00   0   7   0",
         "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh"},
        {-10, "   1   0   0 0.0 0.0 1.0 -10   0   0   0   0        0.00   0   7   0",
         "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jbt);
        // The scratch folder has to exist before anything is written, because x.so1 is a relative
        // name. A new one for each case keeps the file of the first case out of the second.
        lkrn_test::Scratch_Dir dir;
        one_phase(c.jbt, 0);
        auto &sy = t::Phase_Symmetry[0];
        sy.Mag_Flag = 1;
        // One operator with Cen 2 gives two signs, one for the operator and one more for the
        // inversion, and so the line "  1 -1" in the expected text.
        sy.NumOps = 1;
        sy.Cen = 2;
        sy.TR[0] = 1;
        sy.TR[1] = -1;
        combined_atom();
        gs::Write_So_File(1);
        const auto l = section_file_lines("x.so1");
        // An assertion and not an expectation: the loop below indexes the lines by position, and a
        // short file would be read past its end. The whole block is printed on failure because a
        // missing line shifts all that follow it.
        ASSERT_EQ(l.size(), 21u) << text_of("x.so1");
        const std::vector<std::string> want = {
            "!",
            "!  Data for PHASE number:   1  ==> Current R_Bragg:     3.50",
            lkrn_text::fit("FeO test", 164),
            "!",
            "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More",
            c.flags,
            "!",
            "P -1                 Magnetic symmetry below",
            "! Time Reversal Operations on Crystal Space Group",
            "  1 -1",
            "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type",
            "!Line below:Codes",
            c.model,
            "!Line below:Codes or...",
            "!    beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes",
            "Fe1    MFE3      1  1    0.12500   0.25000   0.50000   0.30000   0.50000    3",
            "                           21.00      0.00      0.00      0.00      0.00",
            "   1.50000   0.00000  -2.00000   0.00000   0.00000   0.00000   0.25000 <-MagPar",
            "    -31.00      0.00      0.00      0.00      0.00      0.00      0.00",
            "   0.00100   0.00200   0.00300   0.00000   0.00000   0.00050 <-Betas",
            "     40.50      0.00      0.00      0.00      0.00      0.00",
        };
        // The index is added to the message since several expected lines are equal and the text
        // alone wouldn't tell which one failed.
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(l[i], want[i]) << i;
        // The tables keep their plain multipliers.
        EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(1, 6), -1.0f);
    }
}

// Twenty-four operators and the inversion: all 25 signs on the one line
// that the reader takes.
TEST(SoSections, TwentyFiveTimeReversalSignsStayOnOneLine) {
    lkrn_test::Scratch_Dir dir;
    one_phase(10, 0);
    auto &sy = t::Phase_Symmetry[0];
    sy.Mag_Flag = 1;
    sy.NumOps = 24;
    sy.Cen = 2;
    // The signs alternate from +1 at index 0, so the 25th, at index 24, is +1 again. A dropped or
    // repeated sign would break the pattern.
    for (std::size_t k = 0; k < 25; ++k)
        sy.TR[k] = k % 2 == 0 ? 1 : -1;
    combined_atom();
    // The section writer is called by itself on a unit the test opens, which leaves only its
    // comment line and the sign line in the file. The unit is closed before the file is read so
    // that all output has reached it.
    rt::open_unit(gs::so_detail::So_Unit, "tr.txt");
    gs::so_detail::Write_Time_Reversal(1);
    rt::close_unit(gs::so_detail::So_Unit);
    const auto l = section_file_lines("tr.txt");
    // Two lines prove that the signs were not wrapped. At three columns a sign the second line is
    // 75 characters long.
    ASSERT_EQ(l.size(), 2u);
    std::string want;
    for (int k = 0; k < 25; ++k)
        want += k % 2 == 0 ? "  1" : " -1";
    EXPECT_EQ(l[1], want);
}

// Isy 1: the operator rows with their translations and, for a magnetic
// phase, the signed magnetic matrix with its phase.
TEST(SoSections, ListedOperatorsWithMagneticMatrices) {
    // The line count follows from the two operators: a magnetic phase has two comment lines and,
    // for each operator, a row and a matrix line, 2 + 2 * 2 = 6; the nuclear phase has one comment
    // line and two rows, 3.
    struct Case {
        int jbt;
        std::size_t lines;
    };
    for (const Case c : {Case{1, 6u}, Case{0, 3u}}) {
        SCOPED_TRACE(c.jbt);
        lkrn_test::Scratch_Dir dir;
        one_phase(c.jbt, 1);
        auto &sy = t::Phase_Symmetry[0];
        // Nsym, the rotation indices, the translations and the matrices describe the same two
        // operators in the same order, so the vectors below must each have two entries.
        sy.Nsym = 2;
        sy.MagMat = c.jbt == 0 ? 0 : 1;
        const int i2 = section_rotation_index("-x,-y,z");
        const int i1 = section_rotation_index("x,y,z");
        // The row must be positive here because its negative is stored further down as the
        // magnetic matrix; a zero would have no sign to carry.
        ASSERT_GT(i2, 0);
        sy.Rot_Index = {i1, i2};
        sy.Translation = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.25f}};
        sy.Mag_Matrix.assign(2, {});
        sy.Mag_Matrix[0][0] = {i1, 0.0f};
        // A negative index means the rotation of that row times -1. The row of -x,-y,z is
        // diag(-1,-1,1), so -i2 is written as diag(1,1,-1), followed by its phase 0.5.
        sy.Mag_Matrix[1][0] = {-i2, 0.5f};
        rt::open_unit(gs::so_detail::So_Unit, "ops.txt");
        gs::so_detail::Write_Operator_Block(1);
        rt::close_unit(gs::so_detail::So_Unit);
        const auto l = section_file_lines("ops.txt");
        ASSERT_EQ(l.size(), c.lines) << text_of("ops.txt");
        EXPECT_EQ(l[0], "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3");
        if (c.jbt == 0) {
            // Without matrices the second operator follows directly on the first, at line index 2.
            // In the magnetic case the same row stands at index 4, after the second comment line
            // and the first operator with its matrix.
            EXPECT_EQ(l[2],
                      "  -1   0   0    0.500000   0  -1   0    0.000000   0   0   1    0.250000");
            continue;
        }
        EXPECT_EQ(l[1], "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
        EXPECT_EQ(l[2], "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000");
        EXPECT_EQ(l[3], "   1   0   0   0   1   0   0   0   1    0.000000");
        EXPECT_EQ(l[4], "  -1   0   0    0.500000   0  -1   0    0.000000   0   0   1    0.250000");
        EXPECT_EQ(l[5], "   1   0   0   0   1   0   0   0  -1    0.500000");
    }
}

// The MAGDOM lines keep their text up to the colon and carry the domain's
// populations and codewords; other command lines are written as they are.
TEST(SoSections, MagdomLinesCarryTheDomainPopulations) {
    // The two numbers are the refined parameters of the first domain's population and of its
    // chirality population. The second one shows up only in the cases with chirality; in the
    // others the 6 leaves no trace in the expected line.
    struct Case {
        bool chirality, twin;
        float first_number, second_number;
        const char *first, *second;
    };
    // A codeword of parameter 100 or more fills its f8.2 field (-1001.00, 10011.00): it stands
    // after a blank, not against the population before it.
    const Case cases[] = {
        {false, false, 5, 6, "MAGDOM -u,-v,-w :   0.25000  -51.00",
         "MAGDOM u,v,w    :   0.75000    0.00"},
        {true, false, 5, 6, "MAGDOM -u,-v,-w :   0.25000   0.60000   51.00   61.00",
         "MAGDOM u,v,w    :   0.75000   0.40000    0.00    0.00"},
        {false, true, 5, 6, "MAGDOM -u,-v,-w :   0.25000  -51.00    TWIN",
         "MAGDOM u,v,w    :   0.75000    0.00    TWIN"},
        {false, false, 100, 6, "MAGDOM -u,-v,-w :   0.25000 -1001.00",
         "MAGDOM u,v,w    :   0.75000    0.00"},
        {true, false, 1001, 100, "MAGDOM -u,-v,-w :   0.25000   0.60000 10011.00 1001.00",
         "MAGDOM u,v,w    :   0.75000   0.40000    0.00    0.00"},
        {false, true, 1234, 6, "MAGDOM -u,-v,-w :   0.25000 -12341.00    TWIN",
         "MAGDOM u,v,w    :   0.75000    0.00    TWIN"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        lkrn_test::Scratch_Dir dir;
        one_phase(1, 0);
        auto &cmd = t::Phase_Commands[0];
        // The old numbers and words behind the colon must vanish from the output. The NN_GRID line
        // between the two MAGDOM lines takes no domain, so the second MAGDOM line still gets the
        // second domain. The last line has no colon to write behind and passes through unchanged.
        cmd.Command_Lines = {"MAGDOM -u,-v,-w : 0.3 31.0 old words", "NN_GRID 4 4 4",
                             "MAGDOM u,v,w    : 0.7 0.0", "magdom x without colon"};
        // Slots count from 1, so slot 1 is element 0 of the domain table.
        cmd.Domain_Set_Slot = 1;
        auto &set = t::Magnetic_Domain_Set[0];
        set.Num_Domains = 2;
        set.Chirality = c.chirality;
        set.Twin = c.twin;
        set.Pop[0] = {0.25f, 0.6f};
        set.Pop[1] = {0.75f, 0.4f};
        // Here the tables hold multipliers, and the parameter numbers are kept apart in
        // Domain_Population_Numbers. The writer combines them: number 5 with -1 becomes -51.00,
        // number 1234 with -1 becomes -12341.00. The zero multipliers of the second domain are
        // written as 0.00.
        set.Pop_Code[0] = {c.chirality ? 1.0f : -1.0f, 1.0f};
        set.Pop_Code[1] = {0.0f, 0.0f};
        t::Domain_Population_Numbers[0][0] = {c.first_number, c.second_number};
        rt::open_unit(gs::so_detail::So_Unit, "cmd.txt");
        gs::so_detail::Write_Command_Lines(1);
        rt::close_unit(gs::so_detail::So_Unit);
        const auto l = section_file_lines("cmd.txt");
        // Four command lines between the COMMANDS and END COMMANDS lines make six; the fixed
        // indices below depend on it.
        ASSERT_EQ(l.size(), 6u);
        EXPECT_EQ(l[0], "COMMANDS");
        // A MAGDOM line is a record of values, unpadded as the control-file writer writes it.
        EXPECT_EQ(l[1], c.first);
        EXPECT_EQ(l[2], lkrn_text::fit("NN_GRID 4 4 4", 132));
        EXPECT_EQ(l[3], c.second);
        EXPECT_EQ(l[4], lkrn_text::fit("magdom x without colon", 132));
        EXPECT_EQ(l[5], "END COMMANDS");
    }
}

// A free atom O, a group head C1 (KIND 1, DEG 1, angles held in radians)
// and a member C2 of a rigid-body phase.
void rigid_phase() {
    // The general setup runs first with one atom; the atom count is raised to three afterwards.
    // The cubic cell with a 10 A edge makes a Cartesian offset of 1 A equal to 0.1 in fractional
    // coordinates.
    one_phase(4, 0);
    sf_test::set_phase_cell(1, {10, 10, 10, 90, 90, 90});
    t::Phase_Header[0].Nat = 3;
    auto &at = t::Atom_Param_Table;
    const char *labels[] = {"O", "C1", "C2"};
    // Every slot, code and comment used by the three atoms is cleared before the few that matter
    // are set, so that the zeros in the expected block are known values and not leftovers.
    for (int a = 1; a <= 3; ++a) {
        t::Atom[static_cast<std::size_t>(a - 1)] = labels[a - 1];
        t::Typ[static_cast<std::size_t>(a - 1)] = a == 1 ? "O" : "C";
        t::Atom_Comment[static_cast<std::size_t>(a - 1)] = "";
        t::Spc[static_cast<std::size_t>(a - 1)] = 0;
        t::DEG[static_cast<std::size_t>(a - 1)] = 0;
        t::KIND[static_cast<std::size_t>(a - 1)] = 0;
        for (int s = 1; s <= 18; ++s)
            at.value(a, s) = 0.0f;
    }
    // Free atom.
    at.value(1, 1) = 0.1f;
    at.value(1, 4) = 0.5f;
    at.value(1, 5) = 1.0f;
    refine_atom(1, 1, 2, 1.0f);
    // Head: KIND 1 (Cartesian), DEG 1, angles 90 and 45 degrees in radians.
    t::DEG[1] = 1;
    t::KIND[1] = 1;
    t::Spc[1] = 2;
    // Slots 1 to 3 hold coordinates that the writer replaces with computed ones. After B,
    // occupancy and P6 come theta and phi in slots 7 and 8, the internal coordinates in 9 to 11,
    // the group origin in 12 to 14, chi (30 degrees) in 15 and P16 in 16.
    const float v2[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 0.0f, 1.5707963f, 0.7853982f,
                        0.1f,  0.2f, 0.3f,  0.4f, 0.5f, 0.6f, 0.5235988f, 3.0f};
    for (int s = 1; s <= 16; ++s)
        at.value(2, s) = v2[s - 1];
    // Theta is refined with a negative multiplier, so -31.00 stands under the angle in the code
    // line while the angle itself is written in degrees.
    refine_atom(2, 7, 3, -1.0f);
    // Member in the head's Cartesian kind, connectivity 1 0 0.
    t::DEG[2] = 1;
    t::KIND[2] = 1;
    // For the member, slots 6 to 8 are the connectivity, printed as the integers 1 0 0, and slot 9
    // is its first internal coordinate, 1.4 A along the group's x axis.
    at.value(3, 4) = 1.0f;
    at.value(3, 5) = 1.0f;
    at.value(3, 6) = 1.0f;
    at.value(3, 9) = 1.4f;
    refine_atom(3, 9, 4, 1.0f);
}

// A free atom, the head of a group (angles held in radians, written in
// degrees) and a member, each in its form; the torsion header with P6 = 4.
// The group atoms stand where the group's origin and angles put them (numpy:
// origin + Rz(phi) Ry(theta) Rz(chi) c / 10 in the 10 A cubic cell), and the
// option 0 is written as the 1 it means.
TEST(SoSections, RigidBodyAtomForms) {
    lkrn_test::Scratch_Dir dir;
    rigid_phase();
    auto &at = t::Atom_Param_Table;
    gs::Write_So_File(1);
    auto l = section_file_lines("x.so1");
    // The eight lines of the phase heading, down to the space group symbol, are cut off before
    // comparing. The assertion keeps the erase inside the vector.
    ASSERT_GE(l.size(), 8u);
    l.erase(l.begin(), l.begin() + 8);
    // A free atom takes two lines, the head and the member four each. For C2 the offset (1.4, 0,
    // 0) turned by chi 30, theta 90 and phi 45 degrees is (-0.495, 0.495, -1.212); a tenth of it
    // added to the origin (0.4, 0.5, 0.6) gives 0.35050, 0.54950, 0.47876.
    const std::vector<std::string> want = {
        "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc",
        "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND",
        "O      O       0.10000  0.00000  0.00000  0.50000  1.00000                      0  0  0  "
        "0",
        "                 21.00     0.00     0.00     0.00     0.00",
        "C1     C       0.40543  0.53700  0.60134  1.00000  1.00000  1.00000   90.000   45.000  2",
        "                  0.00     0.00     0.00     0.00     0.00     0.00   -31.00     0.00",
        "      0.10000  0.20000  0.30000  0.40000  0.50000  0.60000   30.000    3.000     1     1",
        "         0.00     0.00     0.00     0.00     0.00     0.00     0.00",
        "C2     C       0.35050  0.54950  0.47876  1.00000  1.00000           1   0   0         0",
        "                  0.00     0.00     0.00     0.00     0.00",
        "      1.40000  0.00000  0.00000",
        "        41.00     0.00     0.00",
    };
    ASSERT_EQ(l.size(), want.size()) << text_of("x.so1");
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(l[i], want[i]) << i;
    // A connectivity of 4 in P6 asks for the Z-matrix header.
    at.value(3, 6) = 4.0f;
    // Writing the same solution again replaces the earlier file. The second atom comment is at
    // index 9 because the eight heading lines are still in place here.
    gs::Write_So_File(1);
    EXPECT_EQ(section_file_lines("x.so1")[9],
              "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      "
              "CHI    Connectiv DEG  KIND");
}

// The base fixture supplies read, which returns 0 when the control file is accepted, and
// last_message, which gives the reason in the failure text.
class SoReadBack : public lkrn_test::Pcr_Test {};

// The combined block, completed by the profile lines a user adds, is read
// back into the same atom and the same time-reversal signs.
TEST_F(SoReadBack, CombinedBlockIsAControlFilePhase) {
    // The block is held as text in memory, so the tables that produced it can be cleared before
    // the reader fills them again.
    std::string block;
    {
        one_phase(10, 0);
        auto &sy = t::Phase_Symmetry[0];
        sy.Mag_Flag = 1;
        sy.NumOps = 1;
        sy.Cen = 2;
        sy.TR[0] = 1;
        sy.TR[1] = -1;
        combined_atom();
        gs::Write_So_File(1);
        block = text_of("x.so1");
    }
    // The written block is only one phase, so a title, the line of nineteen four-column integers
    // and the shared flag lines are put in front of it to make a complete control file.
    const std::string head =
        "so block\n" +
        rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "\n" +
        lkrn_test::Single_Flags;
    // The block ends with the atoms. These value lines, each followed by its line of codewords,
    // complete the phase; the third pair is the cell.
    const std::string profile = " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n"
                                " 0.1 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                                " 5 5 5 90 90 90\n 0 0 0 0 0 0\n"
                                " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
    // The label, values and signs are wiped so that the checks below can pass only with what was
    // read from the text.
    t::Atom[0].clear();
    for (std::size_t s = 0; s < t::Atom_Param_Table.values.size(); ++s)
        t::Atom_Param_Table.values[s] = 0.0f;
    t::Phase_Symmetry[0].TR = {};
    EXPECT_EQ(read(head + block + profile), 0) << last_message();
    auto &at = t::Atom_Param_Table;
    EXPECT_EQ(lkrn_text::trim(t::Atom[0]), "Fe1");
    EXPECT_EQ(t::Phase_Header[0].Jbt, 10);
    EXPECT_EQ(t::Phase_Symmetry[0].Mag_Flag, 1);
    EXPECT_EQ(t::Phase_Symmetry[0].TR[0], 1);
    EXPECT_EQ(t::Phase_Symmetry[0].TR[1], -1);
    EXPECT_EQ(t::N_t[0], 3);
    EXPECT_FLOAT_EQ(at.value(1, 1), 0.125f);
    EXPECT_FLOAT_EQ(at.value(1, 6), 1.5f);
    EXPECT_FLOAT_EQ(at.value(1, 8), -2.0f);
    EXPECT_FLOAT_EQ(at.value(1, 12), 0.25f);
    EXPECT_FLOAT_EQ(at.value(1, 18), 0.0005f);
    // After reading, the table holds the full codeword. Before writing, the same entry was the
    // bare multiplier -1, so this also shows that the code came from the file.
    EXPECT_FLOAT_EQ(at.code(1, 6), -31.0f);
    EXPECT_FLOAT_EQ(at.code(1, 13), 40.5f);
}

} // namespace

namespace {

// A moment phase with listed operators, their magnetic matrices and two
// MAGDOM lines: read back, the operators, the populations and the codeword
// of a negative multiplier are those written.
TEST_F(SoReadBack, ListedOperatorsAndDomainsAreReadBack) {
    // Population codewords of parameters 5, 100 (-1001.00 fills its f8.2 field) and 1234.
    for (const float number : {5.0f, 100.0f, 1234.0f}) {
        SCOPED_TRACE(number);
        std::string block;
        const int i2 = section_rotation_index("-x,-y,z");
        const int i1 = section_rotation_index("x,y,z");
        {
            // Phase type 1 with Isy 1 makes the block carry listed operators with one magnetic
            // matrix each, in place of the time-reversal signs of the combined phase.
            one_phase(1, 1);
            auto &sy = t::Phase_Symmetry[0];
            sy.Nsym = 2;
            sy.Cen = 1;
            sy.Laue = 1;
            sy.MagMat = 1;
            sy.Rot_Index = {i1, i2};
            sy.Translation = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}};
            sy.Mag_Matrix.assign(2, {});
            sy.Mag_Matrix[0][0] = {i1, 0.0f};
            sy.Mag_Matrix[1][0] = {-i2, 0.5f};
            auto &cmd = t::Phase_Commands[0];
            // The populations in the command text differ on purpose from those in the domain
            // table, 0.3 against 0.25 and 0.7 against 0.75, so the read values show which of the
            // two was written.
            cmd.Command_Lines = {"MAGDOM -u,-v,-w : 0.3 0.0", "MAGDOM u,v,w : 0.7 0.0"};
            cmd.Domain_Set_Slot = 1;
            auto &set = t::Magnetic_Domain_Set[0];
            // The set is emptied first; a chirality or twin flag left by an earlier test would
            // change the form of the MAGDOM lines.
            set = {};
            set.Num_Domains = 2;
            set.Pop[0] = {0.25f, 0.0f};
            set.Pop[1] = {0.75f, 0.0f};
            set.Pop_Code[0] = {-1.0f, 0.0f};
            t::Domain_Population_Numbers[0][0] = {number, 0.0f};
            t::Atom[0] = "Fe1";
            t::Typ[0] = "MFE3";
            t::Mag[0] = 1;
            t::Vek[0] = 1;
            t::N_t[0] = 0;
            for (int s = 1; s <= 18; ++s)
                t::Atom_Param_Table.value(1, s) = 0.0f;
            t::Atom_Param_Table.value(1, 1) = -0.125f;
            t::Atom_Param_Table.value(1, 2) = -0.25f;
            t::Atom_Param_Table.value(1, 5) = 1.0f;
            t::Atom_Param_Table.value(1, 6) = 2.5f;
            gs::Write_So_File(1);
            block = text_of("x.so1");
        }
        const std::string head =
            "so block\n" +
            rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
            "\n" + lkrn_test::Single_Flags;
        const std::string profile = " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n"
                                    " 0.1 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                                    " 5 5 5 90 90 90\n 0 0 0 0 0 0\n"
                                    " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
        t::Phase_Symmetry[0] = {};
        t::Phase_Commands[0] = {};
        // The domain table and its count of used sets are cleared along with the phase, so the
        // reader has to assign a slot and fill it from the MAGDOM lines.
        t::Magnetic_Domain_Set.fill({});
        t::Domain_Sets_Used = 0;
        EXPECT_EQ(read(head + block + profile), 0) << last_message() << "\n" << block;
        const auto &sy = t::Phase_Symmetry[0];
        // The sizes are asserted before the second elements are used, since the vectors were
        // emptied above and stay empty if the reader takes no operators.
        ASSERT_EQ(sy.Rot_Index.size(), 2u);
        EXPECT_EQ(sy.Rot_Index[1], i2);
        EXPECT_FLOAT_EQ(sy.Translation[1][1], 0.5f);
        ASSERT_EQ(sy.Mag_Matrix.size(), 2u);
        // The sign of the index survives the trip through the written matrix: diag(1,1,-1) is
        // recognised as minus the row of -x,-y,z.
        EXPECT_EQ(sy.Mag_Matrix[1][0].index, -i2);
        EXPECT_FLOAT_EQ(sy.Mag_Matrix[1][0].phase, 0.5f);
        const int slot = t::Phase_Commands[0].Domain_Set_Slot;
        // The slot is turned into an index by subtracting 1, so a phase without a domain set, slot
        // 0, must stop the test here.
        ASSERT_GE(slot, 1);
        const auto &set = t::Magnetic_Domain_Set[static_cast<std::size_t>(slot - 1)];
        ASSERT_EQ(set.Num_Domains, 2);
        EXPECT_FLOAT_EQ(set.Pop[0][0], 0.25f);
        EXPECT_FLOAT_EQ(set.Pop[1][0], 0.75f);
        // The codeword as read: the parameter, multiplier -1.
        EXPECT_FLOAT_EQ(set.Pop_Code[0][0], -(10.0f * number + 1.0f));
        // Negative values fill their fields and touch the one before.
        EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 1), -0.125f);
        EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 2), -0.25f);
        EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 6), 2.5f);
    }
}

} // namespace

namespace {

// The rigid-body block read back: the forms select the same kinds, and the
// angles come back in degrees with their codewords.
TEST_F(SoReadBack, RigidBodyBlockIsReadBack) {
    std::string block;
    {
        rigid_phase();
        gs::Write_So_File(1);
        block = text_of("x.so1");
    }
    const std::string head =
        "so block\n" +
        rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "\n" +
        lkrn_test::Single_Flags;
    const std::string profile = " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n"
                                " 0.1 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                                " 5 5 5 90 90 90\n 0 0 0 0 0 0\n"
                                " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
    auto &at = t::Atom_Param_Table;
    // Values and codes are both cleared, so neither the radians nor the multipliers of the setup
    // can be mistaken for what the reader stores.
    std::fill(at.values.begin(), at.values.end(), 0.0f);
    std::fill(at.codes.begin(), at.codes.end(), 0.0f);
    EXPECT_EQ(read(head + block + profile), 0) << last_message() << "\n" << block;
    EXPECT_EQ(lkrn_text::trim(t::Atom[1]), "C1");
    EXPECT_FLOAT_EQ(at.value(1, 1), 0.1f);
    EXPECT_FLOAT_EQ(at.code(1, 1), 21.0f);
    // The setup held 1.5707963 radians; the file has 90.000 and the reader keeps degrees. The
    // tolerance matches the three decimals with which the angles are written.
    EXPECT_NEAR(at.value(2, 7), 90.0f, 1e-3f);
    EXPECT_NEAR(at.value(2, 8), 45.0f, 1e-3f);
    EXPECT_NEAR(at.value(2, 15), 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(at.value(2, 16), 3.0f);
    EXPECT_FLOAT_EQ(at.code(2, 7), -31.0f);
    EXPECT_EQ(t::DEG[1], 1);
    EXPECT_EQ(t::KIND[1], 1);
    EXPECT_EQ(t::Spc[1], 2);
    // The connectivity was printed as an integer and comes back as the same number in slot 6.
    EXPECT_FLOAT_EQ(at.value(3, 6), 1.0f);
    EXPECT_FLOAT_EQ(at.value(3, 9), 1.4f);
    EXPECT_FLOAT_EQ(at.code(3, 9), 41.0f);
}

} // namespace
