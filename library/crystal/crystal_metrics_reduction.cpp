// Niggli reduction, the search for the matrix between two settings of a lattice,
// primitive cells of centred lattices and zone bases.
#include "library/crystal/crystal_metrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/error_pair.h"

namespace lkrn_crystal_metrics {

using lkrn_math_general::acosd;
using lkrn_math_general::atand;
using lkrn_math_general::cosd;
using lkrn_math_general::sind;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

namespace {

void set_error(std::string_view message) {
    lkrn_error::set_error_pair(ERR_Crys, ERR_Crys_Mess, message);
}

bool co_linear(const Vec3i &a, const Vec3i &b) {
    return lkrn_math_general::co_linear_i(a, b, 3);
}

Cell_Type cell_from_niggli(float A, float B, float C, float xi, float eta, float zeta) {
    const Vec3 l{std::sqrt(A), std::sqrt(B), std::sqrt(C)};
    const Vec3 g{acosd(xi / (2.0f * l[1] * l[2])), acosd(eta / (2.0f * l[0] * l[2])),
                 acosd(zeta / (2.0f * l[0] * l[1]))};
    Cell_Type c;
    set_crystal_cell(l, g, c);
    return c;
}

Niggli_Matrix niggli_from_gd(const Mat3 &gd) {
    return {{{gd(0, 0), gd(1, 1), gd(2, 2)}, {gd(1, 2), gd(0, 2), gd(0, 1)}}};
}

// Whether m takes the metric ga onto gb: m ga m^T = gb element by element, within
// a part in 10^4 of the lengths involved, the rounding of the terms summed, and
// extra. The lengths-and-angles distance alone lets nearly equal but different
// cells through (a and b swapped when they differ by less than the tolerance).
bool same_metric(const Mat3 &m, const Mat3 &ga, const Mat3 &gb, double extra) {
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            double g = 0.0, size = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) {
                    const double t = double(m(i, k)) * double(ga(k, l)) * double(m(j, l));
                    g += t;
                    size += std::abs(t);
                }
            const double tol = 1.0e-4 * std::sqrt(std::abs(double(gb(i, i)) * double(gb(j, j)))) +
                               1.0e-5 * size + extra;
            if (!(std::abs(g - double(gb(i, j))) <= tol))
                return false;
        }
    return true;
}

// Sum of the length and angle differences of two cells.
float cell_distance(const Cell_Type &a, const Cell_Type &b) {
    float d = 0.0f;
    for (int i = 0; i < 3; ++i)
        d += std::abs(a.cell[i] - b.cell[i]) + std::abs(a.ang[i] - b.ang[i]);
    return d;
}

// Whether row i of m (the vector v) has the length that gb gives row i, within
// the tolerance of same_metric.
bool same_length(const Vec3i &v, const Mat3 &ga, const Mat3 &gb, int i, double extra) {
    double g = 0.0, size = 0.0;
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) {
            const double t = double(v[k]) * double(ga(k, l)) * double(v[l]);
            g += t;
            size += std::abs(t);
        }
    const double tol = 1.0e-4 * std::abs(double(gb(i, i))) + 1.0e-5 * size + extra;
    return std::abs(g - double(gb(i, i))) <= tol;
}

// Position of m in the enumeration of search_transformation: its elements in
// the column-major order, compared as a sequence.
std::array<int, 9> enumeration_key(const Mat3i &m) {
    return {m(0, 0), m(1, 0), m(2, 0), m(0, 1), m(1, 1), m(2, 1), m(0, 2), m(1, 2), m(2, 2)};
}

// The first integer matrix with elements in -2..2 and determinant 1 (loops in
// the column-major element order, outermost first) that takes cella to cellb
// within tol. trm is left at the last candidate tried.
bool search_transformation(const Cell_Type &cella, const Cell_Type &cellb, float tol, Mat3 &trm) {
    Mat3i m;
    Cell_Type cellt;
    // m(i,j) at loop depth 3*j + i
    // clang-format off
    for (m(0, 0) = -2; m(0, 0) <= 2; ++m(0, 0))
    for (m(1, 0) = -2; m(1, 0) <= 2; ++m(1, 0))
    for (m(2, 0) = -2; m(2, 0) <= 2; ++m(2, 0))
    for (m(0, 1) = -2; m(0, 1) <= 2; ++m(0, 1))
    for (m(1, 1) = -2; m(1, 1) <= 2; ++m(1, 1))
    for (m(2, 1) = -2; m(2, 1) <= 2; ++m(2, 1))
    for (m(0, 2) = -2; m(0, 2) <= 2; ++m(0, 2))
    for (m(1, 2) = -2; m(1, 2) <= 2; ++m(1, 2))
    for (m(2, 2) = -2; m(2, 2) <= 2; ++m(2, 2)) {
        if (lkrn_math_3d::determ(m) != 1)
            continue;
        trm = lkrn_vec3::mat3_cast<float>(m);
        change_setting_cell(cella, trm, cellt);
        if (cell_distance(cellt, cellb) < tol)
            return true;
    }
    // clang-format on
    return false;
}

