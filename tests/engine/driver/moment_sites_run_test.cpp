// Automatic codes on the moments of magnetic sites of a group given operator by
// operator (Isy 2): kstr calculates the pattern of one Mn on a special site of a
// monoclinic, tetragonal, hexagonal or cubic magnetic group, then refines the moment from another
// start with the codes it gives itself. The codes follow m' = t det(R) R m worked by hand for the
// operators that keep the site; the refined moment comes back to the one calculated, its ties hold
// exactly, the listing names each refined component and the written control file keeps the codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The operators of P 4 m m, P 4 2 2 and P 4 3 2, primed where the magnetic group says.
const char *const P4mpmp = "P 4 m' m'  number: 99.167   <--Magnetic Space group symbol\n"
                           "!Nsym Cen N_Clat N_Ant\n  8   1   0   0\n"
                           "SYMM x,y,z,+1\nSYMM -y,x,z,+1\nSYMM y,-x,z,+1\nSYMM -x,-y,z,+1\n"
                           "SYMM -x,y,z,-1\nSYMM x,-y,z,-1\nSYMM -y,-x,z,-1\nSYMM y,x,z,-1\n";
const char *const P42p2p = "P 4 2' 2'  number: 89.90   <--Magnetic Space group symbol\n"
                           "!Nsym Cen N_Clat N_Ant\n  8   1   0   0\n"
                           "SYMM x,y,z,+1\nSYMM -y,x,z,+1\nSYMM y,-x,z,+1\nSYMM x,-y,-z,-1\n"
                           "SYMM -x,y,-z,-1\nSYMM -x,-y,z,+1\nSYMM y,x,-z,-1\nSYMM -y,-x,-z,-1\n";
const char *const P4p32p =
    "P 4' 3 2'  number: 207.42   <--Magnetic Space group symbol\n"
    "!Nsym Cen N_Clat N_Ant\n 24   1   0   0\n"
    "SYMM x,y,z,+1\nSYMM x,-z,y,-1\nSYMM x,z,-y,-1\nSYMM z,y,-x,-1\nSYMM -z,y,x,-1\n"
    "SYMM -y,x,z,-1\nSYMM y,-x,z,-1\nSYMM z,x,y,+1\nSYMM y,z,x,+1\nSYMM -y,-z,x,+1\n"
    "SYMM z,-x,-y,+1\nSYMM -y,z,-x,+1\nSYMM -z,-x,y,+1\nSYMM -z,x,-y,+1\nSYMM y,-z,-x,+1\n"
    "SYMM x,-y,-z,+1\nSYMM -x,y,-z,+1\nSYMM -x,-y,z,+1\nSYMM y,x,-z,-1\nSYMM -y,-x,-z,-1\n"
    "SYMM z,-y,x,-1\nSYMM -z,-y,-x,-1\nSYMM -x,z,y,-1\nSYMM -x,-z,-y,-1\n";
// MnO's group: C 2/c with the anti-centring (0,0,1/2) of k at the zone boundary, and its
// C-centred copy: every anti-centring vector is listed.
const char *const Ccc2c = "C_c2/c  number: 15.90   <--Magnetic Space group symbol\n"
                          "!Nsym Cen N_Clat N_Ant\n  2   2   1   2\n"
                          "! Centring vectors\n  0.5  0.5  0.0\n"
                          "! Anti-Centring vectors\n  0.0  0.0  0.5\n  0.5  0.5  0.5\n"
                          "SYMM x,y,z,+1\nSYMM -x,y,-z+1/2,+1\n";
const char *const C2pmp = "C2'/m'  number: 12.62   <--Magnetic Space group symbol\n"
                          "!Nsym Cen N_Clat N_Ant\n  2   2   1   0\n"
                          "! Centring vectors\n  0.5  0.5  0.0\n"
                          "SYMM x,y,z,+1\nSYMM -x,y,-z,-1\n";
