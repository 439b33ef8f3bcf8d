// Commensurately modulated phases: the fraction search and supercells, the
// refusals at preparation, the parent-structure term, one wave against the
// explicit supercell of the displaced copies, the inversion partners against
// explicitly listed ones, centred parents against Sf_Nuclear, derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "../support/capture_roles.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/results_state.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/program_stop.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;
namespace rs = lkrn_results_state;

// The marks are global and outlive a test. modulated_phase zeroes them for each new parent phase,
// and the derivative test zeroes them again once it has numbered its parameters, just before the
// call that must take those numbers into account.
void clear_modulated_marks() {
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
}

// Replaces the whole vector list of phase 1. The count Nvk, the vectors and the Integral flags
// have to agree in length, so all three are taken from k; an empty k leaves a phase without
// vectors.
void set_vectors(const std::vector<Vec3> &k, char mark = 'N') {
    auto &pv = t::Propagation_Vectors[0];
    pv = {};
    pv.Nvk = static_cast<int>(k.size());
    pv.Mark = mark;
    pv.k = k;
    pv.Integral.assign(k.size(), 0);
}

TEST(Modulated, DenominatorsAndSupercells) {
    struct Case {
        float k;
        int den;
    };
    // Two of the denominators show the tolerance of 0.001 on a component. For 0.02, 1/47 = 0.02128
    // is 0.00128 away but 1/48 = 0.02083 only 0.00083, hence 48. For 0.0004, zero does not count
    // as its fraction, and 1/715 = 0.0013986 is the first 1/d less than 0.001 away. The sign plays
    // no part: -0.25 gives 4.
    for (const Case &c : {Case{0.5f, 2}, Case{1.0f / 3.0f, 3}, Case{0.25f, 4}, Case{0.4f, 5},
                          Case{0.7f, 10}, Case{0.1234f, 49}, Case{0.02f, 48}, Case{0.3335f, 3},
                          Case{0.9995f, 2}, Case{0.0004f, 715}, Case{2.0f, 1}, Case{-0.25f, 4}}) {
        set_vectors({{c.k, 0, 0}});
        std::array<int, 3> m{};
        EXPECT_TRUE(sfac::Supercell_Multiplicity(1, 1, m)) << c.k;
        EXPECT_EQ(m[0], c.den) << c.k;
    }
    // The integral mark makes every component count as an integer.
    set_vectors({{0.5f, 0.25f, 0}});
    // Without the mark the vector (1/2 1/4 0) would give 2, 4 and 1.
    t::Propagation_Vectors[0].Integral[0] = 1;
    std::array<int, 3> m{};
    sfac::Supercell_Multiplicity(1, 1, m);
    EXPECT_EQ(m, (std::array<int, 3>{1, 1, 1}));
    // No fraction: refused, multiplicities 1.
    for (float k : {1.001f, 1.998f, 300.3f}) {
        set_vectors({{k, 0, 0}});
        EXPECT_FALSE(sfac::Supercell_Multiplicity(1, 1, m)) << k;
        EXPECT_EQ(m, (std::array<int, 3>{1, 1, 1}));
    }
    struct Cell_Case {
        std::vector<Vec3> k;
        std::array<int, 3> N;
    };
    // Each axis takes the least common multiple of its denominators over all vectors: 1/2 and 1/3
    // along a give 6, while 1/3 and -1/3 stay at 3. A zero component and an empty list both give
    // 1.
    for (const Cell_Case &c : {Cell_Case{{{0.5f, 1.0f / 3.0f, 0}}, {2, 3, 1}},
                               Cell_Case{{{0.5f, 1.0f / 3.0f, 0}, {0, 0, 0.25f}}, {2, 3, 4}},
                               Cell_Case{{{0.5f, 0, 0}, {1.0f / 3.0f, 0, 0}}, {6, 1, 1}},
                               Cell_Case{{{1.0f / 3.0f, 0, 0}, {-1.0f / 3.0f, 0, 0}}, {3, 1, 1}},
                               Cell_Case{{}, {1, 1, 1}}}) {
        set_vectors(c.k);
        sfac::Supercell_Multiplicity(1, static_cast<int>(c.k.size()), m);
        EXPECT_EQ(m, c.N) << c.k.size();
    }
}

