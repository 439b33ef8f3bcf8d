// The atom blocks of the magnetic, crystal+magnetic, modulated, rigid-body and
// symmetry-mode phases: round trips (the written block is the block read,
// byte for byte), the tables each kind fills, its warnings and its refusals.
#include <cmath>
#include <cstdint>
#include <sstream>

#include "engine/control_file/pcr_atom_kinds.h"
#include "engine/control_file/pcr_atoms.h"
#include "engine/control_file/pcr_limits.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/pcr_labels.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/text_units.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Captured_Messages;
using lkrn_test::Write_Pcr_Test;

namespace {

// Replaces the first occurrence. ASSERT_NE needs a function returning void, and it leaves this
// helper alone: when the text is not found the test is marked failed, but the caller goes on with
// the text unchanged.
void replace_in_kinds(std::string &text, const std::string &from, const std::string &to) {
    const auto k = text.find(from);
    ASSERT_NE(k, std::string::npos) << from;
    text.replace(k, from.size(), to);
}

// The example's single phase lies between this text and Kinds_Plot_Start. file_of cuts the file at
// both, so they have to match the example character by character.
const char *Kinds_Phase_Start =
    "!-------------------------------------------------------------------------"
    "------\n!  Data for PHASE";
const char *Kinds_Plot_Start = "!  2Th1/TOF1";
// Also the place where phase_block starts to cut, so it must be the line exactly as the example
// has it, trailing remark included.
const char *Symbol_Line = "P n m a                  <--Space group symbol\n";

// One phase of the example file with other flags, symmetry and atoms.
struct Phase_Text {
    // The numbers go into the phase's flag line as they are. Nothing here counts: nat has to agree
    // with the atoms in the text below, and nvk with the vectors in after, unless a test wants
    // them to differ.
    int nat = 0, jbt = 0, isy = 0, nvk = 0;
    std::string more_line; // "Jvi Jdi Hel Sol Mom Ter N_Domains", More 1 when given
    std::string commands;  // lines of a COMMANDS block
    std::string symbol_line = Symbol_Line;
    std::string symmetry; // lines after the symbol
    std::string atoms;    // the atom block with its comment header
    std::string after;    // lines after the phase's profile lines (vectors)
};

// Builds a phase from the example's block in three replacements: commands after the name line, a
// new flag line, and new text from the space-group symbol up to the profile heading. What follows
// that heading, the profile parameters, stays the example's, and the vectors are added at the end.
std::string phase_block(const std::string &block, const Phase_Text &p) {
    std::string b = block;
    replace_in_kinds(b, "PbSO4\n",
                     "PbSO4\n" + (p.commands.empty() ? "" : "COMMANDS\n" + p.commands + "END\n"));
    // Written in the column layout of the line it replaces: jbt is the fourth number and isy the
    // fifth. The last number is 1 exactly when more_line is given, because that tells the reader
    // to expect the extra line.
    replace_in_kinds(b, "   5   0   0   0   0   0   0       1213.0400   0   0\n",
                     rt::write_fmt("(7i4,f16.4,2i4)", {p.nat, 0, 0, p.jbt, p.isy, 0, 0, 1213.04f,
                                                       p.nvk, p.more_line.empty() ? 0 : 1}) +
                         "\n" + (p.more_line.empty() ? "" : p.more_line + "\n"));
    const auto from = b.find(Symbol_Line);
    const auto to = b.find("!-------> Profile");
    // The cut takes the example's own five atoms with it, since they stand between the symbol line
    // and the profile heading.
    b.replace(from, to - from, p.symbol_line + p.symmetry + p.atoms);
    return b + p.after;
}

// The example with its phase replaced by the phases given.
std::string file_of(const std::vector<Phase_Text> &phases) {
    const std::string text = lkrn_test::test_data("setup/neutron.pcr");
    // k0 and k1 bound the phase block. The text before and after it is kept once, however many
    // phases are put between.
    const auto k0 = text.find(Kinds_Phase_Start);
    const auto k1 = text.find(Kinds_Plot_Start);
    const std::string block = text.substr(k0, k1 - k0);
    std::string out = text.substr(0, k0);
    for (const auto &p : phases)
        out += phase_block(block, p);
    out += text.substr(k1);
    // The phase count in the general flags must match the blocks written, or the reader would stop
    // too early or take the plot lines for a phase.
    replace_in_kinds(out, "!Nph Dum Ias Nre Cry Opt Aut\n   1",
                     "!Nph Dum Ias Nre Cry Opt Aut\n" +
                         rt::write_fmt("(i4)", {static_cast<int>(phases.size())}));
    return out;
}

// Joins the lines of the reader's current error message, for the output of a failed check.
std::string all_messages() {
    std::string out;
    const auto &m = lkrn_string_utilities::FindFMT_State.message_lines;
    for (int i = 0; i < m.line_count; ++i)
        out += m.lines[static_cast<std::size_t>(i)] + "\n";
    return out;
}

// Warnings come with trailing blanks, which would spoil an exact comparison. The list is not
// emptied here, so a test clears Captured_Messages before the read whose warnings it wants.
std::vector<std::string> messages_trimmed() {
    std::vector<std::string> out;
    for (const auto &m : Captured_Messages)
        out.emplace_back(lkrn_text::trim_right(m));
    return out;
}

// ---- Magnetic phases ------------------------------------------------------

const char *Magnetic_Atoms =
    "Mn1    MMN2  1  2    0.12500   0.25000   0.50000   0.30000   0.50000    3.500    0.000   "
    "14.500  # site A\n"
    "                       11.00      0.00     21.00     31.00      0.00    41.00     0.00    "
    "51.00\n"
    "      0.000   -1.250    0.000    0.001    0.002    0.003   0.25000\n"
    "       0.00     0.00   -61.00     0.00     0.00     0.00     71.00\n"
    "Fe2    MFE3  0  1   -0.50000   0.30000  -0.12500  -0.50000   1.00000    4.000 -180.000   "
    "90.000\n"
    "                        0.00      0.00      0.00      0.00      0.00     0.00     0.00     "
    "0.00\n"
    "     -1.500   45.000  -90.000    0.000    0.000    0.000  -0.50000\n"
    "       0.00     0.00     0.00     0.00     0.00     0.00      0.00\n";

// A vector takes two lines, its components and then their codewords, so these four lines go with
// nvk = 2.
const char *Two_Vectors = "! Propagation vectors:\n  0.5 0.0 0.0\n  0.0 0.0 0.0\n"
                          "  0.0 0.5 0.0\n  0.0 0.0 0.0\n";

// The five descriptions share the same atom lines and differ in the two header lines, which the
// writer has to choose from Jbt, Isy and the third number of the extra line. Finding p.atoms in
// the written text therefore checks the header and the numbers together.
TEST_F(Write_Pcr_Test, MagneticAtomsInEachDescription) {
    struct Case {
        int jbt, isy;
        const char *more, *symmetry, *first, *second;
    };
    const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      ";
    // The fourth case has the same Jbt and Isy as the third; the 2 in its extra line alone turns
    // Rm, Rphi, Rtheta into Mr, Mi, Chi.
    const Case cases[] = {
        {1, 0, "", "", "Rx      Ry      Rz",
         "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh"},
        {1, -2, "", "   1   1   1  -1   1\n   1\nSYMM x,y,z\nBASR 1 0 0\nBASI 0 0.5 0\n",
         "C1      C2      C3", "!     C4     C5     C6      C7      C8      C9      MagPh"},
        {-1, 0, "", "", "Rm      Rphi  Rtheta",
         "!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh"},
        {-1, 0, "   0   0   2   0   0   0      0", "", "Mr       Mi     Chi",
         "!   Phi    Theta  unused  beta11  beta22  beta33    MagPh"},
        {5, 0, "", "", "Mom     Phic   Phase", "!   Phi & Theta  of Cone-axis + unused params"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jbt * 10 + c.isy);
        Phase_Text p;
        p.nat = 2;
        p.jbt = c.jbt;
        p.isy = c.isy;
        p.nvk = 2;
        p.more_line = c.more;
        // The symmetry lines of this case bring their own operator and basis functions, so the
        // example's group is replaced by P 1.
        if (c.isy == -2)
            p.symbol_line = "P 1                      <--Space group symbol\n";
        p.symmetry = c.symmetry;
        p.atoms = head + c.first + "\n" + c.second + "\n" + Magnetic_Atoms;
        p.after = Two_Vectors;
        const std::string w = round_trip(file_of({p}));
        EXPECT_NE(w.find(p.atoms), std::string::npos) << w;
        EXPECT_EQ(t::Mag[0], 1);
        EXPECT_EQ(t::Vek[0], 2);
        EXPECT_EQ(t::N_t[0], 1);
        EXPECT_EQ(t::Atom_Comment[0], "# site A");
        // The second value line: slots 9, 10, 11, 13, 14, 15, then 12.
        EXPECT_EQ(t::Atom_Param_Table.value(1, 10), -1.25f);
        EXPECT_EQ(t::Atom_Param_Table.code(1, 11), -61.0f);
        EXPECT_EQ(t::Atom_Param_Table.value(1, 13), 0.001f);
        EXPECT_EQ(t::Atom_Param_Table.value(1, 12), 0.25f);
        EXPECT_EQ(t::Atom_Param_Table.code(1, 12), 71.0f);
        // The first value line fills slots 1 to 8 in order, so the seventh number of Fe2, -180, is
        // in slot 7.
        EXPECT_EQ(t::Atom_Param_Table.value(2, 7), -180.0f);
        // Only magnetic atoms mark their vector.
        EXPECT_EQ(t::Kvec_In_Use[0][2], 1);
        // Fe2 names vector 1 but has Mag 0, so entry 1 stays 0; Mn1 with Mag 1 marks entry 2.
        EXPECT_EQ(t::Kvec_In_Use[0][1], 0);
    }
}

TEST_F(Write_Pcr_Test, MagneticAtomWarningsAndRules) {
    // An atom of four lines: values, codewords, second values, codewords. It is magnetic and names
    // vector 1 although the phase has no vectors.
    const auto atom = [](const std::string &values, const std::string &second = " 0 0 0 0 0 0 0") {
        return "Mn1 MN 1 1 " + values + "\n 0 0 0 0 0 0 0 0\n" + second + "\n 0 0 0 0 0 0 0\n";
    };
    struct Case {
        int jbt;
        std::string commands, values;
        std::vector<std::string> messages;
    };
    const std::string moment =
        " Warning!!, Some magnetic moment component of atom Mn1    exceeds 14 muB!";
    // The limits are exclusive: 14.0 and -14.0 pass and 14.5 warns. Kinds -1 and 5 are not tested
    // for the moment. A negative occupation warns, a Biso of -0.5 does not but -1.5 does. Two
    // coordinates beyond 1.2 in size give two warnings, and a layer command switches that test
    // off.
    const Case cases[] = {
        {1, "", "0 0 0 0.5 1 14.5 0 0", {moment}},
        {1, "", "0 0 0 0.5 1 14.0 0 -14.0", {}},
        {-1, "", "0 0 0 0.5 1 14.5 0 0", {}},
        {5, "", "0 0 0 0.5 1 14.5 0 0", {}},
        {1,
         "",
         "0 0 0 0.5 -0.5 0 0 0",
         {" Warning!!, Occupation factor of atom Mn1    is negative !"}},
        {1, "", "0 0 0 -0.5 1 0 0 0", {}},
        {1,
         "",
         "0 0 0 -1.5 1 0 0 0",
         {" Warning!!, Isotropic temperature factor of atom Mn1    is strongly negative !"}},
        {1,
         "",
         "1.3 0 -1.3 0.5 1 0 0 0",
         {" Warning!!, Fractional coordidate of atom Mn1    exceeds 1.2!",
          " Warning!!, Fractional coordidate of atom Mn1    exceeds 1.2!"}},
        {1, "LAYER_B 1\n", "1.3 0 0 0.5 1 0 0 0", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.values);
        Phase_Text p;
        p.nat = 1;
        p.jbt = c.jbt;
        p.commands = c.commands;
        p.atoms = atom(c.values);
        // Drops the warnings of the previous case, which would otherwise be compared again.
        Captured_Messages.clear();
        ASSERT_EQ(read(file_of({p})), 0) << all_messages();
        EXPECT_EQ(messages_trimmed(), c.messages);
    }
    // Without vectors Vek is 0 and a magnetic atom marks vector 1; a short
    // second line leaves slots 13, 14, 15 and 12 at 0; its betas are tested.
    Phase_Text p;
    p.nat = 1;
    p.jbt = 1;
    p.atoms = atom("0 0 0 0.5 1 0 0 0", " 1 2 3");
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    EXPECT_EQ(t::Vek[0], 0);
    EXPECT_EQ(t::Kvec_In_Use[0][1], 1);
    EXPECT_EQ(t::Atom_Param_Table.value(1, 11), 3.0f);
    for (int s : {12, 13, 14, 15})
        EXPECT_EQ(t::Atom_Param_Table.value(1, s), 0.0f) << s;
    // The fourth to sixth numbers are slots 13, 14 and 15. Of 0.6, 0 and -0.51 two are beyond 0.5
    // in size, which gives the same message twice.
    p.atoms = atom("0 0 0 0.5 1 0 0 0", " 0 0 0 0.6 0 -0.51 0");
    Captured_Messages.clear();
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    EXPECT_EQ(messages_trimmed(),
              std::vector<std::string>(2, " Warning!!, Some anisotropic Beta of atom Mn1    "
                                          "exceeds 0.5!"));
    // A vector number the tables cannot hold.
    p.nvk = 1;
    p.after = "  0.5 0.0 0.0\n  0.0 0.0 0.0\n";
    // One line is enough here, since the atom is refused as soon as its vector number is read.
    p.atoms = "Mn1 MN 1 385 0 0 0 0.5 1 0 0 0\n";
    EXPECT_EQ(read(file_of({p})), 100);
    EXPECT_EQ(last_message(), " => Atom Mn1: propagation vector number Vek = 385 outside 0..384");
}

TEST_F(Write_Pcr_Test, MagneticCoordinateOfTheLayerAxis) {
    Phase_Text p;
    p.nat = 1;
    p.jbt = 1;
    p.commands = "LAYER_C 1\n";
    // With LAYER_C the z coordinate is given as a length along c: 13.916 is two cells of 6.958.
    p.atoms = "Mn1 MN 1 0 0.1 0.2 13.916 0.5 1 0 0 0\n 0 0 0 0 0 0 0 0\n"
              " 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n";
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    // The set-up holds the coordinate as a fraction of c = 6.958.
    t::Atom_Param_Table.value(1, 3) /= 6.958f;
    const std::string w = write_back();
    EXPECT_NE(w.find("Mn1    MN    1  0    0.10000   0.20000  13.91600   0.50000   1.00000"),
              std::string::npos)
        << w;
}

// ---- Crystal+magnetic phases ----------------------------------------------

// clang-format off
const char *Crystal_Magnetic_Atoms = R"(!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes
!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  / Line below:Codes
!      beta11   beta22   beta33   beta12   beta13   beta23  / Line below:Codes
Mn1    MMN2      1  0    0.12500   0.25000   0.50000   0.30000   1.00000    1    0  # moment
                           11.00      0.00      0.00      0.00      0.00
     20.00000   -1.50000    0.00000    0.00000    0.00000    0.00000    0.25000 <-MagPar
        21.00       0.00       0.00       0.00       0.00       0.00       0.00
Mo1    MULT      0  0    0.00000   0.00000   0.00000   0.40000   1.00000    5    1
                            0.00      0.00      0.00     31.00      0.00
!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   
    1.00000    4.50000    0.50000    9.00000    0.10000   -0.20000    0.30000 <-Multipole
      41.00       0.00       0.00       0.00      51.00       0.00       0.00
!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  
    3.00000    0.10000    0.20000    0.30000    0.40000    0.50000    3.50000
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) 
   -0.10000   -0.20000   -0.30000   -0.40000   -0.50000   -0.60000   -0.70000
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) 
    4.00000    0.01000    0.02000    0.03000    0.04000    0.05000    0.06000
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
!   A(42+)    A(43+)    A(44+)    Zed(4)
    0.07000    0.08000    0.09000    4.50000
       0.00       0.00       0.00      61.00
! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):
  2  4  4  4  4  4
! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame
1 2 O1 O2 O3 O4
! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)
   0.01000   0.02000   0.03000   0.00000   0.00000   0.00000 <-Betas
      0.00      0.00      0.00      0.00      0.00      0.00
Cu1    DIPO      0  0    0.50000   0.50000   0.50000   0.40000   1.00000    4    2
                            0.00      0.00      0.00      0.00      0.00
!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff
    1.00000    0.50000    0.25000 -180.00000    0.10000   90.00000    2.50000 <- p-orbital
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
! Exponent(n) & Radial Model :
  3  1
! Angle and axis of rotation matrix to local orthogonal frame
  90.0000    0.0000  0.0000  1.0000
Ni1    SASH      0  0    0.00000   0.50000   0.00000   0.40000   1.00000    4    1
                            0.00      0.00      0.00      0.00      0.00
    0.10000    0.20000    0.30000    0.40000    0.50000    0.60000    0.70000 <-FormFactor
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
ylmp  2  1.0000  0.0000  0.0000  0.0000  1.0000  0.0000  0.0000  0.0000  1.0000
   2  0  1   4  2 -1
O1     O         0  0    0.25000   0.25000   0.25000   0.50000   1.00000    2    0
                            0.00      0.00      0.00     71.00      0.00
     0.60000   0.00200   0.00300   0.00010   0.00000   0.00000 <-Betas
       81.00      0.00      0.00      0.00      0.00      0.00