// The matrix search_transformation would return if only matrices that map the
// metric (same_metric) counted. Each row must be a lattice vector of the row's
// length, so the rows are chosen from the few vectors in -2..2 of that length
// and the first combination in the enumeration order is taken.
bool search_metric_transformation(const Cell_Type &cella, const Cell_Type &cellb, float tol,
                                  double extra, Mat3 &trm) {
    std::array<std::vector<Vec3i>, 3> rows;
    Vec3i v;
    for (v[0] = -2; v[0] <= 2; ++v[0])
        for (v[1] = -2; v[1] <= 2; ++v[1])
            for (v[2] = -2; v[2] <= 2; ++v[2])
                for (int i = 0; i < 3; ++i)
                    if (same_length(v, cella.GD, cellb.GD, i, extra))
                        rows[static_cast<std::size_t>(i)].push_back(v);
    std::vector<std::pair<std::array<int, 9>, Mat3i>> found;
    for (const Vec3i &r0 : rows[0])
        for (const Vec3i &r1 : rows[1])
            for (const Vec3i &r2 : rows[2]) {
                Mat3i m;
                m.set_row(0, r0);
                m.set_row(1, r1);
                m.set_row(2, r2);
                if (lkrn_math_3d::determ(m) == 1 &&
                    same_metric(lkrn_vec3::mat3_cast<float>(m), cella.GD, cellb.GD, extra))
                    found.emplace_back(enumeration_key(m), m);
            }
    std::sort(found.begin(), found.end(),
              [](const auto &x, const auto &y) { return x.first < y.first; });
    Cell_Type cellt;
    for (const auto &f : found) {
        const Mat3 t = lkrn_vec3::mat3_cast<float>(f.second);
        change_setting_cell(cella, t, cellt);
        if (cell_distance(cellt, cellb) < tol) {
            trm = t;
            return true;
        }
    }
    return false;
}

// The basis of the reduction's steps, tracked as rows in terms of the starting
// basis: the matrix that the search cannot reach when an element lies outside
// -2..2. Each step's change of the Niggli values is that of a change of basis
// of determinant 1, written beside it.
class Basis_Track {
public:
    const Mat3i &matrix() const { return t_; }
    // a' = -b, b' = -a, c' = -c: swaps A with B and xi with eta.
    void swap_ab() { apply({0, -1, 0, -1, 0, 0, 0, 0, -1}); }
    // a' = -a, b' = -c, c' = -b: swaps B with C and eta with zeta.
    void swap_bc() { apply({-1, 0, 0, 0, 0, -1, 0, -1, 0}); }
    // Axis signs that give xi, eta, zeta (signs s, 0 for a value within the dead band)
    // the common sign target: xi follows b and c, eta a and c, zeta a and b.
    void signs(int sx, int se, int sz, int target) {
        for (int i : {1, -1})
            for (int j : {1, -1}) {
                const int k = i * j; // determinant i*j*k = 1
                if ((sx == 0 || j * k * sx == target) && (se == 0 || i * k * se == target) &&
                    (sz == 0 || i * j * sz == target)) {
                    apply({i, 0, 0, 0, j, 0, 0, 0, k});
                    return;
                }
            }
    }
    // c' = c - s b, c' = c - s a, b' = b - s a, c' = a + b + c.
    void c_minus_b(int s) { apply({1, 0, 0, 0, 1, 0, 0, -s, 1}); }
    void c_minus_a(int s) { apply({1, 0, 0, 0, 1, 0, -s, 0, 1}); }
    void b_minus_a(int s) { apply({1, 0, 0, -s, 1, 0, 0, 0, 1}); }
    void c_plus_ab() { apply({1, 0, 0, 0, 1, 0, 1, 1, 1}); }

private:
    void apply(const Mat3i &step) { t_ = step * t_; }
    Mat3i t_ = Mat3i::identity();
};

// -1, 0 or +1 with a dead band of eps.
int sign_eps(float x, float eps) {
    if (std::abs(x) < eps)
        return 0;
    return x < -eps ? -1 : 1;
}

