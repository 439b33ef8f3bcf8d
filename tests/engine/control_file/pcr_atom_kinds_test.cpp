// The atom blocks of the magnetic, crystal+magnetic, modulated, rigid-body and
// symmetry-mode phases: round trips (the written block is the block read,
// byte for byte), the tables each kind fills, its warnings and its refusals.
#include <cmath>
#include <sstream>

#include "engine/control_file/pcr_atom_kinds.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Captured_Messages;
using lkrn_test::Write_Pcr_Test;

namespace {

void replace(std::string &text, const std::string &from, const std::string &to) {
    const auto k = text.find(from);
    ASSERT_NE(k, std::string::npos) << from;
    text.replace(k, from.size(), to);
}

const char *Phase_Start =
    "!-------------------------------------------------------------------------"
    "------\n!  Data for PHASE";
const char *Plot_Start = "!  2Th1/TOF1";
const char *Symbol_Line = "P n m a                  <--Space group symbol\n";

// One phase of the example file with other flags, symmetry and atoms.
struct Phase_Text {
    int nat = 0, jbt = 0, isy = 0, nvk = 0;
    std::string more_line; // "Jvi Jdi Hel Sol Mom Ter N_Domains", More 1 when given
    std::string commands;  // lines of a COMMANDS block
    std::string symbol_line = Symbol_Line;
    std::string symmetry; // lines after the symbol
    std::string atoms;    // the atom block with its comment header
    std::string after;    // lines after the phase's profile lines (vectors)
};

std::string phase_block(const std::string &block, const Phase_Text &p) {
    std::string b = block;
    replace(b, "PbSO4\n",
            "PbSO4\n" + (p.commands.empty() ? "" : "COMMANDS\n" + p.commands + "END\n"));
    replace(b, "   5   0   0   0   0   0   0       1213.0400   0   0\n",
            rt::write_fmt("(7i4,f16.4,2i4)", {p.nat, 0, 0, p.jbt, p.isy, 0, 0, 1213.04f, p.nvk,
                                              p.more_line.empty() ? 0 : 1}) +
                "\n" + (p.more_line.empty() ? "" : p.more_line + "\n"));
    const auto from = b.find(Symbol_Line);
    const auto to = b.find("!-------> Profile");
    b.replace(from, to - from, p.symbol_line + p.symmetry + p.atoms);
    return b + p.after;
}

// The example with its phase replaced by the phases given.
std::string file_of(const std::vector<Phase_Text> &phases) {
    const std::string text = lkrn_test::test_data("setup/neutron.pcr");
    const auto k0 = text.find(Phase_Start);
    const auto k1 = text.find(Plot_Start);
    const std::string block = text.substr(k0, k1 - k0);
    std::string out = text.substr(0, k0);
    for (const auto &p : phases)
        out += phase_block(block, p);
    out += text.substr(k1);
    replace(out, "!Nph Dum Ias Nre Cry Opt Aut\n   1",
            "!Nph Dum Ias Nre Cry Opt Aut\n" +
                rt::write_fmt("(i4)", {static_cast<int>(phases.size())}));
    return out;
}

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

const char *Two_Vectors = "! Propagation vectors:\n  0.5 0.0 0.0\n  0.0 0.0 0.0\n"
                          "  0.0 0.5 0.0\n  0.0 0.0 0.0\n";

TEST_F(Write_Pcr_Test, MagneticAtomsInEachDescription) {
    struct Case {
        int jbt, isy;
        const char *more, *symmetry, *first, *second;
    };
    const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      ";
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
        EXPECT_EQ(t::Atom_Param_Table.value(2, 7), -180.0f);
        // Only magnetic atoms mark their vector.
        EXPECT_EQ(t::Kvec_In_Use[0][2], 1);
        EXPECT_EQ(t::Kvec_In_Use[0][1], 0);
    }
}