Co1    HXAP      0  0    0.75000   0.00000   0.00000   0.40000   0.50000   -5    3
                            0.00      0.00      0.00      0.00      0.00
!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)
    1.00000    0.10000    0.20000   30.00000    0.30000   60.00000    0.40000 <- f-orbital
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)
   15.00000    0.50000   45.00000    0.60000   75.00000    0.70000  105.00000
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     Zeff
    5.50000
      91.00
! Exponent(n) & Radial Model :
  4  2
! Angle and axis of rotation matrix to local orthogonal frame
-180.0000    0.5000  0.5000  0.7071
V1     DISP      0  0    0.00000   0.00000   0.50000   0.40000   1.00000    4    4
                            0.00      0.00      0.00      0.00      0.00
!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) 
    1.00000    0.10000    0.20000    0.30000    0.40000    0.50000    0.60000 <- sp-hybrid orbital
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
! Phi(00+)   Zeff(p)   Zeff(s)
    0.70000    2.00000    3.00000
       0.00       0.00       0.00
! Exponents(np, ns) & Radial Model :
  2  1  3
! Angle and axis of rotation matrix to local orthogonal frame
   0.0000    0.0000  0.0000  1.0000
)";

// A second phase for the test below, with its own header: kind -10 with 2 as the third number of
// the extra line names the moment columns Mr, Mi, Chi, Phi, Theta. QUAD takes two value lines, of
// seven and four numbers.
const char *Quad_Phase_Atoms = R"(!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes
!       Mr       Mi        Chi        Phi      Theta   unused      MagPh  / Line below:Codes
!      beta11   beta22   beta33   beta12   beta13   beta23  / Line below:Codes
Ti1    QUAD      1  0    0.10000   0.20000   0.30000   0.40000   1.00000    4    5
                            0.00      0.00      0.00      0.00      0.00
!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)
    1.00000    0.10000    0.20000   30.00000    0.30000   60.00000    0.40000 <- d-orbital
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
! Phi(21-)    A(20+)  Phi(20+)      Zeff
   15.00000    0.50000   45.00000    2.50000
       0.00       0.00       0.00     101.00
! Exponent(n) & Radial Model :
  3  2
! Angle and axis of rotation matrix to local orthogonal frame
  45.0000    1.0000  0.0000  0.0000
)";
// clang-format on

