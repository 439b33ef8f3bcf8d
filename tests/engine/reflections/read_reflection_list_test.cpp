/*
 * Runs Read_Reflection_List on short hand-written lists and on a stored silicon list, and checks
 * what it leaves in Reflection_Arrays, in NREF_PH, in the phase header and on unit 7. A test sets
 * up a phase, writes a list, names it for that phase and calls the reader, through stop_text where
 * a stop is expected. The expected values come from the reflection generator, from formulas in the
 * test, or from the routine the cycle uses. Tests that read more than once put NREF_PH back to 0
 * in between, so the count they check belongs to the last read.
 */
#include "engine/reflections/read_reflection_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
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
#include "engine/profiles/tof_peaks.h"
#include "engine/reflections/generate_reflections.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
using lkrn_packed_hkl::Unpack_Hkl;
using lkrn_read_reflection_list::Read_Reflection_List;
// Capacity given to both the run and the reader. FullListStopsWithTooManyReflections writes this
// many records and expects the literal 400 in the listing, so the two must change together.
constexpr int List_Max_Refl = 400;

std::vector<std::string> listed_lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}
bool has_line(const std::string &text, const std::string &line) {
    const auto v = listed_lines(text);
    return std::find(v.begin(), v.end(), line) != v.end();
}

// The intensity factor of a reflection of phase 1 at sin^2(theta) s2.
void lorentz_factor(float s2, float &L) {
    // s2 must lie in 0..1, or one of the roots is not a number. For s2 = 0.25, st is 0.5 and tt is
    // 60 degrees.
    const float st = std::sqrt(s2), ct = std::sqrt(1.0f - s2);
    const float tt = 2.0f * std::asin(st) * 180.0f / 3.14159265f;
    lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor(1, 1, s2, st, ct, tt, L, 1);
}

std::string si_file() {
    return std::string(LATKERN_TEST_DATA) + "/engine/reflection_list_si.hkl";
}

// The tables are globals that outlive a test, so SetUp writes known values over them before the
// body runs. The defaults are one phase, one wavelength and a window of 10 to 120 degrees.
class Read_List_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(List_Max_Refl, 200, 1);
        std::fill(t::Pattern_Globals.values.begin(), t::Pattern_Globals.values.end(), 0.0f);
        std::fill(t::Phase_Param_Table.values.begin(),
                  t::Phase_Param_Table.values.begin() + 10 * t::Phase_Slots, 0.0f);
        for (auto *a :
             {&t::Uni, &t::Nex, &t::Res, &t::Job, &t::Ilo, &t::Cor, &t::Ins, &t::MORE, &t::Iabscor})
            a->fill(0);
        t::Constant_Step.fill(1);
        t::COS2T_SHIFT.fill(false);
        t::Phase_Header.fill({});
        t::Nph = 1;
        t::Thmin[0] = 10.0f;
        t::Thmax[0] = 120.0f;
        t::Step[0] = 0.02f;
        t::Wdt[0] = 10.0f;
        // A second wavelength of 0 goes with one entry per reflection, all of component 1;
        // EntriesByPhaseComponentAndKind sets 1.5444 here to get component 2.
        t::Lambda[0] = {1.5406f, 0.0f};
        t::Lambda_Weight[0] = {1.0f, 0.5f};
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 2;
        auto &p = lkrn_work_arrays::Point_Arrays;
        p.TXV(0, 0) = 10.0f;
        p.TXV(1, 0) = 120.0f;
        dir = std::filesystem::temp_directory_path() /
              (std::string("latkern_refl_list_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        lkrn_test::end_small_run();
        std::filesystem::remove_all(dir);
    }

    // Gives phase ph the space group and cell of silicon. ph counts from 1, while Phase_Header is
    // indexed from 0. The peak-shape terms go to pattern 1 whatever ph is.
    static void silicon(int ph) {
        auto &s = refl::phase_symmetry(ph);
        s.SpaceGroup_Symbol = "F d -3 m";
        lkrn_crystallographic_symmetry::Set_SpaceGroup("F d -3 m", s.SpG);
        lkrn_crystal_metrics::set_crystal_cell({5.4309f, 5.4309f, 5.4309f}, {90, 90, 90}, s.Cell);
        t::Phase_Header[static_cast<std::size_t>(ph - 1)].Nat = 1;
        auto &pp = refl::phase_in_pattern(ph, 1);
        pp.Npr = 7;
        pp.Irf = 1;
        t::Phase_Param_Table.value(ph, 5, 1) = 0.01f;
        refl::Pattern_Working[0].UVW = {{{0.002f, -0.003f, 0.01f}, {0.002f, -0.003f, 0.01f}}};
        refl::Pattern_Working[0].Xp = 0.02f;
        refl::Pattern_Working[0].Yp = 0.03f;
    }
    // The unnamed stream is closed at the end of its statement, so the text is written out before
    // the path is returned. Writing a name again replaces the earlier list.
    std::string write(const std::string &name, const std::string &text) const {
        const auto path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    static void use_file(int ph, const std::string &path) {
        refl::Refl_File_Name[static_cast<std::size_t>(ph - 1)][0] = path;
    }
    // Returns the text of the Program_Stop, or an empty string when the reader returns normally,
    // so one comparison covers both outcomes. Another type of exception passes through and fails
    // the test.
    static std::string stop_text(int ph = 1) {
        try {
            Read_Reflection_List(1, List_Max_Refl, ph);
        } catch (const lkrn_runtime::Program_Stop &s) {
            return s.what();
        }
        return "";
    }
    std::filesystem::path dir;
};

// A reflection reduced so that equivalent index choices compare equal in a cubic phase: -3 1 1 and
// 1 1 -3 both become 1 1 3. The list and the generator may pick different members of one family.
struct Entry {
    std::array<int, 3> hkl; // absolute values, sorted
    int mult;
};

Entry entry(int n) {
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    const auto u = Unpack_Hkl(r.IREFS(static_cast<std::size_t>(n), 0));
    std::array<int, 3> h{std::abs(u.h), std::abs(u.k), std::abs(u.l)};
    std::sort(h.begin(), h.end());
    return {h, r.MLT(static_cast<std::size_t>(n), 0)};
}

} // namespace

