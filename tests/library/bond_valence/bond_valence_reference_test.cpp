// Sums of real structures against cctbx's neighbour lists summed with numpy
// (scripts/fixtures/make_bond_valence_fixtures.py).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tests/library/bond_valence/bond_valence_test_util.h"

using namespace lkrn_bond_valence;
using lkrn_vec3::Vec3;

namespace {

// Results are matched to these by position, so the sum lines must follow the order of the atoms;
// the label serves only the failure messages.
struct Expected {
    std::string label;
    int bonds;
    double sum;
};

// Reads one structure from its fixture, runs the whole chain of species, tables, neighbour lists
// and sums on it, and takes the results back out of the printed report. It returns void because
// the ASSERT macros need that.
void check_structure(const std::string &name) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/bond_valence/bvs_" + name + ".txt");
    ASSERT_TRUE(in) << name;
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type group;
    lkrn_atoms::Atom_List_Type atoms;
    std::vector<Expected> expected;
    std::map<std::string, float> radius;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream w(line);
        std::string k;
        w >> k;
        if (k == "cell") {
            float v[6];
            for (float &x : v)
                w >> x;
            lkrn_crystal_metrics::set_crystal_cell(Vec3{v[0], v[1], v[2]}, Vec3{v[3], v[4], v[5]},
                                                   cell, 'A');
        } else if (k == "group") {
            std::string g;
            w >> g;
            // Reading with >> stops at a blank, so the file writes the symbol with underscores:
            // P_1 becomes P 1.
            std::replace(g.begin(), g.end(), '_', ' ');
            lkrn_crystallographic_symmetry::Set_SpaceGroup(g, group);
        } else if (k == "atom") {
            std::string lab, sym;
            float q, x, y, z;
            w >> lab >> sym >> q >> x >> y >> z;
            atoms.Atom.push_back(bv_test::atom(lab, sym, q, Vec3{x, y, z}));
        } else if (k == "radius") {
            std::string species;
            // The left side of >> is evaluated before the right, so species already holds the new
            // key when radius[species] is looked up.
            w >> species >> radius[species];
        } else if (k == "sum") {
            Expected e;
            w >> e.label >> e.bonds >> e.sum;
            expected.push_back(e);
        }
    }
    // The geometry call below receives this list directly, so its count has to match the vector
    // that was filled by hand.
    atoms.Natoms = static_cast<int>(atoms.Atom.size());
    bv_test::Temp_Folder tmp("ref_" + name);
    auto A = bv_test::list_of(atoms.Atom);
    init_err_bvs();
    Set_Species_From_Atoms(A);
    Set_Species_Tables_BVS(A);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    // The published radii the fixture script drew its shells with.
    ASSERT_EQ(radius.size(), static_cast<std::size_t>(A.N_Species));
    for (int s = 1; s <= A.N_Species; ++s) {
        // Species keys are padded to four characters, as in "O-2 ", while the fixture key was read
        // without blanks, so the padding must go before the lookup.
        const std::string species(lkrn_text::trim(A.Species[s - 1]));
        EXPECT_FLOAT_EQ(A.Radius[s - 1], radius.at(species)) << species;
    }
    // Calc_BVS receives neither cell nor group, so the neighbour lists have to be in place before
    // it runs. This call builds them out to 3.2.
    lkrn_geometry::Write_Dist_Angle_Restraints(3.2f, 0.0f, cell, group, atoms);
    ASSERT_EQ(lkrn_runtime::open_text_unit(61), 0);
    Calc_BVS(A, 61);
    // The text of the unit is fetched before the unit is closed.
    const auto L = bv_test::lines_of(bv_test::unit_text(61));
    lkrn_runtime::close_unit(61);
    std::vector<int> bonds;
    std::vector<double> sums;
    for (const auto &l : L) {
        // The heading is 22 characters long and the count fills the next five columns. Sums start
        // at column 47, after 41 blanks and the six characters of "Sums: ".
        if (l.rfind(" Coordination number: ", 0) == 0)
            bonds.push_back(std::stoi(l.substr(22, 5)));
        if (l.rfind(std::string(41, ' ') + "Sums: ", 0) == 0)
            sums.push_back(std::stod(l.substr(47, 8)));
    }
    ASSERT_EQ(sums.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Bond counts must match exactly. The sums may differ by half a unit of the last printed
        // digit, since 3.1284 is printed as 3.128.
        EXPECT_EQ(bonds[i], expected[i].bonds) << name << " " << expected[i].label;
        // The report prints three decimals.
        EXPECT_NEAR(sums[i], expected[i].sum, 5.0e-4 + 1e-6) << name << " " << expected[i].label;
    }
}

} // namespace

// A failed ASSERT inside check_structure leaves only that function, so the second structure is
// still checked when the first one fails.
TEST(BondValenceReference, RutileAndPbSO4AgreeWithCctbx) {
    check_structure("rutile");
    check_structure("pbso4");
}
