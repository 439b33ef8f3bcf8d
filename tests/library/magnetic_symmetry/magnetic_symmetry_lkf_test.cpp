// Magnetic blocks of the free-format structure file.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/fixed_text.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tests/library/magnetic_symmetry/magnetic_test_support.h"

namespace ms = lkrn_magnetic_symmetry;
namespace sf = lkrn_structure_files;

namespace {

// Turns a list of strings into the file record the reader takes. Lines are brought to exactly 256
// characters, padded with blanks, as the record holds fixed-length text.
sf::File_List_Type lines(const std::vector<std::string> &l) {
    sf::File_List_Type f;
    f.nlines = static_cast<int>(l.size());
    for (const auto &x : l) {
        std::string p = x;
        p.resize(256, ' ');
        f.line.push_back(p);
    }
    return f;
}

// Gathers everything one reading can produce, so a test can look at the outputs together. shub and
// dom keep their initial state unless read_block is told to pass them.
struct Block {
    int n_ini = 0, n_end = 0;
    ms::Magnetic_Symmetry_K_Type m;
    lkrn_atoms::Matom_List_Type atoms;
    ms::Shubnikov_Group_Type shub;
    ms::Magdom_Type dom;
};

// Optional outputs are passed as null pointers when not wanted. This changes the reader's
// behaviour and not just its output: asking for the Shubnikov group makes its absence from the
// block an error.
Block read_block(const std::vector<std::string> &l, bool with_shub = false, bool with_dom = false,
                 const lkrn_crystal_metrics::Cell_Type *cell = nullptr) {
    Block b;
    ms::Read_Magnetic_Structure_Lkf(lines(l), b.n_ini, b.n_end, b.m, b.atoms,
                                    with_shub ? &b.shub : nullptr, with_dom ? &b.dom : nullptr,
                                    cell);
    return b;
}

const std::vector<std::string> Example = {"Title line",
                                          "mag_structure",
                                          "lattice -I",
                                          "kvect 0.5 0.0 0.0",
                                          "symm x,y,z",
                                          "msym u,v,w, 0.0",
                                          "symm -x,-y,z",
                                          "msym -u,-v,w, 0.0",
                                          "matom Fe1 MFE3 0 0 0 0.5 1.0",
                                          "skp 1 1 2.0 0 0 0 0 0 0",
                                          "end_mag"};

} // namespace

TEST(MagneticStructureBlock, MagneticMatrices) {
    const Block b = read_block(Example);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    // Line numbers count from 1 and include the opening and the closing keyword.
    EXPECT_EQ(b.n_ini, 2);
    EXPECT_EQ(b.n_end, 11);
    const auto &m = b.m;
    // The minus sign in front of the lattice letter declares a centre at the origin; the letter
    // itself is stored without it.
    EXPECT_EQ(m.Centred, 2);
    EXPECT_EQ(m.Lattice_Type, 'I');
    // The zero vector is counted, so a body-centred lattice has 2 entries and the centring vector
    // sits at index 1.
    EXPECT_EQ(m.Num_Lat, 2);
    EXPECT_FLOAT_EQ(m.Latt_trans[1][2], 0.5f);
    EXPECT_EQ(m.NumOps, 2);
    // 2 operators * 2 for the centre * 2 lattice vectors = 8.
    EXPECT_EQ(m.Multip, 8);
    EXPECT_EQ(m.N_Msym, 1);
    EXPECT_EQ(m.n_kv, 1);
    EXPECT_FLOAT_EQ(m.kv[0][0], 0.5f);
    EXPECT_EQ(m.Model_Name, "Unnamed Model");
    // The stored list is doubled by the centre but not repeated for the lattice vectors: 2 * 2 = 4
    // entries, with the inverted partners after the operators given.
    ASSERT_EQ(m.SymOp.size(), 4u);
    const lkrn_magnetic_symmetry::Rot3 minus{-1, 0, 0, 0, -1, 0, 0, 0, -1};
    EXPECT_EQ(m.SymOp[2].Rot, minus);
    EXPECT_EQ(m.SymOp[2].Tr, (ms::Vec3f{0, 0, 0}));
    EXPECT_EQ(m.SymopSymb[2], "-x,-y,-z");
    // The inverted partner also gets a negated magnetic matrix. The listing later describes this
    // as an anti-centric magnetic structure.
    EXPECT_EQ(m.MSymOp[2][0].Rot, minus);
    // Negating the zero phase gives -0.0, which compares equal to 0.0, so the sign bit is the one
    // way to see that the negation took place.
    EXPECT_TRUE(std::signbit(m.MSymOp[2][0].Phase)); // -0.0
    // Entry 3 is the partner of the two-fold: -u,-v,w negated is u,v,-w.
    EXPECT_EQ(m.MSymOp[3][0].Rot, (lkrn_magnetic_symmetry::Rot3{1, 0, 0, 0, 1, 0, 0, 0, -1}));
    ASSERT_EQ(b.atoms.Natoms, 1);
    const auto &a = b.atoms.Atom[0];
    EXPECT_EQ(a.Label, "Fe1");
    EXPECT_EQ(a.Scatt_Symbol, "MFE3");
    EXPECT_FLOAT_EQ(a.Biso, 0.5f);
    EXPECT_FLOAT_EQ(a.Occ, 1.0f);
    EXPECT_EQ(a.N_Kvec, 1);
    // Taken from the second number of the skp line, which names the magnetic matrix set; the first
    // number names the propagation vector.
    EXPECT_EQ(a.Matrix_Index[0], 1);
    EXPECT_FLOAT_EQ(a.Sk_Real[0][0], 2.0f);
    namespace st = lkrn_scattering_tables;
    // Table positions count from 1, so a positive value is required before 1 is subtracted to
    // reach the entry.
    ASSERT_GT(a.Ind[0], 0);
    // The key is a fixed array of characters, so the length of 4 is passed instead of relying on a
    // terminator.
    EXPECT_EQ(std::string(st::Magnetic_j0[a.Ind[0] - 1].Key.data(), 4), "MFE3");
}