// The same reflections read from the cctbx list and generated: every stored
// quantity of the cycle's first ordering agrees.
TEST_F(Read_List_Test, SiliconListStoresWhatTheGeneratorStores) {
    silicon(1);
    t::Phase_Param_Table.value(1, 33, 1) = 0.4f; // strain mixing
    lkrn_generate_reflections::Generate_Reflections(1, List_Max_Refl, 1);
    ASSERT_EQ(refl::phase_in_pattern(1, 1).NREF_PH, 12);
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    struct Row {
        Entry e;
        std::array<float, 8> v;
    };
    auto rows = [&] {
        std::vector<Row> v;
        for (int n = 0; n < 12; ++n) {
            const std::size_t i = static_cast<std::size_t>(n);
            v.push_back({entry(n),
                         {r.REFS(i, 0, 0), r.REFS(i, 1, 0), r.REFS(i, 2, 0), r.REFS(i, 3, 0),
                          r.HALFG(i, 0), r.HALFL(i, 0), r.GAM(i, 0), r.CORR(i, 0)}});
        }
        return v;
    };
    const auto generated = rows();
    // Without this the generated values would still be in the arrays and could pass for values the
    // reader stored.
    lkrn_test::clear_all_arrays();
    refl::phase_in_pattern(1, 1).NREF_PH = 0;
    lkrn_runtime::close_unit(7);
    lkrn_runtime::open_text_unit(7);
    use_file(1, si_file());
    Read_Reflection_List(1, List_Max_Refl, 1);
    ASSERT_EQ(refl::phase_in_pattern(1, 1).NREF_PH, 12);
    const auto read = rows();
    // Indices are compared as sorted lists, apart from the values at each position: 333 and 511
    // both have h^2 + k^2 + l^2 = 27 and so the same d, and either may come first.
    std::vector<std::pair<std::array<int, 3>, int>> a, b;
    for (int n = 0; n < 12; ++n) {
        for (std::size_t k = 0; k < 8; ++k)
            // The two index choices of a reflection round s differently.
            EXPECT_NEAR(read[static_cast<std::size_t>(n)].v[k],
                        generated[static_cast<std::size_t>(n)].v[k],
                        1e-6f * std::fabs(generated[static_cast<std::size_t>(n)].v[k]))
                << n << " " << k;
        EXPECT_EQ(Unpack_Hkl(r.IREFS(static_cast<std::size_t>(n), 0)).component, 1);
        EXPECT_EQ(Unpack_Hkl(r.IREFS(static_cast<std::size_t>(n), 0)).phase, 1);
        a.emplace_back(read[static_cast<std::size_t>(n)].e.hkl,
                       read[static_cast<std::size_t>(n)].e.mult);
        b.emplace_back(generated[static_cast<std::size_t>(n)].e.hkl,
                       generated[static_cast<std::size_t>(n)].e.mult);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // The Lorentzian width carries X tan(theta): 111 at 28.4426 degrees.
    const float tth = std::tan(28.4426f / 2.0f * 3.14159265f / 180.0f);
    // The second term is Y / cos(theta), with cos(theta) recovered from its tangent: 0.02 * 0.2534
    // + 0.03 * 1.0316 is about 0.0360.
    EXPECT_NEAR(r.HALFL(0, 0), 0.02f * tth + 0.03f / std::cos(std::atan(tth)), 1e-5f);
    const std::string out = lkrn_test::unit_contents(7);
    EXPECT_TRUE(has_line(out, " => The Number of Reflections read for phase     1 and pattern#   1 "
                              "is:  12"))
        << out;
    EXPECT_TRUE(has_line(out, " => Reflections file name: " + si_file()));
    EXPECT_TRUE(has_line(out, " => Given Laue symmetry m-3m  Indices are read from file")) << out;
    // Line 2 starts with "!", so line 3 is the header and gives ATZ.
    EXPECT_FLOAT_EQ(t::Phase_Header[0].ATZ, 224.686f);
}

TEST_F(Read_List_Test, HeaderAndPropagationVectors) {
    silicon(1);
    t::Phase_Header[0].Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    t::Kvec_Param_Table.value(1, 1, 2) = 0.0f;
    t::Kvec_Param_Table.value(1, 1, 3) = 0.0f;
    const std::string head = "title\nheader line ATZ: 12.5\n";
    struct Case {
        std::string vectors;
        std::string stop;
        bool warned;
        int count;
    };
    // The first file announces two vectors where the run has one, which stops the reader. The
    // third carries number 7 and a second component of 0.1 against 0, which draws a warning, yet
    // both records are read.
    const std::vector<Case> cases{
        {"                              "
         " 2\n",
         " Wrong number of k-vectors!! ", false, 0},
        {"                               "
         " 1\n  1 0.5 0.0 0.0\n",
         "", false, 2},
        {"                               "
         " 1\n  7 0.5 0.1 0.0\n",
         "", true, 2},
    };
    for (const auto &c : cases) {
        lkrn_test::Captured_Messages.clear();
        refl::phase_in_pattern(1, 1).NREF_PH = 0;
        // After a vector section a record has a fourth number before the multiplicity, here 0 and
        // 1. Read as h k l multiplicity, the first record would have multiplicity 0, which the
        // reader refuses.
        use_file(1, write("k.hkl", head + c.vectors + "  1 1 1 0  8\n  1 1 1 1  8\n"));
        EXPECT_EQ(stop_text(), c.stop) << c.vectors;
        const auto &m = lkrn_test::Captured_Messages;
        if (!c.stop.empty()) {
            ASSERT_GE(m.size(), 2u);
            EXPECT_EQ(m[m.size() - 2],
                      " => Header: " + lkrn_text::fit("header line ATZ: 12.5", 132));
        } else {
            EXPECT_EQ(refl::phase_in_pattern(1, 1).NREF_PH, c.count);
            const bool warned =
                std::find(m.begin(), m.end(),
                          " Warning! difference between read and supplied K-vectors:") != m.end();
            EXPECT_EQ(warned, c.warned);
        }
        // Also holds for the case that stops, so ATZ is taken from the header before the vector
        // count is refused.
        EXPECT_FLOAT_EQ(t::Phase_Header[0].ATZ, 12.5f);
    }
}

// Covers a phase number above 8 and a second wavelength. With a = 5.4309, d is 3.136 for 111,
// 0.960 for 440 and 0.627 for 555, so a Dmin_User of 0.9 lets the first two through.
TEST_F(Read_List_Test, EntriesByPhaseComponentAndKind) {
    // 111 at 28.44 and 28.51 degrees: both inside; 440 at 106.71 and 107.10:
    // only the first below the window's end near 107; 555 below dmin.
    silicon(9);
    t::Nph = 9;
    t::Lambda[0] = {1.5406f, 1.5444f};
    t::Thmax[0] = 106.0f;
    refl::phase_in_pattern(9, 1).Dmin_User = 0.9f;
    use_file(9, write("p9.hkl", "title\nheader\n 1 1 1 8\n 4 4 0 12\n 5 5 5 8\n"));
    Read_Reflection_List(1, List_Max_Refl, 9);
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    ASSERT_EQ(refl::phase_in_pattern(9, 1).NREF_PH, 3);
    std::vector<std::tuple<int, int, int, int>> got;
    for (std::size_t n = 0; n < 3; ++n) {
        // For phase 9 the packed value is negative, and its negated form carries 9 - 8 = 1 from
        // bit 27 up. The sign is removed before the shift, so the shifted number is positive.
        EXPECT_LT(r.IREFS(n, 0), 0);
        const auto u = Unpack_Hkl(r.IREFS(n, 0));
        EXPECT_EQ(u.phase, 9);
        EXPECT_EQ((-r.IREFS(n, 0)) >> 27, 1); // phase field 9 - 8
        got.emplace_back(u.h, u.k, u.l, u.component);
    }
    // 440 of the second wavelength lies beyond the window: one entry only.
    const std::vector<std::tuple<int, int, int, int>> want{
        {1, 1, 1, 1}, {1, 1, 1, 2}, {4, 4, 0, 1}};
    EXPECT_EQ(got, want);
    const std::string out = lkrn_test::unit_contents(7);
    EXPECT_TRUE(has_line(out, " => Reading of reflections limited by user to d >       0.900000 "
                              "Angtroms"))
        << out;
}

TEST_F(Read_List_Test, StructureFactorsAndStartingIntensities) {
    silicon(1);
    struct Case {
        int irf, jbt;
        std::string records;
        float refs3, ff, asfa, bsfa;
    };
    // Irf 2 scales the intensity factor by F; Irf 3 keeps A and B; a
    // profile-matching phase starts from the net counts at the nearest point.
    auto &p = lkrn_work_arrays::Point_Arrays;
    lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 2;
    // Net counts are 50 - 10 = 40 at 10 degrees and 200 - 20 = 180 at 120 degrees. 111 at 28.44 is
    // nearer to the first point, and the two nets differ enough to show which one was taken.
    p.Y(0, 0) = 50.0f;
    p.Y(1, 0) = 200.0f;
    p.BK(0, 0) = 10.0f;
    p.BK(1, 0) = 20.0f;
    t::Constant_Step[0] = 0;
    // The sign of Irf must not change what is stored: both signs read the same record form and
    // meet the same expectations.
    for (int irf : {2, -2, 3, -3}) {
        refl::phase_in_pattern(1, 1).Irf = irf;
        refl::phase_in_pattern(1, 1).NREF_PH = 0;
        use_file(1, write("f.hkl", std::abs(irf) == 2 ? "t\nh\n 1 1 1 8 3.5\n"
                                                      : "t\nh\n 1 1 1 8 3.5 -1.25\n"));
        Read_Reflection_List(1, List_Max_Refl, 1);
        ASSERT_EQ(refl::phase_in_pattern(1, 1).NREF_PH, 1) << irf;
        const auto &r = lkrn_work_arrays::Reflection_Arrays;
        float L = 0;
        const float s2 = std::pow(std::sin(28.4426f / 2 * 3.14159265f / 180), 2);
        lorentz_factor(s2, L);
        // With 2 the value multiplies the intensity factor, so dividing by the bare factor L
        // returns 3.5. With 3 the factor stays at L and the two values go to ASFA and BSFA.
        if (std::abs(irf) == 2) {
            EXPECT_NEAR(r.REFS(0, 2, 0) / L, 3.5f, 1e-4f) << irf;
        } else {
            EXPECT_FLOAT_EQ(r.ASFA(0, 0), 3.5f);
            EXPECT_FLOAT_EQ(r.BSFA(0, 0), -1.25f);
            EXPECT_NEAR(r.REFS(0, 2, 0), L, 1e-4f * L);
        }
    }
    // Profile matching with Irf 1: the first point is nearest (net 40), H of
    // the reflection, no density below 1, multiplicity 8, scale 2.
    t::Phase_Header[0].Jbt = 2;
    t::Phase_Param_Table.value(1, 1, 1) = 2.0f;
    refl::phase_in_pattern(1, 1).Irf = 1;
    refl::phase_in_pattern(1, 1).NREF_PH = 0;
    use_file(1, write("pm.hkl", "t\nh\n 1 1 1 8\n"));
    Read_Reflection_List(1, List_Max_Refl, 1);
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    ASSERT_EQ(refl::phase_in_pattern(1, 1).NREF_PH, 1);
    // Net counts times H over multiplicity, intensity factor and scale: 40 / (8 * 2) = 2.5, so FF
    // is 2.5 * REFS(0, 0, 0) / REFS(0, 2, 0).
    EXPECT_NEAR(r.FF(0, 0), 40.0f * r.REFS(0, 0, 0) / (8.0f * r.REFS(0, 2, 0) * 2.0f),
                1e-5f * r.FF(0, 0));
}

TEST_F(Read_List_Test, FailuresStopNamingTheFileAndLine) {
    silicon(1);
    struct Case {
        std::string text;
        std::string stop_prefix;
    };
    const std::string f = (dir / "bad.hkl").string();
    const std::vector<Case> cases{
        {"t\nh\n 1 1 1 8\n 2 2 x 12\n",
         " => Unreadable reflection record in the reflection file " + f + " at line 4"},
        {"t\nh\n 1 1\n",
         " => Unreadable reflection record in the reflection file " + f + " at line 3"},
        {"t\n", " => Missing header in the reflection file " + f + " at line 2"},
        {"t\nh\n 1 1 200 8\n",
         " => Index outside -128..127 in the reflection file " + f + " at line 3"},
        {"t\nh\n 1 1 1 8\n 2 2 0 0\n",
         " => Multiplicity that is not positive in the reflection file " + f + " at line 4"},
        {"t\nh\n 1 1 1 -8\n",
         " => Multiplicity that is not positive in the reflection file " + f + " at line 3"},
    };
    for (const auto &c : cases) {
        refl::phase_in_pattern(1, 1).NREF_PH = 0;
        use_file(1, write("bad.hkl", c.text));
        EXPECT_EQ(stop_text(), c.stop_prefix) << c.text;
    }
    use_file(1, (dir / "absent.hkl").string());
    EXPECT_EQ(stop_text(), " => Error opening the file " + (dir / "absent.hkl").string());
}

// With one wavelength each record makes one entry. Exactly List_Max_Refl records already trigger
// the stop, so a list has to stay below the capacity to be accepted.
TEST_F(Read_List_Test, FullListStopsWithTooManyReflections) {
    silicon(1);
    std::string text = "t\nh\n";
    for (int i = 0; i < List_Max_Refl; ++i)
        text += " 1 1 1 8\n";
    use_file(1, write("many.hkl", text));
    EXPECT_EQ(stop_text(), " Too many reflections ");
    EXPECT_TRUE(has_line(lkrn_test::unit_contents(7), "  400  Too many reflections"));
    const auto &m = lkrn_test::Captured_Messages;
    EXPECT_NE(std::find(m.begin(), m.end(), " For pattern number: "), m.end());
}

// An order of 0 has to leave the intensity factor at its plain value. 004 has d = 5.4309 / 4 =
// 1.3577, so sin(theta) = 1.5406 / 2.7155 = 0.5673 and s2 is about 0.322.
TEST_F(Read_List_Test, LayerOrderBelowOneIsOne) {
    silicon(1);
    auto &s = refl::phase_symmetry(1);
    s.Layer_Axis = 3;
    s.Layer_Order = 0;
    use_file(1, write("l.hkl", "t\nh\n 0 0 4 6\n"));
    Read_Reflection_List(1, List_Max_Refl, 1);
    ASSERT_EQ(refl::phase_in_pattern(1, 1).NREF_PH, 1);
    float L = 0;
    const float s2 = std::pow(1.5406f / (2.0f * 5.4309f / 4.0f), 2);
    lorentz_factor(s2, L);
    EXPECT_NEAR(lkrn_work_arrays::Reflection_Arrays.REFS(0, 2, 0), L, 1e-5f * L);
}

// A time-of-flight list of code 9 with the instrument terms of a resolution
// file: the widths, alpha and beta the reader stores are those the cycle's
// reflection routine then computes for the same reflections.
TEST_F(Read_List_Test, TimeOfFlightListStoresWhatTheCycleComputes) {
    auto &s = refl::phase_symmetry(1);
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P m -3 m", s.SpG);
    lkrn_crystal_metrics::set_crystal_cell({4, 4, 4}, {90, 90, 90}, s.Cell);
    t::Phase_Header[0].Jbt = 2;
    t::Phase_Pattern[0][0].Contr = 1;
    t::Phase_Pattern[0][0].Npr = 9;
    t::Npr[0] = 9;
    refl::phase_in_pattern(1, 1).Npr = 9;
    refl::phase_in_pattern(1, 1).Irf = 1;
    t::Uni[0] = 1;
    t::Thmin[0] = 20000.0f;
    t::Thmax[0] = 60000.0f;
    t::Step[0] = 200.0f;
    auto &p = lkrn_work_arrays::Point_Arrays;
    p.TXV(0, 0) = 20000.0f;
    p.TXV(1, 0) = 60000.0f;
    auto &ip = lkrn_resolution_tables::Irf_Parameters[0];
    ip = {};
    ip.Zero_i = -8.51764f;
    ip.Sig2_i = 281.38552f;
    ip.Sig1_i = -167.42185f;
    ip.Sig0_i = 56.03190f;
    ip.Beta0_i = 0.11160f;
    ip.Alpha1_i = 0.13250f;
    ip.Beta1_i = 0.0027273f;
    t::Dtt1_Effective[0] = 22600.24792f;
    t::Dtt2_Effective[0] = -0.90092f;
    t::Pattern_Globals.value(1, 9) = 2.0f * std::sin(45.0f * 0.017453292f);
    auto slot = [](int sl) -> float & { return t::Phase_Param_Table.value(1, sl, 1); };
    slot(1) = 0.5f;
    for (int sl : {6, 7, 8})
        slot(sl) = 0.0625f; // the cycle's metric of a = 4
    slot(3) = 12.0f;
    slot(5) = 3.0f;
    slot(33) = 0.3f;
    slot(46) = 1.5f;
    slot(47) = 2.0f;
    slot(48) = 0.7f;
    slot(14) = 0.01f;
    slot(35) = 0.002f;
    // Dtt1 * d puts 200 (d = 2) near 45200, 211 (d = 1.633) near 36906 and 110 (d = 2.828) near
    // 63923, past the limit of 60000. The Zero and Dtt2 terms are too small to change that.
    use_file(1, write("tof.hkl", "t\nh\n 2 0 0 6\n 2 1 1 24\n 1 1 0 12\n"));
    Read_Reflection_List(1, List_Max_Refl, 1);
    ASSERT_EQ(refl::phase_in_pattern(1, 1).NREF_PH, 2); // (1 1 0) lies beyond Thmax
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    for (std::size_t n = 0; n < 2; ++n) {
        // Copied by value before Calc_Peaks_TOF runs, because it writes to the same cells;
        // references would compare the cycle's results with themselves.
        const std::array<float, 6> read{r.REFS(n, 0, 0), r.REFS(n, 4, 0), r.REFS(n, 5, 0),
                                        r.HALFG(n, 0),   r.HALFL(n, 0),   r.GAM(n, 0)};
        int gf = 0, lf = 0;
        lkrn_tof_peaks::Calc_Peaks_TOF(static_cast<int>(n) + 1, 1, gf, lf);
        const std::array<float, 6> cycle{r.REFS(n, 0, 0), r.REFS(n, 4, 0), r.REFS(n, 5, 0),
                                         r.HALFG(n, 0),   r.HALFL(n, 0),   r.GAM(n, 0)};
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(read[k], cycle[k], 1e-5f * std::fabs(cycle[k])) << n << " " << k;
        // Two zeros would pass the relative comparison above, so two of the values are also
        // required to be positive.
        EXPECT_GT(read[1], 0.0f);
        EXPECT_GT(read[3], 0.0f);
    }
    // SetUp and TearDown do not name these tables, so the values are cleared here before another
    // test runs.
    ip = {};
    t::Dtt1_Effective[0] = t::Dtt2_Effective[0] = 0.0f;
    t::Npr[0] = 0;
    t::Phase_Pattern[0][0] = {};
}