// The rotations of 6/mmm, the centre added.
const char *const P63pmpmpc =
    "P6_3'/m'm'c  number: 194.268   <--Magnetic Space group symbol\n"
    "!Nsym Cen N_Clat N_Ant\n 12   2   0   0\n"
    "SYMM x,y,z,+1\nSYMM x-y,x,z+1/2,-1\nSYMM x,x-y,-z+1/2,+1\nSYMM -y,-x,-z+1/2,+1\n"
    "SYMM -x+y,y,-z+1/2,+1\nSYMM y,-x+y,z+1/2,-1\nSYMM -x,-x+y,-z,-1\nSYMM -x,-y,z+1/2,-1\n"
    "SYMM x-y,-y,-z,-1\nSYMM -x+y,-x,z,+1\nSYMM -y,x-y,z,+1\nSYMM y,x,-z,-1\n";

struct Moment_Site_Case {
    const char *name;
    const char *block;
    const char *site; // x y z in the control file's columns
    const char *cell;
    float truth[3], start[3];
    // Component i follows component master[i] with factor[i]; master -1: fixed at 0.
    int master[3];
    float factor[3];
    const char *names; // the listed names of the refined components
    const char *angles = "  90.000000  90.000000  90.000000";
};

// By hand, for the operator that keeps the site.
const Moment_Site_Case Moment_Site_Cases[] = {
    // 2 along b through the origin with the anti-centring, -x,y,-z, t = -1, det = 1:
    // m = (u,0,w); the base operators alone would keep the site by the centre only.
    {"C_c2/c 0,0,0",
     Ccc2c,
     "  0.00000  0.00000  0.00000",
     "   6.2800   4.4450   8.9000",
     {1.5f, 0.0f, 2.5f},
     {1.0f, 0.5f, 1.0f},
     {0, -1, 2},
     {1, 0, 1},
     "Rx_Mn_ph1 Rz_Mn_ph1",
     "  90.000000 125.260000  90.000000"},
    // 2' along b through (0,y,0): the same m = (u,0,w), in a cell of beta 110.
    {"C2'/m' 0,y,0",
     C2pmp,
     "  0.00000  0.20000  0.00000",
     "   9.0000   5.4000   6.1000",
     {1.5f, 0.0f, 2.5f},
     {1.0f, 0.5f, 1.0f},
     {0, -1, 2},
     {1, 0, 1},
     "Rx_Mn_ph1 Rz_Mn_ph1",
     "  90.000000 110.000000  90.000000"},
    // Through (1/2,0,0) the mirror -x+y,y,z with t = -1, det = -1 keeps (u,v,w) when v = 2u,
    // and the twofold x-y,-y,-z with t = -1 the same: m = (u,2u,w) in hexagonal axes.
    {"P6_3'/m'm'c 1/2,0,0",
     P63pmpmpc,
     "  0.50000  0.00000  0.00000",
     "   5.5000   5.5000   7.4000",
     {1.0f, 2.0f, 1.5f},
     {0.5f, 1.0f, 1.0f},
     {0, 0, 2},
     {1, 2, 1},
     "Rx_Mn_ph1 Rz_Mn_ph1",
     "  90.000000  90.000000 120.000000"},
    // 3 along c with -1' at the origin: m = (0,0,w).
    {"P6_3'/m'm'c 0,0,0",
     P63pmpmpc,
     "  0.00000  0.00000  0.00000",
     "   5.5000   5.5000   7.4000",
     {0.0f, 0.0f, 2.5f},
     {0.5f, 0.7f, 1.0f},
     {-1, -1, 2},
     {0, 0, 1},
     "Rz_Mn_ph1",
     "  90.000000  90.000000 120.000000"},
    // m' through (x,-x,z): (x,y,z) -> (-y,-x,z), t = -1, det = -1: m = (u,-u,w).
    {"P4m'm' x,-x,z",
     P4mpmp,
     "  0.20000 -0.20000  0.30000",
     "   5.6300   5.6300   7.6738",
     {1.5f, -1.5f, 2.5f},
     {1.0f, -1.0f, 1.0f},
     {0, 0, 2},
     {1, -1, 1},
     "Rx_Mn_ph1 Rz_Mn_ph1"},
    // m' through (x,x,z): (x,y,z) -> (y,x,z): m = (u,u,w).
    {"P4m'm' x,x,z",
     P4mpmp,
     "  0.20000  0.20000  0.30000",
     "   5.6300   5.6300   7.6738",
     {1.5f, 1.5f, 2.5f},
     {1.0f, 1.0f, 1.0f},
     {0, 0, 2},
     {1, 1, 1},
     "Rx_Mn_ph1 Rz_Mn_ph1"},
    // The fourfold axis and m' through (0,0,z): m = (0,0,w).
    {"P4m'm' 0,0,z",
     P4mpmp,
     "  0.00000  0.00000  0.30000",
     "   5.6300   5.6300   7.6738",
     {0.0f, 0.0f, 2.5f},
     {0.5f, 0.7f, 1.0f},
     {-1, -1, 2},
     {0, 0, 1},
     "Rz_Mn_ph1"},
    // 2' along [110] through (x,x,1/2): (x,y,z) -> (y,x,-z), t = -1, det = 1: m = (u,-u,w).
    {"P42'2' x,x,1/2",
     P42p2p,
     "  0.20000  0.20000  0.50000",
     "   5.6300   5.6300   7.6738",
     {1.5f, -1.5f, 2.5f},
     {1.0f, -1.0f, 1.0f},
     {0, 0, 2},
     {1, -1, 1},
     "Rx_Mn_ph1 Rz_Mn_ph1"},
    // 2' along [011] through (1/2,y,y): (x,y,z) -> (-x,z,y): m = (u,v,-v).
    {"P4'32' 1/2,y,y",
     P4p32p,
     "  0.50000  0.20000  0.20000",
     "   7.6738   7.6738   7.6738",
     {2.5f, 1.5f, -1.5f},
     {1.0f, 1.0f, -1.0f},
     {0, 1, 1},
     {1, 1, -1},
     "Rx_Mn_ph1 Ry_Mn_ph1"},
};

