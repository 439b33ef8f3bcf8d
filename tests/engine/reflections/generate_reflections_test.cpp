#include "engine/reflections/generate_reflections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/lorentz_intensity_factor.h"
#include "engine/reflections/generate_reflections_detail.h"
#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/runtime/program_stop.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
using lkrn_generate_reflections::Generate_Reflections;
using lkrn_packed_hkl::Unpack_Hkl;
constexpr int Gen_Max_Refl = 2000;

struct Row {
    int component, h, k, l, mult;
    float position, d;
};

std::vector<std::string> generated_lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

class Generate_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(Gen_Max_Refl, 200, 1);
        std::fill(t::Pattern_Globals.values.begin(), t::Pattern_Globals.values.end(), 0.0f);
        std::fill(t::Phase_Param_Table.values.begin(),
                  t::Phase_Param_Table.values.begin() + 2 * t::Phase_Slots, 0.0f);
        for (auto *a : {&t::Uni, &t::Nex, &t::Res, &t::Job, &t::Ilo, &t::Cor, &t::Ins, &t::MORE,
                        &t::Iabscor, &t::Npr})
            a->fill(0);
        t::Constant_Step.fill(1);
        t::Phase_Header.fill({});
        t::Nph = 1;
        t::Thmin[0] = 10.0f;
        t::Thmax[0] = 120.0f;
        t::Step[0] = 0.02f;
        t::Wdt[0] = 10.0f;
        t::Lambda[0] = {1.5406f, 0.0f};
        t::Lambda_Weight[0] = {1.0f, 0.5f};
        auto &p = lkrn_work_arrays::Point_Arrays;
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 2;
        p.TXV(0, 0) = 10.0f;
        p.TXV(1, 0) = 120.0f;
    }
    void TearDown() override { lkrn_test::end_small_run(); }

    static void phase(int ph, std::string_view symbol, lkrn_vec3::Vec3 cell,
                      lkrn_vec3::Vec3 angles = {90, 90, 90}) {
        auto &s = refl::phase_symmetry(ph);
        s.SpaceGroup_Symbol = std::string(symbol);
        lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, s.SpG);
        lkrn_crystal_metrics::set_crystal_cell(cell, angles, s.Cell);
        t::Phase_Header[static_cast<std::size_t>(ph - 1)].Nat = 1;
        refl::phase_in_pattern(ph, 1).Npr = 7;
        set_w(ph, 0.01f);
    }
    static void set_w(int ph, float w) {
        t::Phase_Param_Table.value(ph, 5, 1) = w;
        refl::Pattern_Working[0].UVW = {{{0, 0, w}, {0, 0, w}}};
    }
    static std::vector<Row> rows(int from, int count) {
        const auto &r = lkrn_work_arrays::Reflection_Arrays;
        std::vector<Row> v;
        for (int n = from; n < from + count; ++n) {
            const std::size_t i = static_cast<std::size_t>(n);
            const auto u = Unpack_Hkl(r.IREFS(i, 0));
            // Constant wavelength: REFS(n, 4) holds sin^2(theta).
            const float lam = t::Lambda[0][static_cast<std::size_t>(u.component - 1)];
            const float d = lam / (2.0f * std::sqrt(r.REFS(i, 3, 0)));
            v.push_back({u.component, u.h, u.k, u.l, r.MLT(i, 0), r.REFS(i, 1, 0), d});
        }
        return v;
    }
    static int count(int ph = 1) { return refl::phase_in_pattern(ph, 1).NREF_PH; }
    static std::string stop_text(int ph = 1) {
        try {
            Generate_Reflections(1, Gen_Max_Refl, ph);
        } catch (const lkrn_runtime::Program_Stop &s) {
            return s.what();
        }
        return "";
    }
};

} // namespace

