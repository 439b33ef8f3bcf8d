// Irreps given in the input (LITTLE_GROUP and FULL_GROUP_IR blocks), the intertwining
// matrix of a self-conjugate irrep, and the coset representatives of the space group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tools/orbisect/orbisect.h"

namespace fs = std::filesystem;
namespace ob = lkrn_orbisect;
namespace rt = lkrn_runtime;

namespace {

// A file that cannot be opened gives an empty text, so a missing output shows up as a failed
// search.
std::string raw_file_text(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs f with the listing held in memory and the tolerance at 0.001, and returns what was written.
// The ob globals keep the results of f for the checks that follow. If f throws, the lines after it
// are not reached.
std::string listing_of(const std::function<void()> &f) {
    rt::open_text_unit(ob::Unit_Listing);
    lkrn_math_general::set_epsg(0.001f);
    f();
    lkrn_math_general::set_epsg_default();
    std::string text = rt::unit_text(ob::Unit_Listing).value_or("");
    rt::close_unit(ob::Unit_Listing);
    return text;
}

// The eight operators of P n m a and the mmm characters (1, 2z, 2y, 2x, -1, mz, my, mx).
const std::vector<std::string> Pnma_Ops{
    "x,y,z",    "-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "x+1/2,-y+1/2,-z+1/2",
    "-x,-y,-z", "x+1/2,y,-z+1/2",  "x,-y+1/2,z",  "-x+1/2,y+1/2,z+1/2"};

std::string mmm_block(const std::string &keyword) {
    // One row for each of four irreps, one column for each two-fold in the order of Pnma_Ops. The
    // third entry is the product of the first two, as the third two-fold is the product of the
    // others.
    const int rot[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    // The keyword line gives 8 operators, 8 irreps and then the dimension of each irrep.
    std::string b = keyword + " 8 8 1 1 1 1 1 1 1 1\n";
    for (int op = 0; op < 8; ++op) {
        b += "SG_SYMM: " + Pnma_Ops[static_cast<std::size_t>(op)] + "\n";
        for (int irr = 0; irr < 8; ++irr) {
            // The last four operators repeat the first four multiplied by the inversion: op 5 has
            // pure 1 and inv 1, the mirror made from the first two-fold.
            const int pure = op % 4, inv = op / 4;
            int chi = pure == 0 ? 1 : rot[irr % 4][pure - 1];
            // Irreps 5 to 8 are odd under the inversion. For op 5 and irr 5, rot[1][0] is 1 and
            // the line written is "IRREPR#6  -1".
            if (inv == 1 && irr >= 4)
                chi = -chi;
            b += "IRREPR#" + std::to_string(irr + 1) + "  " + std::to_string(chi) + "\n";
        }
    }
    return b;
}

std::vector<std::string> lines(const std::string &text) {
    return lkrn_test::lines_of(text);
}

// The characters of every irrep, keyed by rotation, as sorted rows.
std::vector<std::vector<long>> character_rows() {
    std::vector<std::vector<long>> rows;
    // The operators are visited in the order of their rotations, so that two runs listing them
    // differently still give equal rows.
    std::vector<int> order(static_cast<std::size_t>(ob::num_gk_ops));
    for (int i = 0; i < ob::num_gk_ops; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // Reads the nine entries, each -1, 0 or 1, as base-3 digits 0 to 2, so different rotations get
    // different keys. The identity has the digits 211121112, which is 16484.
    auto key = [](int i) {
        const auto &r = ob::gk_rotations[static_cast<std::size_t>(i)];
        long k = 0;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                k = k * 3 + (r(a, b) + 1);
        return k;
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    for (int j = 1; j <= ob::num_irreps; ++j) {
        std::vector<long> row;
        for (int i : order) {
            // Only element (1, 1) is read, which is the whole character just for irreps of
            // dimension 1. Taking the real part makes modulus -1 with phase 0 equal to modulus 1
            // with phase 0.5. The accessors count from 1, hence i + 1.
            const double re = ob::irrep_modulus(1, 1, j, i + 1) *
                              std::cos(2 * M_PI * ob::irrep_phase(1, 1, j, i + 1));
            row.push_back(std::lround(re));
        }
        rows.push_back(row);
    }
    // Sorting the rows takes the numbering of the irreps out of the comparison.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

TEST(OrbisectRead, LittleGroupBlockGivesTheComputedCharacters) {
    listing_of([] {
        ob::Little_Group_Irreps(ob::Unit_Listing, {0, 0, 0}, "GM", "P n m a", false, nullptr);
    });
    // Taken before the reset, since reading the block fills the same globals that the calculation
    // used.
    const auto computed = character_rows();
    ob::reset_run_state();
    const std::vector<std::string> block = lines(mmm_block("LITTLE_GROUP"));
    // The reader starts at the index of the keyword line and returns the index of the last line it
    // used, not the one after it.
    EXPECT_EQ(ob::Read_Irreps_Block(block, 0, false), block.size() - 1);
    EXPECT_TRUE(ob::irreps_from_file);
    EXPECT_FALSE(ob::full_group_irreps);
    EXPECT_EQ(ob::num_gk_ops, 8);
    EXPECT_EQ(character_rows(), computed);
    // The names are indexed from 0 but numbered from 1, so index 2 is operator 3.
    EXPECT_EQ(ob::gk_op_names[2], "SYMM_K( 3)");
}

TEST(OrbisectRead, BlockLayouts) {
    ob::reset_run_state();
    // Dimensions 1, 1, 2 on four operators: 1, 1 and 4 values after each operator line;
    // a hexagonal-axes operator longer than 20 characters keeps its whole text.
    const std::vector<std::string> block =
        lines("LITTLE_GROUP 4 3 1 1 2\n"
              "SG_SYMM: x,y,z\nIRREPR#1  1\nIRREPR#2  1\nIRREPR#3  1 0 0 1\n"
              "SG_SYMM: -x+y+1/3,-x+2/3,z+2/3\nIRREPR#1  1\nIRREPR#2  -1\nIRREPR#3  0 1 1 0\n"
              "SG_SYMM: -x,-y,z\nIRREPR#1  1\nIRREPR#2  1\nIRREPR#3  -1 0 0 -1\n"
              "SG_SYMM: x,-y,-z\nIRREPR#1  1\nIRREPR#2  -1\nIRREPR#3  0 -1 -1 0\n");
    EXPECT_EQ(ob::Read_Irreps_Block(block, 0, false), block.size() - 1);
    EXPECT_EQ(ob::irrep_dims[2], 2);
    // The arguments are row, column, irrep and operator: this is the second value on the IRREPR#3
    // line of the second operator.
    EXPECT_EQ(ob::irrep_modulus(1, 2, 3, 2), 1.0f);
    // A real value given without a phase keeps its sign in the modulus.
    EXPECT_EQ(ob::irrep_modulus(2, 1, 3, 4), -1.0f);
    EXPECT_EQ(ob::irrep_modulus(1, 1, 2, 2), -1.0f);
    // The operator text has 21 characters. Cut at 20 it would end in "z+2/", and this translation
    // could not come out as 2/3.
    EXPECT_NEAR(ob::gk_translations[1][2], 2.0f / 3.0f, 1e-6);
    EXPECT_NEAR(ob::gk_translations[1][0], 1.0f / 3.0f, 1e-6);

    // A complex irrep (-2): moduli and then phases on the next line.
    ob::reset_run_state();
    // The minus sign of -2 announces a second line of phases for irrep 2 after each line of
    // moduli; irrep 1 has a single line.
    const std::vector<std::string> full = lines("FULL_GROUP_IR 2 2 1 -2\n"
                                                "SG_SYMM: x,y,z\nIRREPR#1  1\n"
                                                "IRREPR#2  1 0 0 1\nIRREPR#2  0 0 0 0\n"
                                                "SG_SYMM: -x,-y,-z\nIRREPR#1  -1\n"
                                                "IRREPR#2  1 0 0 1\nIRREPR#2  0.25 0 0 0.75\n");
    EXPECT_EQ(ob::Read_Irreps_Block(full, 0, true), full.size() - 1);
    EXPECT_TRUE(ob::full_group_irreps);
    // The dimension is stored without the sign that marked the irrep as complex.
    EXPECT_EQ(ob::irrep_dims[1], 2);
    // Phases are kept in turns as given: 0.25 and 0.75 put i and -i on the diagonal.
    EXPECT_EQ(ob::irrep_phase(1, 1, 2, 2), 0.25f);
    EXPECT_EQ(ob::irrep_phase(2, 2, 2, 2), 0.75f);
}

TEST(OrbisectRead, RunsOfTheProgram) {
    struct Case {
        std::string block;
        int status;
        std::vector<std::string> found; // in XX.obr, or on the screen when status != 0
    };
    // The remark in front of the keyword must be passed over, and the number of blanks between the
    // values must not matter.
    const std::string full = "! Put the number of operators, irreps and dimensions of each irrep\n"
                             "FULL_GROUP_IR    2   2  1 -2\n"
                             "SG_SYMM: x,y,z\nIRREPR#1  1\nIRREPR#2  1 0 0 1\nIRREPR#2  0 0 0 0\n"
                             "SG_SYMM: -x,-y,-z\nIRREPR#1  -1\nIRREPR#2  1 0 0 1\n"
                             "IRREPR#2  0.5 0 0 0.5\n";
    // The refused blocks cover 49 as the number of operators and as a dimension, a count and a
    // value that are not numbers, a value that is not finite and a translation that is too large.
    const std::vector<Case> cases{
        {mmm_block("LITTLE_GROUP"),
         0,
         {"  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS",
          " => The representations of Gk are read from the input file ",
          "SG_SYMM: x+1/2,-y+1/2,-z+1/2"}},
        {full,
         0,
         {"  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS", "IRREPR#2  0.5 0 0 0.5"}},
        // Read, but not found by the listing: it ends after the k-vector line.
        {mmm_block("little_group"),
         0,
         {" => The conventional k-vector is: (  0.00000  0.00000  0.00000 )  with label: GM"}},
        {"LITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1  one\n",
         1,
         {": Error reading IRREPR#1  one"}},
        {"LITTLE_GROUP 49 1 1\n", 1, {": Error reading LITTLE_GROUP 49 1 1"}},
        {"LITTLE_GROUP 1 1 49\n", 1, {": Error reading LITTLE_GROUP 1 1 49"}},
        {"LITTLE_GROUP x\n", 1, {": Error reading LITTLE_GROUP x"}},
        {"LITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1  nan\n",
         1,
         {": Error reading IRREPR#1  nan", " => b.smb, line 4: Error reading IRREPR#1  nan"}},
        {"LITTLE_GROUP 1 1 1\nSG_SYMM: x+100000000,y,z\nIRREPR#1  1\n",
         1,
         {" => b.smb, line 3: Error reading SG_SYMM: x+100000000,y,z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block.substr(0, 40));
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "b.smb", "SPGR P n m a\n" + c.block + "KVEC 0 0 0 GM\n");
        const auto r = lkrn_test::run_process(ORBISECT_PATH, {"b"}, dir.path());
        EXPECT_EQ(r.status, c.status) << r.out;
        const std::string where = c.status == 0 ? raw_file_text(dir.path() / "b.obr") : r.out;
        for (const std::string &f : c.found)
            EXPECT_NE(where.find(f), std::string::npos) << f;
    }
}

// An irreps value no irrep holds (1e20) still gives basis functions: their whole-number
// coefficients past the integers were negated as integers, which is undefined.
TEST(OrbisectRead, HugeIrrepsValueGivesBasisFunctions) {
    std::string block = mmm_block("LITTLE_GROUP");
    // The last match belongs to the eighth operator. The replacement stops before the line end, so
    // the layout of the block is kept and one value alone changes.
    const std::size_t last = block.rfind("IRREPR#5  ");
    block.replace(last, block.find('\n', last) - last, "IRREPR#5  1e20");
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file(dir.path() / "h.smb",
                          "SPGR P n m a\n" + block + "KVEC 0 0 0 GM\nATOM Mn2 Mn 0 0 0.5\n");
    const auto r = lkrn_test::run_process(ORBISECT_PATH, {"h"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(raw_file_text(dir.path() / "h.ks").find("BASR"), std::string::npos);
}

TEST(OrbisectIntertwiner, MinusIdentityAndMinusExchange) {
    // A conjugate equal to the irrep itself: U = -I; U^2 = I (phase 0), U^3 = -I (phase 12).
    const std::complex<float> i1(0, 1);
    // In the leading 2 by 2 part, a is diag(i, -i) and b exchanges the two vectors. A matrix
    // commuting with a is diagonal and one commuting with b as well has equal diagonal entries, so
    // U is fixed up to a factor; the checks pin that factor to -1.
    ob::Cmat3 a{}, b{};
    a[0][0] = i1;
    a[1][1] = -i1;
    b[0][1] = 1;
    b[1][0] = 1;
    for (int n : {2, 3}) {
        ob::Intertwiner U;
        ASSERT_TRUE(ob::Intertwining_Matrix(2, {a, b}, {a, b}, n, U));
        EXPECT_EQ(U.U[0][0], std::complex<float>(-1, 0));
        EXPECT_EQ(U.U[1][1], std::complex<float>(-1, 0));
        EXPECT_EQ(U.U[0][1], std::complex<float>(0, 0));
        EXPECT_EQ(U.r0, 1);
        EXPECT_EQ(U.c0, 1);
        // The phase counts 24 to a full turn: -I is half a turn, which gives 12.
        EXPECT_NEAR(U.psi0, n == 2 ? 0.0f : 12.0f, 1e-4);
    }
    // The conjugate exchanges the two basis vectors: U = -exchange, U^2 = I.
    ob::Cmat3 sw{};
    // This is the complex conjugate of a, with its two diagonal entries exchanged. The matrix b is
    // real and so is its own conjugate.
    sw[0][0] = -i1;
    sw[1][1] = i1;
    ob::Intertwiner U;
    ASSERT_TRUE(ob::Intertwining_Matrix(2, {sw, b}, {a, b}, 2, U));
    EXPECT_EQ(U.U[0][1], std::complex<float>(-1, 0));
    EXPECT_EQ(U.U[1][0], std::complex<float>(-1, 0));
    EXPECT_EQ(U.U[0][0], std::complex<float>(0, 0));
    // Here r0 and c0 are 1 although U[0][0] is zero: U squared is I, whose first entry is not
    // zero.
    EXPECT_EQ(U.r0, 1);
    EXPECT_EQ(U.c0, 1);
    EXPECT_NEAR(U.psi0, 0.0f, 1e-4);
    // Unrelated matrices: no free variable.
    ob::Cmat3 z{};
    z[0][0] = 1;
    z[1][1] = -1;
    // With w equal to i times the identity, U would have to satisfy z U = i U. The eigenvalues of
    // z are 1 and -1, so only U = 0 is left and the call returns false.
    ob::Cmat3 w{};
    w[0][0] = i1;
    w[1][1] = i1;
    EXPECT_FALSE(ob::Intertwining_Matrix(2, {z, a}, {w, b}, 2, U));
}

TEST(OrbisectCosets, OrderAndTranslations) {
    // Generators a, b and i in this order give E, a, b, b·a, i, i·a, i·b, i·b·a.
    const std::string gens = "-x+1/4,-y,z;-x,y,-z+5/4;-x,-y,-z";
    // The flag true says that the text holds generators; with false it is a space group symbol.
    listing_of([&] { ob::Space_Group_Cosets(ob::Unit_Listing, gens, true, nullptr); });
    ASSERT_EQ(ob::num_sg_cosets, 8);
    // Each generator multiplies from the left all that is already there, so the list grows from 1
    // to 2, 4 and 8. That puts a at 2, b at 3 and the inversion at 5.
    const ob::Seitz a = ob::sg_coset_reps[2], b = ob::sg_coset_reps[3], i = ob::sg_coset_reps[5];
    EXPECT_EQ(ob::sg_coset_reps[4], ob::Seitz_Mul(b, a));
    EXPECT_EQ(ob::sg_coset_reps[6], ob::Seitz_Mul(i, a));
    EXPECT_EQ(ob::sg_coset_reps[7], ob::Seitz_Mul(i, b));
    EXPECT_EQ(ob::sg_coset_reps[8], ob::Seitz_Mul(i, ob::Seitz_Mul(b, a)));
    // Translations are whole numbers of twenty-fourths of a period, so 1/4 is 6.
    EXPECT_EQ(a[0][3], 6);
    // Products keep whole periods and signs: i·a = (-x-1/4, y, z) here.
    EXPECT_EQ(ob::sg_coset_reps[6][0][3], -6);
    // The texts count from 0 and the representatives from 1: text 5 belongs to representative 6,
    // whose first translation is the -6 checked above and not 18.
    EXPECT_NE(ob::sg_coset_texts[5].find("-1/4"), std::string::npos) << ob::sg_coset_texts[5];
    // The inversion off the origin carries its translation.
    listing_of([] { ob::Space_Group_Cosets(ob::Unit_Listing, "P n m a", false, nullptr); });
    bool found = false;
    // Among crystallographic rotations only the inversion has -1 in all three diagonal places.
    for (const ob::Seitz &g : ob::sg_generators)
        if (g[0][0] == -1 && g[1][1] == -1 && g[2][2] == -1)
            found = true;
    EXPECT_TRUE(found);
    // More than eight generators are refused.
    EXPECT_THROW(listing_of([] {
                     // Nine copies of the identity add no new operator, so it is their number
                     // alone that is refused.
                     ob::Space_Group_Cosets(ob::Unit_Listing,
                                            "x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z",
                                            true, nullptr);
                 }),
                 rt::Program_Stop);
    // The exception left listing_of before its own reset, so the tolerance is put back here for
    // the tests that follow.
    lkrn_math_general::set_epsg_default();
}

TEST(OrbisectLittleGroup, CentringRuleAndCubicGenerators) {
    // A two-fold along a sends (0, 0, 1/2) to (0, 0, -1/2): kept on P, refused on I.
    struct Case {
        std::string gens;
        ob::Vec3f k;
        int n;
    };
    const std::vector<Case> cases{
        {"x,-y,-z", {0, 0, 0.5f}, 2},
        {"x,-y,-z;x+1/2,y+1/2,z+1/2", {0, 0, 0.5f}, 1},
        {"x,-y,-z;x+1/2,y+1/2,z+1/2", {0, 0, 1}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gens);
        listing_of(
            [&] { ob::Little_Group_Irreps(ob::Unit_Listing, c.k, "XX", c.gens, true, nullptr); });
        EXPECT_EQ(ob::num_gk_ops, c.n);
    }
    listing_of([] {
        ob::Little_Group_Irreps(ob::Unit_Listing, {0, 0, 0}, "GM", "P m -3 m", false, nullptr);
    });
    // Stops the test here if the count is wrong, as the positions up to 5 are read below.
    ASSERT_EQ(ob::num_generators, 5);
    // Generators count from 1 in generator_positions, and the value found there indexes gk_seitz
    // directly.
    auto rot = [](int p) {
        return ob::gk_seitz[static_cast<std::size_t>(
            ob::generator_positions[static_cast<std::size_t>(p)])];
    };
    // The trace tells the kind of rotation: -1 for a two-fold, 0 for a three-fold, -3 for the
    // inversion.
    auto tr = [&](int p) { return rot(p)[0][0] + rot(p)[1][1] + rot(p)[2][2]; };
    EXPECT_EQ(tr(1), -1); // two-folds along basis vectors (diagonal)
    EXPECT_EQ(tr(2), -1);
    // Both kinds of two-fold have trace -1, so the off-diagonal entries are needed to tell them
    // apart.
    EXPECT_EQ(rot(1)[0][1], 0);
    EXPECT_EQ(tr(3), 0);  // three-fold
    EXPECT_EQ(tr(4), -1); // face-diagonal two-fold
    // A face-diagonal two-fold has just one non-zero entry above the diagonal, so the sum cannot
    // cancel to 0.
    EXPECT_NE(rot(4)[0][1] + rot(4)[0][2] + rot(4)[1][2], 0);
    EXPECT_EQ(tr(5), -3); // inversion
}
