// Sf_Nuclear against python3-cctbx direct sums (fixtures of
// scripts/fixtures/make_engine_structure_factor_fixtures.py), hand values, the edge
// cases of the operator ranges and partial structure factors, and derivatives
// against central differences of F2.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/structure_factors/fast_rows.h"
#include "engine/structure_factors/nuclear_lanes.h"
#include "engine/structure_factors/structure_factors.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;

float nuclear(const Vec3 &h, int iref = 1, int ip = 1) {
    float F2 = -1;
    sfac::Sf_Nuclear(ip, iref, 1, t::Phase_Symmetry[0].Nsym, t::Phase_Header[0].Nat, 0,
                     t::Phase_Symmetry[0].Cen, h, ss_of(1, h), F2);
    return F2;
}

Vec3 hv(int h, int k, int l) {
    return Vec3{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
}

// Slots of atoms 1..nat refined, one parameter each, multipliers 1; the
// parameters' count.
int refine_slots(int nat, std::initializer_list<int> slots) {
    int np = 0;
    for (int a = 1; a <= nat; ++a)
        for (int s : slots) {
            t::Atom_Param_Table.param_number(a, s) = ++np;
            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)] = 1.0f;
        }
    lkrn_run_globals::Refined_Parameter_Count = np;
    return np;
}

// Every fixture reflection within 1e-4 relative for F2 above 1e-3 of the largest.
void expect_fixture(const Model &m, bool exact) {
    double fmax = 0;
    for (const auto &r : m.refl)
        fmax = std::max(fmax, exact ? r.f2_exact : r.f2_friedel);
    int checked = 0;
    for (const auto &r : m.refl) {
        const double ref = exact ? r.f2_exact : r.f2_friedel;
        const float F2 = nuclear(hv(r.h, r.k, r.l));
        if (ref > 1e-3 * fmax) {
            EXPECT_NEAR(F2, ref, 1e-4 * ref) << r.h << " " << r.k << " " << r.l;
            ++checked;
        } else {
            EXPECT_NEAR(F2, ref, 2e-7 * fmax) << r.h << " " << r.k << " " << r.l;
        }
    }
    EXPECT_GT(checked, 0);
}

class Nuclear : public ::testing::Test {
protected:
    void SetUp() override { allocate_arrays(); }
};

TEST_F(Nuclear, NaClAgainstCctbxAndTheHandValues) {
    const Model m = load_phase("nacl_xray", 0);
    ASSERT_EQ(t::Phase_Symmetry[0].Nsym, 24);
    ASSERT_EQ(t::Phase_Symmetry[0].Cen, 2);
    ASSERT_EQ(t::Nfact[0], 64);
    ASSERT_EQ(t::Afact[0], 8.0f);
    expect_fixture(m, false);
    EXPECT_NEAR(nuclear(hv(2, 0, 0)), 7290.81f, 0.02f);
    EXPECT_NEAR(nuclear(hv(2, 2, 0)), 5317.42f, 0.02f);
    t::Fou[0] = 1;
    EXPECT_NEAR(nuclear(hv(1, 1, 1)), 324.933f, 0.002f);
    EXPECT_NEAR(wa::Reflection_Arrays.ASFA(0, 0), -18.026f, 0.001f);
    EXPECT_EQ(wa::Reflection_Arrays.BSFA(0, 0), 0.0f);
    EXPECT_NEAR(wa::Reflection_Arrays.PHASEN(0, 0), 3.14159265f, 1e-6f);
}

TEST_F(Nuclear, ZnSFriedelAverageAndTheExactValueOfIntegratedIntensities) {
    const std::map<std::string, std::array<float, 2>> disp{{"zn", {-1.5f, 0.68f}},
                                                           {"s", {0.3f, 0.56f}}};
    const Model m = load_phase("zns_anomalous", 0, nullptr, &disp);
    ASSERT_EQ(t::Phase_Symmetry[0].Cen, 1);
    ASSERT_EQ(t::Nfact[0], 16);
    expect_fixture(m, false);
    // Reference values given to two decimals with the model (their cell is not
    // stated: 2e-4 here, cctbx above at 1e-4).
    EXPECT_NEAR(nuclear(hv(1, 1, 1)), 11938.93f, 3.0f);
    EXPECT_NEAR(nuclear(hv(3, 1, 1)), 7158.40f, 1.5f);
    t::Phase_Pattern[0][0].Irf = 4;
    t::Int_Data_Type[0][0] = 1;
    expect_fixture(m, true);
    // 11778 would be F(-h): the sign convention reversed.
    EXPECT_NEAR(nuclear(hv(1, 1, 1)), 12099.84f, 3.0f);
    EXPECT_NEAR(nuclear(hv(3, 1, 1)), 7018.85f, 1.5f);
    t::Int_Data_Type[0][0] = 2; // clusters: the Friedel average again
    EXPECT_NEAR(nuclear(hv(1, 1, 1)), 11938.93f, 3.0f);
}

TEST_F(Nuclear, PbSO4NeutronAndCuKAlphaAgainstCctbx) {
    const std::map<std::string, float> b{{"pb", 0.9405f}, {"s", 0.2847f}, {"o", 0.5803f}};
    Model m = load_phase("pbso4_neutron", 0, &b);
    ASSERT_EQ(t::Phase_Symmetry[0].Nsym, 4);
    ASSERT_EQ(t::Phase_Symmetry[0].Cen, 2);
    expect_fixture(m, false);
    m = load_phase("pbso4_xray_cu", 3);
    EXPECT_EQ(t::Dfp[0][0], -4.818f); // the table's Pb row at Cu K-alpha1
    EXPECT_EQ(t::Dfpp[0][0], 8.502f);
    expect_fixture(m, false);
}

TEST_F(Nuclear, RutileAnisotropicAgainstCctbx) {
    const Model m = load_phase("rutile_aniso", 0);
    EXPECT_EQ(t::N_t[0], 2);
    expect_fixture(m, false);
}

TEST_F(Nuclear, NeutronIronAndElectronSilicon) {
    clear_tables();
    set_phase_group(1, "I m -3 m");
    set_phase_cell(1, {2.8665f, 2.8665f, 2.8665f, 90, 90, 90});
    t::Phase_Header[0].Nat = 1;
    add_neutron_species(1, 1, 0.945f);
    set_atom(1, {"Fe", "fe", {0, 0, 0}, 1.0f / 96.0f * 2.0f, 0, {}}, 1);
    // bcc: two atoms a cell, F(110) = 2 b
    t::Atom_Param_Table.value(1, 5) = 2.0f / 96.0f;
    EXPECT_NEAR(nuclear(hv(1, 1, 0)), 3.5721f, 2e-4f);

    // Mott-Bethe: f = 0.023934 (Z - fx) / ss, fx with f' included.
    clear_tables();
    set_phase_group(1, "P 1");
    set_phase_cell(1, {5, 5, 5, 90, 90, 90});
    t::Phase_Header[0].Nat = 1;
    add_xray_species(1, 1, "si", 0);
    t::Phase_Pattern[0][0].Jtyp = 4;
    set_atom(1, {"Si", "si", {0, 0, 0}, 1, 0, {}}, 1);
    float F2 = 0;
    sfac::Sf_Nuclear(1, 1, 1, 1, 1, 0, 1, hv(1, 0, 0), 0.25f, F2);
    EXPECT_NEAR(std::sqrt(F2), 0.74290f, 2e-5f);
}

