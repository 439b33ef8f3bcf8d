// Records, lattice centring, operator algebra, operator texts, rotation tables, Laue class,
// point group and crystal system.
#include <gtest/gtest.h>

#include <numeric>

#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace sym = lkrn_crystallographic_symmetry;
using sym::Rot3;
using sym::Symmetry_Operator_Type;
using sym::Vec3f;

namespace {

// The reader reports a bad text through the module's error state, not through the returned
// operator, so some tests call this just to look at ERR_Symm_Mess afterwards.
Symmetry_Operator_Type op(const std::string &text) {
    Symmetry_Operator_Type o;
    sym::read_xsym(text, 1, o.Rot, &o.Tr);
    return o;
}

Rot3 rot(const std::string &text) {
    return op(text).Rot;
}

TEST(Records, DefaultsAndErrorReset) {
    sym::Space_Group_Type g;
    EXPECT_EQ(g.Number, 0);
    EXPECT_EQ(g.Multiplicity, 0);
    EXPECT_TRUE(g.SymOp.empty());
    EXPECT_TRUE(g.HM_Symbol.empty());
    // An unknown letter raises the error, so the reset that follows has something to clear.
    sym::latsym("Q 1");
    EXPECT_TRUE(sym::ERR_Symm);
    sym::init_err_symm();
    EXPECT_FALSE(sym::ERR_Symm);
    EXPECT_TRUE(sym::ERR_Symm_Mess.empty());

    sym::Lattice_Centring_Type l;
    sym::allocate_lattice_centring(l, 3, true);
    EXPECT_EQ(l.Count, 3);
    // Twelve entries are four for each of the three translations.
    EXPECT_EQ(l.LTr.size(), 12u);
    // A negative count is stored as given, but no storage goes with it.
    sym::allocate_lattice_centring(l, -2);
    EXPECT_EQ(l.Count, -2);
    EXPECT_TRUE(l.LTr.empty());
    EXPECT_FALSE(l.Mark);
}

TEST(LatticeCentring, Latsym) {
    // The minus sign of a Hall symbol is skipped before the letter is read.
    sym::latsym("-F 4 2 3");
    EXPECT_EQ(sym::Lat_Symbol, 'F');
    EXPECT_EQ(sym::Lat_Number, 7);
    // The count includes the null translation at index 0, so the three F vectors sit at 1 to 3.
    EXPECT_EQ(sym::Lat_Count, 4);
    EXPECT_EQ(sym::Lat_Vectors[1], (Vec3f{0, 0.5f, 0.5f}));
    EXPECT_EQ(sym::Lat_Vectors[3], (Vec3f{0.5f, 0.5f, 0}));
    // Leading blanks and lower case are accepted.
    sym::latsym(" r 3 2");
    EXPECT_EQ(sym::Lat_Symbol, 'R');
    EXPECT_EQ(sym::Lat_Vectors[1][0], 0.6666667f);
    EXPECT_EQ(sym::Lat_Vectors[1][1], 0.33333334f);
    // When vectors are supplied, they decide the lattice and the letter in the text is replaced by
    // Z. The null translation is put in front, so two vectors give a count of 3 and v[1] lands at
    // index 2.
    std::vector<Vec3f> v{{0.5f, 0, 0}, {0, 0.5f, 0}};
    sym::latsym("x", 2, v);
    EXPECT_EQ(sym::Lat_Symbol, 'Z');
    EXPECT_EQ(sym::Lat_Number, 8);
    EXPECT_EQ(sym::Lat_Count, 3);
    EXPECT_EQ(sym::Lat_Vectors[2], v[1]);
    // (0,1/2,1) differs from the second supplied vector by a whole cell edge, so it is a lattice
    // translation. Z refers to the vectors stored by the call above.
    EXPECT_TRUE(sym::lattice_trans(Vec3f{0, 0.5f, 1}, "Z"));
    // The letter Z must be upper case here, although a lower-case "c" is accepted in
    // ComparisonsAndProducts below.
    EXPECT_FALSE(sym::lattice_trans(Vec3f{0, 0.5f, 1}, "z"));
    sym::latsym("Q 1");
    EXPECT_EQ(sym::ERR_Symm_Mess, "Wrong Lattice Symbol Q");
    // Z has no vectors of its own, so the letter alone is refused with its own message.
    sym::latsym("Z");
    EXPECT_EQ(sym::ERR_Symm_Mess, "Unconventional Lattice Symbol Z needs centring vectors");
}

// The letter R of a symbol in rhombohedral axes names no centring: the primitive cell is the
// one given (R -3 c :R has 12 operators, the hexagonal R -3 c 36 = 12 x 3 centring vectors).
TEST(LatticeCentring, SymbolsInRhombohedralAxesArePrimitive) {
    struct Row {
        const char *symbol;
        char letter;
        int count;
    };
    // The suffix decides, in either case and with blanks around it; without one the hexagonal cell
    // with three translations is taken. The last row is a Hall symbol that already carries P.
    for (const Row &r :
         {Row{"R -3 c :R", 'P', 1}, Row{"R 3 m:R", 'P', 1}, Row{"r 3 : r ", 'P', 1},
          Row{"R -3 m :H", 'R', 3}, Row{"R -3 c", 'R', 3}, Row{"-P 3* 2n", 'P', 1}}) {
        SCOPED_TRACE(r.symbol);
        sym::latsym(r.symbol);
        EXPECT_FALSE(sym::ERR_Symm);
        EXPECT_EQ(sym::Lat_Symbol, r.letter);
        EXPECT_EQ(sym::Lat_Count, r.count);
    }
}

TEST(LatticeCentring, LetterOfVectors) {
    std::string l;
    const Vec3f c{0.5f, 0.5f, 0}, a{0, 0.5f, 0.5f}, b{0.5f, 0, 0.5f}, i{0.5f, 0.5f, 0.5f};
    sym::get_lattice_type(1, std::vector<Vec3f>{c}, l);
    EXPECT_EQ(l, "C");
    // The A and B translations suffice for F, since their sum (1/2,1/2,1) is the C translation
    // modulo the cell.
    sym::get_lattice_type(2, std::vector<Vec3f>{a, b}, l);
    EXPECT_EQ(l, "F");
    sym::get_lattice_type(2, std::vector<Vec3f>{c, i}, l);
    EXPECT_EQ(l, "I");
    // Repeated vectors are not merged here: one C vector gives C, but four of them fit no
    // conventional lattice and give Z. get_centring_vectors below does merge them.
    sym::get_lattice_type(4, std::vector<Vec3f>{c, c, c, c}, l);
    EXPECT_EQ(l, "Z");
    // Translations are matched modulo the cell: (-1/2,1/2,0) is the C translation.
    sym::get_lattice_type(1, std::vector<Vec3f>{{-0.5f, 0.5f, 0}}, l);
    EXPECT_EQ(l, "C");
    sym::get_lattice_type(1, std::vector<Vec3f>{{0.5f, 1.5f, 1.0f}}, l);
    EXPECT_EQ(l, "C");
    // A quarter translation belongs to no conventional letter.
    sym::get_lattice_type(1, std::vector<Vec3f>{{0.25f, 0.5f, 0}}, l);
    EXPECT_EQ(l, "Z");
    // This variant ignores vectors that fit no letter and names the conventional centring among
    // the rest.
    sym::max_conv_lattice_type(2, std::vector<Vec3f>{c, {0.25f, 0.25f, 0}}, l);
    EXPECT_EQ(l, "C");

    std::vector<Vec3f> v{c, a};
    // The count goes in as the number of given vectors and comes back as the number after closing
    // the set under addition, without the null translation. C + A gives (1/2,1,1/2), the B
    // translation, so 2 becomes 3 and the letter is F.
    int n = 2;
    sym::get_centring_vectors(n, v, l);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(l, "F");
    v = {i, i};
    n = 2;
    sym::get_centring_vectors(n, v, l);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(l, "I");
    // Both vectors reduce to (1/2,1/2,0) inside the cell, so one remains.
    v = {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}};
    n = 2;
    sym::get_centring_vectors(n, v, l);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(l, "C");
    // Adding the vector to itself gives (2/3,2/3,2/3), a second member; the next sum is a whole
    // cell diagonal and ends the closure. The pair is not the R centring (2/3,1/3,1/3), hence Z.
    v = {{1.0f / 3, 1.0f / 3, 1.0f / 3}};
    n = 1;
    sym::get_centring_vectors(n, v, l);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(l, "Z");
    // no simple fraction: the closure never ended
    v = {{0.2147483648f, 0, 0}};
    // Multiples of this value run 0.2147, 0.4295, 0.6442, 0.8590, 0.0737 and on without closing
    // before the limit, so the search ends with an error.
    n = 1;
    sym::get_centring_vectors(n, v, l);
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(sym::ERR_Symm_Mess,
              " More than 191 centring vectors: a translation is no fraction of the cell");
}

