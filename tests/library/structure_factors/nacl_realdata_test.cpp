// NaCl single crystal, Mo K-alpha: Fc^2 of a published refinement against ours.

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/library/structure_factors/sf_test_util.h"

namespace {

using namespace sf_test;

// Reads reflections with their published Fc^2 from an fcf file, rebuilds the same crystal from two
// atoms, and compares the library's squared amplitudes with the published ones. The list route has
// to run Init_Structure_Factors before Calc_Structure_Factors, and refs keeps the order of hs so
// that index i means the same reflection in both. A last check computes F(000) through the
// single-reflection route, which has its own set-up call.
TEST(RealData, NaClSingleCrystalAgainstShelxl) {
    std::ifstream f(std::string(LATKERN_TEST_DATA) + "/structure_factors/NaCl.fcf");
    ASSERT_TRUE(f.good());
    std::vector<std::array<int, 3>> hs;
    std::vector<double> fc2;
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        int h, k, l;
        double c2, o2, sig;
        std::string flag;
        // Header and text lines fail at the first integer, so the comparison with flag is never
        // reached for them; only complete rows flagged "o" are kept.
        if (in >> h >> k >> l >> c2 >> o2 >> sig >> flag && flag == "o") {
            hs.push_back({h, k, l});
            fc2.push_back(c2);
        }
    }
    // A wrong count stops the test here, since an empty list would let the loop below pass without
    // comparing anything.
    ASSERT_EQ(hs.size(), 111u);
    const float a = 5.641087f;
    lkrn_reflections_utilities::Reflection_List_Type refs;
    for (const auto &h : hs) {
        lkrn_reflections_utilities::Reflection_Type r;
        r.H = {h[0], h[1], h[2]};
        // In a cubic cell sin(theta)/lambda is 1/(2d) = sqrt(h^2+k^2+l^2)/(2a); (2,0,0) gives 0.5
        // * 2 / 5.641087 = 0.1773.
        r.S = 0.5f * std::sqrt(float(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])) / a;
        refs.Ref.push_back(r);
    }
    refs.NRef = static_cast<int>(refs.Ref.size());
    // This is 8 pi^2, which turns a mean-square displacement U into Biso: for Cl, 78.957 * 0.01793
    // = 1.416.
    const float b8 = 8.0f * 9.8696044f;
    lkrn_atoms::Atom_List_Type atoms;
    // The occupancy is the site multiplicity over that of the general position: 4 / 192 = 0.02083.
    atoms.Atom = {atom("CL1", "Cl", "Cl", {0, 0, 0}, 0.02083f, b8 * 0.01793f),
                  atom("NA1", "Na", "Na", {0.5f, 0, 0}, 0.02083f, b8 * 0.02129f)};
    atoms.Natoms = 2;
    const auto g = group("F m -3 m");
    sfac::Init_Structure_Factors(refs, atoms, g, "XRA", 0.71073f);
    sfac::Calc_Structure_Factors(atoms, g, refs, "XRA");
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    double sum = 0.0;
    for (std::size_t i = 0; i < hs.size(); ++i) {
        const double ours = double(refs.Ref[i].Fc) * refs.Ref[i].Fc;
        const double rel = ours / fc2[i] - 1.0;
        EXPECT_LT(std::abs(rel), 0.02) << hs[i][0] << " " << hs[i][1] << " " << hs[i][2];
        sum += rel * rel;
    }
    // The root mean square must stay under 1%, tighter than the 2% allowed to a single reflection,
    // so a general drift shows up.
    EXPECT_LT(std::sqrt(sum / hs.size()), 0.01);
    // F(000) on the absolute scale: 4 (17 + 11) electrons plus the dispersion terms.
    float f2 = 0.0f;
    sfac::Init_Hkl_Structure_Factor(atoms, "XRA", 0.71073f);
    sfac::Calc_Hkl_Structure_Factor("S", "X", {0, 0, 0}, 0.0f, atoms, g, f2);
    EXPECT_NEAR(std::sqrt(f2), 112.0f, 1.5f);
}

} // namespace
