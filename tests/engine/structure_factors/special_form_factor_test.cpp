// Sf_Nuclear with atoms whose species code is negative: the per-operator
// complex form factor of shells, anomalous scatterers, oriented objects and
// spherical-harmonic scatterers, against a brute-force sum over atoms and
// operators written here, and every derivative against central differences.
#include <gtest/gtest.h>

#include <complex>
#include <span>
#include <string>
#include <vector>

#include "engine/form_factors/form_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "sf_support.h"
#include "tests/engine/support/capture_roles.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace ff = lkrn_form_factors;
namespace g = lkrn_run_globals;
using Cd = std::complex<double>;

constexpr double Two_Pi = 6.283185307179586;

// One row of the table in load_phase, written over the entries that set_atom made.
struct Special {
    std::string typ;
    int N_t;
    std::vector<std::pair<int, float>> slots; // form-factor slots and values
};

// Phase 1 in P 1 21 1 of a monoclinic cell, pattern 1: an oxygen atom and four
// special scatterers that use the oxygen record of species 1.
void load_phase() {
    clear_tables();
    lkrn_test::install_capture_roles();
    // This runs before each test, so unit 7 is closed before it is opened again.
    lkrn_runtime::close_unit(7);
    lkrn_runtime::open_text_unit(7);
    // Objects cached by an earlier test must not be taken for those of this model. F2_of counts
    // the cycle up from here.
    ff::Object_Cache = {};
    g::Cycle_Number = 1;
    set_phase_group(1, "P 1 21 1");
    set_phase_cell(1, {5.1f, 6.3f, 4.7f, 90.0f, 103.0f, 90.0f});
    // A nonzero f'' makes the oxygen term complex, so that F(h) and its Friedel mate differ and
    // the two intensity modes can be told apart.
    const float fp = 0.3f, fpp = 0.2f;
    add_xray_species(1, 1, "o", 0, &fp, &fpp);
    set_atom(1, {"O1", "o", {0.1f, 0.2f, 0.3f}, 1.0f, 0.5f, {}}, 1);
    // The negative species code is what sends an atom to the special form factors.
    set_atom(2, {"S1", "o", {0.31f, 0.05f, 0.72f}, 0.8f, 0.7f, {}}, -1);
    // This atom also has betas, so its form factor is tested together with an anisotropic
    // temperature factor. The N_t 2 that set_atom derives from them is replaced below.
    set_atom(3,
             {"A1",
              "o",
              {0.62f, 0.41f, 0.17f},
              0.9f,
              0.3f,
              {0.004f, 0.006f, 0.005f, 0.001f, -0.0008f, 0.0005f}},
             -1);
    set_atom(4, {"E1", "o", {0.83f, 0.77f, 0.44f}, 1.0f, 0.4f, {}}, -1);
    set_atom(5, {"H1", "o", {0.27f, 0.58f, 0.91f}, 0.7f, 0.6f, {}}, -1);
    const Special sp[] = {
        {"SPHS", 4, {{19, 0.8f}, {20, 0.9f}}},
        {"ANOM", 5, {{19, -1.1f}, {20, 3.2f}}},
        {"ELLI",
         4,
         {{19, 1.3f},
          {20, 0.9f},
          {21, 0.6f},
          {22, 1.4f},
          {26, 0.4f},
          {27, 0.9f},
          {28, 0.3f},
          {29, 0.8f},
          {30, 1.2f},
          {31, -0.5f}}},
        {"SASH", 4, {{19, 0.7f}, {20, 1.1f}, {21, 1.0f}, {22, 0.5f}, {23, 0.3f}}},
    };
    // Row k belongs to atom k + 2: SPHS is atom 2, ANOM 3, ELLI 4 and SASH 5. The loop has to
    // follow the set_atom calls, which also write N_t.
    for (int k = 0; k < 4; ++k) {
        const int iat = k + 2;
        t::Typ[static_cast<std::size_t>(iat - 1)] = sp[k].typ;
        t::N_t[static_cast<std::size_t>(iat - 1)] = sp[k].N_t;
        for (const auto &[slot, v] : sp[k].slots)
            t::Atom_Param_Table.value(iat, slot) = v;
    }
    t::Typ[0] = "O";
    // The harmonic record of the SASH atom: (0,0,+), an odd (1,0,+) term that
    // makes the factor complex and (2,1,-), in a rotated frame.
    t::Sash_Shape_Table.assign(1, {});
    auto &rec = t::Sash_Shape_Table[0];
    rec.kind = "ylmp";
    rec.nterms = 3;
    // 0.8 squared plus 0.6 squared is 1, so the frame is a pure rotation about the third axis.
    rec.frame = {0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 0, 0, 1};
    rec.indices[0] = {0, 0, 1};
    rec.indices[1] = {1, 0, 1};
    rec.indices[2] = {2, 1, -1};
    // Links atom 5 to record 1 of the table, counted from 1.
    t::Spc[4] = 1;
    t::Phase_Header[0].Nat = 5;
}

