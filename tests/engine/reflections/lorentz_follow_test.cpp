// The reflections' intensity factor follows the refined cell: after the cell
// changes, the constant-wavelength peak routines leave in REFS column 3 what
// the reflection list would hold had it been generated at the new cell.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/asym_profiles.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/pv_profiles.h"
#include "engine/reflections/generate_reflections.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/reflection_run.h"
#include "tests/engine/support/tabulated_f2.h"

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
using lkrn_generate_reflections::Generate_Reflections;
constexpr int Follow_Max_Refl = 2000;
constexpr float A0 = 5.4309f, A1 = 5.4309f * 1.01f; // starting and refined cell

using Peaks = void (*)(int, int, int &, int &);

struct Family {
    const char *name;
    int npr;
    Peaks peaks;
    friend void PrintTo(const Family &f, std::ostream *os) { *os << f.name; }
};

class Lorentz_Follow : public testing::TestWithParam<Family> {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(Follow_Max_Refl, 200, 1);
        lkrn_test::install_tabulated_f2(); // the factor, not F^2, is under test
        for (auto *a :
             {&t::Uni, &t::Nex, &t::Res, &t::Job, &t::Ilo, &t::Cor, &t::Ins, &t::MORE, &t::Iabscor})
            a->fill(0);
        t::Constant_Step.fill(1);
        t::Phase_Header.fill({});
        t::Phase_Header[0].Nat = 1;
        t::Nph = 1;
        t::Thmin[0] = 10.0f;
        t::Thmax[0] = 150.0f;
        t::Step[0] = 0.02f;
        t::Wdt[0] = 10.0f;
        t::Lambda[0] = {1.5406f, 1.5444f};
        t::Lambda_Weight[0] = {1.0f, 0.5f};
        t::Cthm[0] = 0.8f; // X-ray monochromator: the polarisation term counts
        t::AsyLim[0] = 0.0f;
        auto &p = lkrn_work_arrays::Point_Arrays;
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 2;
        p.TXV(0, 0) = 10.0f;
        p.TXV(1, 0) = 150.0f;
        refl::phase_symmetry(1).SpaceGroup_Symbol = "F d -3 m";
        lkrn_crystallographic_symmetry::Set_SpaceGroup("F d -3 m", refl::phase_symmetry(1).SpG);
        t::Phase_Pattern[0][0].Contr = 1;
        t::Phase_Pattern[0][0].Npr = GetParam().npr;
        refl::phase_in_pattern(1, 1).Npr = GetParam().npr;
        t::Phase_Param_Table.value(1, 5, 1) = 0.01f;
        refl::Pattern_Working[0].UVW = {{{0, 0, 0.01f}, {0, 0, 0.01f}}};
    }
    void TearDown() override {
        lkrn_test::remove_tabulated_f2();
        lkrn_test::end_small_run();
    }

    // Generates the list at cell a; the factors by packed code.
    static std::map<int, float> generate(float a) {
        lkrn_crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90},
                                               refl::phase_symmetry(1).Cell);
        Generate_Reflections(1, Follow_Max_Refl, 1);
        std::map<int, float> f;
        const auto &r = lkrn_work_arrays::Reflection_Arrays;
        for (int n = 0; n < refl::phase_in_pattern(1, 1).NREF_PH; ++n)
            f[r.IREFS(static_cast<std::size_t>(n), 0)] = r.REFS(static_cast<std::size_t>(n), 2, 0);
        return f;
    }

    // Every reflection's factor against the one listed for its packed code.
    static void expect_factors(const std::map<int, float> &listed, const std::string &when) {
        const auto &r = lkrn_work_arrays::Reflection_Arrays;
        int compared = 0;
        for (int k = 0; k < refl::phase_in_pattern(1, 1).NREF_PH; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            const auto it = listed.find(r.IREFS(kk, 0));
            if (it == listed.end())
                continue;
            ++compared;
            EXPECT_NEAR(r.REFS(kk, 2, 0), it->second, 2e-5f * it->second)
                << GetParam().name << when << ", reflection " << k + 1 << " at "
                << r.REFS(kk, 1, 0);
        }
        EXPECT_GT(compared, 20);
    }
};

} // namespace

