// Tests of the twofold axes of a lattice, its conventional cell and the crystal family.
#include "library/crystal/crystal_metrics.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/cell_test_util.h"

namespace cm = lkrn_crystal_metrics;
using cell_test::make_cell;
using cm::Cell_Type;
using cm::Mat3;
using cm::Mat3i;
using cm::Vec3;
using cm::Vec3i;

namespace {

// Gathers what the two library calls return. The axes are kept next to the cell so that a test can
// reorder them and run the second call again.
struct Conventional {
    cm::Twofold_Set_Type axes;
    Cell_Type cell;
    Mat3i tr;
    std::string message;
    bool ok = false;
};

// The axes must be found first, because the conventional cell is built from them and not from the
// input cell. The default tolerance is 3 degrees.
Conventional classify(const Cell_Type &c, float tol = 3.0f) {
    Conventional r;
    cm::get_twofold_axes(c, tol, r.axes);
    cm::get_conventional_cell(r.axes, r.cell, r.tr, r.message, r.ok);
    return r;
}

int det(const Mat3i &m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// The list must hold six values, three lengths and then three angles, because it is read by
// position through w. Lengths and angles have separate tolerances.
void expect_lattice_params(const Cell_Type &c, std::initializer_list<float> p, float tl = 1e-3f,
                           float ta = 1e-2f) {
    const float *w = p.begin();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c.cell[i], w[i], tl) << "length " << i;
        EXPECT_NEAR(c.ang[i], w[3 + i], ta) << "angle " << i;
    }
}

} // namespace