TEST(MagneticStructureBlock, NoBlockLeavesTheRecordZero) {
    // Three ways to have no block: an opening without an end, an opening that is commented out,
    // and no keyword at all.
    for (const auto &l : std::vector<std::vector<std::string>>{
             {"mag_structure", "lattice P"}, {"! mag_structure", "end_mag"}, {"nothing"}}) {
        const Block b = read_block(l);
        EXPECT_TRUE(ms::ERR_MagSym);
        EXPECT_EQ(ms::ERR_MagSym_Mess, " No magnetic phase found in file!");
        EXPECT_TRUE(b.n_ini == 0 || b.n_end == 0);
        // The record stays in its constructed state. Reading a block resets it first and then
        // names the model "Unnamed Model", so the empty name shows that this step was not reached.
        EXPECT_EQ(b.m.Centred, 0);
        EXPECT_EQ(b.m.Num_Lat, 0);
        EXPECT_EQ(b.m.Model_Name, "");
        EXPECT_TRUE(b.m.SymOp.empty());
    }
    EXPECT_EQ(read_block({"  MAG_STRUCTURE", "END_MAG"}).n_ini, 1); // capitals and indent
    const Block two =
        read_block({"mag_structure", "magmod first", "mag_structure", "magmod second", "end_mag"});
    EXPECT_EQ(two.n_ini, 3);
    EXPECT_EQ(two.m.Model_Name, "second");
}

TEST(MagneticStructureBlock, SphericalCoefficients) {
    // The cell has unit lengths and a 120 degree angle, so Cartesian and crystal components differ
    // in direction and a conversion that was left out would show.
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({1, 1, 1}, {90, 90, 120}, cell, 'A');
    const Block b = read_block({"mag_structure", "spherical", "matom Fe1 MFE3 0 0 0 0.5 1.0",
                                "skp 1 1 1.0 90 90 0 0 0 0", "end_mag"},
                               false, false, &cell);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(b.m.Coeff_Frame, "Spherical_Frame");
    const auto &a = b.atoms.Atom[0];
    // python3-cctbx: unit_cell((1,1,1,90,90,120)).fractionalize((0,1,0))
    EXPECT_NEAR(a.Sk_Real[0][0], 0.5773503f, 1e-5f);
    // The coefficient has length 1 and both angles 90 degrees, which is the Cartesian vector
    // (0,1,0). With b at 120 degrees to a, the b component is 1 / sin(120) = 1.1547, and a must
    // add half of that, 0.57735, to cancel the x part.
    EXPECT_NEAR(a.Sk_Real[0][1], 1.1547005f, 1e-5f);
    EXPECT_NEAR(a.Sk_Real[0][2], 0.0f, 1e-5f);
    // The spherical values are kept as they were read, next to the converted ones.
    EXPECT_FLOAT_EQ(a.Sk_Real_Sph[0][1], 90.0f);

    // Without a cell the spherical keyword is refused, but the refusal does not stop the reader,
    // as the model name on the following line shows.
    const Block n = read_block({"mag_structure", "spherical", "magmod m", "end_mag"});
    EXPECT_TRUE(ms::ERR_MagSym);
    EXPECT_EQ(ms::ERR_MagSym_Mess, " Cell argument is needed when Spherical components are used "
                                   "for Fourier Coefficients!");
    EXPECT_EQ(n.m.Model_Name, "m"); // reading went on
}