// The reduction itself; true when it completed within the pass limit.
bool niggli_reduce(Niggli_Matrix &n_mat, Niggli_Point *npoint, Cell_Type *celln, Mat3 *trans) {
    float A = n_mat[0][0], B = n_mat[0][1], C = n_mat[0][2];
    float xi = 2.0f * n_mat[1][0], eta = 2.0f * n_mat[1][1], zeta = 2.0f * n_mat[1][2];
    const float eps = 1.0E-4f * std::pow(A * B * C, 0.16666667f);

    Cell_Type start;
    if (trans)
        start = cell_from_niggli(A, B, C, xi, eta, zeta);

    Basis_Track track;
    bool done = false;
    for (int pass = 1; pass <= 100 && !done; ++pass) {
        if (A > B + eps || (std::abs(A - B) <= eps && std::abs(xi) > std::abs(eta) + eps)) {
            std::swap(A, B);
            std::swap(xi, eta);
            track.swap_ab();
        }
        if (B > C + eps || (std::abs(B - C) <= eps && std::abs(eta) > std::abs(zeta) + eps)) {
            std::swap(B, C);
            std::swap(eta, zeta);
            track.swap_bc();
            continue;
        }
        const int sx = sign_eps(xi, eps), se = sign_eps(eta, eps), sz = sign_eps(zeta, eps);
        track.signs(sx, se, sz, sx * se * sz > 0 ? 1 : -1);
        if (sx * se * sz > 0) {
            xi = std::abs(xi);
            eta = std::abs(eta);
            zeta = std::abs(zeta);
        } else {
            xi = -std::abs(xi);
            eta = -std::abs(eta);
            zeta = -std::abs(zeta);
        }
        if (std::abs(xi) > B + eps || (std::abs(xi - B) <= eps && 2.0f * eta < zeta - eps) ||
            (std::abs(xi + B) <= eps && zeta < -eps)) {
            const float s = xi < -eps ? -1.0f : 1.0f;
            C = B + C - s * xi;
            eta = eta - s * zeta;
            xi = xi - 2.0f * s * B;
            track.c_minus_b(s < 0.0f ? -1 : 1);
            continue;
        }
        if (std::abs(eta) > A + eps || (std::abs(eta - A) <= eps && 2.0f * xi < zeta - eps) ||
            (std::abs(eta + A) <= eps && zeta < -eps)) {
            const float s = eta < -eps ? -1.0f : 1.0f;
            C = A + C - s * eta;
            xi = xi - s * zeta;
            eta = eta - 2.0f * s * A;
            track.c_minus_a(s < 0.0f ? -1 : 1);
            continue;
        }
        if (std::abs(zeta) > A + eps || (std::abs(zeta - A) <= eps && 2.0f * xi < eta - eps) ||
            (std::abs(zeta + A) <= eps && eta < -eps)) {
            const float s = zeta < -eps ? -1.0f : 1.0f;
            B = A + B - s * zeta;
            xi = xi - s * eta;
            zeta = zeta - 2.0f * s * A;
            track.b_minus_a(s < 0.0f ? -1 : 1);
            continue;
        }
        const float S = xi + eta + zeta + A + B;
        if (S >= -eps && (std::abs(S) >= eps || 2.0f * (A + eta) + zeta <= eps)) {
            done = true;
            break;
        }
        C = A + B + C + xi + eta + zeta;
        xi = 2.0f * B + xi + zeta;
        eta = 2.0f * A + eta + zeta;
        track.c_plus_ab();
    }

    n_mat = {{{A, B, C}, {0.5f * xi, 0.5f * eta, 0.5f * zeta}}};
    if (!done) {
        set_error(" The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
        return false;
    }
    if (npoint)
        *npoint = {A / C, B / C, xi / C, eta / C, zeta / C};
    if (celln) {
        *celln = cell_from_niggli(A, B, C, xi, eta, zeta);
        if (trans) {
            // The first matrix of the enumeration that maps the metric; where none
            // does (an element outside -2..2), the reduction's own basis. The
            // plain distance search stays as the last resort.
            const lkrn_error::State_Guard keep(ERR_Crys, ERR_Crys_Mess);
            const Mat3 tracked = lkrn_vec3::mat3_cast<float>(track.matrix());
            if (search_metric_transformation(start, *celln, 0.3f, eps, *trans))
                return true;
            if (same_metric(tracked, start.GD, celln->GD, eps))
                *trans = tracked;
            else if (!search_transformation(start, *celln, 0.3f, *trans))
                *trans = Mat3::identity();
        }
    }
    return true;
}

} // namespace