// Two atoms in P-1-like listing: operator ranges of the atom.
TEST_F(Nuclear, OperatorRangesOfAnAtom) {
    clear_tables();
    set_phase_group(1, "P 4/m m m"); // eight listed operators
    set_phase_cell(1, {4, 4, 5, 90, 90, 90});
    t::Phase_Header[0].Nat = 1;
    t::Phase_Symmetry[0].Nsym = 8;
    add_neutron_species(1, 1, 1.0f);
    const Atom_Model a{"A", "a", {0.1f, 0.23f, 0.37f}, 1, 0, {}};
    set_atom(1, a, 1);
    const Vec3 h = hv(1, 2, 3);
    const auto &ops = t::Phase_Symmetry[0].Space_Group.SymOp;
    auto term = [&](int n) {
        const auto &R = ops[static_cast<std::size_t>(n - 1)].Rot;
        const auto &tr = ops[static_cast<std::size_t>(n - 1)].Tr;
        double p = 0;
        for (std::size_t m = 0; m < 3; ++m) {
            double hm = 0;
            for (std::size_t i = 0; i < 3; ++i)
                hm += static_cast<double>(h[i]) * R(i, m);
            p += hm * static_cast<double>(a.x[m]) + static_cast<double>(h[m] * tr[m]);
        }
        return std::cos(2 * M_PI * p);
    };
    const double nf = t::Nfact[0];
    t::In[0] = 3;
    t::Fin[0] = 5;
    double A = term(1) + term(4) + term(5);
    EXPECT_NEAR(nuclear(h), nf * A * A, 1e-4 * nf);
    t::In[0] = 1;
    t::Fin[0] = 3;
    A = term(1) + term(2) + term(3);
    EXPECT_NEAR(nuclear(h), nf * A * A, 1e-4 * nf);
    t::In[0] = 5;
    t::Fin[0] = 4; // empty list
    EXPECT_EQ(nuclear(h), 0.0f);
    t::In[0] = 0;
    t::Fin[0] = 4; // not given: all eight
    A = 0;
    for (int n = 1; n <= 8; ++n)
        A += term(n);
    EXPECT_NEAR(nuclear(h), nf * A * A, 1e-4 * nf);
    // Operator 1 counts as the identity whatever is stored.
    const float plain = nuclear(h);
    auto &op1 = t::Phase_Symmetry[0].Space_Group.SymOp[0];
    const auto saved = op1;
    op1.Rot = Mat3i{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};
    op1.Tr = Vec3{0.5f, 0, 0};
    EXPECT_EQ(nuclear(h), plain);
    op1 = saved;
    // No operators at all.
    float F2 = -1;
    sfac::Sf_Nuclear(1, 1, 1, 0, 1, 0, 2, h, ss_of(1, h), F2);
    EXPECT_EQ(F2, 0.0f);
}

TEST_F(Nuclear, NoAtomsAndThePartialStructureFactorModes) {
    load_phase("nacl_xray", 0);
    auto &ra = wa::Reflection_Arrays;
    ra.ASFA(4, 0) = 99;
    float F2 = -1;
    sfac::Sf_Nuclear(1, 5, 1, 24, 0, 0, 2, hv(2, 0, 0), 0.1f, F2);
    EXPECT_EQ(F2, 0.0f);
    EXPECT_EQ(ra.ASFA(4, 0), 0.0f);
    EXPECT_EQ(ra.BSFA(4, 0), 0.0f);
    for (int irf : {3, -4}) {
        t::Phase_Pattern[0][0].Irf = irf;
        ra.ASFA(4, 0) = 16.0f; // a = 2, b = 1 after Afact 8
        ra.BSFA(4, 0) = 8.0f;
        sfac::Sf_Nuclear(1, 5, 1, 24, 0, 0, 2, hv(2, 0, 0), 0.1f, F2);
        EXPECT_FLOAT_EQ(F2, 64.0f * 5.0f);
        EXPECT_EQ(ra.ASFA(4, 0), 16.0f);
        EXPECT_EQ(ra.BSFA(4, 0), 8.0f);
        // With the atoms: the stored part adds to A and B.
        t::Phase_Pattern[0][0].Irf = 0;
        const float plain = nuclear(hv(2, 0, 0), 6);
        const float A = ra.ASFA(5, 0) / 8.0f;
        t::Phase_Pattern[0][0].Irf = irf;
        ra.ASFA(6, 0) = 16.0f;
        ra.BSFA(6, 0) = 8.0f;
        const float with = nuclear(hv(2, 0, 0), 7);
        EXPECT_NEAR(with, 64.0f * ((A + 2) * (A + 2) + 1), 1e-5f * plain);
        t::Phase_Pattern[0][0].Irf = 0;
    }
    // A = B = 0 stores the phase angle 0.
    t::Fou[0] = 1;
    ra.PHASEN(4, 0) = 5;
    sfac::Sf_Nuclear(1, 5, 1, 24, 0, 0, 2, hv(2, 0, 0), 0.1f, F2);
    EXPECT_EQ(ra.PHASEN(4, 0), 0.0f);
}

// --- derivatives --------------------------------------------------------------

struct Slot_Case {
    int atom, slot;
    float mult;
};

// DERIV(n) of every refined slot equals mult times the central difference of F2.
void expect_derivatives(const std::vector<Slot_Case> &cases, const Vec3 &h, double rel) {
    auto &at = t::Atom_Param_Table;
    lkrn_run_globals::Refined_Parameter_Count = static_cast<int>(cases.size());
    for (std::size_t n = 0; n < cases.size(); ++n) {
        at.param_number(cases[n].atom, cases[n].slot) = static_cast<int>(n) + 1;
        t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(cases[n].atom, cases[n].slot)] =
            cases[n].mult;
    }
    auto &D = wa::Work_Arrays.DERIV;
    D.fill(0.0f);
    const float F0 = nuclear(h);
    std::vector<float> got(cases.size());
    for (std::size_t n = 0; n < cases.size(); ++n)
        got[n] = D(n);
    lkrn_run_globals::Refined_Parameter_Count = 0;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        float &v = at.value(cases[n].atom, cases[n].slot);
        const float v0 = v;
        const float step = cases[n].slot <= 3 ? 2e-4f : cases[n].slot >= 13 ? 1e-4f : 1e-2f;
        v = v0 + step;
        const double fp = nuclear(h);
        v = v0 - step;
        const double fm = nuclear(h);
        v = v0;
        const double num = cases[n].mult * (fp - fm) / (2.0 * step);
        EXPECT_NEAR(got[n], num, rel * (std::abs(F0) + std::abs(num)) + 1e-3)
            << "atom " << cases[n].atom << " slot " << cases[n].slot << " mult " << cases[n].mult;
    }
    for (const auto &c : cases)
        at.param_number(c.atom, c.slot) = 0;
}

std::vector<Slot_Case> all_slots(int natoms) {
    std::vector<Slot_Case> c;
    const std::array<float, 3> mults{1.0f, -1.0f, 0.5f};
    int i = 0;
    for (int a = 1; a <= natoms; ++a)
        for (int s : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18})
            c.push_back({a, s, mults[static_cast<std::size_t>(i++ % 3)]});
    return c;
}

// A triclinic structure with anisotropic atoms, acentric and centric, f'' zero
// and not, both F2 modes; one atom at occupancy 0.
TEST_F(Nuclear, DerivativesEqualCentralDifferences) {
    for (int cen : {1, 2}) {
        for (float fpp : {0.0f, 3.5f}) {
            for (int mode : {0, 4}) {
                clear_tables();
                set_phase_group(1, cen == 1 ? "P 1" : "P -1");
                set_phase_cell(1, {5.1f, 6.3f, 7.2f, 81, 97, 105});
                t::Phase_Header[0].Nat = 3;
                const float fp = 0.4f;
                add_xray_species(1, 1, "fe", 0, &fp, &fpp);
                add_xray_species(1, 2, "o", 0);
                set_atom(1,
                         {"Fe",
                          "fe",
                          {0.11f, 0.27f, 0.33f},
                          1.0f,
                          0.6f,
                          {0.004f, 0.003f, 0.005f, 0.001f, -0.0005f, 0.0008f}},
                         1);
                set_atom(2,
                         {"O1",
                          "o",
                          {0.41f, 0.07f, 0.79f},
                          0.8f,
                          1.1f,
                          {0.006f, 0.004f, 0.003f, -0.001f, 0.0007f, 0.0002f}},
                         2);
                set_atom(3,
                         {"O2",
                          "o",
                          {0.71f, 0.57f, 0.19f},
                          0.0f,
                          0.9f,
                          {0.005f, 0.005f, 0.004f, 0.0f, 0.001f, -0.0004f}},
                         2);
                t::Phase_Pattern[0][0].Irf = mode;
                t::Int_Data_Type[0][0] = 1;
                for (const Vec3 &h : {hv(1, 2, 3), hv(-2, 1, 4)})
                    expect_derivatives(all_slots(3), h, 2e-3);
            }
        }
    }
}