TEST_F(Write_Pcr_Test, CrystalMagneticAtomsWithEveryFormFactorModel) {
    // Two phases, because the numbers of the multipolar records run on from one phase to the next.
    // Between them the atoms use each of the seven form-factor types, besides ordinary and
    // magnetic ones.
    Phase_Text p1, p2;
    p1.nat = 7;
    p1.jbt = 10;
    p1.atoms = Crystal_Magnetic_Atoms;
    p2.nat = 1;
    p2.jbt = -10;
    p2.more_line = "   0   0   2   0   0   0      0";
    p2.atoms = Quad_Phase_Atoms;
    // The same text is read once for its warnings and then passed to round_trip, which reads it
    // anew.
    const std::string file = file_of({p1, p2});
    // Warnings: the moment of 20 in kind 10, the beta above 0.5.
    Captured_Messages.clear();
    ASSERT_EQ(read(file), 0) << all_messages();
    EXPECT_EQ(messages_trimmed(),
              (std::vector<std::string>{
                  " Warning!!, Some magnetic moment component of atom Mn1    exceeds 14 muB!",
                  " Warning!!, Some anisotropic Beta of atom O1     exceeds 0.5!"}));
    const std::string w = round_trip(file);
    EXPECT_NE(w.find(p1.atoms), std::string::npos) << w;
    EXPECT_NE(w.find(p2.atoms), std::string::npos) << w;
    // Multipolar records in file order over both phases; the shape has its own.
    const auto &m = t::Multipole_Atom_Table;
    // The five records belong to Mo1, Cu1, Co1, V1 and Ti1. Spc counts them from 1 while records
    // is indexed from 0, so records[2] is the one of Co1 with Spc 3.
    ASSERT_EQ(m.count, 5);
    EXPECT_EQ(t::Spc[1], 1); // Mo1
    EXPECT_EQ(t::Spc[2], 2); // Cu1
    EXPECT_EQ(t::Spc[3], 1); // Ni1, shape record 1
    EXPECT_EQ(t::Spc[5], 3); // Co1
    // Atoms are numbered through all phases: the seven of phase 1 take indices 0 to 6, so Ti1 is
    // at 7.
    EXPECT_EQ(t::Spc[7], 5); // Ti1 of phase 2
    // Mo1 gives its local frame by atoms. That line is kept as text and marked by -1, while the
    // axis stays at 0 0 1. Cu1 gives an angle and an axis, which is flag 0.
    EXPECT_EQ(m.records[0].frame_flag, -1);
    EXPECT_EQ(m.records[0].frame_line, "1 2 O1 O2 O3 O4");
    EXPECT_EQ(m.records[0].axis, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(m.records[0].exponents, (std::array<int, 6>{2, 4, 4, 4, 4, 4}));
    EXPECT_EQ(m.records[1].frame_flag, 0);
    EXPECT_EQ(m.records[1].angle, 90.0f);
    EXPECT_EQ(m.records[2].angle, -180.0f);
    // V1 gives three numbers, 2 1 3; the places left over are 0.
    EXPECT_EQ(m.records[3].exponents, (std::array<int, 6>{2, 1, 3, 0, 0, 0}));
    // MULT fills five lines (slots 19-53), HXAP three, the others two.
    EXPECT_EQ(t::Atom_Param_Table.value(2, 50), 4.5f);
    EXPECT_EQ(t::Atom_Param_Table.code(2, 50), 61.0f);
    EXPECT_EQ(t::Atom_Param_Table.value(6, 33), 5.5f);
    EXPECT_EQ(t::Atom_Param_Table.value(2, 13), 0.01f);
    // The fourth number of the first line, Phi(11-), is slot 22.
    EXPECT_EQ(t::Atom_Param_Table.value(3, 22), -180.0f);
    // Index 1 is the second triple of the ylmp block, 4 2 -1.
    EXPECT_EQ(t::Sash_Shape_Table.at(0).indices[1], (std::array<int, 3>{4, 2, -1}));
}

TEST_F(Write_Pcr_Test, CrystalMagneticReadingRules) {
    Phase_Text p;
    p.nat = 7;
    p.jbt = -10;
    // A copy of the block, altered for each rule, so that the constant stays usable for the other
    // tests.
    std::string atoms = Crystal_Magnetic_Atoms;
    // An angle with a zero axis; the moment of 20 is an angle in kind -10.
    replace_in_kinds(atoms, "  90.0000    0.0000  0.0000  1.0000", " 90 0 0 0");
    // A type in lower case is none of the models: two pairs and nothing else.
    replace_in_kinds(atoms, "V1     DISP", "V1     disp");
    // Cuts from here to the end of the text. V1 is the last atom, so it loses its exponent and
    // rotation lines and no other atom is touched.
    atoms.erase(atoms.find("! Exponents(np, ns)"));
    p.atoms = atoms;
    Captured_Messages.clear();
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    const auto &m = t::Multipole_Atom_Table;
    // Mo1, Cu1 and Co1 have records. V1 gets none now that its type is in lower case.
    ASSERT_EQ(m.count, 3);
    // A zero axis is replaced by 0 0 1, and the angle of 90 is kept.
    EXPECT_EQ(m.records[1].axis, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(m.records[1].angle, 90.0f);
    // Without a record the number 4 from the atom line stays in Spc.
    EXPECT_EQ(t::Spc[6], 4);
    EXPECT_EQ(
        messages_trimmed(),
        std::vector<std::string>{" Warning!!, Some anisotropic Beta of atom O1     exceeds 0.5!"});
    // Layered or not, the coordinates are tested, as coordinates.
    p.nat = 1;
    p.commands = "LAYER_A 1\n";
    // Mag, N_type and the form-factor number are 0, so the atom is complete with one value line
    // and one codeword line.
    p.atoms = "Mn1 MN 0 0 8.48 0 0 0.5 1 0 0\n 0 0 0 0 0\n";
    Captured_Messages.clear();
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    EXPECT_EQ(
        messages_trimmed(),
        std::vector<std::string>{" Warning!!, Fractional coordinate of atom Mn1    exceeds 1.2!"});
    // A frame line that is neither form stops the reading.
    p.nat = 7;
    p.commands.clear();
    atoms = Crystal_Magnetic_Atoms;
    replace_in_kinds(atoms, "1 2 O1 O2 O3 O4", "x 2 O1 O2 O3 O4");
    p.atoms = atoms;
    EXPECT_NE(read(file_of({p})), 0);
    // The record of Mo1 is counted before its frame line is read, so it is there when the reading
    // stops; the atoms after it are never reached.
    EXPECT_EQ(t::Multipole_Atom_Table.count, 1);
}

// ---- Modulated phases -----------------------------------------------------

// clang-format off
const char *Modulated_Atoms = R"(!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki
!Line below:Codes
!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  Dep  Dvek
!Line below:Codes 
!      beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes
Fe1    MFE3      1  1    0.12500   0.25000   0.50000   0.30000   1.00000    3    2  # wave
                           11.00      0.00      0.00      0.00      0.00
   15.00000    0.00000    1.50000    0.00000 -180.00000    0.00000    0.25000 <-MagPar
      21.00       0.00       0.00       0.00       0.00       0.00       0.00
   0.00100   0.00200   0.00300   0.00000   0.00000   0.00000 <-Betas
      0.00      0.00      0.00      0.00      0.00      0.00
    0.01000    0.02000    0.03000    0.00000    0.00000    0.00000    0.50000    1    1 <-DepPar
      31.00       0.00       0.00       0.00       0.00       0.00       0.00
    0.00000    0.00000    0.00000    0.04000    0.05000    0.06000   -0.50000    0    2 <-DepPar
       0.00       0.00       0.00      41.00       0.00       0.00       0.00
O1     O         0  0    0.00000   0.00000   0.25000   0.50000   1.00000    4    1
                            0.00      0.00      0.00      0.00      0.00
    0.10000    0.20000    0.30000    0.00000    0.00000    0.00000    0.00000 <-FormFactor
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
    1.00000    2.00000    3.00000    4.00000    5.00000    6.00000    7.00000
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
    0.10000    0.20000    0.30000    0.00000    0.00000    0.00000    0.00000    1    0 <-DepPar
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
Mn2    MMN2      1  2    0.50000   0.50000   0.50000   0.30000   1.00000    1    0
                            0.00      0.00      0.00      0.00      0.00
    1.00000    2.00000    3.00000    0.00000    0.00000    0.00000    0.00000 <-MagPar
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
)";
// clang-format on

TEST_F(Write_Pcr_Test, ModulatedAtomsWithTheirComponents) {
    Phase_Text p1, p2;
    p1.nat = 3;
    p1.jbt = 15;
    p1.nvk = 2;
    p1.atoms = Modulated_Atoms;
    p1.after = Two_Vectors;
    // A phase without atoms. The writer still puts out the atom header, and its moment columns
    // must be those of kind -15.
    p2.jbt = -15;
    const std::string file = file_of({p1, p2});
    Captured_Messages.clear();
    ASSERT_EQ(read(file), 0) << all_messages();
    // Two of the moment values of Fe1 are beyond 14 in size, 15 and -180, and each gives the
    // message.
    EXPECT_EQ(messages_trimmed(),
              std::vector<std::string>(2, " Warning!!, Some magnetic moment component of atom Fe1  "
                                          "  exceeds 14 muB!"));
    const std::string w = round_trip(file);
    EXPECT_NE(w.find(p1.atoms), std::string::npos) << w;
    EXPECT_NE(
        w.find("!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  Dep  "
               "Dvek\n!Line below:Codes\n"),
        std::string::npos);
    // The first atom has two components and the second one, as in their Nki column.
    const auto &rs = lkrn_results_state::Displacement_Waves;
    EXPECT_EQ(rs[0], 2);
    EXPECT_EQ(rs[1], 1);
    // First index the atom, second the component, both from 0: the second component of Fe1 names
    // vector 2.
    EXPECT_EQ(t::Dep[0][0], 1);
    EXPECT_EQ(t::Dvek[0][1], 2);
    auto &at = t::Atom_Param_Table;
    // A component takes seven slots from 19 on: the first of Fe1 is 19 to 25, the second 26 to 32.
    // The seventh number of the first is thus slot 25, and the fourth number of the second, with
    // code 41, is slot 29.
    EXPECT_EQ(at.value(1, 25), 0.5f);
    EXPECT_EQ(at.code(1, 19), 31.0f);
    EXPECT_EQ(at.value(1, 32), -0.5f);
    EXPECT_EQ(at.code(1, 29), 41.0f);
    // The component of O1 took slots 19-25 of its form factor; 26-32 stay.
    EXPECT_EQ(at.value(2, 21), 0.3f);
    EXPECT_EQ(at.value(2, 32), 7.0f);
    // Vectors: of the moments, and of the components with a matrix (both
    // phases mark the average structure).
    EXPECT_EQ(t::Kvec_In_Use[0][1], 1);
    EXPECT_EQ(t::Kvec_In_Use[0][2], 1);
    EXPECT_EQ(t::Kvec_Component_In_Use[0][0], 1);
    EXPECT_EQ(t::Kvec_Component_In_Use[0][1], 1);
    // The second component of Fe1 names vector 2 but has Dep 0, so it marks nothing.
    EXPECT_EQ(t::Kvec_Component_In_Use[0][2], 0);
    EXPECT_EQ(t::Kvec_Component_In_Use[1][0], 1);
}

TEST_F(Write_Pcr_Test, ModulatedReadingRules) {
    Phase_Text p;
    p.nat = 1;
    p.jbt = 15;
    // Two components over the form-factor values of slots 19-32.
    p.atoms = "O1 O 0 0 0 0 0 0.5 1 4 2\n 0 0 0 0 0\n 1 1 1 1 1 1 1\n 0 0 0 0 0 0 0\n"
              " 2 2 2 2 2 2 2\n 0 0 0 0 0 0 0\n 3 3 3 3 3 3 3 0 0\n 0 0 0 0 0 0 0\n"
              " 4 4 4 4 4 4 4 0 0\n 0 0 0 0 0 0 0\n";
    // The form-factor lines, all 1 and all 2, are read first and the components after them into
    // the same slots, so the 3 and 4 are what remains.
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    EXPECT_EQ(t::Atom_Param_Table.value(1, 19), 3.0f);
    EXPECT_EQ(t::Atom_Param_Table.value(1, 32), 4.0f);
    // Moment angles of kind -15 raise no message.
    p.jbt = -15;
    // 90 and 180 would exceed the limit of 14 if they were taken for moment components.
    p.atoms = "Fe1 MFE3 1 0 0 0 0 0.5 1 1 0\n 0 0 0 0 0\n 3 90 180 0 0 0 0\n 0 0 0 0 0 0 0\n";
    Captured_Messages.clear();
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    EXPECT_TRUE(Captured_Messages.empty());
    struct Case {
        std::string atoms, message;
    };
    // The first, third and fourth atoms fail on their own first line. The second needs its
    // codeword line and one component line, because Dvek stands at the end of that line.
    const Case refused[] = {
        {"Fe1 MFE3 0 0 0 0 0 0.5 1 0 7\n",
         " => Atom Fe1: Nki = 7 modulation components, at most 6"},
        {"Fe1 MFE3 0 0 0 0 0 0.5 1 0 1\n 0 0 0 0 0\n 0 0 0 0 0 0 0 1 385\n",
         " => Atom Fe1: propagation vector number Dvek = 385 outside 0..384"},
        {"Fe1 MFE3 0 -1 0 0 0 0.5 1 0 0\n",
         " => Atom Fe1: propagation vector number Vek = -1 outside 0..384"},
        // The label holds four characters: the fifth runs into the type.
        {"Fe123 MFE3 0 0 0 0 0 0.5 1 0 0\n", " FindFMT: separator missing !"},
    };
    p.jbt = 15;
    for (const auto &c : refused) {
        p.atoms = c.atoms;
        EXPECT_NE(read(file_of({p})), 0) << c.atoms;
        // The first line names the reason, so it is the one compared.
        EXPECT_EQ(messages().at(0), c.message);
    }
}

// ---- Rigid-body phases ----------------------------------------------------

// clang-format off
const char *Rigid_Atoms = R"(!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc
!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND
C1     C       0.10000  0.20000  0.30000  0.50000  1.00000  0.00000   45.000  -30.000  0  # group
                 11.00     0.00     0.00     0.00     0.00     0.00    21.00     0.00
      0.00000    0.000    0.000  0.25000  0.50000  0.75000   90.000    0.000     1     0
         0.00     0.00     0.00     0.00     0.00     0.00    31.00
C2     C       0.00000  0.00000  0.00000  0.50000  1.00000           0   0   0         0
                  0.00     0.00     0.00     0.00     0.00
      1.50000  109.471  120.000
        41.00     0.00     0.00
N1     C       0.10000  0.20000  0.30000  0.50000  1.00000  0.00000   45.000  -30.000  0
                 11.00     0.00     0.00     0.00     0.00     0.00    21.00     0.00
      0.00000  0.00000  0.00000  0.25000  0.50000  0.75000   90.000    0.000     1     1
         0.00     0.00     0.00     0.00     0.00     0.00    31.00
N2     C       0.00000  0.00000  0.00000  0.50000  1.00000           0   0   0         0
                  0.00     0.00     0.00     0.00     0.00
      0.50000 -0.25000  1.25000
        41.00     0.00     0.00
S1     C       0.10000  0.20000  0.30000  0.50000  1.00000  0.00000   45.000  -30.000  0
                 11.00     0.00     0.00     0.00     0.00     0.00    21.00     0.00
      0.00000    0.000  0.00000  0.25000  0.50000  0.75000   90.000    0.000     1     2
         0.00     0.00     0.00     0.00     0.00     0.00    31.00
S2     C       0.00000  0.00000  0.00000  0.50000  1.00000           0   0   0         0
                  0.00     0.00     0.00     0.00     0.00
      1.20000   60.000  0.75000
        41.00     0.00     0.00
P1     C       0.10000  0.20000  0.30000  0.50000  1.00000  0.00000   45.000  -30.000  0
                 11.00     0.00     0.00     0.00     0.00     0.00    21.00     0.00
      0.00000    0.000    0.000  0.25000  0.50000  0.75000   90.000    0.000     1     3
         0.00     0.00     0.00     0.00     0.00     0.00    31.00
P2     C       0.00000  0.00000  0.00000  0.50000  1.00000           0   0   0         0
                  0.00     0.00     0.00     0.00     0.00
      1.54000  109.500  -60.000
        41.00     0.00     0.00
B1     B       0.10000  0.20000  0.30000  0.50000  1.00000  0.00000  0.78540 -0.52360  0
                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
      0.00000  0.00000  0.00000  0.25000  0.50000  0.75000  1.57080  0.00000     0     0
         0.00     0.00     0.00     0.00     0.00     0.00     0.00
B2     B       0.00000  0.00000  0.00000  0.50000  1.00000           0   0   0         0
                  0.00     0.00     0.00     0.00     0.00
      1.50000  1.91063  2.09440
         0.00     0.00     0.00
O      O       0.50000  0.50000  0.50000  0.80000  1.00000                      2  0  0  0  # water
                  0.00     0.00     0.00    51.00     0.00
      0.01000  0.02000  0.03000  0.00100  0.00000 -0.00200
        61.00     0.00     0.00     0.00     0.00     0.00
Ow     O       0.00000  0.50000  0.00000  1.00000  0.50000                      0  0  0  0
                  0.00     0.00     0.00     0.00     0.00
)";
// clang-format on

