// The global searches run by kstr from a control file: PbSO4 from the F^2 of
// its refined neutron structure (tests/data/global_opt/pbso4_search.txt, by
// cctbx) as a one-pattern integrated-intensity file, x and z of Pb and S
// limited to 0..1 (periodic), the oxygen atoms fixed. The annealing (Cry 3)
// must find both atoms and write its log and solution files, also when it
// scores the peak clusters that a profile-matching run of the neutron pattern
// left in its .spr file; the Monte Carlo search (Cry 2) must list its
// solutions in ascending cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/engine/support/search_intensities.h"

namespace fs = std::filesystem;

namespace {

const fs::path Search_Data = fs::path(LATKERN_TEST_DATA) / "global_opt";
const fs::path Search_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

struct Site {
    double x, z;
};
// Pb and S of pbso4_search.txt.
const Site Truth[2] = {{0.187470, 0.167030}, {0.066000, 0.684300}};

// The reflections of pbso4_search.txt as an integrated-intensity file (F^2,
// sigma 1 %), and the control file with its last lines replaced by tail when
// one is given.
void write_inputs(const std::string &code, const std::string &cry, const std::string &tail) {
    lkrn_test::write_search_intensities(code + ".int");
    std::ifstream pcr(Search_Data / "pbso4_anneal.pcr");
    std::stringstream t;
    t << pcr.rdbuf();
    std::string text = t.str();
    text.replace(text.find("pbso4_anneal.int"), 16, code + ".int");
    text.replace(text.find("   1   0   0   4   3   0   0"), 28, cry);
    if (!tail.empty())
        text.replace(text.find("!  T_ini"), std::string::npos, tail);
    std::ofstream(code + ".pcr") << text;
}

std::string search_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line after the first line that starts with head replaced by line.
void replace_line_after(std::string &text, const std::string &head, const std::string &line) {
    const auto at = text.find(head);
    ASSERT_NE(at, std::string::npos) << head;
    const auto from = text.find('\n', at) + 1;
    text.replace(from, text.find('\n', from) - from, line);
}

// Distance of (x, z) from the truth over the two images of a 4c site at
// y = 1/4: (x, z) and (x + 1/2, 1/2 - z), modulo 1.
double site_distance(double x, double z, const Site &s) {
    auto wrap = [](double d) { return std::fabs(d - std::round(d)); };
    return std::min(std::max(wrap(x - s.x), wrap(z - s.z)),
                    std::max(wrap(x - s.x - 0.5), wrap(z - 0.5 + s.z)));
}

// The costs of the solutions the listing names "Sol#: n <head> cost".
std::vector<double> solution_costs(const std::string &out, const std::string &head) {
    std::vector<double> v;
    for (const std::string &line : lkrn_test::lines_of(fs::path(out))) {
        const auto at = line.find("Sol#:");
        const auto h = line.find(head);
        if (at == std::string::npos || h == std::string::npos)
            continue;
        std::istringstream s(line.substr(h + head.size()));
        double c;
        if (s >> c)
            v.push_back(c);
    }
    return v;
}

} // namespace

