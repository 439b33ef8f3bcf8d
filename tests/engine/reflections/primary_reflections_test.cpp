// Primary reflections of integrated-intensity phases: the NaCl count against
// cctbx, the limits, the order and places of two phases, GAM with and without
// an orientation matrix, and satellites kept once per equivalence class.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../support/capture_roles.h"
#include "../support/scratch_dir.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/primary_reflections.h"
#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
namespace wa = lkrn_work_arrays;
using lkrn_primary_reflections::Generate_Primary_Reflections;

// Sizes every array, is passed to the generator and anchors row(), so all three must use this one
// value.
constexpr int Primary_Max_Refl = 2000;

// Gives each test freshly allocated global reflection arrays and two identical NaCl phases in
// pattern 1. A test changes phases or limits first, then generates, then reads the results through
// row() and listing().
class Primary : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
            a->allocate({Primary_Max_Refl, 1, 1});
        for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.GAM})
            a->allocate({Primary_Max_Refl, 1, 1});
        ra.REFS.allocate({Primary_Max_Refl, 6, 1});
        t::Nref_Int = {};
        for (int ph = 0; ph < 2; ++ph) {
            // These tables are globals that outlive a test; clearing them keeps, for example, an
            // Nvk of 1 set by one test from reaching the next.
            t::Phase_Header[ph] = {};
            t::Phase_Pattern[ph][0] = {};
            refl::Phase_Pattern[ph][0] = {};
            t::Lambda_Int[0][ph] = 0.71073f;
            phase(ph + 1, "F m -3 m", 5.641087f);
        }
        t::Thmin[0] = 10.0f;
        t::Thmax[0] = 60.0f;
        lkrn_primary_reflections::Current_Pattern = 1;
        lkrn_runtime::open_unit(7, "listing.out",
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
    }
    void TearDown() override {
        lkrn_runtime::close_unit(7);
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
            a->release();
        for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.GAM, &ra.REFS})
            a->release();
    }
    // Takes a 1-based phase number and clears the old symmetry record before refilling it. The
    // cell is cubic whatever the group, even for P -1.
    static void phase(int ph, const char *group, float a) {
        auto &s = refl::phase_symmetry(ph);
        s = {};
        s.SpaceGroup_Symbol = group;
        lkrn_crystallographic_symmetry::Set_SpaceGroup(group, s.SpG);
        lkrn_crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, s.Cell);
    }
    // Reflections are stored from the end of the arrays downwards: j = 1 is index 1999, j = 25 is
    // 1975, and a second phase starting at j = 26 is at 1974.
    static std::size_t row(int j) { return static_cast<std::size_t>(Primary_Max_Refl - j); }
    // Unit 7 is still open while a test reads the file, so it is flushed first.
    static std::vector<std::string> listing() {
        lkrn_runtime::flush_unit(7);
        std::ifstream in("listing.out");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    // Built before SetUp opens the listing and destroyed after TearDown has closed it.
    lkrn_test::Scratch_Dir dir_;
};

TEST_F(Primary, NaClCountOrderAndPlacesOfTwoPhases) {
    // At 2theta = 60, sin(theta)/lambda = 0.5 / 0.71073 = 0.7035, so h^2 + k^2 + l^2 stays below
    // (2 x 5.641087 x 0.7035)^2, about 63. F centring leaves the all-odd and all-even triples; the
    // sums 27, 36, 51 and 59 each come from two of them, which makes 25.
    Generate_Primary_Reflections(Primary_Max_Refl, 1);
    // cctbx miller.build_set (scripts/fixtures/nacl_primary_count.py).
    EXPECT_EQ(t::Nref_Int[0][0], 25);
    auto &ra = wa::Reflection_Arrays;
    for (int j = 1; j <= 25; ++j) {
        EXPECT_EQ(ra.ICOD(row(j), 0), 1);
        EXPECT_EQ(ra.SIGM(row(j), 0), 0.1f);
        EXPECT_EQ(ra.GAM(row(j), 0), 1.0f);
        if (j > 1) {
            EXPECT_LE(ra.REFS(row(j - 1), 1, 0), ra.REFS(row(j), 1, 0));
        }
    }
    const auto first = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(row(1), 0));
    // (2 1 0) and (3 0 0) also add up to 3, but F centring forbids their mixed parity.
    EXPECT_EQ(first.h + first.k + first.l, 3); // (1 1 1) comes first
    // Column 3 holds sin(theta)/lambda and column 1 2theta in degrees: for (1 1 1), 0.15352 x
    // 0.71073 = 0.10911, hence about 12.53.
    EXPECT_NEAR(ra.REFS(row(1), 1, 0),
                2.0f * std::asin(ra.REFS(row(1), 3, 0) * 0.71073f) * 180.0f / 3.14159265f, 1e-4f);
    EXPECT_EQ(listing().at(0),
              " => Laue symmetry m-3m will be used to generate HKL for pattern# 1");

    // The second phase goes below the first, which stays as it was.
    phase(2, "P m -3 m", 4.0f);
    Generate_Primary_Reflections(Primary_Max_Refl, 2);
    const int n2 = t::Nref_Int[0][1];
    ASSERT_GT(n2, 0);
    EXPECT_EQ(lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(row(26), 0)).phase, 2);
    EXPECT_EQ(lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(row(25), 0)).phase, 1);
    EXPECT_EQ(lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(row(1), 0)).h, first.h);
}

