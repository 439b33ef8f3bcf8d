// Nuclear and magnetic structure factor over a magnetic space group: the
// single-atom hand values, the IHKL switch, a centred group against the plain
// nuclear sum, LaMnO3 and NiO against cctbx (nuclear) and numpy (magnetic)
// sums over the expanded cell (scripts/fixtures/make_magnetic_group_fixtures.py),
// domains, and every derivative against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;
namespace ms = lkrn_magnetic_symmetry;
using cf = std::complex<float>;

// Sets the preparation marks back to 0, so that data prepared from earlier parameter values is not
// taken as current. The derivative test calls it before each evaluation with a shifted parameter.
void clear_group_marks() {
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
}

// R and t move the atom, M acts on its moment. M is kept apart from R because a moment is an axial
// vector and may also be reversed by the operator.
struct Group_Op {
    Mat3i R{}, M{};
    Vec3 t{};
};

// Multip is taken from the length of the list, while numops is passed in, because the two differ
// for a centred group: 96 operators with numops 48 for the body-centred case below.
void set_group(const std::vector<Group_Op> &ops, int numops) {
    auto &g = t::Phase_Symmetry[0].Magnetic_Group;
    g = {};
    g.NumOps = numops;
    g.Multip = static_cast<int>(ops.size());
    for (const auto &o : ops) {
        g.SymOp.push_back({o.R, o.t});
        g.MSymOp.push_back({o.M, 1.0f});
    }
}

// Serves as rotation and moment matrix of the one-operator group and as the domain matrix that
// must leave results unchanged.
const Mat3i Identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};

// Phase 1 of type jbt with Isy 2 and a group; species are set by the callers.
void mode2_phase(int jbt, const std::array<float, 6> &cell, int nat) {
    // Clears the tables, so callers add the group, the species and the atoms afterwards.
    clear_tables();
    clear_group_marks();
    set_phase_group(1, "P 1");
    set_phase_cell(1, cell);
    t::Phase_Header[0].Jbt = jbt;
    t::Phase_Header[0].Isy = 2;
    t::Phase_Header[0].Nat = nat;
    t::Nfact[0] = 7; // not read: the group's operators carry the centring
    // Differs from 1 so that a result multiplied by it would miss the hand values: A is expected
    // as 0.945, not 2.835.
    t::Afact[0] = 3;
}

void values(int icent, const Vec3 &h, float &F2, float &FM2, const sfac::Magnetic_Options &o = {}) {
    // Evaluations go to reflection 1, that is row 0 of the reflection arrays. IHKL(0, 0) therefore
    // decides which parts are computed and must be set beforehand. The options are copied, so the
    // caller's object is the same for the next call.
    sfac::Magnetic_Options opt = o;
    sfac::Sf_Nuclear_Magnetic_Mode2(1, 1, 1, t::Phase_Header[0].Nat, 0, icent, h, ss_of(1, h), F2,
                                    FM2, opt);
}

// M1 with an Fe nucleus: b 0.945, moment (0 0 1), <j0> = 1.
void m1_iron(const Vec3 &moment) {
    // The group has to be set after mode2_phase, which clears the tables. A second call gives a
    // fresh phase, so the tests can switch the moment by calling it again.
    mode2_phase(10, {4, 4, 4, 90, 90, 90}, 1);
    set_group({{Identity, Identity, {}}}, 1);
    add_neutron_species(1, 1, 0.945f);
    t::Form_Factor_Tables[0][1] = {};
    // Only the constant term of the form factor is non-zero, so it is 1 at any scattering angle
    // and the magnetic result needs no angular factor.
    t::Form_Factor_Tables[0][1].f[6] = 1.0f;
    set_atom(1, {"Fe", "", {0, 0, 0}, 1, 0, {}}, 1);
    t::N_t[0] = 1;
    // The second species entry of an atom is its magnetic one. Species 2 counts from 1 and is the
    // table element [0][1] filled above.
    t::Species_Index[0][0][1] = 2;
    // Slots 6 to 8 hold the moment: components for phase type 10, and modulus with the angles Rphi
    // and Rtheta for type -10.
    for (int k = 0; k < 3; ++k)
        t::Atom_Param_Table.value(1, 6 + k) = moment[static_cast<std::size_t>(k)];
}