TEST_F(Write_Pcr_Test, MagneticAtomWarningsAndRules) {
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
        Captured_Messages.clear();
        ASSERT_EQ(read(file_of({p})), 0) << last_message();
        EXPECT_EQ(messages_trimmed(), c.messages);
    }
    // Without vectors Vek is 0 and a magnetic atom marks vector 1; a short
    // second line leaves slots 13, 14, 15 and 12 at 0; its betas are tested.
    Phase_Text p;
    p.nat = 1;
    p.jbt = 1;
    p.atoms = atom("0 0 0 0.5 1 0 0 0", " 1 2 3");
    ASSERT_EQ(read(file_of({p})), 0) << last_message();
    EXPECT_EQ(t::Vek[0], 0);
    EXPECT_EQ(t::Kvec_In_Use[0][1], 1);
    EXPECT_EQ(t::Atom_Param_Table.value(1, 11), 3.0f);
    for (int s : {12, 13, 14, 15})
        EXPECT_EQ(t::Atom_Param_Table.value(1, s), 0.0f) << s;
    p.atoms = atom("0 0 0 0.5 1 0 0 0", " 0 0 0 0.6 0 -0.51 0");
    Captured_Messages.clear();
    ASSERT_EQ(read(file_of({p})), 0) << last_message();
    EXPECT_EQ(messages_trimmed(),
              std::vector<std::string>(2, " Warning!!, Some anisotropic Beta of atom Mn1    "
                                          "exceeds 0.5!"));
    // A vector number the tables cannot hold.
    p.nvk = 1;
    p.after = "  0.5 0.0 0.0\n  0.0 0.0 0.0\n";
    p.atoms = "Mn1 MN 1 385 0 0 0 0.5 1 0 0 0\n";
    EXPECT_EQ(read(file_of({p})), 100);
    EXPECT_EQ(last_message(), " => Atom Mn1: propagation vector number Vek = 385 outside 0..384");
}