TEST(OperatorAlgebra, ComparisonsAndProducts) {
    // equal_symop compares translations as they stand, so even a whole cell edge makes two
    // operators differ.
    EXPECT_FALSE(sym::equal_symop(op("x,y,z"), op("x+1,y,z")));
    Symmetry_Operator_Type a = op("x,y,z+1/4"), b = a;
    // The tolerance on translations lies between 0.0001 and 0.0003, as the next comparisons show.
    b.Tr[2] = 0.2501f;
    EXPECT_TRUE(sym::equal_symop(a, b));
    b.Tr[2] = 0.2503f;
    EXPECT_FALSE(sym::equal_symop(a, b));
    // equiv_symop allows a difference that is a translation of the named lattice: (1/2,1/2,0)
    // passes for C but not for P.
    EXPECT_TRUE(sym::equiv_symop(op("x,y,z"), op("x+1/2,y+1/2,z"), "C"));
    EXPECT_FALSE(sym::equiv_symop(op("x,y,z"), op("x+1/2,y+1/2,z"), "P"));
    EXPECT_TRUE(sym::lattice_trans(Vec3f{1, 0, -2}, "P"));
    EXPECT_TRUE(sym::lattice_trans(Vec3f{0.5f, 0.5f, 0}, "c"));
    // The third component 4/3 is first reduced by a whole cell to 1/3, which gives the R vector
    // (2/3,1/3,1/3).
    EXPECT_TRUE(sym::lattice_trans(Vec3f{2.0f / 3, 1.0f / 3, 4.0f / 3}, "R"));
    Symmetry_Operator_Type h = op("x+1/2,y,z");
    // Two half translations add up to 1. The argument false keeps that whole cell; by default it
    // is reduced to 0.
    EXPECT_EQ(sym::sym_prod(h, h, false).Tr[0], 1.0f);
    EXPECT_EQ(sym::sym_prod(h, h).Tr[0], 0.0f);
    Symmetry_Operator_Type p = sym::product_symop(op("-y,x,z"), op("x,y,z+1/4"));
    EXPECT_EQ(sym::get_symsymbi(p.Rot, p.Tr), "-y,x,z+1/4");
    // Worked out by hand: x' = -0.2 + 0.5 = 0.3, y' = 0.1 and z' = 0.3.
    EXPECT_EQ(sym::applyso(op("-y+1/2,x,z"), Vec3f{0.1f, 0.2f, 0.3f}), (Vec3f{0.3f, 0.1f, 0.3f}));

    Rot3 ri;
    Vec3f ti;
    // The inverse translation is minus the inverse rotation applied to the old one. The rotation
    // leaves z alone, so 1/3 becomes -1/3, which is not brought back into the cell.
    sym::inverse_symm(rot("-y,x-y,z"), Vec3f{0, 0, 1.0f / 3}, ri, ti);
    EXPECT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(ri, rot("-x+y,-x,z"));
    EXPECT_FLOAT_EQ(ti[2], -1.0f / 3);
    // A zero matrix has no inverse; the error is set and the rotation comes back as zeros, not as
    // the result of the previous call.
    sym::inverse_symm(Rot3{}, Vec3f{}, ri, ti);
    EXPECT_EQ(sym::ERR_Symm_Mess, "Inversion Matrix Failed");
    EXPECT_EQ(ri, Rot3{});

    // is_hexa looks only at as many rotations as the count says: with 1 it sees the identity
    // alone, with 2 also the hexagonal three-fold.
    std::vector<Rot3> rots{Rot3::identity(), rot("-y,x-y,z")};
    EXPECT_FALSE(sym::is_hexa(1, rots));
    EXPECT_TRUE(sym::is_hexa(2, rots));
    EXPECT_FALSE(sym::is_axis("7"));
    EXPECT_TRUE(sym::is_axis("6"));
    // The plane test expects upper-case letters, so "m" fails while "N" passes.
    EXPECT_FALSE(sym::is_plane("m"));
    EXPECT_TRUE(sym::is_plane("N"));
    EXPECT_TRUE(sym::is_xyz("Y"));
    EXPECT_FALSE(sym::is_digit(" "));
}

