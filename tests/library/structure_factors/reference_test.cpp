// Structure factors against cctbx direct sums computed with the library's own coefficients.

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "tests/library/structure_factors/sf_test_util.h"

namespace {

using namespace sf_test;

// Runs each reference case through the library's different routes to a structure factor and
// compares them with the reference sums and with each other. A case is turned into group, atoms
// and reflections by the shared builders, and reflection i of the built list always matches
// refs[i] of the case. The set-up call of a route comes before its calculation call, since the
// library keeps state between them, including the error flag that is tested after the calls.
// Tolerances are mostly tied to the strongest reflection of the case, so that weak ones are not
// judged by a relative error they cannot meet.
class Reference : public ::testing::TestWithParam<Sf_Case> {};

// Largest |F|^2 of the case, used as the scale of the tolerances; a case without reflections gives
// 0.
double max_f2(const Sf_Case &c) {
    double m = 0.0;
    for (const Sf_Ref &r : c.refs)
        m = std::max(m, r.a * r.a + r.b * r.b);
    return m;
}

TEST_P(Reference, ListSumsMatchDirectSums) {
    const Sf_Case &c = GetParam();
    const auto g = group(c.group);
    const auto atoms = atoms_of(c);
    auto refs = refs_of(c);
    sfac::Init_Structure_Factors(refs, atoms, g, c.mode, lambda_of(c));
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    sfac::Calc_Structure_Factors(atoms, g, refs, c.mode, lambda_of(c));
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    const double top = max_f2(c);
    int compared = 0;
    for (std::size_t i = 0; i < c.refs.size(); ++i) {
        const Sf_Ref &r = c.refs[i];
        const double f2 = r.a * r.a + r.b * r.b;
        // Below a thousandth of the strongest intensity, about 3% of its amplitude, rounding
        // dominates and the phase is poorly defined, so neither a relative test nor a phase test
        // would mean much.
        if (f2 < 1e-3 * top)
            continue;
        ++compared;
        const auto &o = refs.Ref[i];
        const std::complex<double> ours(o.F_Real, o.F_Imag), ref(r.a, r.b);
        EXPECT_NEAR(o.Fc * o.Fc, f2, 1e-4 * f2) << c.name << " " << r.h[0] << r.h[1] << r.h[2];
        // The distance in the complex plane also catches a wrong sign or phase, which the
        // comparison of Fc^2 cannot see.
        EXPECT_LE(std::abs(ours - ref), 1e-4 * std::abs(ref))
            << c.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
        const double ph = std::arg(ref) * 180.0 / M_PI;
        // std::arg gives -180 to 180 while Phase runs from 0 to 360, so the difference is folded:
        // 270 against -90 is 360, which becomes 0.
        const double dph = std::remainder(o.Phase - ph, 360.0);
        EXPECT_NEAR(dph, 0.0, 0.05) << c.name;
        EXPECT_GE(o.Phase, 0.0f);
        EXPECT_LT(o.Phase, 360.0f);
    }
    // At least six reflections must have passed the intensity cut; otherwise the case would
    // succeed while testing almost nothing.
    EXPECT_GT(compared, 5) << c.name;
}

// The single-reflection routes give what the list route gives, for both modes.
TEST_P(Reference, SingleReflectionRoutesEqualListRoute) {
    const Sf_Case &c = GetParam();
    const auto g = group(c.group);
    const auto atoms = atoms_of(c);
    auto refs = refs_of(c);
    sfac::Init_Structure_Factors(refs, atoms, g, c.mode, lambda_of(c));
    sfac::Calc_Structure_Factors(atoms, g, refs, c.mode, lambda_of(c));
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    // The single-reflection routes are given just the first letter of the mode, such as "N" from a
    // neutron mode.
    const std::string rad(1, c.mode[0]);
    const double top = max_f2(c);
    for (std::size_t i = 0; i < c.refs.size(); ++i) {
        const auto &o = refs.Ref[i];
        float l2 = 0.0f;
        std::array<float, 2> lc{};
        // This route names the reflection by its 1-based place in the list and takes
        // (sin(theta)/lambda)^2, hence i + 1 and S squared. It runs on the set-up made for the
        // list above, so it comes before the other initialisation.
        sfac::Calc_Listed_Structure_Factor("S", rad, static_cast<int>(i) + 1, o.S * o.S, atoms, g,
                                           l2, {}, &lc);
        ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
        EXPECT_NEAR(l2, o.Fc * o.Fc, 1e-5 * top) << c.name << " " << i;
        EXPECT_NEAR(lc[0], o.F_Real, 1e-4 * std::sqrt(top)) << c.name << " " << i;
        EXPECT_NEAR(lc[1], o.F_Imag, 1e-4 * std::sqrt(top)) << c.name << " " << i;
    }
    // The route by free indices needs its own initialisation, which takes no reflection list; the
    // values in refs stay as the yardstick.
    sfac::Init_Hkl_Structure_Factor(atoms, c.mode, lambda_of(c));
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    // Reference intensities by index, so that the Friedel partner -h can be looked up for the
    // powder check.
    std::map<std::array<int, 3>, double> f2_of;
    for (const Sf_Ref &r : c.refs)
        f2_of[r.h] = r.a * r.a + r.b * r.b;
    for (std::size_t i = 0; i < c.refs.size(); ++i) {
        const auto &o = refs.Ref[i];
        const float sn = o.S * o.S;
        float f2 = 0.0f;
        std::array<float, 2> fc{};
        sfac::Calc_Hkl_Structure_Factor("S", rad, o.H, sn, atoms, g, f2, {}, &fc);
        ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
        EXPECT_NEAR(f2, o.Fc * o.Fc, 1e-5 * top) << c.name << " " << i;
        EXPECT_NEAR(fc[0], o.F_Real, 1e-4 * std::sqrt(top)) << c.name << " " << i;
        EXPECT_NEAR(fc[1], o.F_Imag, 1e-4 * std::sqrt(top)) << c.name << " " << i;
        // Powder mode: the mean of |F(h)|^2 and |F(-h)|^2.
        float p2 = 0.0f;
        sfac::Calc_Hkl_Structure_Factor("p", rad, o.H, sn, atoms, g, p2);
        const auto m = f2_of.find({-o.H[0], -o.H[1], -o.H[2]});
        // With the partner present the expected value is the mean of both: 100 and 104 give 102.
        // Without it, p2 is compared with the single value only where the two are taken as equal,
        // for neutrons or Centre_Kind 2; in other cases nothing is checked.
        if (m != f2_of.end()) {
            const double mean = 0.5 * (m->second + f2_of[{o.H[0], o.H[1], o.H[2]}]);
            // The absolute term keeps the test usable when both intensities are close to zero.
            EXPECT_NEAR(p2, mean, 1e-4 * mean + 1e-6 * top) << c.name << " " << i;
        } else if (c.mode[0] == 'N' || g.Centre_Kind == 2) {
            EXPECT_NEAR(p2, f2, 1e-5 * top) << c.name << " " << i;
        }
    }
}

// A group read as its whole list of operators (SYMM lines, mode FIX) already holds the
// inversion partners and the centring copies: every route gives cctbx's factors with it, as
// with the group of the symbol, and no factor of 2 or of the centring is laid on top.
TEST_P(Reference, GroupGivenAsItsWholeOperatorList) {
    const Sf_Case &c = GetParam();
    const auto by_symbol = group(c.group);
    // Only the first Multiplicity operator texts are taken, which is the full list of the group
    // and not just its generators.
    const std::vector<std::string> texts(by_symbol.SymopSymb.begin(),
                                         by_symbol.SymopSymb.begin() + by_symbol.Multiplicity);
    lkrn_crystallographic_symmetry::Space_Group_Type g;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(" ", g, &texts, static_cast<int>(texts.size()),
                                                   "FIX");
    ASSERT_FALSE(lkrn_crystallographic_symmetry::ERR_Symm)
        << lkrn_crystallographic_symmetry::ERR_Symm_Mess;
    // Equal multiplicity shows that the given operators were neither expanded further nor merged;
    // a doubled group would spoil the sums below.
    ASSERT_EQ(g.Multiplicity, by_symbol.Multiplicity);
    auto atoms = atoms_of(c);
    auto refs = refs_of(c);
    sfac::Init_Structure_Factors(refs, atoms, g, c.mode, lambda_of(c));
    sfac::Calc_Structure_Factors(atoms, g, refs, c.mode, lambda_of(c));
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    sfac::Init_Hkl_Structure_Factor(atoms, c.mode, lambda_of(c));
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    sfac::Species_Factor_List_Type spf;
    bool ok = false;
    std::string mess;
    // The call writes into atoms, for instance the species number of each atom, which is why atoms
    // is not const in this test and why the call precedes the three-radiation routine.
    sfac::Set_Species_Factor_List(atoms, spf, ok, mess, lambda_of(c));
    ASSERT_TRUE(ok) << mess;
    const std::string rad(1, c.mode[0]);
    const double top = max_f2(c);
    for (std::size_t i = 0; i < c.refs.size(); ++i) {
        const Sf_Ref &r = c.refs[i];
        const double f2 = r.a * r.a + r.b * r.b;
        const auto &o = refs.Ref[i];
        // No weak reflection is skipped here; the share of the strongest intensity in the
        // tolerance covers those near zero.
        EXPECT_NEAR(o.Fc * o.Fc, f2, 1e-4 * f2 + 1e-5 * top)
            << c.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
        float h2 = 0.0f;
        sfac::Calc_Hkl_Structure_Factor("S", rad, o.H, o.S * o.S, atoms, g, h2);
        EXPECT_NEAR(h2, f2, 1e-4 * f2 + 1e-5 * top)
            << c.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
        std::array<float, 2> fn{}, fx{}, fe{};
        sfac::Hkl_Factors_Three_Radiations(
            {static_cast<float>(r.h[0]), static_cast<float>(r.h[1]), static_cast<float>(r.h[2])},
            static_cast<float>(r.s * r.s), atoms, g, spf, fn, fx, fe);
        // The routine fills all three results at once, and the letter of the mode picks the one
        // that belongs to this case; anything but N or E means X-rays.
        const std::array<float, 2> &f = rad == "N" ? fn : rad == "E" ? fe : fx;
        // Only amplitudes are compared on this route; the real and imaginary parts are tested
        // separately in ThreeRadiationsFromSpeciesList.
        EXPECT_NEAR(std::hypot(f[0], f[1]), std::sqrt(f2), 1e-4 * std::sqrt(top))
            << c.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
    }
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cctbx, Reference, ::testing::ValuesIn(Sf_Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The three-radiation routine from a species list gives the neutron, X-ray and electron values
// of the other routes.
TEST(Reference, ThreeRadiationsFromSpeciesList) {
    const Sf_Case &cx = case_named("pbso4_cu");
    const auto g = group(cx.group);
    auto atoms = atoms_of(cx);
    sfac::Species_Factor_List_Type spf;
    bool ok = false;
    std::string mess;
    // One species list, built with the X-ray wavelength, serves all three radiations; the neutron
    // and electron cases supply only expected values.
    sfac::Set_Species_Factor_List(atoms, spf, ok, mess, cx.lambda);
    ASSERT_TRUE(ok) << mess;
    const Sf_Case &cn = case_named("pbso4_neu");
    const Sf_Case &ce = case_named("pbso4_ele");
    // The maps point into the reference tables and own nothing; those tables outlive the test.
    std::map<std::array<int, 3>, const Sf_Ref *> neu, ele;
    for (const Sf_Ref &r : cn.refs)
        neu[r.h] = &r;
    for (const Sf_Ref &r : ce.refs)
        ele[r.h] = &r;
    int seen = 0;
    for (const Sf_Ref &r : cx.refs) {
        const float sn = static_cast<float>(r.s * r.s);
        std::array<float, 2> fn{}, fx{}, fe{};
        sfac::Hkl_Factors_Three_Radiations(
            {static_cast<float>(r.h[0]), static_cast<float>(r.h[1]), static_cast<float>(r.h[2])},
            sn, atoms, g, spf, fn, fx, fe);
        const double ax = std::hypot(r.a, r.b);
        EXPECT_NEAR(fx[0], r.a, 1e-4 * ax + 1e-4);
        EXPECT_NEAR(fx[1], r.b, 1e-4 * ax + 1e-4);
        // The X-ray case drives the loop, and its reflections may be absent from the other two
        // cases; they are then skipped for that radiation.
        if (auto n = neu.find(r.h); n != neu.end()) {
            EXPECT_NEAR(fn[0], n->second->a, 1e-4 * std::hypot(n->second->a, n->second->b) + 1e-5);
            EXPECT_NEAR(fn[1], n->second->b, 1e-4 * std::hypot(n->second->a, n->second->b) + 1e-5);
        }
        if (auto e = ele.find(r.h); e != ele.end()) {
            ++seen;
            EXPECT_NEAR(fe[0], e->second->a, 1e-4 * std::hypot(e->second->a, e->second->b) + 1e-5);
            EXPECT_NEAR(fe[1], e->second->b, 1e-4 * std::hypot(e->second->a, e->second->b) + 1e-5);
        }
    }
    // Guards against a lookup that matches nothing; the count covers the electron reflections
    // only, not the neutron ones.
    EXPECT_GT(seen, 20);
}

} // namespace