TEST_P(Lorentz_Follow, FactorAfterACellChangeIsTheGeneratorsAtTheNewCell) {
    const std::map<int, float> at_new = generate(A1);
    generate(A0);
    const int n = refl::phase_in_pattern(1, 1).NREF_PH;
    ASSERT_GT(n, 20);
    // The cycle's metric: the refined cell, 1 % larger.
    for (int s : {6, 7, 8})
        t::Phase_Param_Table.value(1, s, 1) = 1.0f / (A1 * A1);
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    int ng = 0, nl = 0;
    // Twice: a second pass at the same cell changes nothing.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 1; k <= n; ++k)
            GetParam().peaks(k, 1, ng, nl);
    expect_factors(at_new, "");

    // By hand, Si 111 of K-alpha 1 at a = 5.4309 x 1.01: sin(theta) =
    // 1.5406 sqrt(3) / (2 a), L = (1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta).
    const float s = 1.5406f * std::sqrt(3.0f) / (2.0f * A1), c = std::sqrt(1.0f - s * s);
    const float c2 = 1.0f - 2.0f * s * s;
    const float hand = (1.0f + 0.8f * c2 * c2) / (2.0f * s * s * c);
    bool seen = false;
    for (int k = 0; k < n; ++k) {
        const auto u = lkrn_packed_hkl::Unpack_Hkl(r.IREFS(static_cast<std::size_t>(k), 0));
        if (u.component == 1 && std::abs(u.h) == 1 && std::abs(u.k) == 1 && std::abs(u.l) == 1) {
            seen = true;
            EXPECT_NEAR(r.REFS(static_cast<std::size_t>(k), 2, 0), hand, 1e-5f * hand);
            EXPECT_NEAR(hand, 14.1311f, 5e-4f); // the same formula, evaluated with python3
        }
    }
    EXPECT_TRUE(seen);
}

// Refined peak shifts move a peak but not its Bragg angle: at a fixed cell the
// factor stays the list's, however the shift goes from pass to pass (it used
// to take the old position's angle with the new shift). Only the families with
// individual reflection terms: the pseudo-Voigt one has none.
class Lorentz_Follow_Shifts : public Lorentz_Follow {};

TEST_P(Lorentz_Follow_Shifts, RefinedShiftsAtAFixedCellLeaveTheFactor) {
    const std::map<int, float> at_start = generate(A0);
    const int n = refl::phase_in_pattern(1, 1).NREF_PH;
    ASSERT_GT(n, 20);
    for (int s : {6, 7, 8})
        t::Phase_Param_Table.value(1, s, 1) = 1.0f / (A0 * A0);
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    // Every reflection special, sharing five slots from 120; the third is its shift.
    for (int k = 0; k < n; ++k) {
        r.SPEC_REF(static_cast<std::size_t>(k), 0) = 1;
        r.ICOD(static_cast<std::size_t>(k), 0) = 120;
    }
    int ng = 0, nl = 0;
    for (float shift : {0.05f, 0.12f, 0.12f, -0.03f}) {
        t::Phase_Param_Table.value(1, 122, 1) = shift;
        for (int k = 1; k <= n; ++k)
            GetParam().peaks(k, 1, ng, nl);
        expect_factors(at_start, " shift " + std::to_string(shift));
    }
}

namespace {

// Test names from the families' names.
std::string family_name(const testing::TestParamInfo<Family> &i) {
    std::string n = i.param.name;
    for (char &ch : n)
        if (ch == ' ' || ch == '-')
            ch = '_';
    return n;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Families, Lorentz_Follow,
    testing::Values(Family{"general", 7, lkrn_cw_profiles::Calc_Peaks_CW},
                    Family{"pseudo-Voigt", 7, lkrn_pv_profiles::Calc_Peaks_PV},
                    Family{"split pseudo-Voigt", 11, lkrn_cw_profiles::Calc_Peaks_CW},
                    Family{"asymmetric", 7, lkrn_asym_profiles::Calc_Peaks_Asym}),
    family_name);
INSTANTIATE_TEST_SUITE_P(
    Families, Lorentz_Follow_Shifts,
    testing::Values(Family{"general", 7, lkrn_cw_profiles::Calc_Peaks_CW},
                    Family{"split pseudo-Voigt", 11, lkrn_cw_profiles::Calc_Peaks_CW},
                    Family{"asymmetric", 7, lkrn_asym_profiles::Calc_Peaks_Asym}),
    family_name);