TEST(Search_Run, AnnealingFindsLeadAndSulphur) {
    lkrn_test::Scratch_Dir dir;
    write_inputs("anneal", "   1   0   0   4   3   0   0", "");
    ASSERT_EQ(lkrn_test::run_refinement("anneal"), 0);
    EXPECT_TRUE(fs::exists("anneal.anl"));
    EXPECT_TRUE(fs::exists("anneal.so1"));
    EXPECT_EQ(lkrn_test::count_lines("anneal.anl", "! Simulated Anneling Run from Kestrand"), 1);
    EXPECT_EQ(lkrn_test::count_lines("anneal.out", "  => SIMULATED ANNELING PARAMETERS    "), 1);
    // The best configuration is the one the run leaves, and written back.
    auto &a = lkrn_engine_tables::Atom_Param_Table;
    for (int atom = 1; atom <= 2; ++atom)
        EXPECT_LT(site_distance(a.value(atom, 1), a.value(atom, 3), Truth[atom - 1]), 0.01)
            << "atom " << atom << ": " << a.value(atom, 1) << " " << a.value(atom, 3);
    const std::vector<double> cost = solution_costs("anneal.out", "<R-factor(F2)>:");
    ASSERT_FALSE(cost.empty());
    EXPECT_LT(cost.front(), 1.0);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

TEST(Search_Run, MonteCarloListsSolutionsInAscendingCost) {
    lkrn_test::Scratch_Dir dir;
    write_inputs("monte", "   1   0   0   4   2   0   0",
                 "! Nconfg   Nsolu  Num_Ref  Nscalef\n   20000       5       0       0\n");
    ASSERT_EQ(lkrn_test::run_refinement("monte"), 0);
    EXPECT_EQ(lkrn_test::count_lines(
                  "monte.out",
                  "  => A number of    20000 random configurations will be tested on      0 "
                  "observations"),
              1);
    const std::vector<double> cost = solution_costs("monte.out", "RF2=");
    ASSERT_EQ(cost.size(), 5u);
    EXPECT_TRUE(std::is_sorted(cost.begin(), cost.end()));
    // 20000 trials in 0..1 of four coordinates come near the structure.
    EXPECT_LT(cost.front(), 40.0);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// A search with a centre off the origin: the same structure in origins 1 and 2 of P b a n and
// C c c a (tests/data/structure_factors/origin_choices.txt, neutron |F|^2 of every reflection by
// python3-cctbx, scripts/fixtures/make_origin_choice_fixture.py; one row per orbit, sigma 1 %),
// only x of the last atom free within 0.0005 of its place. The cost at the true structure must
// be near zero in both origins, as the refinement pass finds it; the inversion partners left out
// of the origin-1 sums gave 73 % for both groups.
struct Origin_Structure {
    std::string group, cell;
    std::vector<std::array<std::string, 7>> atoms; // label type x y z occ biso
    std::vector<std::pair<std::array<int, 3>, double>> refl;
};

Origin_Structure origin_structure(const std::string &name, const std::string &tag) {
    Origin_Structure s;
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "structure_factors" / "origin_choices.txt");
    bool in_case = false, in_setting = false;
    int last_orbit = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string key;
        w >> key;
        if (key == "case") {
            std::string n;
            w >> n;
            in_case = n == name;
        } else if (!in_case) {
            continue;
        } else if (key == "cell") {
            std::getline(w >> std::ws, s.cell);
        } else if (key == "setting") {
            std::string k;
            w >> k;
            in_setting = k == tag;
        } else if (key == "group" && in_setting) {
            std::getline(w >> std::ws, s.group);
        } else if (key == "atom" && in_setting) {
            s.atoms.emplace_back();
            for (std::string &f : s.atoms.back())
                w >> f;
        } else if (key == "refl") {
            std::array<int, 3> h;
            int orbit, mult;
            double d, f2;
            w >> h[0] >> h[1] >> h[2] >> orbit >> mult >> d >> f2;
            if (orbit != last_orbit)
                s.refl.emplace_back(h, f2);
            last_orbit = orbit;
        }
    }
    return s;
}

