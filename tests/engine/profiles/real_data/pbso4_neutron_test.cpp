// Rietveld refinement of the PbSO4 round-robin neutron pattern (lambda
// 1.909 A, 2918 points) with the constant-wavelength reflection and point
// routines, the structure factors, the reflection ordering and the normal
// matrix inversion, from the published starting positions (the cell rounded
// to 0.01 A) to the peer values.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/least_squares/normal_matrix_inversion.h"
#include "engine/profiles/order_reflections.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/structure_factors/structure_factors.h"
#include "tests/engine/structure_factors/sf_support.h"
#include "tests/engine/support/capture_roles.h"

namespace cw = lkrn_cw_profiles;
namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

namespace {

// The scan runs from 10 to 155.85 degrees in steps of 0.05, which is 145.85 / 0.05 = 2917 steps
// and so 2918 points; Thmin, Step and Thmax in set_pattern() have to agree with this count.
constexpr int Npts = 2918;
constexpr float Lambda = 1.909f;

// Adapter from the hook that SetUp() installs to Sf_Nuclear. ph counts from 1 while the phase
// tables are indexed from 0, hence ph - 1.
void nuclear_f2(int q, int k, int ph, const float h[3], float s2, float &F2) {
    const auto &sy = et::Phase_Symmetry[static_cast<std::size_t>(ph - 1)];
    lkrn_structure_factors::Sf_Nuclear(q, k, ph, sy.Nsym,
                                       et::Phase_Header[static_cast<std::size_t>(ph - 1)].Nat, 0,
                                       sy.Cen, lkrn_vec3::Vec3{h[0], h[1], h[2]}, s2, F2);
}

// One refined parameter, held as a function returning a reference into the engine tables, so that
// cycle() can add a shift in place. Entry n of the vector belongs to parameter number n + 1.
struct Value {
    std::function<float &()> at;
};

class PbSO4Neutron : public ::testing::Test {
protected:
    // Order matters here: the dimensions are set before the work arrays are allocated, and the
    // arrays exist before read_pattern() and make_reflections() fill them. The starting
    // coordinates overwrite what load_phase() brought in, so they follow it.
    void SetUp() override {
        lkrn_test::install_capture_roles();
        if (!lkrn_powderprofiles_finger::Tables_Ready)
            lkrn_powderprofiles_finger::init_prof_val();
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.NPATT = 1;
        d.MaxPOINT = Npts;
        d.MaxREFLX = 600;
        d.MaxPARAM = 40;
        d.MaxOVERL = 128;
        d.NPTS[0] = Npts;
        lkrn_run_state::Reset_Run_State();
        wa::Deallocate_Work_Arrays();
        wa::Allocate_Work_Arrays();
        lkrn_normal_matrix_inversion::Reserve_Inversion_Work(d.MaxPARAM);
        // The peer model's species and occupancies; positions and displacements
        // are set back to the published starting model below.
        const std::map<std::string, float> b{{"pb", 0.9405f}, {"s", 0.2847f}, {"o", 0.5803f}};
        sf_test::load_phase("pbso4_neutron", 0, &b);
        const float start[5][3] = {{0.1882f, 0.25f, 0.167f},
                                   {0.063f, 0.25f, 0.686f},
                                   {-0.095f, 0.25f, 0.600f},
                                   {0.181f, 0.25f, 0.543f},
                                   {0.085f, 0.026f, 0.806f}};
        for (int a = 1; a <= 5; ++a) {
            for (int c = 1; c <= 3; ++c)
                et::Atom_Param_Table.value(a, c) = start[a - 1][c - 1];
            et::Atom_Param_Table.value(a, 4) = 0.79f; // U 0.01
        }
        lkrn_powder_f2::Install_Powder_F2(nuclear_f2);
        read_pattern();
        set_pattern();
        make_reflections(8.47f, 5.39f, 6.95f);
    }
    void TearDown() override {
        lkrn_powder_f2::Install_Powder_F2(nullptr);
        wa::Deallocate_Work_Arrays();
    }

    // Static, like glob(), because the tables are global: the lambdas kept in Value can call it
    // without holding on to the fixture.
    static float &phase(int s) { return et::Phase_Param_Table.value(1, s, 1); }
    static float &glob(int s) { return et::Pattern_Globals.value(1, s); }

    static void read_pattern() {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_CWN.xye");
        std::string line;
        std::getline(in, line);
        auto &pa = wa::Point_Arrays;
        for (std::size_t i = 0; i < Npts && std::getline(in, line); ++i) {
            std::istringstream s(line);
            float x, y, e;
            s >> x >> y >> e;
            pa.TXV(i, 0) = x;
            pa.Y(i, 0) = y;
            // The variance is the squared error, floored at 1 because cycle() divides by it: an
            // error of 12 gives 144, an error of 0.5 gives 1 instead of 0.25.
            pa.VAR(i, 0) = std::max(e * e, 1.0f);
            pa.IWW(i, 0) = 1;
        }
    }