TEST(Packed_Hkl, CodesOfTheLowAndHighPhases) {
    EXPECT_EQ(lkrn_packed_hkl::Pack_Hkl(1, -2, 0, 1, 3), 427916928);
    EXPECT_EQ(lkrn_packed_hkl::Pack_Hkl(1, -2, 0, 1, 12), -562134656);
    const auto u = Unpack_Hkl(lkrn_packed_hkl::Pack_Hkl(1, -2, 3, 2, 9));
    EXPECT_EQ(std::make_tuple(u.h, u.k, u.l, u.component, u.phase),
              std::make_tuple(1, -2, 3, 2, 9));
    const auto w = Unpack_Hkl(lkrn_packed_hkl::Pack_Hkl(-128, 127, 0, 1, 16));
    EXPECT_EQ(std::make_tuple(w.h, w.k, w.l, w.component, w.phase),
              std::make_tuple(-128, 127, 0, 1, 16));
}

TEST_F(Generate_Test, SiliconListSortedByPositionWithItsWidths) {
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    Generate_Reflections(1, Gen_Max_Refl, 1);
    ASSERT_EQ(count(), 12);
    const auto out = generated_lines(lkrn_test::unit_contents(7));
    EXPECT_NE(
        std::find(out.begin(), out.end(), " => The number of reflections generated is:     12"),
        out.end());
    EXPECT_NE(std::find(out.begin(), out.end(),
                        " => The effective number of generated reflections is:     12"),
              out.end());
    const auto v = rows(0, 12);
    const std::vector<std::array<int, 4>> expected{
        {1, 1, 1, 8},  {2, 2, 0, 12}, {3, 1, 1, 24}, {2, 2, 2, 8},  {4, 0, 0, 6},  {3, 3, 1, 24},
        {4, 2, 2, 24}, {3, 3, 3, 8},  {5, 1, 1, 24}, {4, 4, 0, 12}, {5, 3, 1, 48}, {4, 4, 2, 24}};
    for (std::size_t i = 0; i < 12; ++i) {
        std::array<int, 3> hkl{std::abs(v[i].h), std::abs(v[i].k), std::abs(v[i].l)};
        std::sort(hkl.begin(), hkl.end(), std::greater<int>());
        EXPECT_EQ(hkl[0], expected[i][0]) << i;
        EXPECT_EQ(hkl[1], expected[i][1]) << i;
        EXPECT_EQ(hkl[2], expected[i][2]) << i;
        EXPECT_EQ(v[i].mult, expected[i][3]) << i;
        EXPECT_EQ(v[i].component, 1);
        if (i > 0) {
            EXPECT_LE(v[i - 1].position, v[i].position);
        }
    }
    EXPECT_NEAR(v[0].position, 28.4426f, 1e-4f);
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    EXPECT_FLOAT_EQ(r.HALFG(0, 0), 0.1f);
    EXPECT_FLOAT_EQ(r.REFS(0, 0, 0), 0.1f);
    EXPECT_FLOAT_EQ(r.GAM(0, 0), 1.0e-6f);
}

TEST_F(Generate_Test, NegativeGaussianSumGivesZeroWidthNotNaN) {
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    set_w(1, -0.01f);
    Generate_Reflections(1, Gen_Max_Refl, 1);
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    ASSERT_GT(count(), 0);
    EXPECT_EQ(r.HALFG(0, 0), 0.0f);
    EXPECT_EQ(r.REFS(0, 0, 0), 0.0f);
    EXPECT_EQ(r.GAM(0, 0), 1.0e-6f);
}

TEST_F(Generate_Test, SecondWavelengthStoresBothComponents) {
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    t::Lambda[0] = {1.5406f, 1.5444f};
    Generate_Reflections(1, Gen_Max_Refl, 1);
    const int n = count();
    int c1 = 0, c2 = 0;
    for (const Row &x : rows(0, n))
        (x.component == 1 ? c1 : c2) += 1;
    EXPECT_EQ(c1, 12);
    EXPECT_EQ(c2, n - 12);
    EXPECT_GT(c2, 0);
}

