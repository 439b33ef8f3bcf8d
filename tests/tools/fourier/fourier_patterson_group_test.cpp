// The Patterson group that fourier reduces a Patterson map's peaks with, for every Hall symbol
// of the space-group table, against the group cctbx derives (build_derived_patterson_group;
// scripts/fixtures/make_patterson_groups.py): its order, rotations and centring, from the
// group's Hall symbol and from its operators alone (a group built from a full Hermann-Mauguin
// symbol has no Hall symbol).
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "library/maps/maps.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace cs = lkrn_crystallographic_symmetry;

// Writes a translation as a fraction in lowest terms, the form in which the reference file has its
// centrings. The denominators are tried from the smallest up, so 0.5 gives "1/2" before 2/4 is
// reached, and -1/3 is first brought to 2/3 by the floor. A value that matches none gives "?",
// which then shows up in the failing set.
std::string fraction(float v) {
    v -= std::floor(v);
    for (int d : {1, 2, 3, 4, 6, 8, 12})
        for (int n = 0; n < d; ++n)
            if (std::fabs(v - static_cast<float>(n) / static_cast<float>(d)) < 1e-4f)
                return n == 0 ? "0" : std::to_string(n) + (d == 1 ? "" : "/" + std::to_string(d));
    return "?";
}

TEST(FourierPatterson, GroupOfEveryTableSymbolIsCctbxs) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/fourier/patterson_groups_cctbx.txt");
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string hall, order, rotations, centrings;
        // A line holds four fields parted by bars: the Hall symbol, the order, the rotations and
        // the centrings.
        std::getline(f, hall, '|');
        std::getline(f, order, '|');
        std::getline(f, rotations, '|');
        std::getline(f, centrings);
        SCOPED_TRACE(hall);
        cs::Space_Group_Type g;
        cs::Set_SpaceGroup(hall, g, nullptr, std::nullopt, "HAL");
        ASSERT_FALSE(cs::ERR_Symm) << cs::ERR_Symm_Mess;
        // The Hall symbol must come first: the second pass clears it in g, and it is not set again
        // for this line.
        for (const bool by_hall : {true, false}) {
            SCOPED_TRACE(by_hall ? "from the Hall symbol" : "from the operators");
            if (!by_hall)
                g.Hall_Symbol.clear();
            cs::Space_Group_Type p;
            lkrn_maps::Patterson_Group(g, p);
            ASSERT_FALSE(cs::ERR_Symm) << cs::ERR_Symm_Mess;
            EXPECT_EQ(p.Multiplicity, std::stoi(order));
            // Sets, because a centred group repeats each rotation once for every centring
            // translation.
            std::set<std::string> rot, cen;
            for (int s = 0; s < p.Multiplicity; ++s) {
                const auto &op = p.SymOp[static_cast<std::size_t>(s)];
                std::string r;
                bool unit = true;
                for (std::size_t i = 0; i < 3; ++i)
                    for (std::size_t j = 0; j < 3; ++j) {
                        const int v = op.Rot(i, j);
                        // A minus sign becomes one letter, so nine entries always make nine
                        // characters; the inversion is "m000m000m".
                        r += v == -1 ? "m" : std::to_string(v);
                        unit = unit && v == (i == j ? 1 : 0);
                    }
                rot.insert(r);
                // An operator with the unit matrix is a pure translation, so its Tr is one of the
                // centrings, 0,0,0 among them.
                if (unit)
                    cen.insert(fraction(op.Tr[0]) + "," + fraction(op.Tr[1]) + "," +
                               fraction(op.Tr[2]));
            }
            const auto words = [](const std::string &t) {
                std::set<std::string> w;
                std::istringstream s(t);
                for (std::string x; s >> x;)
                    w.insert(x);
                return w;
            };
            EXPECT_EQ(rot, words(rotations));
            EXPECT_EQ(cen, words(centrings));
            ++checked;
        }
    }
    // Without this a missing data file would pass, as the loop would not run. Each line counts
    // twice, once for each way of building the group.
    EXPECT_GT(checked, 1000);
}

} // namespace
