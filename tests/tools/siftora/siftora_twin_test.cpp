// Twin laws: the items of the block, the listing with the final matrices (numpy for the
// direction and rotation kinds), the domain test with its tolerance, angles and absences,
// the bisecting angles against numpy, and twinned runs through the program.
#include <cmath>
#include <fstream>
#include <sstream>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/support/unit_capture.h"
#include "tests/tools/siftora/siftora_test_util.h"
#include "tools/siftora/twin_laws.h"

namespace {

using namespace siftora_test;
using namespace lkrn_twin_laws;

// nlines has to agree with the number of strings in line, so both are set from the same split of
// the text.
lkrn_structure_files::File_List_Type list_of(const std::string &text) {
    lkrn_structure_files::File_List_Type l;
    l.line = lines(text);
    l.nlines = static_cast<int>(l.line.size());
    return l;
}

// Nothing is returned or thrown for a bad block here. A caller learns of it from Twin_Read in the
// returned value, which starts from a fresh Twin_Law_Type on each call.
Twin_Law_Type read(const std::string &text) {
    Twin_Law_Type t;
    Read_Twin_Laws(t, list_of(text));
    return t;
}

Cell_Type cell(float a, float b, float c) {
    Cell_Type cl;
    lkrn_crystal_metrics::set_crystal_cell({a, b, c}, {90, 90, 90}, cl);
    return cl;
}

// Called as much for its effect on t as for the listing: t is not const, and Twin_Mat and
// Twin_Mati hold the final matrices only after this call. Tests that go on to use the matrices or
// domain indices therefore call it first, even when they drop the returned lines. Kinds 3 and 4
// also need the cell.
std::vector<std::string> info(Twin_Law_Type &t, const std::optional<Cell_Type> &c = {}) {
    return lkrn_test_support::capture([&](int u) { Write_Twin_Law_Info(t, u, c); });
}

// The nine expected values run row by row, so i = 5 is row 1, column 2. A tolerance of 0 asks for
// exact equality, which suits values that were read and not computed.
void expect_matrix(const Mat3 &m, const std::array<float, 9> &v, float tol, const char *what) {
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m(i / 3, i % 3), v[i], tol) << what << " element " << i;
}

// Each data line gives one matrix, nine numbers row by row. A file that can't be opened gives an
// empty vector, so the caller checks the size before it indexes the result.
std::vector<std::array<float, 9>> numpy_twin_matrices() {
    std::ifstream in(data("siftora/twin_matrices.txt"));
    std::vector<std::array<float, 9>> m;
    for (std::string line; std::getline(in, line);) {
        // Only lines that start with # are skipped. A blank line would be added as a matrix of
        // zeros, because v starts zeroed and nothing is read into it.
        if (line[0] == '#')
            continue;
        std::istringstream s(line);
        std::array<float, 9> v{};
        for (float &x : v)
            s >> x;
        m.push_back(v);
    }
    return m;
}

TEST(TwinLaws, ItemsOfTheBlock) {
    // Runs to the end of its input without TWIN_end; other capitals and comments are skipped.
    const Twin_Law_Type t =
        read("TWIN_nam  a law\n  TWIN_typ 1\n   ! comment\n"
             "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_MAT 1 0 0 0 1 0 0 0 1\n"
             "twin_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0,1,0, 1,0,0, 0,0,-1\n"
             "TWIN_spg   P 4/m m m extra long symbol text\nTWIN_mac abcdefgh\n");
    EXPECT_TRUE(t.Twin_Read);
    // The name is the text straight after the eight characters of the keyword, so both blanks in
    // front of it stay.
    EXPECT_EQ(t.Twin_Name, "  a law");
    EXPECT_EQ(t.Twin_Type, 1);
    // Of the four matrix lines only the two spelled TWIN_mat count; TWIN_MAT and twin_mat are
    // passed over. The second one counted also shows that commas separate numbers as well as
    // blanks do.
    EXPECT_EQ(t.N_Twins, 2);
    expect_matrix(t.Twin_Mat[1], {0, 1, 0, 1, 0, 0, 0, 0, -1}, 0, "second");
    EXPECT_TRUE(t.Spg_Given);
    // Unlike the name, the symbol loses its leading blanks, and it is then cut to 20 characters.
    // Twin_Mac keeps its leading blank and is cut to 6, which leaves five letters of abcdefgh.
    EXPECT_EQ(t.Twin_Spg, "P 4/m m m extra long");
    EXPECT_EQ(t.Twin_Mac, " abcde");
}

