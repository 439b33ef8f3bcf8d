// The rigid-body structure factor: free atoms against a cctbx direct sum, TLS
// tensors against mmtbx, the SO4 group of PbSO4 against the free-atom sum,
// the fast twin, every derivative against central differences of F2, the
// derivative switches and the .ort records.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "engine/structure_factors/integrated_intensities.h"
#include "library/foundation/math_3D.h"
#include "library/geometry/geometry.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "rb_support.h"

namespace {

using namespace rb_test;
namespace g_ = lkrn_run_globals;
namespace wa = lkrn_work_arrays;

const std::array<float, 6> Sf_Mono{5, 6, 7, 90, 100, 90};

Vec3 hv(int h, int k, int l) {
    return Vec3{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
}

float f2(const Vec3 &h, bool fast = false, int ph = 1, int iat0 = 0) {
    const auto i = static_cast<std::size_t>(ph - 1);
    float F2 = -1;
    auto *fn = fast ? rb::Sf_Rigid_Body_Fast : rb::Sf_Rigid_Body;
    fn(1, 1, ph, t::Phase_Symmetry[i].Nsym, t::Phase_Header[i].Nat, iat0, t::Phase_Symmetry[i].Cen,
       h, sf_test::ss_of(ph, h), F2);
    return F2;
}

// A new cycle: the groups are built again from the tables.
float f2_new_cycle(const Vec3 &h, bool fast = false) {
    ++g_::Cycle_Number;
    return f2(h, fast);
}

class RigidSf : public ::testing::Test {
protected:
    void SetUp() override { fresh_run(); }
};

TEST_F(RigidSf, FreeAtomsAgainstACctbxDirectSum) {
    sf_test::add_neutron_species(1, 1, 0.6646f);
    sf_test::add_neutron_species(1, 2, 0.5803f);
    set_phase(1, 0, Sf_Mono, "P 1 21 1",
              {{"C", "C", {{1, 0.13f}, {2, 0.21f}, {3, 0.37f}, {4, 0.5f}, {5, 0.8f}}, 0, 1},
               {"O", "O", {{1, 0.31f}, {2, 0.05f}, {3, 0.12f}, {4, 1.0f}, {5, 1.0f}}, 0, 2}});
    ASSERT_EQ(t::Phase_Symmetry[0].Nsym, 2);
    ASSERT_EQ(t::Nfact[0], 1);
    const auto f = fixture("references.txt");
    int n = 0;
    for (auto [i, end] = f.equal_range("p121"); i != end; ++i, ++n) {
        const auto v = numbers(i->second);
        const Vec3 h = hv(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]));
        EXPECT_NEAR(sf_test::ss_of(1, h), v[3], 1e-6);
        EXPECT_NEAR(f2(h), v[4], 2e-5 * v[4]) << v[0] << v[1] << v[2];
        EXPECT_NEAR(f2(h, true), v[4], 2e-5 * v[4]);
    }
    EXPECT_EQ(n, 3);
    // Only cosine sums with a centricity flag other than 1: B = 0, F2 = A^2.
    float F2 = 0;
    const Vec3 h = hv(1, 1, 1);
    rb::Sf_Rigid_Body(1, 1, 1, 2, 2, 0, 2, h, sf_test::ss_of(1, h), F2);
    const float A = wa::Reflection_Arrays.ASFA(0, 0);
    EXPECT_EQ(wa::Reflection_Arrays.BSFA(0, 0), 0.0f);
    EXPECT_NEAR(F2, A * A, 1e-6f);
    // Irf 3 adds the parts stored for the reflection.
    t::Phase_Pattern[0][0].Irf = 3;
    wa::Reflection_Arrays.ASFA(0, 0) = 0.25f;
    wa::Reflection_Arrays.BSFA(0, 0) = -0.5f;
    const float with = f2(h);
    t::Phase_Pattern[0][0].Irf = 0;
    const float plain = f2(h);
    const float a = wa::Reflection_Arrays.ASFA(0, 0), b = wa::Reflection_Arrays.BSFA(0, 0);
    // The stored parts join P1 and P3 of the Friedel mean (B comes from the
    // sine sums, P8, alone here).
    EXPECT_NEAR(with, (a + 0.25f) * (a + 0.25f) + 0.25f + b * b, 1e-5f);
    EXPECT_NEAR(plain, a * a + b * b, 1e-6f);
}