void write_origin_search(const std::string &code, const Origin_Structure &s, const std::string &cry,
                         const std::string &tail) {
    {
        std::ofstream out(code + ".int");
        out << code << " neutron F^2 (cctbx)\n(3i4,2f12.3,i4)\n1.909 0 0\n";
        for (const auto &[h, f2] : s.refl) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%4d%4d%4d%12.3f%12.3f%4d\n", h[0], h[1], h[2], f2,
                          std::max(0.01 * f2, 0.01), 1);
            out << buf;
        }
    }
    std::string text = search_text_of(Search_Data / "pbso4_anneal.pcr");
    text.replace(text.find("pbso4_anneal.int"), 16, code + ".int");
    text.replace(text.find("   1   0   0   4   3   0   0"), 28,
                 "   1   0   0   1" + cry + "   0   0");
    text.replace(text.find("      4    !Number"), 11, "      1    ");
    replace_line_after(text, "!Nat Dis Ang Jbt Isy Str Furth",
                       "   " + std::to_string(s.atoms.size()) +
                           "   0   0   0   0   0   0          0.0000   0   0");
    text.replace(text.find("P n m a    "), 11, s.group + "    ");
    // The fixture's F^2 are in the engine's units (1e-12 cm).
    text.replace(text.find(" 100.0000"), 9, "   1.0000");
    replace_line_after(text, "!     a          b         c", "  " + s.cell);
    const auto a0 = text.find("Pb     Pb"), a1 = text.find("!------->");
    std::string atoms;
    for (std::size_t i = 0; i < s.atoms.size(); ++i) {
        const auto &a = s.atoms[i];
        atoms += a[0] + "  " + a[1] + "  " + a[2] + "  " + a[3] + "  " + a[4] + "  " + a[6] + "  " +
                 a[5] + "   0   0   0    0\n";
        atoms += std::string(i + 1 == s.atoms.size() ? "      11.00" : "       0.00") +
                 "     0.00     0.00     0.00     0.00\n";
    }
    text.replace(a0, a1 - a0, atoms);
    const double x = std::stod(s.atoms.back()[2]);
    char limit[96];
    std::snprintf(limit, sizeof limit, "   1  %10.5f  %10.5f      0.0001   0  X\n", x - 0.0005,
                  x + 0.0005);
    const auto l0 = text.find('\n', text.find("! Limits for selected")) + 1;
    text.replace(l0, text.find("!  T_ini") - l0, limit);
    text.replace(text.find("!  T_ini"), std::string::npos, tail);
    std::ofstream(code + ".pcr") << text;
}

TEST(Search_Run, CostAtTheStructureIsTheSameInBothOrigins) {
    struct Kind {
        std::string cry, tail, head;
    };
    const Kind kinds[] = {
        {"   3",
         "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
         "  5.00000   0.8500  0.00200        2        2        0           77\n"
         "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n      20       1       0       0       0\n"
         "! ISwap     Var-Real/Imag\n       0       0\n",
         "<R-factor(F2)>:"},
        {"   2", "! Nconfg   Nsolu  Num_Ref  Nscalef\n     200       1       0       0\n", "RF2="},
    };
    for (const char *group : {"pban", "ccca"})
        for (const Kind &k : kinds) {
            double cost[2];
            for (int origin = 1; origin <= 2; ++origin) {
                SCOPED_TRACE(std::string(group) + " origin " + std::to_string(origin) + " Cry" +
                             k.cry);
                lkrn_test::Scratch_Dir dir;
                write_origin_search("origin", origin_structure(group, std::to_string(origin)),
                                    k.cry, k.tail);
                ASSERT_EQ(lkrn_test::run_refinement("origin"), 0);
                const std::vector<double> c = solution_costs("origin.out", k.head);
                ASSERT_EQ(c.size(), 1u);
                cost[origin - 1] = c.front();
                EXPECT_LT(cost[origin - 1], 0.1);
                lkrn_work_arrays::Deallocate_Work_Arrays();
            }
            // The trials fall at other places of the window in the two origins.
            EXPECT_NEAR(cost[0], cost[1], 0.05) << group << " Cry" << k.cry;
        }
}