TEST(OperatorAlgebra, GroupsCompareByTheirOperatorTexts) {
    sym::Space_Group_Type a, b;
    // The same group comes in once by its Hermann-Mauguin symbol and once by its Hall symbol, so
    // equality cannot rest on the symbol text.
    sym::Set_SpaceGroup("P 21/c", a);
    sym::Set_SpaceGroup("-P 2ybc", b);
    EXPECT_TRUE(sym::spgr_equal(a, b));
    // Exchanging two texts leaves the groups equal: the comparison does not depend on the order of
    // the operators.
    std::swap(b.SymopSymb[1], b.SymopSymb[3]);
    EXPECT_TRUE(sym::spgr_equal(a, b));
    b.SymopSymb[1] = "-x, y+1/2,-z+1/2";
    EXPECT_FALSE(sym::spgr_equal(a, b));
    EXPECT_FALSE(sym::spgr_equal(a, sym::Space_Group_Type{}));
}

TEST(OperatorText, Reading) {
    struct Case {
        const char *text;
        const char *as_written;
    } cases[] = {{"x,y,z", "x,y,z"},
                 {"-x+1/2,-y,z+1/2", "-x+1/2,-y,z+1/2"},
                 {"x,y,z+0.5", "x,y,z+1/2"},
                 {"1/2-x,y,z", "-x+1/2,y,z"},
                 {"-1/2+x,y,z", "x-1/2,y,z"},
                 {"X, Y ,Z", "x,y,z"},
                 {"x,y,z,-1", "x,y,z"},
                 {"2x,y,z", "2x,y,z"},
                 {"X-Y,X,Z+1/3", "x-y,x,z+1/3"},
                 {"x,y,z+13/24", "x,y,z+13/24"},
                 {"x+1/2+1/4,y-1/3+1,z", "x+3/4,y+2/3,z"},
                 // a denominator of eleven digits overflowed the reader
                 {"x,y,z+1/99999999999", "x,y,z"}};
    for (const Case &c : cases) {
        // Each text is read into an operator and written back in normal form. Terms are summed per
        // field, so y-1/3+1 becomes y+2/3, but translations are not moved into the cell and -1/2
        // stays -1/2. A fourth field such as -1 does not affect the result.
        Symmetry_Operator_Type o = op(c.text);
        EXPECT_FALSE(sym::ERR_Symm) << c.text;
        EXPECT_EQ(sym::get_symsymbi(o.Rot, o.Tr), c.as_written) << c.text;
    }
    op("x,,z");
    EXPECT_EQ(sym::ERR_Symm_Mess, " Blank operator field");
    op("x,y,q");
    EXPECT_EQ(sym::ERR_Symm_Mess, " Invalid character... q in operator string");
    // The rows of x,x,z are dependent, so its determinant is 0 and it is no symmetry operator.
    op("x,x,z");
    EXPECT_EQ(sym::ERR_Symm_Mess, " The above operator is wrong: x,x,z");
    Rot3 r;
    // The last argument false turns off the check that refused this text just before. The flag is
    // clear afterwards although nothing here reset it, so the reader itself resets the error
    // state.
    sym::read_xsym("x,x,z", 1, r, nullptr, false);
    EXPECT_FALSE(sym::ERR_Symm);
}

