// kstr on small control files of special scatterers: flipping ratios of MPOL atoms and of a
// d orbital over the tabulated radial integrals, with the set-up table of their form factors
// and the structure factors of the listing; spherical-harmonic scatterers whose terms are
// given in any order. The references are periodictable's <j> coefficients, scipy and cctbx
// (scripts/fixtures/special_form_factor_runs_references.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/driver/special_form_factor_references.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace special_form_factor_run {

namespace fs = std::filesystem;
namespace sffr = special_form_factor_references;

const char *const Header = R"(NPATT   1   1
W_PAT   1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   JOB   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1
!File names of data(patterns) files
CODE.int
!
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1
!
!NCY  Eps  R_at  R_an  R_pr  R_gl
  1  0.01  1.00  1.00  1.00  1.00
      0    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
Special
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
)";

const char *const Tail = R"(!-------> Scale, Extinction and  Cell Parameters for Pattern #  1
!  Scale Factors
   1.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1
     0.00     0.00     0.00     0.00     0.00     0.00
!  Extinction Parameters
! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model
   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0
     0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma      #Cell Info
   4.000000   5.000000   6.000000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
! x-Lambda/2  +          Not yet used parameters
    0.00000     0.00000     0.00000     0.00000     0.00000
       0.00        0.00        0.00        0.00        0.00
)";

const char *const Zero_Codes7 = "      0.00    0.00    0.00    0.00    0.00    0.00    0.00\n";

std::string replaced(std::string text, const std::string &from, const std::string &to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string control_file(const std::string &code, const std::string &title, int job,
                         const std::string &phase) {
    std::string head = replaced(replaced(Header, "CODE", code), "JOB", std::to_string(job));
    return title + "\n" + head + phase + Tail;
}

// Fe3 and Gd3 take <j0>..<j6> weighted by c0..c6, Ni2 one d orbital over the tabulated
// radial integrals of Ni2+ (radial model 1 of its record), O only scatters nuclearly.
std::string flipping_phase() {
    std::string p = "   4   0   0  10   0   0   0          0.0000   0   0\n"
                    "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
                    "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    1      0      0\n"
                    "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
                    "  0.000  0.000  1.000  1.000  1.000  3.000  0.000\n!\n"
                    "P 1                  Mag <--Space group symbol\n   1\n";
    const std::string codes5 = "                      0.00     0.00     0.00     0.00     0.00\n";
    auto atom = [&](const char *line, const char *ff1, const char *ff2) {
        p +=
            std::string(line) + "\n" + codes5 + ff1 + "\n" + Zero_Codes7 + ff2 + "\n" + Zero_Codes7;
    };
    atom("Fe3    MPOL   0   0  0.00000  0.00000  0.00000  0.30000   1.00000   4    0",
         "    2.0000  0.3000  0.0000  0.0000  0.0000  0.0000  0.0000",
         "    0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000");
    atom("Gd3    MPOL   0   0  0.50000  0.10000  0.20000  0.40000   1.00000   4    0",
         "    1.0000  0.5000  0.2000  0.1000  0.0000  0.0000  0.0000",
         "    0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000");
    atom("Ni2    QUAD   0   0  0.10000  0.50000  0.30000  0.20000   1.00000   4    0",
         "    1.5000  0.3000  0.9000 30.0000  0.0000  0.0000  0.4000",
         "  -50.0000  0.2000 70.0000  2.5000  0.0000  0.0000  0.0000");
    p += "  0  1  0  0  0  0\n  0.0 0.0 0.0 1.0\n";
    p += "O      O      0   0  0.25000  0.31000  0.12000  0.50000   1.00000   0    0\n" + codes5;
    return p;
}

// One Cl atom of kind SASH in P 2 2 2 with four harmonic terms in the given order.
std::string sash_phase(const std::string &terms, const std::string &coefficients) {
    return "   1   0   0   0   0   0   0          0.0000   0   0\n"
           "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
           "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    0      0      0\n"
           "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
           "  0.000  0.000  1.000  1.000  1.000  3.000  0.000\n!\n"
           "P 2 2 2                  <--Space group symbol\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
           "Cl     SASH     0.11000  0.23000  0.37000  0.50000   1.00000   0   0   4    0\n"
           "                   0.00     0.00     0.00     0.00     0.00\n"
           "    0.6000    1.0000 " +
           coefficients + "    0.0000\n" + Zero_Codes7 +
           "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n" +
           Zero_Codes7 + "ylmp  4 0.8 0.6 0.0 -0.6 0.8 0.0 0.0 0.0 1.0\n" + terms + "\n";
}

std::string int_file(bool flipping) {
    std::string s = flipping
                        ? "Flipping ratios\n(3i4,2f10.4,i4,5f8.4)\n1.00000 2 0 0.95 0.90 0 0 0\n"
                        : "Intensities\n(3i4,2f8.2,i4)\n0.71073 0 0\n";
    char line[96];
    for (const auto &h : sffr::Hkl) {
        if (flipping)
            std::snprintf(line, sizeof line, "%4d%4d%4d%10.4f%10.4f%4d%8.4f%8.4f%8.4f%8.4f%8.4f\n",
                          h[0], h[1], h[2], 1.0, 0.01, 1, 0.8, 1.0, 0.0, 0.0, 0.0);
        else
            std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f%4d\n", h[0], h[1], h[2], 100.0,
                          1.0, 1);
        s += line;
    }
    return s;
}