// What the set-up does before the cycles: the angles of the groups given in
// degrees are held in radians, and it says so.
void angles_to_radians(int nat) {
    auto &at = t::Atom_Param_Table;
    const float r = 1.0f / 57.29577951308232f;
    for (int a = 1; a <= nat; ++a) {
        const auto i = static_cast<std::size_t>(a - 1);
        // A group with DEG 0 is given in radians already, like B1 with 1.57080, and must not be
        // converted again. Atoms that belong to no group have DEG 0 too.
        if (t::DEG[i] <= 0 || lkrn_pcr_labels::Only_Zero_Digits(t::Atom[i]))
            continue;
        // Slots 7, 8 and 15 are THETA, PHI and CHI, the orientation of the whole group, which its
        // first atom alone carries.
        if (lkrn_pcr_labels::Label_Number_Is_One(t::Atom[i]))
            for (int s : {7, 8, 15})
                at.value(a, s) *= r;
        // Slots 9 to 11 are the internal coordinates. Kind 1 has no angle among them, kind 2 has
        // one, in slot 10, and kinds 0 and 3 have two. For C2 the 109.471 in slot 10 becomes
        // 1.91063.
        if (t::KIND[i] == 0 || t::KIND[i] == 3 || t::KIND[i] == 2)
            at.value(a, 10) *= r;
        if (t::KIND[i] == 0 || t::KIND[i] == 3)
            at.value(a, 11) *= r;
    }
    // Tells the writer that the tables hold radians, so that it turns the angles of groups with
    // DEG 1 back to degrees.
    t::Rigid_Angles_In_Radians = true;
}

TEST_F(Write_Pcr_Test, RigidBodyGroupsInEachKind) {
    Phase_Text p;
    // Four groups of two in degrees, one for each kind 0 to 3, a group in radians and two ordinary
    // atoms.
    p.nat = 12;
    p.jbt = 4;
    p.atoms = Rigid_Atoms;
    const std::string file = file_of({p});
    ASSERT_EQ(read(file), 0) << all_messages();
    // Taken before the conversion, because the tables hold degrees right after a read and are
    // compared with a second read below.
    const lkrn_test::Pcr_Snapshot first = lkrn_test::take_snapshot();
    angles_to_radians(p.nat);
    const std::string w = write_back();
    EXPECT_NE(w.find(p.atoms), std::string::npos) << w;
    ASSERT_EQ(read(w), 0) << all_messages();
    lkrn_test::expect_same_tables(first, lkrn_test::take_snapshot());
    // Heads keep their unit and kind, members take those of their head.
    const int kinds[] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 0, 0};
    const int degs[] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    for (int a = 1; a <= 12; ++a) {
        EXPECT_EQ(t::KIND[static_cast<std::size_t>(a - 1)], kinds[a - 1]) << a;
        EXPECT_EQ(t::DEG[static_cast<std::size_t>(a - 1)], degs[a - 1]) << a;
        EXPECT_EQ(lkrn_results_state::Rigid_Angle_Flag[static_cast<std::size_t>(a - 1)],
                  degs[a - 1]);
    }
    // The ordinary atoms: N_t from P6 (written back in that column).
    EXPECT_EQ(t::N_t[10], 2);
    EXPECT_EQ(t::Atom_Param_Table.value(11, 18), -0.002f);
    EXPECT_EQ(t::Atom_Param_Table.code(11, 13), 61.0f);
    EXPECT_EQ(t::N_t[11], 0);
    EXPECT_EQ(t::Atom_Param_Table.value(12, 7), 0.0f);
    EXPECT_EQ(t::Atom_Param_Table.value(2, 10), 109.471f);
    EXPECT_EQ(t::Atom_Param_Table.code(2, 9), 41.0f);
    EXPECT_EQ(t::Atom_Param_Table.code(1, 15), 31.0f);
    // The second read left degrees in the tables, so the set-up step is repeated before the file
    // is written again; the text must come out the same.
    angles_to_radians(p.nat);
    EXPECT_EQ(write_back(), w);
    // An annealing run: the limits of an angle the run holds in radians
    // (marked by the set-up) are written in degrees, the same however often
    // the file is written; the run keeps its own values. Another parameter's
    // limits go out as they are.
    t::Cry = 3;
    t::Nre = 2;
    auto &wa = lkrn_work_arrays::Work_Arrays;
    // Two parameters with equal limits, so that the two lines differ by the conversion alone. The
    // 1 in VL_Ch marks the first as an angle in radians.
    wa.ILI(0) = 1;
    wa.ILI(1) = 2;
    wa.NAMPAR.set(0, "Theta");
    wa.NAMPAR.set(1, "Xc_1");
    wa.VL_Ch(0) = 1;
    wa.VL_Ch(1) = 0;
    wa.VLIM1(0) = wa.VLIM1(1) = 0.5f;
    wa.VLIM2(0) = wa.VLIM2(1) = 1.0f;
    wa.DVX(0) = wa.DVX(1) = 0.01f;
    // Written twice on purpose. 0.5 is written as 28.6479 degrees; if the conversion were done in
    // the arrays themselves, the second text would show about 1641.4.
    for (int k = 0; k < 2; ++k) {
        rt::open_text_unit(40);
        lkrn_pcr_limits::Write_Pcr_Limits(40);
        const std::string text = rt::unit_text(40).value_or("");
        rt::close_unit(40);
        EXPECT_NE(text.find("   1     28.6479     57.2958      0.5730   0  Theta"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("   2      0.5000      1.0000      0.0100   0  Xc_1"),
                  std::string::npos)
            << text;
    }
    EXPECT_EQ(wa.VLIM1(0), 0.5f);
    EXPECT_EQ(wa.VLIM2(0), 1.0f);
    EXPECT_EQ(wa.DVX(0), 0.01f);
    EXPECT_EQ(wa.VL_Ch(0), 1);
}