TEST(OperatorText, WritingRoundTrips) {
    // A translation of 0.0001 is below what the writer shows, while a whole cell, as in the next
    // case, is written out as +1.
    EXPECT_EQ(sym::get_symsymbi(Rot3::identity(), Vec3f{0, 0, 0.0001f}), "x,y,z");
    EXPECT_EQ(sym::get_symsymbi(Rot3::identity(), Vec3f{0, 0, 1}), "x,y,z+1");
    EXPECT_EQ(sym::get_symsymbi(Rot3::identity(), Vec3f{0.5f, 0, 0}), "x+1/2,y,z");
    // Every text the writer makes reads back to the same operator.
    for (int e = -9; e <= 9; ++e)
        for (int n = 0; n <= 24; ++n) {
            // The factor e in front of x takes signed single digits. The determinant is -e, so
            // most of these matrices are no rotations.
            Rot3 r{e, 1, 0, 0, -1, 0, 0, 0, 1};
            // Mixes signs and denominators: 24ths from 0 to 1, negative sevenths down to -24/7,
            // and a whole translation of 2.
            Vec3f t{static_cast<float>(n) / 24.0f, -static_cast<float>(n) / 7.0f, 2};
            Rot3 r2;
            Vec3f t2;
            // The check must be off, because for e = 0 the matrix is singular.
            sym::read_xsym(sym::get_symsymbi(r, t), 1, r2, &t2, false);
            EXPECT_EQ(r2, r);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(t2[i], t[i], 1.0e-4f) << sym::get_symsymbi(r, t);
        }
    // Fractions in the matrix are written as divisors, so 0.5 gives x/2.
    sym::Mat3f m{0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0, 0, 1};
    EXPECT_EQ(sym::get_symsymbr(m, Vec3f{}), "x/2-y/2,x/2+y/2,z");
    // A numerator other than 1 goes before the letter, so 2/3 gives 2x/3, and a row of zeros is
    // written as 0.
    sym::Mat3f m2{2.0f / 3, 1.0f / 3, 0, -1.0f / 3, 1.0f / 3, 0, 0, 0, 0};
    EXPECT_EQ(sym::get_symsymbr(m2, Vec3f{1.0f / 3, 0, 0}), "2x/3+y/3+1/3,-x/3+y/3,0");
    // The quarter turn applied twice is the half turn -x,-y, and the two shifts of 1/4 along z add
    // up to 1/2.
    EXPECT_EQ(sym::sym_prod_st("-y,x,z+1/4", "-y,x,z+1/4"), "-x,-y,z+1/2");
    EXPECT_EQ(sym::sym_prod_st("x+1/2,y,z", "x+1/2,y,z", false), "x+1,y,z");
}

