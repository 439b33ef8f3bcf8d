// Screen of the extrapolated entries (reference 2) against R0 computed independently from the
// r and c parameters of Brese and O'Keeffe (pymatgen's bvparam_1991.yaml; the fixture is
// written by scripts/fixtures/make_bv_extrapolated_r0.py).
#include "library/bond_valence_tables/bond_valence_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

using namespace lkrn_bond_valence_tables;

std::string trimmed(const auto &chars) {
    std::string s(chars.begin(), chars.end());
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Element symbol of a key: the text before its sign.
std::string element(const std::string &k) {
    return k.substr(0, k.find_first_of("+-"));
}

TEST(BvsExtrapolated, ReferenceTwoEntriesNearTheirExtrapolatedR0) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/bond_valence_tables/brese_okeeffe_r0.txt");
    ASSERT_TRUE(in);
    std::map<std::pair<std::string, std::string>, double> r0;
    std::string line, cat, an;
    double v;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') {
            std::istringstream f(line);
            f >> cat >> an >> v;
            r0[{cat, an}] = v;
        }
    ASSERT_EQ(r0.size(), 900u);

    // Entries beyond 0.06 A, kept as the source gives them after checking by hand: the r and c
    // of one element describe one oxidation state (Tl+1, Cu+2 ...), so other states and the
    // element-wide "+9" rows of the source deviate; SB+9 with H-1 (2.77, 1.0 A above the
    // extrapolation) is the source's value and is flagged for review.
    const std::set<std::pair<std::string, std::string>> by_hand = {
        {"AG+1", "F-1"},  {"BA+2", "I-1"},  {"BE+2", "H-1"},  {"BI+5", "O-2"},  {"BI+9", "H-1"},
        {"BR+7", "CL-1"}, {"CD+2", "F-1"},  {"CE+4", "O-2"},  {"CE+9", "CL-1"}, {"CR+6", "F-1"},
        {"CS+1", "P-3"},  {"CU+1", "F-1"},  {"CU+2", "CL-1"}, {"EU+2", "O-2"},  {"EU+2", "F-1"},
        {"EU+2", "CL-1"}, {"I+5", "CL-1"},  {"K+1", "P-3"},   {"N+3", "F-1"},   {"N+5", "F-1"},
        {"N+5", "CL-1"},  {"NA+1", "CL-1"}, {"NI+9", "SE-2"}, {"P+9", "N-3"},   {"PB+2", "CL-1"},
        {"PB+4", "F-1"},  {"PB+9", "H-1"},  {"PD+2", "O-2"},  {"PD+2", "F-1"},  {"RE+7", "CL-1"},
        {"RU+4", "O-2"},  {"RU+4", "F-1"},  {"RU+4", "CL-1"}, {"SB+5", "CL-1"}, {"SB+9", "H-1"},
        {"SE+9", "P-3"},  {"SI+4", "O-2"},  {"SN+9", "BR-1"}, {"SN+9", "I-1"},  {"SN+9", "SE-2"},
        {"SN+9", "H-1"},  {"TE+4", "F-1"},  {"TE+6", "F-1"},  {"TE+6", "CL-1"}, {"TE+9", "H-1"},
        {"TL+1", "F-1"},  {"TL+3", "O-2"},  {"TL+3", "F-1"},  {"TL+3", "CL-1"}, {"TL+9", "H-1"}};
    // Elements without r and c in the 1991 set.
    const std::set<std::string> no_params = {"AC", "AM", "AU", "BK", "CF", "CM", "OS", "PT", "PU"};

    Set_BVS_Table();
    int screened = 0;
    std::set<std::pair<std::string, std::string>> beyond;
    for (const BVS_Table_Row &r : BVS_Table)
        for (int j = 0; j < 14; ++j) {
            if (r.Refnum[j] != 2)
                continue;
            const std::string k = trimmed(r.Symb), a = trimmed(BV_Anion_List[j]);
            const auto it = r0.find({element(k), element(a)});
            if (it == r0.end()) {
                EXPECT_TRUE(no_params.count(element(k))) << k << " " << a;
                continue;
            }
            ++screened;
            const double dev = std::abs(r.d0[j] - it->second);
            if (dev > 0.06) {
                beyond.insert({k, a});
                if (k != "SB+9") {
                    EXPECT_LT(dev, 0.23) << k << " " << a;
                }
            }
        }
    Remove_BVS_Table();
    EXPECT_EQ(screened, 752);
    EXPECT_EQ(beyond, by_hand);
}

} // namespace