TEST(MagneticStructureBlock, GroupsAndTheirKeywords) {
    // Shows which lines belong to a group. Lines of one keyword must follow each other, with
    // comment lines allowed in between; a skp line before the first matom, or one after the chi
    // line, belongs to no group and is passed over.
    const Block b =
        read_block({"mag_structure", "kvect 0.5 0 0", "kvect 0 0.5 0", "magmod x", "kvect 0 0 0.5",
                    "symm x,y,z", "msym u,v,w,0.25", "msym -u,-v,-w,0.5", "skp 1 1 9 9 9 0 0 0 0",
                    "matom A1 MFE3 0 0 0 0 1", "skp 1 1 1 0 0 0 0 0 0", "! comment inside",
                    "skp 2 2 0 1 0 0 0 0 0", "skp 7 1 0 0 1 0 0 0 0", "chi 1 2 3 0 0 0",
                    "skp 4 1 5 5 5 0 0 0 0", "end_mag"});
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(b.m.n_kv, 2); // the third kvect line came after another keyword
    EXPECT_EQ(b.m.N_Msym, 2);
    // The second msym line of an operator fills the second matrix set, so the phase is found at
    // [0][1].
    EXPECT_FLOAT_EQ(b.m.MSymOp[0][1].Phase, 0.5f);
    EXPECT_EQ(b.m.Multip, 1);
    const auto &a = b.atoms.Atom[0];
    // Counts the skp lines accepted for the atom, not the highest set number: 1, 2 and 7 make 3.
    EXPECT_EQ(a.N_Kvec, 3);
    // The coefficients are stored under the set number of the line, so set 7 goes to index 6 and
    // leaves the slots in between unused.
    EXPECT_FLOAT_EQ(a.Sk_Real[6][2], 1.0f);
    EXPECT_FLOAT_EQ(a.Sk_Real[3][0], 0.0f); // a second skp group is ignored
    // Decided from the values: 1 2 3 on the diagonal differ, while the equal diagonal 1 1 1 in
    // ShubnikovAndField is labelled isotr.
    EXPECT_EQ(a.Chi_Kind, "aniso");
}

// Reads a model given by basis functions in place of magnetic matrices, and the domain lines in
// both of their forms.
TEST(MagneticStructureBlock, BasisFunctionsAndDomains) {
    const Block b =
        read_block({"mag_structure", "irreps 2 1 -2", "icomp 0", "icomp 1 0", "symm x,y,z",
                    "basr 1 0 0", "basr 0 1 0 0 0 1", "basi 0 0 0 1 0 0", "matom A1 MFE3 0 0 0 0 1",
                    "bfcoef 1 2 0.5 0.25 0.1", "bfcoef 2 1 2.0 0", "magdom u,v,w, 0.0 : 0.7",
                    "magdom -u,-v,-w, 0.0 : 0.3 twin", "end_mag"},
                   false, true);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(b.m.n_irreps, 2);
    // A negative count marks complex basis functions: the number is 2, and the sign says that an
    // imaginary basi line must follow the basr line.
    EXPECT_EQ(b.m.N_Basis[1], -2);
    EXPECT_EQ(b.m.Imag_Flags[1][0], 1);
    // The indices are representation, operator, function and component. The second function of
    // representation 2 has the real part (0,0,1) and the imaginary part (1,0,0), so component 2 is
    // 1 and component 0 is i.
    EXPECT_EQ(b.m.Basis_Functions[1][0][1][2], std::complex<float>(1.0f, 0.0f));
    EXPECT_EQ(b.m.Basis_Functions[1][0][1][0], std::complex<float>(0.0f, 1.0f));
    const auto &a = b.atoms.Atom[0];
    EXPECT_EQ(a.N_Kvec, 2);
    // With basis functions this index holds the representation number of the bfcoef line instead
    // of a magnetic matrix number.
    EXPECT_EQ(a.Matrix_Index[0], 2);
    // Representation 2 has two functions, so two coefficients are read from the line and the
    // number after them, 0.1, is the phase.
    EXPECT_FLOAT_EQ(a.Basis_Coef[0][1], 0.25f);
    EXPECT_FLOAT_EQ(a.Mag_Phase[0], 0.1f);
    EXPECT_EQ(b.dom.domain_count, 2);
    EXPECT_TRUE(b.dom.twinned);
    // A single population per line means no chirality domains; a second value would turn them on,
    // as in the next block.
    EXPECT_FALSE(b.dom.chirality_on);
    // The first index is the domain and the second the chirality, which stays 0 here.
    EXPECT_FLOAT_EQ(b.dom.population[1][0], 0.3f);
    EXPECT_EQ(b.dom.domain_matrix[1], (lkrn_magnetic_symmetry::Rot3{-1, 0, 0, 0, -1, 0, 0, 0, -1}));
    // Domains without a name get a numbered label.
    EXPECT_EQ(b.dom.population_label[1][0], "magdom02");

    // magdomt takes the domain as an operator in x,y,z form, and two populations after the colon
    // describe the two chiralities of one domain.
    const Block c =
        read_block({"mag_structure", "magdomt x,y,z,0.25 : 0.6 0.4", "end_mag"}, false, true);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_TRUE(c.dom.chirality_on);
    EXPECT_TRUE(c.dom.operator_form);
    EXPECT_FLOAT_EQ(c.dom.population[0][1], 0.4f);
    // The numbering of the labels runs on over the chiralities, so the second population of the
    // first domain is already number 2.
    EXPECT_EQ(c.dom.population_label[0][1], "magdom02");
    // Without a domain argument there is one domain of the reset only when asked for.
    const Block d = read_block({"mag_structure", "end_mag"}, false, true);
    EXPECT_EQ(d.dom.domain_count, 1);
    EXPECT_FLOAT_EQ(d.dom.population[0][0], 1.0f);
}