std::string read_text(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void replace(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

std::string moment_text(const float m[3]) {
    char s[64];
    std::snprintf(s, sizeof s, "%9.5f%9.5f%9.5f", m[0], m[1], m[2]);
    return s;
}

// The Shubnikov example with one Mn of the case, nothing refined but what the case says:
// the pattern calculated from the truth, or the moment refined from the start.
std::string control_file(const Moment_Site_Case &c, bool calculate) {
    std::string text =
        read_text(fs::path(LATKERN_TEST_DATA) / "magnetic" / "lamno3n_shubnikov.pcr");
    replace(text, "   4   0   0  10   2   0   0", "   1   0   0  10   2   0   0");
    replace(text, "   0   0   1   0   0   0   1  12   0   0   0",
            "   0   0   1   0   0   0   3  10   0   0   0");
    replace(text, "LaMnO3_50k.gsas\n", "msite.dat\n");
    replace(text, " 0.00000   11.0  0.00000  281.0", " 0.00000    0.0  0.00000    0.0");
    replace(text, "       21.00       31.00       41.00       51.00       61.00       71.00",
            "        0.00        0.00        0.00        0.00        0.00        0.00");
    replace(text, "   201.00000     0.000", "     0.00000     0.000");
    replace(text, "    211.000    221.000    231.000      0.000    241.000",
            "      0.000      0.000      0.000      0.000      0.000");
    replace(text, "  251.00000  261.00000  271.00000", "    0.00000    0.00000    0.00000");
    replace(text, "     0.00     0.00   291.00   301.00", "     0.00     0.00     0.00     0.00");
    replace(text, "   5.732700   7.673810   5.535440  90.000000  90.000000  90.000000",
            std::string(" ") + c.cell + c.angles);
    if (calculate) {
        replace(text, "   1   7  -5   2", "  -1   7  -5   2");
        replace(text, "        30    !Number", "         0    !Number");
    } else {
        replace(text, "   1   0   1   0   0   0   0\n", "   1   0   1   0   0   0   1\n");
    }
    const auto from = text.find("P n' m a'");
    const auto to = text.find("!-------> Profile");
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    text.replace(from, to - from,
                 std::string(c.block) +
                     "!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ     N_type "
                     "Spc /Codes\n"
                     "Mn     MMN3   1   0" +
                     c.site + "  0.18158   0.50000   1    0\n" +
                     "                      0.00     0.00     0.00     0.00     0.00\n" +
                     "          " + moment_text(calculate ? c.truth : c.start) +
                     "  0.00000  0.00000  0.00000  0.00000\n" +
                     (calculate ? "              0.00     0.00     0.00"
                                : "              1.00     1.00     1.00") +
                     "     0.00     0.00     0.00     0.00\n");
    return text;
}

// The calculated profile of msite.prf, on a flat 200 counts, as free-format data.
void write_data_from_calculation() {
    std::istringstream prf(read_text("msite.prf"));
    std::ofstream data("msite.dat");
    for (int i = 0; i < 6; ++i)
        data << "! calculated pattern\n";
    bool points = false;
    for (std::string line; std::getline(prf, line);) {
        if (line.rfind(" 2Theta", 0) == 0) {
            points = true;
            continue;
        }
        double x, yo, yc;
        if (points && std::sscanf(line.c_str(), "%lf %lf %lf", &x, &yo, &yc) == 3)
            data << x << " " << yc + 200.0 << " " << std::sqrt(yc + 200.0) << "\n";
    }
}

// The moment codes of the Mn line of a written control file.
std::vector<float> moment_codes(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    for (std::size_t i = 0; i + 3 < lines.size(); ++i)
        if (lines[i].rfind("Mn ", 0) == 0) {
            std::istringstream codes(lines[i + 3]);
            std::vector<float> v(3);
            codes >> v[0] >> v[1] >> v[2];
            return v;
        }
    return {};
}

int number_of(float c) {
    return static_cast<int>(std::fabs(c) / 10.0f);
}
float multiplier_of(float c) {
    const float m = std::fabs(c) - 10.0f * static_cast<float>(number_of(c));
    return c < 0.0f ? -m : m;
}

} // namespace

TEST(Moment_Sites_Run, TheCodesTieWhatTheSiteTiesAndTheRefinementFindsTheMoment) {
    for (const Moment_Site_Case &c : Moment_Site_Cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        {
            std::ofstream flat("msite.dat");
            for (int i = 0; i < 6; ++i)
                flat << "! flat\n";
            for (int i = 0; i < 3296; ++i)
                flat << 3.0 + 0.05 * i << " 100 10\n";
        }
        std::ofstream("msite.pcr") << control_file(c, true);
        ASSERT_EQ(lkrn_test::run_refinement("msite"), 0);
        write_data_from_calculation();
        fs::remove("msite.prf");
        std::ofstream("msite.pcr") << control_file(c, false);
        ASSERT_EQ(lkrn_test::run_refinement("msite"), 0);
        ASSERT_FALSE(fs::exists("msite.new"));
        const auto codes = moment_codes(read_text("msite.pcr"));
        ASSERT_EQ(codes.size(), 3u);
        float m[3];
        for (int i = 0; i < 3; ++i)
            m[i] = lkrn_engine_tables::Atom_Param_Table.value(1, 6 + i);
        std::vector<int> numbers;
        for (int i = 0; i < 3; ++i) {
            const auto ci = codes[static_cast<std::size_t>(i)];
            const int k = c.master[i];
            if (k < 0) {
                EXPECT_EQ(ci, 0.0f) << i;
                EXPECT_EQ(m[i], 0.0f) << i;
                continue;
            }
            const auto ck = codes[static_cast<std::size_t>(k)];
            EXPECT_GT(number_of(ci), 0) << i;
            EXPECT_EQ(number_of(ci), number_of(ck)) << i;
            EXPECT_NEAR(multiplier_of(ci), c.factor[i] * multiplier_of(ck), 1e-4) << i;
            EXPECT_EQ(m[i], c.factor[i] * m[k]) << i;
            EXPECT_NEAR(m[i], c.truth[i], 0.01) << i;
            if (k == i)
                numbers.push_back(number_of(ci));
        }
        // One number per free component, and one listed name.
        std::istringstream names(c.names);
        int listed = 0;
        for (std::string n; names >> n; ++listed) {
            EXPECT_EQ(lkrn_test::count_lines("msite.out", "Symbolic Name:            " + n), 1)
                << n;
        }
        EXPECT_EQ(static_cast<int>(numbers.size()), listed);
        if (numbers.size() == 2) {
            EXPECT_NE(numbers[0], numbers[1]);
        }
    }
}