// Anisotropic atoms whose betas are all zero still have beta derivatives, as an
// anisotropic refinement started from zero betas needs: every atom on the whole
// list (the lanes read the atom table) and one on part of it (summed alone).
TEST_F(Nuclear, ZeroBetasOfAnisotropicAtomsHaveTheirDerivatives) {
    for (bool partial : {false, true}) {
        clear_tables();
        set_phase_group(1, "P 21/n");
        set_phase_cell(1, {7.1f, 8.3f, 9.2f, 90, 101, 90});
        t::Phase_Header[0].Nat = 3;
        add_xray_species(1, 1, "fe", 0);
        add_xray_species(1, 2, "o", 0);
        set_atom(1, {"Fe", "fe", {0.11f, 0.27f, 0.33f}, 1.0f, 0.6f, {}}, 1);
        set_atom(2, {"O1", "o", {0.41f, 0.07f, 0.79f}, 0.8f, 1.1f, {}}, 2);
        set_atom(3, {"O2", "o", {0.71f, 0.57f, 0.19f}, 1.0f, 0.9f, {}}, 2);
        t::N_t.fill(2);
        if (partial) {
            t::In[2] = 1;
            t::Fin[2] = 1;
        }
        std::vector<Slot_Case> betas;
        for (int a = 1; a <= 3; ++a)
            for (int s = 13; s <= 18; ++s)
                betas.push_back({a, s, 1.0f});
        for (int cen : {1, 2}) {
            t::Phase_Symmetry[0].Cen = cen;
            for (const Vec3 &h : {hv(1, 2, 3), hv(-2, 1, 4)})
                expect_derivatives(betas, h, 2e-3);
        }
    }
}

// A multiplier 0 adds nothing; the flag of a phase without refined atoms and
// |Cry| 2 switch derivatives off.
TEST_F(Nuclear, DerivativeConditions) {
    load_phase("nacl_xray", 0);
    auto &at = t::Atom_Param_Table;
    at.param_number(1, 4) = 1;
    t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(1, 4)] = 0.0f;
    lkrn_run_globals::Refined_Parameter_Count = 1;
    auto &D = wa::Work_Arrays.DERIV;
    D.fill(0.0f);
    nuclear(hv(2, 0, 0));
    EXPECT_EQ(D(0), 0.0f);
    t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(1, 4)] = 1.0f;
    nuclear(hv(2, 0, 0));
    EXPECT_LT(D(0), 0.0f);
    D.fill(0.0f);
    t::Cry = -2;
    nuclear(hv(2, 0, 0));
    EXPECT_EQ(D(0), 0.0f);
    t::Cry = 0;
    t::No_Refined_Atom_Params[0] = true;
    nuclear(hv(2, 0, 0));
    EXPECT_EQ(D(0), 0.0f);
}

// NaCl single crystal (NaCl.res model, Mo K-alpha, column 4) against the Fc^2
// of SHELXL's NaCl.fcf.
TEST_F(Nuclear, NaClSingleCrystalAgainstShelxl) {
    clear_tables();
    set_phase_group(1, "F m -3 m");
    const float a = 5.641087f;
    set_phase_cell(1, {a, a, a, 90, 90, 90});
    t::Phase_Header[0].Nat = 2;
    add_xray_species(1, 1, "cl", 4);
    add_xray_species(1, 2, "na", 4);
    const float b_cl = 8.0f * 9.8696044f * 0.01793f, b_na = 8.0f * 9.8696044f * 0.02129f;
    set_atom(1, {"Cl1", "cl", {0, 0, 0}, 1.0f / 48.0f, b_cl, {}}, 1);
    set_atom(2, {"Na1", "na", {0.5f, 0, 0}, 1.0f / 48.0f, b_na, {}}, 2);
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/single_crystal/NaCl.fcf");
    std::string line;
    bool data = false;
    int n = 0;
    double sum2 = 0;
    while (std::getline(in, line)) {
        if (line.find("_refln_observed_status") != std::string::npos) {
            data = true;
            continue;
        }
        if (!data || line.empty())
            continue;
        std::istringstream s(line);
        int h, k, l;
        double fc2;
        if (!(s >> h >> k >> l >> fc2))
            continue;
        const float F2 = nuclear(hv(h, k, l));
        const double rel = (F2 - fc2) / fc2;
        EXPECT_LT(std::abs(rel), 0.02) << h << " " << k << " " << l;
        sum2 += rel * rel;
        ++n;
    }
    EXPECT_EQ(n, 111);
    EXPECT_LT(std::sqrt(sum2 / n), 0.01);
}

// The eight-lane sums give the bits of the four-lane ones: general groups,
// 13 atoms (one group of eight, one of four and one more; one at the origin,
// whose phases are exactly zero), isotropic and anisotropic (every atom, or
// the seventh alone), every atom on the whole list or some on part of it (the
// gathered lanes), the second species code within the lanes' look-up (2) or
// past it (9), acentric and centric, with the derivatives of every slot.
// Atoms sharing one B take one weight for all: the same bits as weights formed
// atom by atom, which an appended atom of zero occupancy and another B forces.
// The last atom's B changes between calls, and the change is seen.
TEST_F(Nuclear, SharedThermalWeightsEqualWeightsAtomByAtom) {
    constexpr int nat = 11;
    auto &ra = wa::Reflection_Arrays;
    auto &D = wa::Work_Arrays.DERIV;
    for (const char *group : {"P 1", "P 21/n"}) {
        clear_tables();
        set_phase_group(1, group);
        set_phase_cell(1, {10.3f, 9.1f, 12.7f, 90, 97.5f, 90});
        add_xray_species(1, 1, "pb", 0);
        add_xray_species(1, 2, "o", 0);
        for (int a = 1; a <= nat + 1; ++a) {
            const float u = 0.067f * static_cast<float>(a);
            set_atom(a,
                     {"A",
                      a % 3 == 0 ? "pb" : "o",
                      Vec3{u, 0.41f - 0.5f * u, 0.87f * u + 0.03f},
                      a == nat + 1 ? 0.0f : 1.0f,
                      a == nat + 1 ? 2.5f : 0.6f,
                      {}},
                     a % 3 == 0 ? 1 : 2);
        }
        const int np = refine_slots(nat, {1, 2, 3, 4, 5});
        const Vec3 h = hv(3, -2, 5);
        auto run = [&](int n, int icent) {
            D.fill(0.0f);
            float F2 = -1;
            sfac::Sf_Nuclear(1, 1, 1, t::Phase_Symmetry[0].Nsym, n, 0, icent, h, ss_of(1, h), F2);
            std::vector<std::uint32_t> g{std::bit_cast<std::uint32_t>(F2),
                                         std::bit_cast<std::uint32_t>(ra.ASFA(0, 0)),
                                         std::bit_cast<std::uint32_t>(ra.BSFA(0, 0))};
            for (int i = 0; i < np; ++i)
                g.push_back(std::bit_cast<std::uint32_t>(D(static_cast<std::size_t>(i))));
            return g;
        };
        for (bool wide : {false, true}) {
            sfac::detail::use_wide_lanes(wide);
            for (int icent : {1, 2}) {
                std::vector<std::uint32_t> shared;
                for (float b_last : {0.6f, 1.1f}) {
                    t::Atom_Param_Table.value(nat, 4) = b_last; // Biso
                    const auto got = run(nat, icent);
                    EXPECT_EQ(got, run(nat + 1, icent))
                        << group << " wide " << wide << " icent " << icent << " B " << b_last;
                    if (shared.empty())
                        shared = got;
                    else
                        EXPECT_NE(got, shared) << group << " the change of B is not seen";
                }
            }
        }
        sfac::detail::use_wide_lanes(true);
        lkrn_run_globals::Refined_Parameter_Count = 0;
    }
}