// The usual route from a powder pattern: a profile-matching run of the refined
// neutron example writes the peak clusters (Ipr -1) and the extracted F^2 (Hkl
// 4); the annealing reads that F^2 file as its integrated intensities, scores
// the clusters (Ipr -2) with a refined scale and finds Pb and S again.
TEST(Search_Run, AnnealingOnPeakClustersFindsLeadAndSulphur) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(Search_Example / f, f);
    ASSERT_EQ(lkrn_test::run_refinement("pbso4n"), 0);
    lkrn_work_arrays::Deallocate_Work_Arrays();
    std::string match = search_text_of("pbso4n.pcr");
    replace_line_after(match, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
                       "  -1   0   1   0   0   0   1  12   4   0   0  !-> Patt#: 1");
    replace_line_after(match, "!Nat Dis Ang Jbt Isy Str Furth",
                       "   5   0   0   2   0   0   0       1213.0400   0   0");
    std::ofstream("match.pcr") << match;
    ASSERT_EQ(lkrn_test::run_refinement("match"), 0);
    lkrn_work_arrays::Deallocate_Work_Arrays();
    ASSERT_TRUE(fs::exists("match.spr"));
    // The extracted reflections in range (the clusters of those beyond are
    // cut), and those with a positive F^2.
    int reflections = 0, positive = 0;
    for (const std::string &line : lkrn_test::lines_of(fs::path("match.hkl"))) {
        std::istringstream in(line);
        int h, k, l;
        double f2, sigma;
        if (line.size() > 30 && in >> h >> k >> l >> f2 >> sigma) {
            ++reflections;
            positive += f2 > 0;
        }
    }
    ASSERT_GT(reflections, 150);

    std::string search = search_text_of(Search_Data / "pbso4_anneal.pcr");
    search.replace(search.find("pbso4_anneal.int"), 16, "match.hkl");
    replace_line_after(search, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
                       "  -2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n"
                       "!  File name of the *.spr file containing profile points information\n"
                       "match.spr");
    char conditions[64];
    std::snprintf(conditions, sizeof conditions, "%8d%8d%8d%8d%8d", 20, 3, reflections, 1, 0);
    replace_line_after(search, "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor", conditions);
    std::ofstream("search.pcr") << search;
    ASSERT_EQ(lkrn_test::run_refinement("search"), 0);
    // The F^2 file reads back by its own format line (a mismatched one read
    // none as observed).
    int observed = -1;
    for (const std::string &line : lkrn_test::lines_of(fs::path("search.out")))
        if (line.find(" -> Nobserv (I>n*sigma):") == 0)
            observed = std::stoi(line.substr(24));
    EXPECT_GE(observed, positive);
    EXPECT_LE(observed, reflections);
    EXPECT_TRUE(fs::exists("search.anl"));
    EXPECT_TRUE(fs::exists("search.so1"));
    auto &a = lkrn_engine_tables::Atom_Param_Table;
    for (int atom = 1; atom <= 2; ++atom)
        EXPECT_LT(site_distance(a.value(atom, 1), a.value(atom, 3), Truth[atom - 1]), 0.01)
            << "atom " << atom << ": " << a.value(atom, 1) << " " << a.value(atom, 3);
    const std::vector<double> cost = solution_costs("search.out", "<Rp-Factor(y)>:");
    ASSERT_EQ(cost.size(), 3u);
    EXPECT_TRUE(std::is_sorted(cost.begin(), cost.end()));
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// The annealing and the Monte Carlo search of the sulphate as a rigid group
// (origin x, z and one angle searched beside x, z of Pb). An angle of a group
// in degrees is searched in radians: its limits and step follow it there,
// whatever name the limits line gives, and go back to degrees in the written control file; a group
// in radians keeps its limits. The listing names the angle's own term, not the text of the limits
// line (a user's word, or a name left there from other codes). Each configuration is rebuilt before
// it is written: the head atom of every solution file sits at that solution's origin, the members
// keep the body's distances, and the .kst file shows the places of the best one.
namespace {

struct Rigid_Search {
    const char *name;
    int deg;
    int slot; // 7 theta, 15 chi
    const char *limits;
    const char *listed; // the conversion line, empty when none
    bool monte = false; // a Monte Carlo search in place of the annealing
};

std::string rigid_search_pcr(const Rigid_Search &c) {
    std::ifstream pcr(Search_Data / "pbso4_anneal.pcr");
    std::stringstream t;
    t << pcr.rdbuf();
    std::string text = t.str();
    text.replace(text.find("pbso4_anneal.int"), 16, "rigid.int");
    text.replace(text.find("   1   0   0   4   3   0   0"), 28,
                 c.monte ? "   1   0   0   5   2   0   0" : "   1   0   0   5   3   0   0");
    if (c.monte)
        text.replace(text.find("!  T_ini"), std::string::npos,
                     "! Nconfg   Nsolu  Num_Ref  Nscalef\n    2000       3       0       0\n");
    text.replace(text.find("      4    !Number"), 18, "      5    !Number");
    text.replace(text.find("   5   0   0   0   0   0   0 "), 29, "   5   0   0   4   0   0   0 ");
    const bool theta = c.slot == 7;
    const std::string atoms =
        "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  "
        "Spc\n"
        "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  "
        "KIND\n"
        "Pb     Pb       0.50000  0.25000  0.50000  1.42122  0.50000   0   0   0    0\n"
        "                  11.00     0.00    21.00     0.00     0.00\n"
        "S1     S        0.00000  0.00000  0.00000  0.45795  0.50000  1.00000  0.50000  0.00000  "
        "0\n"
        "                   0.00     0.00     0.00     0.00     0.00     0.00" +
        std::string(theta ? "    51.00" : "     0.00") +
        "     0.00\n"
        "    0.00000  0.00000  0.00000  0.50000  0.25000  0.50000  0.00000  0.00000     " +
        std::to_string(c.deg) +
        "     1\n"
        "                   0.00     0.00     0.00    31.00     0.00    41.00" +
        std::string(theta ? "     0.00" : "    51.00") +
        "\n"
        "S2     O        0.00000  0.00000  0.00000  1.96603  0.50000   0   0   0    0\n"
        "                   0.00     0.00     0.00     0.00     0.00\n"
        "   -1.338181  0.000000 -0.618402\n"
        "                   0.00     0.00     0.00\n"
        "S3     O        0.00000  0.00000  0.00000  1.50808  0.50000   0   0   0    0\n"
        "                   0.00     0.00     0.00     0.00     0.00\n"
        "    1.083140  0.000000 -0.979079\n"
        "                   0.00     0.00     0.00\n"
        "S4     O        0.00000  0.00000  0.00000  1.38964  1.00000   0   0   0    0\n"
        "                   0.00     0.00     0.00     0.00     0.00\n"
        "    0.126801 -1.200716  0.862373\n"
        "                   0.00     0.00     0.00\n";
    const auto from = text.find("!Atom   Typ");
    text.replace(from, text.find("!-------> Scale") - from, atoms);
    const std::string last = "   4      0.0000      1.0000      0.1000   1  Z_S\n";
    text.insert(text.find(last) + last.size(), std::string(c.limits) + "\n");
    return text;
}

// The numbers of the line skip lines after the first one that starts with head
// (of the line itself after its label and type when skip is 0).
std::vector<double> numbers_near(const std::vector<std::string> &lines, const std::string &head,
                                 int skip) {
    for (std::size_t i = 0; i + static_cast<std::size_t>(skip) < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0) {
            std::istringstream s(lines[i + static_cast<std::size_t>(skip)]);
            std::string word;
            std::vector<double> v;
            if (skip == 0)
                s >> word >> word;
            for (double x; s >> x;)
                v.push_back(x);
            return v;
        }
    return {};
}

} // namespace