TEST_F(RigidSf, TheDriverRoutesTypeFourHere) {
    sf_test::add_neutron_species(1, 1, 0.6646f);
    set_phase(1, 0, Sf_Mono, "P 1 21 1",
              {{"C", "C", {{1, 0.13f}, {2, 0.21f}, {3, 0.37f}, {4, 0.5f}}, 0, 1},
               {"A1", "C", {{6, 1}, {7, 0.3f}, {12, 0.3f}, {13, 0.1f}}, 1, 1},
               {"A2", "C", {{9, 1.4f}, {10, 0.2f}}, 1, 1}});
    const Vec3 h = hv(2, 1, -3);
    float F = -1;
    lkrn_structure_factors::Calc_Structure_Factor(1, 1, 1, 2, 3, 0, 1, {2, 1, -3}, h,
                                                  sf_test::ss_of(1, h), F);
    EXPECT_GT(F, 0.0f);
    EXPECT_EQ(F, f2(h));
}

rb::Rigid_Body_Group tls_record() {
    rb::Rigid_Body_Group g;
    g.T = {0.01f, 0.02f, 0.015f, 0.001f, 0.002f, 0.003f};
    g.L = {0.002f, 0.001f, 0.0015f, 0.0003f, 0.0001f, 0.0002f};
    // Rows (.001 .0005 -.0002), (.0003 -.0004 .0006), (-.0001 .0002 -.0006).
    g.S = {0.001f, -0.0004f, -0.0006f, 0.0005f, -0.0002f, 0.0006f, 0.0003f, -0.0001f, 0.0002f};
    return g;
}

TEST_F(RigidSf, TlsTensorAgainstMmtbx) {
    const auto ref = numbers(fixture("references.txt").find("tls_u")->second);
    const auto U = rb::Tls_U(tls_record(), Vec3{0.5f, 1.0f, 2.0f});
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(U[i], ref[i], 1e-7) << i;
    // The exponent derivatives: T terms are -2 pi^2 q_a q_b (doubled off the
    // diagonal), and the diagonal S terms sum to zero.
    const Mat3 M = t::Phase_Cell_Type[0].Orth_Cr_cel;
    std::array<float, 21> D{};
    rb::Tls_Exponent_Derivatives(hv(1, 2, 3), Mat3::identity(), 0.5f, 1.0f, 2.0f, D);
    EXPECT_NEAR(D[0], -19.7392088f, 1e-4f);
    EXPECT_NEAR(D[3], -2 * 19.7392088f * 2, 1e-4f);
    EXPECT_NEAR(D[12] + D[13] + D[14], 0.0f, 1e-4f);
    (void)M;
}

TEST_F(RigidSf, OrtRecordsAndTlsBetasOfTAlone) {
    sf_test::add_neutron_species(1, 1, 0.95f);
    std::vector<Atom_Line> atoms{{"X", "C", {{1, 0.5f}}},
                                 {"Y", "C", {{1, 0.6f}}},
                                 {"Fe", "Fe", {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}}},
                                 {"T1", "O", {{6, 5}, {12, 0.1f}}, 1},
                                 {"T2", "O", {{9, 1.5f}, {10, -0.3f}}, 1},
                                 {"G1", "O", {{6, 1}}, 1}};
    for (int i = 0; i < 95; ++i)
        atoms.push_back({"Z", "O", {}});
    set_phase(1, 0, Sf_Mono, "P 1", atoms);
    const std::array<float, 6> T{0.01f, 0.02f, 0.015f, 0.001f, 0.002f, 0.003f};
    for (int m = 0; m < 6; ++m)
        t::Phase_Param_Table.value(1, 98 + m, 1) = T[static_cast<std::size_t>(m)];
    f2(hv(1, 2, 3));
    EXPECT_TRUE(rb::Ort_Written);
    std::ifstream in(g_::Run_File_Names[0] + "1.ort");
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);)
        l.push_back(s);
    // Free atoms and TLS atoms, not the other group atoms: 2 x (3 + 2 + 95).
    ASSERT_EQ(l.size(), 200u);
    EXPECT_EQ(l[4], "ATOM      Fe 3 0.10000 0.20000 0.30000");
    EXPECT_EQ(l[5], "BETA      Fe 3  0.00000 0.00000 0.00000 0.00000 0.00000 0.00000");
    const auto b = rb::Cartesian_U_To_Betas(T, t::Phase_Cell_Type[0].Orth_Cr_cel);
    const std::string beta = lkrn_runtime::write_fmt(
        "(a,a2,i2,1x,6f8.5)", {"BETA      ", "O ", 5, b[0], b[1], b[2], b[3], b[4], b[5]});
    EXPECT_EQ(l[9], beta); // L = S = 0: the betas of T wherever the atom is
    EXPECT_EQ(l[10], "ATOM      O  7 0.00000 0.00000 0.00000");
    EXPECT_EQ(l[196].substr(0, 14), "ATOM      O **"); // atom 100
    // One file per run: a new cycle writes nothing more.
    std::remove((g_::Run_File_Names[0] + "1.ort").c_str());
    f2_new_cycle(hv(1, 2, 3));
    EXPECT_FALSE(std::ifstream(g_::Run_File_Names[0] + "1.ort").good());
}