// The number of twofold axes of each lattice and the conventional cell they give.
TEST(LatticeSymmetry, ConventionalCellsOfEveryFamily) {
    struct Case {
        std::array<float, 6> p;
        int n_axes;
        const char *text;
        std::array<float, 6> conv;
    };
    // The second row is the primitive cell of a face-centred cube: edges of 5 at 60 degrees give a
    // cube edge of 5·√2 = 7.0711. The messages are compared letter for letter, so the lower-case
    // "primitive" of the monoclinic row matters.
    const Case cases[] = {
        {{4, 4, 4, 90, 90, 90}, 9, "Cubic, Primitive cell", {4, 4, 4, 90, 90, 90}},
        {{5, 5, 5, 60, 60, 60},
         9,
         "Cubic, F-centred cell",
         {7.0711f, 7.0711f, 7.0711f, 90, 90, 90}},
        {{3, 4, 5, 90, 90, 90}, 3, "Orthorhombic, Primitive cell", {3, 4, 5, 90, 90, 90}},
        {{3, 3, 5, 90, 90, 120}, 7, "Hexagonal, Primitive cell", {3, 3, 5, 90, 90, 120}},
        {{4, 4, 6, 90, 90, 90}, 5, "Tetragonal, Primitive cell", {4, 4, 6, 90, 90, 90}},
        {{5, 6, 7, 90, 100, 90}, 1, "Monoclinic, primitive cell", {5, 6, 7, 90, 100, 90}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        const Conventional r = classify(make_cell(k.p[0], k.p[1], k.p[2], k.p[3], k.p[4], k.p[5]));
        ASSERT_EQ(r.axes.n_axes, k.n_axes);
        // The axes come sorted by length; ties are allowed, as a cube has several axes of equal
        // length.
        for (int i = 1; i < r.axes.n_axes; ++i)
            EXPECT_LE(r.axes.axis_len[i - 1], r.axes.axis_len[i]);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.message, k.text);
        expect_lattice_params(r.cell,
                              {k.conv[0], k.conv[1], k.conv[2], k.conv[3], k.conv[4], k.conv[5]});
    }

    // The nine axes of the cube are three edges of length 4 and six face diagonals of 4·√2 =
    // 5.656854. The sorting puts the edges at indices 0 to 2.
    const Conventional cube = classify(make_cell(4, 4, 4, 90, 90, 90));
    EXPECT_EQ(det(cube.tr), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(cube.axes.axis_len[i], 4.0f, 1e-5f);
    for (int i = 3; i < 9; ++i)
        EXPECT_NEAR(cube.axes.axis_len[i], 5.656854f, 1e-5f);
    // The F cell has volume 7.0711³ = 353.6 against 88.4 for the rhombohedron, hence 4. The sign
    // is checked too, so the new basis keeps the handedness.
    EXPECT_EQ(det(classify(make_cell(5, 5, 5, 60, 60, 60)).tr), 4);

    const Conventional hex = classify(make_cell(3, 3, 5, 90, 90, 120));
    EXPECT_EQ(hex.tr, Mat3i::identity());
    const Conventional tet = classify(make_cell(4, 4, 6, 90, 90, 90));
    EXPECT_EQ(tet.tr, Mat3i::identity());
    const Conventional mono = classify(make_cell(5, 6, 7, 90, 100, 90));
    // With b as the unique axis, the single twofold axis is [0 1 0], expected with this sign.
    EXPECT_EQ(mono.axes.dir_index[0], (Vec3i{0, 1, 0}));
    // The signs on the diagonal are left open, since axes may be reversed; the check after this
    // asks for a beta that is not acute.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::abs(mono.tr(i, i)), 1);
    EXPECT_GE(mono.cell.ang[1], 90.0f);
}

TEST(LatticeSymmetry, RhombohedralObverse) {
    // The three twofold axes of a rhombohedral lattice are perpendicular to its threefold axis [1
    // 1 1]. The hexagonal cell holds three primitive ones, which shows in both the determinant and
    // the volume.
    const Conventional r = classify(make_cell(5, 5, 5, 80, 80, 80));
    ASSERT_EQ(r.axes.n_axes, 3);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(det(r.tr), 3);
    // Either setting passes here. The second half of the test fixes the order and signs of the
    // axes and then expects one of them.
    EXPECT_TRUE(r.message == "Rhombohedral, obverse setting cell" ||
                r.message == "Rhombohedral, reverse setting cell");
    EXPECT_NEAR(r.cell.cell[0], r.cell.cell[1], 1e-4f);
    EXPECT_NEAR(r.cell.ang[2], 120.0f, 1e-2f);
    EXPECT_NEAR(r.cell.CellVol, 3 * make_cell(5, 5, 5, 80, 80, 80).CellVol, 1e-2f);

    // With the axes in this order the rows are [1-10], [01-1], [111].
    cm::Twofold_Set_Type t = r.axes;
    const Vec3i want[3] = {{1, 0, -1}, {1, -1, 0}, {0, 1, -1}};
    for (int i = 0; i < 3; ++i) {
        int s = 0;
        // A twofold axis has no sense, so the wanted direction or its opposite counts as a match.
        while (t.dir_index[s] != want[i] && t.dir_index[s] != -want[i])
            ++s;
        // Entry i of the three arrays describes the same axis, so they are swapped together.
        std::swap(t.dir_index[i], t.dir_index[s]);
        std::swap(t.cart_axis[i], t.cart_axis[s]);
        std::swap(t.axis_len[i], t.axis_len[s]);
        // Reversing an axis changes its indices and its Cartesian vector alike, while its length
        // stays.
        if (t.dir_index[i] != want[i]) {
            t.dir_index[i] = -t.dir_index[i];
            t.cart_axis[i] = -t.cart_axis[i];
        }
    }
    Conventional o;
    cm::get_conventional_cell(t, o.cell, o.tr, o.message, o.ok);
    // The first two rows are the second and third axes of the list, and their sum [1 0 −1] is the
    // first. Three equally long vectors related in this way put a and b at 120 degrees.
    EXPECT_EQ(o.tr, (Mat3i{1, -1, 0, 0, 1, -1, 1, 1, 1}));
    EXPECT_EQ(o.message, "Rhombohedral, obverse setting cell");
}

// Centred lattices given by a reduced primitive cell: the conventional cell
// comes back with its centring.
TEST(LatticeSymmetry, CentredLatticesFromReducedCells) {
    struct Case {
        const char *lattice;
        std::array<float, 6> p;
        int det;
        const char *text;
    };
    // The det column is the number of lattice points per conventional cell. A null text leaves the
    // label unchecked, and the row then rests on volume, determinant and transformation.
    const Case cases[] = {
        {"I", {4, 4, 9, 90, 90, 90}, 2, "Tetragonal, I-centred cell"},
        {"F", {4, 5, 6, 90, 90, 90}, 4, "Orthorhombic, F-centred cell"},
        {"I", {5, 5, 5, 90, 90, 90}, 2, "Cubic, I-centred cell"},
        {"C", {6, 7, 8, 90, 105, 90}, 2, nullptr},
        {"R", {5, 5, 20, 90, 90, 120}, 3, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.lattice);
        const Cell_Type conv = make_cell(k.p[0], k.p[1], k.p[2], k.p[3], k.p[4], k.p[5]);
        Cell_Type prim, red;
        Mat3 t;
        // The known cell is made primitive and then Niggli-reduced, so classify sees no trace of
        // the original axes. Passing &red leaves prim as it was.
        cm::get_primitive_cell(k.lattice, conv, prim, t);
        cm::niggli_cell_type(prim, nullptr, &red);
        const Conventional r = classify(red);
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_EQ(std::abs(det(r.tr)), k.det);
        if (k.text) {
            EXPECT_EQ(r.message, k.text);
        }
        // Volume is compared because it does not depend on the choice of axes. For the first row,
        // the primitive 72 times 2 gives back 4·4·9 = 144.
        EXPECT_NEAR(r.cell.CellVol, conv.CellVol, 1e-3f * conv.CellVol);
        // The transformation takes the reduced cell to the conventional one.
        Cell_Type back;
        // This ties the two outputs together: applying tr to the input must give the very cell
        // reported. The integer matrix is cast to float for the call.
        cm::change_setting_cell(red, lkrn_vec3::mat3_cast<float>(r.tr), back);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(back.cell[i], r.cell.cell[i], 1e-3f);
            EXPECT_NEAR(back.ang[i], r.cell.ang[i], 1e-2f);
        }
    }
}

