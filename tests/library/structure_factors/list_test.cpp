// The list sums: updates after moves, centring, centric groups, modes and hand values.

#include <cmath>

#include "tests/library/structure_factors/sf_test_util.h"

namespace {

using namespace sf_test;

// Tests the structure factors of whole reflection lists, and in places the single-reflection
// calculation next to them. The usual order is a set-up for reflections and atoms, a full
// calculation, a change to some atoms, and then an update or another full calculation. Its result
// is held against a calculation made in a different way by expect_same, or against values worked
// out by hand. The intermediate tables are shared by all calls, while the sums are stored in the
// reflection list passed in, so copies of a list preserve earlier results.
void expect_same(const lkrn_reflections_utilities::Reflection_List_Type &a,
                 const lkrn_reflections_utilities::Reflection_List_Type &b, const char *what) {
    ASSERT_EQ(a.Ref.size(), b.Ref.size());
    for (std::size_t i = 0; i < a.Ref.size(); ++i) {
        // The tolerance grows with the amplitude: about 0.001 for Fc = 100, and never below
        // 0.00001 for weak or absent reflections.
        const float tol = 1e-5f * (1.0f + a.Ref[i].Fc);
        EXPECT_NEAR(a.Ref[i].F_Real, b.Ref[i].F_Real, tol) << what << " " << i;
        EXPECT_NEAR(a.Ref[i].F_Imag, b.Ref[i].F_Imag, tol) << what << " " << i;
    }
}

// One change to one atom. The atom number counts from 1, and part names what has changed: "CO" for
// coordinates, "TH" for occupancy and temperature factor, in either case of letters. It has to
// agree with what the change function does, because the update refreshes just that part.
struct Update_Case {
    const char *name;
    const char *part;
    int atom;
    void (*change)(lkrn_atoms::Atom_Type &);
};

TEST(List, UpdateAfterOneAtomChangedEqualsFullCalculation) {
    const Update_Case cases[] = {
        {"pbso4_cu", "CO", 5,
         [](lkrn_atoms::Atom_Type &a) {
             a.X = {0.11f, 0.07f, 0.79f};
         }},
        {"pbso4_neu", "co", 1, [](lkrn_atoms::Atom_Type &a) { a.X[2] += 0.013f; }},
        {"rutile_mo", "CO", 2,
         [](lkrn_atoms::Atom_Type &a) {
             a.X = {0.29f, 0.31f, 0.02f};
         }},
        {"p4nmm1_cu", "CO", 3, [](lkrn_atoms::Atom_Type &a) { a.X[0] -= 0.02f; }},
        {"pbso4_cu", "TH", 2,
         [](lkrn_atoms::Atom_Type &a) {
             a.Occ *= 0.5f;
             a.Biso = 2.5f;
         }},
        {"nacl_neu", "th", 1, [](lkrn_atoms::Atom_Type &a) { a.Biso = 0.0f; }},
        {"p1_cu", "CO", 4,
         [](lkrn_atoms::Atom_Type &a) {
             a.X = {0.5f, 0.25f, 0.125f};
         }},
    };
    for (const Update_Case &c : cases) {
        const Sf_Case &rc = case_named(c.name);
        const auto g = group(rc.group);
        auto atoms = atoms_of(rc);
        auto refs = refs_of(rc);
        sfac::Init_Structure_Factors(refs, atoms, g, rc.mode, lambda_of(rc));
        sfac::Calc_Structure_Factors(atoms, g, refs, rc.mode);
        // Changed after the full calculation, so the tables still describe the old atom and the
        // update has real work to do.
        c.change(atoms.Atom[static_cast<std::size_t>(c.atom - 1)]);
        const int list[] = {c.atom};
        sfac::Update_Structure_Factors(refs, atoms, g, list, 1, c.part, rc.mode);
        ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
        // The copy is recalculated in full from the changed atoms, while refs keeps the sums from
        // the update for the comparison.
        auto full = refs;
        sfac::Calc_Structure_Factors(atoms, g, full, rc.mode);
        expect_same(refs, full, c.name);
    }
}

TEST(List, UpdateOfAnotherPartOrAnEmptyListOnlyRepeatsTheSums) {
    const Sf_Case &rc = case_named("pbso4_cu");
    const auto g = group(rc.group);
    auto atoms = atoms_of(rc);
    auto refs = refs_of(rc);
    sfac::Init_Structure_Factors(refs, atoms, g, rc.mode, lambda_of(rc));
    sfac::Calc_Structure_Factors(atoms, g, refs);
    const auto before = refs;
    // The atom does move, but "XY" names neither part, so its table entries stay old and the sums
    // must come out as before.
    atoms.Atom[0].X[0] += 0.05f;
    const int list[] = {1};
    sfac::Update_Structure_Factors(refs, atoms, g, list, 1, "XY");
    expect_same(refs, before, "other part");
    sfac::Update_Structure_Factors(refs, atoms, g, {}, 0);
    expect_same(refs, before, "empty list");
    // Spoils the stored results. That they return shows that an update with no atoms still sums
    // the tables again and does not simply leave early.
    for (auto &r : refs.Ref)
        r.Fc = r.F_Real = -1.0f;
    sfac::Update_Structure_Factors(refs, atoms, g, {}, 0);
    expect_same(refs, before, "sums repeated");
}

// NaCl with neutrons, Na at the origin: F(200) = 4(b_Na + b_Cl), F(111) = 4(b_Na - b_Cl).
TEST(List, NeutronNaClByHand) {
    const auto g = group("F m -3 m");
    lkrn_atoms::Atom_List_Type atoms;
    // The group has 192 general positions and each atom sits on a site with 4, so the occupancy is
    // 4 / 192 = 1 / 48.
    atoms.Atom = {atom("Na", "Na", "Na", {0, 0, 0}, 1.0f / 48, 0),
                  atom("Cl", "Cl", "Cl", {0.5f, 0.5f, 0.5f}, 1.0f / 48, 0)};
    atoms.Natoms = 2;
    // The first two reflections have indices of one parity and are allowed by the F centring. The
    // last two mix even and odd and are forbidden.
    auto refs = cubic_refs({{2, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 1, 0}}, 5.64f);
    const float bna = lkrn_scattering_tables::Get_Fermi_Length("NA");
    const float bcl = lkrn_scattering_tables::Get_Fermi_Length("CL");
    for (const char *mode : {"NUC", "NEU"}) {
        sfac::Init_Structure_Factors(refs, atoms, g, mode);
        sfac::Calc_Structure_Factors(atoms, g, refs, mode);
        ASSERT_FALSE(sfac::ERR_Struct_Factors);
        EXPECT_NEAR(refs.Ref[0].Fc, 4 * (bna + bcl), 1e-5f) << mode;
        EXPECT_EQ(refs.Ref[0].Phase, 0.0f);
        // Fc is an amplitude and cannot be negative. The chlorine length is the larger one, so the
        // sum 4(b_Na - b_Cl) is below zero and its sign appears as the phase of 180 degrees.
        EXPECT_NEAR(refs.Ref[1].Fc, 4 * (bcl - bna), 1e-5f);
        EXPECT_EQ(refs.Ref[1].Phase, 180.0f);
        EXPECT_EQ(refs.Ref[1].F_Imag, 0.0f);
        // Forbidden by the F centring: zero, not NumLat times the reduced sum.
        EXPECT_EQ(refs.Ref[2].Fc, 0.0f);
        EXPECT_EQ(refs.Ref[3].Fc, 0.0f);
    }
    sfac::Init_Hkl_Structure_Factor(atoms, "NUC");
    // Starts at -1 so that the zero for the forbidden reflection must have been written.
    float f2 = -1.0f;
    sfac::Calc_Hkl_Structure_Factor("S", "N", {1, 0, 0}, 0.01f, atoms, g, f2);
    EXPECT_EQ(f2, 0.0f);
    sfac::Calc_Hkl_Structure_Factor("S", "N", {1, 1, 1}, 0.0f, atoms, g, f2);
    // The square of the amplitude found above. Passing 0 for the angle term does no harm here: the
    // temperature factors are zero and neutron lengths do not depend on the angle.
    EXPECT_NEAR(f2, 16 * (bcl - bna) * (bcl - bna), 1e-5f);
}

TEST(List, CentreAtOriginGivesTheAnomalousSumAsImaginaryPart) {
    const auto g = group("P -1");
    // The expectation below holds only for a centre at the origin, so the test stops if the group
    // is not of that kind.
    ASSERT_EQ(g.Centre_Kind, 2);
    lkrn_atoms::Atom_List_Type atoms;
    atoms.Atom = {atom("Fe", "Fe", "Fe", {0.1f, 0.2f, 0.3f}, 1, 0.4f)};
    atoms.Natoms = 1;
    auto refs = cubic_refs({{1, 0, 0}, {1, 2, 3}}, 5.0f);
    sfac::Init_Structure_Factors(refs, atoms, g, "XRA", 1.5406f);
    sfac::Calc_Structure_Factors(atoms, g, refs, "XRA");
    const auto &T = sfac::Structure_Factor_Tables;
    // Atoms at x and -x cancel in the sine terms, so what remains of the imaginary part is the
    // cosine sum times the thermal factor times f''. With one atom, the table index is simply that
    // of the reflection.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(refs.Ref[i].F_Imag, T.Ajh[i] * T.TH[i] * T.AFPP[0], 1e-5f);
    // Guards against a comparison of zero with zero.
    EXPECT_NE(refs.Ref[0].F_Imag, 0.0f);
}

TEST(List, ModesPhasesAndEmptyLists) {
    const auto g = group("P 1");
    lkrn_atoms::Atom_List_Type atoms;
    // At x = 11/12 the reflection (1, 0, 0) has the phase 360 * 11/12 = 330 degrees, which also
    // shows that phases are given as positive angles and not as -30.
    atoms.Atom = {atom("O", "O", "O", {1.0f - 1.0f / 12, 0, 0}, 1, 0)};
    atoms.Natoms = 1;
    auto refs = cubic_refs({{1, 0, 0}}, 5.0f);
    sfac::Init_Structure_Factors(refs, atoms, g);
    sfac::Calc_Structure_Factors(atoms, g, refs);
    EXPECT_NEAR(refs.Ref[0].Phase, 330.0f, 1e-3f);
    const auto xra = refs;
    // Spoiled so that the result must be computed anew. Naming "XRA" has to give exactly what
    // leaving out the mode gives.
    refs.Ref[0].Fc = -1;
    sfac::Calc_Structure_Factors(atoms, g, refs, "XRA");
    EXPECT_EQ(refs.Ref[0].Fc, xra.Ref[0].Fc);
    refs.Ref[0].Fc = -1;
    sfac::Calc_Structure_Factors(atoms, g, refs, "nuc"); // compared as written: no sums
    EXPECT_EQ(refs.Ref[0].Fc, -1.0f);
    EXPECT_FALSE(sfac::ERR_Struct_Factors);
    lkrn_atoms::Atom_List_Type none;
    // A leftover phase that the calculation without atoms has to overwrite, along with the sums.
    refs.Ref[0].Phase = 7;
    sfac::Init_Structure_Factors(refs, none, g);
    sfac::Calc_Structure_Factors(none, g, refs);
    EXPECT_EQ(refs.Ref[0].Fc, 0.0f);
    EXPECT_EQ(refs.Ref[0].Phase, 0.0f);
    EXPECT_EQ(refs.Ref[0].F_Real, 0.0f);
    EXPECT_EQ(refs.Ref[0].F_Imag, 0.0f);
    // No reflections at all is accepted as well, without an error.
    lkrn_reflections_utilities::Reflection_List_Type empty;
    sfac::Init_Structure_Factors(empty, atoms, g);
    sfac::Calc_Structure_Factors(atoms, g, empty);
    EXPECT_FALSE(sfac::ERR_Struct_Factors);
}

// Init_Structure_Factors_TH fills the thermal table with the set-up.
TEST(List, SetUpWithThermalTable) {
    const auto g = group("P 1");
    lkrn_atoms::Atom_List_Type atoms;
    atoms.Atom = {atom("O", "O", "O", {0, 0, 0}, 0.5f, 1.2f)};
    atoms.Natoms = 1;
    auto refs = cubic_refs({{1, 1, 0}}, 4.0f);
    // No calculation follows: the thermal table must be ready from the set-up alone, with
    // occupancy times exp(-B s^2), here 0.5 * exp(-1.2 s^2).
    sfac::Init_Structure_Factors_TH(refs, atoms, g);
    const float s = refs.Ref[0].S;
    EXPECT_FLOAT_EQ(sfac::Structure_Factor_Tables.TH[0], 0.5f * std::exp(-s * s * 1.2f));
}

// Electrons at s = 0 take the neutral-atom limit 0.023934 sum(a b) of (Z - f0) / s^2.
TEST(List, ElectronFactorAtZeroAngle) {
    const auto g = group("P 1");
    lkrn_atoms::Atom_List_Type atoms;
    atoms.Atom = {atom("O", "O", "O", {0, 0, 0}, 1, 0)};
    atoms.Natoms = 1;
    // The first reflection has s = 0, where dividing by s^2 directly would fail. The second checks
    // that the ordinary formula gives a finite value.
    auto refs = cubic_refs({{0, 0, 0}, {1, 0, 0}}, 5.0f);
    sfac::Init_Structure_Factors(refs, atoms, g, "ELE");
    ASSERT_FALSE(sfac::ERR_Struct_Factors);
    // Row numbers count from 1, so the table is read at row - 1.
    const int row = lkrn_scattering_tables::find_xray_form_row("o");
    const auto r = lkrn_scattering_tables::Xray_Form[static_cast<std::size_t>(row - 1)];
    double ab = 0.0;
    for (int n = 0; n < 4; ++n)
        ab += double(r.a[n]) * r.b[n];
    EXPECT_NEAR(sfac::Structure_Factor_Tables.AF0[0], 0.023934 * ab, 1e-5);
    EXPECT_TRUE(std::isfinite(sfac::Structure_Factor_Tables.AF0[1]));
    // The single-reflection route has to take the same limit, here with the angle term passed as
    // zero by the caller.
    sfac::Init_Hkl_Structure_Factor(atoms, "ELE");
    float f2 = 0;
    std::array<float, 2> fc{};
    sfac::Calc_Hkl_Structure_Factor("S", "E", {0, 0, 0}, 0.0f, atoms, g, f2, {}, &fc);
    EXPECT_NEAR(fc[0], 0.023934 * ab, 1e-5);
    // A radiation that is none of N, X, E gives nothing.
    sfac::Calc_Hkl_Structure_Factor("S", "x", {1, 0, 0}, 0.01f, atoms, g, f2, {}, &fc);
    // The letter is compared as written, so "x" does not count as "X". Both results still held the
    // electron values of the call before and had to be reset.
    EXPECT_EQ(f2, 0.0f);
    EXPECT_EQ(fc[0], 0.0f);
}

} // namespace