    static void set_pattern() {
        et::Nph = 1;
        et::Uni[0] = 0;
        et::Job[0] = 1;
        et::Lambda[0] = {Lambda, Lambda};
        // The second wavelength repeats the first and has zero weight, so the pattern is
        // monochromatic.
        et::Lambda_Weight[0] = {1.0f, 0.0f};
        et::Wdt[0] = 6.0f;
        et::AsyLim[0] = 0.0f;
        et::Iwg[0] = 0;
        et::W_PAT[0] = 1.0f;
        et::Constant_Step[0] = 1;
        et::Thmin[0] = 10.0f;
        et::Step[0] = 0.05f;
        et::Thmax[0] = 155.85f;
        et::Nba[0] = 0;
        et::Bkpos[0] = 80.0f;
        et::Background_Refined[0] = true;
        et::Phase_Pattern[0][0].Contr = 1;
        et::Phase_Pattern[0][0].Npr = 7;
        lkrn_reflection_tables::phase_in_pattern(1, 1).Npr = 7;
        phase(1) = 1.0f;
        // The instrument file's Gaussian terms, 8 ln2 x GU, GV, GW / 10^4 in deg^2.
        phase(3) = 0.196f;
        phase(4) = -0.42f;
        phase(5) = 0.36f;
        phase(16) = 0.05f;
        glob(14) = 200.0f;
    }

    // The unique reflections of Pnma up to 157 degrees, sorted by angle, with
    // their multiplicities and Lorentz factors in REFS(k, 3).
    int make_reflections(float a, float b, float c) {
        // tt is 2 theta in radians; lp is the multiplicity times the Lorentz factor.
        struct R {
            int h, k, l;
            float tt, lp;
        };
        std::vector<R> list;
        // Non-negative indices are enough, since an orthorhombic cell makes all sign combinations
        // equivalent in angle. The bounds are generous: with a = 8.47 and lambda / 2 = 0.9545, h
        // cannot pass 8, and likewise k stops at 5 and l at 7.
        for (int h = 0; h <= 20; ++h)
            for (int k = 0; k <= 12; ++k)
                for (int l = 0; l <= 16; ++l) {
                    // Drops 000 and the glide-plane absences of Pnma: 0kl with k + l odd and hk0
                    // with h odd. So 010 and 110 go, while 011 and 101 stay.
                    if (h + k + l == 0 || (h == 0 && (k + l) % 2 != 0) || (l == 0 && h % 2 != 0))
                        continue;
                    const float Q = h * h / (a * a) + k * k / (b * b) + l * l / (c * c);
                    const float s = Lambda * std::sqrt(Q) / 2.0f;
                    // No diffraction angle exists for a sine above 1, and at exactly 1 the cosine
                    // in the Lorentz factor below would vanish.
                    if (s >= 1.0f)
                        continue;
                    const float th = std::asin(s);
                    if (2.0f * th * 57.29578f > 157.0f)
                        continue;
                    // Each zero index halves the number of sign variants: 111 has 8, 011 has 4 and
                    // 020 has 2.
                    const int zeros = (h == 0) + (k == 0) + (l == 0);
                    const float mult = static_cast<float>(8 >> zeros);
                    list.push_back(
                        {h, k, l, 2.0f * th, mult / (std::sin(th) * std::sin(th) * std::cos(th))});
                }
        // Each point later addresses its reflections as a range of indices, so neighbours in angle
        // need neighbouring indices.
        std::sort(list.begin(), list.end(), [](const R &x, const R &y) { return x.tt < y.tt; });
        auto &ra = wa::Reflection_Arrays;
        for (std::size_t n = 0; n < list.size(); ++n) {
            const R &r = list[n];
            // One byte per index, each offset by 128 so that negative values would fit, with two
            // constants added above those 24 bits. For 011 the bytes give 128 * 65536 + 129 * 256
            // + 129 = 8421761, and the stored value is 159416705.
            ra.IREFS(n, 0) =
                (r.h + 128) * 65536 + (r.k + 128) * 256 + (r.l + 128) + 16777216 + 134217728;
            ra.REFS(n, 2, 0) = r.lp;
            ra.SPEC_REF(n, 0) = 0;
            ra.IHKL(n, 0) = 0;
            // The allocation leaves the per-reflection instrumental terms unset.
            ra.GGI(n, 0) = ra.CCI(n, 0) = ra.SL_I(n, 0) = ra.DL_I(n, 0) = 0.0f;
        }
        nref = static_cast<int>(list.size());
        lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = nref;
        // The cell is held as reciprocal squares, in which 1/d^2 is linear for an orthorhombic
        // cell; 8.47 becomes 0.013939. The test converts back with 1 / sqrt.
        phase(6) = 1.0f / (a * a);
        phase(7) = 1.0f / (b * b);
        phase(8) = 1.0f / (c * c);
        return nref;
    }