TEST_F(Write_Pcr_Test, RigidBodyConversionsAtReading) {
    // numpy's values (scripts/fixtures/rigid_body_conversions.py).
    std::istringstream in(lkrn_test::test_data("control_file/rigid_body_conversions.txt"));
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        int kind = 0, deg = 0;
        float v[3], want[3];
        // read_list gives 0 when all eight values were read.
        ASSERT_EQ(rt::read_list(line, {kind, deg, v[0], v[1], v[2], want[0], want[1], want[2]}), 0);
        SCOPED_TRACE(line);
        Phase_Text p;
        p.nat = 2;
        p.jbt = 4;
        // A head and its member, both given in the kind read; the member's
        // codeword line has eight fields, of which five count.
        const std::string internal = rt::write_fmt("(3f16.10)", {v[0], v[1], v[2]});
        p.atoms = "C1 C 0 0 0 0.5 1 0 0 0 0\n 0 0 0 0 0 0 0 0\n" + internal + " 0 0 0 0 0 " +
                  rt::write_fmt("(2i4)", {deg, kind}) + "\n 0 0 0 0 0 0 0\n" +
                  "C2 C 0 0 0 0.5 1 0 0 0 0\n 1 2 3 4 5 6 7 8\n" + internal + "\n 0 0 0\n";
        ASSERT_EQ(read(file_of({p})), 0) << all_messages();
        // Head and member are given the same coordinates, so both must come out the same although
        // the member's lines carry no unit or kind.
        for (int a = 1; a <= 2; ++a)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(t::Atom_Param_Table.value(a, 9 + k), want[k],
                            2.0e-5f * std::max(1.0f, std::abs(want[k])))
                    << a << " " << k;
        // A negative kind asks for a conversion and its last digit is the kind that is kept: -21
        // and -1 end as 1, -20 and -10 as 0, -12 and -2 as 2.
        const int final_kind = kind == -21 || kind == -1 ? 1 : kind == -20 || kind == -10 ? 0 : 2;
        EXPECT_EQ(t::KIND[0], final_kind);
        EXPECT_EQ(t::KIND[1], final_kind);
        // The unit is 1 afterwards for either unit read, since converted angles are kept in
        // degrees.
        EXPECT_EQ(t::DEG[0], 1);
        EXPECT_EQ(t::Atom_Param_Table.code(2, 5), 5.0f);
        EXPECT_EQ(t::Atom_Param_Table.code(2, 6), 0.0f);
        ++cases;
    }
    // Guards against a missing or shortened table, with which the loop would pass without testing
    // anything.
    EXPECT_EQ(cases, 9);
}

// Free atoms with the labels a structure gives them (Li1, Fe1, O1 with betas, O2) beside a
// group C1, C2: the lines tell a number-1 atom that is no head (no group line after its
// codewords) and a numbered atom that belongs to no group of its letters; the file writes
// back as read. A free atom with the group's letters within the phase is refused, naming the
// atom, the group and the rule.
TEST_F(Write_Pcr_Test, RigidBodyGroupBesideUsualLabels) {
    // An isotropic free atom in the writer's layout.
    const auto free_atom = [](const std::string &label) {
        return lkrn_text::fit(label, 7) +
               "O       0.00000  0.50000  0.00000  1.00000  0.50000                      0  0  "
               "0  0\n                  0.00     0.00     0.00     0.00     0.00\n";
    };
    const std::string rigid(Rigid_Atoms);
    // The header and the first group are cut out of Rigid_Atoms, so these lines are already in the
    // writer's layout and can be compared with its output.
    const std::string header = rigid.substr(0, rigid.find("C1 "));
    const std::string c1c2 = rigid.substr(header.size(), rigid.find("N1 ") - header.size());
    Phase_Text p;
    p.jbt = 4;
    p.nat = 6;
    // O1 has the number 1 of a head and two more lines after its codewords, but those are betas,
    // asked for by the 2 in its P6 column. O2 then comes after an O1 that is no head.
    p.atoms = header + free_atom("Li1") + free_atom("Fe1") +
              "O1     O       0.50000  0.50000  0.50000  0.80000  1.00000                      2 "
              " 0  0  0\n                  0.00     0.00     0.00    51.00     0.00\n"
              "      0.01000  0.02000  0.03000  0.00100  0.00000 -0.00200\n"
              "        61.00     0.00     0.00     0.00     0.00     0.00\n" +
              c1c2 + free_atom("O2");
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    namespace labels = lkrn_pcr_labels;
    using K = labels::Rigid_Atom_Kind;
    // The number in the label does not decide alone: of the four atoms numbered 1 only C1 is a
    // head, and of the two numbered 2 only C2 is a member.
    const K kinds[] = {K::Ordinary, K::Ordinary, K::Ordinary, K::Head, K::Member, K::Ordinary};
    for (int a = 1; a <= 6; ++a)
        EXPECT_EQ(labels::Rigid_Kind_Of_Atom(a), kinds[a - 1]) << a;
    EXPECT_EQ(t::N_t[2], 2);
    EXPECT_EQ(t::Atom_Param_Table.value(3, 18), -0.002f);
    EXPECT_EQ(t::Atom_Param_Table.value(4, 12), 0.25f); // the group's origin
    const lkrn_test::Pcr_Snapshot first = lkrn_test::take_snapshot();
    // The free atoms numbered 1 are left alone by this, because their DEG is 0.
    angles_to_radians(p.nat);
    const std::string w = write_back();
    EXPECT_NE(w.find(p.atoms.substr(header.size())), std::string::npos) << w;
    ASSERT_EQ(read(w), 0) << all_messages();
    lkrn_test::expect_same_tables(first, lkrn_test::take_snapshot());

    p.nat = 4;
    // C3 has the letters of the group C1 and a number other than 1, so it is taken for a member,
    // and its two lines lack the coordinates a member needs.
    p.atoms = header + c1c2 + free_atom("C3") + free_atom("O2");
    EXPECT_EQ(read(file_of({p})), 100);
    const auto &m = lkrn_string_utilities::FindFMT_State.message_lines;
    ASSERT_EQ(m.line_count, 3) << all_messages();
    EXPECT_EQ(m.lines[0], " => Rigid-body atom C3: its label makes it a member of group C1, but "
                          "no internal coordinates follow");
    EXPECT_EQ(m.lines[1], "    (a group's atoms carry its head's letters and a number other than "
                          "1; a free atom needs other letters, or no number)");
    // The rest of this line depends on where the atom stands in the file, so just its start is
    // compared.
    EXPECT_TRUE(m.lines[2].starts_with(" => Please check your input file at line:")) << m.lines[2];
}

TEST_F(Write_Pcr_Test, RigidBodyOrdinaryAtomsAndRefusals) {
    Phase_Text p;
    p.nat = 2;
    p.jbt = 4;
    // P6 2.4 asks for betas, -4.5 for the form-factor lines without betas.
    p.atoms = "O O 0 0 0 0.5 1 2.4 0 0 0\n 0 0 0 0 0\n 0.6 0 0 0 0 0\n 0 0 0 0 0 0\n"
              "Ow O 0 0 0 0.5 1 -4.5 0 0 0\n 0 0 0 0 0\n 1 2 3 4 5 6 7\n 0 0 0 0 0 0 0\n"
              " 8 9 10 11 12 13 14\n 0 0 0 0 0 0 0\n";
    Captured_Messages.clear();
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    // P6 is a real in the file and is rounded to the nearest integer, halves away from zero: 2.4
    // gives 2 and -4.5 gives -5.
    EXPECT_EQ(t::N_t[0], 2);
    EXPECT_EQ(t::N_t[1], -5);
    // The two form-factor lines fill slots 19 to 32, so the last number, 14, is in slot 32.
    EXPECT_EQ(t::Atom_Param_Table.value(2, 32), 14.0f);
    EXPECT_EQ(
        messages_trimmed(),
        std::vector<std::string>{" Warning!!, Some anisotropic Beta of atom O      exceeds 0.5!"});
    struct Case {
        std::string atoms, message;
    };
    // The first case fails on its label alone, as nothing before it can be its head. The second
    // needs its group line too, because KIND is the last number there.
    const Case refused[] = {
        {"C2 C 0 0 0 0.5 1 0 0 0 0\n",
         " => Rigid-body atom C2: no group atom (label number 1) before it in the phase"},
        {"C1 C 0 0 0 0.5 1 0 0 0 0\n 0 0 0 0 0 0 0 0\n 1 1 1 0 0 0 0 0 1 7\n 0 0 0 0 0 0 0\n",
         " => Rigid-body group C1: KIND = 7 with DEG = 1 (allowed kinds 0 to 3, or -21, -20, -12, "
         "-10, -2, -1)"},
    };
    p.nat = 1;
    for (const auto &c : refused) {
        p.atoms = c.atoms;
        EXPECT_EQ(read(file_of({p})), 100) << c.atoms;
        EXPECT_EQ(last_message(), c.message);
    }
}

} // namespace

// ---- Symmetry-mode phases -------------------------------------------------

