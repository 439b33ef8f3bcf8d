// The supercell search: the hand case of a 2a x b x c cell, rutile with c doubled, random
// basic cells, exact matches and a full store.
#include "tests/tools/supercell/supercell_fixture.h"

#include <cmath>
#include <map>
#include <set>

#include "tests/functional/process.h"

namespace supercell_test {

using namespace supercell_var;

namespace {

const Solution *find(const Supercell_Run &r, int ia, int ib, int ic) {
    for (const auto &s : r.solutions)
        if (s.ia == ia && s.ib == ib && s.ic == ic)
            return &s;
    return nullptr;
}

// The ordering block after its heading: the cell indices of each listed line.
std::vector<std::string> ordering(const std::vector<std::string> &l, const std::string &head) {
    std::vector<std::string> r;
    auto it = std::find(l.begin(), l.end(), head);
    if (it == l.end())
        return r;
    it += 4;
    for (++it; it != l.end() && !it->empty(); ++it)
        r.push_back(it->substr(4, 19));
    return r;
}

} // namespace

TEST_F(Supercell_Test, HandCaseTwoATimesBTimesC) {
    Supercell_Run r = open_run(copy("hand_supercell.sat"));
    input_data(r);
    superlattice(r);
    const std::string sup = close_run(r);

    EXPECT_EQ(find(r, 1, 1, 1), nullptr);
    const Solution *best = find(r, 2, 1, 1);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(r.solutions[r.best_q.number - 1].ia, 2);
    EXPECT_EQ(r.solutions[r.best_q.number - 1].ib, 1);
    EXPECT_EQ(r.solutions[r.best_q.number - 1].ic, 1);
    // The hand sum of |Sobs - Scal|/Sobs: Sobs = 2 sin(theta)/lambda of the shifted 2theta,
    // Scal = 1/d of the 8 x 5 x 6 cell (cctbx, hand_supercell.txt).
    std::ifstream ref(data("hand_supercell.txt"));
    double sum = 0;
    std::vector<std::array<int, 3>> hkl;
    for (double tth, s; ref >> tth >> s;) {
        std::array<int, 3> h{};
        ref >> h[0] >> h[1] >> h[2];
        hkl.push_back(h);
        const double sobs = 2 * std::sin(tth / 2 * M_PI / 180) / 1.5406;
        sum += std::fabs(sobs - s) / sobs;
    }
    ASSERT_EQ(hkl.size(), 4u);
    EXPECT_NEAR(best->R_factor, sum, 2e-6);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.best_q.hkl[i], hkl[i]) << i;
    for (auto [ia, ib, ic] : {std::array{2, 2, 1}, {2, 1, 2}, {2, 2, 2}}) {
        const Solution *s = find(r, ia, ib, ic);
        ASSERT_NE(s, nullptr) << ia << ib << ic;
        EXPECT_NEAR(s->R_factor, best->R_factor, 1e-6);
        EXPECT_GT(s->NRef, best->NRef);
        EXPECT_GT(s->Q, best->Q);
    }

    const auto l = lines(sup);
    const auto by_r = ordering(l, " => ORDERING by R_factor");
    const auto by_q = ordering(l, " => ORDERING by F.O.M.");
    ASSERT_EQ(by_r.size(), std::min<std::size_t>(5, r.solutions.size()));
    EXPECT_EQ(by_q.front(), " (    2    1    1 )");
    EXPECT_EQ(std::multiset<std::string>(by_r.begin(), by_r.end()).size(), by_q.size());
    if (r.solutions.size() <= 5) {
        EXPECT_EQ(std::multiset<std::string>(by_r.begin(), by_r.end()),
                  std::multiset<std::string>(by_q.begin(), by_q.end()));
    }
    EXPECT_NE(
        sup.find("   h   k   l   2theta(obs) 2theta(cal)    Sobs        Scal        Diff\n"
                 "   1   0   0     11.0529     11.0509     0.12502     0.12500     0.00002\n"),
        std::string::npos);
    EXPECT_NE(sup.find(" => The best cell is: 2a x 1b x 1c  (R_factor = "), std::string::npos);
    EXPECT_NE(
        sup.find(
            " => The basic cell is:    4.0000    5.0000    6.0000   90.0000   90.0000   90.0000\n"),
        std::string::npos);
}