TEST_F(Nuclear, EightLaneSumsEqualFourLaneSums) {
    if (!sfac::detail::wide_lanes_available())
        GTEST_SKIP() << "no AVX2 here";
    struct Case {
        const char *group;
        bool aniso, partial;
        int aniso_atom = 0, o_code = 2; // the one anisotropic atom; the code of O
    };
    const Case cases[] = {{"P 1", false, false},      {"P 21/n", false, false},
                          {"P 21/n", true, true},     {"P n m a", true, false},
                          {"P n m a", false, true},   {"P 1", false, false, 7, 9},
                          {"P 21/n", false, false, 7}};
    constexpr int nat = 13;
    auto &ra = wa::Reflection_Arrays;
    auto &D = wa::Work_Arrays.DERIV;
    for (const Case &c : cases) {
        clear_tables();
        set_phase_group(1, c.group);
        set_phase_cell(1, {10.3f, 9.1f, 12.7f, 90, c.group[2] == '2' ? 97.5f : 90, 90});
        const float fp = 0.3f, fpp = 1.7f;
        add_xray_species(1, 1, "pb", 0, &fp, &fpp);
        add_xray_species(1, c.o_code, "o", 0);
        t::Phase_Header[0].Nat = nat;
        for (int a = 1; a <= nat; ++a) {
            const float u = 0.071f * static_cast<float>(a);
            std::array<float, 6> beta{};
            if (c.aniso || a == c.aniso_atom)
                beta = {0.002f + 0.001f * u, 0.003f, 0.0025f, 0.0004f * u, -0.0003f, 0.0002f};
            set_atom(a,
                     {"A", a % 3 == 0 ? "pb" : "o",
                      a == 4 ? Vec3{0, 0, 0} : Vec3{u, 0.37f - 0.5f * u, 0.91f * u + 0.05f},
                      a == 5 ? 0.5f : 1.0f, 0.4f + u, beta},
                     a % 3 == 0 ? 1 : c.o_code);
            if (c.partial && a % 4 == 1) {
                t::In[static_cast<std::size_t>(a - 1)] = 1;
                t::Fin[static_cast<std::size_t>(a - 1)] = 2;
            }
        }
        const int np = refine_slots(nat, {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18});
        for (int icent : {1, 2}) {
            int iref = 0;
            for (const Vec3 &h :
                 {hv(1, 2, 3), hv(-4, 1, 7), hv(3, -5, 1), hv(0, 6, 0), hv(-1, -2, -3)}) {
                ++iref;
                std::array<std::vector<float>, 2> got;
                for (bool wide : {false, true}) {
                    sfac::detail::use_wide_lanes(wide);
                    D.fill(0.0f);
                    float F2 = -1;
                    sfac::Sf_Nuclear(1, iref, 1, t::Phase_Symmetry[0].Nsym, nat, 0, icent, h,
                                     ss_of(1, h), F2);
                    auto &g = got[wide ? 1 : 0];
                    g = {F2, ra.ASFA(static_cast<std::size_t>(iref - 1), 0),
                         ra.BSFA(static_cast<std::size_t>(iref - 1), 0),
                         ra.PHASEN(static_cast<std::size_t>(iref - 1), 0)};
                    for (int n = 0; n < np; ++n)
                        g.push_back(D(static_cast<std::size_t>(n)));
                }
                sfac::detail::use_wide_lanes(true);
                for (std::size_t n = 0; n < got[0].size(); ++n)
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(got[0][n]),
                              std::bit_cast<std::uint32_t>(got[1][n]))
                        << c.group << (c.aniso ? " aniso" : "") << (c.partial ? " partial" : "")
                        << " icent " << icent << " reflection " << iref << " value " << n;
                EXPECT_NE(got[0][0], 0.0f);
            }
        }
        lkrn_run_globals::Refined_Parameter_Count = 0;
    }
}

// The plain sums of a reflection in double precision, one sine and cosine a
// term, from the tables as the test set them: F2 (Friedel average) and A.
struct Plain_F {
    double F2 = 0, A = 0;
};

// exact: |F(h)|^2, else the Friedel average.
Plain_F plain_nuclear(const std::array<int, 3> &h, int nat, bool acentric, bool exact) {
    const auto &at = t::Atom_Param_Table;
    const auto &g = t::Phase_Symmetry[0].Space_Group;
    const int nsym = t::Phase_Symmetry[0].Nsym;
    const float ss = ss_of(1, hv(h[0], h[1], h[2]));
    double U1 = 0, U2 = 0, U3 = 0, U4 = 0;
    for (int a = 1; a <= nat; ++a) {
        const int sp = t::Species_Index[0][static_cast<std::size_t>(a - 1)][0];
        const auto &c = t::Form_Factor_Tables[0][static_cast<std::size_t>(sp - 1)].f;
        double f = static_cast<double>(c[8]) + t::Dfp[0][static_cast<std::size_t>(sp - 1)];
        for (std::size_t i = 0; i < 4; ++i)
            f += static_cast<double>(c[2 * i]) * std::exp(-static_cast<double>(c[2 * i + 1]) * ss);
        const double fpp = t::Dfpp[0][static_cast<std::size_t>(sp - 1)];
        const double wt = static_cast<double>(at.value(a, 5)) *
                          std::exp(-static_cast<double>(at.value(a, 4)) * ss);
        const std::array<double, 3> x{at.value(a, 1), at.value(a, 2), at.value(a, 3)};
        double C = 0, S = 0;
        for (int n = 0; n < nsym; ++n) {
            const auto &op = g.SymOp[static_cast<std::size_t>(n)];
            double u = 0;
            for (int i = 0; i < 3; ++i) {
                double xi =
                    n == 0 ? x[static_cast<std::size_t>(i)] : op.Tr[static_cast<std::size_t>(i)];
                for (int j = 0; n > 0 && j < 3; ++j)
                    xi += op.Rot(i, j) * x[static_cast<std::size_t>(j)];
                u += h[static_cast<std::size_t>(i)] * xi;
            }
            C += std::cos(2 * M_PI * u);
            S += std::sin(2 * M_PI * u);
        }
        if (!acentric)
            S = 0;
        U1 += wt * f * C;
        U2 += wt * fpp * S;
        U3 += wt * fpp * C;
        U4 += wt * f * S;
    }
    const double A = U1 - U2, B = U3 + U4;
    return {t::Nfact[0] * (exact ? A * A + B * B : U1 * U1 + U2 * U2 + U3 * U3 + U4 * U4), A};
}

// The sum of the moduli of a reflection's terms, |w (f + i f'')| an atom and operator.
double term_moduli(const std::array<int, 3> &h, int nat) {
    const auto &at = t::Atom_Param_Table;
    const float ss = ss_of(1, hv(h[0], h[1], h[2]));
    double s = 0;
    for (int a = 1; a <= nat; ++a) {
        const int sp = t::Species_Index[0][static_cast<std::size_t>(a - 1)][0];
        const auto &c = t::Form_Factor_Tables[0][static_cast<std::size_t>(sp - 1)].f;
        double f = static_cast<double>(c[8]) + t::Dfp[0][static_cast<std::size_t>(sp - 1)];
        for (std::size_t i = 0; i < 4; ++i)
            f += static_cast<double>(c[2 * i]) * std::exp(-static_cast<double>(c[2 * i + 1]) * ss);
        const double fpp = t::Dfpp[0][static_cast<std::size_t>(sp - 1)];
        s += std::abs(at.value(a, 5)) * std::exp(-static_cast<double>(at.value(a, 4)) * ss) *
             std::hypot(f, fpp);
    }
    return s * t::Phase_Symmetry[0].Nsym;
}