float F2_of(const Vec3 &h, int icent) {
    // A new cycle for every call: the object cache then follows the values.
    ++g::Cycle_Number;
    // No squared amplitude is negative, so an untouched result would fail the comparison.
    float F2 = -1;
    sfac::Sf_Nuclear(1, 1, 1, t::Phase_Symmetry[0].Nsym, 5, 0, icent, h, ss_of(1, h), F2);
    return F2;
}

// Brute force: F(h) and the sign-reversed-sine sum of the Friedel mate, each
// term o exp(-B s2) (f + i f'') (fr + i fi) T exp(i phi).
std::pair<Cd, Cd> brute(const Vec3 &h, int icent) {
    // Works in double, with the engine's float tables as input. The special form factors come from
    // the engine's own functions, so the comparison tests how they enter the sum, not their
    // values.
    const float ss = ss_of(1, h);
    const auto &ops = t::Phase_Symmetry[0].Space_Group.SymOp;
    const int nsym = t::Phase_Symmetry[0].Nsym;
    Cd F{}, Fm{};
    auto &at = t::Atom_Param_Table;
    for (int iat = 1; iat <= 5; ++iat) {
        const auto ia = static_cast<std::size_t>(iat - 1);
        const int sp = t::Species_Index[0][ia][0];
        const auto &c = t::Form_Factor_Tables[0][0].f;
        // A special atom keeps f = 1 and f'' = 0 here, because its whole scattering comes in
        // through fr and fi.
        double f = 1, fpp = 0;
        if (sp > 0) {
            f = c[8] + t::Dfp[0][0];
            for (int i = 0; i < 4; ++i)
                f += c[static_cast<std::size_t>(2 * i)] *
                     std::exp(-static_cast<double>(c[static_cast<std::size_t>(2 * i + 1)]) * ss);
            fpp = t::Dfpp[0][0];
        }
        std::vector<int> list;
        const int in = t::In[ia], fin = t::Fin[ia];
        // A zero in either bound means all operators. Otherwise operator 1 comes first and in + 1
        // to fin follow: In 2, Fin 4 gives 1, 3, 4 and In 1, Fin 1 gives 1 alone. With fin below
        // in the list stays empty and the atom adds nothing.
        if (in == 0 || fin == 0) {
            for (int n = 1; n <= nsym; ++n)
                list.push_back(n);
        } else if (fin >= in) {
            list.push_back(1);
            for (int n = in + 1; n <= fin; ++n)
                list.push_back(n);
        }
        const double w = at.value(iat, 5) * std::exp(-static_cast<double>(at.value(iat, 4)) * ss);
        for (int n : list) {
            const auto &op = ops[static_cast<std::size_t>(n - 1)];
            Vec3 hp{}, x{at.value(iat, 1), at.value(iat, 2), at.value(iat, 3)};
            double ht = 0;
            for (std::size_t m = 0; m < 3; ++m) {
                // The index is multiplied from the left, h' = h R, so that h' x + h t equals h (R
                // x + t) and the atom itself need not be moved.
                for (std::size_t i = 0; i < 3; ++i)
                    hp[m] += h[i] * static_cast<float>(op.Rot(i, m));
                ht += static_cast<double>(h[m]) * op.Tr[m];
            }
            double phi = ht;
            for (std::size_t m = 0; m < 3; ++m)
                phi += static_cast<double>(hp[m]) * x[m];
            phi *= Two_Pi;
            // The mixed products count twice because the beta tensor is symmetric and stores each
            // of them once.
            const std::array<double, 6> q{hp[0] * hp[0],     hp[1] * hp[1],     hp[2] * hp[2],
                                          2 * hp[0] * hp[1], 2 * hp[0] * hp[2], 2 * hp[1] * hp[2]};
            double arg = 0;
            for (int k = 0; k < 6; ++k)
                arg += q[static_cast<std::size_t>(k)] * at.value(iat, 13 + k);
            const double T = std::exp(-arg);
            float fr = 1, fi = 0;
            // The form factor depends on direction, so it is asked for at the rotated index hp of
            // each operator.
            if (sp < 0) {
                if (t::Typ[ia] == "SASH")
                    ff::Scatterer_Form_Factor(1, 1, sp, iat, ss, hp, fr, fi);
                else
                    ff::Form_Factor_Option(1, 1, sp, iat, ss, hp, fr, fi);
            }
            const Cd term = w * Cd(f, fpp) * Cd(fr, fi) * T;
            // With icent 2 the inverted atoms cancel the sine part, which makes F and Fm equal.
            const double s = icent == 1 ? std::sin(phi) : 0.0;
            F += term * Cd(std::cos(phi), s);
            // The mate flips the sine but keeps the complex factor as it is, so f'' and fi make
            // the two moduli differ.
            Fm += term * Cd(std::cos(phi), -s);
        }
    }
    return {F, Fm};
}

