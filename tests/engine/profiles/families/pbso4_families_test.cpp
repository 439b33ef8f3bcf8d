// PbSO4 (Pnma, the Wyckoff positions of the structure-factor fixtures) on a
// small X-ray (Cu K-alpha 1 + 2) and neutron pattern through the point
// routines: the pseudo-Voigt family with its own structure factor and the
// asymmetric family give the general family's YC and derivatives, the general
// family taking the engine's Sf_Nuclear. Res 0 (no instrumental terms) and
// Res 1 (GGI, CCI per reflection).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/profiles/asym_profiles.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/pv_profiles.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/units.h"
#include "tests/engine/structure_factors/sf_support.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace sf_test;
namespace cw = lkrn_cw_profiles;
namespace pv = lkrn_pv_profiles;
namespace as = lkrn_asym_profiles;
namespace wa = lkrn_work_arrays;

// General is the reference in these comparisons. pass() turns the other two values into calls of
// their own Calc_Peaks and Calc_Yi pair, and all three pairs run on the same global tables and
// work arrays.
enum class Family { General, PV, Asym };

// Packs a reflection of phase 1 into one integer: l, k and h take a byte each, offset by 128, the
// component starts at 2^24 and the phase at 2^27. For (1,1,1) component 1 that is 129*65536 +
// 129*256 + 129 + 16777216 + 134217728 = 159482241. An index outside -128..127 would spill into
// its neighbour's byte.
int packed(int h, int k, int l, int component) {
    return (h + 128) * 65536 + (k + 128) * 256 + (l + 128) + component * 16777216 + 134217728;
}