TEST_F(RigidSf, TlsVectorIsMeasuredFromTheCentreOfMass) {
    sf_test::add_neutron_species(1, 1, 0.66f);
    // C at the origin, O 1.2 A along x: the centre of mass at 1.2 * 16 / 28.01.
    set_phase(1, 0, Sf_Mono, "P 1",
              {{"T1", "C", {{6, 5.01f}, {12, 0.2f}, {13, 0.3f}, {14, 0.4f}}, 1},
               {"T2", "O", {{9, 1.2f}}, 1}});
    const float L[6] = {0.004f, 0.003f, 0.002f, 0.0005f, 0.0002f, 0.0001f};
    for (int m = 0; m < 6; ++m)
        t::Phase_Param_Table.value(1, 104 + m, 1) = L[m];
    f2(hv(1, 2, 3));
    std::ifstream in(g_::Run_File_Names[0] + "1.ort");
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);)
        l.push_back(s);
    ASSERT_EQ(l.size(), 4u);
    rb::Rigid_Body_Group g;
    g.L = {L[0], L[1], L[2], L[3], L[4], L[5]};
    const float c = 1.2f * 16.0f / 28.01f;
    const Mat3 &M = t::Phase_Cell_Type[0].Orth_Cr_cel;
    const Vec3 v = rb::Group_Atom_Cartesian[1];
    auto record = [&](const Vec3 &r) {
        const auto b = rb::Cartesian_U_To_Betas(rb::Tls_U(g, r), M);
        return lkrn_runtime::write_fmt("(a,a2,i2,1x,6f8.5)",
                                       {"BETA      ", "O ", 2, b[0], b[1], b[2], b[3], b[4], b[5]});
    };
    EXPECT_EQ(l[3], record(v - Vec3{c, 0, 0}));
    EXPECT_NE(l[3], record(v + Vec3{c, 0, 0}));
}

// ---- PbSO4: the SO4 group of the neutron refinement ---------------------------

