// Centred groups listed by their operators in their conventional cell and in a primitive one
// (C, A, I, F and R lattices, monoclinic to cubic), against cctbx's number, point group and
// Laue class of the same operators (tests/data/symmetry/primitive_settings.txt, written by
// scripts/fixtures/primitive_setting_cifs.py --operators).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace sym = lkrn_crystallographic_symmetry;

struct Primitive_Listing {
    std::string name, point_group, laue;
    int number = 0;
    std::vector<std::string> ops;
};

std::vector<Primitive_Listing> primitive_listings() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/symmetry/primitive_settings.txt");
    std::vector<Primitive_Listing> out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string key;
        w >> key;
        if (key == "listing") {
            out.emplace_back();
            w >> out.back().name >> out.back().number >> out.back().point_group >> out.back().laue;
        } else if (key == "op") {
            out.back().ops.emplace_back();
            w >> out.back().ops.back();
        }
    }
    return out;
}

// cctbx's name of a trigonal Laue class, which ours writes with its axes.
std::string cctbx_laue(std::string l) {
    l = lkrn_text::trimmed(l);
    if (l == "-3m1" || l == "-31m" || l == "-3m R")
        return "-3m";
    if (l == "-3 R")
        return "-3";
    return l;
}

} // namespace

// The point group and the Laue class are those of the rotations, whatever the basis; a
// tabulated setting names the group only when its symbol gives the very operators, so the
// primitive listing of a centred lattice gets no number (the rhombohedral cell of an R group
// is a tabulated setting), and the conventional one keeps its own.
TEST(PrimitiveSettings, OperatorsNameTheirPointGroupAndLaueClass) {
    const std::vector<Primitive_Listing> listings = primitive_listings();
    ASSERT_EQ(listings.size(), 24u);
    for (const Primitive_Listing &c : listings) {
        SCOPED_TRACE(c.name);
        const bool primitive = c.name.ends_with("_p");
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup("  ", g, &c.ops, static_cast<int>(c.ops.size()), "GEN");
        ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
        EXPECT_EQ(g.Multiplicity, static_cast<int>(c.ops.size()));
        EXPECT_EQ(lkrn_text::trimmed(g.Point_Group), c.point_group);
        EXPECT_EQ(cctbx_laue(g.Laue_Class), c.laue);
        const bool untabulated = primitive && c.name[0] != 'r';
        EXPECT_EQ(g.Number, untabulated ? 0 : c.number);
        if (untabulated) {
            EXPECT_EQ(lkrn_text::trimmed(g.HM_Symbol), "Unknown");
        }
    }
}