TEST(Search_Run, RigidGroupAnglesAreSearchedInRadiansAndWrittenBackInDegrees) {
    const Rigid_Search cases[] = {
        {"theta, the user's name", 1, 7, "   5   -180.0000    180.0000     10.0000   1  Theta",
         "Limits and step for Simulated Annealing: ThRGB_S1   -3.141593    3.141593    0.174533"},
        {"theta, the engine's name", 1, 7, "   5   -180.0000    180.0000     10.0000   1  ThRGB_S1",
         "Limits and step for Simulated Annealing: ThRGB_S1   -3.141593    3.141593    0.174533"},
        {"theta, the name of chi left from other codes", 1, 7,
         "   5   -180.0000    180.0000     10.0000   1  ChRGB_S1",
         "Limits and step for Simulated Annealing: ThRGB_S1   -3.141593    3.141593    0.174533"},
        {"chi", 1, 15, "   5    -90.0000     90.0000      5.0000   1  Chi",
         "Limits and step for Simulated Annealing: ChRGB_S1   -1.570796    1.570796    0.087266"},
        {"theta of a group in radians", 0, 7,
         "   5     -3.1416      3.1416      0.1745   1  ThRGB_S1", ""},
        {"theta, Monte Carlo", 1, 7, "   5    -30.0000     30.0000     10.0000   1  Theta",
         "Limits and step for Simulated Annealing: ThRGB_S1   -0.523599    0.523599    0.174533",
         true},
    };
    const double cell[3] = {8.46468, 5.388, 6.94678};
    const double body[3][3] = {
        {-1.338181, 0.0, -0.618402}, {1.083140, 0.0, -0.979079}, {0.126801, -1.200716, 0.862373}};
    for (const Rigid_Search &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_search_intensities("rigid.int");
        std::ofstream("rigid.pcr") << rigid_search_pcr(c);
        ASSERT_EQ(lkrn_test::run_refinement("rigid"), 0);
        const float angle = lkrn_engine_tables::Atom_Param_Table.value(2, c.slot);
        lkrn_work_arrays::Deallocate_Work_Arrays();
        if (*c.listed) {
            EXPECT_EQ(lkrn_test::count_lines("rigid.out", c.listed), 1);
        }
        EXPECT_EQ(lkrn_test::count_lines("rigid.out", "Angular parameters changed internally"),
                  *c.listed ? 1 : 0);

        // The limits line goes back as it came, in the group's unit.
        const std::vector<double> lim = numbers_near(lkrn_test::lines_of(fs::path("rigid.pcr")),
                                                     "! Limits for selected parameters", 5);
        ASSERT_GE(lim.size(), 3u);
        std::istringstream g(c.limits);
        double n, low, high;
        g >> n >> low >> high;
        EXPECT_NEAR(lim[1], low, 1e-4);
        EXPECT_NEAR(lim[2], high, 1e-4);

        // The solution files: the angle in the group's unit, as the run holds
        // it for solution 1; in each, the head atom at that solution's origin
        // and the members at the body's S-O distances.
        std::vector<double> origin;
        for (int k = 3; k >= 1; --k) {
            SCOPED_TRACE("solution " + std::to_string(k));
            const std::vector<std::string> so =
                lkrn_test::lines_of(fs::path("rigid.so" + std::to_string(k)));
            const std::vector<double> s1 = numbers_near(so, "S1 ", 0);
            origin = numbers_near(so, "S1 ", 2);
            ASSERT_GE(s1.size(), 8u);
            ASSERT_GE(origin.size(), 7u);
            const double written = c.slot == 7 ? s1[6] : origin[6];
            EXPECT_LE(std::fabs(written), high + 1e-3);
            if (k == 1) {
                const double unit = c.deg > 0 ? 57.29577951308232 : 1.0;
                EXPECT_NEAR(written, angle * unit, c.deg > 0 ? 2e-3 : 2e-5);
            }
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(s1[static_cast<std::size_t>(i)],
                            origin[static_cast<std::size_t>(3 + i)], 2e-5)
                    << i;
            for (int m = 0; m < 3; ++m) {
                const std::vector<double> o =
                    numbers_near(so, "S" + std::to_string(m + 2) + " ", 0);
                ASSERT_GE(o.size(), 3u);
                double d2 = 0, e2 = 0;
                for (int i = 0; i < 3; ++i) {
                    const double d =
                        (o[static_cast<std::size_t>(i)] - s1[static_cast<std::size_t>(i)]) *
                        cell[i];
                    d2 += d * d;
                    e2 += body[m][i] * body[m][i];
                }
                EXPECT_NEAR(std::sqrt(d2), std::sqrt(e2), 3e-4) << "S-O" << m + 1;
            }
        }
        // The viewer file shows the same head.
        bool seen = false;
        for (const std::string &line : lkrn_test::lines_of(fs::path("rigid1.kst")))
            if (line.rfind("ATOM S1 ", 0) == 0) {
                std::istringstream s(line);
                std::string w;
                double x, y, z;
                s >> w >> w >> w >> x >> y >> z;
                EXPECT_NEAR(x, origin[3], 2e-5);
                EXPECT_NEAR(z, origin[5], 2e-5);
                seen = true;
            }
        EXPECT_TRUE(seen);
    }
}