// A parent phase with one atom species and its operators; waves are added by
// the tests.
void modulated_phase(const std::string &group, int nat) {
    // The order matters: the tables are cleared first, and the group is set before Nsym is read to
    // size Dep_Matrix. Callers set the vectors and add the waves afterwards, because this function
    // leaves every atom it makes with none.
    clear_tables();
    clear_modulated_marks();
    set_phase_group(1, group);
    set_phase_cell(1, {5.1f, 6.3f, 7.2f, 90, 103, 90});
    t::Phase_Header[0].Jbt = 15;
    t::Phase_Header[0].Nat = nat;
    auto &sy = t::Phase_Symmetry[0];
    sy.DepMat = 1;
    sy.Dep_Matrix.assign(static_cast<std::size_t>(sy.Nsym), {});
    const auto &rt = lkrn_crystallographic_symmetry::Rot_Table;
    // Displacement matrices: the proper part of each rotation, signed by its
    // determinant, as for polar vectors.
    for (int o = 0; o < sy.Nsym; ++o) {
        const auto &R = sy.Space_Group.SymOp[static_cast<std::size_t>(o)].Rot;
        // Expansion along the first row. The result is 1 for a proper rotation and -1 for an
        // improper one, so det * R always has determinant 1.
        const int det = R(0, 0) * (R(1, 1) * R(2, 2) - R(1, 2) * R(2, 1)) -
                        R(0, 1) * (R(1, 0) * R(2, 2) - R(1, 2) * R(2, 0)) +
                        R(0, 2) * (R(1, 0) * R(2, 1) - R(1, 1) * R(2, 0));
        Mat3i P{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                P(i, j) = det * R(i, j);
        int code = 0;
        // The code is the one-based place of P among the first 36 rotations, with the sign of det.
        // A mirror normal to b, diag(1 -1 1), has det -1, so P is the twofold axis diag(-1 1 -1)
        // and the code is minus its place. A code left at 0 means that no entry matched.
        for (int e = 0; e < 36; ++e)
            if (rt[static_cast<std::size_t>(e)] == P)
                code = det * (e + 1);
        // Each operator gets its own phase (0, 0.1, 0.2 and so on), so a sum that left out the
        // phase or took it from another operator would not match the references.
        sy.Dep_Matrix[static_cast<std::size_t>(o)][0] = {code, 0.1f * static_cast<float>(o)};
    }
    add_neutron_species(1, 1, 0.945f);
    add_neutron_species(1, 2, 0.5803f);
    for (int a = 1; a <= nat; ++a) {
        const float fa = static_cast<float>(a);
        // Odd atoms take species 1 and even atoms species 2. Atom 1 lies at (0.11 0.27 0.35) with
        // B 0.3, atom 2 at (0.22 0.135 0.65) with B 0.6, both at occupancy 1, so no atom sits on a
        // special position by accident.
        set_atom(a,
                 {"A" + std::to_string(a),
                  "",
                  {0.11f * fa, 0.27f / fa, 0.05f + 0.3f * fa},
                  1,
                  0.3f * fa,
                  {}},
                 1 + (a - 1) % 2);
        // The wave counts are reset because add_wave only ever raises them; a count from an
        // earlier test would otherwise bring back its waves.
        rs::Displacement_Waves[static_cast<std::size_t>(a - 1)] = 0;
    }
}

// Atom iat and wave w count from 1. The atom's wave count becomes the highest w given so far, so
// waves below it must be filled too.
void add_wave(int iat, int w, const std::array<float, 7> &p) {
    const auto ia = static_cast<std::size_t>(iat - 1);
    rs::Displacement_Waves[ia] = std::max(rs::Displacement_Waves[ia], w);
    // Both indices are 1: the tests that add waves list a single propagation vector, and
    // modulated_phase fills just the first Dep_Matrix entry of each operator.
    t::Dep[ia][static_cast<std::size_t>(w - 1)] = 1;
    t::Dvek[ia][static_cast<std::size_t>(w - 1)] = 1;
    // Seven slots a wave, starting at 19: wave 1 fills 19 to 25 and wave 2 fills 26 to 32. The
    // derivative test lists its slots by the same numbers.
    for (int s = 0; s < 7; ++s)
        t::Atom_Param_Table.value(iat, 19 + 7 * (w - 1) + s) = p[static_cast<std::size_t>(s)];
}

// A negative nsym stands for every listed operator. icent is passed on as given, so a test can sum
// a centric group with or without the inversion partners.
float modulated(const Vec3 &h, int icent, int nsym = -1) {
    float F2 = 0;
    sfac::Sf_Commensurate_Modulated(1, 1, 1, nsym < 0 ? t::Phase_Symmetry[0].Nsym : nsym,
                                    t::Phase_Header[0].Nat, 0, icent, h, ss_of(1, h), F2);
    return F2;
}

TEST(Modulated, ParentStructureWithoutWaves) {
    allocate_arrays();
    modulated_phase("P 1", 1);
    set_vectors({{0.5f, 0, 0}});
    // o f = 2 at the origin.
    t::Dfp[0][0] = 2.0f;
    // At the origin with B = 0 neither phase nor thermal factor depends on h, so a main reflection
    // gives F2 = 2 * 2 = 4.
    t::Atom_Param_Table.value(1, 1) = 0;
    t::Atom_Param_Table.value(1, 2) = 0;
    t::Atom_Param_Table.value(1, 3) = 0;
    t::Atom_Param_Table.value(1, 4) = 0;
    EXPECT_NEAR(modulated({1, 2, -1}, 1), 4.0f, 1e-5f);
    // k = (1/2 0 0) gives two cells, and at h = 1/2 their phases are 0 and half a turn: the terms
    // 1 and -1 cancel when no wave tells the cells apart.
    EXPECT_NEAR(modulated({0.5f, 0, 0}, 1), 0.0f, 1e-10f);
    // Unmodulated centred and centric parents equal Sf_Nuclear.
    for (const char *g : {"P 1 2/m 1", "C 1 2/m 1"}) {
        modulated_phase(g, 2);
        set_vectors({{0, 0, 0.5f}});
        const int cen = t::Phase_Symmetry[0].Cen;
        // The C lattice extinguishes reflections with h + k odd. The sums here are 2, 2 and 4, so
        // centring removes none of them.
        for (const Vec3 &h : {Vec3{1, 1, 2}, Vec3{2, 0, -3}, Vec3{1, 3, 1}}) {
            float ref = 0;
            sfac::Sf_Nuclear(1, 1, 1, t::Phase_Symmetry[0].Nsym, 2, 0, cen, h, ss_of(1, h), ref);
            EXPECT_NEAR(modulated(h, cen), ref, 1e-5f * ref + 1e-6f) << g << " " << h[0] << h[2];
        }
    }
}

// One wave, k = (1/4 0 0): F2 equals |F|^2 / N^2 of the supercell of the
// displaced copies that Modulated_Displacement builds.
TEST(Modulated, OneWaveEqualsTheExplicitSupercell) {
    allocate_arrays();
    modulated_phase("P 1 21/m 1", 2);
    set_vectors({{0.25f, 0, 0}});
    add_wave(1, 1, {0.05f, -0.03f, 0.02f, 0.01f, 0.04f, -0.02f, 0.15f});
    add_wave(2, 1, {-0.02f, 0.06f, 0.01f, 0.03f, 0.0f, 0.05f, -0.3f});
    const auto &ops = t::Phase_Symmetry[0].Space_Group.SymOp;
    const int nsym = 2;
    for (const Vec3 &H : {Vec3{1, 0, 2}, Vec3{2, 1, -1}})
        for (float dk : {0.0f, 0.25f, -0.25f}) {
            // dk = 0 is a main reflection, and dk = 1/4 and -1/4 are its first-order satellites h
            // + k and h - k.
            const Vec3 h{H[0] + dk, H[1], H[2]};
            // Listed operators, then their inversion partners, as explicit copies.
            std::complex<double> F = 0;
            // k = 1/4 along a repeats after four cells, so L runs over a supercell of 4 x 1 x 1.
            for (int L = 0; L < 4; ++L)
                for (int a = 1; a <= 2; ++a)
                    for (int o = 1; o <= nsym; ++o)
                        for (int inv : {1, -1}) {
                            const auto &op = ops[static_cast<std::size_t>(o - 1)];
                            Vec3 u{};
                            sfac::Modulated_Displacement(u, 1, a, o, L, 0, 0);
                            double ph = 0;
                            for (std::size_t i = 0; i < 3; ++i) {
                                double xi = op.Tr[i];
                                for (std::size_t k = 0; k < 3; ++k)
                                    xi += op.Rot(i, k) *
                                          t::Atom_Param_Table.value(a, 1 + static_cast<int>(k));
                                // Inversion negates the whole image, translation included: -(R x +
                                // t).
                                xi = inv * xi;
                                // The partner's displacement: -D of the copy made
                                // in the cell of phase shift -(k1 + k2 + k3).
                                double ui = u[i];
                                // For k = (1/4 0 0) the phase shift is -1/4, which is one cell
                                // back along a, hence L - 1. For L = 0 this asks for cell -1.
                                if (inv < 0) {
                                    Vec3 u2{};
                                    sfac::Modulated_Displacement(u2, 1, a, o, L - 1, 0, 0);
                                    ui = -u2[i];
                                }
                                // Only the a axis carries a cell offset, since the supercell is
                                // one cell long along b and c.
                                ph += h[i] * (xi + ui + (i == 0 ? L : 0));
                            }
                            const float b = a == 1 ? 0.945f : 0.5803f;
                            const float T =
                                std::exp(-ss_of(1, h) * t::Atom_Param_Table.value(a, 4));
                            F += static_cast<double>(b * T) *
                                 std::exp(std::complex<double>(0, 2 * M_PI * ph));
                        }
            // The explicit sum covers N = 4 cells, so |F|^2 is divided by N^2 = 16 to bring it to
            // one parent cell.
            const double ref = std::norm(F) / 16.0;
            EXPECT_NEAR(modulated(h, 2, nsym), ref, 2e-5 * ref + 1e-6) << H[0] << " " << dk;
        }
}

// The partners added by Cen 2 are the operators (-R, -t) with displacement
// -D and phase phi - (k1 + k2 + k3), listed explicitly with Cen 1.
TEST(Modulated, InversionPartnersEqualListedOnes) {
    allocate_arrays();
    modulated_phase("P 1 21/m 1", 2);
    set_vectors({{0.25f, 0, 0.5f}});
    add_wave(1, 1, {0.05f, -0.03f, 0.02f, 0.01f, 0.04f, -0.02f, 0.15f});
    add_wave(2, 1, {-0.02f, 0.06f, 0.01f, 0.03f, 0.0f, 0.05f, -0.3f});
    const Vec3 h{1.25f, 1, 2.5f};
    // The centric value has to be taken before the lines below extend the same global operator
    // list that this call reads.
    const float F_centric = modulated(h, 2, 2);
    auto &sy = t::Phase_Symmetry[0];
    auto &ops = sy.Space_Group.SymOp;
    ops.resize(4);
    sy.Dep_Matrix.resize(4);
    for (std::size_t o = 0; o < 2; ++o) {
        // References to single operators are taken after the resize, which may move the elements.
        auto &p = ops[o + 2];
        for (std::size_t i = 0; i < 3; ++i) {
            // The negated translation is not brought back into the cell: at the fractional indices
            // of this satellite an added lattice vector would change the phase of the term.
            p.Tr[i] = -ops[o].Tr[i];
            for (std::size_t k = 0; k < 3; ++k)
                p.Rot(i, k) = -ops[o].Rot(i, k);
        }
        // Negating the index turns D into -D. For the second operator the phase 0.1 becomes 0.1 -
        // 0.75 = -0.65.
        sy.Dep_Matrix[o + 2][0] = {-sy.Dep_Matrix[o][0].index,
                                   sy.Dep_Matrix[o][0].phase - (0.25f + 0.5f)};
    }
    // Operator 1 is taken as the identity: list the partners from 3 on.
    EXPECT_NEAR(modulated(h, 1, 4), F_centric, 1e-5f * F_centric);
    // Guards the comparison above, whose tolerance is relative: a vanishing F2 would prove nothing
    // about the partners.
    ASSERT_GT(F_centric, 1e-4f);
}

TEST(Modulated, RefusedAtPreparation) {
    allocate_arrays();
    lkrn_test::install_capture_roles();
    struct Case {
        Vec3 k;
        std::string text;
    };
    // In the second case each component 0.001 leads to the denominator 501, and 501 * 501 * 501 =
    // 125751501 cells exceed the limit of 4096.
    for (const Case &c :
         {Case{{0, 1.001f, 0},
               " No commensurate fraction for component 2 of "
               "propagation vector 1. Phase: 1"},
          Case{{0.001f, 0.001f, 0.001f}, " Supercell of 125751501 cells above 4096. Phase: 1"}}) {
        modulated_phase("P 1", 1);
        set_vectors({c.k});
        lkrn_test::Captured_Messages.clear();
        EXPECT_THROW(modulated({1, 0, 0}, 1), lkrn_runtime::Program_Stop);
        // Asserted, not just expected, because back() on an empty list is undefined.
        ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
        EXPECT_EQ(lkrn_test::Captured_Messages.back(), c.text);
    }
    modulated_phase("P 1", 1);
    set_vectors({{0.5f, 0, 0}});
    // The vector (1/2 0 0) is commensurate and its supercell small, so the negative species index
    // is what stops this call.
    t::Species_Index[0][0][0] = -1;
    lkrn_test::Captured_Messages.clear();
    EXPECT_THROW(modulated({1, 0, 0}, 1), lkrn_runtime::Program_Stop);
    ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(lkrn_test::Captured_Messages.back(),
              " Special form factors are not available in Sf_Commensurate_Modulated: atom A1 of "
              "phase 1");
}

TEST(Modulated, DerivativesEqualCentralDifferences) {
    allocate_arrays();
    for (const char *g : {"P 1 21/m 1", "C 1 2/m 1"})
        for (int icent : {1, 2}) {
            modulated_phase(g, 2);
            set_vectors({{0.25f, 0, 0.5f}});
            add_wave(1, 1, {0.05f, -0.03f, 0.02f, 0.01f, 0.04f, -0.02f, 0.15f});
            add_wave(2, 1, {-0.02f, 0.06f, 0.01f, 0.03f, 0.0f, 0.05f, -0.3f});
            add_wave(2, 2, {0.01f, 0.02f, -0.04f, 0.02f, 0.01f, 0.0f, 0.2f});
            // A non-zero f'' for the species of atom 1 brings the imaginary part of the scattering
            // into the derivatives as well.
            t::Dfpp[0][0] = 0.3f;
            t::N_t[0] = 2;
            auto &at = t::Atom_Param_Table;
            const std::array<float, 6> beta{0.003f, 0.002f, 0.004f, 0.0005f, -0.0004f, 0.0003f};
            for (int k = 0; k < 6; ++k)
                at.value(1, 13 + k) = beta[static_cast<std::size_t>(k)];
            // The order of this list fixes the parameter numbers, and through them the places in
            // DERIV: 5 + 5 common slots, 13 for the betas and the single wave of atom 1, and 14
            // for the two waves of atom 2, 37 in all.
            std::vector<std::pair<int, int>> slots;
            for (int a = 1; a <= 2; ++a)
                for (int s = 1; s <= 5; ++s)
                    slots.push_back({a, s});
            for (int s = 13; s <= 25; ++s)
                slots.push_back({1, s});
            for (int s = 19; s <= 32; ++s)
                slots.push_back({2, s});
            int np = 0;
            for (auto [a, s] : slots) {
                at.param_number(a, s) = ++np;
                // The multipliers run through 1, 0.5 and -1, so a derivative that missed the
                // factor or its sign would show.
                t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)] =
                    np % 3 == 0   ? -1.0f
                    : np % 3 == 1 ? 1.0f
                                  : 0.5f;
            }
            const Vec3 h{1.25f, 1, 2.5f};
            lkrn_run_globals::Refined_Parameter_Count = np;
            auto &D = wa::Work_Arrays.DERIV;
            D.fill(0.0f);
            clear_modulated_marks();
            const float F0 = modulated(h, icent, t::Phase_Symmetry[0].Nsym);
            // With the count back at 0 the many calls below leave D as the call for F0 filled it;
            // it is read only as the loop goes on.
            lkrn_run_globals::Refined_Parameter_Count = 0;
            ASSERT_GT(F0, 1e-4f);
            int n = 0;
            for (auto [a, s] : slots) {
                float &v = at.value(a, s);
                const float v0 = v;
                // B and occupancy (slots 4 and 5) take the larger step; coordinates, betas and
                // wave parameters take 1e-3.
                const float d = s <= 3 || s >= 13 ? 1e-3f : 4e-3f;
                v = v0 + d;
                const double fp = modulated(h, icent, t::Phase_Symmetry[0].Nsym);
                v = v0 - d;
                const double fm = modulated(h, icent, t::Phase_Symmetry[0].Nsym);
                v = v0;
                const float m = t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)];
                const float num = m * static_cast<float>((fp - fm) / (2.0 * d));
                // DERIV already contains the multiplier, so the numerical slope is multiplied by
                // it too. The F0 term in the tolerance covers slots whose slope is close to zero.
                EXPECT_NEAR(D(static_cast<std::size_t>(n)), num,
                            3e-3f * (std::abs(num) + F0) + 1e-5f)
                    << g << " Cen " << icent << " atom " << a << " slot " << s;
                ++n;
            }
            // The parameter numbers live in a global table and are taken back, so that later cases
            // and tests do not refine these slots.
            for (auto [a, s] : slots)
                at.param_number(a, s) = 0;
        }
}

} // namespace
