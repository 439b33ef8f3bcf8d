// Twofold axes of a lattice, the conventional cell they imply, and the crystal
// family of a cell.
#include "library/crystal/crystal_metrics.h"

#include <cmath>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/format.h"

namespace lkrn_crystal_metrics {

using lkrn_math_3d::cross_product_sp;
using lkrn_math_general::acosd;
using lkrn_math_general::atand;
using lkrn_math_general::cosd;
using lkrn_math_general::sind;
using lkrn_vec3::dot;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

namespace {

void set_error(std::string_view message) {
    lkrn_error::set_error_pair(ERR_Crys, ERR_Crys_Mess, message);
}

// Ascending permutation (0-based) of x[0..n).
void sort_index(const float *x, int n, int *idx) {
    // The loop after this call takes one off each entry, because sort_r numbers positions from 1
    // while the callers index arrays from 0.
    lkrn_math_general::sort_r(std::span<const float>(x, n), n, std::span<int>(idx, n));
    for (int i = 0; i < n; ++i)
        --idx[i];
}

bool co_prime(const Vec3i &v, int p) {
    return lkrn_math_general::co_prime(v, p);
}
bool co_linear(const Vec3i &a, const Vec3i &b) {
    return lkrn_math_general::co_linear_i(a, b, 3);
}

float norm(const Vec3 &v) {
    return std::sqrt(dot(v, v));
}

// The angle is in degrees. Neither vector may have zero length, as the product of the lengths is
// the divisor.
float angle_between(const Vec3 &u, const Vec3 &v) {
    return acosd(dot(u, v) / (norm(u) * norm(v)));
}

} // namespace

// A twofold axis shows itself as a lattice row [u v w] that is normal, within tol degrees, to a
// lattice plane (h k l). Rows and planes with indices up to 2 are tried against each other. A
// primitive cubic cell gives nine axes with a small tol: three like [1 0 0] and six like [1 1 0].
// The count later selects the branch of get_conventional_cell, so a tol that gains or loses an
// axis changes the crystal system found.
void get_twofold_axes(const Cell_Type &pcell, float tol, Twofold_Set_Type &twofold) {
    twofold = Twofold_Set_Type{};
    twofold.a_cart = pcell.Cr_Orth_cel.col(0);
    twofold.b_cart = pcell.Cr_Orth_cel.col(1);
    twofold.c_cart = pcell.Cr_Orth_cel.col(2);
    twofold.ang_tol = tol;
    const Vec3 &a = twofold.a_cart, &b = twofold.b_cart, &c = twofold.c_cart;
    const float v = pcell.CellVol;
    // Reciprocal axes without a factor of 2 pi, so that a·as = 1 and a·bs = 0. This makes the dot
    // product of a row and a plane normal the plain integer u*h + v*k + w*l used below.
    const Vec3 as = cross_product_sp(b, c) / v, bs = cross_product_sp(c, a) / v,
               cs = cross_product_sp(a, b) / v;
    const Vec3i fixed{17, 41, 71};

    // This copy also starts with the Cartesian axes and the tolerance, but only its per-axis
    // arrays are read back, in sorted order, at the end.
    Twofold_Set_Type found = twofold; // axes in the order met
    int n = 0;
    // clang-format off
    for (int u = 2; u >= 0 && n < 12; --u)
    for (int vv = 2; vv >= -2 && n < 12; --vv)
    for (int w = 2; w >= -2 && n < 12; --w) {
        const Vec3i row{u, vv, w};
        if (!co_prime(row, 2))
            continue;
        for (int h = 2; h >= 0 && n < 12; --h)
        for (int k = 2; k >= -2 && n < 12; --k)
        for (int l = 2; l >= -2 && n < 12; --l) {
            const Vec3i hkl{h, k, l};
            if (!co_prime(hkl, 2))
                continue;
            // Zero means that the row lies in the plane, and it would also be the divisor of the
            // tangent below. The sign only tells which way the plane normal points, so the
            // absolute value is tested and stored.
            const int d = u * h + vv * k + w * l;
            if (std::abs(d) != 1 && std::abs(d) != 2)
                continue;
            const Vec3 t = float(u) * a + float(vv) * b + float(w) * c;
            const Vec3 tau = float(h) * as + float(k) * bs + float(l) * cs;
            // The cross product over the dot product is the tangent of the angle between row and
            // normal. A cross product of length 0.05 gives about 2.86 degrees when d is 1 and
            // about 1.43 when d is 2.
            const float delta = atand(norm(cross_product_sp(t, tau)) / float(std::abs(d)));
            if (std::abs(delta) > tol)
                continue;
            bool present = false;
            // The determinant with the fixed row vanishes when the new row is parallel to a stored
            // one. This drops both the opposite sense, such as [0 -1 0] after [0 1 0], and the
            // same row met again with another plane, so the first plane found is the one kept.
            for (int m = 0; m < n && !present; ++m)
                present = lkrn_math_3d::determ(fixed, row, found.dir_index[m]) == 0;
            if (present)
                continue;
            found.cart_axis[n] = t;
            found.dir_index[n] = row;
            found.rec_index[n] = hkl;
            found.dot_index[n] = std::abs(d);
            found.ang_dev[n] = delta;
            found.axis_len[n] = norm(t);
            ++n;
        }
    }
    // clang-format on
    int idx[12];
    // Ascending length is part of the result: tetragonal() depends on the short in-plane axes
    // coming before the diagonals.
    sort_index(found.axis_len.data(), n, idx);
    for (int m = 0; m < n; ++m) {
        const int s = idx[m];
        twofold.cart_axis[m] = found.cart_axis[s];
        twofold.dir_index[m] = found.dir_index[s];
        twofold.rec_index[m] = found.rec_index[s];
        twofold.dot_index[m] = found.dot_index[s];
        twofold.ang_dev[m] = found.ang_dev[s];
        twofold.axis_len[m] = found.axis_len[s];
    }
    twofold.n_axes = n;
}

namespace {

// What the branches of get_conventional_cell hand to the common end.
struct Conventional {
    // Row r[i] holds the integer components of axis i on the input basis and v[i] the same axis in
    // Cartesian space. The two must change together, which is why set_axis and negate_row write
    // both.
    Vec3i r[3];
    Vec3 v[3];
};

bool has_common_factor(const Vec3i &v) {
    return !co_prime(v, 3);
}

int det_rows(const Conventional &cv) {
    return lkrn_math_3d::determ(cv.r[0], cv.r[1], cv.r[2]);
}

void negate_row(Conventional &cv, int i) {
    cv.r[i] = -cv.r[i];
    cv.v[i] = -cv.v[i];
}

// Centring text from the sums of rows of a cell of determinant 2.
const char *centring_of(const Conventional &cv, const char *a, const char *i, const char *c,
                        const char *b) {
    const Vec3i &r1 = cv.r[0], &r2 = cv.r[1], &r3 = cv.r[2];
    // If the centre of a face or of the body is a lattice point, the sum of the rows leading to it
    // is twice a lattice row. With rows [1 0 0], [0 1 1] and [0 -1 1] the determinant is 2 and the
    // last two add up to [0 0 2], so the cell is A-centred.
    if (has_common_factor(r2 + r3))
        return a;
    if (has_common_factor(r1 + r2 + r3))
        return i;
    if (has_common_factor(r1 + r2))
        return c;
    // A null b leaves this test out, and a null result tells the caller to keep the message as it
    // is.
    if (b && has_common_factor(r1 + r3))
        return b;
    return nullptr;
}

template <class F> void for_each_candidate(const Twofold_Set_Type &tw, F &&f) {
    // Negative k is left out because [i j k] and its opposite describe the same line. For k = 0
    // both senses still turn up, so a visitor that collects rows has to drop parallel ones itself.
    // The walk ends as soon as f returns true.
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j)
            for (int k = 0; k <= 3; ++k) {
                const Vec3i ind{i, j, k};
                if (!co_prime(ind, 3))
                    continue;
                const Vec3 v = float(i) * tw.a_cart + float(j) * tw.b_cart + float(k) * tw.c_cart;
                if (f(ind, v))
                    return;
            }
}

// One search of get_conventional_cell: each branch fills the rows and vectors
// and says whether the cell is to be built.
class Conventional_Search {
public:
    // message and ok are the caller's own variables, written directly by the branches. The set
    // must outlive the search, which keeps a reference to it. sigma is the cosine of 90 - tol
    // degrees, so perpendicular() can compare cosines without an arc cosine; a tol of 3 gives
    // about 0.052.
    Conventional_Search(const Twofold_Set_Type &tw, float told, std::string &message, bool &ok)
        : twofold(tw), n(tw.n_axes), tol(tw.ang_tol), sigma(cosd(90.0f - tw.ang_tol)), told(told),
          message(message), ok(ok) {}