namespace {

// A full calculation follows changed occupancies and temperature factors.
TEST(List, FullCalculationFollowsThermalChanges) {
    const Sf_Case &rc = case_named("pbso4_cu");
    const auto g = group(rc.group);
    auto atoms = atoms_of(rc);
    auto refs = refs_of(rc);
    sfac::Init_Structure_Factors(refs, atoms, g, rc.mode, lambda_of(rc));
    sfac::Calc_Structure_Factors(atoms, g, refs);
    // The set-up is not repeated after these two changes; the next full calculation has to notice
    // them by itself.
    atoms.Atom[0].Biso = 2.0f;
    atoms.Atom[3].Occ = 0.25f;
    sfac::Calc_Structure_Factors(atoms, g, refs);
    // The reference result: a copy taken through a new set-up and calculation with the changed
    // atoms.
    auto fresh = refs;
    sfac::Init_Structure_Factors(fresh, atoms, g, rc.mode, lambda_of(rc));
    sfac::Calc_Structure_Factors(atoms, g, fresh);
    expect_same(refs, fresh, "thermal changes");
}

} // namespace

namespace {

// A full calculation after some atoms moved gives what a fresh set-up gives.
TEST(List, FullCalculationAfterMovesEqualsAFreshOne) {
    for (const char *name : {"rutile_mo", "pbso4_cu", "p1_cu"}) {
        const Sf_Case &rc = case_named(name);
        const auto g = group(rc.group);
        auto atoms = atoms_of(rc);
        auto refs = refs_of(rc);
        sfac::Init_Structure_Factors(refs, atoms, g, rc.mode, lambda_of(rc));
        sfac::Calc_Structure_Factors(atoms, g, refs);
        atoms.Atom[0].X[2] += 0.01f;
        // Changes a second atom in the way its thermal model permits: one U element if it is
        // anisotropic, otherwise its x. Together with the z move above, two atoms differ from the
        // set-up.
        if (atoms.Atom[1].Thermal_Kind == "aniso")
            atoms.Atom[1].U[3] *= 1.5f;
        else
            atoms.Atom[1].X[0] -= 0.02f;
        sfac::Calc_Structure_Factors(atoms, g, refs);
        auto fresh = refs;
        // This rebuilds the shared tables, so refs must have been calculated before it. Otherwise
        // the comparison would not show whether the full calculation followed the moves on its
        // own.
        sfac::Init_Structure_Factors(fresh, atoms, g, rc.mode, lambda_of(rc));
        sfac::Calc_Structure_Factors(atoms, g, fresh);
        expect_same(refs, fresh, name);
        // Nothing changed: the same values again.
        const auto again = refs;
        sfac::Calc_Structure_Factors(atoms, g, refs);
        expect_same(refs, again, name);
    }
}

} // namespace