// Arrays and tables are rebuilt for each test, since the tests change operator ranges, parameter
// numbers and switches.
class SpecialFormFactors : public ::testing::Test {
protected:
    void SetUp() override {
        allocate_arrays();
        load_phase();
    }
};

TEST_F(SpecialFormFactors, ValuesEqualTheBruteForceSum) {
    const std::vector<Vec3> hs{{1, 0, 0}, {1, 2, -1}, {0, 3, 2}, {-2, 1, 3}, {3, -2, 1}};
    const float nf = static_cast<float>(t::Nfact[0]);
    // Whole operator lists, then the SPHS atom on operator 1 only (no lanes).
    for (int range = 0; range < 2; ++range) {
        // Index 1 is atom 2. Range 0 gives it both operators and range 1 gives In = Fin = 1, that
        // is operator 1 alone.
        t::In[1] = range;
        t::Fin[1] = range;
        for (int icent : {1, 2})
            for (int exact = 0; exact < 2; ++exact) {
                // Irf 4 asks for the intensity of h itself, 0 for the mean over h and its Friedel
                // mate.
                t::Phase_Pattern[0][0].Irf = exact ? 4 : 0;
                for (const Vec3 &h : hs) {
                    // brute calls the cached form factors too, so it needs a new cycle of its own.
                    ++g::Cycle_Number;
                    const auto [F, Fm] = brute(h, icent);
                    // If the squared moduli are 10 for F and 6 for Fm, the averaged mode expects 8
                    // and the exact mode 10, both times Nfact.
                    const double ref =
                        nf * (exact ? std::norm(F) : 0.5 * (std::norm(F) + std::norm(Fm)));
                    EXPECT_NEAR(F2_of(h, icent), ref, 2e-5 * ref + 1e-6)
                        << range << icent << exact << " " << h[0] << h[1] << h[2];
                    if (!exact) {
                        EXPECT_NEAR(lkrn_work_arrays::Reflection_Arrays.ASFA(0, 0),
                                    F.real() * t::Afact[0], 2e-5 * std::abs(F) + 1e-5);
                        EXPECT_NEAR(lkrn_work_arrays::Reflection_Arrays.BSFA(0, 0),
                                    F.imag() * t::Afact[0], 2e-5 * std::abs(F) + 1e-5);
                    }
                }
            }
    }
}

