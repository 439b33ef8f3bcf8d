// Niggli reduction, primitive cells of centred lattices and zone bases.
#include "library/crystal/crystal_metrics.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

namespace detail {
bool search_transformation(const Cell_Type &cella, const Cell_Type &cellb, float tol, Mat3 &trm);
} // namespace detail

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

    bool done = false;
    for (int pass = 1; pass <= 100 && !done; ++pass) {
        if (A > B + eps || (std::abs(A - B) <= eps && std::abs(xi) > std::abs(eta) + eps)) {
            std::swap(A, B);
            std::swap(xi, eta);
        }
        if (B > C + eps || (std::abs(B - C) <= eps && std::abs(eta) > std::abs(zeta) + eps)) {
            std::swap(B, C);
            std::swap(eta, zeta);
            continue;
        }
        if (sign_eps(xi, eps) * sign_eps(eta, eps) * sign_eps(zeta, eps) > 0) {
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
            continue;
        }
        if (std::abs(eta) > A + eps || (std::abs(eta - A) <= eps && 2.0f * xi < zeta - eps) ||
            (std::abs(eta + A) <= eps && zeta < -eps)) {
            const float s = eta < -eps ? -1.0f : 1.0f;
            C = A + C - s * eta;
            xi = xi - s * zeta;
            eta = eta - 2.0f * s * A;
            continue;
        }
        if (std::abs(zeta) > A + eps || (std::abs(zeta - A) <= eps && 2.0f * xi < eta - eps) ||
            (std::abs(zeta + A) <= eps && eta < -eps)) {
            const float s = zeta < -eps ? -1.0f : 1.0f;
            B = A + B - s * zeta;
            xi = xi - s * eta;
            zeta = zeta - 2.0f * s * A;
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
            const lkrn_error::State_Guard keep(ERR_Crys, ERR_Crys_Mess);
            if (!detail::search_transformation(start, *celln, 0.3f, *trans))
                *trans = Mat3::identity();
        }
    }
    return true;
}

} // namespace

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
