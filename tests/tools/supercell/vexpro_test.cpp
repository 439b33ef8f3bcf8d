// The propagation-vector search: the hand case k = (1/2 0 0), the grid without ranges and
// the tolerance question, MnO's k = (1/2 1/2 1/2), and the refused grids.
#include "tests/tools/supercell/supercell_fixture.h"

#include <cmath>

#include "tests/functional/process.h"

namespace supercell_test {

using namespace supercell_var;

namespace {

// The hand case without ranges: cubic P a = 5, TOL 0.01 in d*, the given conditions.
std::string grid_case(const std::string &kcond) {
    return "grid\n4 0.01 5 2 1 1\n5 5 5 90 90 90 1.5406\n0.1\n0.2236068\n0.3605551\n0.4123106\n"
           "1 0\n" +
           kcond + "\n30\n";
}

std::vector<std::string> after(const std::vector<std::string> &l, const std::string &head, int n) {
    auto it = std::find(l.begin(), l.end(), head);
    if (it == l.end() || l.end() - it <= n)
        return {};
    return std::vector<std::string>(it + 1, it + 1 + n);
}

} // namespace

TEST_F(Supercell_Test, HandCaseHalfAlongAStar) {
    ASSERT_EQ(run({copy("vexpro_hand.sat")}), 0);
    const auto l = lines(read(dir / "vexpro_hand.sup"));
    const auto list = after(l, "     Kx        Ky        Kz       R-factor ", 5);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], "    0.5000    0.0000    0.0000      0.0000");
    // Fewer vectors than Nsol: the rest as they started.
    EXPECT_EQ(list[4], "    0.0000    0.0000    0.0000     30.0000");
    // The parents reach the largest observation plus its tolerance and k up to 1 along a*.
    EXPECT_NE(std::find(l.begin(), l.end(), " => Calculated H,K,L(MAX) =  3  2  2"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(),
                        "     I from    0 to   10  for (Kxmin, Kxmax) = (  0.0000  1.0000)"),
              l.end());
    EXPECT_NE(std::find(l.begin(), l.end(),
                        "     J from    0 to    0  for (Kymin, Kymax) = (  0.0000  0.0000)"),
              l.end());
    // Each satellite row names a parent whose H - k gives the calculated d*.
    const auto rows = after(
        l, "     ------------------------------------------------------------------------- ", 4);
    ASSERT_EQ(rows.size(), 4u);
    const double obs[] = {0.1, 0.2236068, 0.3605551, 0.4123106};
    const std::array<int, 3> parents[] = {{1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        std::istringstream s(rows[i]);
        int h, k, m, n;
        double dcal, dobs;
        s >> h >> k >> m >> n >> dcal >> dobs;
        EXPECT_EQ(n, 1);
        // The last parent within tolerance in generation order: the hand case's own.
        EXPECT_EQ((std::array<int, 3>{h, k, m}), parents[i]) << rows[i];
        EXPECT_NEAR(std::sqrt((h - 0.5) * (h - 0.5) + k * k + m * m) / 5, dcal, 1e-4) << rows[i];
        EXPECT_NEAR(dobs, obs[i], 1e-4);
    }
    EXPECT_NE(std::find(l.begin(), l.end(),
                        "                                   k  = (  0.5000  0.0000  0.0000) "),
              l.end());
}

TEST_F(Supercell_Test, GridWithoutRanges) {
    struct Case {
        const char *kcond;
        const char *j_line;
        int points;
    } cases[] = {
        {"0 0 0 0 0 0 0 0", "     J from    0 to   11  for (Kymin, Kymax) = (  0.0000  1.0000)",
         1728},
        {"1 0 0 0 0 0 0 0", "     J from    0 to    0  for (Kymin, Kymax) = (  0.0000  1.0000)",
         12},
    };
    for (const auto &c : cases) {
        shown.clear();
        console = {"n"};
        write("g.sat", grid_case(c.kcond));
        ASSERT_EQ(run({(dir / "g").string()}), 0);
        const auto l = lines(read(dir / "g.sup"));
        EXPECT_NE(
            std::find(l.begin(), l.end(), " => Brillouin Zone divided in       21 steps along a*"),
            l.end());
        EXPECT_NE(std::find(l.begin(), l.end(),
                            "     I from    0 to   11  for (Kxmin, Kxmax) = (  0.0000  1.0000)"),
                  l.end());
        EXPECT_NE(std::find(l.begin(), l.end(), c.j_line), l.end()) << c.kcond;
        char total[64];
        std::snprintf(total, sizeof total, " =>  Total number of points in the grid :%8d",
                      c.points);
        EXPECT_NE(std::find(l.begin(), l.end(), total), l.end()) << c.kcond;
        EXPECT_TRUE(shows(" => Do you want to chage the tolerance? (y/n):"));
        if (c.points == 12) // only k = (x, 0, 0)
            for (const auto &s : shown)
                if (s.find(" k =(") != std::string::npos) {
                    EXPECT_NE(s.find(" 0.0000 0.0000)"), std::string::npos) << s;
                }
    }
}