TEST(OperatorText, MagneticCodesAndTransformations) {
    Rot3 r;
    int tr = 0;
    // Moment components are read from u,v,w in the same way as x,y,z; the fourth field, 1 or -1,
    // is returned separately.
    sym::read_msymm("-u,v,-w,-1", r, tr);
    EXPECT_EQ(r, rot("-x,y,-z"));
    EXPECT_EQ(tr, -1);
    // A leading keyword is skipped.
    sym::read_msymm("msym u,v,w,1", r, tr);
    EXPECT_EQ(r, Rot3::identity());
    EXPECT_EQ(tr, 1);
    sym::read_msymm("mx,my,mz,1", r, tr);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Invalid character... m in Sym. Op.");

    std::string code;
    // The first operator without a shift needs no code, so the text is empty.
    EXPECT_TRUE(sym::write_symtrans_code(1, Vec3f{}, code));
    EXPECT_EQ(code, "");
    // Each shift is written as one digit, 5 plus the number of cells, so (0,1,0) gives 565.
    // Without a shift only the operator number is written, as in the next case.
    sym::write_symtrans_code(1, Vec3f{0, 1, 0}, code);
    EXPECT_EQ(code, "_1.565");
    sym::write_symtrans_code(12, Vec3f{}, code);
    EXPECT_EQ(code, "_12");
    // Codes with no room for the number or the shift are refused, not garbled.
    EXPECT_FALSE(sym::write_symtrans_code(1000, Vec3f{}, code));
    EXPECT_TRUE(sym::ERR_Symm);
    // A shift of 5 would need the digit 10.
    EXPECT_FALSE(sym::write_symtrans_code(2, Vec3f{5, 0, 0}, code));
    EXPECT_EQ(sym::ERR_Symm_Mess,
              " Lattice shift outside -5..4 cannot be written in a symmetry code");
    // The extreme shifts still fit into one digit: -5 gives 0 and 4 gives 9.
    EXPECT_TRUE(sym::write_symtrans_code(2, Vec3f{-5, 4, 0}, code));
    EXPECT_EQ(code, "_2.095");
    int n = 0;
    Vec3f t;
    // Reading subtracts the 5 again: 456 becomes (-1,0,1).
    sym::read_symtrans_code("_2.456", n, t);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(t, (Vec3f{-1, 0, 1}));

    // A positive fraction gets a blank where a negative one has its sign; a zero gets none.
    EXPECT_EQ(sym::get_transl_symbol(Vec3f{0.5f, 0, 0.25f}), "( 1/2,0, 1/4)");
    EXPECT_EQ(sym::get_transl_symbol(Vec3f{0, 0, -0.5f}), "(0,0,-1/2)");
    Rot3 m{1, -1, 0, 1, 1, 0, 0, 0, 1};
    // Each row of the matrix gives one new axis: {1,-1,0} is a-b. The last argument decides
    // whether the origin shift comes before or after the axes.
    EXPECT_EQ(sym::get_trasfm_symbol(m, Vec3f{0, 0, 0.5f}), "(0,0,1/2; a-b,a+b,c)");
    EXPECT_EQ(sym::get_trasfm_symbol(m, Vec3f{0, 0, 0.5f}, false), "(a-b,a+b,c; 0,0,1/2)");
}