// The rows of phases along each index that serve Sf_Nuclear in a refinement's
// second and later passes over its reflections give F2, A and every
// derivative of the plain double sums (the derivatives as their central
// differences), on a table of groups (centred lattices, acentric and centric
// sums, non-zero f''), with indices past a row's reseeding, after the atoms
// move, when the group changes under the same atoms and reflections, and with
// derivatives of the Friedel average and of |F(h)|^2.
TEST_F(Nuclear, RowsOfPhasesEqualPlainDoubleSums) {
    if (!sfac::detail::wide_rows_available())
        GTEST_SKIP() << "no AVX2 here";
    struct Case {
        const char *group;
        std::array<float, 6> cell;
    };
    const Case cases[] = {
        {"P 1", {10.3f, 9.1f, 12.7f, 83, 97.5f, 104}},
        {"P -1", {10.3f, 9.1f, 12.7f, 83, 97.5f, 104}},
        {"P 21/n", {10.3f, 9.1f, 12.7f, 90, 97.5f, 90}},
        {"C 2/c", {10.3f, 9.1f, 12.7f, 90, 97.5f, 90}},
        {"P 21 21 21", {10.3f, 9.1f, 12.7f, 90, 90, 90}},
        {"P n m a", {10.3f, 9.1f, 12.7f, 90, 90, 90}},
        {"P 43 21 2", {10.3f, 10.3f, 12.7f, 90, 90, 90}},
        {"I 41/a m d", {10.3f, 10.3f, 12.7f, 90, 90, 90}},
        {"R -3 c", {10.3f, 10.3f, 12.7f, 90, 90, 120}},
        {"P 63/m m c", {10.3f, 10.3f, 12.7f, 90, 90, 120}},
        {"F d -3 m", {10.3f, 10.3f, 10.3f, 90, 90, 90}},
    };
    constexpr int nat = 13;
    std::vector<std::array<int, 3>> refl;
    for (int i = 1; refl.size() < 40; ++i) {
        const std::array<int, 3> h{(7 * i) % 11 - 5, (5 * i) % 9 - 4, (3 * i) % 13 - 6};
        if (h != std::array<int, 3>{0, 0, 0})
            refl.push_back(h);
    }
    // Rows longer than one reseeding, of either sign.
    for (const std::array<int, 3> &h : {std::array<int, 3>{1, 2, 37}, {-3, 0, -45}, {0, 33, 1}})
        refl.push_back(h);
    auto &ra = wa::Reflection_Arrays;
    auto &D = wa::Work_Arrays.DERIV;
    auto &at = t::Atom_Param_Table;
    clear_tables();
    const float fp = -4.8f, fpp = 8.5f, fpp_o = 0.05f;
    add_xray_species(1, 1, "pb", 0, &fp, &fpp);
    add_xray_species(1, 2, "o", 0, nullptr, &fpp_o);
    t::Phase_Header[0].Nat = nat;
    float shift = 0;
    auto place = [&] {
        for (int a = 1; a <= nat; ++a) {
            const float u = 0.071f * static_cast<float>(a) + shift;
            set_atom(a,
                     {"A", a % 3 == 0 ? "pb" : "o", Vec3{u, 0.37f - 0.5f * u, 0.91f * u + 0.05f},
                      a == 5 ? 0.5f : 1.0f, a % 3 == 0 ? 0.6f : 1.3f},
                     a % 3 == 0 ? 1 : 2);
        }
    };
    place();
    // What earlier tests left kept is dropped; every call of these few atoms
    // and operators takes the rows.
    sfac::detail::use_nuclear_rows(true, 1);
    for (const Case &c : cases) {
        set_phase_group(1, c.group);
        set_phase_cell(1, c.cell);
        const int cen = t::Phase_Symmetry[0].Cen;
        const std::uint64_t served = sfac::detail::nuclear_rows_served();
        std::vector<std::array<std::uint32_t, 3>> first_bits(refl.size());
        // Three passes (the first seeds the rows of the first group), the atoms
        // move, two passes with derivatives and one without; the next group
        // starts from the same atoms.
        for (int pass = 0; pass < 7; ++pass) {
            if (pass == 3) {
                shift = shift == 0 ? 0.013f : 0.0f;
                place();
            }
            const bool deriv = pass == 4 || pass == 5, exact = pass == 5;
            t::Phase_Pattern[0][0].Irf = exact ? 4 : 0;
            t::Int_Data_Type[0][0] = exact ? 1 : 0;
            if (deriv)
                refine_slots(nat, {1, 2, 3, 4, 5});
            for (std::size_t r = 0; r < refl.size(); ++r) {
                const auto &h = refl[r];
                const Vec3 hr = hv(h[0], h[1], h[2]);
                D.fill(0.0f);
                float F2 = -1;
                sfac::Sf_Nuclear(1, static_cast<int>(r) + 1, 1, t::Phase_Symmetry[0].Nsym, nat, 0,
                                 cen, hr, ss_of(1, hr), F2);
                const Plain_F ref = plain_nuclear(h, nat, cen == 1, exact);
                // The size of the reflection: every term in phase.
                double size = 0;
                for (int a = 1; a <= nat; ++a)
                    size += at.value(a, 5) * (a % 3 == 0 ? 82.0 + fpp : 8.0);
                size *= t::Phase_Symmetry[0].Nsym;
                size = t::Nfact[0] * size * size;
                const std::string what = std::string(c.group) + " pass " + std::to_string(pass) +
                                         " hkl " + std::to_string(h[0]) + " " +
                                         std::to_string(h[1]) + " " + std::to_string(h[2]);
                EXPECT_NEAR(F2, ref.F2, 1e-6 * size) << what;
                EXPECT_NEAR(ra.ASFA(r, 0), ref.A * t::Afact[0], 1e-6 * std::sqrt(size)) << what;
                // The first pass (each reflection alone where the rows were
                // not yet formed) and the second (from one pass of rows over
                // all) give the same bits.
                const std::array<std::uint32_t, 3> bits{
                    std::bit_cast<std::uint32_t>(F2), std::bit_cast<std::uint32_t>(ra.ASFA(r, 0)),
                    std::bit_cast<std::uint32_t>(ra.BSFA(r, 0))};
                if (pass == 0)
                    first_bits[r] = bits;
                if (pass == 1) {
                    EXPECT_EQ(bits, first_bits[r]) << what;
                }
                if (!deriv)
                    continue;
                lkrn_run_globals::Refined_Parameter_Count = 0;
                int n = 0;
                for (int a = 1; a <= nat; ++a)
                    for (int s : {1, 2, 3, 4, 5}) {
                        float &v = at.value(a, s);
                        const float v0 = v;
                        const float step = s <= 3 ? 1e-4f : 1e-3f;
                        v = v0 + step;
                        const double up = plain_nuclear(h, nat, cen == 1, exact).F2;
                        v = v0 - step;
                        const double down = plain_nuclear(h, nat, cen == 1, exact).F2;
                        v = v0;
                        const double num = (up - down) / (static_cast<double>(v0 + step) -
                                                          static_cast<double>(v0 - step));
                        const double scale = s <= 3 ? 2 * M_PI * 45 : 4.0;
                        EXPECT_NEAR(D(static_cast<std::size_t>(n++)), num,
                                    1e-5 * scale * size + 1e-4 * std::abs(num))
                            << what << " atom " << a << " slot " << s;
                    }
                lkrn_run_globals::Refined_Parameter_Count = n;
            }
            for (int a = 1; deriv && a <= nat; ++a)
                for (int s = 1; s <= 5; ++s)
                    at.param_number(a, s) = 0;
            lkrn_run_globals::Refined_Parameter_Count = 0;
        }
        // Every pass after the first took the rows: the next group's first
        // pass too, since only its operators differ.
        EXPECT_GE(sfac::detail::nuclear_rows_served() - served, 6 * refl.size()) << c.group;
    }
    // By default a call of two eight-atom groups and two operators sums its
    // own lanes, pass after pass.
    set_phase_group(1, "P 21/n");
    set_phase_cell(1, cases[2].cell);
    sfac::detail::use_nuclear_rows(true);
    const std::uint64_t served = sfac::detail::nuclear_rows_served();
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t r = 0; r < refl.size(); ++r) {
            const Vec3 hr = hv(refl[r][0], refl[r][1], refl[r][2]);
            float F2 = -1;
            sfac::Sf_Nuclear(1, static_cast<int>(r) + 1, 1, t::Phase_Symmetry[0].Nsym, nat, 0,
                             t::Phase_Symmetry[0].Cen, hr, ss_of(1, hr), F2);
        }
    EXPECT_EQ(sfac::detail::nuclear_rows_served(), served);
}