TEST_F(Generate_Test, UserDminCapsTheAngleAndPrintsIt) {
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    t::Lambda[0] = {1.54f, 0.0f};
    refl::phase_in_pattern(1, 1).Dmin_User = 1.5f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    const std::string out = lkrn_test::unit_contents(7);
    EXPECT_NE(out.find("                                         2Theta(max) =    61.7722 "
                       "degrees "),
              std::string::npos)
        << out;
    for (const Row &x : rows(0, count()))
        EXPECT_GE(x.d, 1.5f);
}

TEST_F(Generate_Test, LayeredPhaseKeepsMultiplesOfTheOrderOnTheStackingRow) {
    phase(1, "P 1", {3.0f, 3.0f, 4.0f});
    refl::phase_symmetry(1).Layer_Axis = 3;
    refl::phase_symmetry(1).Layer_Order = 3;
    t::Thmin[0] = 5.0f;
    t::Thmax[0] = 80.0f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    // The Lorentz factor of row n, from its stored sin^2(theta) and position.
    auto lorentz = [&](int n) {
        const std::size_t i = static_cast<std::size_t>(n);
        const float s2 = r.REFS(i, 3, 0);
        const float th = r.REFS(i, 1, 0) / 2.0f * 0.017453292f;
        float L = 0;
        lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor(
            1, 1, s2, std::sin(th), std::cos(th), r.REFS(i, 1, 0), L, 1);
        return L;
    };
    bool seen003 = false, seen101 = false;
    for (int n = 0; n < count(); ++n) {
        const auto u = Unpack_Hkl(r.IREFS(static_cast<std::size_t>(n), 0));
        const float f = r.REFS(static_cast<std::size_t>(n), 2, 0);
        if (u.h == 0 && u.k == 0) {
            EXPECT_EQ(std::abs(u.l) % 3, 0) << u.l;
            if (std::abs(u.l) == 3) {
                seen003 = true;
                EXPECT_NEAR(f, 3.0f * lorentz(n), 1e-5f * f);
            }
        }
        if (std::abs(u.h) == 1 && u.k == 0 && std::abs(u.l) == 1) {
            seen101 = true;
            EXPECT_NEAR(f, lorentz(n), 1e-5f * f);
        }
    }
    EXPECT_TRUE(seen003);
    EXPECT_TRUE(seen101);
}

TEST_F(Generate_Test, OnlySatellitesWithoutVectorsStoresNothing) {
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    refl::phase_in_pattern(1, 1).Irf = -1;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    EXPECT_EQ(count(), 0);
}

TEST_F(Generate_Test, PropagationVectorOriginSatelliteFirstThenWithoutRepeats) {
    phase(1, "P m m m", {4.0f, 5.0f, 6.0f});
    t::Phase_Header[0].Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    t::Kvec_Param_Table.value(1, 1, 2) = 0.0f;
    t::Kvec_Param_Table.value(1, 1, 3) = 0.0f;
    t::Thmin[0] = 5.0f;
    t::Thmax[0] = 40.0f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    const int n = count();
    ASSERT_GT(n, 3);
    // The stored vectors, read back from the codes and vector numbers.
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    std::vector<std::array<float, 3>> seen;
    for (int i = 0; i < n; ++i) {
        const auto u = Unpack_Hkl(r.IREFS(static_cast<std::size_t>(i), 0));
        const int j = r.IHKL(static_cast<std::size_t>(i), 0);
        std::array<float, 3> v{static_cast<float>(u.h) + (j == 1 ? 0.5f : 0.0f),
                               static_cast<float>(u.k), static_cast<float>(u.l)};
        for (const auto &w : seen) {
            const bool same = std::fabs(w[0] - v[0]) < 1e-4f && std::fabs(w[1] - v[1]) < 1e-4f &&
                              std::fabs(w[2] - v[2]) < 1e-4f;
            const bool opposite = std::fabs(w[0] + v[0]) < 1e-4f &&
                                  std::fabs(w[1] + v[1]) < 1e-4f && std::fabs(w[2] + v[2]) < 1e-4f;
            EXPECT_FALSE(same || opposite) << v[0] << " " << v[1] << " " << v[2];
        }
        seen.push_back(v);
    }
    // The satellite of the origin (0 0 0)+k has multiplicity 2 without the minus-k flag.
    bool origin = false;
    for (int i = 0; i < n; ++i) {
        const auto u = Unpack_Hkl(r.IREFS(static_cast<std::size_t>(i), 0));
        if (u.h == 0 && u.k == 0 && u.l == 0) {
            origin = true;
            EXPECT_EQ(r.IHKL(static_cast<std::size_t>(i), 0), 1);
            EXPECT_EQ(r.MLT(static_cast<std::size_t>(i), 0), 2);
        }
    }
    EXPECT_TRUE(origin);
    // k itself (d 8 A) is the lowest angle; h = (1 0 0) gives (1 0 0) and
    // (1.5 0 0), while -h + k = (-0.5 0 0) repeats k and is left out.
    const auto first = Unpack_Hkl(r.IREFS(0, 0));
    EXPECT_EQ(std::make_tuple(first.h, first.k, first.l, r.IHKL(0, 0)),
              std::make_tuple(0, 0, 0, 1));
    int with_100 = 0, minus_100_k = 0;
    for (int i = 0; i < n; ++i) {
        const auto u = Unpack_Hkl(r.IREFS(static_cast<std::size_t>(i), 0));
        if (u.k == 0 && u.l == 0 && u.h == 1)
            ++with_100;
        if (u.k == 0 && u.l == 0 && u.h == -1 && r.IHKL(static_cast<std::size_t>(i), 0) == 1)
            ++minus_100_k;
    }
    EXPECT_EQ(with_100, 2); // (1 0 0) and (1 0 0) + k
    EXPECT_EQ(minus_100_k, 0);
}