TEST(MagneticStructureBlock, ShubnikovAndField) {
    const Block b = read_block(
        {"mag_structure", "magmod lost", "shubnikov P n' m a'", "symm x,y,z", "end_mag"}, true);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(b.m.Model_Name, "Unnamed Model"); // reset by the symbol
    // The symm line follows the Shubnikov symbol and is not counted as an operator of the record.
    EXPECT_EQ(b.m.NumOps, 0);
    EXPECT_EQ(b.shub.Symbol, "P n' m a'");
    // The primes do not affect the underlying space group: P n m a has 8 operators.
    EXPECT_EQ(b.shub.Group.Multiplicity, 8);

    // The field line gives the strength first and then the direction. spaceg supplies the
    // operators, so the block needs neither symm nor msym lines.
    const Block f = read_block({"spg P 1", "mag_structure", "mag_field 2.0 0 0 1", "spaceg P -1",
                                "matom A1 MFE3 0 0 0 0 1", "chi 1 1 1 0 0 0", "end_mag"});
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_TRUE(f.atoms.Field_Induced);
    EXPECT_EQ(f.m.Centred, 2); // from the block's own group, not the first line of the file
    // P -1 stored as one operator with a centre at the origin gives 1 * 2 = 2 for Multip.
    EXPECT_EQ(f.m.NumOps, 1);
    EXPECT_EQ(f.m.Multip, 2);
    // No msym line was given, so this text was produced by the reader from the space group.
    EXPECT_EQ(f.m.MSymopSymb[0][0], "u,v,w, 0.0");
    EXPECT_EQ(f.atoms.Atom[0].Chi_Kind, "isotr");
}