TEST(MagneticSpaceGroup, SingleIronAtomAndTheReflectionSwitch) {
    allocate_arrays();
    auto &ra = wa::Reflection_Arrays;
    m1_iron({0, 0, 1});
    // Both start at -1, which a squared modulus cannot reach, so an output left unwritten would be
    // noticed.
    float F2 = -1, FM2 = -1;
    ra.IHKL(0, 0) = 2;
    values(1, {1, 0, 0}, F2, FM2);
    // F2 is 0.945^2. The moment along z is perpendicular to (1 0 0) and counts in full, FM2 =
    // 0.269542^2. Along x it is parallel to the scattering vector and gives 0.
    EXPECT_NEAR(F2, 0.893025f, 1e-6f);
    EXPECT_NEAR(FM2, 0.0726529f, 1e-7f);
    EXPECT_NEAR(ra.ASFA(0, 0), 0.945f, 1e-6f); // Afact 1 for these phases
    EXPECT_NEAR(ra.Mhv(2, 0).real(), 0.269542f, 1e-7f);
    m1_iron({1, 0, 0});
    values(1, {1, 0, 0}, F2, FM2);
    EXPECT_NEAR(FM2, 0.0f, 1e-9f);
    // IHKL 0: nuclear only, Mhv 0; IHKL 1: magnetic only, A and B kept.
    m1_iron({0, 0, 1});
    ra.IHKL(0, 0) = 0;
    values(1, {1, 0, 0}, F2, FM2);
    EXPECT_NEAR(F2, 0.893025f, 1e-6f);
    EXPECT_EQ(FM2, 0.0f);
    EXPECT_EQ(ra.Mhv(2, 0), cf(0, 0));
    ra.IHKL(0, 0) = 1;
    // 17 and -3 are unlike anything the phase would produce. If the magnetic-only evaluation wrote
    // A and B, they would be lost.
    ra.ASFA(0, 0) = 17.0f;
    ra.BSFA(0, 0) = -3.0f;
    values(1, {1, 0, 0}, F2, FM2);
    EXPECT_EQ(F2, 0.0f);
    EXPECT_NEAR(FM2, 0.0726529f, 1e-7f);
    EXPECT_EQ(ra.ASFA(0, 0), 17.0f);
    EXPECT_EQ(ra.BSFA(0, 0), -3.0f);
    // The identity domain changes nothing, with either mark.
    ra.IHKL(0, 0) = 2;
    for (char mark : {'T', 'N'}) {
        sfac::Magnetic_Options o;
        // The options hold pointers to Identity and to the loop variable, both of which outlive
        // the call.
        o.domain = &Identity;
        o.mark = &mark;
        float G2 = 0, GM2 = 0;
        values(1, {1, 0, 0}, G2, GM2, o);
        EXPECT_NEAR(G2, 0.893025f, 1e-6f) << mark;
        EXPECT_NEAR(GM2, 0.0726529f, 1e-7f) << mark;
    }
}

