// The PbSO4 neutron example with the occupancies of its three oxygens tied to one parameter
// (multipliers 0.5, 0.5 and 1.0, as their sites' multiplicities are 4, 4 and 8): the files
// the run writes for other programs give each site the deviation the results list for it,
// not the one of the site that recorded the parameter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path Tied_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

std::string tied_text(const std::string &value, const std::string &sigma) {
    std::string t;
    lkrn_string_utilities::setnum_std(std::stof(value), std::stof(sigma), t);
    return std::string(lkrn_text::trim(t));
}

TEST(Tied_Sigma_Run, EachSiteKeepsItsOwnOccupancyDeviation) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Tied_Example / "PBSO4.CWN", "PBSO4.CWN");
    std::vector<std::string> pcr = lkrn_test::lines_of(Tied_Example / "pbso4n.pcr");
    int edits = 0;
    for (std::size_t i = 0; i + 1 < pcr.size(); ++i) {
        std::string &l = pcr[i];
        if (l.rfind("!Mat Pcr NLI Rpa", 0) == 0) {
            pcr[i + 1] = "   0   1   0  -1   0   0"; // CIF outputs
            ++edits;
        } else if (l.find("!Number of refined parameters") != std::string::npos) {
            l = "      32    !Number of refined parameters";
            ++edits;
        } else if (l == "   5   0   0   0   0   0   0       1213.0400   0   0") {
            l = "   5   0   0   0   0   0   0       1213.0400   0   1";
            pcr.insert(pcr.begin() + static_cast<long>(i) + 1,
                       {"!Jvi Jdi Hel Sol Mom Ter  N_Domains", "   0   4   0   0   0   0      0"});
            ++edits;
        } else if (l == "  0.000  0.000  1.000  1.000  0.000  0.000  0.000") {
            pcr.insert(pcr.begin() + static_cast<long>(i) + 1,
                       {"! Max_dst(dist) (angles)  Bond-Valence Calc.",
                        "      3.2000      0.0000        BVS", "!  N_cations   N_anions",
                        "       2           1                20.00", "PB+2 S+6", "O-2"});
            ++edits;
        } else if (l.size() > 70 &&
                   (l.rfind("O1 ", 0) == 0 || l.rfind("O2 ", 0) == 0 || l.rfind("O3 ", 0) == 0 ||
                    l.rfind("Pb ", 0) == 0 || l.rfind("S  ", 0) == 0)) {
            // The species of the bond-valence lines, and the tied occupancy codes.
            const char spc = l[0] == 'P' ? '1' : l[0] == 'S' ? '2' : '3';
            l.back() = spc;
            if (l[0] == 'O') {
                // The occupancy code is the last field of nine columns.
                std::string &codes = pcr[i + 1];
                codes =
                    codes.substr(0, codes.size() - 9) + (l[1] == '3' ? "   321.00" : "   320.50");
            }
            ++edits;
        }
    }
    ASSERT_EQ(edits, 9);
    {
        std::ofstream out("tied.pcr");
        for (const auto &l : pcr)
            out << l << "\n";
    }
    ASSERT_EQ(lkrn_test::run_refinement("tied"), 0);
    // The last table of new parameters: occupancy and its deviation of each oxygen.
    std::string occ[3], socc[3];
    for (const std::string &l : lkrn_test::lines_of(fs::path("tied.out"))) {
        std::istringstream w(l);
        std::vector<std::string> v;
        for (std::string x; w >> x;)
            v.push_back(x);
        if (v.size() == 16 && (v[0] == "O1" || v[0] == "O2" || v[0] == "O3")) {
            occ[v[0][1] - '1'] = v[13];
            socc[v[0][1] - '1'] = v[15];
        }
    }
    for (const std::string &s : socc)
        ASSERT_FALSE(s.empty());
    // The site of multiplicity 8 has twice the deviation of those of 4.
    EXPECT_NEAR(std::stof(socc[2]), 2 * std::stof(socc[0]), 2e-5f);
    // The structure file of the distance run: each occupancy with its own deviation.
    int sites = 0;
    for (const std::string &l : lkrn_test::lines_of(fs::path("tied_1.lkf")))
        if (l.rfind("Atom O", 0) == 0) {
            const int k = l[6] - '1';
            EXPECT_EQ(lkrn_text::trim(l.substr(72)), tied_text(occ[k], socc[k])) << l;
            ++sites;
        }
    EXPECT_EQ(sites, 3);
    // The structure CIF: one chemical occupancy, so one deviation, for the three oxygens.
    std::vector<std::string> cif_occ;
    for (const std::string &l : lkrn_test::lines_of(fs::path("tied.cif"))) {
        std::istringstream w(l);
        std::string label, x, y, z, u, o;
        if (w >> label >> x >> y >> z >> u >> o && label.size() == 2 && label[0] == 'O')
            cif_occ.push_back(o);
    }
    ASSERT_EQ(cif_occ.size(), 3u);
    EXPECT_EQ(cif_occ[0], cif_occ[2]);
    EXPECT_EQ(cif_occ[1], cif_occ[2]);
    EXPECT_EQ(cif_occ[2], tied_text(std::to_string(std::stof(occ[2])), socc[2]));
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

} // namespace