void load_pbso4(Vec3 origin_shift = {}, Vec3 angles = {}) {
    const auto f = fixture("pbso4_so4.txt");
    const auto c = numbers(f.find("cell")->second);
    std::array<float, 6> cell{};
    for (std::size_t i = 0; i < 6; ++i)
        cell[i] = static_cast<float>(c[i]);
    std::map<std::string, std::vector<double>> atom, offset;
    for (auto [i, end] = f.equal_range("atom"); i != end; ++i)
        atom[i->second[0]] = numbers(i->second, 2);
    for (auto [i, end] = f.equal_range("offset"); i != end; ++i)
        offset[i->second[0]] = numbers(i->second, 1);
    sf_test::add_neutron_species(1, 1, static_cast<float>(atom["Pb"][5]));
    sf_test::add_neutron_species(1, 2, static_cast<float>(atom["S"][5]));
    sf_test::add_neutron_species(1, 3, static_cast<float>(atom["O1"][5]));
    auto F = [](double v) { return static_cast<float>(v); };
    const auto &pb = atom["Pb"], &s = atom["S"];
    std::vector<Atom_Line> atoms{
        {"Pb",
         "Pb",
         {{1, F(pb[0])}, {2, F(pb[1])}, {3, F(pb[2])}, {4, F(pb[3])}, {5, F(pb[4])}},
         0,
         1},
        {"S1",
         "S",
         {{4, F(s[3])},
          {5, F(s[4])},
          {6, 1},
          {7, angles[1]},
          {8, angles[0]},
          {15, angles[2]},
          {12, F(s[0]) + origin_shift[0]},
          {13, F(s[1]) + origin_shift[1]},
          {14, F(s[2]) + origin_shift[2]}},
         1,
         2}};
    int n = 1;
    for (const char *o : {"O1", "O2", "O3"}) {
        const auto &a = atom[o];
        const auto &d = offset[o];
        atoms.push_back({"S" + std::to_string(++n),
                         "O",
                         {{4, F(a[3])}, {5, F(a[4])}, {9, F(d[0])}, {10, F(d[1])}, {11, F(d[2])}},
                         1,
                         3});
    }
    set_phase(1, 0, cell, "P n m a", atoms);
}

TEST_F(RigidSf, Pbso4GroupRegeneratesTheFileAndItsStructureFactors) {
    load_pbso4();
    ASSERT_EQ(t::Phase_Symmetry[0].Nsym, 4);
    ASSERT_EQ(t::Phase_Symmetry[0].Cen, 2);
    const auto f = fixture("pbso4_so4.txt");
    int n = 0;
    double worst = 0;
    for (auto [i, end] = f.equal_range("refl"); i != end; ++i, ++n) {
        const auto v = numbers(i->second);
        const float F2 =
            f2(hv(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])));
        const double tol = 5e-5 * v[3] + 1e-5;
        EXPECT_NEAR(F2, v[3], tol) << v[0] << " " << v[1] << " " << v[2];
        worst = std::max(worst, std::abs(F2 - v[3]) / (v[3] + 1e-3));
    }
    EXPECT_GT(n, 150);
    // The set-up put every group atom back where the file has it.
    std::map<std::string, std::vector<double>> atom;
    for (auto [i, end] = f.equal_range("atom"); i != end; ++i)
        atom[i->second[0]] = numbers(i->second, 2);
    int a = 2;
    for (const char *o : {"S", "O1", "O2", "O3"}) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(col(a, k + 1), atom[o][static_cast<std::size_t>(k)], 1e-5) << o;
        ++a;
    }
}

TEST_F(RigidSf, FastAndFullAgreeForAMovedGroup) {
    load_pbso4(Vec3{0.01f, 0.02f, -0.015f}, Vec3{0.3f, 0.2f, -0.4f});
    for (const Vec3 &h : {hv(1, 1, 1), hv(2, 0, 3), hv(3, 2, 1), hv(0, 4, 2), hv(5, 1, 3)}) {
        const float full = f2_new_cycle(h);
        const float fast = f2_new_cycle(h, true);
        EXPECT_NEAR(fast, full, 1e-5f * full + 1e-6f);
    }
}

// ---- Derivatives against central differences -------------------------------------

// A parameter: the value it moves (an atom column or a phase slot) and its step.
struct Param {
    std::string what;
    std::function<float &()> value;
    float step;
};