// Body-centred iron given as its full group (48 operators times two
// centrings): the sum over the 96 operators is the structure factor itself,
// 2 b at (1 1 0), with no further centring factor.
TEST(MagneticSpaceGroup, CentredGroupCarriesNoExtraFactor) {
    allocate_arrays();
    mode2_phase(10, {2.87f, 2.87f, 2.87f, 90, 90, 90}, 1);
    lkrn_crystallographic_symmetry::Space_Group_Type g;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("I m -3 m", g);
    // The test relies on the operator list being written out in full, centring included; a list of
    // 48 would halve the expected amplitude.
    ASSERT_EQ(g.Multiplicity, 96);
    ASSERT_EQ(static_cast<int>(g.SymOp.size()), 96);
    std::vector<Group_Op> ops;
    for (const auto &op : g.SymOp) {
        // Determinant of the rotation, +1 or -1. A moment is an axial vector, so an improper
        // operator turns it by det * R: the inversion leaves it unchanged.
        const int det = op.Rot(0, 0) * (op.Rot(1, 1) * op.Rot(2, 2) - op.Rot(1, 2) * op.Rot(2, 1)) -
                        op.Rot(0, 1) * (op.Rot(1, 0) * op.Rot(2, 2) - op.Rot(1, 2) * op.Rot(2, 0)) +
                        op.Rot(0, 2) * (op.Rot(1, 0) * op.Rot(2, 1) - op.Rot(1, 1) * op.Rot(2, 0));
        Mat3i M{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t k = 0; k < 3; ++k)
                M(i, k) = det * op.Rot(i, k);
        ops.push_back({op.Rot, M, op.Tr});
    }
    set_group(ops, 48);
    add_neutron_species(1, 1, 0.945f);
    // The 96 operators send the atom at the origin to two sites, 48 times each. Occupancy 2/96
    // brings the sum down to two atoms: F = 2 * 0.945 = 1.89 and F2 = 3.5721 at (1 1 0). At (1 0
    // 0) the two sites cancel.
    set_atom(1, {"Fe", "", {0, 0, 0}, 2.0f / 96.0f, 0, {}}, 1);
    wa::Reflection_Arrays.IHKL(0, 0) = 0;
    float F2 = 0, FM2 = 0;
    values(1, {1, 1, 0}, F2, FM2);
    EXPECT_NEAR(F2, 3.5721f, 2e-5f);
    values(1, {1, 0, 0}, F2, FM2);
    EXPECT_NEAR(F2, 0.0f, 1e-9f);
}

// Contents of one fixture file. The expected F2 and FM2 are kept in double precision, so the
// reference adds no rounding of its own to the single-precision results.
struct Group_Fixture {
    std::array<float, 6> cell{};
    int numops = 0;
    std::vector<Group_Op> ops;
    struct Atom {
        std::string label;
        Vec3 x{}, m{};
        float occ = 0, b = 0;
        bool magnetic = false;
    };
    std::vector<Atom> atoms;
    struct Refl {
        Vec3 h{};
        double F2 = 0, FM2 = 0;
    };
    std::vector<Refl> refl;
};

// Each line starts with a key; lines with other keys are skipped. A missing file yields an empty
// fixture and no error here, so callers have to check that reflections were read.
Group_Fixture read_group_fixture(const std::string &name) {
    Group_Fixture f;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/structure_factors/" + name);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "cell") {
            for (auto &c : f.cell)
                s >> c;
        } else if (key == "group") {
            // Read to step past the number. The operators are counted from the op lines that
            // follow.
            int multip = 0;
            s >> f.numops >> multip;
        } else if (key == "op") {
            Group_Op o;
            // An op line holds the 9 elements of R, then the translation, then the 9 of M. The
            // matrices run row by row: element 5 goes to row 1, column 2.
            for (std::size_t i = 0; i < 9; ++i)
                s >> o.R(i / 3, i % 3);
            for (auto &v : o.t)
                s >> v;
            for (std::size_t i = 0; i < 9; ++i)
                s >> o.M(i / 3, i % 3);
            f.ops.push_back(o);
        } else if (key == "atom") {
            Group_Fixture::Atom a;
            int mag = 0;
            s >> a.label >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.b >> a.m[0] >> a.m[1] >>
                a.m[2] >> mag;
            a.magnetic = mag != 0;
            f.atoms.push_back(a);
        } else if (key == "refl") {
            Group_Fixture::Refl r;
            s >> r.h[0] >> r.h[1] >> r.h[2] >> r.F2 >> r.FM2;
            f.refl.push_back(r);
        }
    }
    return f;
}