TEST_F(Primary, LowerLimitAndOrientationMatrix) {
    // With a limit of 0 the largest d would be infinite; the floor on s gives 1 / (2 x 0.001) =
    // 500 instead.
    t::Thmin[0] = 0.0f;
    t::Thmax[0] = 20.0f;
    lkrn_vec3::Mat3 ub{};
    ub(0, 0) = 0.1f;
    ub(1, 1) = 0.2f;
    ub(2, 1) = 0.1f;
    ub(2, 2) = 0.3f;
    Generate_Primary_Reflections(Primary_Max_Refl, 1, ub);
    const auto l = listing();
    // smin 0.001: dmax 500.
    bool found = false;
    for (const auto &s : l)
        found = found || s.find("dmax:500.0000 A") != std::string::npos;
    EXPECT_TRUE(found);
    auto &ra = wa::Reflection_Arrays;
    for (int j = 1; j <= t::Nref_Int[0][0]; ++j) {
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(row(j), 0));
        // z is ub times (h k l), and GAM is the squared sine of its angle to the third axis. For
        // (1 1 1), z = (0.1, 0.2, 0.4) and GAM = 1 - 0.16 / 0.21 = 0.238.
        const float z1 = 0.1f * u.h, z2 = 0.2f * u.k, z3 = 0.1f * u.k + 0.3f * u.l;
        EXPECT_NEAR(ra.GAM(row(j), 0), 1.0f - z3 * z3 / (z1 * z1 + z2 * z2 + z3 * z3), 1e-6f);
    }
}

// P -1 with k = (1/2, 0, 0): -h + k of h = (1, 0, 0) is the origin satellite
// k up to Friedel's law, so it is not stored a second time.
TEST_F(Primary, SatellitesKeptOncePerEquivalenceClass) {
    phase(1, "P -1", 5.0f);
    t::Phase_Header[0].Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    t::Kvec_Param_Table.value(1, 1, 2) = 0.0f;
    t::Kvec_Param_Table.value(1, 1, 3) = 0.0f;
    t::Thmin[0] = 0.0f;
    t::Thmax[0] = 25.0f;
    Generate_Primary_Reflections(Primary_Max_Refl, 1);
    auto &ra = wa::Reflection_Arrays;
    const int n = t::Nref_Int[0][0];
    const auto &G = refl::phase_symmetry(1).SpG;
    std::vector<lkrn_vec3::Vec3> sat;
    for (int j = 1; j <= n; ++j) {
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(row(j), 0));
        // The packed code holds integer indices only, so k is added back for rows marked 1; the
        // others are skipped.
        const int iv = ra.IHKL(row(j), 0);
        lkrn_vec3::Vec3 v{static_cast<float>(u.h), static_cast<float>(u.k),
                          static_cast<float>(u.l)};
        if (iv == 1)
            v[0] += 0.5f;
        else
            continue;
        // Comparing with the earlier satellites only tests each pair once.
        for (const auto &w : sat)
            EXPECT_FALSE(lkrn_reflections_utilities::hkl_equivr(v, w, G, true))
                << v[0] << " " << v[1] << " " << v[2];
        sat.push_back(v);
    }
    // (0.5 0 0) is stored once, as the origin satellite.
    int half = 0;
    // The outer fabs accepts either sign, since (0.5 0 0) and (-0.5 0 0) are one class and either
    // may be the one stored.
    for (const auto &v : sat)
        half += std::fabs(std::fabs(v[0]) - 0.5f) < 1e-5f && v[1] == 0.0f && v[2] == 0.0f;
    EXPECT_EQ(half, 1);
    // Ensures the pairwise check above had several satellites to compare.
    EXPECT_GT(sat.size(), 3u);
}

} // namespace