// The weighted sums kept for calls too small for the rows: after each change
// of what they are formed from, made between two passes over the same
// reflections, a pass gives what one that forms every sum at its call gives
// (the factor memo off, so that nothing is kept), within the float rounding
// of the calls' own sums: each term's phase is rounded to a float of up to
// 16 turns, 1e-6 turn (6e-6 rad), and its sine and cosine within 2 ulp, where
// the kept sums' rows of phases are within 1e-14; 1e-5 of the reflection's
// size (a bound on the sum of the terms' moduli) holds both. Groups of one to six listed
// operators, centred and centric; 7 atoms (shorter than a vector) and 20; the
// changes: none, one atom moved, a B, an occupancy, a species code, an f', a
// beta made and unmade, an atom's operator range, the cell, a reflection's
// indices, the kind of sum, the partial structure factor mode, and the last
// atom's x, a beta and species. Each pass alone, and each within a sweep (as
// the cycle's profile pass makes them), which compares the state at its first
// call only.
TEST_F(Nuclear, KeptSumsEqualSumsFormedAtEachCall) {
    struct Case {
        const char *group;
        int nat;
    };
    const Case cases[] = {{"P 1", 20},
                          {"P 1", 7},
                          {"P -1", 7},
                          {"P 21/n", 7},
                          {"C 2/c", 7},
                          {"P n m a", 7},
                          {"P 21 21 21", 5},
                          {"R -3 c", 4},
                          // Fewer atoms than classes of partials, after a structure with more.
                          {"P 1", 3}};
    std::vector<Vec3> refl;
    for (int i = 1; refl.size() < 60; ++i) {
        const Vec3 h = hv((7 * i) % 11 - 5, (5 * i) % 9 - 4, (3 * i) % 13 - 6);
        if (h[0] != 0 || h[1] != 0 || h[2] != 0)
            refl.push_back(h);
    }
    auto &ra = wa::Reflection_Arrays;
    auto &at = t::Atom_Param_Table;
    sfac::detail::use_kept_results(true);
    for (const bool swept : {false, true})
        for (const Case &c : cases) {
            clear_tables();
            set_phase_group(1, c.group);
            std::array<float, 6> cell{10.3f, 9.1f, 12.7f, 90, 97.5f, 90};
            set_phase_cell(1, cell);
            const float fp = -4.8f, fpp = 8.5f;
            add_xray_species(1, 1, "pb", 0, &fp, &fpp);
            add_xray_species(1, 2, "o", 0);
            t::Phase_Header[0].Nat = c.nat;
            t::Fou[0] = 1; // the phases are stored too
            for (int a = 1; a <= c.nat; ++a) {
                const float u = 0.071f * static_cast<float>(a);
                set_atom(a,
                         {"A", a % 3 == 0 ? "pb" : "o",
                          Vec3{u, 0.37f - 0.5f * u, 0.91f * u + 0.05f}, 1.0f,
                          a % 3 == 0 ? 0.6f : 1.3f},
                         a % 3 == 0 ? 1 : 2);
            }
            int icent = t::Phase_Symmetry[0].Cen;
            auto pass = [&](bool kept) {
                sfac::detail::use_factor_memo(kept);
                std::optional<sfac::Nuclear_Sweep> sweep;
                if (kept && swept)
                    sweep.emplace();
                std::vector<std::array<float, 4>> got;
                for (std::size_t r = 0; r < refl.size(); ++r) {
                    float F2 = -1;
                    sfac::Sf_Nuclear(1, static_cast<int>(r) + 1, 1, t::Phase_Symmetry[0].Nsym,
                                     c.nat, 0, icent, refl[r], ss_of(1, refl[r]), F2);
                    got.push_back({F2, ra.ASFA(r, 0), ra.BSFA(r, 0), ra.PHASEN(r, 0)});
                }
                sfac::detail::use_factor_memo(true);
                return got;
            };
            // Every term's modulus bound: |f| of pb or o, |f''| of pb, each operator's
            // term, and each partial structure factor read (at most the same again).
            auto size = [&] {
                double s = 0;
                for (int a = 1; a <= c.nat; ++a)
                    s += std::abs(at.value(a, 5)) * (82.0 + 8.5);
                return 2 * s * t::Phase_Symmetry[0].Nsym * t::Afact[0];
            };
            auto same_within = [&](const std::vector<std::array<float, 4>> &kept,
                                   const std::vector<std::array<float, 4>> &alone,
                                   const std::string &what) {
                const double S = size(), tol = 1e-5 * S;
                for (std::size_t r = 0; r < kept.size(); ++r) {
                    const auto &k = kept[r], &o = alone[r];
                    const std::string at_r = what + ", reflection " + std::to_string(r + 1);
                    EXPECT_NEAR(k[0], o[0], 2 * tol * S / t::Afact[0] / t::Afact[0] * t::Nfact[0])
                        << at_r;
                    EXPECT_NEAR(k[1], o[1], tol) << at_r;
                    EXPECT_NEAR(k[2], o[2], tol) << at_r;
                    // The phase angle, where the modulus holds it to a thousandth of a turn.
                    const double F = std::hypot(o[1], o[2]);
                    if (t::Fou[0] != 0 && F > 1e3 * tol) {
                        double d = std::abs(static_cast<double>(k[3]) - o[3]);
                        d = std::min(d, 2 * M_PI - d);
                        EXPECT_LE(d, 2 * tol / F) << at_r;
                    }
                }
            };
            const std::uint64_t served = sfac::detail::kept_results_served();
            const std::vector<std::pair<const char *, std::function<void()>>> changes{
                {"none", [] {}},
                {"none again", [] {}},
                {"x of atom 2", [&] { at.value(2, 1) += 0.013f; }},
                {"B of atom 3", [&] { at.value(3, 4) = 2.1f; }},
                {"occupancy of atom 1", [&] { at.value(1, 5) = 0.5f; }},
                {"species of atom 4", [&] { t::Species_Index[0][3][0] = 1; }},
                {"f' of pb", [&] { t::Dfp[0][0] = -3.1f; }},
                {"beta11 of atom 2", [&] { at.value(2, 13) = 0.004f; }},
                {"beta11 of atom 2 back", [&] { at.value(2, 13) = 0.0f; }},
                {"y of atom 1", [&] { at.value(1, 2) -= 0.021f; }},
                {"operators of atom 2",
                 [&] {
                     t::In[1] = 1;
                     t::Fin[1] = 1;
                 }},
                {"operators of atom 2 back", [&] { t::In[1] = t::Fin[1] = 0; }},
                {"cell",
                 [&] {
                     cell[0] = 10.4f;
                     set_phase_cell(1, cell);
                 }},
                {"z of atom 3", [&] { at.value(3, 3) += 0.007f; }},
                {"indices of reflection 5", [&] { refl[4] = hv(2, -3, 4); }},
                {"x of atom 1", [&] { at.value(1, 1) += 0.003f; }},
                {"centric sum", [&] { icent = 2; }},
                {"x of atom 5", [&] { at.value(5, 1) += 0.003f; }},
                {"partial structure factors", [&] { t::Phase_Pattern[0][0].Irf = 3; }},
                {"y of atom 4", [&] { at.value(4, 2) += 0.003f; }},
                // The last atom: the compared words reach the end of the call's atoms.
                {"x of the last atom", [&] { at.value(c.nat, 1) += 0.004f; }},
                {"beta33 of the last atom", [&] { at.value(c.nat, 15) = 0.002f; }},
                {"beta33 of the last atom back", [&] { at.value(c.nat, 15) = 0.0f; }},
                {"species of the last atom", [&] { t::Species_Index[0][c.nat - 1][0] ^= 3; }},
            };
            for (const auto &[what, change] : changes) {
                change();
                const auto got = pass(true);
                same_within(got, pass(false),
                            std::string(c.group) + " " + std::to_string(c.nat) + " atoms: " + what +
                                (swept ? ", within sweeps" : ""));
            }
            t::Phase_Pattern[0][0].Irf = 0;
            t::Fou[0] = 0;
            EXPECT_GT(sfac::detail::kept_results_served(), served) << c.group;
        }
}