TEST_F(Supercell_Test, RutileWithCDoubled) {
    Supercell_Run r = open_run(copy("rutile_c2.sat"));
    input_data(r);
    superlattice(r);
    close_run(r);
    const Solution &b = r.solutions.at(r.best_q.number - 1);
    EXPECT_EQ((std::array<int, 3>{b.ia, b.ib, b.ic}), (std::array<int, 3>{1, 1, 2}));
    EXPECT_EQ(find(r, 1, 1, 1), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.best_q.hkl[i][2] % 2, 1) << i;
}

TEST_F(Supercell_Test, RandomTetragonalBasicCells) {
    Supercell_Run r = open_run(write("t.sat", "t\n1 0.1 5 1 3 0\n4 4 6 90 90 90 1.5406\n30\n"
                                              "1 1 1\n3 4\n0.2 0 0.3 0 0 0\n"));
    input_data(r);
    ASSERT_EQ(r.NTRIALS, 3);
    std::set<float> seen;
    for (int t = 0; t < 3; ++t) {
        cell_setup(r);
        const auto &p = r.Cell_Par;
        EXPECT_EQ(p[1], p[0]);
        EXPECT_GE(p[0], 3.8f);
        EXPECT_LE(p[0], 4.2f);
        EXPECT_GE(p[2], 5.7f);
        EXPECT_LE(p[2], 6.3f);
        EXPECT_EQ(p[3], 90.0f);
        EXPECT_EQ(p[4], 90.0f);
        EXPECT_EQ(p[5], 90.0f);
        seen.insert(p[0]);
    }
    EXPECT_EQ(seen.size(), 3u);
    close_run(r);
}

TEST_F(Supercell_Test, ExactCandidateComesFirstWithInfiniteMerit) {
    const std::string sat = write("x.sat", "exact\n2 0.001 5 2 3 0\n4 5 6 90 90 90 1.5406\n"
                                           "0.125\n0.2\n2 1 1\n");
    ASSERT_EQ(run({sat}), 0);
    const std::string sup = read(dir / "x.sup");
    EXPECT_NE(sup.find(" => SOLUTION No:    1 (  2  1  1 )  F.O.M.:      Infinity\n"),
              std::string::npos)
        << sup;
    const auto l = lines(sup);
    const auto by_q = ordering(l, " => ORDERING by F.O.M.");
    ASSERT_EQ(by_q.size(), 1u);
    EXPECT_EQ(by_q[0], " (    2    1    1 )");
}

// A near-exact match has a figure of merit past 99999.9: its 8 columns take the exponent form
// (the fixed form gave asterisks); R = 100/(F.O.M. x NRef) by hand from the listed values.
TEST_F(Supercell_Test, LargeMeritFitsItsField) {
    const std::string sat = write("y.sat", "near\n2 0.001 5 2 3 0\n4 5 6 90 90 90 1.5406\n"
                                           "0.1250004\n0.2\n2 1 1\n");
    ASSERT_EQ(run({sat}), 0);
    const std::string sup = read(dir / "y.sup");
    const std::string head = " => Best solution for  F.O.M (Preferred criterion) = ";
    const std::size_t at = sup.find(head);
    ASSERT_NE(at, std::string::npos) << sup;
    const std::string field = sup.substr(at + head.size(), 8);
    EXPECT_EQ(field.find('*'), std::string::npos) << field;
    EXPECT_NE(field.find('E'), std::string::npos) << field;
    const double fom = std::stod(field);
    EXPECT_GT(fom, 99999.95);
    const std::string cell = " => The best cell is: 2a x 1b x 1c   (F.O.M. = ";
    ASSERT_NE(sup.find(cell + field + " )"), std::string::npos) << sup;
    // The same figure in the ordering's wider field.
    const auto l = lines(sup);
    const auto it = std::find(l.begin(), l.end(), " => ORDERING by F.O.M.");
    ASSERT_NE(it, l.end());
    const std::string row = *(it + 5);
    EXPECT_NEAR(std::stod(row.substr(row.size() - 14)), fom, fom * 0.06) << row;
}