TEST_F(Write_Pcr_Test, MagneticCoordinateOfTheLayerAxis) {
    Phase_Text p;
    p.nat = 1;
    p.jbt = 1;
    p.commands = "LAYER_C 1\n";
    p.atoms = "Mn1 MN 1 0 0.1 0.2 13.916 0.5 1 0 0 0\n 0 0 0 0 0 0 0 0\n"
              " 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n";
    ASSERT_EQ(read(file_of({p})), 0) << last_message();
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
    Phase_Text p1, p2;
    p1.nat = 7;
    p1.jbt = 10;
    p1.atoms = Crystal_Magnetic_Atoms;
    p2.nat = 1;
    p2.jbt = -10;
    p2.more_line = "   0   0   2   0   0   0      0";
    p2.atoms = Quad_Phase_Atoms;
    const std::string file = file_of({p1, p2});
    // Warnings: the moment of 20 in kind 10, the beta above 0.5.
    Captured_Messages.clear();
    ASSERT_EQ(read(file), 0) << last_message();
    EXPECT_EQ(messages_trimmed(),
              (std::vector<std::string>{
                  " Warning!!, Some magnetic moment component of atom Mn1    exceeds 14 muB!",
                  " Warning!!, Some anisotropic Beta of atom O1     exceeds 0.5!"}));
    const std::string w = round_trip(file);
    EXPECT_NE(w.find(p1.atoms), std::string::npos) << w;
    EXPECT_NE(w.find(p2.atoms), std::string::npos) << w;
    // Multipolar records in file order over both phases; the shape has its own.
    const auto &m = t::Multipole_Atom_Table;
    ASSERT_EQ(m.count, 5);
    EXPECT_EQ(t::Spc[1], 1); // Mo1
    EXPECT_EQ(t::Spc[2], 2); // Cu1
    EXPECT_EQ(t::Spc[3], 1); // Ni1, shape record 1
    EXPECT_EQ(t::Spc[5], 3); // Co1
    EXPECT_EQ(t::Spc[7], 5); // Ti1 of phase 2
    EXPECT_EQ(m.records[0].frame_flag, -1);
    EXPECT_EQ(m.records[0].frame_line, "1 2 O1 O2 O3 O4");
    EXPECT_EQ(m.records[0].axis, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(m.records[0].exponents, (std::array<int, 6>{2, 4, 4, 4, 4, 4}));
    EXPECT_EQ(m.records[1].frame_flag, 0);
    EXPECT_EQ(m.records[1].angle, 90.0f);
    EXPECT_EQ(m.records[2].angle, -180.0f);
    EXPECT_EQ(m.records[3].exponents, (std::array<int, 6>{2, 1, 3, 0, 0, 0}));
    // MULT fills five lines (slots 19-53), HXAP three, the others two.
    EXPECT_EQ(t::Atom_Param_Table.value(2, 50), 4.5f);
    EXPECT_EQ(t::Atom_Param_Table.code(2, 50), 61.0f);
    EXPECT_EQ(t::Atom_Param_Table.value(6, 33), 5.5f);
    EXPECT_EQ(t::Atom_Param_Table.value(2, 13), 0.01f);
    EXPECT_EQ(t::Atom_Param_Table.value(3, 22), -180.0f);
    EXPECT_EQ(t::Sash_Shape_Table.at(0).indices[1], (std::array<int, 3>{4, 2, -1}));
}

TEST_F(Write_Pcr_Test, CrystalMagneticReadingRules) {
    Phase_Text p;
    p.nat = 7;
    p.jbt = -10;
    std::string atoms = Crystal_Magnetic_Atoms;
    // An angle with a zero axis; the moment of 20 is an angle in kind -10.
    replace(atoms, "  90.0000    0.0000  0.0000  1.0000", " 90 0 0 0");
    // A type in lower case is none of the models: two pairs and nothing else.
    replace(atoms, "V1     DISP", "V1     disp");
    atoms.erase(atoms.find("! Exponents(np, ns)"));
    p.atoms = atoms;
    Captured_Messages.clear();
    ASSERT_EQ(read(file_of({p})), 0) << last_message();
    const auto &m = t::Multipole_Atom_Table;
    ASSERT_EQ(m.count, 3);
    EXPECT_EQ(m.records[1].axis, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(m.records[1].angle, 90.0f);
    EXPECT_EQ(t::Spc[6], 4);
    EXPECT_EQ(
        messages_trimmed(),
        std::vector<std::string>{" Warning!!, Some anisotropic Beta of atom O1     exceeds 0.5!"});
    // Layered or not, the coordinates are tested, as coordinates.
    p.nat = 1;
    p.commands = "LAYER_A 1\n";
    p.atoms = "Mn1 MN 0 0 8.48 0 0 0.5 1 0 0\n 0 0 0 0 0\n";
    Captured_Messages.clear();
    ASSERT_EQ(read(file_of({p})), 0) << last_message();
    EXPECT_EQ(
        messages_trimmed(),
        std::vector<std::string>{" Warning!!, Fractional coordinate of atom Mn1    exceeds 1.2!"});
    // A frame line that is neither form stops the reading.
    p.nat = 7;
    p.commands.clear();
    atoms = Crystal_Magnetic_Atoms;
    replace(atoms, "1 2 O1 O2 O3 O4", "x 2 O1 O2 O3 O4");
    p.atoms = atoms;
    EXPECT_NE(read(file_of({p})), 0);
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
    p2.jbt = -15;
    const std::string file = file_of({p1, p2});
    Captured_Messages.clear();
    ASSERT_EQ(read(file), 0) << last_message();
    EXPECT_EQ(messages_trimmed(),
              std::vector<std::string>(2, " Warning!!, Some magnetic moment component of atom Fe1  "
                                          "  exceeds 14 muB!"));
    const std::string w = round_trip(file);
    EXPECT_NE(w.find(p1.atoms), std::string::npos) << w;
    EXPECT_NE(
        w.find("!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  Dep  "
               "Dvek\n!Line below:Codes\n"),
        std::string::npos);
    const auto &rs = lkrn_results_state::Displacement_Waves;
    EXPECT_EQ(rs[0], 2);
    EXPECT_EQ(rs[1], 1);
    EXPECT_EQ(t::Dep[0][0], 1);
    EXPECT_EQ(t::Dvek[0][1], 2);
    auto &at = t::Atom_Param_Table;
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
    ASSERT_EQ(read(file_of({p})), 0) << last_message();
    EXPECT_EQ(t::Atom_Param_Table.value(1, 19), 3.0f);
    EXPECT_EQ(t::Atom_Param_Table.value(1, 32), 4.0f);
    // Moment angles of kind -15 raise no message.
    p.jbt = -15;
    p.atoms = "Fe1 MFE3 1 0 0 0 0 0.5 1 1 0\n 0 0 0 0 0\n 3 90 180 0 0 0 0\n 0 0 0 0 0 0 0\n";
    Captured_Messages.clear();
    ASSERT_EQ(read(file_of({p})), 0) << last_message();
    EXPECT_TRUE(Captured_Messages.empty());
    struct Case {
        std::string atoms, message;
    };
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
        EXPECT_EQ(messages().at(0), c.message);
    }
}

} // namespace