// The kept sums that every atom's move forms again (a refinement's cycle, FOX's speed
// test) equal the plain double sums to the float rounding of what Sf_Nuclear stores:
// F2 a sum of four squares of floats (4 ulp of F2), A a float times Afact (2 ulp of A),
// each sum within the few ulp of the species' float factors (5e-7 of S, the sum of the
// terms' moduli; 2 F S in F2), from rows of phases within 1e-14. The lanes' float
// phases lose up to 1e-5 rad a term at these indices, 2e-6 of S and more: the rows are
// what holds the bound. Indices to 40, past the rows' reseeding at 32; a run along l;
// one and several B values; acentric, centric and centred groups.
TEST_F(Nuclear, KeptSumsOfMovedAtomsEqualPlainDoubleSums) {
    if (!sfac::detail::wide_rows_available())
        GTEST_SKIP() << "no AVX2 here";
    struct Case {
        const char *group;
        int nat;
        bool one_b;
    };
    const Case cases[] = {{"P 1", 20, true},    {"P 1", 20, false},     {"P -1", 7, false},
                          {"P 21/n", 7, false}, {"C 2/c", 7, true},     {"P n m a", 5, false},
                          {"R -3 c", 4, false}, {"P 21 21 21", 3, true}};
    std::vector<std::array<int, 3>> refl;
    for (int i = 1; refl.size() < 48; ++i)
        refl.push_back({(7 * i) % 81 - 40, (5 * i) % 61 - 30, (3 * i) % 71 - 35});
    for (int l = -3; l <= 12; ++l)
        refl.push_back({4, -2, l});
    auto &ra = wa::Reflection_Arrays;
    auto &at = t::Atom_Param_Table;
    sfac::detail::use_kept_results(true);
    for (const Case &c : cases) {
        clear_tables();
        set_phase_group(1, c.group);
        set_phase_cell(1, {10.3f, 9.1f, 12.7f, 90, 97.5f, 90});
        const float fp = -4.8f, fpp = 8.5f;
        add_xray_species(1, 1, "pb", 0, &fp, &fpp);
        add_xray_species(1, 2, "o", 0);
        t::Phase_Header[0].Nat = c.nat;
        for (int a = 1; a <= c.nat; ++a) {
            const float u = 0.071f * static_cast<float>(a);
            set_atom(a,
                     {"A", a % 3 == 0 ? "pb" : "o", Vec3{u, 0.37f - 0.5f * u, 0.91f * u + 0.05f},
                      a % 4 == 0 ? 0.5f : 1.0f, c.one_b ? 0.9f : (a % 3 == 0 ? 0.6f : 1.3f)},
                     a % 3 == 0 ? 1 : 2);
        }
        const int icent = t::Phase_Symmetry[0].Cen;
        const std::uint64_t served = sfac::detail::kept_results_served();
        for (int pass = 0; pass < 4; ++pass) {
            const std::uint64_t before = sfac::detail::kept_results_served();
            // Every atom moves before each pass.
            for (int a = 1; a <= c.nat; ++a)
                for (int k = 1; k <= 3; ++k)
                    at.value(a, k) += 1e-3f * static_cast<float>(a + k);
            const sfac::Nuclear_Sweep sweep;
            for (std::size_t r = 0; r < refl.size(); ++r) {
                const auto &h = refl[r];
                const Vec3 hr = hv(h[0], h[1], h[2]);
                float F2 = -1;
                const std::uint64_t kept = sfac::detail::kept_results_served();
                sfac::Sf_Nuclear(1, static_cast<int>(r) + 1, 1, t::Phase_Symmetry[0].Nsym, c.nat, 0,
                                 icent, hr, ss_of(1, hr), F2);
                if (sfac::detail::kept_results_served() == kept)
                    continue; // summed at its call
                const Plain_F ref = plain_nuclear(h, c.nat, icent == 1, false);
                // The reflection's size: the sum of its terms' moduli |w (f + i f'')|.
                const double S = term_moduli(h, c.nat) * t::Afact[0];
                const double F = std::sqrt(ref.F2);
                const std::string what = std::string(c.group) + (c.one_b ? " one B" : "") +
                                         " pass " + std::to_string(pass) + " hkl " +
                                         std::to_string(h[0]) + " " + std::to_string(h[1]) + " " +
                                         std::to_string(h[2]);
                EXPECT_NEAR(F2, ref.F2, 3e-7 * ref.F2 + 1e-6 * F * S) << what;
                EXPECT_NEAR(ra.ASFA(r, 0), ref.A * t::Afact[0],
                            3e-7 * std::abs(ref.A * t::Afact[0]) + 5e-7 * S)
                    << what;
            }
            if (pass > 0)
                EXPECT_GE(sfac::detail::kept_results_served() - before, refl.size() - 1)
                    << c.group << " pass " << pass;
        }
        EXPECT_GT(sfac::detail::kept_results_served(), served) << c.group;
    }
}