    // The returned value says whether a cell is to be built, while ok says whether it is
    // acceptable. They can differ: monoclinic() returns true with ok false when the determinant
    // exceeds 2.
    bool monoclinic();
    bool three_axes();
    bool tetragonal();
    bool hexagonal();
    bool cubic();

    Conventional cv;

private:
    bool perpendicular(const Vec3 &u, const Vec3 &v) const {
        return std::abs(dot(u, v)) / (norm(u) * norm(v)) < sigma;
    }
    bool near(float angle, float target) const { return std::abs(angle - target) <= tol; }
    void set_axis(int slot, int axis, int sign = 1) {
        cv.r[slot] = sign * twofold.dir_index[axis];
        cv.v[slot] = float(sign) * twofold.cart_axis[axis];
    }

    const Twofold_Set_Type &twofold;
    const int n;
    const float tol, sigma, told;
    std::string &message;
    bool &ok;
};

bool Conventional_Search::monoclinic() {
    // The single twofold axis becomes b; a and c are then the two shortest non-parallel rows
    // normal to it.
    set_axis(1, 0);
    const Vec3 &bp = cv.v[1];
    Vec3i ind[48];
    Vec3 vec[48];
    int nc = 0;
    for_each_candidate(twofold, [&](const Vec3i &i, const Vec3 &v) {
        if (!perpendicular(v, bp))
            return false;
        for (int m = 0; m < nc; ++m)
            if (co_linear(i, ind[m]))
                return false;
        ind[nc] = i;
        vec[nc] = v;
        // Stopping at 48 keeps ind and vec within their bounds.
        return ++nc == 48;
    });
    if (nc < 2) {
        ok = false;
        return false;
    }
    int s1 = 0;
    for (int m = 1; m < nc; ++m)
        if (norm(vec[m]) < norm(vec[s1]))
            s1 = m;
    // The starting guess must differ from s1, otherwise no other vector could be shorter and c
    // would equal a.
    int s3 = s1 == 0 ? 1 : 0;
    for (int m = 0; m < nc; ++m)
        if (m != s1 && norm(vec[m]) < norm(vec[s3]))
            s3 = m;
    cv.r[0] = ind[s1];
    cv.v[0] = vec[s1];
    cv.r[2] = ind[s3];
    cv.v[2] = vec[s3];
    // Reversing b restores a right-handed set without touching the angle between a and c.
    if (det_rows(cv) < 0)
        negate_row(cv, 1);
    // A positive product means an acute beta. Reversing c makes it obtuse, and reversing b as well
    // keeps the determinant positive, since two sign changes cancel.
    if (dot(cv.v[0], cv.v[2]) > 0.0f) {
        negate_row(cv, 1);
        negate_row(cv, 2);
    }
    const int det = det_rows(cv);
    if (det == 1) {
        message = "Monoclinic, primitive cell";
    } else if (det == 2) {
        // No B text is passed: if a + c were twice a lattice row, its half would be shorter than
        // the longer of a and c, and the search above would have taken it.
        if (const char *t =
                centring_of(cv, "Monoclinic, A-centred cell", "Monoclinic, I-centred cell",
                            "Monoclinic, C-centred cell", nullptr))
            message = t;
    } else if (det > 2) {
        message = "Error in monoclinic cell";
        ok = false;
    }
    return true;
}

bool Conventional_Search::three_axes() {
    const float *len = twofold.axis_len.data();
    int shrt = 0;
    if (len[1] < len[0])
        shrt = 1;
    if (len[2] < len[0] && len[2] < len[1])
        shrt = 2;
    int lng = len[0] < len[1] ? 1 : 0;
    if (len[2] > len[0] && len[2] > len[1])
        lng = 2;
    // The three indices add up to 3, so the remaining one follows by subtraction. Lengths 5, 4, 6
    // give shrt = 1, lng = 2 and mid = 0.
    int mid = 3 - shrt - lng;
    // This happens when all three lengths are equal: both indices are then 0 and mid would be 3,
    // past the last axis.
    if (shrt == lng) {
        shrt = 0;
        mid = 1;
        lng = 2;
    }
    set_axis(0, shrt);
    set_axis(1, mid);
    set_axis(2, lng);
    if (perpendicular(cv.v[0], cv.v[1]) && perpendicular(cv.v[1], cv.v[2]) &&
        perpendicular(cv.v[0], cv.v[2])) {
        if (det_rows(cv) < 0)
            negate_row(cv, 2);
        const int det = det_rows(cv);
        if (det == 1) {
            message = "Orthorhombic, Primitive cell";
        } else if (det == 2) {
            if (const char *t =
                    centring_of(cv, "Orthorhombic, A-centred cell", "Orthorhombic, I-centred cell",
                                "Orthorhombic, C-centred cell", "Orthorhombic, B-centred cell"))
                message = t;
        } else if (det > 2) {
            message = "Orthorhombic, F-centred cell";
        }
        return true;
    }
    // Three axes that are not mutually perpendicular are taken as the in-plane axes of a trigonal
    // lattice. Entry m is the angle between the two slots other than m, the order that first and
    // second follow below.
    const float angs[3] = {angle_between(cv.v[1], cv.v[2]), angle_between(cv.v[2], cv.v[0]),
                           angle_between(cv.v[0], cv.v[1])};
    int pick = -1, s = 1;
    for (int m = 0; m < 3 && pick < 0; ++m)
        if (near(angs[m], 120.0f))
            pick = m;
    for (int m = 0; m < 3 && pick < 0; ++m)
        if (near(angs[m], 60.0f)) {
            pick = m;
            // Two axes at 60 degrees become a pair at 120 when the second is reversed.
            s = -1;
        }
    const char *failed = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
    if (pick < 0) {
        message = failed;
        ok = false;
        return false;
    }
    const int first[3] = {mid, shrt, shrt}, second[3] = {lng, lng, mid};
    set_axis(0, first[pick]);
    set_axis(1, second[pick], s);
    bool got = false;
    for_each_candidate(twofold, [&](const Vec3i &i, const Vec3 &v) {
        if (!perpendicular(v, cv.v[0]) || !perpendicular(v, cv.v[1]))
            return false;
        cv.r[2] = i;
        cv.v[2] = v;
        return got = true;
    });
    if (!got) {
        message = failed;
        ok = false;
        return false;
    }
    if (det_rows(cv) < 0)
        negate_row(cv, 2);
    const int det = det_rows(cv);
    if (det == 1)
        message = "Primitive hexagonal cell";
    else if (det == 3)
        message = has_common_factor(2 * cv.r[0] + cv.r[1] + cv.r[2])
                      ? "Rhombohedral, obverse setting cell"
                      : "Rhombohedral, reverse setting cell";
    return true;
}

bool Conventional_Search::tetragonal() {
    bool marked[12] = {};
    int ia = -1, ib = -1;
    // Four of the five axes lie in one plane, 45 degrees apart, so each is marked by some pair and
    // c is the one left unmarked. The shorter member of a pair is a or b. The first goes to ia and
    // later ones overwrite ib: with a, b and the diagonals at 0, 1, 2, 3, the pairs (0,2), (0,3),
    // (1,2), (1,3) leave ia = 0 and ib = 1.
    for (int p = 0; p < n; ++p)
        for (int q = p + 1; q < n; ++q) {
            const float g = angle_between(twofold.cart_axis[p], twofold.cart_axis[q]);
            if (!near(g, 45.0f) && !near(g, 135.0f))
                continue;
            marked[p] = marked[q] = true;
            const int shorter = twofold.axis_len[q] < twofold.axis_len[p] ? q : p;
            (ia < 0 ? ia : ib) = shorter;
        }
    int ic = -1;
    for (int p = 0; p < n && ic < 0; ++p)
        if (!marked[p])
            ic = p;
    if (ia < 0 || ib < 0 || ic < 0) {
        message = "Basis vectors a-b not found!";
        ok = false;
        return false;
    }
    set_axis(0, ia);
    set_axis(1, ib);
    set_axis(2, ic);
    if (det_rows(cv) < 0)
        negate_row(cv, 2);
    const int det = det_rows(cv);
    if (det == 1) {
        message = "Tetragonal, Primitive cell";
    } else if (det == 2) {
        message = "Tetragonal, I-centred cell";
    } else if (det > 2) {
        message = "Error in tetragonal cell";
        ok = false;
        return false;
    }
    return true;
}

bool Conventional_Search::hexagonal() {
    int ia = -1, ib = -1;
    // Lengths must agree within told as well, because the six in-plane axes come in two sets of
    // different length and a and b must belong to the same set.
    for (int p = 0; p < n && ia < 0; ++p)
        for (int q = p + 1; q < n && ia < 0; ++q)
            if (near(angle_between(twofold.cart_axis[p], twofold.cart_axis[q]), 120.0f) &&
                std::abs(twofold.axis_len[p] - twofold.axis_len[q]) < told) {
                ia = p;
                ib = q;
            }
    if (ia < 0) {
        ok = false;
        return false;
    }
    int ic = -1;
    for (int p = 0; p < n && ic < 0; ++p)
        if (near(angle_between(twofold.cart_axis[p], twofold.cart_axis[ia]), 90.0f) &&
            near(angle_between(twofold.cart_axis[p], twofold.cart_axis[ib]), 90.0f))
            ic = p;
    if (ic < 0) {
        message = "The c-axis of a hexagonal cell was not found!";
        ok = false;
        return false;
    }
    set_axis(0, ia);
    set_axis(1, ib);
    set_axis(2, ic);
    if (det_rows(cv) < 0)
        negate_row(cv, 2);
    const int det = det_rows(cv);
    if (det == 1)
        message = "Hexagonal, Primitive cell";
    else if (det > 1)
        message = "Hexagonal, centred cell? possible mistake";
    return true;
}

bool Conventional_Search::cubic() {
    auto right = [&](int p, int q) {
        return near(angle_between(twofold.cart_axis[p], twofold.cart_axis[q]), 90.0f) &&
               std::abs(twofold.axis_len[p] - twofold.axis_len[q]) < told;
    };
    int ia = -1, ib = -1, ic = -1;
    for (int p = 0; p < n && ia < 0; ++p)
        for (int q = p + 1; q < n && ia < 0; ++q)
            for (int r = q + 1; r < n && ia < 0; ++r)
                if (right(p, q) && right(q, r) && right(p, r)) {
                    ia = p;
                    ib = q;
                    ic = r;
                }
    if (ia >= 0) {
        set_axis(0, ia);
        set_axis(1, ib);
        set_axis(2, ic);
    }
    // The order of the tests matters: without a triple the rows of cv have not been set, so the
    // determinant is not evaluated.
    if (ia < 0 || det_rows(cv) == 0) {
        message = "Pseudo-cubic but tolerance too small ... ";
        ok = false;
        return false;
    }
    if (det_rows(cv) < 0)
        negate_row(cv, 2);
    const int det = det_rows(cv);
    if (det == 1) {
        message = "Cubic, Primitive cell";
    } else if (det == 2) {
        if (const char *t = centring_of(cv, "Cubic, A-centred cell", "Cubic, I-centred cell",
                                        "Cubic, C-centred cell", "Cubic, B-centred cell"))
            message = t;
    } else if (det > 2) {
        message = "Cubic, F-centred cell";
    }
    return true;
}

} // namespace