    // One cycle: reflections, ordering, points and, when refining, the shifts.
    // Returns Rwp in per cent.
    float cycle(const std::vector<Value> &values, bool shift, float relax = 1.0f) {
        const int npar = static_cast<int>(values.size());
        int ng = 0, nl = 0;
        // The pass ahead of the ordering runs with no refined parameters. The real count is
        // restored before the point loop, which calculates the reflections a second time.
        lkrn_run_globals::Refined_Parameter_Count = 0;
        for (int k = 1; k <= nref; ++k)
            cw::Calc_Peaks_CW(k, 1, ng, nl);
        lkrn_order_reflections::Order_Reflections(1, Npts);
        lkrn_run_globals::Refined_Parameter_Count = npar;
        auto &pa = wa::Point_Arrays;
        for (std::size_t i = 0; i < Npts; ++i) {
            // Scaling by Bkpos keeps the polynomial variable between -0.875 at 10 degrees and
            // 0.948 at 155.85, so its powers stay bounded. Slot 14 is the constant term, slots 15
            // to 19 the first to fifth powers.
            const float r = pa.TXV(i, 0) / et::Bkpos[0] - 1.0f;
            float bk = glob(14), p = 1.0f;
            for (int n = 15; n <= 19; ++n) {
                p *= r;
                bk += glob(n) * p;
            }
            pa.BK(i, 0) = bk;
        }
        auto &w = wa::Work_Arrays;
        // Clears the sums of the previous cycle; VX would otherwise still hold its shifts.
        for (int n = 0; n < npar; ++n) {
            w.VX(static_cast<std::size_t>(n)) = 0.0f;
            for (int m = 0; m < npar; ++m)
                w.RJAC(static_cast<std::size_t>(n), static_cast<std::size_t>(m)) = 0.0f;
        }
        const int MR = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
        int done = 0;
        double num = 0, den = 0;
        for (int i = 1; i <= Npts; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i - 1);
            const int kr = pa.KR(ii, 0);
            // KR packs two reflection numbers in base MaxREFLX: 4203 with a base of 600 gives
            // first 3 and last 7. This works only while first stays below that base.
            const int first = kr % MR, last = kr / MR;
            // Reflections are calculated again just before the first point that reaches them. With
            // done at 5 and last at 7, numbers 6 and 7 are calculated here; a smaller last at a
            // later point repeats nothing.
            while (done < last)
                cw::Calc_Peaks_CW(++done, 1, ng, nl);
            cw::Current_Range = {first, last};
            cw::Calc_Yi_CW(i, 1, pa.TXV(ii, 0));
            // YC holds the peaks without the background, so BK is subtracted separately. The
            // denominator below uses the full observed count, background included, which makes the
            // result the plain Rwp and not a background-corrected one.
            const double res = pa.Y(ii, 0) - pa.YC(ii, 0) - pa.BK(ii, 0);
            num += res * res / pa.VAR(ii, 0);
            den += static_cast<double>(pa.Y(ii, 0)) * pa.Y(ii, 0) / pa.VAR(ii, 0);
        }
        EXPECT_EQ(ng, 0);
        if (shift && npar > 0) {
            // Copies the upper triangle onto the lower one, so that the inversion receives a full
            // symmetric matrix.
            for (int n = 0; n < npar; ++n)
                for (int m = n + 1; m < npar; ++m)
                    w.RJAC(static_cast<std::size_t>(m), static_cast<std::size_t>(n)) =
                        w.RJAC(static_cast<std::size_t>(n), static_cast<std::size_t>(m));
            float cond = 0;
            // VX goes in as the right-hand side and comes back as the parameter shifts.
            lkrn_normal_matrix_inversion::invert_normal_matrix(
                w.RJAC, std::span<double>(w.VX.data(), static_cast<std::size_t>(npar)), npar, cond);
            for (int n = 0; n < npar; ++n)
                values[static_cast<std::size_t>(n)].at() +=
                    relax * w.VX(static_cast<std::size_t>(n));
        }
        // The sums were taken before the shifts were added, so the returned Rwp describes the
        // model as it stood on entry.
        return static_cast<float>(100.0 * std::sqrt(num / den));
    }

    int nref = 0;
};