TEST_F(Generate_Test, FullListStopsWithTooManyReflections) {
    phase(1, "P 1", {20.0f, 20.0f, 20.0f});
    t::Phase_Header[0].Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    EXPECT_EQ(stop_text(), " Too many reflections ");
    const auto &m = lkrn_test::Captured_Messages;
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[m.size() - 2], " Too many reflections");
    EXPECT_NE(lkrn_test::unit_contents(7).find("    2000  Too many reflections"),
              std::string::npos);
}

TEST_F(Generate_Test, SizeQuadraticFormWidensTheLorentzianPart) {
    // Quadratic size form: SZ = 0.036475625 lambda S11 h^2 / (1/d^2); profile 7
    // with no Y, X or instrumental part gives HALFL = SZ / cos(theta). (111) first.
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    t::Phase_Header[0].Size_Model = 30;
    t::Phase_Param_Table.value(1, 51, 1) = 0.01f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    t::Phase_Header[0].Size_Model = 0;
    t::Phase_Param_Table.value(1, 51, 1) = 0.0f;
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    const double a = 5.4309, lam = 1.5406;
    const double theta = std::asin(lam * std::sqrt(3.0) / (2.0 * a));
    const double SZ = 0.036475625 * lam * 0.01 * a * a / 3.0;
    EXPECT_NEAR(r.HALFL(0, 0), SZ / std::cos(theta), 1e-6);
    EXPECT_GT(r.REFS(0, 0, 0), r.HALFG(0, 0));
}

TEST_F(Generate_Test, CubicHklShiftMovesThePosition) {
    // Cubic shift form: S = 2 tan(theta) / (1/d^2) 0.01 D (h^2 + k^2 + l^2), added
    // to 2theta. (111) with D = 1: 0.02 a^2 tan(theta) degrees.
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    t::Ishif[0] = 113;
    t::Phase_Param_Table.value(1, 64, 1) = 1.0f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    t::Ishif[0] = 0;
    t::Phase_Param_Table.value(1, 64, 1) = 0.0f;
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    const double a = 5.4309, lam = 1.5406;
    const double theta = std::asin(lam * std::sqrt(3.0) / (2.0 * a));
    const double two_theta = 2.0 * theta * 180.0 / 3.14159265358979;
    EXPECT_NEAR(r.REFS(0, 1, 0), two_theta + 0.02 * a * a * std::tan(theta), 2e-4);
    EXPECT_NEAR(two_theta, 28.4426, 1e-4); // the unshifted position of the list above
}

