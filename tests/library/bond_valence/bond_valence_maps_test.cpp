#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/library/bond_valence/bond_valence_test_util.h"

using namespace lkrn_bond_valence;
using bv_test::atom;
using bv_test::Cubic_FeO;
using lkrn_vec3::Vec3;

namespace {

std::vector<std::string> read_file(const std::string &name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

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
    const auto L = read_file("C.map");
    ASSERT_FALSE(L.empty());
    EXPECT_EQ(L[0], "BVS Map Calculations using QueVALT Program");
    EXPECT_EQ(L[1], "BVS Map for species FE+3");
    const auto grid = std::find(L.begin(), L.end(),
                                "GRID      2     2     2     0     1     0     1     0     1");
    ASSERT_NE(grid, L.end());
    ASSERT_EQ(*(grid + 1), "DENSITY_MAP");
    EXPECT_EQ((grid + 2)->substr(0, 14), "    3.1280    ");
    const auto fav = starting(L, "#");
    ASSERT_EQ(fav.size(), 1u);
    EXPECT_EQ(fav[0], "#   1  Position: (   0.00000   0.00000   0.00000)  Valence:    3.128");
    EXPECT_TRUE(std::filesystem::exists("C_bvs.pgrid"));

    // With a window the volume of the accepted points is reported.
    float volume = -1;
    Calc_BVS_Map(s.A, s.group, s.cell, "W", 2, 2, 2, "FE+3", 3.0f, 0.2f, &volume);
    EXPECT_FLOAT_EQ(volume, 64.0f / 8.0f);
    const auto W = read_file("W.map");
    EXPECT_EQ(starting(W, "Value of delta")[0],
              "Value of delta for volumen calculation:    0.2000 eV");

    Calc_BVS_Map(s.A, s.group, s.cell, "L", 2, 2, 2, "LI+1", 3.0f);
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess, "The point atom LI+1 is not in the Species Table");
    EXPECT_FALSE(std::filesystem::exists("L.map"));
}

TEST(BondValenceMaps, EnergyMapPointList) {
    bv_test::Temp_Folder tmp("bvelmap");
    lkrn_crystal_metrics::Cell_Type cell;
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
    const auto L = read_file("E.map");
    const auto head =
        std::find(L.begin(), L.end(), "    X         Y         Z        Energy(eV)   #Contr.Terms");
    ASSERT_NE(head, L.end());
    EXPECT_EQ(*(head + 2), "   0.10000   0.00000   0.00000     -1.666810           1");
    EXPECT_EQ(L.end() - head, 1001);
    EXPECT_TRUE(std::filesystem::exists("E_bvel.pgrid"));

    float volume = 0, emin = 0;
    int count = -1;
    Calc_BVEL_Map(A, p1, cell, "F", 10, 10, 10, "FE+3", 5.0f, 0.5f, &volume, &emin, &count);
    EXPECT_FALSE(std::filesystem::exists("F.map"));
    EXPECT_LE(emin, -1.66681f);
    EXPECT_GT(count, 0);
    EXPECT_NEAR(volume, count * cell.CellVol / 1000.0f, 1e-2f);
}