TEST(MagneticStructureBlock, Errors) {
    // block holds the lines between the opening and the closing keyword, which the loop adds;
    // message is the expected start of the stored text.
    struct Case {
        std::vector<std::string> block;
        std::string message;
    };
    // Thirteen coefficient lines for one atom, one more than the limit of 12. The last also
    // carries the set number 13, but the count is what gets reported; the number alone is tested
    // by a later row.
    std::vector<std::string> skp13 = {"matom A1 MFE3 0 0 0 0 1"};
    for (int i = 1; i <= 13; ++i)
        skp13.push_back("skp " + lkrn_runtime::int_text(i) + " 1 1 0 0 0 0 0 0");
    // Each row breaks one rule. In the "Lacking BASI" row the count -1 promises an imaginary part,
    // and the next operator begins before it is given. In the row on basis function counts two
    // representations are announced but one number follows.
    const std::vector<Case> cases = {
        {skp13, " Too many Fourier Coefficients, the maximum allowed is 12! "},
        {{"magmod"}, " Error reading magnetic model name in magnetic phase"},
        {{"mag_field 1 a"}, " Error reading magnetic field in magnetic phase"},
        {{"lattice"}, " Error reading lattice type in magnetic phase"},
        {{"kvect 0.5 x"}, " Error reading propagation vectors"},
        {{"irreps x"}, " Error reading number of irreducible representations"},
        {{"irreps 2 1"}, " Error reading number of basis functions of irreducible representations"},
        {{"irreps 1 2", "icomp x"},
         " Error reading real/imaginary indicators of BF coeff. of irreducible representations"},
        {{"irreps 1 1", "symm x,y,z", "basr 1 0"},
         " Error reading basis fuctions (BASR) of irrep   1 for symmetry operator #   1"},
        {{"irreps 1 -1", "symm x,y,z", "basr 1 0 0", "symm -x,y,z"},
         " Lacking BASI keyword of irrep   1 for symmetry operator #   1"},
        {{"irreps 1 -1", "symm x,y,z", "basr 1 0 0", "basi 1"},
         " Error reading basis fuctions (BASI) of irrep   1 for symmetry operator #   1"},
        {{"matom A1 MFE3 0 0 x 0 1"}, " Error reading magnetic atom #   1"},
        {{"matom A1 MFE3 0 0 0 0 1", "skp 1 1 x"}, " Error reading Fourier Coefficient #  1"},
        {{"matom A1 MFE3 0 0 0 0 1", "chi 1 1"},
         " Error reading Local Susceptibility Coefficient for atom #  1"},
        {{"irreps 1 1", "matom A1 MFE3 0 0 0 0 1", "bfcoef 1 1 x"},
         " Error reading Coefficient of Basis Functions #  1"},
        {{"symm x,y,q"}, " Error reading symmetry: "},
        {{"magdom u,v,w, 0.0 : x"}, " Error reading magnetic S-domains"},
        {{"chi 1 1 1 0 0 0"}, " Local susceptibility given before any magnetic atom"},
        {{"kvect 0 0 0", "kvect 0 0 0", "kvect 0 0 0", "kvect 0 0 0", "kvect 0 0 0", "kvect 0 0 0",
          "kvect 0 0 0", "kvect 0 0 0", "kvect 0 0 0", "kvect 0 0 0", "kvect 0 0 0", "kvect 0 0 0",
          "kvect 0 0 0"},
         " Too many propagation vectors, the maximum allowed is 12! "},
        {{"matom A1 MFE3 0 0 0 0 1", "skp 13 1 1 0 0 0 0 0 0"},
         " Fourier Coefficient set number outside 1 to 12 in line: skp 13 1 1 0 0 0 0 0 0"},
        {{"symm x,y,z", "msym u,v,w,0", "symm -x,y,z", "msym u,v,w,0", "msym -u,v,w,0"},
         " More MSYM lines than allowed for symmetry operator #  2"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> l = {"mag_structure"};
        l.insert(l.end(), c.block.begin(), c.block.end());
        l.push_back("end_mag");
        // The domain record is requested because one row has a damaged magdom line.
        const Block b = read_block(l, false, true);
        EXPECT_TRUE(ms::ERR_MagSym) << c.message;
        // Stored messages lose their trailing blanks.
        const std::string m(lkrn_text::trim_right(c.message));
        // Compares just the beginning, since some messages carry more text after the part given
        // here.
        EXPECT_EQ(ms::ERR_MagSym_Mess.substr(0, m.size()), m);
    }
    // The group was asked for, so a block that is otherwise readable fails when it has no
    // shubnikov line.
    read_block({"mag_structure", "symm x,y,z", "end_mag"}, true);
    EXPECT_TRUE(ms::ERR_MagSym);
    EXPECT_EQ(ms::ERR_MagSym_Mess, " Shubnikov Group has not been provided");
}

TEST(MagneticStructureBlock, BfcoefLinesAreEchoed) {
    // The lines after the first of the group, the one that ends it included.
    testing::internal::CaptureStdout();
    // Puts a comment line between two bfcoef lines and ends the group with another keyword, to see
    // which lines are printed and under which numbers.
    read_block({"mag_structure", "irreps 1 1", "matom A1 MFE3 0 0 0 0 1", "bfcoef 1 1 0.5 0",
                "! passed over", "bfcoef 2 1 0.5 0", "magmod m", "end_mag"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "     6  -> bfcoef 2 1 0.5 0\n     7  -> magmod m\n");
}

TEST(MagneticStructureListing, MagneticMatrices) {
    // The domain record is requested although the text has no magdom line, so the single domain
    // left by the reset, with population 1, appears at the end of the listing.
    const Block b = read_block(Example, false, true);
    const auto out = magnetic_test::capture(
        [&] { ms::Write_Magnetic_Structure(magnetic_test::Unit, b.m, b.atoms, &b.dom); });
    const std::vector<std::string> expected = {
        "",
        "===================================",
        "== Magnetic Symmetry Information ==",
        "===================================",
        "",
        " => Magnetic  model name: Unnamed Model",
        " => Crystal lattice type: I",
        " => Number of Magnetic operators/Crystallographic operator:  1",
        " => The crystallographic structure is centric (-1 at origin) ",
        " => The magnetic structure is anti-centric  ",
        " => Number of propagation vectors:  1",
        " => Propagation vectors # 1 = (  0.5000  0.0000  0.0000 )",
        " => Centring vectors:  1",
        lkrn_text::fit(" => Latt( 1): (1/2,1/2,1/2)", 100),
        "",
        " => List of all Symmetry Operators and Symmetry Symbols",
        "",
        " => SYMM(  1): x,y,z                             Symbol: 1",
        "    MSYMM( 1, 1): u,v,w, 0.0",
        " => SYMM(  2): -x,-y,z                           Symbol: 2 0,0,z",
        "    MSYMM( 2, 1): -u,-v,w, 0.0",
        "",
        "====================================",
        "== Magnetic Structure Information ==",
        "====================================",
        "",
        " ",
        "== Magnetic Asymmetric Unit Data ==",
        " ",
        "",
        "  The Fourier coefficients are of the form: Sk(j) = 1/2 { Rk(j) + i Ik(j) } exp {-2pi i "
        "Mphask(j)}",
        "  They are written for each atom j as Sk( j)= 1/2 {(Rx Ry Rz)+i( Ix Iy Iz)} exp{-2pi i "
        "Mphask} -> MagMatrix # imat",
        "  In case of k=2H (H reciprocal lattice vector) Sk(j)= (Rx Ry Rz)",
        "   Atom Fe1               MFE3   0.00000   0.00000   0.00000   0.50000   1.00000",
        "     Sk( 1) = 1/2 {(    2.00000    0.00000    0.00000) + i (    0.00000    0.00000    "
        "0.00000)}  exp { -2pi i   0.00000}  -> MagMatrix #   1",
        "",
        " ",
        "== List of all atoms and Fourier coefficients in the primitive cell ==",
        " ",
        "",
        " =>  Atom Fe1       ( 1) : 0.00000 0.00000 0.00000",
        "     Sk( 1) = 1/2 {(   2.00000   0.00000   0.00000) + i (   0.00000   0.00000   "
        "0.00000)}",
        "  ",
        " => Magnetic S-Domains are present",
        "      Matrix of Magnetic Domain #: 1 -> Population:       1.0000",
        "                       1   0   0",
        "                       0   1   0",
        "                       0   0   1"};
    EXPECT_EQ(out, expected);
}

TEST(MagneticStructureListing, CentringsSetsAndBasisFunctions) {
    // F lattice: two centring lines, the second with the third vector only; an atom on the
    // twofold axis gives one atom, one off it two.
    const Block b =
        read_block({"mag_structure", "lattice F", "kvect 0.5 0 0", "kvect 0.3 0 0", "symm x,y,z",
                    "msym u,v,w, 0.0", "symm -x,-y,z", "msym -u,-v,w, 0.25",
                    "matom Fe1 MFE3 0.1 0.2 0.3 0.5 1.0", "skp 1 1 1 0 0 0 0 0 0",
                    "skp 2 1 0 1 0 0 0 0 0.5", "matom Fe2 MFE3 0 0 0.3 0.5 1.0", "end_mag"});
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    const auto out = magnetic_test::capture(
        [&] { ms::Write_Magnetic_Structure(magnetic_test::Unit, b.m, b.atoms); });
    // Returns the position of a line, or the size of the listing when it is absent. Comparing with
    // the size below therefore tests presence (less than) or absence (equal).
    auto find = [&](const std::string &t) {
        return std::find(out.begin(), out.end(), t) - out.begin();
    };
    const auto c = find(" => Centring vectors:  3");
    ASSERT_LT(c, static_cast<long>(out.size()));
    // Two centring vectors share one line, each in a field of 50 columns, and the finished line is
    // 100 wide.
    EXPECT_EQ(out[c + 1], lkrn_text::fit(lkrn_text::fit(" => Latt( 1): (0,1/2,1/2)", 50) +
                                             " => Latt( 2): (1/2,0,1/2)",
                                         100));
    EXPECT_EQ(out[c + 2], lkrn_text::fit(" => Latt( 3): (1/2,1/2,0)", 100));
    // The phase written on the skp line, 0.5, is shown with the coefficients as read and not
    // multiplied into them.
    EXPECT_LT(find("     Sk( 2) = 1/2 {(    0.00000    1.00000    0.00000) + i (    0.00000    "
                   "0.00000    0.00000)}  exp { -2pi i   0.50000}  -> MagMatrix #   1"),
              static_cast<long>(out.size()));
    // Operator 2, set 2: exp(-2pi i 0.5) exp(2pi i 0.25) diag(-1,-1,1) (0,1,0) = (0,i,0).
    EXPECT_LT(find(" =>  Atom Fe1       ( 2) :-0.10000-0.20000 0.30000"),
              static_cast<long>(out.size()));
    // The minus signs on the zeros come from the complex multiplication and are part of the text,
    // so reordering that arithmetic may break this comparison.
    EXPECT_LT(find("     Sk( 2) = 1/2 {(   0.00000   0.00000   0.00000) + i (  -0.00000   "
                   "1.00000  -0.00000)}"),
              static_cast<long>(out.size()));
    // Expects absence: Fe2 at (0,0,0.3) lies on the axis, so the two-fold gives the same position
    // again and no second atom is listed.
    EXPECT_EQ(find(" =>  Atom Fe2       ( 2) : 0.00000 0.00000 0.30000"),
              static_cast<long>(out.size()));

    // k = 2H of a primitive lattice: the short record.
    const Block p =
        read_block({"mag_structure", "lattice P", "kvect 0.5 0 0", "symm x,y,z", "msym u,v,w, 0.0",
                    "matom Fe1 MFE3 0 0 0 0.5 1.0", "skp 1 1 1 0 0 0 0 0 0", "end_mag"});
    const auto q = magnetic_test::capture(
        [&] { ms::Write_Magnetic_Structure(magnetic_test::Unit, p.m, p.atoms); });
    // 2k = (1,0,0) is a reciprocal vector of the primitive lattice. The coefficient is then the
    // moment itself, so the factor 1/2, the imaginary part and the phase are left out.
    EXPECT_NE(std::find(q.begin(), q.end(),
                        "     Sk( 1) =  (    1.00000    0.00000    0.00000)  -> MagMatrix #   1"),
              q.end());

    // One complex basis function whose coefficient is purely imaginary (icomp 1), so the factor i,
    // the imaginary part and the phase of a quarter cycle all enter the final vector.
    const Block r = read_block({"mag_structure", "irreps 1 -1", "icomp 1", "symm x,y,z",
                                "basr 1 0 0", "basi 0 0 1", "matom A1 MFE3 0 0 0 0 1",
                                "bfcoef 1 1 2.0 0.25", "magmod m", "end_mag"});
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    const auto o = magnetic_test::capture(
        [&] { ms::Write_Magnetic_Structure(magnetic_test::Unit, r.m, r.atoms); });
    const std::vector<std::string> want = {
        " => Number of basis functions of Irreducible Representation #  1 : -1  Indicators for "
        "real(0)/imaginary(1):  1",
        "    BASR( 1, 1):    1.0000   0.0000   0.0000",
        "    BASI( 1, 1):    0.0000   0.0000   1.0000",
        "  Coef_BasF( 1) = 1/2 {(    2.00000)}  exp { -2pi i   0.25000}  -> Irrep #   1",
        // 2 i (1, 0, i) exp(-i pi/2) = 2 (1, 0, i)
        "     Sk( 1) = 1/2 {(    2.00000    0.00000    0.00000) + i (   -0.00000   -0.00000    "
        "2.00000)}"};
    for (const auto &w : want)
        EXPECT_NE(std::find(o.begin(), o.end(), w), o.end()) << w;
    // The symmetry is carried by the basis functions here, so no magnetic matrix lines may be
    // printed.
    EXPECT_EQ(std::count_if(o.begin(), o.end(),
                            [](const std::string &l) { return l.starts_with("    MSYMM"); }),
              0);
}

TEST(MagneticStructureListing, NoAtomsWithDomains) {
    // A block with domains but without atoms or operators must still list. Two populations on the
    // magdom line switch on the chirality columns.
    const Block b =
        read_block({"mag_structure", "magdom u,v,w, 0.5 : 0.6 0.4", "end_mag"}, false, true);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    const auto out = magnetic_test::capture(
        [&] { ms::Write_Magnetic_Structure(magnetic_test::Unit, b.m, b.atoms, &b.dom); });
    // The domains close the listing, so they are compared from the end, whatever the number of
    // heading lines.
    const std::vector<std::string> tail(out.end() - 6, out.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        " => Magnetic S-Domains are present",
                        "    Chirality domains are also present                     Chir-1      "
                        "Chir-2",
                        "      Matrix of Magnetic Domain #: 1 -> Populations:       0.6000      "
                        "0.4000",
                        "                       1   0   0", "                       0   1   0",
                        "                       0   0   1"}));
    // This block gives neither a lattice nor operators, and the line that states whether the
    // crystal structure is centric must then be missing.
    for (const auto &l : out)
        EXPECT_FALSE(l.starts_with(" => The crystallographic")) << l;
}