// A resolution file gives every generated reflection its instrumental widths.
TEST_F(Generate_Test, ResolutionValuesOfGeneratedReflections) {
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    t::Res[0] = 1;
    lkrn_resolution_tables::Reset_Resolution_Tables();
    lkrn_resolution_tables::W_inst[0] = {0.0025f, 0.0025f};
    lkrn_resolution_tables::Y_inst[0] = {0.01f, 0.01f};
    Generate_Reflections(1, Gen_Max_Refl, 1);
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    ASSERT_GT(refl::phase_in_pattern(1, 1).NREF_PH, 3);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(r.GGI(k, 0), 0.0025f);
        const double theta = 0.5 * r.REFS(k, 1, 0) * 3.14159265358979 / 180.0;
        EXPECT_NEAR(r.CCI(k, 0), 0.01 / std::cos(theta), 2e-6);
    }
    lkrn_resolution_tables::Reset_Resolution_Tables();
}

TEST_F(Generate_Test, ProfileMatchingPhaseNearestPointStaysInsideThePattern) {
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    t::Phase_Header[0].Jbt = 2;
    t::Phase_Header[0].Nat = 0;
    t::Phase_Param_Table.value(1, 1, 1) = 0.0f; // zero scale: no division by zero
    auto &p = lkrn_work_arrays::Point_Arrays;
    p.Y(0, 0) = 50.0f;
    p.Y(1, 0) = 80.0f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    ASSERT_GT(count(), 0);
    for (int n = 0; n < count(); ++n)
        EXPECT_EQ(r.FF(static_cast<std::size_t>(n), 0), 0.001f);
}

TEST_F(Generate_Test, PbSO4AndSiliconEqualTheCctbxSets) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/engine/powder_reflections_cctbx.txt");
    ASSERT_TRUE(in.good());
    std::string word, name;
    int n = 0;
    while (in >> word >> name >> n) {
        SCOPED_TRACE(name);
        using Key = std::tuple<int, int, int, int, int>;
        std::vector<std::pair<Key, double>> want;
        for (int i = 0; i < n; ++i) {
            int c, h, k, l, m;
            double d;
            in >> c >> h >> k >> l >> m >> d;
            want.push_back({Key{c, h, k, l, m}, d});
        }
        SetUp();
        const bool cubic = name == "si_fd3m";
        if (cubic) {
            phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
        } else {
            phase(1, "P n m a", {8.48f, 5.398f, 6.958f});
            t::Lambda[0] = {1.5406f, 1.5444f};
            t::Thmax[0] = 100.0f;
            lkrn_work_arrays::Point_Arrays.TXV(1, 0) = 100.0f;
        }
        Generate_Reflections(1, Gen_Max_Refl, 1);
        std::vector<std::pair<Key, double>> got;
        for (const Row &x : rows(0, count())) {
            std::array<int, 3> a{std::abs(x.h), std::abs(x.k), std::abs(x.l)};
            if (cubic)
                std::sort(a.begin(), a.end(), std::greater<int>());
            got.push_back({Key{x.component, a[0], a[1], a[2], x.mult}, x.d});
        }
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].first, want[i].first) << i;
            EXPECT_NEAR(got[i].second, want[i].second, 2e-5 * want[i].second) << i;
        }
    }
}