// Nuclear atom lines as the writer writes them (a blank comment after two
// blanks).
const char *Mode_Atoms =
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "Pb     Pb      0.18820  0.25000  0.16700  0.78957   0.50000   0   0   0    0  \n"
    "                  0.00     0.00     0.00     0.00      0.00\n"
    "S      S       0.06300  0.25000  0.68600  0.78957   0.50000   0   0   0    0  \n"
    "                  0.00     0.00     0.00     0.00      0.00\n";

// The text of a mode block: the count of vectors, one line for each, then the amplitudes as given.
// Vectors alternate between Pb and S and two of them make a mode: i = 1 and 2 are mode 1, i = 3 is
// mode 2 on Pb. Components and coefficient depend on i, so a vector read into the wrong row shows.
std::string mode_block(int vectors, const std::string &amplitudes) {
    std::string b = "! Polarisation Vectors of Symmetry Modes for each atom \n" +
                    rt::write_fmt("(a,i4)", {"V_MODES ", vectors}) +
                    "\n! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff\n";
    for (int i = 1; i <= vectors; ++i)
        b += rt::write_fmt("(i4,2(2x,a),2x,3f10.6,f12.6)",
                           {(i + 1) / 2, i % 2 ? "Pb    " : "S     ", "GM1+        ",
                            0.1f * static_cast<float>(i), 0.0f, -0.25f,
                            1.0f / static_cast<float>(i)}) +
             "\n";
    return b + "! Amplitudes of Symmetry Modes  \n" + amplitudes;
}

// nat is 2 for the two atoms of Mode_Atoms, and kind 6 makes the reader expect a mode block after
// them.
Phase_Text mode_phase(int vectors, const std::string &amplitudes) {
    Phase_Text p;
    p.nat = 2;
    p.jbt = 6;
    p.atoms = std::string(Mode_Atoms) + mode_block(vectors, amplitudes);
    return p;
}

TEST_F(Write_Pcr_Test, SymmetryModesOfTwoPhases) {
    // The phases differ in the number of vectors, the number of amplitudes and the bound, and the
    // larger count of vectors comes first, as the reader demands.
    const Phase_Text p1 = mode_phase(3, "A_MODES    3     1 0 1\nMax_Amplitude    1.5000\n"
                                        "      GM1+[Pb]A1          0.100000     11.000000\n"
                                        "      GM1+[S]A1          -0.200000      0.000000\n"
                                        "      GM2+[Pb]B2          0.000000     21.000000\n");
    const Phase_Text p2 = mode_phase(2, "A_MODES    2     1 1\n"
                                        "      A1                  0.500000     31.000000\n"
                                        "      A2                  1.000000      0.000000\n");
    const std::string w = round_trip(file_of({p1, p2}));
    EXPECT_NE(w.find(p1.atoms), std::string::npos) << w;
    EXPECT_NE(w.find(p2.atoms), std::string::npos) << w;
    EXPECT_TRUE(t::Symmetry_Modes_Present);
    // The number of rows is that of the first phase; phase 2 uses two of them.
    EXPECT_EQ(t::Mode_Vector_Table.rows, 3);
    const auto &v = t::Mode_Vector_Table.at(3, 1);
    // The third vector is the first of mode 2: (3 + 1) / 2 = 2.
    EXPECT_EQ(v.Nm, 2);
    EXPECT_EQ(v.Atm, "Pb");
    EXPECT_EQ(v.Irrep, "GM1+");
    EXPECT_FLOAT_EQ(v.Vx, 0.3f);
    // Compared exactly: 1/3 was written with six decimals, and it is that text which was read.
    EXPECT_EQ(v.Coeff, 0.333333f);
    EXPECT_EQ(t::Mode_Vector_Table.at(2, 2).Atm, "S");
    EXPECT_EQ(t::Mode_Selection[0], (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(t::Mode_Selection[1], (std::vector<int>{1, 1}));
    EXPECT_EQ(t::N_Amplitudes[0], 3);
    EXPECT_EQ(t::Phase_Header[0].Furth, 3);
    // Amplitudes are added after the 97 slots of a phase: three give 100 and two give 99. The
    // second amplitude of phase 1 is therefore slot 99 and the third slot 100.
    EXPECT_EQ(t::Phase_Slot_Count[0], 100);
    EXPECT_EQ(t::Phase_Slot_Count[1], 99);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 99, 1), -0.2f);
    EXPECT_EQ(t::Phase_Param_Table.code(1, 100, 1), 21.0f);
    // Names are padded with blanks to 14 characters.
    EXPECT_EQ(t::Amplitude_Names[0][1], "GM1+[S]A1     ");
    EXPECT_TRUE(lkrn_results_state::Max_Amplitude_Given[0]);
    EXPECT_EQ(lkrn_results_state::Max_Amplitude[0], 1.5f);
    EXPECT_FALSE(lkrn_results_state::Max_Amplitude_Given[1]);
}