TEST_F(Supercell_Test, ToleranceQuestionAskedAgain) {
    write("g.sat", grid_case("0 0 0 0 0 0 0 0"));
    // An answer that does not read is asked again.
    console = {"y", "abc", "0.02", "n"};
    ASSERT_EQ(run({(dir / "g").string()}), 0);
    int questions = 0, tolerances = 0;
    for (const auto &s : shown) {
        questions += s == " => Do you want to chage the tolerance? (y/n):";
        tolerances += s == " => New tolerance in (1/Angstroms):";
    }
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(tolerances, 2);
    EXPECT_TRUE(shows(" => The number of points is       1728 for tolerance 0.0100"));
    EXPECT_TRUE(shows(" => The number of points is        343 for tolerance 0.0200"));
    EXPECT_NE(read(dir / "g.sup").find(" => Brillouin Zone divided in       11 steps along a*"),
              std::string::npos);
    // Standard input at its end continues.
    console.clear();
    shown.clear();
    EXPECT_EQ(run({(dir / "g").string()}), 0);
    EXPECT_TRUE(shows(" =>  Total number of points in the grid :    1728"));
}

TEST_F(Supercell_Test, MnOPropagationVector) {
    ASSERT_EQ(run({copy("mno.sat")}), 0);
    const auto l = lines(read(dir / "mno.sup"));
    EXPECT_NE(std::find(l.begin(), l.end(), " => F-Centered lattice"), l.end());
    const auto list = after(l, "     Kx        Ky        Kz       R-factor ", 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], "    0.5000    0.5000    0.5000      0.0000");
}

TEST_F(Supercell_Test, RefusedGrids) {
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        {"zero\n1 0 5 2 1 1\n5 5 5 90 90 90 1.5406\n0.1\n1 0\n0 0 0 0 0 0 0 0\n30\n",
         " => Invalid tolerance:"},
        // A tolerance so fine that the grid has more points than an integer counts.
        {"fine\n1 1e-9 5 2 1 1\n5 5 5 90 90 90 1.5406\n0.1\n1 0\n0 0 0 0 0 0 0 0\n30\n",
         " => Invalid tolerance:"},
        {"ndiv\n1 0.001 5 2 1 1\n5 5 5 90 90 90 1.5406\n0.1\n1 0\n0 0 0 0 0 0 0 1\n0 1 0 0 0 0\n0 "
         "1 1\n30\n",
         " => The number of divisions of a k-vector range must be positive"},
        {"harmonics\n1 0.001 5 2 1 1\n5 5 5 90 90 90 0.5\n3.0\n1 2\n0 0 0 0 0 0 0 1\n0 1 0 0 0 "
         "0\n10 1 1\n30\n",
         " => Too many satellites:"},
    };
    for (const auto &c : cases) {
        shown.clear();
        waits = 0;
        write("r.sat", c.text);
        EXPECT_EQ(run({(dir / "r").string()}), 1) << c.text;
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2].rfind(c.message, 0), 0u) << shown[shown.size() - 2];
        EXPECT_EQ(shown.back(), " => " + (dir / "r.sat").string() + ": " +
                                    supercell_var::stop_reason(shown[shown.size() - 2]));
        EXPECT_EQ(waits, 1);
    }
}

TEST_F(Supercell_Test, NoVectorWithinTolerance) {
    write("n.sat", "none\n1 0.0001 5 2 1 1\n5 5 5 90 90 90 1.5406\n0.0123\n1 0\n"
                   "0 0 0 0 0 0 0 1\n0 1 0 0 0 0\n10 1 1\n30\n");
    EXPECT_EQ(run({(dir / "n").string()}), 0);
    EXPECT_TRUE(shows(" => No solution found within the given tolerance: Error < 0.00010"));
    EXPECT_NE(read(dir / "n.sup")
                  .find(" => No solution found within the given tolerance: Error < 0.00010\n"),
              std::string::npos);
}

} // namespace supercell_test

namespace supercell_test {

// Satellites of known k (an incommensurate k along c*, a monoclinic k, an I-centred parent,
// the hexagonal K point, a list whose largest observation comes first), their d* from
// cctbx's reciprocal metric, run as the program is started: the best vector is the true k,
// or one equal to it or to -k up to a parent translation, with an R-factor of zero.
TEST_F(Supercell_Test, SatellitesUpToTheLargestObservationAreTried) {
    if (!lkrn_test::references_installed("cctbx", dir))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const auto made =
        lkrn_test::run_fixture_script("supercell_reach_sweep.py", {dir.string()}, dir);
    ASSERT_EQ(made.status, 0) << made.out;
    int cases = 0;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().stem().string();
        // The propagation-vector search's files only (Kvt, the last value of the second line).
        if (entry.path().extension() != ".sat" || lines(read(entry.path())).at(1).back() != '1')
            continue;
        ++cases;
        SCOPED_TRACE(name);
        double k[3] = {};
        std::ifstream(dir / (name + ".ref")) >> k[0] >> k[1] >> k[2];
        ASSERT_EQ(run({(dir / name).string()}), 0);
        const auto l = lines(read(dir / (name + ".sup")));
        const auto best = after(l, "     Kx        Ky        Kz       R-factor ", 1);
        ASSERT_EQ(best.size(), 1u);
        double got[3] = {}, r = 0;
        std::istringstream(best[0]) >> got[0] >> got[1] >> got[2] >> r;
        EXPECT_LT(r, 0.01) << best[0];
        const auto whole = [&](double sign) {
            for (int i = 0; i < 3; ++i) {
                const double d = got[i] - sign * k[i];
                if (std::fabs(d - std::round(d)) > 1e-3)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(whole(1) || whole(-1)) << best[0];
    }
    EXPECT_EQ(cases, 5);
}

} // namespace supercell_test