TEST(RotationTables, OrdersEntriesAndSymbols) {
    const std::pair<const char *, int> orders[] = {
        {"x,y,z", 1},     {"-x,-y,-z", -1}, {"-x,-y,z", 2},  {"x,y,-z", -2}, {"z,x,y", 3},
        {"-z,-x,-y", -3}, {"-y,x,z", 4},    {"y,-x,-z", -4}, {"x-y,x,z", 6}, {"-x+y,-x,-z", -6}};
    // The sign follows the determinant: rotations are positive, while inversion, mirrors and
    // rotoinversions are negative, with a mirror counted as -2.
    for (auto [t, n] : orders)
        EXPECT_EQ(sym::axes_rotation(rot(t)), n) << t;
    EXPECT_EQ(sym::axes_rotation(Rot3{-1, 0, 0, 0, -1, 0, 0, 0, 1} * -1), -2);
    EXPECT_EQ(sym::axes_rotation(Rot3{-1, 0, 0, 0, 1, 0, 0, 0, 1} * -1), 2);
    EXPECT_EQ(sym::axes_rotation(Rot3{1, 0, 0, 0, 1, 0, 0, 0, -1} * -1), 2);
    // This matrix is a shear and its square is not the identity. It still counts as a mirror
    // because its determinant -1 and trace 1 are those of one.
    EXPECT_EQ(sym::axes_rotation(Rot3{1, 1, 0, 0, 1, 0, 0, 0, -1}), -2);
    // The two bounds pick the part of the rotation table to search: y,x,-z is entry 13 in the
    // first 24 and entry 31 in the hexagonal part. A negative result means that the entry times -1
    // matches, as -y,-x,z does for 13.
    EXPECT_EQ(sym::searchop(rot("y,x,-z"), 1, 24), 13);
    EXPECT_EQ(sym::searchop(rot("y,x,-z"), 25, 36), 31);
    EXPECT_EQ(sym::searchop(rot("-y,-x,z"), 1, 24), -13);
    // A six-fold axis is not in the first part, so the result is 0 and the error is set.
    EXPECT_EQ(sym::searchop(rot("x-y,x,z"), 1, 24), 0);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Try to re-write your S.O. using a rotational part identical "
                                  "to a S.O. of the space group P m -3 m");

    sym::Hexa_Mode = false;
    EXPECT_EQ(sym::get_symel(rot("x,y,-z")), "  m ( x, y, 0)");
    EXPECT_EQ(sym::get_symkov(rot("-x,-y,z")), "  2 ( 0, 0, z) ->  h4");
    // This number counts differently from the one in the next call: 2 here and 4 there both mean
    // the two-fold about z. The 4 agrees with the h4 of get_symkov.
    EXPECT_EQ(sym::get_seitz(2, Vec3f{0, 0, 0.5f}), "{-x,-y, z|  0   0  1/2}");
    EXPECT_EQ(sym::get_seitz_symbol(4, 1, Vec3f{0, 0, 0.5f}), "(2z|0,0,1/2)");
    // A second argument of -1 adds the prime.
    EXPECT_EQ(sym::get_seitz_symbol(26, -1, Vec3f{}), "(mx|0,0,0)'");
    sym::Hexa_Mode = true;
    EXPECT_EQ(sym::get_symel(rot("-x+y,-x,-z")), "-6+ ( 0, 0, z)");
    EXPECT_EQ(sym::decodmatmag(rot("-y,x-y,z")), "(   -My, Mx-My, Mz)");
    sym::Hexa_Mode = false;
    // The moment text is built alike in both modes, unlike the names of rotations.
    EXPECT_EQ(sym::decodmatmag(rot("-y,x-y,z")), "(   -My, Mx-My, Mz)");

    int mark = 0;
    // Moments are axial vectors, so inversion alone leaves them unchanged: the identity as moment
    // matrix means mark 1, and the moment reversed, as in the second case, means mark -1.
    EXPECT_EQ(sym::get_shubnikov_operator_symbol(rot("-x,-y,-z"), Rot3::identity(), Vec3f{},
                                                 std::nullopt, &mark),
              "(-x,-y,-z;u,v,w)");
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(sym::get_shubnikov_operator_symbol(rot("-x,-y,-z"), rot("-x,-y,-z"), Vec3f{},
                                                 std::nullopt, &mark),
              "(-x,-y,-z;-u,-v,-w)");
    EXPECT_EQ(mark, -1);
    EXPECT_EQ(sym::get_shubnikov_operator_symbol(rot("-x,-y,z"), rot("-x,-y,z"), Vec3f{}, true),
              "-x,-y,z -mx,-my,mz +1");
}

TEST(LaueAndPointGroup, NamesAndNumbers) {
    EXPECT_EQ(sym::get_laue_num("m3m"), 14);
    EXPECT_EQ(sym::get_laue_num("  4/mmm"), 5);
    // The trigonal class -3m is listed by its setting, so the bare name is not found and gives 0.
    EXPECT_EQ(sym::get_laue_num("-3m R"), 7);
    EXPECT_EQ(sym::get_laue_num("-3m"), 0);
    EXPECT_EQ(sym::get_laue_num("M-3M"), 0);
    EXPECT_EQ(sym::get_pointgroup_num("m3"), 36);
    EXPECT_EQ(sym::get_pointgroup_num("-4m2"), 17);
    // A number out of range must leave the caller's string untouched.
    std::string s = "keep";
    sym::get_laue_str(0, s);
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(sym::ERR_Symm_Mess, " Laue Number Incorrect");
    sym::get_pointgroup_str(42, s);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Point Group Number Incorrect");
    sym::get_laue_str(15, s);
    EXPECT_EQ(s, "m3");
}

// Laue class and point group of a reduced operator list.
std::pair<std::string, std::string> laue_pg(const std::vector<std::string> &ops, int centre,
                                            bool hexagonal) {
    sym::Space_Group_Type g;
    for (const auto &t : ops)
        g.SymOp.push_back(op(t));
    // The record is filled by hand, without Set_SpaceGroup, so the number of reduced operators
    // must be set to match the list.
    g.Num_Reduced_Ops = static_cast<int>(ops.size());
    g.Centre_Kind = centre;
    g.Hexagonal = hexagonal;
    std::string l, p;
    sym::get_laue_pg(g, l, p);
    return {l, p};
}