TEST(LatticeSymmetry, NoAxesAndToleranceZero) {
    const Conventional r = classify(make_cell(5, 6, 7, 80, 85, 95));
    EXPECT_EQ(r.axes.n_axes, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Wrong number of two-fold axes!   0");
    // On failure the transformation is the identity, not a leftover or zero matrix.
    EXPECT_EQ(r.tr, Mat3i::identity());

    // Zero tolerance keeps only exact axes; a slightly distorted cube has none
    // at 0 but nine at 3 degrees.
    const Cell_Type d = make_cell(4, 4.01f, 4, 90.3f, 90, 90);
    cm::Twofold_Set_Type t;
    // The distortions are small: 0.3 degrees in alpha, and about 0.14 degrees for the [1 1 0]
    // diagonal from 4.01 against 4. Zero tolerance rejects such axes, while 3 degrees admits them.
    cm::get_twofold_axes(d, 0.0f, t);
    for (int i = 0; i < t.n_axes; ++i)
        EXPECT_EQ(t.ang_dev[i], 0.0f);
    EXPECT_LT(t.n_axes, 9);
    // The set is reused, so the call has to replace the count from the first search.
    cm::get_twofold_axes(d, 3.0f, t);
    EXPECT_EQ(t.n_axes, 9);
    EXPECT_EQ(t.ang_tol, 3.0f);
}

TEST(CrystalFamily, FamiliesAndFallbacks) {
    // Family and system are separate columns because a rhombohedral cell belongs to the hexagonal
    // family but to the trigonal system.
    struct Case {
        std::array<float, 6> p;
        const char *family;
        char symbol;
        const char *system;
    };
    const Case cases[] = {
        {{5, 5, 7, 90, 90, 120}, "Hexagonal", 'h', "Hexagonal"},
        {{5, 5, 5, 80, 80, 80}, "Hexagonal", 'h', "Trigonal"},
        {{5, 6, 7, 90, 100, 90}, "Monoclinic", 'm', "Monoclinic"},
        {{5, 6, 7, 90, 90, 100}, "Monoclinic", 'm', "Monoclinic"},
        {{5, 6, 7, 80, 85, 95}, "Triclinic", 'a', "Triclinic"},
        {{3, 4, 5, 90, 90, 90}, "Orthorhombic", 'o', "Orthorhombic"},
        {{4, 4, 6, 90, 90, 90}, "Tetragonal", 't', "Tetragonal"},
        {{4, 4, 4, 90, 90, 90}, "Cubic", 'c', "Cubic"},
        // equal values by accident in a triclinic cell
        {{5, 5, 7, 80, 85, 95}, "Triclinic", 'a', "Triclinic"},
        {{5, 5, 7, 80, 80, 120}, "Triclinic", 'a', "Triclinic"},
        {{5, 6, 7, 80, 80, 95}, "Triclinic", 'a', "Triclinic"},
        // a-unique monoclinic
        {{5, 6, 7, 104, 90, 90}, "Monoclinic", 'm', "Monoclinic"},
        {{5, 6, 6, 104, 90, 90}, "Monoclinic", 'm', "Monoclinic"},
        // three right angles are orthorhombic at least, whichever two lengths agree
        {{5, 6, 6, 90, 90, 90}, "Orthorhombic", 'o', "Orthorhombic"},
        {{5, 6, 5, 90, 90, 90}, "Orthorhombic", 'o', "Orthorhombic"},
    };
    for (const Case &k : cases) {
        // The outputs start with a value that no family has, so one left unset fails the
        // comparison.
        std::string fam = "x", sys = "x";
        char sym = 'x';
        // The error flag is global; clearing it keeps a failure in one case from showing up in the
        // next.
        cm::init_err_crys();
        cm::get_cryst_family(make_cell(k.p[0], k.p[1], k.p[2], k.p[3], k.p[4], k.p[5]), fam, sym,
                             sys);
        EXPECT_FALSE(cm::ERR_Crys) << k.family;
        EXPECT_EQ(fam, k.family);
        EXPECT_EQ(sym, k.symbol);
        EXPECT_EQ(sys, k.system);
    }
    // A flat cell has no family.
    std::string fam, sys;
    char sym = 'x';
    // Three angles of 120 degrees add up to 360, so the axes lie in a plane: 1 − 3·0.25 − 2·0.125
    // = 0 for the squared volume factor. The outputs are then blanked as well as the error being
    // set.
    cm::get_cryst_family(make_cell(5, 5, 5, 120, 120, 120), fam, sym, sys);
    EXPECT_TRUE(cm::ERR_Crys);
    EXPECT_EQ(cm::ERR_Crys_Mess, " Error obtaining Crystal Familiy");
    EXPECT_EQ(fam, "");
    EXPECT_EQ(sym, ' ');
    EXPECT_EQ(sys, "");
}

// Scrambled primitive cells of the 14 Bravais lattices: after reduction, the
// twofold axes agree with cctbx's lattice symmetry and the conventional cell
// has the lattice's family, centring and volume.
TEST(LatticeSymmetry, BravaisLatticesAgreeWithCctbx) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/cells/lattices.txt");
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string kind;
        int twofold = 0;
        std::vector<double> p(6);
        double conv_vol = 0;
        std::array<double, 6> niggli;
        // Columns: lattice symbol, expected number of twofold axes, six cell parameters,
        // conventional volume, six Niggli parameters.
        s >> kind >> twofold >> p[0] >> p[1] >> p[2] >> p[3] >> p[4] >> p[5] >> conv_vol;
        for (double &x : niggli)
            s >> x;
        SCOPED_TRACE(line);
        ++rows;
        Cell_Type cell = cell_test::make_cell(p);
        // Called with the cell alone, the reduction replaces it, so everything below works on the
        // reduced cell.
        cm::niggli_cell_type(cell);
        ASSERT_FALSE(cm::ERR_Crys);
        // Reduced cells on the boundaries of the Niggli conditions (equal
        // lengths, right angles) are unique too.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(cell.cell[i], niggli[i], 2e-5 * niggli[i]);
            EXPECT_NEAR(cell.ang[i], niggli[3 + i], 5e-3);
        }
        const Conventional r = classify(cell);
        EXPECT_EQ(r.axes.n_axes, twofold);
        // A triclinic lattice has no twofold axis and hence no conventional cell to compare.
        if (kind == "aP") {
            EXPECT_FALSE(r.ok);
            continue;
        }
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_NEAR(r.cell.CellVol, conv_vol, 1e-3 * conv_vol) << r.message;
        // The first letter settles the family except for h, where hR has to be told apart from the
        // hexagonal lattice.
        const char *family = kind[0] == 'm'   ? "Monoclinic"
                             : kind[0] == 'o' ? "Orthorhombic"
                             : kind[0] == 't' ? "Tetragonal"
                             : kind[0] == 'c' ? "Cubic"
                             : kind == "hR"   ? "Rhombohedral"
                                              : "Hexagonal";
        // rfind with position 0 can match at the start alone, so this is a prefix test.
        EXPECT_EQ(r.message.rfind(family, 0), 0u) << r.message;
        const char c = kind[1];
        if (c == 'P' && kind != "hP") {
            // Leaving out the first letter matches both "Primitive" and the monoclinic
            // "primitive".
            EXPECT_NE(r.message.find("rimitive cell"), std::string::npos) << r.message;
        }
        if (c == 'I' || c == 'F') {
            EXPECT_NE(r.message.find(std::string(1, c) + "-centred"), std::string::npos)
                << r.message;
        }
        // For C the letter in the message is not compared, just the doubling of the cell.
        if (c == 'C') {
            EXPECT_EQ(std::abs(det(r.tr)), 2) << r.message;
        }
        Cell_Type back;
        cm::change_setting_cell(cell, lkrn_vec3::mat3_cast<float>(r.tr), back);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(back.cell[i], r.cell.cell[i], 1e-3f);
            EXPECT_NEAR(back.ang[i], r.cell.ang[i], 1e-2f);
        }
    }
    // A file that did not open would skip the loop without any failure; the row count catches
    // that.
    EXPECT_EQ(rows, 42);
}

