// Groups rebuilt from generators (GEN), from the International Tables generators (ITC)
// and from complete operator lists (FIX), for every setting of the settings table,
// against gemmi's operator sets (tests/data/symmetry/spacegroup_settings.txt); the Hall
// symbols derived from the operators against the ones cctbx accepted for the same group
// (tests/data/symmetry/derived_hall.txt, scripts/fixtures/symmetry_derived_hall.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/library/symmetry/symmetry_test_support.h"

namespace sym = lkrn_crystallographic_symmetry;

using symmetry_test::load_settings;
using symmetry_test::Reference;
using symmetry_test::split;

namespace {

int in24(float t) {
    int v = static_cast<int>(std::lround(t * 24.0f)) % 24;
    return v < 0 ? v + 24 : v;
}

std::vector<std::string> op_keys(const sym::Space_Group_Type &g) {
    std::vector<std::string> ops;
    for (const auto &op : g.SymOp) {
        std::string s;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                s += std::to_string(op.Rot[i][j]) + " ";
        ops.push_back(s + std::to_string(in24(op.Tr[0])) + " " + std::to_string(in24(op.Tr[1])) +
                      " " + std::to_string(in24(op.Tr[2])));
    }
    std::sort(ops.begin(), ops.end());
    return ops;
}

// The generators a user would give: the reduced set without the identity, the centring
// translations and the inversion.
std::vector<std::string> generators_of(const sym::Space_Group_Type &g) {
    std::vector<std::string> gens;
    const int n = g.Num_Reduced_Ops, per = g.Multiplicity / std::max(g.Num_Centring, 1);
    for (int i = 1; i < n; ++i)
        gens.push_back(g.SymopSymb[i]);
    for (int c = 1; c < g.Num_Centring; ++c)
        gens.push_back(g.SymopSymb[c * per]);
    if (g.Centre_Kind != 1)
        gens.push_back(g.SymopSymb[n]);
    return gens;
}

void same_group(const sym::Space_Group_Type &g, const sym::Space_Group_Type &ref,
                const Reference &r, const std::string &route) {
    SCOPED_TRACE("row " + std::to_string(r.row) + " " + r.hm + " / " + r.hall + " by " + route);
    ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    ASSERT_EQ(static_cast<int>(g.SymOp.size()), g.Multiplicity);
    EXPECT_EQ(op_keys(g), r.ops);
    EXPECT_EQ(g.Multiplicity, r.order);
    EXPECT_EQ(g.Num_Centring, ref.Num_Centring);
    EXPECT_EQ(g.Lattice_Letter, ref.Lattice_Letter);
    EXPECT_EQ(g.Centre_Kind != 1, r.centric);
    EXPECT_EQ(g.Centre_Kind == 2, r.inversion_at_origin);
    EXPECT_EQ(g.Crystal_System, ref.Crystal_System);
    EXPECT_EQ(g.Bravais_Symbol, ref.Bravais_Symbol);
    // the table's names, or the names derived from the operators when no entry matched
    std::string laue_ref, pg_ref;
    sym::get_laue_pg(ref, laue_ref, pg_ref);
    EXPECT_TRUE(g.Laue_Class == ref.Laue_Class || g.Laue_Class == laue_ref) << g.Laue_Class;
    EXPECT_TRUE(g.Point_Group == ref.Point_Group || g.Point_Group == pg_ref) << g.Point_Group;
}

std::map<int, std::string> load_accepted() {
    std::map<int, std::string> accepted;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/symmetry/derived_hall.txt");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') {
            auto f = split(line, '|');
            accepted[std::stoi(f.at(0))] = f.at(1);
        }
    return accepted;
}

class Rebuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        refs = load_settings();
        accepted = load_accepted();
    }
    static std::vector<Reference> refs;
    static std::map<int, std::string> accepted;
};
std::vector<Reference> Rebuild::refs;
std::map<int, std::string> Rebuild::accepted;