// The rows of tr are the conventional axes in terms of the input cell. When no cell is built, tr
// stays the identity and Cell is left untouched. message is not cleared on entry, so the caller's
// text survives where a branch sets none.
void get_conventional_cell(const Twofold_Set_Type &twofold, Cell_Type &Cell, Mat3i &tr,
                           std::string &message, bool &ok, float told) {
    ok = true;
    tr = Mat3i::identity();
    Conventional_Search search(twofold, told, message, ok);
    bool build = false;
    switch (twofold.n_axes) {
    case 1:
        build = search.monoclinic();
        break;
    case 3:
        build = search.three_axes();
        break;
    case 5:
        build = search.tetragonal();
        break;
    case 7:
        build = search.hexagonal();
        break;
    case 9:
        build = search.cubic();
        break;
    default:
        message =
            "Wrong number of two-fold axes! " + lkrn_runtime::write_fmt("(i3)", {twofold.n_axes});
        ok = false;
    }
    if (!build)
        return;

    const Conventional &cv = search.cv;
    const Vec3 len{norm(cv.v[0]), norm(cv.v[1]), norm(cv.v[2])};
    const Vec3 ang{acosd(dot(cv.v[1], cv.v[2]) / (len[1] * len[2])),
                   acosd(dot(cv.v[2], cv.v[0]) / (len[2] * len[0])),
                   acosd(dot(cv.v[0], cv.v[1]) / (len[0] * len[1]))};
    // The verdict of the search is put back after the cell is built, so that ok reports the search
    // alone.
    const bool keep = ok;
    set_crystal_cell(len, ang, Cell);
    for (int i = 0; i < 3; ++i)
        tr.set_row(i, cv.r[i]);
    ok = keep;
}