// set_up() fills the engine's global tables for one radiation and resolution, pass() drives one
// family over the whole pattern, and expect_same() runs pass() twice and compares. The state is
// global, so a test must call set_up() before a comparison, and whatever it changes afterwards
// holds until the next set_up().
class Pbso4_Families : public ::testing::Test {
protected:
    // With the step of 0.028 from 10 degrees the last point lies at 10 + 1499*0.028 = 51.972, just
    // under the 52 degree cut on the reflections.
    static constexpr int Npts = 1500;
    int nref = 0;
    // For each point, the 1-based numbers of the first and last reflection within 1.2 degrees of
    // it. Zero in both means that no reflection is near and that pass() skips the point.
    std::vector<int> first, last;
    // Runs four times inside the single test, so it starts from reset tables and releases the
    // arrays of the case before. The dimensions are written ahead of the allocation, and the phase
    // is loaded only after the reset, which would otherwise wipe it.
    void set_up(bool xray, bool res1) {
        lkrn_test::install_capture_roles();
        if (!lkrn_powderprofiles_finger::Tables_Ready)
            lkrn_powderprofiles_finger::init_prof_val();
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.NPATT = 1;
        d.MaxPOINT = Npts;
        d.MaxREFLX = 800;
        d.MaxPARAM = 40;
        d.MaxOVERL = 128;
        d.NPTS[0] = Npts;
        lkrn_run_state::Reset_Run_State();
        wa::Deallocate_Work_Arrays();
        wa::Allocate_Work_Arrays();
        const std::map<std::string, float> b{{"pb", 0.9405f}, {"s", 0.2847f}, {"o", 0.5803f}};
        const Model m = xray ? load_phase("pbso4_xray_cu", 3) : load_phase("pbso4_neutron", 0, &b);
        t::Nph = 1;
        t::Phase_Pattern[0][0].Contr = 1;
        t::Phase_Header[0].Jbt = 0;
        lkrn_powder_f2::Install_Powder_F2([](int q, int k, int ph, const float h[3], float s2,
                                             float &F2) {
            lkrn_structure_factors::Sf_Nuclear(q, k, ph, t::Phase_Symmetry[0].Nsym,
                                               t::Phase_Header[0].Nat, 0, t::Phase_Symmetry[0].Cen,
                                               Vec3{h[0], h[1], h[2]}, s2, F2);
        });
        t::Lambda[0] =
            xray ? std::array<float, 2>{1.54056f, 1.54439f} : std::array<float, 2>{1.912f, 1.912f};
        t::Lambda2_Widths[0] = false;
        t::Wdt[0] = 12.0f;
        t::Iwg[0] = 0;
        t::W_PAT[0] = 1.0f;
        t::Job[0] = 0;
        t::Nba[0] = 0;
        t::AsyLim[0] = 0.0f;
        auto ph = [](int s) -> float & { return t::Phase_Param_Table.value(1, s, 1); };
        // The cell is orthorhombic, so the metric slots 6 to 8 are simply 1/a^2, 1/b^2 and 1/c^2
        // and the cross terms stay out of the sum for Q below.
        for (int s = 0; s < 3; ++s)
            ph(6 + s) =
                1.0f / (m.cell[static_cast<std::size_t>(s)] * m.cell[static_cast<std::size_t>(s)]);
        ph(1) = 0.01f;
        ph(3) = 0.03f;
        ph(4) = -0.02f;
        ph(5) = 0.01f;
        ph(15) = 0.01f;
        ph(16) = 0.02f;
        ph(17) = 0.3f;
        ph(41) = 0.02f;
        ph(42) = 0.02f;
        t::Pattern_Globals.value(1, 1) = 0.02f;
        struct R {
            float tt;
            int code;
        };
        std::vector<R> refl;
        for (const auto &r : m.refl) {
            const float Q = ph(6) * static_cast<float>(r.h * r.h) +
                            ph(7) * static_cast<float>(r.k * r.k) +
                            ph(8) * static_cast<float>(r.l * r.l);
            // The neutron pattern has a single wavelength, so it gets component 1 only. X-ray
            // reflections are entered twice, once for each K-alpha line, at slightly different
            // angles.
            for (int c = 1; c <= (xray ? 2 : 1); ++c) {
                const float lam = t::Lambda[0][static_cast<std::size_t>(c - 1)];
                // Q is 1/d^2, so Q*lambda^2/4 is sin^2(theta) by Bragg's law. A value of 1 or more
                // has no Bragg angle and must be dropped before the arcsine. The factor 114.59155
                // is 360/pi, which turns theta in radians into 2theta in degrees.
                const float s2 = Q * lam * lam / 4;
                if (s2 >= 1)
                    continue;
                const float tt = 114.59155f * std::asin(std::sqrt(s2));
                if (tt < 52.0f)
                    refl.push_back({tt, packed(r.h, r.k, r.l, c)});
            }
        }
        // The order matters twice: the reflections near a point form one unbroken range only when
        // sorted by angle, and pass() relies on the end of that range never moving back as the
        // points advance.
        std::sort(refl.begin(), refl.end(), [](const R &x, const R &y) { return x.tt < y.tt; });
        nref = static_cast<int>(refl.size());
        auto &ra = wa::Reflection_Arrays;
        for (std::size_t k = 0; k < refl.size(); ++k) {
            ra.IREFS(k, 0) = refl[k].code;
            ra.REFS(k, 2, 0) = 4.0f;
            ra.IHKL(k, 0) = ra.SPEC_REF(k, 0) = 0;
            // The Gaussian term grows with the reflection number, from 0.002 at k = 0 to 0.003 at
            // k = 100, so a family reading the wrong row would get another width.
            ra.GGI(k, 0) = res1 ? 0.002f + 1e-5f * static_cast<float>(k) : 0.0f;
            ra.CCI(k, 0) = res1 ? 0.003f : 0.0f;
            ra.SL_I(k, 0) = ra.DL_I(k, 0) = 0.0f;
        }
        auto &pa = wa::Point_Arrays;
        first.assign(Npts, 0);
        last.assign(Npts, 0);
        for (int i = 0; i < Npts; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            const float x = 10.0f + 0.028f * static_cast<float>(i);
            pa.TXV(ii, 0) = x;
            pa.Y(ii, 0) = 300.0f;
            pa.VAR(ii, 0) = 300.0f;
            pa.BK(ii, 0) = 20.0f;
            pa.IWW(ii, 0) = 1;
            for (int k = 0; k < nref; ++k)
                if (std::fabs(refl[static_cast<std::size_t>(k)].tt - x) < 1.2f) {
                    // Numbers are stored from 1 because 0 already stands for no reflection. The
                    // first hit sets the start once, and each later hit pushes the end further.
                    if (first[ii] == 0)
                        first[ii] = k + 1;
                    last[ii] = k + 1;
                }
        }
        // Refined: scale, U, V, W, three cell terms, zero, X, Y, Shape1, S_L, and
        // one coordinate, B and occupancy.
        int n = 0;
        // Numbers are handed out in this order: 1 to 12 for the phase slots, 13 for the zero and
        // 14 to 16 for the atoms. The derivative of parameter p is then found in DERIV(p - 1).
        for (int s : {1, 3, 4, 5, 6, 7, 8, 15, 16, 17, 41, 42}) {
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = ++n;
            t::Phase_Param_Table.code(1, s, 1) = 1.0f;
        }
        t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(1, 1)] = ++n;
        t::Pattern_Globals.code(1, 1) = 1.0f;
        // Each pair is an atom and a slot of its table: the first coordinate of atom 5, B of atom
        // 1 and the occupancy of atom 2.
        const int atom_slots[3][2] = {{5, 1}, {1, 4}, {2, 5}};
        for (const auto &a : atom_slots) {
            t::Atom_Param_Table.param_number(a[0], a[1]) = ++n;
            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a[0], a[1])] = 1.0f;
        }
        lkrn_run_globals::Refined_Parameter_Count = n;
    }
    void TearDown() override {
        lkrn_powder_f2::Install_Powder_F2(nullptr);
        wa::Deallocate_Work_Arrays();
    }
    // YC of every point and the DERIV of each, one pass of the family.
    void pass(Family f, std::vector<float> &yc, std::vector<std::vector<float>> &d) {
        const int n = lkrn_run_globals::Refined_Parameter_Count;
        yc.assign(Npts, 0.0f);
        d.assign(Npts, {});
        int done = 0, ng = 0, nl = 0;
        for (int i = 1; i <= Npts; ++i) {
            const auto ii = static_cast<std::size_t>(i - 1);
            if (first[ii] == 0)
                continue;
            // Peaks are computed once each, when the first point that needs them comes up. The
            // counter carries over between points, so a reflection shared by many points is not
            // computed again.
            for (; done < last[ii]; ++done) {
                if (f == Family::General)
                    cw::Calc_Peaks_CW(done + 1, 1, ng, nl);
                else if (f == Family::PV)
                    pv::Calc_Peaks_PV(done + 1, 1, ng, nl);
                else
                    as::Calc_Peaks_Asym(done + 1, 1, ng, nl);
            }
            // The range lives in the general family's namespace, but the other families' point
            // routines are driven through it too, so it is set for whichever family runs.
            cw::Current_Range = {first[ii], last[ii]};
            const float x = wa::Point_Arrays.TXV(ii, 0);
            if (f == Family::General)
                cw::Calc_Yi_CW(i, 1, x);
            else if (f == Family::PV)
                pv::Calc_Yi_PV(i, 1, x);
            else
                as::Calc_Yi_Asym(i, 1, x);
            yc[ii] = wa::Point_Arrays.YC(ii, 0);
            // DERIV is reused by the next point, so its first n entries are copied out here.
            // Skipped points keep an empty row.
            d[ii].assign(wa::Work_Arrays.DERIV.data(), wa::Work_Arrays.DERIV.data() + n);
        }
    }
    void expect_same(Family f, const std::string &what) {
        std::vector<float> yg, yf;
        std::vector<std::vector<float>> dg, df;
        pass(Family::General, yg, dg);
        pass(f, yf, df);
        const float ymax = *std::max_element(yg.begin(), yg.end());
        // Guards against a comparison of two empty patterns, which would agree trivially.
        ASSERT_GT(ymax, 1.0f) << what;
        std::vector<float> largest(
            static_cast<std::size_t>(lkrn_run_globals::Refined_Parameter_Count));
        for (const auto &row : dg)
            for (std::size_t p = 0; p < row.size(); ++p)
                largest[p] = std::max(largest[p], std::fabs(row[p]));
        // Derivative mismatches are counted and reported as one number rather than one failure per
        // entry. The limit combines 1e-4 of the parameter's largest derivative over the pattern
        // with 1e-4 of the entry itself, so entries near a zero crossing are not held to a purely
        // relative test.
        int worst = 0;
        for (std::size_t i = 0; i < yg.size(); ++i) {
            EXPECT_NEAR(yf[i], yg[i], 1e-5f * ymax) << what << " point " << i + 1;
            for (std::size_t p = 0; p < dg[i].size(); ++p)
                if (std::fabs(df[i][p] - dg[i][p]) >
                    1e-4f * largest[p] + 1e-4f * std::fabs(dg[i][p]))
                    ++worst;
        }
        EXPECT_EQ(worst, 0) << what;
    }
};