// The viewer file rewritten after every cycle of the annealing (Ls2 5) shows
// the current configuration, the last record of the .cfg file: the group
// atoms stand where its origin and angle put them, also when the cycle's last
// move was refused (seed 77 ends on a refused turn of the angle).
TEST(Search_Run, ViewerFileOfAnAnnealedGroupShowsTheCurrentConfiguration) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_search_intensities("rigid.int");
    std::string text = rigid_search_pcr(
        {"theta", 1, 7, "   5   -180.0000    180.0000     10.0000   1  Theta", ""});
    const std::string flags = "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";
    text.replace(text.find(flags), flags.size(),
                 "   0   0   0   0   5   0   0   0   0   0   0  !-> Patt#: 1");
    std::ofstream("rigid.pcr") << text;
    ASSERT_EQ(lkrn_test::run_refinement("rigid"), 0);
    lkrn_work_arrays::Deallocate_Work_Arrays();
    const std::vector<std::string> cfg = lkrn_test::lines_of(fs::path("rigid.cfg"));
    ASSERT_FALSE(cfg.empty());
    std::istringstream last(cfg.back());
    double nt, temp, cost, xpb, zpb, x0, z0, theta;
    ASSERT_TRUE(last >> nt >> temp >> cost >> xpb >> zpb >> x0 >> z0 >> theta) << cfg.back();
    std::vector<std::array<double, 3>> kst;
    for (const std::string &line : lkrn_test::lines_of(fs::path("simann.kst")))
        if (line.rfind("ATOM ", 0) == 0) {
            std::istringstream s(line);
            std::string w;
            std::array<double, 3> x{};
            s >> w >> w >> w >> x[0] >> x[1] >> x[2];
            kst.push_back(x);
        }
    ASSERT_EQ(kst.size(), 5u);
    EXPECT_NEAR(kst[0][0], xpb, 1e-4);
    EXPECT_NEAR(kst[0][2], zpb, 1e-4);
    EXPECT_NEAR(kst[1][0], x0, 1e-4);
    EXPECT_NEAR(kst[1][2], z0, 1e-4);
    // Each O at the head plus its offset turned by theta about b.
    const double cell[3] = {8.46468, 5.388, 6.94678};
    const double body[3][3] = {
        {-1.338181, 0.0, -0.618402}, {1.083140, 0.0, -0.979079}, {0.126801, -1.200716, 0.862373}};
    const double c = std::cos(theta), s = std::sin(theta);
    for (int m = 0; m < 3; ++m) {
        const double v[3] = {c * body[m][0] + s * body[m][2], body[m][1],
                             -s * body[m][0] + c * body[m][2]};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(kst[static_cast<std::size_t>(m) + 2][static_cast<std::size_t>(i)],
                        kst[1][static_cast<std::size_t>(i)] + v[i] / cell[i], 8e-5)
                << "S" << m + 2 << " " << i;
    }
}