TEST_F(Rebuild, FromUserGenerators) {
    ASSERT_EQ(refs.size(), 612u);
    for (const Reference &r : refs) {
        sym::Space_Group_Type ref, g;
        sym::Set_SpaceGroup(r.hall, ref, nullptr, std::nullopt, "HAL");
        ASSERT_FALSE(sym::ERR_Symm);
        const std::vector<std::string> gens = generators_of(ref);
        sym::Set_SpaceGroup(" ", g, &gens, static_cast<int>(gens.size()), "GEN");
        same_group(g, ref, r, "GEN");
        EXPECT_EQ(g.Setting_Type, "Non-Conventional (user-given operators)");
        // the Hall symbol given to the closure's operators is the one cctbx accepted, whole
        // (the leading blank of an acentric one cut the two of sixteen characters)
        if (!accepted.empty()) {
            std::string want = accepted.at(r.row);
            want.erase(want.find_last_not_of(' ') + 1);
            EXPECT_EQ(g.Hall_Symbol, want) << r.row;
            EXPECT_EQ(g.Number, r.number) << r.row;
        }
    }
}

TEST_F(Rebuild, FromCompleteOperatorLists) {
    for (const Reference &r : refs) {
        sym::Space_Group_Type ref, g;
        sym::Set_SpaceGroup(r.hall, ref, nullptr, std::nullopt, "HAL");
        std::vector<std::string> ops = ref.SymopSymb;
        std::reverse(ops.begin() + 1, ops.end()); // the order given must not matter
        sym::Set_SpaceGroup(" ", g, &ops, static_cast<int>(ops.size()), "FIX");
        same_group(g, ref, r, "FIX");
        EXPECT_EQ(g.SymopSymb, ops);
        EXPECT_EQ(g.HM_Symbol, "unknown");
        EXPECT_EQ(g.Setting_Choice, "Fixed");
    }
}

TEST_F(Rebuild, FromTableGeneratorsByNumber) {
    int last = 0;
    for (const Reference &r : refs) {
        if (r.number == last)
            continue;
        last = r.number;
        // the table's generators may be those of another origin choice than the first row
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(std::to_string(r.number), g, nullptr, std::nullopt, "ITC");
        const Reference *match = nullptr;
        for (const Reference &o : refs)
            if (o.number == r.number && o.ops == op_keys(g) && !match)
                match = &o;
        ASSERT_NE(match, nullptr) << r.number;
        sym::Space_Group_Type ref;
        sym::Set_SpaceGroup(match->hall, ref, nullptr, std::nullopt, "HAL");
        same_group(g, ref, *match, "ITC");
        EXPECT_EQ(g.HM_Symbol, ref.HM_Symbol);
        EXPECT_EQ(g.Number, r.number);
        EXPECT_EQ(g.Setting_Type, "Generated from explicit IT generators");
    }
}

TEST_F(Rebuild, HallSymbolOfTheOperatorsNamesTheSameGroup) {
    ASSERT_EQ(accepted.size(), 612u);
    const char *dump = std::getenv("LATKERN_DUMP_DERIVED_HALL");
    std::ofstream out;
    if (dump)
        out.open(dump);
    for (const Reference &r : refs) {
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(r.hall, g, nullptr, std::nullopt, "HAL");
        std::string text;
        sym::get_hallsymb_from_gener(g, &text);
        SCOPED_TRACE("row " + std::to_string(r.row) + " " + r.hall + " -> " + text);
        ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
        if (out.is_open())
            out << r.row << '|' << text << '|' << r.hall << '\n';
        // our own Hall decoder reads the derived symbol back into the same group
        sym::Space_Group_Type back;
        sym::Set_SpaceGroup(text, back, nullptr, std::nullopt, "HAL");
        ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
        EXPECT_EQ(op_keys(back), r.ops);
        if (!accepted.empty()) {
            EXPECT_EQ(text, accepted.at(r.row));
        }
    }
}

} // namespace