TEST_F(Pbso4_Families, SameAsTheGeneralFamily) {
    // The listing takes the lines of the widths held at the floor.
    lkrn_test::Scratch_Dir dir;
    ASSERT_EQ(lkrn_runtime::open_unit(7, "run.out"), 0);
    for (bool xray : {true, false})
        for (bool res1 : {false, true}) {
            set_up(xray, res1);
            std::string what =
                std::string(xray ? "X-ray" : "neutron") + (res1 ? " Res 1" : " Res 0");
            // HG^2 < 0 over the pattern: held widths, which the width
            // parameters no longer move; the Lorentzian width keeps the peaks.
            const bool held = xray == res1;
            if (held) {
                t::Phase_Param_Table.value(1, 5, 1) = -0.005f;
                what += " held widths";
            }
            for (int code : {5, 7}) {
                // A held width gives code 5 no peak at all in this range.
                if (held && code == 5)
                    continue;
                t::Phase_Pattern[0][0].Npr = code;
                t::AsyLim[0] = 0.0f;
                expect_same(Family::PV, what + " PV code " + std::to_string(code));
            }
            // The profile code is still 7 here, the last value of the loop above, and the general
            // family takes it for this comparison. Adding another code after 7 in that loop would
            // change what is compared.
            t::AsyLim[0] = 40.0f;
            t::Phase_Param_Table.value(1, 14, 1) = 0.04f;
            expect_same(Family::Asym, what + " asymmetric");
            t::Phase_Param_Table.value(1, 14, 1) = 0.0f;
        }
    lkrn_runtime::close_unit(7);
}

} // namespace