TEST(MagneticStructureListing, InducedMoments) {
    lkrn_crystal_metrics::Cell_Type cell;
    // With an edge of 2 the direction (0,0,3) is 6 long, so forgetting to divide by the metric
    // length would change the moment.
    lkrn_crystal_metrics::set_crystal_cell({2, 2, 2}, {90, 90, 90}, cell);
    const Block b = read_block({"mag_structure", "mag_field 2.0 0 0 3", "spaceg P 1 2 1",
                                "matom A1 MFE3 0.1 0.2 0.3 0 1", "chi 1 2 3 0 0 0", "end_mag"});
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    // The cell is handed to the writer because the field direction has to be normalised with it;
    // there are no domains, hence the null pointer.
    const auto out = magnetic_test::capture(
        [&] { ms::Write_Magnetic_Structure(magnetic_test::Unit, b.m, b.atoms, nullptr, &cell); });
    // H = 2 T along c: |(0,0,3)| = 6 A in this cell, so H = (0, 0, 1) in crystal components;
    // the twofold axis along b keeps chi diagonal: the moment is (0, 0, 3).
    const std::vector<std::string> want = {
        "  The magnetic structure is induced by an applied magnetic field of    2.000 Tesla",
        "  The direction of the applied magnetic field is: [   0.000   0.000   3.000 ] in crystal "
        "space",
        "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (   1.00000   2.00000   3.00000 "
        "  0.00000   0.00000   0.00000)",
        " =>  Atom A1        ( 2) :    0.90000    0.20000    0.70000   Induced moment: [    "
        "0.00000    0.00000    3.00000 ]",
        "             Local Susceptibility Tensor: ",
        "                                   0.00000       0.00000       3.00000"};
    // The second position comes from -x,y,-z and is folded into the cell: (0.1,0.2,0.3) gives
    // (0.9,0.2,0.7). The listing of Fourier coefficients prints such positions unfolded, as with
    // Fe1 in the F lattice test.
    for (const auto &w : want)
        EXPECT_NE(std::find(out.begin(), out.end(), w), out.end()) << w;
}

