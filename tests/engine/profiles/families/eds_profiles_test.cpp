// The energy-dispersive family: energies and widths by hand, the code-7 peak
// against scipy's Voigt profile (scripts/fixtures/make_eds_voigt_fixture.py),
// the derivatives against central differences and the negative-width lines.
#include "engine/profiles/eds_profiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace cw = lkrn_cw_profiles;
namespace eds = lkrn_eds_profiles;
namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

namespace {

// The three indices sit in one byte each with 128 added, so values from -128 to 127 pack without
// borrowing from a neighbour. The phase starts at bit 27, which leaves room for phases up to 15 in
// a 32-bit int. For (1,0,0) of phase 1 the result is 8487040 + 16777216 + 134217728 = 159481984.
int eds_packed(int h, int k, int l, int phase) {
    return (h + 128) * 65536 + (k + 128) * 256 + (l + 128) + 16777216 + phase * 134217728;
}

// One stored value that moves with a refined parameter: a parameter step of h changes it by m * h.
// A parameter may own several of these, as the cell does. The accessor looks the value up again at
// each call instead of keeping an address.
struct Eds_Refined_Value {
    std::function<float &()> at;
    float m;
};

// A cubic phase of a = 2 A (d(100) = 2, d(200) = 1) in a bank at 2theta 10
// degrees: StE1 = 71.128 keV A, so (100) lies at E0 = 35.564 keV.
class Eds : public ::testing::Test {
protected:
    static constexpr int Npts = 300;
    static constexpr int Nref = 2;
    void SetUp() override {
        lkrn_test::install_capture_roles();
        // The tables are static and outlive a test, so only the first test that needs them pays
        // for building them.
        if (!lkrn_powderprofiles_finger::Tables_Ready)
            lkrn_powderprofiles_finger::init_prof_val();
        // The sizes go in before the work arrays are allocated, and any arrays left from before
        // are released first.
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.NPATT = 1;
        d.MaxPOINT = Npts;
        d.MaxREFLX = 12;
        d.MaxPARAM = 60;
        d.MaxOVERL = 8;
        d.NPTS[0] = Npts;
        lkrn_run_state::Reset_Run_State();
        wa::Deallocate_Work_Arrays();
        wa::Allocate_Work_Arrays();
        lkrn_run_globals::Refined_Parameter_Count = 0;
        et::Uni[0] = 2;
        et::Phase_Pattern[0][0].Contr = 1;
        et::Phase_Pattern[0][0].Npr = 5;
        et::Phase_Header[0].Jbt = 2;
        et::Wdt[0] = 30.0f;
        et::Iwg[0] = 0;
        et::W_PAT[0] = 1.0f;
        et::Job[0] = 0;
        et::Nba[0] = 0;
        // Slots 6 to 8 hold the coefficients of h^2, k^2 and l^2 in 1/d^2. With 0.25, (100) gives
        // d = 2 and (200) gives 1/d^2 = 4 * 0.25 = 1.
        for (int s : {6, 7, 8})
            phase(s) = 0.25f;
        phase(1) = 2.0f;
        phase(3) = 1.0e-4f;
        phase(4) = 2.0e-3f;
        phase(5) = 0.02f;
        phase(34) = 0.01f;
        phase(15) = 0.004f;
        phase(16) = 0.05f;
        phase(17) = 0.2f;
        glob(1) = 0.05f;
        // The refined value and its effective copy must start equal. A test that changes one has
        // to change the other as well.
        glob(2) = et::Dtt1_Effective[0] = 71.128f;
        glob(3) = et::Dtt2_Effective[0] = 0.3f;
        auto &ra = wa::Reflection_Arrays;
        const int hkl[Nref][3] = {{1, 0, 0}, {2, 0, 0}};
        for (int k = 0; k < Nref; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            ra.IREFS(kk, 0) = eds_packed(hkl[k][0], hkl[k][1], hkl[k][2], 1);
            ra.REFS(kk, 2, 0) = 6.0f;
            ra.FF(kk, 0) = k == 0 ? 1000.0f : 400.0f;
            ra.SPEC_REF(kk, 0) = 0;
            ra.IHKL(kk, 0) = 0;
            ra.GGI(kk, 0) = ra.CCI(kk, 0) = 0.0f;
        }
        auto &pa = wa::Point_Arrays;
        for (int i = 0; i < Npts; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            // The points run from 34.2 to 37.19 keV. The (100) peak, shifted to 35.689 keV, falls
            // near point 150, while (200) near 71.5 keV is far outside.
            pa.TXV(ii, 0) = 34.2f + 0.01f * static_cast<float>(i);
            pa.Y(ii, 0) = 100.0f;
            pa.VAR(ii, 0) = 100.0f;
            pa.BK(ii, 0) = 10.0f;
            pa.IWW(ii, 0) = 1;
        }
    }
    // The engine tables are globals, so strain settings made by one test would reach the next;
    // SetUp does not assign these two fields itself.
    void TearDown() override {
        wa::Deallocate_Work_Arrays();
        et::Uni[0] = 0;
        et::Phase_Header[0].Str = et::Phase_Header[0].Strain_Model = 0;
    }
    // Both helpers return a reference into the engine's own table, so assigning to the result
    // changes what the next calculation reads. Slots are numbered from 1.
    static float &phase(int s) { return et::Phase_Param_Table.value(1, s, 1); }
    static float &glob(int s) { return et::Pattern_Globals.value(1, s); }
    // Gives the slot its parameter number and multiplier, and returns the matching handle so that
    // a numerical step uses the same multiplier as the analytic derivative. Slots given the same n
    // move as one parameter.
    static Eds_Refined_Value refine_phase(int s, int n, float m) {
        et::Phase_Param_Numbers[et::Phase_Param_Table_Type::index(1, s, 1)] = n;
        et::Phase_Param_Table.code(1, s, 1) = m;
        return {[s]() -> float & { return phase(s); }, m};
    }
    static Eds_Refined_Value refine_global(int s, int n, float m) {
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = n;
        et::Pattern_Globals.code(1, s) = m;
        return {[s]() -> float & { return glob(s); }, m};
    }
    // Energies, widths and d are stored per reflection, so this must run again after a parameter
    // changes and before a point is calculated. The reflection number is 1-based, unlike the array
    // rows.
    static void reflections() {
        int ng = 0, nl = 0;
        for (int k = 1; k <= Nref; ++k)
            eds::Calc_Peaks_EDS(k, 1, ng, nl);
    }
    // Recalculates everything from the current parameters, so a caller can alter a value and
    // simply call again. Besides the returned intensity it leaves the derivatives of point i,
    // counted from 1, in DERIV.
    static float point(int i) {
        reflections();
        cw::Current_Range = {1, Nref};
        const float x = wa::Point_Arrays.TXV(static_cast<std::size_t>(i - 1), 0);
        eds::Calc_Yi_EDS(i, 1, x);
        return wa::Point_Arrays.YC(static_cast<std::size_t>(i - 1), 0);
    }
};

TEST_F(Eds, EnergyOfTheReflectionAndOfItsPeak) {
    reflections();
    const auto &ra = wa::Reflection_Arrays;
    EXPECT_NEAR(ra.REFS(0, 1, 0), 35.564f, 1e-4f);
    EXPECT_NEAR(ra.REFS(0, 3, 0), 2.0f, 1e-6f);
    EXPECT_NEAR(ra.REFS(1, 1, 0), 71.128f, 2e-4f);
    EXPECT_NEAR(wa::Work_Arrays.TANN(1), 35.564f, 1e-4f);
    point(100);
    // E = Zero + E0 + StE2/d^2 of the last reflection visited, (200).
    EXPECT_NEAR(lkrn_peak_shape::Current_Peak.X_PEAK, 0.05f + 71.128f + 0.3f, 2e-4f);
    // Current_Peak keeps only the last reflection handled, so the range is cut to the first one to
    // see (100): 0.05 + 35.564 + 0.075 = 35.689 keV.
    cw::Current_Range = {1, 1};
    eds::Calc_Yi_EDS(100, 1, wa::Point_Arrays.TXV(99, 0));
    EXPECT_NEAR(lkrn_peak_shape::Current_Peak.X_PEAK, 0.05f + 35.564f + 0.3f / 4.0f, 1e-4f);
    // Code 5 mixes with the stored energy, without Zero and StE2.
    EXPECT_NEAR(lkrn_peak_shape::shape_of(1, 1).SHAPE_PAR, 0.2f + 0.004f * 35.564f, 1e-6f);
    EXPECT_FALSE(lkrn_peak_shape::Current_Peak.ASYM_ON);
}

// The intensity factor d^2 the list stored follows the refined cell: a cell
// 1 % larger makes it 1.01^2 times as large, and the cell put back restores
// it.
TEST_F(Eds, IntensityFactorFollowsTheCell) {
    reflections();
    const auto &ra = wa::Reflection_Arrays;
    ASSERT_FLOAT_EQ(ra.REFS(0, 2, 0), 6.0f);
    // Dividing 1/d^2 by 1.01^2 lengthens d from 2 to 2.02, so the factor should go from 6 to
    // 6.1206. Both reflections scale alike because the cell stays cubic.
    for (int s : {6, 7, 8})
        phase(s) = 0.25f / (1.01f * 1.01f);
    reflections();
    EXPECT_NEAR(ra.REFS(0, 3, 0), 2.02f, 1e-5f);
    EXPECT_NEAR(ra.REFS(0, 2, 0), 6.0f * 1.01f * 1.01f, 2e-5f);
    EXPECT_NEAR(ra.REFS(1, 2, 0), 6.0f * 1.01f * 1.01f, 2e-5f);
    for (int s : {6, 7, 8})
        phase(s) = 0.25f;
    reflections();
    EXPECT_NEAR(ra.REFS(0, 2, 0), 6.0f, 2e-5f);
}

TEST_F(Eds, GaussianWidthWithoutEnergyTerms) {
    // With the energy terms gone, only 0.02 + 0.01 remains under the square root, so both
    // reflections get the same width of about 0.1732.
    phase(3) = phase(4) = 0.0f;
    reflections();
    for (std::size_t k = 0; k < Nref; ++k)
        EXPECT_NEAR(wa::Reflection_Arrays.HALFG(k, 0), std::sqrt(0.02f + 0.01f), 1e-6f);
}

TEST_F(Eds, LorentzianStrainFractionOneMovesTheStrainIntoHL) {
    et::Phase_Pattern[0][0].Npr = 7;
    phase(33) = 1.0f;
    reflections();
    // The widths without strain are kept as the baseline, so they must be read before strain is
    // switched on below.
    const float hg0 = wa::Reflection_Arrays.HALFG(0, 0), hl0 = wa::Reflection_Arrays.HALFL(0, 0);
    et::Phase_Header[0].Str = 1;
    et::Phase_Header[0].Strain_Model = 13;
    phase(18) = 0.2f;
    phase(19) = 0.1f;
    reflections();
    const float hss = wa::Work_Arrays.HSS(1);
    // A zero strain would let the two comparisons below pass without testing anything.
    ASSERT_GT(hss, 0.0f);
    EXPECT_FLOAT_EQ(wa::Reflection_Arrays.HALFG(0, 0), hg0);
    EXPECT_NEAR(wa::Reflection_Arrays.HALFL(0, 0) - hl0, hss * 35.564f, 1e-5f * hl0);
}

// The Thompson-Cox-Hastings pseudo-Voigt approximates the Voigt of the same
// Gaussian and Lorentzian widths within 1.5 % of the peak height.
TEST_F(Eds, CodeSevenPeakIsCloseToTheVoigtProfile) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/engine/eds_voigt.txt");
    ASSERT_TRUE(in.good());
    et::Phase_Pattern[0][0].Npr = 7;
    // Unit scale, structure factor and intensity factor make YC the bare profile, and the zeroed
    // terms leave HG = sqrt(slot 5) and HL = slot 16. Without the zero shift and StE2 the peak
    // sits at exactly 35.564, from which the file's offsets are counted.
    phase(1) = 1.0f;
    phase(3) = phase(4) = phase(34) = phase(15) = 0.0f;
    glob(1) = glob(3) = et::Dtt2_Effective[0] = 0.0f;
    auto &ra = wa::Reflection_Arrays;
    ra.FF(0, 0) = 1.0f;
    ra.REFS(0, 2, 0) = 1.0f;
    std::string line;
    std::vector<std::pair<float, double>> values;
    float HG = 0, HL = 0;
    int cases = 0;
    // Compares the points gathered for one case. It runs when the next header appears, before HG
    // and HL are overwritten, and once more after the loop for the last case; at the first header
    // there is nothing to compare yet. A failed ASSERT leaves only this lambda, so the case is not
    // counted.
    auto check = [&]() {
        if (values.empty())
            return;
        phase(5) = HG * HG;
        phase(16) = HL;
        int ng = 0, nl = 0;
        eds::Calc_Peaks_EDS(1, 1, ng, nl);
        ASSERT_NEAR(ra.HALFG(0, 0), HG, 1e-6f);
        ASSERT_NEAR(ra.HALFL(0, 0), HL, 1e-6f);
        ASSERT_NEAR(ra.CORR(0, 0), 1.0f, 1e-6f);
        double top = 0;
        for (const auto &v : values)
            top = std::max(top, v.second);
        cw::Current_Range = {1, 1};
        for (const auto &v : values) {
            const float x = 35.564f + v.first;
            // Point 1 serves for every offset, since the energy is passed in as x.
            eds::Calc_Yi_EDS(1, 1, x);
            EXPECT_NEAR(wa::Point_Arrays.YC(0, 0), v.second, 0.015 * top)
                << "HG " << HG << " HL " << HL << " offset " << v.first;
        }
        ++cases;
        values.clear();
    };
    // A line "case HG HL" opens a case, and the lines after it each give an offset and the
    // expected height. Blank lines and those starting with # are skipped.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        if (line.rfind("case", 0) == 0) {
            check();
            std::string word;
            s >> word >> HG >> HL;
        } else {
            float x;
            double v;
            s >> x >> v;
            values.emplace_back(x, v);
        }
    }
    check();
    EXPECT_EQ(cases, 3);
}