// Near-exact matches whose figure of merit outgrows the fixed forms: one reflection of a
// small cell off by one float step has 1.7e9. Each listed figure keeps a blank before it (so
// the count of reflections stays apart), prints no asterisks, and agrees with the exponent
// form of the best-solution line; the count is the hand count of reflections up to d*max.
TEST_F(Supercell_Test, MeritOfNearExactMatchesStaysApartInEveryLine) {
    struct Case {
        std::string basic, obs;
        int nref; // (100) of 2a alone; (100), (010), (001), (011) ... of 8 x 5 x 6 up to 0.2
    };
    const std::vector<Case> cases = {{"2 3 3", "0.24999999", 1},
                                     {"2 3 3", "0.2500001", 1},
                                     {"4 5 6", "0.12500001", 1},
                                     {"4 5 5", "0.12500002", 1},
                                     {"4 5 6", "0.1250004\n0.2", 4}};
    for (const Case &c : cases) {
        const int nobs = c.obs.find('\n') == std::string::npos ? 1 : 2;
        const std::string sat =
            write("m.sat", "near\n" + std::to_string(nobs) + " 0.001 5 2 3 0\n" + c.basic +
                               " 90 90 90 1.5406\n" + c.obs + "\n2 1 1\n");
        ASSERT_EQ(run({sat}), 0) << c.obs;
        const auto l = lines(read(dir / "m.sup"));
        const std::string best = " => Best solution for  F.O.M (Preferred criterion) = ";
        const auto b = std::find_if(l.begin(), l.end(),
                                    [&](const std::string &x) { return x.rfind(best, 0) == 0; });
        ASSERT_NE(b, l.end()) << c.obs;
        const double fom = std::stod(b->substr(best.size()));
        const std::string head = " => SOLUTION No:    1 (  2  1  1 )  F.O.M.:";
        const auto sol = std::find_if(l.begin(), l.end(), [&](const std::string &x) {
            return x.rfind(head, 0) == 0 && x.size() == head.size() + 14;
        });
        ASSERT_NE(sol, l.end()) << c.obs;
        const auto it = std::find(l.begin(), l.end(), " => ORDERING by F.O.M.");
        ASSERT_NE(it, l.end());
        const std::string row = *(it + 5);
        ASSERT_EQ(row.size(), 64u) << row;
        for (const std::string &field : {sol->substr(head.size()), row.substr(50)}) {
            EXPECT_EQ(field.find('*'), std::string::npos) << c.obs << ": " << field;
            EXPECT_EQ(field[0], ' ') << c.obs << ": " << field;
            EXPECT_NEAR(std::stod(field), fom, 0.051 * fom) << c.obs << ": " << field;
        }
        EXPECT_EQ(std::stoi(row.substr(40, 10)), c.nref) << row;
    }
}

TEST_F(Supercell_Test, NoCandidateEndsAfterWait) {
    const std::string sat =
        write("n.sat", "none\n1 0.001 5 2 3 0\n4 5 6 90 90 90 1.5406\n0.1111\n1 1 1\n");
    EXPECT_EQ(run({sat}), 0);
    EXPECT_TRUE(shows(" => There is no SOLUTION!"));
    EXPECT_EQ(shown.back(), " => No solution ... press <enter> to close");
    EXPECT_EQ(waits, 1);
    EXPECT_NE(read(dir / "n.sup").find(" => There is no SOLUTION!\n"), std::string::npos);
}

TEST_F(Supercell_Test, FullStoreEndsTheSearchAndReports) {
    // 6001 random cubic cells that all index the one peak.
    const std::string sat = write("f.sat", "full\n1 0.01 5 2 3 0\n10 10 10 90 90 90 1.5406\n0.1\n"
                                           "1 1 1\n6001 7\n0 0 0 0 0 0\n");
    EXPECT_EQ(run({sat}), 0);
    EXPECT_TRUE(shows(" => The store of solutions is full (6000 cells): the search stops here"));
    const std::string sup = read(dir / "f.sup");
    EXPECT_NE(sup.find(" => ORDERING by F.O.M."), std::string::npos);
    EXPECT_NE(
        sup.find(
            "   N    Cell indices       R_factor   No.of Reflections   F.O.M.      Basic Cell\n"),
        std::string::npos);
}