// A P 1 21 1 phase with one of everything: a free anisotropic atom, a group
// with members of the three coordinate kinds, a TLS group with its centre of
// mass, two satellites (with and without a second reference atom), an atom of
// zero occupancy, a Z-matrix group with a torsion of 180 degrees, two
// satellites of the TLS group, and anomalous parts.
std::vector<Param> rich_phase() {
    sf_test::add_neutron_species(1, 1, 0.95f);
    sf_test::add_neutron_species(1, 2, 0.66f);
    t::Dfpp[0][0] = 0.12f; // anomalous part of species 1
    using C = std::map<int, float>;
    std::vector<Atom_Line> atoms{
        {"Fe", "Fe",
         C{{1, 0.11f},
           {2, 0.22f},
           {3, 0.33f},
           {4, 0.3f},
           {5, 0.9f},
           {13, 0.004f},
           {14, 0.005f},
           {15, 0.003f},
           {16, 0.0005f},
           {17, 0.0003f},
           {18, 0.0002f}},
         0, 1},
        {"C1", "C",
         C{{6, 1},
           {7, 0.4f},
           {8, 0.7f},
           {15, 0.2f},
           {12, 0.3f},
           {13, 0.1f},
           {14, 0.6f},
           {9, 0.5f},
           {10, 1.0f},
           {11, 0.3f},
           {4, 0.4f}},
         0, 2},
        {"C2", "C", C{{9, 1.2f}, {10, -0.4f}, {11, 0.5f}, {4, 0.5f}}, 1, 1},
        {"C3", "C", C{{9, 1.1f}, {10, 0.8f}, {11, 0.6f}}, 2, 2},
        {"T1", "C",
         C{{6, 5.01f},
           {7, 0.3f},
           {8, -0.5f},
           {15, 0.9f},
           {12, 0.6f},
           {13, 0.5f},
           {14, 0.2f},
           {9, 0.2f},
           {10, 0.1f},
           {11, 0.0f}},
         1, 2},
        {"T2", "O", C{{9, 1.4f}, {10, 1.2f}, {11, 0.5f}}, 0, 2},
        {"T3", "Fe", C{{9, -0.7f}, {10, 0.9f}, {11, 0.4f}, {5, 0.0f}}, 1, 1},
        {"U1", "C", C{{6, 2.01f}, {16, 3.04f}, {15, 0.3f}, {9, 0.1f}, {10, 0.2f}, {11, 0.3f}}, 1,
         2},
        {"U2", "C", C{{9, 0.9f}, {10, 0.3f}, {11, -0.6f}}, 1, 2},
        {"V1", "C", C{{6, 2.01f}, {16, 4.0f}, {15, -0.2f}}, 1, 2},
        {"V2", "O", C{{9, 1.0f}, {10, 0.8f}, {11, -0.4f}}, 0, 1},
        // A Z-matrix group: references in columns 6-8, distance and angles in 9-11.
        {"Z1", "C",
         C{{6, 4}, {7, 0.5f}, {8, -0.3f}, {15, 0.6f}, {12, 0.7f}, {13, 0.8f}, {14, 0.1f}}, 0, 2},
        {"Z2", "O", C{{6, 1}, {9, 1.5f}}, 0, 2},
        {"Z3", "C", C{{6, 1}, {7, 2}, {9, 1.4f}, {10, 1.9f}}, 0, 1},
        // Z5 hangs on Z2 with Z1 and Z3 as its frame: Z3's values move it too.
        {"Z4", "C", C{{6, 3}, {7, 2}, {8, 1}, {9, 1.3f}, {10, 1.92f}, {11, 1.05f}}, 0, 1},
        {"Z5", "O", C{{6, 2}, {7, 1}, {8, 3}, {9, 1.2f}, {10, 1.95f}, {11, -2.0f}}, 0, 2},
        // A torsion of exactly 180 degrees.
        {"Z6", "C", C{{6, 3}, {7, 2}, {8, 1}, {9, 1.1f}, {10, 1.9f}, {11, 3.14159265f}}, 0, 1},
        // Satellites of the TLS group, whose masses join its centre of mass:
        // one on T1 with the group's angles, one on T2 with T1 as second
        // reference.
        {"W1", "C", C{{6, 2.02f}, {16, 5.0f}, {15, 0.4f}, {9, 0.3f}, {10, 0.6f}, {11, 0.2f}}, 1, 2},
        {"W2", "O", C{{9, 1.1f}, {10, -0.5f}, {11, 0.7f}}, 0, 2},
        {"X1", "C", C{{6, 2.02f}, {16, 6.05f}, {15, -0.3f}}, 1, 2},
        {"X2", "O", C{{9, 1.3f}, {10, 0.9f}, {11, 0.2f}}, 2, 1},
    };
    set_phase(1, 0, Sf_Mono, "P 1 21 1", atoms);
    t::N_t[0] = 2;
    const float tls[21] = {0.01f,    0.012f,  0.009f,   0.001f,   0.002f,  -0.001f,  0.002f,
                           0.0015f,  0.001f,  0.0002f,  -0.0001f, 0.0003f, 0.0005f,  0.0f,
                           -0.0002f, 0.0003f, -0.0001f, 0.0002f,  0.0004f, -0.0003f, 0.0001f};
    for (int m = 0; m < 21; ++m)
        t::Phase_Param_Table.value(1, 98 + m, 1) = tls[m];
    std::vector<Param> p;
    auto atom = [&](int a, int s, float h) {
        p.push_back({t::Atom[static_cast<std::size_t>(a - 1)] + ":" + std::to_string(s),
                     [a, s]() -> float & { return col(a, s); }, h});
    };
    for (int s : {1, 2, 3})
        atom(1, s, 2e-3f);
    atom(1, 4, 2e-2f);
    atom(1, 5, 5e-3f);
    for (int s = 13; s <= 18; ++s)
        atom(1, s, 5e-4f);
    for (int s : {7, 8, 15, 9, 10, 11})
        atom(2, s, 1e-2f);
    for (int s : {12, 13, 14})
        atom(2, s, 2e-3f);
    atom(2, 4, 2e-2f);
    for (int a : {3, 4, 6, 7, 9, 11})
        for (int s : {9, 10, 11})
            atom(a, s, 1e-2f);
    atom(3, 5, 5e-3f);
    atom(7, 5, 5e-3f); // occupancy 0
    for (int s : {7, 8, 15, 9, 10, 11})
        atom(5, s, 1e-2f);
    for (int s : {12, 13, 14})
        atom(5, s, 2e-3f);
    atom(8, 15, 1e-2f);
    atom(10, 15, 1e-2f);
    for (int s : {7, 8, 15})
        atom(12, s, 1e-2f);
    for (int s : {12, 13, 14})
        atom(12, s, 5e-3f); // a small gradient: a step above the float noise
    // The Z-matrix values: Z2's distance, Z3's distance and angle, all of Z4, Z5.
    atom(13, 9, 1e-2f);
    atom(14, 9, 1e-2f);
    atom(14, 10, 1e-2f);
    for (int a : {15, 16, 17, 18, 19, 21})
        for (int s : {9, 10, 11})
            atom(a, s, 1e-2f);
    atom(18, 15, 1e-2f);
    atom(20, 15, 1e-2f);
    for (int m = 1; m <= 21; ++m)
        p.push_back({"TLS " + std::to_string(m),
                     [m]() -> float & { return t::Phase_Param_Table.value(1, 97 + m, 1); },
                     m <= 6 ? 5e-3f : 2e-3f});
    // Parameter numbers in order, multipliers +1.
    int np = 0;
    for (auto &q : p) {
        ++np;
        const std::string &w = q.what;
        if (w.rfind("TLS ", 0) == 0) {
            const int m = std::stoi(w.substr(4));
            const auto at = t::Phase_Param_Table_Type::index(1, 97 + m, 1);
            t::Phase_Param_Numbers[at] = np;
            t::Phase_Param_Table.codes[at] = 10.0f * static_cast<float>(np) + 1.0f;
        } else {
            const auto k = w.find(':');
            int a = 0;
            for (int i = 1; i <= t::Phase_Header[0].Nat; ++i)
                if (t::Atom[static_cast<std::size_t>(i - 1)] == w.substr(0, k))
                    a = i;
            const int s = std::stoi(w.substr(k + 1));
            t::Atom_Param_Table.param_number(a, s) = np;
            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)] = 1.0f;
        }
    }
    g_::Refined_Parameter_Count = np;
    return p;
}