TEST_F(Eds, DerivativesEqualCentralDifferences) {
    std::vector<std::vector<Eds_Refined_Value>> params;
    std::vector<std::string> names;
    int n = 0;
    // Entry p must belong to parameter number p + 1, because the loop below compares it with
    // DERIV[p]. Each add therefore takes the next n.
    auto add = [&](const char *name, std::vector<Eds_Refined_Value> v) {
        params.push_back(std::move(v));
        names.emplace_back(name);
    };
    add("Scale", {refine_phase(1, ++n, 1.0f)});
    add("U", {refine_phase(3, ++n, 1.0f)});
    // Multipliers other than 1, here -1 and 0.5 for W, check that the analytic derivative includes
    // them.
    add("V", {refine_phase(4, ++n, -1.0f)});
    add("W", {refine_phase(5, ++n, 0.5f)});
    add("GauSiz", {refine_phase(34, ++n, 1.0f)});
    add("X", {refine_phase(15, ++n, 1.0f)});
    add("Y", {refine_phase(16, ++n, 1.0f)});
    add("Shape1", {refine_phase(17, ++n, 1.0f)});
    add("Zero", {refine_global(1, ++n, 1.0f)});
    // The effective values move with the refined ones.
    add("StE1", {refine_global(2, ++n, 1.0f),
                 Eds_Refined_Value{[]() -> float & { return et::Dtt1_Effective[0]; }, 1.0f}});
    add("StE2", {refine_global(3, ++n, -1.0f),
                 Eds_Refined_Value{[]() -> float & { return et::Dtt2_Effective[0]; }, -1.0f}});
    // The three terms share one number, which keeps the cell cubic. Braced lists are evaluated
    // left to right, so ++n takes effect before the two plain uses of n.
    add("cell", {refine_phase(6, ++n, 1.0f), refine_phase(7, n, 1.0f), refine_phase(8, n, 1.0f)});
    et::Phase_Header[0].Str = 1;
    et::Phase_Header[0].Strain_Model = 13;
    phase(18) = 0.2f;
    phase(19) = 0.1f;
    add("S400", {refine_phase(18, ++n, 1.0f)});
    // A fraction strictly between 0 and 1 brings both the Gaussian and the Lorentzian share of the
    // strain into play.
    phase(33) = 0.3f;
    add("LorStr", {refine_phase(33, ++n, 1.0f)});
    lkrn_run_globals::Refined_Parameter_Count = n;
    for (int code : {5, 7}) {
        et::Phase_Pattern[0][0].Npr = code;
        // These points span 35.19 to 36.09 keV, covering both flanks of the peak at 35.689.
        for (int i = 100; i <= 190; i += 6) {
            point(i);
            // A copy is needed because each call of point below writes DERIV again.
            const std::vector<float> d(wa::Work_Arrays.DERIV.data(),
                                       wa::Work_Arrays.DERIV.data() + n);
            float largest = 0;
            for (float v : d)
                largest = std::max(largest, std::fabs(v));
            ASSERT_GT(largest, 0.0f);
            for (std::size_t p = 0; p < params.size(); ++p) {
                const float scale = std::fabs(params[p][0].at());
                // The floor of 0.01 keeps steps for small values from vanishing in float rounding.
                // It would be too coarse for U, where 1e-5 is a tenth of the value 1e-4. The cell
                // and StE1 shift the peak itself: a step of 1e-3 of StE1 would move it by 0.036
                // keV, so they use 1e-5.
                float h = 1e-3f * std::max(scale, 0.01f);
                if (names[p] == "cell" || names[p] == "StE1")
                    h = 1e-5f * scale;
                else if (names[p] == "U")
                    h = 1e-3f * scale;
                auto move = [&](float by) {
                    for (auto &v : params[p])
                        v.at() += v.m * by;
                };
                // The moves +h, -2h and +h bring the value back to its start, up to rounding,
                // before the next parameter is tried.
                move(h);
                const float up = point(i);
                move(-2 * h);
                const float dn = point(i);
                move(h);
                const float fd = (up - dn) / (2 * h);
                // The share of the largest derivative covers parameters with little effect at this
                // point, whose differences are mostly float noise.
                EXPECT_NEAR(d[p], fd, 3e-3f * largest + 5e-3f * std::fabs(fd) + 1e-3f)
                    << "code " << code << " point " << i << " " << names[p];
            }
        }
    }
}