TEST_F(SpecialFormFactors, DerivativesEqualCentralDifferences) {
    struct Slot {
        int iat, slot;
    };
    // Positions, Biso, occupancy, betas (13 to 18) and shape slots (from 19) are all represented.
    const Slot refined[] = {{1, 1},  {1, 4},  {2, 1},  {2, 3},  {2, 4},  {2, 5},  {2, 19},
                            {2, 20}, {3, 2},  {3, 13}, {3, 16}, {3, 18}, {3, 19}, {3, 20},
                            {4, 2},  {4, 19}, {4, 21}, {4, 22}, {4, 26}, {4, 27}, {4, 29},
                            {4, 31}, {5, 3},  {5, 19}, {5, 20}, {5, 21}, {5, 22}, {5, 23}};
    int np = 0;
    for (const Slot &r : refined) {
        // Parameter numbers start at 1, so number k + 1 is found in element k of DERIV. Multiplier
        // 1 leaves the derivative unscaled.
        t::Atom_Param_Table.param_number(r.iat, r.slot) = ++np;
        t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(r.iat, r.slot)] = 1.0f;
    }
    g::Refined_Parameter_Count = np;
    auto &D = lkrn_work_arrays::Work_Arrays.DERIV;
    for (int icent : {1, 2})
        for (int exact = 0; exact < 2; ++exact) {
            t::Phase_Pattern[0][0].Irf = exact ? 4 : 0;
            for (const Vec3 &h : {Vec3{1, 2, -1}, Vec3{-2, 1, 3}}) {
                D.fill(0.0f);
                const float F2 = F2_of(h, icent);
                // Copied now, because the calls for the differences below work on DERIV as well.
                std::vector<float> d(static_cast<std::size_t>(np));
                for (int k = 0; k < np; ++k)
                    d[static_cast<std::size_t>(k)] = D(static_cast<std::size_t>(k));
                for (int k = 0; k < np; ++k) {
                    const Slot &r = refined[k];
                    float &p = t::Atom_Param_Table.value(r.iat, r.slot);
                    const float p0 = p;
                    // The betas are a few thousandths and multiply products of indices, so they
                    // need a smaller step.
                    const float step = r.slot >= 13 && r.slot <= 18 ? 2e-4f : 2e-3f;
                    p = p0 + step;
                    const double up = F2_of(h, icent);
                    // The step as it was really taken: p0 + step is rounded to float, and dividing
                    // by the nominal step would bring that rounding into the quotient.
                    const float hu = p - p0;
                    p = p0 - step;
                    const double down = F2_of(h, icent);
                    const float hd = p0 - p;
                    // Restored before the next slot, so that each difference starts from the same
                    // model.
                    p = p0;
                    const double cd = (up - down) / (static_cast<double>(hu) + hd);
                    EXPECT_NEAR(d[static_cast<std::size_t>(k)], cd, 3e-3 * std::abs(cd) + 2e-4 * F2)
                        << "atom " << r.iat << " slot " << r.slot << " icent " << icent << " exact "
                        << exact << " h " << h[0] << h[1] << h[2];
                }
            }
        }
    // Fixed slots and inactive refinement add nothing.
    t::No_Refined_Atom_Params[0] = true;
    // The slots keep their numbers and multipliers, so the switch for phase 1 alone has to hold
    // the derivatives at zero.
    D.fill(0.0f);
    F2_of({1, 2, -1}, 1);
    for (int k = 0; k < np; ++k)
        EXPECT_EQ(D(static_cast<std::size_t>(k)), 0.0f);
}

} // namespace
