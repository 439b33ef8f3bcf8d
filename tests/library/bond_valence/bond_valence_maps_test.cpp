/*
 * Checks the bond-valence and energy maps by reading back the text files they write, the values
 * returned through pointers and the error state left behind. Each test clears the error state,
 * derives the species from the atoms, builds the table kind its map needs and only then calls the
 * map function, which looks its point atom up among those species. ERR_BVS and ERR_BVS_Mess are
 * shared by all these calls, so a result is trusted only after they are checked. Map files are
 * opened by relative name and therefore depend on the current working directory.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/library/bond_valence/bond_valence_test_util.h"

using namespace lkrn_bond_valence;
using bv_test::atom;
using bv_test::Cubic_FeO;
using lkrn_vec3::Vec3;

namespace {

// A file that cannot be opened yields an empty vector, not an error, so callers test for emptiness
// or search with an ASSERT before they index.
std::vector<std::string> map_file_lines(const std::string &name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// Calling rfind with position 0 can match only at the start of the line, so a head that occurs
// further along is not picked up.
std::vector<std::string> starting(const std::vector<std::string> &L, const std::string &head) {
    std::vector<std::string> r;
    for (const auto &l : L)
        if (l.rfind(head, 0) == 0)
            r.push_back(l);
    return r;
}

} // namespace

TEST(BondValenceMaps, SumMapOfTheCubicCell) {
    bv_test::Temp_Folder tmp("bvsmap");
    Cubic_FeO s;
    init_err_bvs();
    Set_Species_From_Atoms(s.A);
    Set_Species_Tables_BVS(s.A);
    Calc_BVS_Map(s.A, s.group, s.cell, "C", 2, 2, 2, "FE+3", 3.0f);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    const auto L = map_file_lines("C.map");
    ASSERT_FALSE(L.empty());
    EXPECT_EQ(L[0], "BVS Map Calculations using QueVALT Program");
    EXPECT_EQ(L[1], "BVS Map for species FE+3");
    // The GRID line is searched for, not indexed, so the number of header lines before it may
    // change. The ASSERT must come first, because grid + 1 and grid + 2 are dereferenced next.
    const auto grid = std::find(L.begin(), L.end(),
                                "GRID      2     2     2     0     1     0     1     0     1");
    ASSERT_NE(grid, L.end());
    ASSERT_EQ(*(grid + 1), "DENSITY_MAP");
    // Map values sit in fields 14 characters wide. The first one is the origin, where six oxygens
    // at 2.0 give 6 x exp((1.759 - 2.0) / 0.37) = 3.128.
    EXPECT_EQ((grid + 2)->substr(0, 14), "    3.1280    ");
    const auto fav = starting(L, "#");
    ASSERT_EQ(fav.size(), 1u);
    EXPECT_EQ(fav[0], "#   1  Position: (   0.00000   0.00000   0.00000)  Valence:    3.128");
    EXPECT_TRUE(std::filesystem::exists("C_bvs.pgrid"));

    // With a window the volume of the accepted points is reported.
    float volume = -1;
    Calc_BVS_Map(s.A, s.group, s.cell, "W", 2, 2, 2, "FE+3", 3.0f, 0.2f, &volume);
    // The 4.0 cube has a volume of 64 and eight grid points, so each point stands for 8. Only the
    // origin is accepted: 3.128 differs from the charge 3 by 0.128, which is inside the window of
    // 0.2.
    EXPECT_FLOAT_EQ(volume, 64.0f / 8.0f);
    const auto W = map_file_lines("W.map");
    EXPECT_EQ(starting(W, "Value of delta")[0],
              "Value of delta for volumen calculation:    0.2000 eV");

    // Clearing the state here ties the error checked below to the map call that follows, whose
    // path names a folder that does not exist.
    init_err_bvs();
    Calc_BVS_Map(s.A, s.group, s.cell, "nodir/x", 2, 2, 2, "FE+3", 3.0f);
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess, "The map file nodir/x.map cannot be opened");

    // ERR_BVS is still set from the call above, so here the changed message is what shows that
    // this call failed. The species check also has to precede the opening of the file, or an L.map
    // would be left behind.
    Calc_BVS_Map(s.A, s.group, s.cell, "L", 2, 2, 2, "LI+1", 3.0f);
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess, "The point atom LI+1 is not in the Species Table");
    EXPECT_FALSE(std::filesystem::exists("L.map"));
}

TEST(BondValenceMaps, EnergyMapPointList) {
    bv_test::Temp_Folder tmp("bvelmap");
    lkrn_crystal_metrics::Cell_Type cell;
    // With ten steps along an edge of 18.6647, neighbouring grid points are 1.86647 apart, which
    // puts the second point at that distance from the oxygen at the origin.
    lkrn_crystal_metrics::set_crystal_cell(Vec3{18.6647f, 18.6647f, 18.6647f}, Vec3{90, 90, 90},
                                           cell, 'A');
    lkrn_crystallographic_symmetry::Space_Group_Type p1;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", p1);
    auto A = bv_test::list_of(
        {atom("Fe1", "Fe", 3, Vec3{0.5f, 0.5f, 0.5f}), atom("O1", "O", -2, Vec3{0, 0, 0})});
    init_err_bvs();
    Set_Species_From_Atoms(A);
    Set_Species_Tables_BVEL(A);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    Calc_BVEL_Map(A, p1, cell, "E", 10, 10, 10, "FE+3", 5.0f, std::nullopt, nullptr, nullptr,
                  nullptr, false);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    const auto L = map_file_lines("E.map");
    const auto head =
        std::find(L.begin(), L.end(), "    X         Y         Z        Energy(eV)   #Contr.Terms");
    ASSERT_NE(head, L.end());
    // One line below the head is the origin; two lines below is the next point along x, so x runs
    // fastest. Its single contribution comes from the oxygen 1.86647 away and is close to the full
    // well depth of 1.667.
    EXPECT_EQ(*(head + 2), "   0.10000   0.00000   0.00000     -1.666810           1");
    // The head line plus 10 x 10 x 10 points makes 1001 lines.
    EXPECT_EQ(L.end() - head, 1001);
    EXPECT_TRUE(std::filesystem::exists("E_bvel.pgrid"));

    float volume = 0, emin = 0;
    int count = -1;
    Calc_BVEL_Map(A, p1, cell, "F", 10, 10, 10, "FE+3", 5.0f, 0.5f, &volume, &emin, &count);
    // When a window is given and the last argument is left out, the results come back through the
    // pointers only and no map file is written.
    EXPECT_FALSE(std::filesystem::exists("F.map"));
    EXPECT_LE(emin, -1.66681f);
    EXPECT_GT(count, 0);
    // Each accepted point stands for one thousandth of the cell volume, here about 6.5, so volume
    // and count have to agree.
    EXPECT_NEAR(volume, count * cell.CellVol / 1000.0f, 1e-2f);
}

// Both maps of a Li+1 test site in the cubic cell against numpy over cctbx's
// expanded cell (scripts/fixtures/make_bond_valence_fixtures.py).
TEST(BondValenceMaps, LithiumMapsAgreeWithNumpy) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/bond_valence/maps_li_feo.txt");
    ASSERT_TRUE(in);
    std::vector<double> ref_bvs, ref_e;
    double bvs_delta = 0, bvs_volume = 0, e_delta = 0, e_min = 0, e_volume = 0, li_radius = 0;
    int e_count = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string k;
        // The first word of a line selects how the rest is read. Lines with another key are
        // ignored, and the point lines must be in grid order because they are compared by
        // position.
        w >> k;
        if (k == "radius_li")
            w >> li_radius;
        else if (k == "bvs_volume")
            w >> bvs_delta >> bvs_volume;
        else if (k == "bvel_window")
            w >> e_delta >> e_min >> e_count >> e_volume;
        else if (k == "point") {
            double b, e;
            w >> b >> e;
            ref_bvs.push_back(b);
            ref_e.push_back(e);
        }
    }
    ASSERT_EQ(ref_bvs.size(), 512u);

    bv_test::Temp_Folder tmp("limaps");
    Cubic_FeO s;
    s.A = bv_test::list_of(
        {s.atoms.Atom[0], s.atoms.Atom[1], atom("Li1", "Li", 1, Vec3{0.5f, 0.5f, 0.5f}, 1)});
    // The tolerance is 1e-4 absolute for values up to 1 and relative above that: 3.128 may be off
    // by about 3.1e-4. Rounding to five significant digits costs at most 5e-5 of the value, so it
    // fits.
    auto near = [](double got, double want) {
        return std::fabs(got - want) <= 1e-4 * std::max(1.0, std::fabs(want));
    };
    init_err_bvs();
    Set_Species_From_Atoms(s.A);
    ASSERT_EQ(s.A.Species, (std::vector<std::string>{"FE+3", "LI+1", "O-2 "}));
    EXPECT_FLOAT_EQ(s.A.Radius[1], static_cast<float>(li_radius));
    Set_Species_Tables_BVS(s.A);
    // The Li-O parameters are set from this line after the tables are built, because building them
    // fills the pair values anew.
    const std::vector<std::string> user = {"LI+1 O-2 1.466 0.37"};
    Set_User_BVS_Params(s.A, 1, user);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    Calc_BVS_Map(s.A, s.group, s.cell, "S", 8, 8, 8, "LI+1", 3.5f);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    const auto S = map_file_lines("S.map");
    auto it = std::find(S.begin(), S.end(), "DENSITY_MAP");
    ASSERT_NE(it, S.end());
    std::vector<double> got;
    // The values after DENSITY_MAP are read as one stream, whatever number stands on a line.
    for (++it; it != S.end(); ++it) {
        std::istringstream w(*it);
        double v;
        while (w >> v)
            got.push_back(v);
    }
    ASSERT_EQ(got.size(), 512u);
    // G14.5 keeps five significant digits.
    for (std::size_t p = 0; p < got.size(); ++p)
        EXPECT_TRUE(near(got[p], ref_bvs[p])) << p << " " << got[p] << " " << ref_bvs[p];
    float volume = 0;
    // This call reuses the name S, so the values of the first map must already have been read.
    Calc_BVS_Map(s.A, s.group, s.cell, "S", 8, 8, 8, "LI+1", 3.5f, float(bvs_delta), &volume);
    EXPECT_NEAR(volume, bvs_volume, 1e-4);

    Set_Species_Tables_BVEL(s.A);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    Calc_BVEL_Map(s.A, s.group, s.cell, "E", 8, 8, 8, "LI+1", 3.5f, std::nullopt, nullptr, nullptr,
                  nullptr, false);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    const auto E = map_file_lines("E.map");
    it =
        std::find(E.begin(), E.end(), "    X         Y         Z        Energy(eV)   #Contr.Terms");
    ASSERT_NE(it, E.end());
    ASSERT_EQ(E.end() - it, 513);
    for (std::size_t p = 0; p < 512; ++p) {
        // Three coordinates of ten characters fill columns 0 to 29, and the energy takes the next
        // 14. The extra 1 skips the head line.
        const double e = std::stod((it + 1 + static_cast<long>(p))->substr(30, 14));
        EXPECT_TRUE(near(e, ref_e[p])) << p << " " << e << " " << ref_e[p];
    }
    float vol = 0, emin = 0;
    int count = 0;
    Calc_BVEL_Map(s.A, s.group, s.cell, "E", 8, 8, 8, "LI+1", 3.5f, float(e_delta), &vol, &emin,
                  &count);
    EXPECT_NEAR(emin, e_min, 1e-4);
    EXPECT_EQ(count, e_count);
    EXPECT_NEAR(vol, e_volume, 1e-4);
}
