// The LaMnO3 example twice: once with nuclear and magnetic structure in one
// phase (Jbt 10, P n m a with the time-reversal signs of Pn'ma'), once as a
// nuclear phase beside a magnetic phase (Jbt 1) whose operators carry the
// magnetic matrices of Pn'ma' and whose scale, cell and profile share the
// nuclear phase's codewords. Both describe the same model: the refined Mn
// moment must agree within its standard deviation. The magnetic phase given by
// the basis functions of its irreducible representation refines as the one
// given by its magnetic matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Magnetic_Phase_Example =
    fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lamno3n";

struct Moment {
    float value = 0, sigma = 0;
};

// Slot 6 (the moment along a) of atom k with its standard deviation.
Moment moment_of(int k) {
    const auto &s = lkrn_work_arrays::Work_Arrays.SVALX;
    const int p = lkrn_engine_tables::Atom_Param_Table.param_number(k, 6);
    Moment m;
    m.value = lkrn_engine_tables::Atom_Param_Table.value(k, 6);
    if (p > 0 && s.allocated() && static_cast<std::size_t>(p) < s.size())
        m.sigma = s(static_cast<std::size_t>(p));
    return m;
}

} // namespace

TEST(Magnetic_Phase_Run, LaMnO3MomentOfAMagneticPhaseEqualsTheCombinedPhase) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"lamno3n.pcr", "lamno3n_two_phases.pcr", "LaMnO3_50k.gsas"})
        fs::copy_file(Magnetic_Phase_Example / f, dir.path() / f);

    ASSERT_EQ(lkrn_test::run_refinement("lamno3n"), 0);
    const Moment combined = moment_of(2);
    const float rwp_combined = lkrn_test::final_rwp("lamno3n.out");
    lkrn_work_arrays::Deallocate_Work_Arrays();

    ASSERT_EQ(lkrn_test::run_refinement("lamno3n_two_phases"), 0);
    for (const auto &m : lkrn_test::Captured_Messages)
        EXPECT_EQ(m.find("Singular"), std::string::npos) << m;
    const std::string out = "lamno3n_two_phases.out";
    EXPECT_EQ(lkrn_test::count_lines(out, "Convergence reached at this CYCLE"), 1);
    EXPECT_EQ(lkrn_test::count_lines(out, " => Magnetic Structure Refinement"), 1);
    EXPECT_EQ(lkrn_test::count_lines(out, "                             Mxi       Myi       Mzi  "
                                          "     b11       b22      b33    Magnetic Phase"),
              1);
    // The Mn of the magnetic phase is atom 5 (four atoms in phase 1).
    const Moment separate = moment_of(5);
    std::cout << "  Mn moment: " << separate.value << "(" << separate.sigma << "), one phase "
              << combined.value << "(" << combined.sigma << "); Rwp " << lkrn_test::final_rwp(out)
              << " and " << rwp_combined << " %\n";
    ASSERT_GT(separate.sigma, 0.0f);
    EXPECT_NEAR(separate.value, combined.value, separate.sigma)
        << "combined " << combined.value << "(" << combined.sigma << ")";
    EXPECT_NEAR(separate.value, 3.50f, 0.1f);
    EXPECT_EQ(lkrn_engine_tables::Atom_Param_Table.value(5, 7), 0.0f);
    EXPECT_EQ(lkrn_engine_tables::Atom_Param_Table.value(5, 8), 0.0f);
    // One model, one fit.
    EXPECT_NEAR(lkrn_test::final_rwp(out), rwp_combined, 0.05f * rwp_combined);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// The magnetic phase given by its symbol alone has no magnetic matrices: the run stops
// at set-up saying so, before any cycle could blame a moment for a singular matrix.
TEST(Magnetic_Phase_Run, MagneticPhaseBySymbolStopsAtSetUp) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Magnetic_Phase_Example / "LaMnO3_50k.gsas", dir.path() / "LaMnO3_50k.gsas");
    std::vector<std::string> lines =
        lkrn_test::lines_of(Magnetic_Phase_Example / "lamno3n_two_phases.pcr");
    std::ofstream out("by_symbol.pcr");
    bool in_magnetic = false, skipping = false;
    for (std::string &l : lines) {
        if (l == "LaMnO3 magnetic")
            in_magnetic = true;
        if (in_magnetic && l == "   1   0   0   1  -1   0   0          0.0000   0   0")
            l = "   1   0   0   1   0   0   0          0.0000   0   0";
        if (in_magnetic && l.starts_with("P m m m "))
            l = "P n m a                  <--Space group symbol";
        if (in_magnetic && l.starts_with("! The eight operators"))
            skipping = true;
        if (skipping && l.starts_with("! The Mn moment"))
            skipping = false;
        if (!skipping)
            out << l << '\n';
    }
    out.close();
    EXPECT_EQ(lkrn_test::run_refinement("by_symbol"), 1);
    bool said = false;
    for (const auto &m : lkrn_test::Captured_Messages) {
        EXPECT_EQ(m.find("Singular"), std::string::npos) << m;
        said = said || m.find("Magnetic phase 2 has no magnetic matrices") != std::string::npos;
    }
    EXPECT_TRUE(said);
    EXPECT_EQ(lkrn_test::count_lines("by_symbol.out", " => CYCLE No.:"), 0);
}