void get_transfm_matrix(const Cell_Type &cella, const Cell_Type &cellb, Mat3 &trm, bool &ok,
                        float tol) {
    // The trial cells are built through set_crystal_cell; the caller's error
    // state is not ours to change here. A matrix that maps the metric is
    // preferred to one that only comes within tol of cellb.
    const lkrn_error::State_Guard keep(ERR_Crys, ERR_Crys_Mess);
    ok = search_metric_transformation(cella, cellb, tol, 0.0, trm) ||
         search_transformation(cella, cellb, tol, trm);
}

void Niggli_Cell_NiggliMat(Niggli_Matrix &n_mat, Niggli_Point *npoint, Cell_Type *celln,
                           Mat3 *trans) {
    niggli_reduce(n_mat, npoint, celln, trans);
}

void niggli_cell_abc(std::array<float, 6> &ad, Niggli_Point *npoint, Cell_Type *celln,
                     Mat3 *trans) {
    Niggli_Matrix n;
    n[0] = {ad[0] * ad[0], ad[1] * ad[1], ad[2] * ad[2]};
    n[1] = {ad[1] * ad[2] * cosd(ad[3]), ad[0] * ad[2] * cosd(ad[4]), ad[0] * ad[1] * cosd(ad[5])};
    Cell_Type cell;
    if (!niggli_reduce(n, npoint, &cell, trans))
        return;
    if (celln)
        *celln = cell;
    const float a = std::sqrt(n[0][0]), b = std::sqrt(n[0][1]), c = std::sqrt(n[0][2]);
    ad = {a, b, c, acosd(n[1][0] / (b * c)), acosd(n[1][1] / (a * c)), acosd(n[1][2] / (a * b))};
}

void niggli_cell_params(float &a, float &b, float &c, float &alpha, float &beta, float &gamma,
                        Niggli_Point *npoint, Cell_Type *celln, Mat3 *trans) {
    init_err_crys();
    if (gamma + 1.0f > alpha + beta || beta + 1.0f > alpha + gamma || alpha + 1.0f > beta + gamma) {
        set_error(" The provided angles cannot set a unit cell!");
        return;
    }
    Cell_Type cell;
    set_crystal_cell(Vec3{a, b, c}, Vec3{alpha, beta, gamma}, cell);
    if (ERR_Crys)
        return;
    Niggli_Matrix n = niggli_from_gd(cell.GD);
    Cell_Type reduced;
    if (!niggli_reduce(n, npoint, &reduced, trans))
        return;
    if (celln) {
        *celln = reduced;
        return;
    }
    a = reduced.cell[0];
    b = reduced.cell[1];
    c = reduced.cell[2];
    alpha = reduced.ang[0];
    beta = reduced.ang[1];
    gamma = reduced.ang[2];
}

void niggli_cell_type(Cell_Type &cell, Niggli_Point *npoint, Cell_Type *celln, Mat3 *trans) {
    init_err_crys();
    Niggli_Matrix n = niggli_from_gd(cell.GD);
    Cell_Type reduced;
    if (!niggli_reduce(n, npoint, &reduced, trans))
        return;
    if (celln)
        *celln = reduced;
    else
        cell = reduced;
}

void niggli_cell_vect(const Vec3 &a, const Vec3 &b, const Vec3 &c, Niggli_Point *npoint,
                      Cell_Type *celln, Mat3 *trans) {
    using lkrn_vec3::dot;
    if (std::abs(lkrn_math_3d::determ_v_r(a, b, c)) < 1.0E-4f) {
        set_error(" The three input vectors are nor linearly independent!");
        return;
    }
    Niggli_Matrix n{{{dot(a, a), dot(b, b), dot(c, c)}, {dot(b, c), dot(a, c), dot(a, b)}}};
    Cell_Type reduced;
    if (!niggli_reduce(n, npoint, &reduced, trans))
        return;
    if (celln)
        *celln = reduced;
}