TEST(TwinLaws, ReadingStopsAtABadLineOrA25thDomain) {
    const Twin_Law_Type short_mat = read("TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0\nTWIN_end\n");
    EXPECT_FALSE(short_mat.Twin_Read);
    // The domain is counted even though its line has only eight numbers, so N_Twins alone doesn't
    // tell whether the block was good; Twin_Read does.
    EXPECT_EQ(short_mat.N_Twins, 1);
    std::string many = "TWIN_typ 1\n";
    for (int i = 0; i < 25; ++i)
        many += "TWIN_mat 1 0 0 0 1 0 0 0 1\n";
    const Twin_Law_Type t = read(many + "TWIN_end\n");
    EXPECT_FALSE(t.Twin_Read);
    // The count stops at the limit of 24, and the 25th matrix makes the whole read fail instead of
    // being dropped quietly.
    EXPECT_EQ(t.N_Twins, 24);
    const Twin_Law_Type bad_kind = read("TWIN_typ 5\nTWIN_end\n");
    EXPECT_FALSE(bad_kind.Twin_Read);
}

TEST(TwinLaws, SupercellKindGivesTheIdentityForTheFirstDomain) {
    Twin_Law_Type t = read("TWIN_typ 2\nTWIN_mat 2 0 0 0 1 0 0 0 1\nTWIN_mat 0 2 0 1 0 0 0 0 1\n");
    const auto l = info(t);
    expect_matrix(t.Twin_Mat[0], {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6f, "P(1)");
    // M(1) is diag(2, 1, 1), so its inverse halves the first column of M(2): the row 1 0 0 becomes
    // 0.5 0 0, while 0 2 0 stays as it is.
    expect_matrix(t.Twin_Mati[0], {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6f, "P(1)^-1");
    // M(2) M(1)^-1 by hand.
    expect_matrix(t.Twin_Mat[1], {0, 2, 0, 0.5f, 0, 0, 0, 0, 1}, 1e-6f, "P(2)");
    // has_line compares whole lines, so the blank at the end of this text is part of what is
    // checked.
    EXPECT_TRUE(has_line(l, " => Type of the twin-law:  TWIN_typ=2 "));
    EXPECT_TRUE(has_line(l, lkrn_text::fit("         The input indices are given w.r.t. the "
                                           "super-lattice. It is",
                                           71)));
    EXPECT_TRUE(has_line(l, " => Epsilon for real/integer comparisons set to:  0.001"));
    EXPECT_TRUE(has_line(l, " => Number of matrices describing the twin-law:   2"));
    EXPECT_TRUE(has_line(l, " => Final direct and inverse matrices acting on (hkl): "));
    const auto at = std::find(l.begin(), l.end(), " => Matrices for domain Number:   2");
    ASSERT_LT(at + 1, l.end());
    // The first row of P(2) follows the heading directly. Only its first 44 characters are
    // compared, which leaves the rest of the line open.
    EXPECT_EQ(at[1].substr(0, 44), "            0.00000   2.00000   0.00000     ");
    // The tolerance of math_3D is shared by the whole process, so it is put back for the tests
    // that run later.
    lkrn_math_3d::set_eps_default();
}

TEST(TwinLaws, DirectionAndRotationKindsAgreeWithNumpy) {
    const auto ref = numpy_twin_matrices();
    ASSERT_EQ(ref.size(), 2u);
    // With a equal to b, a quarter turn about c maps the lattice onto itself, so the expected
    // index matrices have whole elements.
    const Cell_Type tetragonal = cell(4, 4, 6);
    // A 90 degree twin about c: cell edges of domain 2 along b, -a and c.
    Twin_Law_Type k3 = read("TWIN_typ 3\nTWIN_mat 2 0 0 0 3 0 0 0 1\n"
                            "TWIN_mat 0 5 0 -1 0 0 0 0 2\nTWIN_end\n");
    info(k3, tetragonal);
    expect_matrix(k3.Twin_Mat[0], {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-5f, "kind 3 P(1)");
    expect_matrix(k3.Twin_Mat[1], ref[0], 1e-5f, "kind 3 P(2)");
    Twin_Law_Type k4 = read("TWIN_typ 4\nTWIN_rot 0 0 1 90\nTWIN_end\n");
    const auto l = info(k4, tetragonal);
    // One TWIN_rot line makes two domains, because domain 1 is the unrotated crystal and gets the
    // identity. The rotation that was read belongs to domain 2.
    EXPECT_EQ(k4.N_Twins, 2);
    expect_matrix(k4.Twin_Mat[0], {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-5f, "kind 4 P(1)");
    expect_matrix(k4.Twin_Mat[1], ref[1], 1e-5f, "kind 4 P(2)");
    expect_matrix(k4.Twin_Mati[1], {0, -1, 0, 1, 0, 0, 0, 0, 1}, 1e-5f, "kind 4 P(2)^-1");
    EXPECT_TRUE(has_line(l, " => Input axis and angle for domain Number:   2"));
    EXPECT_TRUE(has_line(l, "            [uvw]=[   0.00000   0.00000   1.00000]   ang=  90.00000"));
    EXPECT_TRUE(has_line(l, " => Matrices for domain Number:   2"));
    // Without a cell neither kind gets final matrices.
    Twin_Law_Type no_cell = read("TWIN_typ 4\nTWIN_rot 0 0 1 90\n");
    info(no_cell);
    expect_matrix(no_cell.Twin_Mati[1], {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, "no cell");
    lkrn_math_3d::set_eps_default();
}

// A flag is 1 when the indices seen by a domain are whole numbers within the tolerance, 0 when
// they are not, and -1 when they are whole but forbidden by the domain group.
TEST(TwinLaws, DomainFlagsUseTheRunsTolerance) {
    Twin_Law_Type t = read("TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\n"
                           "TWIN_mat 0 1 0 1 0 0 0 0 -1\nTWIN_mat 0.5 0 0 0 0.5 0 0 0 0.5\n");
    info(t);
    std::array<Vec3, Max_Twin_Domains> hn{};
    std::array<int, Max_Twin_Domains> flag{};
    struct Case {
        float eps;
        Vec3 h;
        std::array<int, 3> flags;
    };
    // For 1.005 2 0 the domains see 1.005 2 0, then 2 1.005 0, then 0.5025 1 0. The error of 0.005
    // passes at 0.01 and fails at 0.001, while 0.5025 fails at both. For 2 4 2 the third domain
    // sees 1 2 1, so all three contribute.
    for (const Case &c : std::vector<Case>{{0.01f, {1.005f, 2, 0}, {1, 1, 0}},
                                           {0.001f, {1.005f, 2, 0}, {0, 0, 0}},
                                           {0.01f, {2, 4, 2}, {1, 1, 1}}}) {
        // Set after info(t), since the listing of that call reports setting a comparison epsilon
        // of its own.
        lkrn_math_general::set_epsg(c.eps);
        Twin_Domain_Indices(t, c.h, hn, flag);
        EXPECT_EQ((std::array<int, 3>{flag[0], flag[1], flag[2]}), c.flags) << c.eps;
        // There are three domains, so the entry after the last one has to stay 0.
        EXPECT_EQ(flag[3], 0);
    }
    // These are the indices left by the last case, 2 4 2: domain 2 swaps h and k, and domain 3
    // halves l.
    EXPECT_FLOAT_EQ(hn[1][0], 4.0f);
    EXPECT_FLOAT_EQ(hn[2][2], 1.0f);
    // A domain group with a centring that forbids the indices.
    lkrn_crystallographic_symmetry::Space_Group_Type body;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("I m m m", body);
    // A body-centred group needs h + k + l even. The sums are 10 for 2 4 4, 2 for 4 2 -4 and 5 for
    // 1 2 2, so only the third domain is forbidden.
    Twin_Domain_Indices(t, {2, 4, 4}, hn, flag, std::nullopt, &body);
    EXPECT_EQ((std::array<int, 3>{flag[0], flag[1], flag[2]}), (std::array<int, 3>{1, 1, -1}));
    lkrn_math_general::set_epsg_default();
    lkrn_math_3d::set_eps_default();
}

TEST(TwinLaws, NonIntegralDomainMatchedByTheMeasuredAngles) {
    Twin_Law_Type t = read("TWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0.5 0 0 0 1 0 0 0 1\n"
                           "TWIN_ubm 0.1 0.02 -0.03 -0.01 0.12 0.02 0.03 -0.02 0.09\n");
    // The block has no item for the wavelength, and the angles can't be worked out from UB without
    // it, so the test sets it by hand.
    t.Lambda = 1.2f;
    info(t);
    lkrn_math_general::set_epsg(0.01f);
    float tth, om, ch, ph;
    // Domain 2 sees 0.5 0 0, whose nearest node 1 0 0 is 2 0 0 of domain 1.
    Bisecting_Angles_From_UB(t.UB, {2, 0, 0}, t.Lambda, tth, om, ch, ph);
    std::array<Vec3, Max_Twin_Domains> hn{};
    std::array<int, Max_Twin_Domains> flag{};
    // The half index would normally rule domain 2 out. It counts here because the measured angles
    // are those of the node nearest to it.
    Twin_Domain_Indices(t, {1, 0, 0}, hn, flag, std::array<float, 4>{tth, om, ch, ph});
    EXPECT_EQ(flag[1], 1);
    // Half a degree in chi is enough to lose the match; with no angles at all, as in the next
    // call, a half index is simply not a contribution.
    Twin_Domain_Indices(t, {1, 0, 0}, hn, flag, std::array<float, 4>{tth, om, ch + 0.5f, ph});
    EXPECT_EQ(flag[1], 0);
    Twin_Domain_Indices(t, {1, 0, 0}, hn, flag);
    EXPECT_EQ(flag[0], 1);
    EXPECT_EQ(flag[1], 0);
    EXPECT_FLOAT_EQ(hn[1][0], 0.5f);
    lkrn_math_general::set_epsg_default();
    lkrn_math_3d::set_eps_default();
}

TEST(TwinLaws, BisectingAnglesAgreeWithNumpy) {
    std::ifstream in(data("siftora/bisecting_angles.txt"));
    std::string line;
    std::getline(in, line);
    // The second read overwrites the first, so line one of the file is a heading. Line two holds
    // the nine elements of UB and then the wavelength, and the rest hold h k l with four reference
    // angles.
    std::getline(in, line);
    std::istringstream head(line);
    Mat3 UB{};
    for (int i = 0; i < 9; ++i)
        head >> UB(i / 3, i % 3);
    float lambda = 0;
    head >> lambda;
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        float h, k, l, r_tth, r_om, r_ch, r_ph, tth, om, ch, ph;
        s >> h >> k >> l >> r_tth >> r_om >> r_ch >> r_ph;
        Bisecting_Angles_From_UB(UB, {h, k, l}, lambda, tth, om, ch, ph);
        EXPECT_NEAR(tth, r_tth, 1e-4) << line;
        EXPECT_NEAR(om, r_om, 1e-4) << line;
        EXPECT_NEAR(ch, r_ch, 1e-4) << line;
        EXPECT_NEAR(ph, r_ph, 1e-4) << line;
        ++n;
    }
    // Without this count an absent or shortened data file would pass, as the loop would then
    // compare little or nothing.
    EXPECT_EQ(n, 7);
    // The angles start at 1 so that the zeros expected for 40 0 0 can only have been written by
    // the call.
    float tth = 1, om = 1, ch = 1, ph = 1;
    Bisecting_Angles_From_UB(UB, {40, 0, 0}, lambda, tth, om, ch, ph);
    EXPECT_EQ(tth + om + ch + ph, 0.0f);
}

// Whole twinned runs.
const std::string Ortho = "CELL 5 6 7 90 90 90\nWAVE 1\nSPGR P 1\nHKL_T 1\n";

TEST(TwinnedRun, LinesOfFurtherDomainsPrecedeTheFirstDomain) {
    Run_Dir dir;
    // Only 0 2 0 gets a second domain: the half matrix turns it into 0 1 0, while the third matrix
    // gives 0.67. Both leave fractions for 1 1 1 and 1 2 3. The output is thus three head lines,
    // three reflections and one extra line.
    dir.write("in.hkl", "0 2 0 12 1\n1 1 1 20 1\n1 2 3 30 1\n");
    const auto r =
        dir.red(red_head("in.hkl", Ortho + "TWIN\nTWIN_nam three\nTWIN_typ 1\n"
                                           "TWIN_mat 1 0 0 0 1 0 0 0 1\n"
                                           "TWIN_mat 0.333333 0 0 0 0.333333 0 0 0 0.333333\n"
                                           "TWIN_mat 0.5 0 0 0 0.5 0 0 0 0.5\n"
                                           "TWIN_end\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto l = dir.file("out.int");
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[1], "(3i4,2F14.4,i5,4f8.2)");
    EXPECT_EQ(l[2], "  1.00000   0   1");
    // By the format above, three indices, two values and the domain number take 12 + 28 + 5 = 45
    // characters. The cut leaves out the angle fields that follow.
    EXPECT_EQ(l[3].substr(0, 45), "   1   1   1       20.0000        1.0000    1");
    // A further domain carries -1 and 0 in place of intensity and sigma, and stands just before
    // the first-domain line that holds the measured values.
    EXPECT_EQ(l[4], "   0   1   0       -1.0000        0.0000    3");
    EXPECT_EQ(l[5].substr(0, 45), "   0   2   0       12.0000        1.0000    1");
    EXPECT_EQ(l[6].substr(0, 45), "   1   2   3       30.0000        1.0000    1");
    EXPECT_TRUE(contains(r.out, " => Indices have been transformed according to TWIN commands \n"));
    const auto out = dir.file("out.out");
    EXPECT_TRUE(has_line(out, "    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS"));
    EXPECT_TRUE(has_line(out, " => Name of the twin-law:  three"));
    EXPECT_TRUE(has_line(out, " => Number of domain rejected reflections    :          0"));
}

TEST(TwinnedRun, ReflectionWithoutAContributingDomainGoesToTheRejectFile) {
    Run_Dir dir;
    // 1 0 0 becomes 0.5 and 0.33, so neither domain takes it. 2 0 0 is whole only in domain 1 and
    // 3 0 0 only in domain 2, where 0.999999 passes the tolerance.
    dir.write("in.hkl", "1 0 0 10 1\n2 0 0 12 1\n3 0 0 20 2\n");
    const auto r =
        dir.red(red_head("in.hkl", Ortho + "TWIN\nTWIN_typ 1\n"
                                           "TWIN_mat 0.5 0 0 0 0.5 0 0 0 0.5\n"
                                           "TWIN_mat 0.333333 0 0 0 0.333333 0 0 0 0.333333\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(dir.file("out.rej"),
              (std::vector<std::string>{
                  "", " => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:", "", "",
                  " => Reflection:  1.00  0.00  0.00     10.00      1.00 has been rejected for "
                  "the present TWIN LAW",
                  "                Domain:  1    ->   0.50  0.00  0.00",
                  "                Domain:  2    ->   0.33  0.00  0.00"}));
    const auto l = dir.file("out.int");
    ASSERT_EQ(l.size(), 5u);
    // Both reflections are written as 1 0 0, the indices in their own domain, and stay on separate
    // lines because the domains differ. When domain 1 doesn't contribute, the line of domain 2
    // carries the real intensity.
    EXPECT_EQ(l[3].substr(0, 45), "   1   0   0       12.0000        1.0000    1");
    EXPECT_EQ(l[4].substr(0, 45), "   1   0   0       20.0000        2.0000    2");
    EXPECT_TRUE(contains(r.out, " => Number of domain rejected reflections    :          1\n"
                                " => Average intensity of domain rejected ref.:      10.00\n"));
}

TEST(TwinnedRun, DomainGroupForbidsIndices) {
    Run_Dir dir;
    // SPGR is P 1, which has no absences, so the loss of 1 0 0 can only come from TWIN_spg. 2 0 0
    // and 1 1 0 have even sums and stay, giving two lines after the three head lines.
    dir.write("in.hkl", "1 0 0 10 1\n2 0 0 12 1\n1 1 0 20 2\n");
    const auto r = dir.red(red_head("in.hkl", Ortho + "TWIN\nTWIN_typ 1\n"
                                                      "TWIN_mat 1 0 0 0 1 0 0 0 1\n"
                                                      "TWIN_spg I m m m\nTWIN_end\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto rej = dir.file("out.rej");
    ASSERT_EQ(rej.size(), 6u);
    EXPECT_EQ(rej[5], "                Domain:  1    ->   1.00  0.00  0.00 Forbidden in I m m m");
    const auto out = dir.file("out.out");
    EXPECT_TRUE(has_line(out, "     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR "
                              "SYSTEMATIC ABSENCES"));
    EXPECT_EQ(dir.file("out.int").size(), 5u);
}

TEST(TwinnedRun, RotationDomainsGetIndexMatrices) {
    Run_Dir dir;
    dir.write("in.hkl", "1 2 0 12 1\n1 1 1 20 1\n0 0 2 30 1\n");
    const auto r = dir.red(red_head("in.hkl", "CELL 4 4 6 90 90 90\nWAVE 1\nSPGR P 1\nHKL_T 1\n"
                                              "TWIN\nTWIN_typ 4\nTWIN_rot 0 0 1 90\nTWIN_end\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto l = dir.file("out.int");
    // The quarter turn takes h k l to k -h l, so 1 2 0 gives 2 -1 0 and 1 1 1 gives 1 -1 1.
    EXPECT_TRUE(has_line(l, "   2  -1   0       -1.0000        0.0000    2"));
    EXPECT_TRUE(has_line(l, "   1  -1   1       -1.0000        0.0000    2"));
    EXPECT_TRUE(
        has_line(dir.file("out.out"), " => Final direct and inverse matrices acting on (hkl): "));
}

TEST(TwinnedRun, UbMatrixNeedsTheWavelengthBeforeTheBlock) {
    // Domain 2 sees 0.5 0 0 for 1 0 0; its nearest node is 2 0 0 of domain 1, measured at
    // 2theta 23.07, omega 11.54, chi 0, phi 0 with UB = 0.2 I and lambda 1.
    const std::string col =
        "     1   1   0   0     10.00      1.00   23.07   11.54    0.00    0.00\n"
        "     2   0   1   0     12.00      1.00   11.48    5.74    0.00    0.00\n"
        "     3   0   0   1     14.00      1.00   11.48    5.74   90.00    0.00\n";
    const std::string block = "TWIN\nTWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\n"
                              "TWIN_mat 0.5 0 0 0 1 0 0 0 1\n"
                              "TWIN_ubm 0.2 0 0 0 0.2 0 0 0 0.2\nTWIN_end\n";
    for (bool wave_first : {true, false}) {
        Run_Dir dir;
        dir.write("in.col", col);
        // The two runs differ only in the order of these items. With WAVE after the block the run
        // still succeeds, but the line of domain 2 is missing.
        const std::string items = wave_first ? "WAVE 1\n" + block : block + "WAVE 1\n";
        const auto r = dir.red(red_head("in.col", "SPGR P 1\nHKL_T 4\n" + items));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(has_line(dir.file("out.int"), "   1   0   0       -1.0000        0.0000    2"),
                  wave_first);
    }
}

TEST(TwinnedRun, BadBlocksAreReportedAndTheRunGoesOn) {
    struct Case {
        std::string block, message;
    };
    std::string many = "TWIN_typ 1\n";
    for (int i = 0; i < 25; ++i)
        many += "TWIN_mat 1 0 0 0 1 0 0 0 1\n";
    // The cases are a matrix with eight numbers, one domain too many, a zero second row where kind
    // 3 needs a direction, and an unknown kind. In each, the message must appear as a whole line
    // of the program's output and the exit status must still be 0.
    for (const Case &c : std::vector<Case>{
             {"TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0\nTWIN_end\n",
              " => Message Error:  => Error reading the TWIN law file, item: TWIN_mat"},
             {many + "TWIN_end\n", " => Message Error:  => Too many twin domains (at most 24)"},
             {"TWIN_typ 3\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 1 0 0 0 0 0 0 1\nTWIN_end\n",
              " => Message Error:  => Error: zero direction in TWIN_mat for domain 2"},
             {"TWIN_typ 7\nTWIN_end\n",
              " => Message Error:  => Illegal TWIN_typ: It should be 1,2 or 3!"}}) {
        Run_Dir dir;
        dir.write("in.hkl", "1 0 0 10 1\n2 0 0 12 1\n3 0 0 20 2\n");
        const auto r = dir.red(red_head("in.hkl", Ortho + "TWIN\n" + c.block));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(has_line(lines(r.out), c.message)) << r.out;
    }
}

} // namespace