TEST(LaueAndPointGroup, FromOperators) {
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(laue_pg({"x,y,z"}, 1, false), P("-1", "1"));
    // A centre kind of 2 adds the inversion without listing it: the same single operator now gives
    // point group -1.
    EXPECT_EQ(laue_pg({"x,y,z"}, 2, false), P("-1", "-1"));
    const std::vector<std::string> p4m2 = {"x,y,z",  "y,-x,-z",  "-x,-y,z", "-y,x,-z",
                                           "-x,y,z", "-y,-x,-z", "x,-y,z",  "y,x,-z"};
    EXPECT_EQ(laue_pg(p4m2, 1, false), P("4/mmm", "-4m2"));
    // First mirror x,-y,z (normal to b): the same class, not -42m.
    std::vector<std::string> p4m2b = p4m2;
    // Exchanges the mirrors -x,y,z and x,-y,z, so that the other one is met first.
    std::swap(p4m2b[4], p4m2b[6]);
    EXPECT_EQ(laue_pg(p4m2b, 1, false), P("4/mmm", "-4m2"));
    // Here the two-folds lie along the cell axes and the mirrors are diagonal, the reverse of the
    // list above, which makes it -42m.
    EXPECT_EQ(laue_pg({"x,y,z", "y,-x,-z", "-x,-y,z", "-y,x,-z", "x,-y,-z", "-y,-x,z", "-x,y,-z",
                       "y,x,z"},
                      1, false),
              P("4/mmm", "-42m"));
    // The two-fold -y,-x,-z lies along [1-10], which gives 312; y,x,-z in the next case lies along
    // [110], equivalent to a, and gives 32.
    EXPECT_EQ(
        laue_pg({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 1, true),
        P("-31m", "312"));
    EXPECT_EQ(
        laue_pg({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 1, true),
        P("-3m", "32"));
    // -P 3 2 (P -3 1 m) as the Hall decoder lists it: two-folds only.
    EXPECT_EQ(
        laue_pg({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 2, true),
        P("-31m", "-31m"));
    // The three-fold about the body diagonal alone makes the group trigonal, although its
    // operators permute the axes as in a cubic group.
    EXPECT_EQ(laue_pg({"x,y,z", "z,x,y", "y,z,x"}, 1, false), P("-3", "3"));
    // P -6 2 m: two-folds along a give -62m, P -6 m 2 (two-folds along [1-10]) -6m2.
    sym::Space_Group_Type g189, g187;
    sym::Set_SpaceGroup("P -6 -2", g189, nullptr, std::nullopt, "HAL");
    sym::Set_SpaceGroup("P -6 2", g187, nullptr, std::nullopt, "HAL");
    std::string l, p;
    sym::get_laue_pg(g189, l, p);
    EXPECT_EQ(P(l, p), P("6/mmm", "-62m"));
    sym::get_laue_pg(g187, l, p);
    EXPECT_EQ(P(l, p), P("6/mmm", "-6m2"));
    sym::Space_Group_Type none;
    sym::get_laue_pg(none, l, p);
    EXPECT_EQ(sym::ERR_Symm_Mess, " No symmetry operators are given");
}

TEST(CrystalSystem, FromRotations) {
    int n = 0;
    char f = ' ';
    // An empty list counts as triclinic, number 1 with the letter a.
    sym::get_crystal_system_r_op(0, std::vector<Rot3>{}, n, f);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(f, 'a');
    sym::get_crystal_system_r_st(2, std::vector<std::string>{"x,y,z", "-x,-y,z"}, n, f);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f, 'm');
    sym::get_crystal_system_r_st(
        4, std::vector<std::string>{"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}, n, f);
    EXPECT_EQ(n, 3);
    sym::init_err_symm();
    // A zero matrix has no rotation order, so the error is set and the previous system number is
    // kept.
    std::vector<Rot3> wrong{Rot3{}};
    sym::get_crystal_system_r_op(1, wrong, n, f);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Axes rotation wrong");
    EXPECT_EQ(n, 3); // unchanged
}

TEST(SymmetryElements, Symbols) {
    // A symbol gives the kind, the sense of turn, the screw or glide part in brackets, and the
    // location. For -x+1/2,-y,z+1/2 the 1/2 along z is the screw part, and x = -x + 1/2 puts the
    // axis at x = 1/4. Rotoinversions add their fixed point after a semicolon.
    const std::pair<const char *, const char *> cases[] = {
        {"x,y,z", "1"},
        {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
        {"-x,-y,-z", "-1 0,0,0"},
        {"-x+1/2,-y+1/2,-z+1/2", "-1 1/4,1/4,1/4"},
        {"-x,-y,z", "2 0,0,z"},
        {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
        {"-x+1/2,-y,z+1/2", "2 (0,0,1/2) 1/4,0,z"},
        {"-y,x,z", "4+ 0,0,z"},
        {"y,-x,z", "4- 0,0,z"},
        {"z,x,y", "3+ x,x,x"},
        {"y,z,x", "3- x,x,x"},
        {"x,y,-z", "m x,y,0"},
        {"x+1/2,y,-z", "a x,y,0"},
        {"x+1/2,y+1/2,-z+1/2", "n (1/2,1/2,0) x,y,1/4"},
        {"x+1/4,y+1/4,-z", "d (1/4,1/4,0) x,y,0"},
        {"-y,x,-z", "-4- 0,0,z; 0,0,0"},
        {"-z,-x,-y", "-3+ x,x,x; 0,0,0"},
        {"-y+1/2,x,z+1/4", "4+ (0,0,1/4) 1/4,1/4,z"},
    };
    for (auto [t, s] : cases)
        EXPECT_EQ(sym::symmetry_symbol_xyz(t), s) << t;
    // The arguments are a constant part, a factor for each coordinate and the number of the letter
    // it follows, where 0 means constant.
    EXPECT_EQ(sym::get_string_resolv(Vec3f{0, 0, 0.25f}, Vec3f{1, 1, 0}, {1, 2, 0}), "x,y,1/4");
    EXPECT_EQ(sym::get_string_resolv(Vec3f{0, 0.5f, 0}, Vec3f{1, -1, 0}, {1, 1, 0}), "x,-x+1/2,0");
    // Factors are scaled up to whole numbers, so 1/2 and 1 become x and 2x.
    EXPECT_EQ(sym::get_string_resolv(Vec3f{0, 0, 0}, Vec3f{0.5f, 1, 0}, {1, 1, 0}), "x,2x,0");
    // Only the free coordinate followed at half rate is renamed twice itself.
    EXPECT_EQ(sym::get_string_resolv(Vec3f{0, 0, 0}, Vec3f{1, 0.5f, 1}, {1, 1, 3}), "2x,x,z");
    // Doubling the free coordinate leaves the constant alone: y stays at +1/4.
    EXPECT_EQ(sym::get_string_resolv(Vec3f{0, 0.25f, 0}, Vec3f{1, 0.5f, 1}, {1, 1, 3}),
              "2x,x+1/4,z");
    EXPECT_EQ(sym::get_string_resolv(Vec3f{0, 0, 0}, Vec3f{1, 1, 0.5f}, {1, 2, 2}), "x,2y,y");
}

TEST(SymmetryElements, NoFreeCoordinateOfALocationIsAMultiple) {
    // A location names its points by free coordinates as International Tables do: "2x,x,z",
    // never "2x,x,2z", whose z covers the same points under a needless factor. Every
    // operator of every group, the hexagonal mirrors and glides among them.
    for (int number = 1; number <= 230; ++number) {
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(std::to_string(number), g);
        for (const auto &o : g.SymOp) {
            const std::string s = sym::symmetry_symbol_op(o);
            // The location follows the last blank. A symbol without a blank, such as the
            // identity's "1", is taken whole, since npos + 1 wraps to 0.
            std::string where = s.substr(s.rfind(' ') + 1);
            // With a semicolon, the last part is the fixed point, so the axis is cut out between
            // the first blank and the semicolon.
            if (s.find(';') != std::string::npos)
                where = s.substr(s.find(' ') + 1, s.find(';') - s.find(' ') - 1);
            // Inversion centres and pure translations have no free coordinate to check.
            if (where.find_first_of("xyz") == std::string::npos)
                continue;
            Rot3 r{};
            Vec3f t{};
            // The location is read like an operator, so each letter's factors land in its column.
            // The check is off because a line or plane such as x,x,x is singular.
            sym::read_xsym(where, 1, r, &t, false);
            for (int j = 0; j < 3; ++j) {
                // Starting from 0 makes the first factor the divisor and leaves 0 for a letter
                // that does not occur. In 2x,x,z the x column holds 2 and 1, divisor 1; in x,x,2z
                // the z column would give 2.
                int common = 0;
                for (int i = 0; i < 3; ++i)
                    common = std::gcd(common, std::abs(r[i][j]));
                EXPECT_LE(common, 1)
                    << number << ": " << sym::get_symsymbi(o.Rot, o.Tr) << " -> " << s;
            }
        }
    }
}

TEST(SymmetryElements, SymbolsDoNotDependOnEarlierCalls) {
    // The sense test once reused a point of the previous call; sweep the operators of
    // every group after two different earlier calls.
    for (int number = 1; number <= 230; ++number) {
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(std::to_string(number), g);
        for (const auto &o : g.SymOp) {
            // The two calls before the compared ones take unlike operators, a four-fold and a -3
            // with a shift, so anything they left behind would show up as a different symbol.
            sym::symmetry_symbol_xyz("-y,x,z");
            const std::string a = sym::symmetry_symbol_op(o);
            sym::symmetry_symbol_xyz("-z,-x,-y+1/2");
            EXPECT_EQ(sym::symmetry_symbol_op(o), a) << number;
            EXPECT_FALSE(a.empty());
        }
    }
}

} // namespace