void check_derivatives(const Vec3 &h, bool exact) {
    const auto p = rich_phase();
    if (exact) {
        t::Phase_Pattern[0][0].Irf = 4;
        t::Phase_Pattern[0][0].Jtyp = 4 * 0; // neutron lengths stay as they are
    }
    // |Irf| 4 with Jtyp 4 is the electron form; the exact |F|^2 needs only Irf.
    auto &D = wa::Work_Arrays.DERIV;
    D.fill(0.0f);
    const float F2 = f2_new_cycle(h);
    ASSERT_GT(F2, 0.0f);
    std::vector<float> ana(p.size());
    for (std::size_t i = 0; i < p.size(); ++i)
        ana[i] = D(i);
    for (std::size_t i = 0; i < p.size(); ++i) {
        float &v = p[i].value();
        const float v0 = v;
        // Richardson's combination of two central differences: steps large
        // enough for single-precision sums, the curvature term cancelled.
        auto central = [&](float step) {
            v = v0 + step;
            const float fp = f2_new_cycle(h);
            v = v0 - step;
            const float fm = f2_new_cycle(h);
            v = v0;
            return (fp - fm) / (2.0f * step);
        };
        const float d1 = central(p[i].step), d2 = central(2.0f * p[i].step);
        const float num = (4.0f * d1 - d2) / 3.0f;
        // 1e-3 relative, with a floor for derivatives that vanish.
        const float tol = 1e-3f * std::abs(ana[i]) + 2e-4f * F2;
        EXPECT_NEAR(ana[i], num, tol) << p[i].what << " at " << h[0] << h[1] << h[2];
    }
    f2_new_cycle(h); // restore the S22 slot and positions
}