// The best configuration written by a search is a phase block that the next run reads: a value
// wider than its field (a Biso of 100 filling f9.5) stands after a blank, not against the
// coordinate before it. Its atom lines, put in place of the control file's, start a second run.
TEST(Search_Run, WideValuesOfTheBestConfigurationReadBack) {
    lkrn_test::Scratch_Dir dir;
    write_inputs("wide", "   1   0   0   4   3   0   0", "");
    std::string text = search_text_of("wide.pcr");
    text.replace(text.find("0.80844  1.38964"), 16, "0.80844 100.0000");
    std::ofstream("wide.pcr") << text;
    ASSERT_EQ(lkrn_test::run_refinement("wide"), 0);
    lkrn_work_arrays::Deallocate_Work_Arrays();

    const std::string so = search_text_of("wide.so1");
    const auto atoms = so.find('\n', so.find("!Atom")) + 1;
    ASSERT_NE(so.find("0.80844 100.00000  1.00000"), std::string::npos) << so;
    const auto from = text.find('\n', text.find("!Atom")) + 1;
    text.replace(from, text.find("!------->") - from, so.substr(atoms));
    std::ofstream("again.pcr") << text;
    lkrn_test::write_search_intensities("wide.int");
    ASSERT_EQ(lkrn_test::run_refinement("again"), 0) << text;
    auto &a = lkrn_engine_tables::Atom_Param_Table;
    EXPECT_FLOAT_EQ(a.value(5, 3), 0.80844f);
    EXPECT_FLOAT_EQ(a.value(5, 4), 100.0f);
    EXPECT_FLOAT_EQ(a.value(5, 5), 1.0f);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}
