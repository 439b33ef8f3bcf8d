// The header written before the basis functions of a site, on a site made here, and the
// blanking of the sublattice texts by KVEC.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tools/orbisect/orbisect.h"

namespace ob = lkrn_orbisect;
namespace rt = lkrn_runtime;

namespace {

// Blank records come back as empty strings, so an index into the result is the record's position
// in the listing. The newline that ends the text adds no extra entry, which keeps the size checks
// below exact.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Site 2 with three sublattices, the header of site 2 in memory.
std::vector<std::string> header(int polar, ob::Vec3f k, bool equiv) {
    // The run state is global, so it is reset before the values are set; otherwise one case would
    // inherit the vector, labels or flags of the one before.
    ob::reset_run_state();
    ob::num_sites = 2;
    ob::site_num_sublattices[0] = 1;
    // Site 1 gets a label of its own, so a header that listed the wrong site, or all sites, would
    // show Ho_1 in the label record.
    ob::sublattice_labels[0][0] = "Ho_1";
    ob::site_num_sublattices[1] = 3;
    ob::sublattice_labels[1] = {"Fe1_1", "Fe1_2", "Fe1_12"};
    ob::polar_vectors = polar;
    ob::kvec = k;
    ob::k_equiv_minus_k = equiv;
    rt::open_text_unit(ob::Unit_Listing);
    ob::Write_Site_Header(ob::Unit_Listing, 2);
    // The text is taken while the unit is still open, and the unit is then closed so that the next
    // call can open it again.
    std::string text = rt::unit_text(ob::Unit_Listing).value_or("");
    rt::close_unit(ob::Unit_Listing);
    return lines_of(text);
}

TEST(OrbisectSiteHeader, CommonRecordsInOrder) {
    const auto h = header(0, {0, 0, 0}, true);
    // Records 0 to 25 are common to all vectors; k = 0 adds two more, hence 28. The check is fatal
    // because the lines below index into the result.
    ASSERT_EQ(h.size(), 28u);
    const std::string dashes = " " + std::string(124, '-');
    EXPECT_EQ(h[0], "");
    EXPECT_EQ(h[1], dashes);
    EXPECT_EQ(h[3], dashes);
    EXPECT_EQ(h[4], "");
    EXPECT_EQ(h[5], "       The fundamental hypothesis of the representational analysis is that "
                    "the vectorial Fourier coefficients are ");
    // Only the labels of the site asked for, each followed by one blank.
    EXPECT_EQ(h[7], "       The index 'j' labels the sublatices (j=1,2,...na) of the current "
                    "site: Fe1_1 Fe1_2 Fe1_12 ");
    EXPECT_EQ(h[11], "       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
    // These separators hold seven blanks and are not empty like records 0 and 4, so trimming them
    // would change the listing.
    for (int i : {14, 16, 18, 20, 25})
        EXPECT_EQ(h[static_cast<std::size_t>(i)], std::string(7, ' ')) << i;
    EXPECT_EQ(h[17], "       or for a single pair (k,-k)");
    EXPECT_EQ(h[22], std::string(12, ' '));
    EXPECT_EQ(h[23], "       If the lattice is CENTRED the expression of R(L) contains also "
                     "fractional indices (L1,L2,L3) ");
}

TEST(OrbisectSiteHeader, PolarAndAxialWording) {
    struct Case {
        int polar;
        std::string title, formula, general, frame;
    };
    const std::vector<Case> cases{
        {0, "with the magnetic structure", "       The magnetic moments should be",
         "                                 m(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }",
         "       The components of m(L,j), Sk(j)"},
        {1, "with the displacement vectors", "       The displacement vectors should be",
         "                                 d(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }",
         "       The components of d(L,j), Sk(j)"},
    };
    for (const Case &c : cases) {
        const auto h = header(c.polar, {0.1f, 0, 0}, false);
        // A vector not equivalent to its negative adds one record to the 26 common ones, hence 27.
        ASSERT_EQ(h.size(), 27u);
        EXPECT_EQ(h[2], "                     General information relating the calculated "
                        "basis functions " +
                            c.title);
        // rfind with position 0 succeeds only if the record starts with the formula, so this is a
        // prefix test; the end of the record is checked separately.
        EXPECT_EQ(h[13].rfind(c.formula, 0), 0u) << h[13];
        // A text chosen from a pair loses its trailing blank.
        EXPECT_EQ(h[13].back(), ':') << h[13];
        EXPECT_EQ(h[15], c.general);
        // The formula starts after 33 blanks, so six characters from there are the symbol, d(L,j)
        // for polar vectors and m(L,j) for axial ones.
        EXPECT_EQ(h[19].substr(33, 6), c.polar ? "d(L,j)" : "m(L,j)");
        EXPECT_EQ(h[24], c.frame + " and BsV(n,j) are given with respect to a frame with "
                                   "unit vectors along a,b,c");
    }
}

TEST(OrbisectSiteHeader, PropagationVectorLines) {
    struct Case {
        ob::Vec3f k;
        bool equiv;
        std::vector<std::string> tail;
        std::array<int, 3> exponents;
    };
    const std::string equiv_text = ") is equivalent to -k and all Sk(j) should be real";
    const std::string sign = "       Up to a sign, the magnetic moments are identified to the "
                             "Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{";
    // The exponents are twice the components of k, because a half component turns exp(-2 pi i
    // k.R(L)) into a sign: k = (0.5, 0, 0.5) gives (1, 0, 1), that is (-1)^(L1 + L3). A component
    // of 1 gives 2, which leaves the sign unchanged. With k = 0 the moments equal the coefficients
    // and no exponent is printed.
    const std::vector<Case> cases{
        {{0.1f, 0, 0},
         false,
         {"       We consider only the propagation vector pair (k,-k) with k = ( 0.10000, "
          "0.00000, 0.00000)"},
         {0, 0, 0}},
        {{0, 0, 0},
         true,
         {"       In the present case k = ( 0.00000, 0.00000, 0.00000" + equiv_text,
          "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = "
          "Sk(j) for all L  "},
         {0, 0, 0}},
        {{0.5f, 0, 0.5f},
         true,
         {"       In the present case k = ( 0.50000, 0.00000, 0.50000" + equiv_text,
          sign + "1 L1 + 0 L2 + 1 L3 }"},
         {1, 0, 1}},
        // A negative half keeps its sign instead of overflowing a one-column field.
        {{-0.5f, 1, 0.5f},
         true,
         {"       In the present case k = (-0.50000, 1.00000, 0.50000" + equiv_text,
          sign + "-1 L1 + 2 L2 + 1 L3 }"},
         {-1, 2, 1}},
    };
    for (const Case &c : cases) {
        const auto h = header(1, c.k, c.equiv);
        // The tail has one record for a pair (k,-k) and two for an equivalent vector. A wrong
        // count stops the test before the tail is indexed from record 26.
        ASSERT_EQ(h.size(), 26 + c.tail.size());
        for (std::size_t i = 0; i < c.tail.size(); ++i)
            EXPECT_EQ(h[26 + i], c.tail[i]);
        // The exponents are also left in the global state, which outlives the closed listing and
        // is read here before the next case resets it.
        EXPECT_EQ(ob::k_sign_exponents, c.exponents);
    }
}

TEST(OrbisectSiteHeader, KvecBlanksTheSublatticeTextsOfEarlierSites) {
    ob::reset_run_state();
    ob::site_num_sublattices[0] = 2;
    ob::sublattice_labels[0] = {"Fe1_1", "Fe1_2"};
    ob::sublattice_operators[0] = {"(x,y,z)", "(-x,-y,-z) + (0,1,0)"};
    ob::sublattice_symbols[0] = {"x,y,z", "-x,-y+1,-z"};
    // This is the last slot of the table, site 250 and sublattice 48. Only site 1 is given a count
    // here, so the blanking has to cover the whole table and not just the counted sublattices.
    ob::sublattice_operators[249][47] = "(x,y,z)";
    // No ATOM or SUBL line follows the vector, so no new site can overwrite the texts and the
    // checks see what KVEC itself left.
    const std::string input = "SPGR P n m a\nKVEC 0 0 0\n";
    rt::open_text_unit(ob::Unit_Input, input);
    rt::open_text_unit(ob::Unit_Listing);
    ob::Orbisect_Run(2);
    // The run shares the library's tolerance with the other tests in this process, so the default
    // is put back before they use it.
    lkrn_math_general::set_epsg_default();
    rt::close_unit(ob::Unit_Listing);
    // Confirms that the KVEC line was taken, so that the blank texts below can be put down to it.
    EXPECT_TRUE(ob::kvec_given);
    for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_EQ(ob::sublattice_operators[0][j], "");
        EXPECT_EQ(ob::sublattice_symbols[0][j], "");
    }
    EXPECT_EQ(ob::sublattice_operators[249][47], "");
    // Labels and counts stay: only the texts tied to the previous G_k go.
    EXPECT_EQ(ob::sublattice_labels[0][1], "Fe1_2");
    EXPECT_EQ(ob::site_num_sublattices[0], 2);
}

} // namespace