TEST_F(RigidSf, DerivativesOfTheFriedelMeanMatchCentralDifferences) {
    for (const Vec3 &h : {hv(1, 2, 3), hv(2, -1, 1), hv(0, 3, -2)}) {
        fresh_run();
        check_derivatives(h, false);
    }
}

TEST_F(RigidSf, DerivativesOfTheExactSquareMatchCentralDifferences) {
    check_derivatives(hv(1, 2, -3), true);
}

TEST_F(RigidSf, NoDerivativesWithAJobCodeOfTwoOrTheSwitchOff) {
    rich_phase();
    auto &D = wa::Work_Arrays.DERIV;
    for (const auto &off : std::vector<std::function<void()>>{
             [] { t::Job[0] = 2; }, [] { t::Job[0] = -3; }, [] { g_::Refined_Parameter_Count = 0; },
             [] { t::No_Refined_Atom_Params[0] = true; }}) {
        const int keep = g_::Refined_Parameter_Count;
        off();
        D.fill(0.5f);
        EXPECT_GT(f2_new_cycle(hv(1, 2, 3)), 0.0f);
        for (std::size_t i = 0; i < D.size(); ++i)
            ASSERT_EQ(D(i), 0.5f) << i;
        t::Job[0] = 0;
        g_::Refined_Parameter_Count = keep;
        t::No_Refined_Atom_Params[0] = false;
    }
}

TEST_F(RigidSf, TheFastTwinRegeneratesSatellitesAsTheFullSetUp) {
    rich_phase();
    for (const Vec3 &h : {hv(1, 2, 3), hv(2, -1, 1)}) {
        f2_new_cycle(h);
        std::vector<float> x;
        for (int a = 1; a <= 14; ++a)
            for (int s = 1; s <= 3; ++s)
                x.push_back(col(a, s));
        f2_new_cycle(h, true);
        std::size_t k = 0;
        for (int a = 1; a <= 14; ++a)
            for (int s = 1; s <= 3; ++s)
                EXPECT_EQ(col(a, s), x[k++]) << a << " " << s;
    }
}

TEST_F(RigidSf, JacobiansAgainstCentralDifferences) {
    const float th = 0.4f, ph = 0.7f, ch = 0.2f, r = 1.3f, ta = 1.1f, pa = -0.6f;
    rb::Jacobian_3x6 J{};
    rb::Rigid_Body_Jacobian(th, ph, ch, r, ta, pa, J);
    auto pos = [](std::array<float, 6> q) {
        const Vec3 s = lkrn_math_3d::get_cart_from_spher_sp(q[3], q[4], q[5] + q[2]);
        return lkrn_geometry::Euler_Rotation_Matrix(q[1], q[0], 0.0f) * s;
    };
    const std::array<float, 6> q0{th, ph, ch, r, ta, pa};
    for (std::size_t k = 0; k < 6; ++k) {
        auto qp = q0, qm = q0;
        qp[k] += 1e-3f;
        qm[k] -= 1e-3f;
        const Vec3 d = (pos(qp) - pos(qm)) / 2e-3f;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(J[i][k], d[i], 2e-3f) << i << k;
    }
}

} // namespace