TEST_F(Generate_Test, TimeOfFlightAndEnergyDispersivePositions) {
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    // Time of flight: P = Dtt1 d, REFS(n, 4) = d, profile 7 leaves the
    // exponential constants at 0.
    t::Uni[0] = 1;
    t::Dtt1_Effective[0] = 7000.0f;
    t::Dtt2_Effective[0] = 0.0f;
    t::Thmin[0] = 3000.0f;
    t::Thmax[0] = 20000.0f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    ASSERT_GT(count(), 0);
    for (int n = 0; n < count(); ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        const float d = r.REFS(i, 3, 0);
        EXPECT_NEAR(r.REFS(i, 1, 0), 7000.0f * d, 1e-3f);
        EXPECT_GE(d, 3000.0f / 7000.0f - 0.15f);
        EXPECT_EQ(r.REFS(i, 4, 0), 0.0f);
        EXPECT_EQ(r.REFS(i, 5, 0), 0.0f);
        if (n > 0) {
            EXPECT_LE(r.REFS(i - 1, 1, 0), r.REFS(i, 1, 0));
        }
    }
    // (111) at d 3.1355 lies past 20 000 us: the largest d kept is that of (220).
    EXPECT_NEAR(r.REFS(static_cast<std::size_t>(count() - 1), 3, 0), 1.920113f, 1e-4f);

    // Energy dispersive: P = Dtt1 / d, intensity factor d^2.
    SetUp();
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    t::Uni[0] = 2;
    t::Dtt1_Effective[0] = 60.0f;
    t::Thmin[0] = 10.0f;
    t::Thmax[0] = 60.0f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    ASSERT_GT(count(), 0);
    for (int n = 0; n < count(); ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        const float d = r.REFS(i, 3, 0);
        EXPECT_NEAR(r.REFS(i, 1, 0), 60.0f / d, 1e-3f);
        EXPECT_NEAR(r.REFS(i, 2, 0), d * d, 1e-5f);
    }
}

TEST_F(Generate_Test, MagneticPhaseInP1IsGeneratedWithTheCentrosymmetricGroup) {
    phase(1, "P 1", {5.0f, 6.0f, 7.0f});
    t::Phase_Header[0].Isy = 1;
    t::Phase_Header[0].Jbt = 1;
    refl::phase_in_pattern(1, 1).Irf = 0;
    t::Thmax[0] = 40.0f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    EXPECT_EQ(refl::phase_symmetry(1).SpaceGroup_Symbol, "P -1                ");
    const auto out = generated_lines(lkrn_test::unit_contents(7));
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0], " => Laue symmetry -1 will be used to generate HKL for pattern#   1");
    EXPECT_NE(std::find(out.begin(), out.end(),
                        " => A new file with relevant HKLs for the present model will be written"),
              out.end());
    EXPECT_GT(count(), 0);
}

TEST_F(Generate_Test, MagneticOnlyPhaseUsesTheLatticeConditionsAlone) {
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    t::Phase_Header[0].Jbt = 10;
    refl::phase_symmetry(1).Magnetic_Only = true;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    const auto out = generated_lines(lkrn_test::unit_contents(7));
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], " => Laue symmetry m-3m will be used to generate HKL for pattern#   1");
    EXPECT_EQ(out[1], " => Only Lattice reflection conditions are considered (magnetic phase)");
    // F lattice conditions only: (2 0 0), absent in F d -3 m, is generated.
    bool seen200 = false;
    for (const Row &x : rows(0, count())) {
        std::array<int, 3> a{std::abs(x.h), std::abs(x.k), std::abs(x.l)};
        std::sort(a.begin(), a.end(), std::greater<int>());
        seen200 = seen200 || (a[0] == 2 && a[1] == 0 && a[2] == 0);
    }
    EXPECT_TRUE(seen200);
}