// Within one sweep, the calls that differ from those that took the kept sums (the other kind
// of sum, a shorter operator list, fewer atoms, derivatives asked) take what they take where
// every call compares the state: F2, A, B and the derivatives of the same calls made without a
// sweep, bit for bit, each after the calls of the first kind have been served.
TEST_F(Nuclear, CallsOfAnotherKindWithinASweepTakeTheirOwnSums) {
    struct Case {
        const char *group;
        int nat;
    };
    const Case cases[] = {{"P 1", 20}, {"P 21/n", 7}, {"P n m a", 5}};
    std::vector<Vec3> refl;
    for (int i = 1; refl.size() < 24; ++i)
        refl.push_back(hv((7 * i) % 11 - 5, (5 * i) % 9 - 4, (3 * i) % 13 + 1));
    auto &ra = wa::Reflection_Arrays;
    auto &D = wa::Work_Arrays.DERIV;
    for (const Case &c : cases) {
        clear_tables();
        set_phase_group(1, c.group);
        set_phase_cell(1, {10.3f, 9.1f, 12.7f, 90, 97.5f, 90});
        const float fp = -4.8f, fpp = 8.5f;
        add_xray_species(1, 1, "pb", 0, &fp, &fpp);
        add_xray_species(1, 2, "o", 0);
        t::Phase_Header[0].Nat = c.nat;
        for (int a = 1; a <= c.nat; ++a) {
            const float u = 0.071f * static_cast<float>(a);
            set_atom(a,
                     {"A", a % 3 == 0 ? "pb" : "o", Vec3{u, 0.37f - 0.5f * u, 0.91f * u + 0.05f},
                      1.0f, a % 3 == 0 ? 0.6f : 1.3f},
                     a % 3 == 0 ? 1 : 2);
        }
        const int np = refine_slots(c.nat, {1, 4});
        lkrn_run_globals::Refined_Parameter_Count = 0;
        struct Kind {
            const char *what;
            int nsym, nat, icent;
            bool deriv;
        };
        const int nsym = t::Phase_Symmetry[0].Nsym, cen = t::Phase_Symmetry[0].Cen;
        const Kind first{"first", nsym, c.nat, cen, false};
        const Kind others[] = {{"other sum", nsym, c.nat, 3 - cen, false},
                               {"shorter list", std::max(nsym - 1, 1), c.nat, cen, false},
                               {"fewer atoms", nsym, c.nat - 1, cen, false},
                               {"derivatives", nsym, c.nat, cen, true}};
        // F2, A, B and the derivatives of every call, in their order.
        auto run = [&](bool swept) {
            sfac::detail::use_kept_results(true);
            std::optional<sfac::Nuclear_Sweep> sweep;
            if (swept)
                sweep.emplace();
            std::vector<std::uint32_t> got;
            auto call = [&](const Kind &k, std::size_t r) {
                lkrn_run_globals::Refined_Parameter_Count = k.deriv ? np : 0;
                D.fill(0.0f);
                float F2 = -1;
                sfac::Sf_Nuclear(1, static_cast<int>(r) + 1, 1, k.nsym, k.nat, 0, k.icent, refl[r],
                                 ss_of(1, refl[r]), F2);
                for (const float v : {F2, ra.ASFA(r, 0), ra.BSFA(r, 0)})
                    got.push_back(std::bit_cast<std::uint32_t>(v));
                for (int i = 0; k.deriv && i < np; ++i)
                    got.push_back(std::bit_cast<std::uint32_t>(D(static_cast<std::size_t>(i))));
                lkrn_run_globals::Refined_Parameter_Count = 0;
            };
            for (const Kind &k : others) {
                for (std::size_t r = 0; r < refl.size(); ++r)
                    call(first, r);
                for (std::size_t r = 0; r < refl.size(); ++r) {
                    call(k, r);
                    call(first, r);
                }
            }
            return got;
        };
        const auto alone = run(false);
        const auto swept = run(true);
        ASSERT_EQ(swept.size(), alone.size()) << c.group;
        for (std::size_t i = 0; i < alone.size(); ++i)
            ASSERT_EQ(swept[i], alone[i]) << c.group << ", word " << i;
    }
}

} // namespace

// The species' factors kept by reflection: after each change of what they are
// made from, made between two passes over the same reflections, the pass with
// the kept factors gives the bits of one that forms them at each call.
TEST_F(Nuclear, KeptScatteringFactorsFollowEveryChangeOfTheirInputs) {
    clear_tables();
    set_phase_group(1, "P 21/n");
    set_phase_cell(1, {10.3f, 9.1f, 12.7f, 90, 97.5f, 90});
    const float fp = 0.3f, fpp = 1.7f;
    add_xray_species(1, 1, "pb", 0, &fp, &fpp);
    add_xray_species(1, 2, "o", 0);
    add_xray_species(1, 3, "s", 0);
    constexpr int nat = 9;
    t::Phase_Header[0].Nat = nat;
    for (int a = 1; a <= nat; ++a) {
        const float u = 0.083f * static_cast<float>(a);
        const int s = a % 3 + 1;
        set_atom(a,
                 {"A",
                  s == 1   ? "pb"
                  : s == 2 ? "o"
                           : "s",
                  Vec3{u, 0.41f - 0.5f * u, 0.9f * u},
                  1.0f,
                  0.3f + u,
                  {}},
                 s);
    }
    const int np = refine_slots(nat, {1, 2, 3, 4, 5});
    std::vector<Vec3> refl{hv(1, 2, 3), hv(-4, 1, 7), hv(3, -5, 1), hv(0, 6, 0)};
    auto &ra = wa::Reflection_Arrays;
    auto &D = wa::Work_Arrays.DERIV;
    auto pass = [&](bool kept) {
        sfac::detail::use_factor_memo(kept);
        std::vector<std::uint32_t> got;
        for (std::size_t r = 0; r < refl.size(); ++r) {
            D.fill(0.0f);
            float F2 = -1;
            sfac::Sf_Nuclear(1, static_cast<int>(r) + 1, 1, t::Phase_Symmetry[0].Nsym, nat, 0, 1,
                             refl[r], ss_of(1, refl[r]), F2);
            for (float v : {F2, ra.ASFA(r, 0), ra.BSFA(r, 0)})
                got.push_back(std::bit_cast<std::uint32_t>(v));
            for (int n = 0; n < np; ++n)
                got.push_back(std::bit_cast<std::uint32_t>(D(static_cast<std::size_t>(n))));
        }
        sfac::detail::use_factor_memo(true);
        return got;
    };
    auto &ff = t::Form_Factor_Tables[0];
    // A table of 14 points (more than the coefficients' 11) whose last is the
    // largest reflection's abscissa.
    auto table_of = [&](int s) {
        float xm = 0;
        for (const Vec3 &h : refl)
            xm = std::max(xm, 2000.0f * std::sqrt(ss_of(1, h)));
        auto &rec = ff[static_cast<std::size_t>(s - 1)];
        rec.count = 14;
        for (std::size_t i = 0; i < 14; ++i) {
            rec.x[i] = xm * static_cast<float>(i) / 13.0f;
            rec.f[i] = 16.0f - 0.8f * static_cast<float>(i);
        }
    };
    auto set_b = [](float b) {
        for (int a = 1; a <= nat; ++a)
            t::Atom_Param_Table.value(a, 4) = b;
    };
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"none", [] {}},
        {"one B for all", [&] { set_b(0.7f); }},
        {"another shared B", [&] { set_b(0.75f); }},
        {"ss of a reflection", [&] { refl[1] = hv(-4, 2, 7); }},
        {"an a coefficient", [&] { ff[1].f[2] *= 1.01f; }},
        {"a b coefficient", [&] { ff[0].f[5] *= 1.01f; }},
        {"the c coefficient", [&] { ff[2].f[8] += 0.01f; }},
        {"f'", [] { t::Dfp[0][1] = -0.2f; }},
        {"f''", [] { t::Dfpp[0][2] = 0.4f; }},
        {"electrons", [] { t::Phase_Pattern[0][0].Jtyp = 4; }},
        {"Z of electrons", [&] { ff[0].f[10] = 83.0f; }},
        {"x-rays again", [] { t::Phase_Pattern[0][0].Jtyp = 0; }},
        {"table mode", [&] { table_of(2), t::Nsc[0] = -2; }},
        {"a table value past the coefficients", [&] { ff[1].f[13] = 0.5f; }},
        {"a table abscissa", [&] { ff[1].x[13] *= 1.1f; }},
        {"a shorter table", [&] { ff[1].count = 13; }},
        {"coefficients again", [] { t::Nsc[0] = 0; }},
    };
    std::vector<std::uint32_t> before = pass(true);
    for (const auto &[what, change] : changes) {
        change();
        const auto kept = pass(true);
        EXPECT_EQ(kept, pass(false)) << what;
        if (std::string(what) != "none") {
            EXPECT_NE(kept, before) << what << " changes nothing";
        }
        before = kept;
    }
    lkrn_run_globals::Refined_Parameter_Count = 0;
}