// Axis lists that do not fit their count: each branch's message, ok false.
TEST(LatticeSymmetry, InconsistentAxisLists) {
    // The preset message shows whether a branch wrote one of its own.
    auto run = [](const cm::Twofold_Set_Type &t, float told = 0.2f) {
        Conventional r;
        r.message = "untouched";
        cm::get_conventional_cell(t, r.cell, r.tr, r.message, r.ok, told);
        return r;
    };
    // Overwrites entry k with the direction uvw and recomputes its vector and length from the
    // set's own basis, so the entry agrees with itself even when the list as a whole makes no
    // sense. The count is left to the caller.
    auto axis = [](cm::Twofold_Set_Type &t, int k, const Vec3i &uvw) {
        const Vec3 v =
            float(uvw[0]) * t.a_cart + float(uvw[1]) * t.b_cart + float(uvw[2]) * t.c_cart;
        t.dir_index[k] = uvw;
        t.cart_axis[k] = v;
        t.axis_len[k] = std::sqrt(lkrn_vec3::dot(v, v));
    };
    const Cell_Type tri = make_cell(5, 6, 7, 80, 85, 95);
    cm::Twofold_Set_Type t;
    cm::get_twofold_axes(tri, 3.0f, t);
    // The search finds no axis in this cell but supplies the basis vectors that axis() needs. The
    // count is then forced to 3, with edges of 5, 6 and 7 that no threefold axis could relate.
    t.n_axes = 3;
    axis(t, 0, {1, 0, 0});
    axis(t, 1, {0, 1, 0});
    axis(t, 2, {0, 0, 1});
    Conventional r = run(t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Trigonal/Rhombohedral test failed! Supply only one two-fold axis");

    const Cell_Type cube = make_cell(4, 4, 4, 90, 90, 90);
    cm::get_twofold_axes(cube, 3.0f, t);
    t.n_axes = 5;
    // Five is the tetragonal count, where one axis is perpendicular to the other four. None is
    // here: [1 1 1] makes a scalar product of 1 with every other index triple in the list.
    const Vec3i five[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, -1}};
    for (int k = 0; k < 5; ++k)
        axis(t, k, five[k]);
    r = run(t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Basis vectors a-b not found!");

    cm::get_twofold_axes(cube, 3.0f, t);
    // Even an exact cube is refused at told = 0, so this tolerance has to be positive.
    r = run(t, 0.0f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Pseudo-cubic but tolerance too small ... ");

    const Cell_Type hex = make_cell(3, 3, 5, 90, 90, 120);
    cm::get_twofold_axes(hex, 3.0f, t);
    ASSERT_EQ(t.n_axes, 7);
    // This branch fails without writing a message, so ok is the result to test, not the text.
    r = run(t, 0.0f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "untouched");
    // [1 0 1] is not perpendicular to the basal axes, which leaves the list without a c axis.
    for (int k = 0; k < 7; ++k)
        if (t.dir_index[k] == Vec3i{0, 0, 1})
            axis(t, k, {1, 0, 1});
    r = run(t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "The c-axis of a hexagonal cell was not found!");

    // Axis rows that are multiples of lattice rows: determinants above the
    // centrings each count allows.
    cm::get_twofold_axes(hex, 3.0f, t);
    // Doubling [0 0 1] gives c = 2·5 = 10 and a determinant of size 2. The cell is still built and
    // ok stays true; the message alone carries the doubt.
    for (int k = 0; k < 7; ++k)
        if (t.dir_index[k] == Vec3i{0, 0, 1})
            axis(t, k, {0, 0, 2});
    r = run(t);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "Hexagonal, centred cell? possible mistake");
    EXPECT_NEAR(r.cell.cell[2], 10.0f, 1e-4f);

    const Cell_Type tet = make_cell(4, 4, 6, 90, 90, 90);
    cm::get_twofold_axes(tet, 3.0f, t);
    ASSERT_EQ(t.n_axes, 5);
    // The sorting puts c last, as 6 is longer than the basal diagonals of 4·√2 = 5.657. The
    // replacement below relies on this index.
    ASSERT_EQ(t.dir_index[4], (Vec3i{0, 0, 1}));
    axis(t, 4, {0, 0, 3});
    r = run(t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Error in tetragonal cell");
    EXPECT_EQ(r.tr, Mat3i::identity()) << "no cell is built";

    // The monoclinic branch still builds its cell.
    const Cell_Type mono = make_cell(5, 6, 7, 90, 100, 90);
    cm::get_twofold_axes(mono, 3.0f, t);
    ASSERT_EQ(t.n_axes, 1);
    // Tripling b gives 3·6 = 18 and a determinant of size 3. Here ok is false although the cell
    // and the matrix are filled in, unlike the tetragonal case.
    axis(t, 0, {0, 3, 0});
    r = run(t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Error in monoclinic cell");
    EXPECT_EQ(std::abs(det(r.tr)), 3);
    expect_lattice_params(r.cell, {5, 18, 7, 90, 100, 90});
}