TEST_F(Eds, NegativeWidthsAndIllegalCodes) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_EQ(lkrn_runtime::open_unit(7, "run.out"), 0);
    et::Phase_Pattern[0][0].Npr = 7;
    // A W of -1 outweighs the small positive terms and makes the squared Gaussian width negative;
    // the same value in slot 16 does so for the Lorentzian width.
    phase(5) = -1.0f;
    phase(16) = -1.0f;
    int ng = 0, nl = 0;
    eds::Calc_Peaks_EDS(1, 1, ng, nl);
    // The unit is closed before the file is read back, so that both messages have been written
    // out.
    lkrn_runtime::close_unit(7);
    EXPECT_EQ(ng, -1);
    EXPECT_EQ(nl, -1);
    EXPECT_EQ(wa::Reflection_Arrays.HALFG(0, 0), 1.0e-10f);
    EXPECT_EQ(wa::Reflection_Arrays.HALFL(0, 0), 1.0e-10f);
    std::ifstream in("run.out");
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, " => Square of FWHM(G) < 0 at Energy:   35.564 for phase no.    1 -> Fixing to "
                 "HG=1.0e-10");
    EXPECT_EQ(b, " => Lorentzian FWHM < 0 at Energy:   35.564 for phase no.    1 -> Fixing to "
                 "HL=1.0e-10");
    // An illegal code stops the run by an exception, and the message naming the phase and code
    // must be the last one captured.
    et::Phase_Pattern[0][0].Npr = 12;
    EXPECT_THROW(eds::Calc_Peaks_EDS(1, 1, ng, nl), lkrn_runtime::Program_Stop);
    EXPECT_EQ(
        lkrn_test::Captured_Messages.back(),
        " => Energy-dispersive patterns take profile codes 5 and 7 only: phase 1 has code 12");
}

} // namespace