TEST_F(Write_Pcr_Test, SymmetryModeSelectionAndBound) {
    const auto amplitudes = [](int n) {
        std::string a;
        for (int k = 1; k <= n; ++k)
            a += " A" + rt::int_text(k) + " 0.0 0.0\n";
        return a;
    };
    struct Case {
        int n;
        std::string selectors;
        std::vector<int> selection;
    };
    // A first number below N counts a list: "3 2 -4 5" names three amplitudes, a positive one gets
    // 1, a negative one 0, and the rest stay at -1. N alone sets every entry to 1, and -N sets
    // them to 0. A first number 1 starts the entries themselves, one for each amplitude.
    const Case cases[] = {
        {6, "3 2 -4 5", {-1, 1, -1, 0, 1, -1}},
        {5, "5", {1, 1, 1, 1, 1}},
        {5, "-5", {0, 0, 0, 0, 0}},
        {5, "", {-1, -1, -1, -1, -1}},
        {4, "1 0 1 1", {1, 0, 1, 1}},
        // No selector is -3, which for three amplitudes is -N.
        {3, "", {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selectors);
        const std::string head = "A_MODES " + rt::int_text(c.n) + " " + c.selectors + "\n";
        ASSERT_EQ(read(file_of({mode_phase(1, head + amplitudes(c.n))})), 0) << all_messages();
        EXPECT_EQ(t::Mode_Selection[0], c.selection);
    }
    // The bound: any case, 2.0 without a number; another line is the first amplitude.
    struct Bound {
        std::string line;
        bool given;
        float value;
    };
    // The word is found in any case and after leading blanks. The last case has no such line at
    // all.
    const Bound bounds[] = {
        {"MAX_AMPLITUDE 0.75\n", true, 0.75f},
        {"  max_amplitude\n", true, 2.0f},
        {"", false, 0.0f},
    };
    for (const auto &b : bounds) {
        SCOPED_TRACE(b.line);
        ASSERT_EQ(read(file_of({mode_phase(1, "A_MODES 2 2\n" + b.line + amplitudes(2))})), 0)
            << all_messages();
        EXPECT_EQ(lkrn_results_state::Max_Amplitude_Given[0], b.given);
        EXPECT_EQ(lkrn_results_state::Max_Amplitude[0], b.value);
        // Shows that looking for the bound did not use up the first amplitude when there was no
        // bound line.
        EXPECT_EQ(t::Amplitude_Names[0][0], "A1            ");
    }
}

TEST_F(Write_Pcr_Test, SymmetryModeRefusals) {
    struct Case {
        std::vector<Phase_Text> phases;
        std::vector<std::string> messages;
    };
    // One more than the maximum. Only 1703 amplitude lines follow, but the count is refused before
    // they matter.
    std::string many = "A_MODES 1704 1704\n";
    for (int k = 1; k <= 1703; ++k)
        many += " A 0 0\n";
    // Ten vectors are of modes 1 to 5.
    const std::string five = "A_MODES 5 5\n A1 0 0\n A2 0 0\n A3 0 0\n A4 0 0\n A5 0 0\n";
    // In the second case the first phase has ten vectors and the next twelve, more than a table
    // sized by the first phase has rows for. In the last, three selectors are listed and 9 lies
    // beyond the seven amplitudes.
    const Case cases[] = {
        {{mode_phase(0, "")}, {" Number of vector modes equal to ZERO ! "}},
        {{mode_phase(10, five), mode_phase(12, "")},
         {" Allocation problem: The first phase must have the highest number of modes! ",
          " Change the order of phases in order to have N_vector_modes(Phase-1) > "
          "N_vector_modes(Phase-n) "}},
        {{mode_phase(1, many)}, {" Too many amplitudes ! Maximum number:   1703"}},
        {{mode_phase(1, "A_MODES 7 3 1 -2 9\n")}, {" => Phase#  1: mode selector 9 outside 1..7"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read(file_of(c.phases)), 100);
        std::vector<std::string> got = messages();
        // Cuts the messages to the number expected, so that lines added after them do not count. A
        // shorter list stays short and fails the comparison.
        got.resize(std::min(got.size(), c.messages.size()));
        EXPECT_EQ(got, c.messages);
    }
    // More vectors than the file has bytes (a damaged count) size no table.
    for (const char *count : {"50000000", "2000000000"}) {
        Phase_Text huge = mode_phase(1, five);
        huge.atoms = std::string(Mode_Atoms) + "V_MODES " + count + "\n 1 Pb GM1 0 0 0 1\n" + five;
        // Emptied first, since the reads above leave a table and the check below must show that
        // none was made by this read.
        t::Mode_Vector_Table = {};
        EXPECT_EQ(read(file_of({huge})), 100) << count;
        const std::vector<std::string> got = messages();
        ASSERT_FALSE(got.empty()) << count;
        EXPECT_EQ(got.front(), " Number of vector modes beyond the lines of the control file ! ");
        EXPECT_TRUE(t::Mode_Vector_Table.records.empty()) << count;
    }
    // Ten and ten vectors are accepted.
    EXPECT_EQ(read(file_of({mode_phase(10, five), mode_phase(10, five)})), 0) << all_messages();
    // A line that is not a vector, or not an amplitude, says which one was read.
    Phase_Text p = mode_phase(2, "A_MODES 2 2\n A1 0 0\n x y z\n");
    EXPECT_NE(read(file_of({p})), 0);
    EXPECT_EQ(messages().back(),
              " Is the number of given amplitudes correct? Reading amplitude #      2");
    // Two vectors are announced and one follows, so the next line of the file is read as the
    // second and does not fit.
    p.atoms = std::string(Mode_Atoms) + "V_MODES 2\n 1 Pb GM1 0 0 0 1\n";
    EXPECT_NE(read(file_of({p})), 0);
    EXPECT_EQ(messages().back(), " Is the number of given polarisation vectors correct? Reading "
                                 "pol.vec. #      2");
}

// The selection written, read back: every selection of entries 1, 0 and -1
// for up to six amplitudes, and patterns and random selections up to 1703.
TEST(Mode_Selection, WrittenSelectionReadsBack) {
    t::Nph = 1;
    t::Phase_Header[0] = {};
    t::Phase_Header[0].Jbt = 6;
    // A generator of its own with a fixed start gives the same selections in every run.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps without harm. The high bits are used, and the remainder by 3
        // less 1 gives -1, 0 or 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 16) % 3u) - 1;
    };
    std::vector<std::vector<int>> selections;
    for (int n = 1; n <= 6; ++n) {
        int total = 1;
        for (int k = 0; k < n; ++k)
            total *= 3;
        // Counts through the selections by writing code in base 3, one digit for each entry,
        // lowest first. For n = 2, code 5 has the digits 2 and 1, which are the entries 1 and 0.
        // For n = 6 there are 729.
        for (int code = 0; code < total; ++code) {
            std::vector<int> e;
            for (int k = 0, c = code; k < n; ++k, c /= 3)
                e.push_back(c % 3 - 1);
            selections.push_back(e);
        }
    }
    // The sizes lie close around 100, where a list needs a second record, and reach up to the
    // largest number allowed.
    for (int n : {7, 8, 10, 33, 98, 99, 100, 101, 102, 150, 999, 1000, 1703}) {
        for (int x : {1, 0, -1})
            selections.emplace_back(static_cast<std::size_t>(n), x);
        for (int r = 0; r < 3; ++r) {
            std::vector<int> e;
            for (int k = 0; k < n; ++k)
                e.push_back(next());
            selections.push_back(e);
        }
        // One entry differs from the rest: the list form of one or N - 1.
        for (int x : {1, 0, -1}) {
            std::vector<int> e(static_cast<std::size_t>(n), x);
            // Always a value other than x: -1 for 1, and 1 for 0 and -1.
            e.back() = x == 1 ? -1 : 1;
            selections.push_back(e);
        }
    }
    // Lists that fill the first record exactly, or one number more.
    for (int listed : {99, 100}) {
        std::vector<int> e(150, -1);
        // The listed entries start at index 50, so 100 of them end at the last index, 149. They
        // alternate between 0 and 1, which gives both signs in the written list.
        for (int k = 0; k < listed; ++k)
            e[static_cast<std::size_t>(k + 50)] = k % 2;
        selections.push_back(e);
    }
    // The raw forms: a first entry 2 or -2, values beyond 1 kept.
    selections.push_back({2, 0, 0, 0});
    selections.push_back({-2, 1, 0, -1, 1});
    selections.push_back({1, 15, -7, 0});
    for (const auto &e : selections) {
        const int n = static_cast<int>(e.size());
        // One vector, because the reader refuses a block with none.
        t::N_vector_modes[0] = 1;
        t::Mode_Vector_Table.rows = 1;
        t::Mode_Vector_Table.records.assign(1, {1, "Pb", "GM1+", 1.0f, 0.0f, 0.0f, 0.5f});
        t::N_Amplitudes[0] = n;
        t::Mode_Selection[0] = e;
        t::Amplitude_Names[0].assign(static_cast<std::size_t>(n), "A");
        lkrn_results_state::Max_Amplitude_Given[0] = false;
        rt::open_text_unit(40);
        lkrn_pcr_atoms::Write_Mode_Block(40, 1);
        const std::string text = rt::unit_text(40).value_or("");
        rt::close_unit(40);
        // The text just written becomes the control file itself, read from its first line.
        rt::open_text_unit(lkrn_pcr_lines::Pcr_Unit, text);
        auto &st = lkrn_string_utilities::FindFMT_State;
        // The error state is global and would carry over from an earlier read.
        st.error_code = 0;
        st.message_lines.line_count = 0;
        // Emptied so that the comparison below cannot succeed on the selection that was written.
        t::Mode_Selection[0].clear();
        const bool ok = lkrn_pcr_atoms::Read_Mode_Block(1);
        rt::close_unit(lkrn_pcr_lines::Pcr_Unit);
        ASSERT_TRUE(ok) << text;
        // An empty line would appear if a list that just fills a record opened another one with
        // nothing in it.
        EXPECT_EQ(text.find("\n\n"), std::string::npos) << text;
        // The text can hold 1703 amplitude lines, so the output of a failure is cut short.
        ASSERT_EQ(t::Mode_Selection[0], e) << text.substr(0, 2000);
    }
}

TEST(Mode_Selection, EndOfFileAtTheBoundIsNoBound) {
    t::Nph = 1;
    t::Phase_Header[0] = {};
    t::Phase_Header[0].Jbt = 6;
    // Set beforehand, so that the check at the end shows that the reader cleared it.
    lkrn_results_state::Max_Amplitude_Given[0] = true;
    // The file ends right after the amplitude count, where a bound might have followed. That is no
    // error.
    rt::open_text_unit(lkrn_pcr_lines::Pcr_Unit, "V_MODES 1\n 1 Pb GM1 0 0 1 1\nA_MODES 0\n");
    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 0;
    EXPECT_TRUE(lkrn_pcr_atoms::Read_Mode_Block(1));
    rt::close_unit(lkrn_pcr_lines::Pcr_Unit);
    EXPECT_FALSE(lkrn_results_state::Max_Amplitude_Given[0]);
    // No amplitudes, so the slots of the phase stay at 97.
    EXPECT_EQ(t::Phase_Slot_Count[0], 97);
}

TEST_F(Write_Pcr_Test, TheNextFileStartsWithEmptyAtomKindTables) {
    // Three files are read in turn, each of a kind that fills tables the next one does not use:
    // modes, then multipoles and vectors, then plain atoms.
    ASSERT_EQ(read(file_of({mode_phase(1, "A_MODES 1 1\n A1 0 0\n")})), 0) << all_messages();
    Phase_Text p;
    p.nat = 7;
    p.jbt = 10;
    p.atoms = Crystal_Magnetic_Atoms;
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    EXPECT_FALSE(t::Symmetry_Modes_Present);
    EXPECT_EQ(t::N_vector_modes[0], 0);
    EXPECT_TRUE(t::Mode_Selection[0].empty());
    // Mn1 is magnetic with Vek 0, which marks vector 1; the plain phase read next must leave this
    // entry at 0.
    EXPECT_EQ(t::Kvec_In_Use[0][1], 1);
    p.jbt = 0;
    p.atoms = Mode_Atoms;
    p.nat = 2;
    ASSERT_EQ(read(file_of({p})), 0) << all_messages();
    // Both the count and the records are checked, since a count of 0 alone could leave old records
    // behind.
    EXPECT_EQ(t::Multipole_Atom_Table.count, 0);
    EXPECT_TRUE(t::Multipole_Atom_Table.records.empty());
    EXPECT_EQ(t::Kvec_In_Use[0][1], 0);
}