// Damaged blocks (lines dropped, doubled, cut, characters changed) are read or refused,
// never read or written outside a list (the sanitizers watch), and list as far as read.
TEST(MagneticStructureBlock, DamagedBlocksAreReadOrRefused) {
    // Uses nearly every keyword of the format, with two matrix sets, two representations and two
    // atoms, so that damage in one line can contradict the counts announced in another.
    const std::vector<std::string> block = {"mag_structure",
                                            "magmod model",
                                            "lattice -C",
                                            "kvect 0.5 0 0",
                                            "kvect 0 0.5 0",
                                            "irreps 2 2 -1",
                                            "icomp 0 1",
                                            "icomp 0",
                                            "symm x,y,z",
                                            "msym u,v,w, 0.0",
                                            "msym -u,-v,-w, 0.5",
                                            "basr 1 0 0 0 1 0",
                                            "basr 0 0 1",
                                            "basi 1 0 0",
                                            "symm -x,y,-z",
                                            "msym -u,v,-w, 0.0",
                                            "msym u,-v,w, 0.5",
                                            "basr 0 1 0 1 0 0",
                                            "basr 1 1 1",
                                            "basi 0 1 0",
                                            "matom Fe1 MFE3 0.1 0.2 0.3 0.5 1.0",
                                            "skp 1 1 1 0 0 0 0 0 0",
                                            "skp 2 2 0 1 0 0 1 0 0.25",
                                            "bfcoef 1 1 0.5 0.5 0",
                                            "bfcoef 2 2 1.0 0",
                                            "chi 1 1 1 0 0 0",
                                            "matom Fe2 MFE3 0 0 0 0.5 1.0",
                                            "skp 1 2 0 0 1 0 0 0 0",
                                            "magdom u,v,w, 0.25 : 0.5 0.5",
                                            "magdom -u,-v,-w, 0.25 : 0.5 0.5",
                                            "end_mag"};
    // A fixed seed makes the 300 damaged blocks the same in each run, so a failure can be
    // repeated. The generator's output is taken directly with % because the standard fixes its
    // sequence, whereas distributions may differ between libraries.
    std::mt19937 rng(20261219);
    // Replacement characters come from those the format itself uses, so many damaged lines still
    // get past the first checks and reach the deeper parts of the reader.
    const std::string marks = " ,-:/.0123456789uvwxyz";
    for (int n = 0; n < 300; ++n) {
        std::vector<std::string> m = block;
        // Four edits pile up in each round, so one line can be doubled, cut and altered in turn.
        for (int e = 0; e < 4; ++e) {
            const std::size_t i = rng() % m.size();
            switch (rng() % 4) {
            case 0:
                m.erase(m.begin() + static_cast<long>(i));
                break;
            case 1:
                // The inserted value refers to an element of the same vector; the library
                // guarantees that insert copes with this even when it moves the storage.
                m.insert(m.begin() + static_cast<long>(i), m[i]);
                break;
            case 2:
                // The new length is drawn below the old one, so a non-empty line really gets
                // shorter. An empty line is kept, which avoids taking a remainder by zero.
                m[i].resize(m[i].empty() ? 0 : rng() % m[i].size());
                break;
            default:
                // An empty line has no character to change, and its size would be a divisor of
                // zero.
                if (!m[i].empty())
                    m[i][rng() % m[i].size()] = marks[rng() % marks.size()];
            }
            // Keeps at least one line, since the next edit takes a remainder by m.size().
            if (m.empty())
                m.push_back("");
        }
        // The reader echoes bfcoef lines to standard output; capturing them keeps 300 rounds of
        // this out of the test report.
        testing::internal::CaptureStdout();
        const Block b = read_block(m, true, true);
        // Without both ends of a block there is nothing to list. An error met inside the block
        // does not prevent the listing: what was read up to then must still be consistent enough
        // to print.
        if (b.n_ini > 0 && b.n_end > 0)
            (void)magnetic_test::capture(
                [&] { ms::Write_Magnetic_Structure(magnetic_test::Unit, b.m, b.atoms, &b.dom); });
        testing::internal::GetCapturedStdout();
        // However the reading ended, the stated number of atoms must match the list, because code
        // that loops up to Natoms indexes the list by it.
        EXPECT_EQ(b.atoms.Natoms, static_cast<int>(b.atoms.Atom.size()));
    }
}
