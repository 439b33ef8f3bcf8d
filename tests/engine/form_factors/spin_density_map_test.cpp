// The spin-density map: grid sizes, the map of one MPOL atom at the origin of
// P 1 (maximum at the origin, centrosymmetric, equal to a direct Fourier sum
// over the same reflections at grid points), the zero map of a phase without
// magnetic atoms and the grid file's name.
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/run_dimensions.h"
#include "library/crystal/reflections_utilities.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/form_factors/ff_support.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace ff_test;
constexpr double Two_Pi = 6.283185307179586;

TEST(SpinDensityMap, GridSizes) {
    EXPECT_EQ(ff::Spin_Density_Grid_Size(10.0f, 0.2f, 0), 64);   // int(50.5) = 50
    EXPECT_EQ(ff::Spin_Density_Grid_Size(1.0f, 0.2f, 0), 8);     // 5
    EXPECT_EQ(ff::Spin_Density_Grid_Size(10.0f, 0.2f, 40), 128); // 81
    EXPECT_EQ(ff::Spin_Density_Grid_Size(10.0f, 0.2f, 31), 64);
    EXPECT_EQ(ff::Spin_Density_Grid_Size(12.8f, 0.2f, 0), 64); // a power of two stays
}

// Phase 1 in P 1, cubic a = 3.1; atom 1 an MPOL atom with the Fe3+ <j0> row.
void one_mpol_atom() {
    start();
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", t::Phase_Symmetry[0].Space_Group);
    t::Phase_Symmetry[0].Nsym = 1;
    t::Phase_Symmetry[0].Cen = 1;
    set_cell(1, {3.1f, 3.1f, 3.1f, 90, 90, 90});
    ff::Spin_Density_Grid_Divisions[0] = {};
    clear_atom(1);
    t::Typ[0] = "MPOL";
    t::Atom[0] = "Fe1";
    t::Species_Index[0][0] = {-1, -1};
    auto &f = t::Form_Factor_Tables[0][0].f;
    f.fill(0.0f);
    const float j0[7] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
    for (int i = 0; i < 7; ++i)
        f[static_cast<std::size_t>(i)] = j0[i];
    auto &at = t::Atom_Param_Table;
    at.value(1, 5) = 1.0f;
    at.value(1, 4) = 0.3f;
    at.value(1, 19) = 1.0f;
}

TEST(SpinDensityMap, OneAtomAtTheOriginEqualsADirectFourierSum) {
    one_mpol_atom();
    std::array<int, 3> n{};
    std::vector<float> rho;
    ASSERT_TRUE(ff::Spin_Density_Grid(1, 1, 0, 1, n, rho));
    // a / 0.2 = 15.5 -> 16 points; |h| <= 6 needs 13 at least.
    EXPECT_EQ(n, (std::array<int, 3>{16, 16, 16}));
    auto at = [&](int i, int j, int k) {
        return rho[static_cast<std::size_t>(((i + 16) % 16) +
                                            16 * (((j + 16) % 16) + 16 * ((k + 16) % 16)))];
    };
    const float top = at(0, 0, 0);
    for (float v : rho)
        EXPECT_LE(v, top);
    for (const std::array<int, 3> p : {std::array<int, 3>{1, 0, 0}, {2, 3, 5}, {7, 1, 4}})
        EXPECT_NEAR(at(p[0], p[1], p[2]), at(-p[0], -p[1], -p[2]), 1e-5f * top);
    // The direct sum (1/V) sum F(h) exp(-2 pi i h.x) over every h with
    // sin(theta)/lambda <= 1 (the unique list with its Friedel mates).
    std::vector<lkrn_reflections_utilities::Reflection_Type> refl(20000);
    int nref = 0;
    lkrn_reflections_utilities::hkl_uni_reflection(
        t::Phase_Cell_Type[0], t::Phase_Symmetry[0].Space_Group, true, 0.0f, 1.0f, "s", nref, refl);
    const double V = t::Phase_Cell_Type[0].CellVol;
    for (const std::array<int, 3> p : {std::array<int, 3>{0, 0, 0},
                                       {1, 0, 0},
                                       {1, 1, 0},
                                       {2, 1, 3},
                                       {8, 8, 8},
                                       {3, 0, 7},
                                       {5, 2, 1},
                                       {0, 4, 4},
                                       {6, 7, 2},
                                       {15, 1, 9}}) {
        double sum = 0;
        for (int r = 0; r < nref; ++r) {
            const auto &H = refl[static_cast<std::size_t>(r)].H;
            const Vec3 h{static_cast<float>(H[0]), static_cast<float>(H[1]),
                         static_cast<float>(H[2])};
            const float s = refl[static_cast<std::size_t>(r)].S;
            float Fabs = 0, angle = 0;
            std::complex<float> F;
            ff::Magnetic_Structure_Factor(1, 1, 1, 1, 0, 1, h, s * s, Fabs, angle, &F);
            const double arg = -Two_Pi * (H[0] * p[0] + H[1] * p[1] + H[2] * p[2]) / 16.0;
            const std::complex<double> term =
                std::complex<double>(F) / V * std::exp(std::complex<double>(0, arg));
            const bool self = H[0] == 0 && H[1] == 0 && H[2] == 0;
            sum += self ? term.real() : 2.0 * term.real(); // h and -h
        }
        EXPECT_NEAR(at(p[0], p[1], p[2]), sum, 1e-4 * top) << p[0] << p[1] << p[2];
    }
}

TEST(SpinDensityMap, ZeroMapIsWrittenUnderTheRunCode) {
    lkrn_test::Scratch_Dir dir;
    one_mpol_atom();
    t::Typ[0] = "Fe"; // no magnetic atom left
    std::array<int, 3> n{};
    std::vector<float> rho;
    ASSERT_TRUE(ff::Spin_Density_Grid(1, 1, 0, 1, n, rho));
    for (float v : rho)
        EXPECT_EQ(v, 0.0f);
    lkrn_run_globals::Run_File_Names[0] = "run";
    ff::Write_Spin_Density_Map(1, 1, 0, 1);
    EXPECT_TRUE(std::filesystem::exists("run_dens.pgrid"));
}

} // namespace