// The cells of six real structures (tetragonal, hexagonal, orthorhombic, cubic, monoclinic),
// each with superstructure reflections of five supercells: the candidates accepted are those
// that cctbx's d-spacings of every h, k, l show to index each reflection within its tolerance,
// the true supercell among them, and the best by F.O.M. has the smallest volume of them.
TEST_F(Supercell_Test, SupercellsOfRealCellsAreThoseCctbxIndexes) {
    if (!lkrn_test::references_installed("cctbx", dir))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const auto made =
        lkrn_test::run_fixture_script("supercell_family_sweep.py", {dir.string()}, dir);
    ASSERT_EQ(made.status, 0) << made.out;
    int cases = 0;
    for (const auto &entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".ref")
            continue;
        ++cases;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::ifstream ref(entry.path());
        std::array<int, 3> truth{};
        ref >> truth[0] >> truth[1] >> truth[2];
        std::map<std::array<int, 3>, double> expected;
        double smallest = 1e30;
        for (std::array<int, 3> c{}; ref >> c[0] >> c[1] >> c[2];) {
            double v = 0;
            ref >> v;
            expected[c] = v;
            smallest = std::min(smallest, v);
        }
        ASSERT_EQ(expected.count(truth), 1u);
        Supercell_Run r = open_run((dir / (name + ".sat")).string());
        input_data(r);
        superlattice(r);
        close_run(r);
        std::set<std::array<int, 3>> got;
        for (const auto &s : r.solutions)
            got.insert({s.ia, s.ib, s.ic});
        std::set<std::array<int, 3>> want;
        for (const auto &[c, v] : expected)
            want.insert(c);
        EXPECT_EQ(got, want);
        ASSERT_GT(r.best_q.number, 0);
        const Solution &b = r.solutions.at(r.best_q.number - 1);
        const auto it = expected.find({b.ia, b.ib, b.ic});
        ASSERT_NE(it, expected.end());
        EXPECT_NEAR(it->second, smallest, 1e-3) << b.ia << b.ib << b.ic;
    }
    EXPECT_EQ(cases, 30);
}

} // namespace supercell_test

namespace supercell_test {

// Superstructures built with cctbx (2a x b x c, sqrt2 x sqrt2, 2x2x2 primitive and F-centred,
// hexagonal sqrt3 x sqrt3, monoclinic) and oblique cells (monoclinic beta 108 and 125,
// triclinic, hexagonal) observed up to their high-index reflections, run as the program is
// started: the candidates listed, each with its count of reflections, are those that cctbx
// finds to index every observation, with the count of their reflections up to Dstar_Max.
TEST_F(Supercell_Test, EveryReflectionUpToTheLargestDstarIsTried) {
    if (!lkrn_test::references_installed("cctbx", dir))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const auto made =
        lkrn_test::run_fixture_script("supercell_reach_sweep.py", {dir.string()}, dir);
    ASSERT_EQ(made.status, 0) << made.out;
    int cases = 0;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().stem().string();
        // The supercell search's files only (Kvt, the last value of the second line, 0).
        if (entry.path().extension() != ".sat" || lines(read(entry.path())).at(1).back() != '0')
            continue;
        ++cases;
        SCOPED_TRACE(name);
        std::set<std::array<int, 4>> expected;
        std::ifstream ref(dir / (name + ".ref"));
        for (std::array<int, 4> c{}; ref >> c[0] >> c[1] >> c[2] >> c[3];)
            expected.insert(c);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(run({(dir / name).string()}), 0);
        const auto l = lines(read(dir / (name + ".sup")));
        std::set<std::array<int, 4>> got;
        auto it = std::find(l.begin(), l.end(), " => ORDERING by R_factor");
        ASSERT_NE(it, l.end());
        for (it += 5; it != l.end() && !it->empty(); ++it) {
            std::istringstream s(*it);
            int n = 0;
            char paren = 0;
            std::array<int, 4> c{};
            float r = 0;
            s >> n >> paren >> c[0] >> c[1] >> c[2] >> paren >> r >> c[3];
            got.insert(c);
        }
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(cases, 10);
}

} // namespace supercell_test
