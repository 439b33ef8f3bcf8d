// Atoms given on special positions with their coordinates rounded as structure files print
// 1/3 and 2/3: kstr's automatic codes (Aut 1, "VARY xyz b") fix and tie what the site counted
// for their multiplicity demands. The shipped PbSO4 neutron example with its phase replaced by
// a P 63/m m c one; only the listing of the start is read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Site_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

bool site_replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

std::vector<float> site_numbers_after(const std::string &line, const std::string &head) {
    std::istringstream s(line.substr(line.find(head) + head.size()));
    std::vector<float> v;
    for (float x; s >> x;)
        v.push_back(x);
    return v;
}

struct Site_Listed_Atom {
    int mult = 0;
    std::vector<float> xyz_codes, betas, beta_codes;
};

// The atom's block of " => Initial parameters ==>": its line (multiplicity last), its
// codes, its betas and their codes.
Site_Listed_Atom site_listed(const std::vector<std::string> &lines, const std::string &label) {
    Site_Listed_Atom a;
    for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
        if (lines[i].rfind(" " + label + " ", 0) != 0)
            continue;
        a.mult = std::stoi(lines[i].substr(lines[i].find_last_of(' ')));
        a.xyz_codes = site_numbers_after(lines[i + 1], "Codes:");
        a.betas = site_numbers_after(lines[i + 2], "Betas:");
        a.beta_codes = site_numbers_after(lines[i + 3], "Codes:");
        break;
    }
    return a;
}

} // namespace

TEST(Special_Position_Run, RoundedThirdsKeepTheSiteTheirMultiplicityCounts) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Site_Examples / "pbso4n" / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
    std::string pcr;
    {
        std::ifstream in(Site_Examples / "pbso4n" / "pbso4n.pcr");
        std::stringstream s;
        s << in.rdbuf();
        pcr = s.str();
    }
    ASSERT_TRUE(
        site_replace_once(pcr, "   1   0   1   0   0   0   0", "   1   0   1   0   0   0   1"));
    ASSERT_TRUE(site_replace_once(pcr, "PbSO4\n!\n!Nat", "Hexagonal VARY xyz b\n!\n!Nat"));
    ASSERT_TRUE(site_replace_once(pcr, "   5   0   0   0   0   0   0       1213.0400",
                                  "   3   0   0   0   0   0   0          0.0000"));
    const std::string codes = "                   0.00     0.00     0.00     0.00      0.00\n";
    const std::string aniso = "  0.00800  0.00900  0.00300  0.00100  0.00050  0.00020\n"
                              "     0.00     0.00     0.00     0.00     0.00     0.00\n";
    const std::size_t from = pcr.find("P n m a                  <--Space group symbol");
    const std::size_t to = pcr.find("!-------> Profile");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    pcr.replace(
        from, to - from,
        "P 63/m m c               <--Space group symbol\n"
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc\n"
        "Zn1    ZN       0.33300  0.66700  0.25000  0.50000   0.08333   0   0   2    0\n" +
            codes + aniso +
            "Zn2    ZN       0.33330  0.66670  0.06250  0.50000   0.16667   0   0   2    0\n" +
            codes + aniso +
            "O1     O        0.33000  0.67000  0.25000  0.50000   0.25000   0   0   2    0\n" +
            codes + aniso);
    ASSERT_TRUE(
        site_replace_once(pcr, "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000",
                          "   3.250000   3.250000   5.210000  90.000000  90.000000 120.000000"));
    ASSERT_TRUE(site_replace_once(pcr, "\n 30  0.10", "\n  1  0.10"));
    std::ofstream(dir.path() / "hexa.pcr") << pcr;

    lkrn_test::run_refinement("hexa");
    const auto lines = lkrn_test::lines_of(fs::path("hexa.out"));
    struct Want {
        const char *label;
        int mult;
        bool x_free, z_free;
        bool beta12_half; // beta11 = beta22 = 2 beta12 on the three-fold axis
    };
    // 2c and 4f (International Tables), and a point 0.003 off the axis, on the mirror of 6h.
    for (const Want &w : {Want{"Zn1", 2, false, false, true}, Want{"Zn2", 4, false, true, true},
                          Want{"O1", 6, true, false, false}}) {
        SCOPED_TRACE(w.label);
        const Site_Listed_Atom a = site_listed(lines, w.label);
        ASSERT_EQ(a.xyz_codes.size(), 5u);
        ASSERT_EQ(a.beta_codes.size(), 6u);
        EXPECT_EQ(a.mult, w.mult);
        EXPECT_EQ(a.xyz_codes[0] != 0.0f, w.x_free);
        EXPECT_EQ(a.xyz_codes[1], -a.xyz_codes[0]); // y fixed with x, or y = -x on the mirror
        EXPECT_EQ(a.xyz_codes[2] != 0.0f, w.z_free);
        EXPECT_EQ(a.beta_codes[4], 0.0f);
        EXPECT_EQ(a.beta_codes[5], 0.0f);
        if (w.beta12_half) {
            EXPECT_EQ(a.beta_codes[1], a.beta_codes[0]);
            EXPECT_FLOAT_EQ(a.beta_codes[3], a.beta_codes[0] - 0.5f);
            EXPECT_FLOAT_EQ(a.betas[3], a.betas[0] / 2);
        } else {
            EXPECT_NE(std::floor(a.beta_codes[3] / 10), std::floor(a.beta_codes[0] / 10));
        }
    }
    lkrn_work_arrays::Deallocate_Work_Arrays();
}