// The fixture as phase 1: nuclear species per atom, magnetic species 16.
void load_group_phase(const Group_Fixture &f, const std::array<float, 7> &j0) {
    // Clears the tables, hence the first step. The nuclear species take the atom's number, so a
    // fixture must have fewer than 16 atoms or it would collide with the magnetic species.
    mode2_phase(10, f.cell, static_cast<int>(f.atoms.size()));
    set_group(f.ops, f.numops);
    auto &mag = t::Form_Factor_Tables[0][15];
    mag = {};
    for (std::size_t k = 0; k < 7; ++k)
        mag.f[k] = j0[k];
    int iat = 0;
    for (const auto &a : f.atoms) {
        ++iat;
        add_neutron_species(1, iat, a.b);
        set_atom(iat, {a.label, "", a.x, a.occ, 0, {}}, iat);
        const auto ia = static_cast<std::size_t>(iat - 1);
        // 1 marks an atom with a moment. The magnetic species index is set for the others as well,
        // together with the moment read from the file.
        t::N_t[ia] = a.magnetic ? 1 : 0;
        t::Species_Index[0][ia][1] = 16;
        for (int k = 0; k < 3; ++k)
            t::Atom_Param_Table.value(iat, 6 + k) = a.m[static_cast<std::size_t>(k)];
    }
}

void compare_with_fixture(const std::string &name, const std::array<float, 7> &j0) {
    const Group_Fixture f = read_group_fixture(name);
    // Catches a missing or unreadable fixture, for which the loops below would pass without
    // comparing anything.
    ASSERT_FALSE(f.refl.empty()) << name;
    load_group_phase(f, j0);
    // The strongest reflection of each part is found first and sets an absolute share of the
    // tolerance. An extinct reflection has the expected value 0, so a purely relative limit would
    // demand an exact zero.
    double top_n = 0, top_m = 0;
    for (const auto &r : f.refl) {
        top_n = std::max(top_n, r.F2);
        top_m = std::max(top_m, r.FM2);
    }
    wa::Reflection_Arrays.IHKL(0, 0) = 2;
    for (const auto &r : f.refl) {
        float F2 = 0, FM2 = 0;
        values(1, r.h, F2, FM2);
        EXPECT_NEAR(F2, r.F2, 2e-5 * r.F2 + 1e-5 * top_n)
            << name << " " << r.h[0] << r.h[1] << r.h[2];
        EXPECT_NEAR(FM2, r.FM2, 2e-5 * r.FM2 + 1e-5 * top_m)
            << name << " " << r.h[0] << r.h[1] << r.h[2];
    }
}

TEST(MagneticSpaceGroup, LaMnO3AndNiOAgainstIndependentSums) {
    allocate_arrays();
    namespace st = lkrn_scattering_tables;
    const auto rows = st::find_magnetic_form_rows("MMN3");
    // Row numbers count from 1, so 0 or less cannot be used as an index; the lookup below
    // subtracts 1.
    ASSERT_GT(rows.j0, 0);
    std::array<float, 7> mn{};
    for (std::size_t k = 0; k < 7; ++k)
        mn[k] = st::Magnetic_j0[static_cast<std::size_t>(rows.j0 - 1)].Coeff[k];
    // Manganese uses tabulated coefficients. The NiO run below passes a lone constant term, a form
    // factor of 1, so its magnetic sums test the geometry alone.
    compare_with_fixture("lamno3_magnetic_group.txt", mn);
    const Group_Fixture nio = read_group_fixture("nio_magnetic_group.txt");
    ASSERT_EQ(nio.ops.size(), 128u);
    ASSERT_EQ(nio.numops, 4);
    compare_with_fixture("nio_magnetic_group.txt", {0, 0, 0, 0, 0, 0, 1});
    // The same sums by cctbx (Fm-3m |F|^2 x 64 at h/2) and by a numpy sum.
    float F2 = 0, FM2 = 0;
    // These calls use the NiO phase and the IHKL 2 that compare_with_fixture left behind, so they
    // must stay after it. In the doubled cell (2 2 2) is the nuclear (1 1 1).
    values(1, {2, 2, 2}, F2, FM2);
    EXPECT_NEAR(F2, 207.084f, 2e-3f);
    values(1, {4, 0, 0}, F2, FM2);
    EXPECT_NEAR(F2, 2655.30f, 2e-2f);
    values(1, {1, 1, 1}, F2, FM2);
    EXPECT_NEAR(FM2, 446.379f, 5e-3f);
}