TEST_F(PbSO4Neutron, RefinesToThePeerValues) {
    std::vector<Value> values;
    // The three helpers number parameters in the order of the calls, and the number has to match
    // the place in values. The scale gets 1 and the background 2 to 7. The slot is captured by
    // value because the lambda outlives the call.
    auto refine_phase = [&](int s) {
        const int n = static_cast<int>(values.size()) + 1;
        et::Phase_Param_Numbers[et::Phase_Param_Table_Type::index(1, s, 1)] = n;
        et::Phase_Param_Table.code(1, s, 1) = 1.0f;
        values.push_back({[s]() -> float & { return phase(s); }});
    };
    auto refine_glob = [&](int s) {
        const int n = static_cast<int>(values.size()) + 1;
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = n;
        et::Pattern_Globals.code(1, s) = 1.0f;
        values.push_back({[s]() -> float & { return glob(s); }});
    };
    auto refine_atom = [&](int a, int s) {
        const int n = static_cast<int>(values.size()) + 1;
        et::Atom_Param_Table.param_number(a, s) = n;
        et::Atom_Param_Multipliers[et::Atom_Param_Table_Type::index(a, s)] = 1.0f;
        values.push_back({[a, s]() -> float & { return et::Atom_Param_Table.value(a, s); }});
    };
    // Scale and background first, with the starting structure.
    refine_phase(1);
    for (int s = 14; s <= 19; ++s)
        refine_glob(s);
    // The scale is far off: one linear cycle puts it in place. Then the zero and
    // the cell, the widths (half steps: a full first step overshoots into
    // negative HG^2 at high angles) and the structure.
    const float r0 = cycle(values, true);
    refine_glob(1);
    for (int s : {6, 7, 8})
        refine_phase(s);
    for (int c = 0; c < 3; ++c)
        cycle(values, true);
    for (int s : {3, 4, 5, 15, 16})
        refine_phase(s);
    // In a linear problem six half steps leave 1/64 of the initial offset, and the full steps
    // afterwards remove the rest.
    for (int c = 0; c < 6; ++c)
        cycle(values, true, 0.5f);
    for (int a = 1; a <= 5; ++a) {
        refine_atom(a, 1);
        // The first four atoms lie on the mirror plane at y = 1/4, where symmetry fixes y;
        // refining it would add a parameter without a slope and make the normal matrix singular.
        // Only the fifth atom is in a general position.
        if (a == 5)
            refine_atom(a, 2);
        refine_atom(a, 3);
        refine_atom(a, 4);
    }
    // Scale and background give 7, zero and cell 4, widths 5, and the atoms 5 * 3 + 1 = 16.
    ASSERT_EQ(values.size(), 32u);
    float rwp = 0;
    for (int c = 0; c < 8; ++c)
        rwp = cycle(values, true);
    // A cycle without shifts measures the model that the last shifts produced.
    const float last = cycle(values, false);
    EXPECT_GT(r0, 30.0f);
    EXPECT_NEAR(last, rwp, 0.01f * rwp); // converged
    // GSAS-II on the same data with 32 parameters: Rwp 4.62 %.
    EXPECT_LT(last, 5.0f);
    // The peer cell (e.s.d.s 1e-4) and positions: the two peer programs agree
    // on the positions to about 1e-3.
    EXPECT_NEAR(1.0f / std::sqrt(phase(6)), 8.46468f, 5e-4f);
    EXPECT_NEAR(1.0f / std::sqrt(phase(7)), 5.38800f, 5e-4f);
    EXPECT_NEAR(1.0f / std::sqrt(phase(8)), 6.94678f, 5e-4f);
    // The fourth column is U, while the table holds B: 0.0180 corresponds to 1.42, and the
    // tolerance of 0.4 in B is about 0.005 in U.
    const float peer[5][4] = {{0.18747f, 0.25f, 0.16703f, 0.0180f},
                              {0.0660f, 0.25f, 0.6843f, 0.0058f},
                              {-0.09209f, 0.25f, 0.59528f, 0.0249f},
                              {0.19396f, 0.25f, 0.54336f, 0.0191f},
                              {0.08098f, 0.02715f, 0.80844f, 0.0176f}};
    for (int a = 1; a <= 5; ++a) {
        for (int c = 1; c <= 3; ++c)
            EXPECT_NEAR(et::Atom_Param_Table.value(a, c), peer[a - 1][c - 1], 1e-3f)
                << "atom " << a << " coordinate " << c;
        // B = 8 pi^2 U; without an absorption correction B comes out a little larger.
        EXPECT_NEAR(et::Atom_Param_Table.value(a, 4), 78.956835f * peer[a - 1][3], 0.4f)
            << "atom " << a;
    }
}

} // namespace