// The outputs are blanked first, so after an error they hold empty strings and a space. Lengths
// and angles are compared with the same absolute tolerance of 1.0E-4.
void get_cryst_family(const Cell_Type &Cell, std::string &car_family, char &car_symbol,
                      std::string &car_system) {
    car_family.clear();
    car_system.clear();
    car_symbol = ' ';
    auto eq = [](float x, float y) { return std::abs(x - y) <= 1.0E-4f; };
    const Vec3 &l = Cell.cell, &g = Cell.ang;
    auto set = [&](const char *family, char symbol, const char *system) {
        car_family = family;
        car_symbol = symbol;
        car_system = system;
    };
    // A cell that does not span space has no family.
    if (!(Cell.CellVol > 0.0f) || !std::isfinite(Cell.CellVol)) {
        set_error(" Error obtaining Crystal Familiy");
        return;
    }
    const bool ab = eq(l[1], l[0]), ac = eq(l[2], l[0]);
    const bool right_al = eq(g[0], 90.0f), right_be = eq(g[1], 90.0f), right_ga = eq(g[2], 90.0f);
    // These count the lengths equal to a and the angles equal to alpha, not the largest group of
    // equal values. Angles 100, 90, 90 therefore give nA = 1 and are recognised as monoclinic by
    // the count of right angles at the end.
    const int nL = 1 + ab + ac;
    const int nA = 1 + eq(g[1], g[0]) + eq(g[2], g[0]);
    if (nA == 2 && eq(g[1], g[0]) && right_al) {
        if (!eq(g[2], 120.0f))
            return set("Monoclinic", 'm', "Monoclinic");
        // With gamma at 120 but a and b different, no branch returns and the two right angles lead
        // to monoclinic below.
        if (ab)
            return set("Hexagonal", 'h', "Hexagonal");
    } else if (nA == 2 && eq(g[2], g[0]) && right_al) {
        return set("Monoclinic", 'm', "Monoclinic");
    } else if (nA == 3 && !right_al) {
        // Three equal angles that are not right, with equal lengths, describe a rhombohedral cell:
        // its system is trigonal but its family hexagonal. With unequal lengths it drops through
        // to triclinic.
        if (nL == 3)
            return set("Hexagonal", 'h', "Trigonal");
    } else if (nA == 3) {
        if (nL == 3)
            return set("Cubic", 'c', "Cubic");
        if (nL == 2 && ab)
            return set("Tetragonal", 't', "Tetragonal");
        // c = a with b apart has no fourfold axis along c: orthorhombic, as b = c is.
        return set("Orthorhombic", 'o', "Orthorhombic");
    }
    // Every other valid cell: monoclinic when two angles are right (any axis
    // unique), triclinic otherwise.
    if (right_al + right_be + right_ga >= 2)
        return set("Monoclinic", 'm', "Monoclinic");
    set("Triclinic", 'a', "Triclinic");
}

} // namespace lkrn_crystal_metrics