// LaMnO3 with a spherical or component moment on Mn, anisotropic factors on
// Mn and O2: every slot against the central difference of F2 + FM2.
TEST(MagneticSpaceGroup, DerivativesEqualCentralDifferences) {
    allocate_arrays();
    const Group_Fixture f = read_group_fixture("lamno3_magnetic_group.txt");
    // A quarter turn about the third axis. It mixes the first two indices, so a domain matrix
    // dropped from a derivative would show.
    const Mat3i D{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};
    const Vec3 tr{0.1f, 0.2f, 0.05f};
    const char N = 'N', T = 'T';
    auto &at = t::Atom_Param_Table;
    for (int jbt : {10, -10})
        for (int icent : {1, 2})
            for (int code : {0, 1, 2})
                for (int variant : {0, 1, 2}) {
                    // The phase is rebuilt in each of the 36 combinations, which also sets Jbt to
                    // 10 again; the type under test is put in just after.
                    load_group_phase(f, {0.4f, 13.2f, 0.6f, 4.9f, -0.03f, 0.35f, 0.004f});
                    t::Phase_Header[0].Jbt = jbt;
                    for (int a = 1; a <= 4; ++a)
                        at.value(a, 4) = 0.3f + 0.1f * static_cast<float>(a);
                    // Mn: magnetic with anisotropic factors, an oblique moment.
                    t::N_t[1] = 3;
                    // As used in this test, 3 stands for a moment with anisotropic factors, 2 for
                    // anisotropic factors alone and 1 for a moment alone.
                    t::N_t[3] = 2;
                    const std::array<float, 6> beta{0.003f,  0.002f,   0.004f,
                                                    0.0005f, -0.0004f, 0.0003f};
                    for (int k = 0; k < 6; ++k) {
                        at.value(2, 13 + k) = beta[static_cast<std::size_t>(k)];
                        at.value(4, 13 + k) = 0.7f * beta[static_cast<std::size_t>(5 - k)];
                    }
                    if (jbt > 0) {
                        at.value(2, 6) = 3.1f;
                        at.value(2, 7) = -0.8f;
                        at.value(2, 8) = 1.3f;
                    } else {
                        // For type -10 the same three slots hold the modulus 3.4 and the angles
                        // Rphi 35 and Rtheta 65 in degrees. Neither angle is special, so all three
                        // derivatives are expected to be non-zero.
                        at.value(2, 6) = 3.4f;
                        at.value(2, 7) = 35.0f;
                        at.value(2, 8) = 65.0f;
                    }
                    wa::Reflection_Arrays.IHKL(0, 0) = code;
                    sfac::Magnetic_Options o;
                    // Variant 0 has no domain; 1 and 2 apply the same matrix and translation and
                    // differ in the mark, N or T.
                    if (variant >= 1) {
                        o.domain = &D;
                        o.mark = variant == 1 ? &N : &T;
                        o.translation = &tr;
                    }
                    const Vec3 h{1, 1, 1};
                    // The derivatives are compared with those of the sum of both parts, since
                    // DERIV holds one value per parameter. With IHKL 0 or 1 one term is 0.
                    auto value = [&] {
                        float F2 = 0, FM2 = 0;
                        values(icent, h, F2, FM2, o);
                        return F2 + FM2;
                    };
                    // The order of this list gives the parameter numbers: 20 slots common to the
                    // four atoms, 9 more of Mn and 3 of the last atom, 32 in all. The comparison
                    // loop walks the same list, so entry n of DERIV belongs to slot n.
                    std::vector<std::pair<int, int>> slots;
                    for (int a = 1; a <= 4; ++a)
                        for (int s = 1; s <= 5; ++s)
                            slots.push_back({a, s});
                    for (int s : {6, 7, 8, 13, 14, 15, 16, 17, 18})
                        slots.push_back({2, s});
                    for (int s : {13, 16, 18})
                        slots.push_back({4, s});
                    int np = 0;
                    for (auto [a, s] : slots) {
                        at.param_number(a, s) = ++np;
                        // The multipliers go round 1, 0.5, -1, so a factor or a sign left out of
                        // the derivative is detected.
                        t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)] =
                            np % 3 == 0   ? -1.0f
                            : np % 3 == 1 ? 1.0f
                                          : 0.5f;
                    }
                    // A non-zero count asks for derivatives. It applies to the one evaluation at
                    // the unshifted point and is then set to 0, so that the shifted evaluations
                    // leave DERIV as it is.
                    lkrn_run_globals::Refined_Parameter_Count = np;
                    auto &Dv = wa::Work_Arrays.DERIV;
                    Dv.fill(0.0f);
                    clear_group_marks();
                    const float F0 = value();
                    lkrn_run_globals::Refined_Parameter_Count = 0;
                    // The tolerance below contains F0, and a vanishing intensity would make the
                    // comparison say little.
                    ASSERT_GT(F0, 1e-3f);
                    int n = 0;
                    for (auto [a, s] : slots) {
                        // A reference into the parameter table: the shifts act on the value that
                        // the structure factor reads. It is restored before the next slot, or
                        // later differences would be taken at another point.
                        float &v = at.value(a, s);
                        const float v0 = v;
                        const bool angle = jbt < 0 && a == 2 && (s == 7 || s == 8);
                        // The step suits the scale of the slot: 0.05 degrees for angles, 1e-4 for
                        // coordinates, 2e-4 for anisotropic factors and 2e-3 for the rest. Smaller
                        // steps would drown in single-precision rounding.
                        const float d = angle ? 0.05f : s <= 3 ? 1e-4f : s >= 13 ? 2e-4f : 2e-3f;
                        v = v0 + d;
                        clear_group_marks();
                        const double fp = value();
                        v = v0 - d;
                        clear_group_marks();
                        const double fm = value();
                        v = v0;
                        const float m =
                            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)];
                        // The derivative is with respect to the refined parameter, which moves the
                        // slot value by its multiplier, hence the factor m.
                        const float num = m * static_cast<float>((fp - fm) / (2.0 * d));
                        // F0 enters the limit because the rounding error of a difference grows
                        // with the intensity itself, even where the derivative is near 0.
                        EXPECT_NEAR(Dv(static_cast<std::size_t>(n)), num,
                                    3e-3f * (std::abs(num) + F0) + 1e-5f)
                            << "Jbt " << jbt << " Cen " << icent << " IHKL " << code << " variant "
                            << variant << " atom " << a << " slot " << s;
                        ++n;
                    }
                    // Parameter numbers left in the table would ask for derivatives in later
                    // tests.
                    for (auto [a, s] : slots)
                        at.param_number(a, s) = 0;
                }
}