std::string run(const fs::path &dir, const std::string &code, const std::string &pcr,
                bool flipping) {
    fs::create_directories(dir);
    lkrn_test::write_file(dir / (code + ".pcr"), pcr);
    lkrn_test::write_file(dir / (code + ".int"), int_file(flipping));
    const auto r = lkrn_test::run_process(KSTR_PATH, {code}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    return lkrn_test::read_file(dir / (code + ".out"));
}

// The numbers of the listing rows of the reflections after the heading, by h k l.
std::vector<std::vector<double>> listed_rows(const std::string &out, const std::string &heading) {
    std::vector<std::vector<double>> rows;
    const auto lines = lkrn_test::lines_of(out);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find(heading) == std::string::npos)
        ++i;
    for (i += 2; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        if (v.size() < 10)
            break;
        rows.push_back(v);
    }
    return rows;
}

// The set-up table's values at s = 0.01 j for the atom of the heading line.
std::vector<double> table_of(const std::string &out, const std::string &atom) {
    const auto lines = lkrn_test::lines_of(out);
    std::vector<double> v;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == " => Initial magnetic form-factor for atom: " + atom) {
            for (std::size_t k = i + 3; k < i + 13 && k < lines.size(); ++k) {
                std::istringstream in(lines[k]);
                for (double x; in >> x;)
                    v.push_back(x);
            }
            break;
        }
    return v;
}

// The set-up table of MPOL atoms read the atoms' species before the scattering set-up had
// handed them to the form-factor routines, and printed 0 for every value; an orbital atom
// over the tabulated radial integrals had no species at all, so that its form factor was
// 0 in the cycles too and every flipping ratio came out 1. The listing printed 0 for the
// nuclear and magnetic structure factors, which the flipping ratio kept to itself.
TEST(Special_Form_Factor_Run, MpolAndTabulatedOrbitalAtomsGiveTheirFormFactorsAndFlippingRatios) {
    lkrn_test::Scratch_Dir dir;
    const std::string out = run(dir.path() / "flip", "flip",
                                control_file("flip", "Flipping ratios", 1, flipping_phase()), true);
    const char *atoms[] = {"Fe3  MPOL", "Gd3  MPOL", "Ni2  QUAD"};
    for (std::size_t a = 0; a < 3; ++a) {
        const auto v = table_of(out, atoms[a]);
        ASSERT_EQ(v.size(), 100u) << atoms[a];
        for (std::size_t j = 0; j < sffr::Table_Index.size(); ++j)
            EXPECT_NEAR(v[static_cast<std::size_t>(sffr::Table_Index[j] - 1)], sffr::Table[j][a],
                        2e-5)
                << atoms[a] << " s = 0.01 x " << sffr::Table_Index[j];
    }
    const auto rows = listed_rows(out, " => Flipping Ratios (I+/I-):");
    ASSERT_EQ(rows.size(), sffr::Hkl.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &r = rows[i];
        SCOPED_TRACE(testing::Message() << r[0] << " " << r[1] << " " << r[2]);
        ASSERT_EQ(r[0], sffr::Hkl[i][0]);
        EXPECT_NEAR(r[6], sffr::Flip[i][0], 2e-4); // (I+/I-)cal
        for (std::size_t c = 0; c < 4; ++c)        // Nucl(A), Nucl(B), Mag(A), Mag(B)
            EXPECT_NEAR(r[8 + c], sffr::Flip[i][1 + c], 2e-4) << "column " << c;
    }
}

// Only the Bessel functions up to the order of the last term were computed: a shape whose
// last term was not of the highest order lost the others (|F|^2 of 3 1 2 was 0.295, not
// 3.663). Two orders of the same four terms give cctbx's and scipy's |F|^2.
TEST(Special_Form_Factor_Run, HarmonicTermsInAnyOrderGiveTheSameStructureFactors) {
    lkrn_test::Scratch_Dir dir;
    struct Order {
        const char *name, *terms, *coefficients;
    };
    const Order orders[] = {
        {"sorted", "0 0 1 1 0 1 2 1 0 3 2 1", "   1.0000    0.5000    0.8000    0.4000"},
        {"unsorted", "3 2 1 0 0 1 1 0 1 2 1 0", "   0.4000    1.0000    0.5000    0.8000"},
    };
    for (const auto &o : orders) {
        SCOPED_TRACE(o.name);
        const std::string code = o.name;
        const std::string out =
            run(dir.path() / code, code,
                control_file(code, "SASH", 0, sash_phase(o.terms, o.coefficients)), false);
        const auto rows = listed_rows(out, " => F2cal= scale*Corr*F2");
        ASSERT_EQ(rows.size(), sffr::Hkl.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i][6], sffr::Sash_F2[i], 1e-3 + 2e-4 * sffr::Sash_F2[i])
                << rows[i][0] << " " << rows[i][1] << " " << rows[i][2];
    }
}

} // namespace special_form_factor_run