void get_primitive_cell(std::string_view lat_type, const Cell_Type &centred_cell,
                        Cell_Type &primitive_cell, Mat3 &transfm) {
    const std::size_t p = lat_type.find_first_not_of(' ');
    const char l = p == std::string_view::npos ? ' ' : lat_type[p];
    constexpr float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
    Mat3 t;
    switch (l) {
    case 'A':
    case 'a':
        t = {1, 0, 0, 0, h, h, 0, -h, h};
        break;
    case 'B':
    case 'b':
        t = {h, 0, h, 0, 1, 0, -h, 0, h};
        break;
    case 'C':
    case 'c':
        t = {h, h, 0, -h, h, 0, 0, 0, 1};
        break;
    case 'I':
    case 'i':
        t = {1, 0, 0, 0, 1, 0, h, h, h};
        break;
    case 'R':
    case 'r':
        t = {t2, t1, t1, -t1, t1, t1, -t1, -t2, t1};
        break;
    case 'F':
    case 'f':
        t = {h, 0, h, h, h, 0, 0, h, h};
        break;
    default:
        primitive_cell = centred_cell;
        transfm = Mat3::identity();
        return;
    }
    Vec3 e[3];
    for (int i = 0; i < 3; ++i) {
        e[i] = Vec3{};
        for (int j = 0; j < 3; ++j)
            e[i] += t(i, j) * centred_cell.Cr_Orth_cel.col(j);
    }
    using lkrn_vec3::dot;
    const Vec3 len{std::sqrt(dot(e[0], e[0])), std::sqrt(dot(e[1], e[1])),
                   std::sqrt(dot(e[2], e[2]))};
    const Vec3 ang{acosd(dot(e[1], e[2]) / (len[1] * len[2])),
                   acosd(dot(e[0], e[2]) / (len[0] * len[2])),
                   acosd(dot(e[0], e[1]) / (len[0] * len[1]))};
    set_crystal_cell(len, ang, primitive_cell);
    transfm = t;
}

void get_basis_from_uvw(float dmin, const Vec3i &uvw, const Cell_Type &cell, Zone_Basis_Type &ZoneB,
                        bool &ok, std::optional<int> mode) {
    ZoneB.layer = 0;
    ZoneB.axis = uvw;
    ok = false;
    const int m = 3 * std::max({std::abs(uvw[0]), std::abs(uvw[1]), std::abs(uvw[2])});
    int p = 0;
    if (std::abs(uvw[1]) > std::abs(uvw[0]))
        p = 1;
    if (std::abs(uvw[2]) > std::abs(uvw[0]) && std::abs(uvw[2]) > std::abs(uvw[1]))
        p = 2;
    const Vec3i row = uvw[p] < 0 ? -uvw : uvw;
    const int D = row[p];
    if (D == 0) // the zero row has no zone
        return;
    const int q = p == 0 ? 1 : 0;
    const int r = p == 2 ? 1 : 2;

    const bool direct = mode.has_value();
    const Mat3 &g = direct ? cell.GD : cell.GR;
    const float lmax = direct ? dmin * dmin : 1.0f / (dmin * dmin);
    auto range = [&](int k) {
        const float x = direct ? dmin / cell.cell[k] + 1.0f : cell.cell[k] / dmin + 1.0f;
        return std::min(m, static_cast<int>(std::lround(x)));
    };
    const int nq = range(q), nr = range(r);

    Vec3i best1{71, 121, 113}, best2{117, 91, -111};
    float l1 = 100000.0f, l2 = 100000.0f;
    int count1 = 0, count2 = 0;
    for (int i = nq; i >= -nq; --i) {
        for (int j = nr; j >= -nr; --j) {
            if (i == 0 && j == 0)
                continue;
            const int k = -(i * row[q] + j * row[r]);
            if (k % D != 0)
                continue;
            Vec3i v;
            v[q] = i;
            v[r] = j;
            v[p] = k / D;
            const Vec3 vf = lkrn_vec3::vec3_cast<float>(v);
            const float len = lkrn_vec3::dot(vf, g * vf);
            if (len < 1.0E-20f || len > lmax)
                continue;
            if (len < l1) {
                if (!co_linear(v, best1) && count1 > 0) {
                    best2 = best1;
                    l2 = l1;
                    ++count2;
                }
                best1 = v;
                l1 = len;
                ++count1;
            } else if (len < l2 && !co_linear(v, best1)) {
                best2 = v;
                l2 = len;
                ++count2;
            }
        }
    }
    ok = count1 > 0 && count2 > 0;
    auto sign_rule = [](Vec3i v) {
        int neg = 0, zero = 0;
        for (int x : v) {
            neg += x < 0;
            zero += x == 0;
        }
        if (neg > 1 || (neg == 1 && zero == 2))
            v = -v;
        return v;
    };
    ZoneB.basis_1 = sign_rule(best1);
    ZoneB.basis_2 = sign_rule(best2);
}

} // namespace lkrn_crystal_metrics