// Phase type -10 with the moment along z (Rtheta 0): Rphi moves nothing.
TEST(MagneticSpaceGroup, AzimuthOfAMomentAlongZHasNoDerivative) {
    allocate_arrays();
    // With type -10, set on the next line, these are modulus 1.7, Rphi 40 and Rtheta 0. The moment
    // points along z and is perpendicular to (1 0 0), so FM2 = 1.7^2 * 0.0726529 = 0.20997.
    m1_iron({1.7f, 40.0f, 0.0f});
    t::Phase_Header[0].Jbt = -10;
    auto &at = t::Atom_Param_Table;
    at.param_number(1, 7) = 1;
    t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(1, 7)] = 1.0f;
    lkrn_run_globals::Refined_Parameter_Count = 1;
    wa::Work_Arrays.DERIV.fill(0.0f);
    wa::Reflection_Arrays.IHKL(0, 0) = 1;
    float F2 = 0, FM2 = 0;
    values(1, {1, 0, 0}, F2, FM2);
    EXPECT_NEAR(FM2, 1.7f * 1.7f * 0.0726529f, 1e-6f);
    // Exactly 0: with Rtheta 0 the moment has no component in the plane that Rphi turns.
    EXPECT_EQ(wa::Work_Arrays.DERIV(0), 0.0f);
    lkrn_run_globals::Refined_Parameter_Count = 0;
    at.param_number(1, 7) = 0;
}

} // namespace
