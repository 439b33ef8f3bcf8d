// Unique reflections of Laue phases against cctbx, the wavelength histogram
// and its file, and the map from observations to unique reflections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/model/packed_hkl.h"
#include "engine/reflections/laue_assignment.h"
#include "laue_fixture.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace lt = lkrn_laue_tables;
using lkrn_laue_assignment::Laue_Wavelength_Histogram;

class Laue_Assignment : public lkrn_test::Laue_Fixture {
protected:
    int n_ = 0;
    // Observation w (1-based) of phase 1: indices, wavelength, sin(theta)/lambda.
    void observe(int h, int k, int l, float lambda, float stl, int ivk = 0) {
        ++n_;
        const auto e = row(MaxR - n_ + 1);
        auto &ra = wa::Reflection_Arrays;
        ra.IREFS(e, 0) = lkrn_packed_hkl::Pack_Hkl(h, k, l, 1, 1);
        ra.IHKL(e, 0) = ivk;
        ra.REFS(e, 4, 0) = lambda;
        ra.REFS(e, 3, 0) = stl;
        ra.ICOD(e, 0) = 1;
        ra.Code_ph(e, 0) = 1;
        wa::Point_Arrays.KR(e, 0) = 99;
        t::Nref_Int[0][0] = n_;
    }
    static int kr(int w) { return wa::Point_Arrays.KR(row(MaxR - w + 1), 0); }
};

// Counts from scripts/fixtures/laue_unique_counts.py (cctbx build_set, Friedel
// pairs merged, sin(theta)/lambda 0.05 to 0.5).
TEST_F(Laue_Assignment, UniqueCountsAgreeWithCctbx) {
    struct Case {
        const char *group;
        float a, b, c;
        int count;
    };
    for (const Case &k : {Case{"P n m a", 8.482f, 5.398f, 6.959f, 186},
                          Case{"F m -3 m", 5.64f, 5.64f, 5.64f, 11}}) {
        rt_phase(1, k.group, k.a);
        cell(1, k.a, k.b, k.c);
        Laue_Wavelength_Histogram();
        EXPECT_EQ(lt::NUNIQ_LAUE[0], k.count) << k.group;
        ASSERT_EQ(lt::Laue_Unique.size(), 1u);
        const auto &u = lt::Laue_Unique[0];
        for (std::size_t j = 1; j < u.UNIQ_STL.size(); ++j)
            EXPECT_LE(u.UNIQ_STL[j - 1], u.UNIQ_STL[j]);
    }
}

TEST_F(Laue_Assignment, HistogramBinsAndFile) {
    observe(2, 0, 0, 3.2f, 0.1773f);
    observe(2, 0, 0, 3.19f, 0.1773f);
    observe(2, 0, 0, 0.5f, 0.1773f);
    observe(2, 0, 0, 1.0f, 0.1773f, 1); // a satellite does not count
    lkrn_test::Captured_Messages.clear();
    Laue_Wavelength_Histogram();
    const std::string console = lkrn_test::captured_text();
    EXPECT_NEAR((lt::Lambda_Grid[99] - lt::Lambda_Grid[0]) / 99.0f, 0.0242424f, 1e-6f);
    EXPECT_FLOAT_EQ(lt::Lambda_Grid[99], 3.2f);
    EXPECT_EQ(lt::Lambda_Histogram[99], 1);
    EXPECT_EQ(lt::Lambda_Histogram[98], 1);
    EXPECT_EQ(lt::Lambda_Histogram[0], 1);
    int total = 0;
    for (int c : lt::Lambda_Histogram)
        total += c;
    EXPECT_EQ(total, 3);
    EXPECT_EQ(kr(4), 99); // the satellite keeps its code
    const auto lines = file_lines("exp_wavelength_histogram.dat");
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0],
              "     0.80000     0.02424     3.20000  !  Histogram of observed wavelengths");
    EXPECT_EQ(lines[1], "       1       0       0       0       0       0       0       0       0"
                        "       0");
    EXPECT_EQ(lines[10], "       0       0       0       0       0       0       0       0       1"
                         "       1");
    EXPECT_NE(console.find(" => Unasigned    reflections:     0\n"), std::string::npos) << console;
    EXPECT_NE(console.find(" => Asigned      reflections:     3\n"), std::string::npos);
    // 11 unique reflections, three observations of one of them: ten are not measured.
    EXPECT_NE(console.find(" => Non measured reflections:    10\n"), std::string::npos);
    EXPECT_NE(console.find(" => Non measured reflections%   90.909\n"), std::string::npos);
}

TEST_F(Laue_Assignment, EquivalentsShareARowAndTheLowerCandidateCounts) {
    // Delta and the sum are exact in single precision, so s - Delta is the
    // unique reflection's own sin(theta)/lambda.
    t::SinTL_Step[0] = 0.0625f;
    const float s200 = 1.0f / 5.64f;
    const float stl = 0.5f * std::sqrt(8.0f) / 5.64f;
    observe(0, 0, 2, 1.0f, s200 + 0.0625f); // exactly s - Delta away
    observe(2, 2, 0, 1.0f, stl);
    observe(0, -2, 2, 1.5f, stl); // equivalent of (2 2 0)
    observe(1, 0, 0, 1.0f, 0.1f); // absent in F: no unique row
    lkrn_test::Captured_Messages.clear();
    Laue_Wavelength_Histogram();
    const std::string console = lkrn_test::captured_text();
    const auto &u = lt::Laue_Unique[0];
    ASSERT_GT(kr(1), 0);
    EXPECT_EQ(u.UNIQ_HKL[static_cast<std::size_t>(kr(1) - 1)], (lkrn_vec3::Vec3i{2, 0, 0}));
    ASSERT_GT(kr(2), 0);
    EXPECT_EQ(kr(2), kr(3));
    EXPECT_EQ(kr(4), 0);
    EXPECT_TRUE(u.UNIQ_USED[static_cast<std::size_t>(kr(2) - 1)]);
    EXPECT_NE(console.find(" => Unasigned    reflections:     1\n"), std::string::npos) << console;
    // Two of the 11 unique reflections measured, one of them twice.
    EXPECT_NE(console.find(" => Non measured reflections:     9\n"), std::string::npos);
}

TEST_F(Laue_Assignment, SeveralLauePatternsGetTheirOwnHistogramFiles) {
    EXPECT_EQ(lkrn_laue_assignment::Histogram_File_Name(1), "exp_wavelength_histogram.dat");
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    t::Uni[1] = 10;
    EXPECT_EQ(lkrn_laue_assignment::Histogram_File_Name(2), "exp_wavelength_histogram_2.dat");
    t::Uni[1] = 0;
    EXPECT_EQ(lkrn_laue_assignment::Histogram_File_Name(1), "exp_wavelength_histogram.dat");
}

} // namespace