TEST(Satellite_Store, FindsWhatTheLinearScanFinds) {
    // Vectors on a coarse grid with offsets around the tolerance and the cell
    // width, so that candidates fall on both sides of every border.
    std::vector<lkrn_vec3::Vec3> stored;
    lkrn_generate_reflections::detail::Satellite_Store store;
    std::uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f; // [0, 1)
    };
    for (int i = 0; i < 400; ++i) {
        lkrn_vec3::Vec3 v{std::floor(next() * 6.0f - 3.0f) * 0.5f + next() * 0.003f,
                          std::floor(next() * 6.0f - 3.0f) * 0.5f + next() * 0.003f,
                          std::floor(next() * 6.0f - 3.0f) * 0.5f - next() * 0.003f};
        stored.push_back(v);
        store.add(v);
    }
    ASSERT_EQ(store.size(), stored.size());
    for (float tol : {1e-4f, 1e-5f}) {
        int found = 0;
        for (int i = 0; i < 20000; ++i) {
            const lkrn_vec3::Vec3 &base = stored[static_cast<std::size_t>(i) % stored.size()];
            const lkrn_vec3::Vec3 v{base[0] + (next() - 0.5f) * 4.0f * tol,
                                    base[1] + (next() - 0.5f) * 4.0f * tol,
                                    base[2] + (next() - 0.5f) * 4.0f * tol};
            bool linear = false;
            for (const auto &u : stored)
                linear = linear || (std::fabs(u[0] - v[0]) <= tol &&
                                    std::fabs(u[1] - v[1]) <= tol && std::fabs(u[2] - v[2]) <= tol);
            ASSERT_EQ(store.contains(v, tol), linear) << i;
            found += linear ? 1 : 0;
        }
        EXPECT_GT(found, 1000); // both outcomes are exercised
        EXPECT_LT(found, 19000);
    }
}

TEST_F(Generate_Test, CubicQuarticStrainWidensTheGaussianPart) {
    // Str 1 with the cubic m-3m model: DST = 1.8203743E-4 (S400 (h^4 + k^4 + l^4)
    // + S220 (h^2k^2 + h^2l^2 + k^2l^2)) / (1/d^2)^2; (111) with S400 = 1 alone.
    phase(1, "F d -3 m", {5.4309f, 5.4309f, 5.4309f});
    t::Phase_Header[0].Str = 1;
    t::Phase_Header[0].Strain_Model = 13;
    t::Phase_Param_Table.value(1, 18, 1) = 1.0f;
    Generate_Reflections(1, Gen_Max_Refl, 1);
    t::Phase_Header[0].Str = 0;
    t::Phase_Header[0].Strain_Model = 0;
    t::Phase_Param_Table.value(1, 18, 1) = 0.0f;
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    const float a2 = 5.4309f * 5.4309f;
    const float SQ = 3.0f / a2;
    const float DST = 1.8203743E-4f * 3.0f / (SQ * SQ);
    const float th = r.REFS(0, 1, 0) / 2.0f * 0.017453292f;
    const float t2 = std::tan(th) * std::tan(th);
    EXPECT_NEAR(r.HALFG(0, 0), std::sqrt(0.01f + DST * t2), 1e-5f);
}

TEST_F(Generate_Test, StoredIndicesStayInsideTheirBytes) {
    // A long a axis reaches |h| = 128: -h of a satellite pass would run into the
    // k byte of the code. Every stored code must decode to its own vector.
    lkrn_test::start_small_run(20000, 200, 1);
    phase(1, "P 1", {100.0f, 1.5f, 1.5f});
    t::Phase_Header[0].Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    t::Kvec_Param_Table.value(1, 1, 2) = 0.0f;
    t::Kvec_Param_Table.value(1, 1, 3) = 0.0f;
    t::Lambda[0] = {0.5f, 0.0f};
    t::Thmin[0] = 36.0f;
    t::Thmax[0] = 40.0f;
    Generate_Reflections(1, 20000, 1);
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    const auto &cell = refl::phase_symmetry(1).Cell;
    int high = 0;
    ASSERT_GT(count(), 0);
    for (int n = 0; n < count(); ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        const auto u = Unpack_Hkl(r.IREFS(i, 0));
        ASSERT_EQ(u.phase, 1);
        const float kx = r.IHKL(i, 0) == 1 ? 0.5f : 0.0f;
        const lkrn_vec3::Vec3 v{static_cast<float>(u.h) + kx, static_cast<float>(u.k),
                                static_cast<float>(u.l)};
        const float s = lkrn_reflections_utilities::hs_r(v, cell);
        EXPECT_NEAR(r.REFS(i, 3, 0), s * s * 0.25f, 2e-5f) << n; // sin^2 = s^2 lambda^2
        high = std::max(high, std::abs(u.h));
    }
    EXPECT_GE(high, 120); // the range reaches the edge of the byte
}
