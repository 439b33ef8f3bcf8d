/*
 * Runs Write_Anisotropic_Results on one or two small phases and checks the text it leaves in unit
 * 7, the listing, and unit 8, the summary, along with the parameter values it shifts. The fixture
 * sets up a phase with one atom; betas and refine fill in its parameters, and run starts a cycle
 * call and then calls the writer. Tests that run the writer repeatedly reopen the units between
 * runs, so that lines of an earlier run are not taken for those of the next.
 */
#include "engine/results/anisotropic_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/results/shift_update.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/format.h"
#include "tests/engine/results/magnetic_results_reference_values.h"
#include "tests/engine/results/results_test_support.h"

namespace {

using namespace results_test;
namespace ref = magnetic_results_reference;

// The phase number counts from 1, while the cell table counts from 0.
void set_cell(int phase, lkrn_vec3::Vec3 abc, lkrn_vec3::Vec3 ang) {
    lkrn_crystal_metrics::set_crystal_cell(abc, ang, t::Phase_Cell_Type[phase - 1], 'A');
}

class Anisotropic_Test : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        t::Nph = 1;
        t::Phase_Header[0].Nat = 1;
        t::Phase_Header[0].Name = "Oxide";
        t::Extra_Lines_Mark[0] = 1;
        t::Atom[0] = "O1";
        t::N_t[0] = 2;
        t::Typ[0] = "O";
        set_cell(1, {4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
    }
    // The six betas occupy parameter slots 13 to 18 of the atom, the same numbers that refine
    // takes as kind.
    void betas(int a, std::array<float, 6> b) {
        for (int k = 0; k < 6; ++k)
            t::Atom_Param_Table.value(a, 13 + k) = b[static_cast<std::size_t>(k)];
    }
    // Ties slot kind of atom a to refined parameter n with multiplier m. The parameter store takes
    // a variance, hence the square: a sigma of 0.5 is passed as 0.25.
    void refine(int a, int kind, int n, float vx, float sigma, float m = 1.0f) {
        t::Atom_Param_Table.param_number(a, kind) = n;
        t::Atom_Param_Table.code(a, kind) = m;
        set_param(n, vx, sigma * sigma);
    }
    // The offset is the number of atoms in front of the phase, 0 for phase 1 and 1 for a second
    // phase behind a single atom.
    void run(bool listing, bool full, int phase = 1, int offset = 0) {
        int count = 0;
        lkrn_shift_update::Start_Cycle_Call();
        lkrn_anisotropic_results::Write_Anisotropic_Results(phase, offset, count, listing, full);
    }
    // The three eigenvalues listed after the eigen heading (listing order).
    static std::vector<float> eigenvalues(const std::vector<std::string> &out) {
        std::vector<float> v;
        auto it = std::find(out.begin(), out.end(),
                            "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
        // A missing heading gives an empty vector, which the caller's size check turns into a
        // failure.
        if (it == out.end())
            return v;
        for (int i = 1; i <= 3 && it + i != out.end(); ++i)
            v.push_back(std::stof((it + i)->substr(5, 10)));
        // Sorted, so that a test does not depend on the order in which the eigenvalues are listed.
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(Anisotropic_Test, OrthorhombicEigenvaluesAndBequiv) {
    betas(1, {0.01f, 0.008f, 0.006f, 0.001f, 0.0f, 0.0f});
    run(true, true);
    const auto out = unit_lines(7);
    const auto ev = eigenvalues(out);
    ASSERT_EQ(ev.size(), 3u);
    // U is beta times the two axis lengths over 2 pi squared. U11 = 0.01 * 16 / 19.739 = 0.00811,
    // U22 = 0.01013 and U12 = 0.00101 give 0.00769 and 0.01055; U33 = 0.006 * 36 / 19.739 =
    // 0.01094 stands alone.
    EXPECT_NEAR(ev[0], 0.00769f, 6e-6f);
    EXPECT_NEAR(ev[1], 0.01055f, 6e-6f);
    EXPECT_NEAR(ev[2], 0.01094f, 6e-6f);
    // Four thirds of the sum of beta times axis squared: 4/3 * (0.16 + 0.20 + 0.216) = 0.768.
    EXPECT_TRUE(has_line(out, "    Isotropic temperature factor Bequiv(A**2):   0.7680"));
    EXPECT_TRUE(has_line(out, "     R.M.S. in ANGSTROMS ------       Angles with A, B, C"));
}

TEST_F(Anisotropic_Test, MonoclinicTensorAgreesWithCctbxAndNumpy) {
    set_cell(1, {ref::Mono_Cell[0], ref::Mono_Cell[1], ref::Mono_Cell[2]},
             {ref::Mono_Cell[3], ref::Mono_Cell[4], ref::Mono_Cell[5]});
    betas(1, {ref::Mono_Betas[0], ref::Mono_Betas[1], ref::Mono_Betas[2], ref::Mono_Betas[3],
              ref::Mono_Betas[4], ref::Mono_Betas[5]});
    run(false, true);
    const auto out = unit_lines(7);
    // Eigenvalues as a set; the angle rows follow the listing's own order, so
    // each row is matched to its eigenvalue and compared up to 180 - angle.
    auto head = std::find(out.begin(), out.end(),
                          "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
    auto rms = std::find(out.begin(), out.end(),
                         "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
    ASSERT_NE(head, out.end());
    ASSERT_NE(rms, out.end());
    for (int i = 1; i <= 3; ++i) {
        const float lam = std::stof((head + i)->substr(5, 10));
        // Finds the reference eigenvalue nearest to the listed one; j then also selects the
        // matching row of three reference angles.
        int j = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(ref::Mono_Eigenvalues[k] - lam) <
                std::fabs(ref::Mono_Eigenvalues[j] - lam))
                j = k;
        EXPECT_NEAR(lam, ref::Mono_Eigenvalues[j], 1e-5f);
        const std::string &row = *(rms + i);
        // Row i of the second table belongs to row i of the first, and its length is the square
        // root of the eigenvalue.
        EXPECT_NEAR(std::stof(row.substr(5, 10)), std::sqrt(ref::Mono_Eigenvalues[j]), 2e-5f);
        for (int c = 0; c < 3; ++c) {
            const float a = std::stof(row.substr(30 + 11 * static_cast<std::size_t>(c), 11));
            // An eigenvector may be listed with either sign, which turns an angle into 180 minus
            // it; folding both into 0 to 90 degrees makes them comparable.
            EXPECT_NEAR(std::min(a, 180.0f - a), ref::Mono_Angles[3 * j + c], 0.05f) << row;
        }
    }
    const std::string ueq = lkrn_runtime::write_fmt(
        "(a,f8.4)", {"    Isotropic temperature factor Uequiv(A**2): ", ref::Mono_Uequiv[0]});
    EXPECT_TRUE(has_line(out, ueq));
}

TEST_F(Anisotropic_Test, NonPositiveTensorAndZeroTensor) {
    // A negative beta22 makes U22 negative, so there are no real r.m.s. lengths to list. The
    // equivalent B is still written: 4/3 * (0.16 - 0.50 + 0.216) = -0.1653.
    betas(1, {0.01f, -0.02f, 0.006f, 0.0f, 0.0f, 0.0f});
    run(false, true);
    auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, "   -> Matrix U non-positive definite! "));
    EXPECT_FALSE(has_line(out, "     R.M.S. in ANGSTROMS ------       Angles with A, B, C"));
    EXPECT_TRUE(has_line(out, "    Isotropic temperature factor Bequiv(A**2):  -0.1653"));

    lkrn_test::open_run_units();
    betas(1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    run(false, true);
    out = unit_lines(7);
    EXPECT_TRUE(has_line(out, "    Isotropic temperature factor Uequiv(A**2):   0.0000"));
    auto rms = std::find(out.begin(), out.end(),
                         "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
    ASSERT_NE(rms, out.end());
    // The heading, three rows and the closing line must exist before rms + 4 is read. A zero
    // tensor still gets this table, with lengths of zero.
    ASSERT_GE(out.end() - rms, 5);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ((rms + i)->substr(0, 15), "        0.00000");
    EXPECT_EQ(*(rms + 4), " ");
}

TEST_F(Anisotropic_Test, SummaryRowsOfBetasTimesTenThousand) {
    betas(1, {0.01f, 0.008f, 0.006f, 0.001f, 0.0f, 0.0f});
    // The shifts are zero, so the values stay as set and only the deviations are tested: 0.0005
    // times 10000 appears as 5.0 below the value 100.0.
    refine(1, 13, 1, 0.0f, 0.0005f);
    refine(1, 14, 2, 0.0f, 0.0004f);
    refine(1, 15, 3, 0.0f, 0.0003f);
    refine(1, 16, 4, 0.0f, 0.0001f);
    run(true, true);
    const auto sum = unit_lines(8);
    EXPECT_TRUE(has_line(sum, " O1        100.0    80.0    60.0    10.0     0.0     0.0"));
    EXPECT_TRUE(has_line(sum, "             5.0     4.0     3.0     1.0     0.0     0.0"));
    EXPECT_TRUE(has_line(sum, " =>   Anisotropic Betas*1E04"));
}

TEST_F(Anisotropic_Test, RigidBodyCodesTable) {
    t::Phase_Header[0].Jbt = 4;
    struct Case {
        int deg, kind;
        bool listed;
        const char *summary_start;
    };
    // With flag 0 the row is written even for kind 7, and the values appear as stored. With flag
    // 1, kinds 0 to 3 give a row while 4 and -1 give none. Kinds 0, 2 and 3 convert 0.5 radians to
    // 28.648 degrees; kind 1 leaves 0.500.
    const Case cases[] = {{0, 7, true, " O1       1.50000   0.50000   0.25000"},
                          {1, 0, true, " O1       1.50000   0.00000    28.648"},
                          {1, 3, true, " O1       1.50000   0.00000    28.648"},
                          {1, 1, true, " O1       1.50000   0.00000     0.500"},
                          {1, 2, true, " O1       1.50000   0.00000    28.648"},
                          {1, 4, false, ""},
                          {1, -1, false, ""}};
    auto &at = t::Atom_Param_Table;
    at.value(1, 9) = 1.5f;
    at.value(1, 10) = 0.5f;
    at.value(1, 11) = 0.25f;
    for (const Case &c : cases) {
        lkrn_test::open_run_units();
        rs::Rigid_Angle_Flag[0] = c.deg;
        t::KIND[0] = c.kind;
        run(true, true);
        const auto sum = unit_lines(8);
        const auto out = unit_lines(7);
        const bool listed = std::any_of(out.begin(), out.end(), [](const std::string &l) {
            return l.rfind(" O1      1.500000", 0) == 0;
        });
        // Listing and summary must agree: a kind that is left out has no atom row in either unit.
        EXPECT_EQ(listed, c.listed) << c.deg << " " << c.kind;
        const bool summed = std::any_of(
            sum.begin(), sum.end(), [](const std::string &l) { return l.rfind(" O1 ", 0) == 0; });
        EXPECT_EQ(summed, c.listed) << c.deg << " " << c.kind;
        if (c.listed) {
            EXPECT_TRUE(
                std::any_of(sum.begin(), sum.end(),
                            [&](const std::string &l) { return l.rfind(c.summary_start, 0) == 0; }))
                << c.deg << " " << c.kind;
        }
    }
}

TEST_F(Anisotropic_Test, RigidBodyOriginOfALayeredPhase) {
    // The listing with the angle flag 0 shows Zo as stored, the summary and the
    // degree form scale it by c.
    t::Phase_Header[0].Jbt = 4;
    t::Phase_Commands[0].Layer_Kind = 3;
    t::KIND[0] = 0;
    t::Atom_Param_Table.value(1, 14) = 0.5f;
    for (const int deg : {0, 1}) {
        lkrn_test::open_run_units();
        rs::Rigid_Angle_Flag[0] = deg;
        run(true, true);
        const auto out = unit_lines(7);
        auto it = std::find_if(out.begin(), out.end(),
                               [](const std::string &l) { return l.rfind(" O1 ", 0) == 0; });
        ASSERT_NE(it + 1, out.end());
        // The value stands in the second line of the atom's entry, ten characters from column 67
        // counted from 0. With c = 6 the stored 0.5 becomes 3.0.
        EXPECT_EQ((it + 1)->substr(67, 10), deg == 0 ? "  0.500000" : "  3.000000") << deg;
    }
    EXPECT_NE(lkrn_test::unit_contents(8).find("   3.00000"), std::string::npos);
}

TEST_F(Anisotropic_Test, FormFactorChangeGuard) {
    t::Extra_Lines_Mark[0] = 3;
    t::N_t[0] = 4;
    struct Case {
        float shift;
        bool applied;
    };
    // A shift of exactly 10 from the starting value 1.0 is still accepted, and the smallest step
    // beyond it tried here, in either direction, is refused.
    for (const Case c : {Case{10.0f, true}, Case{10.0001f, false}, Case{-10.0001f, false}}) {
        lkrn_test::open_run_units();
        lkrn_test::Captured_Messages.clear();
        // Reset for each case, because an accepted shift leaves 11.0 in the slot.
        t::Atom_Param_Table.value(1, 20) = 1.0f;
        refine(1, 20, 1, c.shift, 0.5f);
        run(true, false);
        const auto out = unit_lines(7);
        EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 20), c.applied ? 1.0f + c.shift : 1.0f);
        EXPECT_EQ(has_line(out, " ----> Warning! Some form-factor parameter is undergoing a crazy "
                                "variation!"),
                  !c.applied);
        EXPECT_EQ(has_line(out, "       Program is fixing such parameter to its previous value "
                                "(s.d. unreliable)"),
                  !c.applied);
        EXPECT_EQ(has_message(" Warning! A form-factor parameter is undergoing a crazy variation!"),
                  !c.applied);
        EXPECT_EQ(has_message(" Program is fixing such parameter to its previous value! "),
                  !c.applied);
        // A refused shift also loses its standard deviation, which is set to 0 while the value
        // stays at 1.0.
        EXPECT_FLOAT_EQ(svalx(1), c.applied ? 0.5f : 0.0f);
    }
}

TEST_F(Anisotropic_Test, MultMomentLineAndTypeFiveAtomListedTwice) {
    t::Extra_Lines_Mark[0] = 4;
    t::N_t[0] = 5;
    t::Typ[0] = "MULT";
    auto &at = t::Atom_Param_Table;
    at.value(1, 19) = 2.0f;
    at.value(1, 21) = 0.5f;
    refine(1, 19, 1, 0.0f, 0.006f);
    refine(1, 21, 2, 0.0f, 0.004f);
    at.value(1, 13) = 0.0123f;
    run(true, true);
    const auto out = unit_lines(7);
    const std::string moment =
        "        Magnetic Moment:     2.5000 (+/-     0.0100) Bohr magnetons";
    for (const auto &lines : {out, unit_lines(8)}) {
        auto it = std::find(lines.begin(), lines.end(), moment);
        ASSERT_NE(it, lines.end());
        ASSERT_NE(it + 1, lines.end());
        // An empty line has to follow the moment in both units.
        EXPECT_EQ(*(it + 1), "");
    }
    // Kinds 13 ... 18 open both the general form-factor line and the type-5 line.
    const auto n = std::count_if(out.begin(), out.end(), [](const std::string &l) {
        return l.rfind(" O1        0.012300    0.000000    0.000000", 0) == 0;
    });
    EXPECT_EQ(n, 2);
}

TEST_F(Anisotropic_Test, BetaOfFormFactorPhaseIsShiftedOnce) {
    t::Extra_Lines_Mark[0] = 3;
    t::N_t[0] = 4;
    betas(1, {0.01f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    refine(1, 13, 1, 0.001f, 0.0002f);
    run(true, false);
    // Slot 13 is handled by the beta block and by the form-factor block, yet the shift may be
    // added only once: 0.01 + 0.001 = 0.011, where a second addition would give 0.012.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 13), 0.011f);
    // Both blocks list the one shift.
    const auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, " O1      0.011000  0.001000  0.000200  0.000000  0.000000  "
                              "0.000000  0.000000  0.000000  0.000000"));
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string &l) {
        return l.rfind(" O1        0.011000    0.001000    0.000200", 0) == 0;
    }));
}

TEST_F(Anisotropic_Test, TypeThreeAtomOpensTheBlockOfItsMagneticPhaseOnly) {
    t::Nph = 2;
    t::Extra_Lines_Mark[0] = 0;
    t::Phase_Header[0].Jbt = 1;
    t::N_t[0] = 3;
    // Copying the header gives phase 2 the same Jbt and one atom, so that the type of the atom, 3
    // against 1, is what separates the phases.
    t::Phase_Header[1] = t::Phase_Header[0];
    t::Extra_Lines_Mark[1] = 0;
    t::Atom[1] = "Fe2";
    t::N_t[1] = 1;
    set_cell(2, {4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
    run(true, true, 1, 0);
    EXPECT_TRUE(has_line(unit_lines(8), " =>   Anisotropic Betas*1E04"));
    lkrn_test::open_run_units();
    run(true, true, 2, 1);
    // Nothing at all may be written for phase 2, not even a heading; this shows that the type-3
    // atom of phase 1 does not count for its neighbour.
    EXPECT_EQ(lkrn_test::unit_contents(7), "");
    EXPECT_EQ(lkrn_test::unit_contents(8), "");
}

} // namespace