namespace {

// The magnetic phase of the two-phase example written with Isy -2: per operator one BASR
// line whose first three functions are the images of a unit moment along a, b and c under
// the operator's magnetic matrix of Pn'ma', followed by nbas - 3 further functions; the
// indicators nine to a line when split, as the basis-function program writes them.
std::string basis_phase_file(int nbas, bool split) {
    // Signs of the images of (1,0,0), (0,1,0), (0,0,1) under u,v,w; u,v,-w; -u,v,-w; -u,v,w.
    const int sign[4][3] = {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}};
    std::ostringstream out;
    bool skipping = false;
    int op = 0;
    for (std::string &l : lkrn_test::lines_of(Magnetic_Phase_Example / "lamno3n_two_phases.pcr")) {
        if (l == "   1   0   0   1  -1   0   0          0.0000   0   0")
            l = "   1   0   0   1  -2   0   0          0.0000   0   0";
        if (l.starts_with("!Nsym   Cen  Laue MagMat")) {
            out << "! Nsym   Cen  Laue Ireps N_Bas\n     8     1     3     1" << std::setw(6)
                << nbas << "\n! Real(0)-Imaginary(1) indicator for Ci\n";
            for (int n = 0; n < nbas; ++n)
                out << (split && n == 9 ? "\n" : "") << "  0";
            out << '\n';
            skipping = true;
            continue;
        }
        if (l == "   8   1   3   1")
            continue;
        if (skipping && l.starts_with("SYMM ")) {
            out << l << '\n';
            continue;
        }
        if (skipping && l.starts_with("MSYM ")) {
            const int *sg = sign[op++ % 4];
            // Reals of eight columns, as the basis-function program writes them: twelve
            // functions make a line of 304 characters.
            out << "BASR" << std::fixed << std::setprecision(4);
            for (int f = 0; f < 3; ++f)
                for (int c = 0; c < 3; ++c)
                    out << ' ' << std::setw(8) << (c == f ? sg[f] : 0.0);
            // Functions beyond the first three: non-zero vectors, without a coefficient or
            // with a zero one.
            for (int f = 3; f < nbas; ++f)
                out << "   0.7071 -0.7071  0.5000";
            out << '\n';
            continue;
        }
        if (skipping && l.starts_with("! The Mn moment"))
            skipping = false;
        if (l.starts_with("!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ      Mx"))
            l = "!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ      C1       C2  "
                "     C3";
        out << l << '\n';
    }
    return out.str();
}

} // namespace

// The basis functions of an atom beyond its nine coefficients are read and take no part in
// the moment: a block of twelve functions, its indicators nine to a line or all on one,
// refines as the three functions that carry the structure, and as the magnetic matrices;
// the control file the run writes back reads again.
TEST(Magnetic_Phase_Run, BasisFunctionPhaseRefinesAsTheMagneticMatrices) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"lamno3n_two_phases.pcr", "LaMnO3_50k.gsas"})
        fs::copy_file(Magnetic_Phase_Example / f, dir.path() / f);
    ASSERT_EQ(lkrn_test::run_refinement("lamno3n_two_phases"), 0);
    const Moment matrices = moment_of(5);
    const float rwp_matrices = lkrn_test::final_rwp("lamno3n_two_phases.out");
    lkrn_work_arrays::Deallocate_Work_Arrays();

    struct Case {
        int nbas;
        bool split;
    };
    for (const Case c : {Case{3, false}, Case{10, true}, Case{12, true}, Case{12, false}}) {
        SCOPED_TRACE(testing::Message() << "N_Bas " << c.nbas << (c.split ? " split" : ""));
        {
            std::ofstream f("basis.pcr");
            f << basis_phase_file(c.nbas, c.split);
        }
        ASSERT_EQ(lkrn_test::run_refinement("basis"), 0) << [] {
            std::string said;
            for (const auto &m : lkrn_test::Captured_Messages)
                said += m + "\n";
            return said;
        }();
        EXPECT_EQ(lkrn_test::count_lines("basis.out", "Convergence reached at this CYCLE"), 1);
        const Moment m = moment_of(5);
        EXPECT_NEAR(m.value, matrices.value, 1.0e-3f);
        EXPECT_NEAR(m.sigma, matrices.sigma, 1.0e-3f);
        EXPECT_NEAR(lkrn_test::final_rwp("basis.out"), rwp_matrices, 1.0e-3f);
        lkrn_work_arrays::Deallocate_Work_Arrays();
        // The control file the run wrote back is read again with its twelve functions: its
        // lines were cut to 256 characters.
        EXPECT_EQ(lkrn_test::run_refinement("basis"), 0);
        EXPECT_EQ(lkrn_engine_tables::Phase_Symmetry[1].N_Bas, c.nbas);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}
