// Orbits, multiplicities, stabilisers and the symmetry relations of anisotropic
// displacement terms.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "library/foundation/math_gen.h"
#include "library/symmetry/symmetry_routes.h"
#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;

namespace {

std::string letter_of(char c) {
    return std::string(1, c == ' ' ? 'P' : c);
}

// Images are merged when they differ by a lattice vector of the given letter; the
// first point is kept as given.
int orbit_points(const Vec3f &x, const Space_Group_Type &g, std::string_view lat,
                 std::vector<Vec3f> &orbit, std::vector<int> *ptr) {
    const int m = std::max(g.Multiplicity, 1);
    orbit.assign(m, Vec3f{0, 0, 0});
    if (ptr)
        ptr->assign(m, 0);
    orbit[0] = x;
    if (ptr)
        (*ptr)[0] = 1;
    int mult = 1;
    for (int j = 1; j < g.Multiplicity && j < static_cast<int>(g.SymOp.size()); ++j) {
        const Vec3f img = modulo_lat(applyso(g.SymOp[j], x));
        bool old = false;
        for (int k = 0; k < mult && !old; ++k)
            old = group_lattice_trans(orbit[k] - img, g, lat);
        if (!old) {
            orbit[mult] = img;
            if (ptr)
                (*ptr)[mult] = j + 1;
            ++mult;
        }
    }
    return mult;
}

// Images closer than this in every coordinate are one point of a site.
constexpr float Site_Tolerance = 0.001f;

int multiplicity_at(const Vec3f &x, const Space_Group_Type &g) {
    // The caller's tolerance is put back afterwards, not the default.
    const float caller_epsg = lkrn_math_general::epsg;
    lkrn_math_general::set_epsg(Site_Tolerance);
    static std::vector<Vec3f> orbit; // module work storage, reused from call to call
    const int n = orbit_points(x, g, letter_of(g.Lattice_Letter), orbit, nullptr);
    lkrn_math_general::set_epsg(caller_epsg);
    return n * std::max(g.Num_Centring, 1);
}

} // namespace

int get_multip_pos(const Vec3f &Point, const Space_Group_Type &SpaceGroup) {
    return multiplicity_at(Point, SpaceGroup);
}

float get_occ_site(const Vec3f &Point, const Space_Group_Type &SpaceGroup) {
    const int m = multiplicity_at(Point, SpaceGroup);
    return SpaceGroup.Multiplicity > 0
               ? static_cast<float>(m) / static_cast<float>(SpaceGroup.Multiplicity)
               : 0.0f;
}

void get_orbit(const Vec3f &Point, const Space_Group_Type &SpaceGroup, int &Mult,
               std::vector<Vec3f> &Orbit, std::vector<int> *Op_Ptr, bool Conv_Lattice,
               bool Centre_Box) {
    const std::string lat = Conv_Lattice ? letter_of(SpaceGroup.Lattice_Letter) : "P";
    Mult = orbit_points(Point, SpaceGroup, lat, Orbit, Op_Ptr);
    if (Centre_Box)
        for (int m = 0; m < Mult; ++m)
            for (float &c : Orbit[m])
                if (c >= 0.5f)
                    c -= 1.0f;
}

void get_suborbits(const Vec3f &Point, const Space_Group_Type &SpaceGroup,
                   std::span<const int> Sub_Ops, int &Mult, std::vector<Vec3f> &Orbit,
                   std::vector<int> &Sub_Index, bool Primitive_Lattice) {
    const std::string lat = Primitive_Lattice ? "P" : letter_of(SpaceGroup.Lattice_Letter);
    Mult = orbit_points(Point, SpaceGroup, lat, Orbit, nullptr);
    Sub_Index.assign(Orbit.size(), 0);
    const int nops = static_cast<int>(SpaceGroup.SymOp.size());
    int c = 1;
    for (int i = 0; i < Mult; ++i) {
        if (Sub_Index[i] != 0)
            continue;
        for (std::size_t k = 0; k < Sub_Ops.size() && static_cast<int>(k) < SpaceGroup.Multiplicity;
             ++k) {
            const int op = Sub_Ops[k];
            if (op == 0)
                break;
            if (op < 1 || op > nops)
                continue;
            const Vec3f img = modulo_lat(applyso(SpaceGroup.SymOp[op - 1], Orbit[i]));
            for (int m = 0; m < Mult; ++m)
                if (Sub_Index[m] == 0 && group_lattice_trans(Orbit[m] - img, SpaceGroup, lat)) {
                    Sub_Index[m] = c;
                    break;
                }
        }
        ++c;
    }
}

// The lattice shift of each operator is the nearest whole vector to the point's
// displacement, so points far outside the cell are handled like points inside it.
// An operator fixes the point within the tolerance by which get_multip_pos merges images,
// so that order times multiplicity is the general multiplicity: 1/3 written 0.333 is
// counted on its three-fold axis by both, and its constraints keep it there.
void get_stabilizer(const Vec3f &Point, const Space_Group_Type &SpaceGroup, int &Order,
                    std::vector<int> &Op_Ptr, std::vector<Vec3f> &Lat_Shift) {
    const int m = std::max(SpaceGroup.Multiplicity, 1);
    Op_Ptr.assign(m, 0);
    Lat_Shift.assign(m, Vec3f{0, 0, 0});
    Op_Ptr[0] = 1;
    Order = 1;
    for (int n = 1; n < SpaceGroup.Multiplicity && n < static_cast<int>(SpaceGroup.SymOp.size());
         ++n) {
        const Vec3f d = applyso(SpaceGroup.SymOp[n], Point) - Point;
        Vec3f s{};
        float dev = 0.0f;
        for (int i = 0; i < 3; ++i) {
            s[i] = -std::round(d[i]);
            dev = std::max(dev, std::fabs(d[i] + s[i]));
        }
        if (dev <= Site_Tolerance) {
            Op_Ptr[Order] = n + 1;
            Lat_Shift[Order] = s + Vec3f{0, 0, 0}; // no negative zeros
            ++Order;
        }
    }
    // Listed by shift (last component fastest), then by operator number; the identity first.
    std::vector<int> idx(Order > 1 ? Order - 1 : 0);
    std::iota(idx.begin(), idx.end(), 1);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        const Vec3f &sa = Lat_Shift[a], &sb = Lat_Shift[b];
        return std::lexicographical_compare(sa.begin(), sa.end(), sb.begin(), sb.end());
    });
    std::vector<int> ptr(Op_Ptr.begin(), Op_Ptr.end());
    std::vector<Vec3f> shift(Lat_Shift.begin(), Lat_Shift.end());
    for (std::size_t m = 0; m < idx.size(); ++m) {
        Op_Ptr[m + 1] = ptr[idx[m]];
        Lat_Shift[m + 1] = shift[idx[m]];
    }
}

namespace {

// Exact rational arithmetic on the small integers of the relation matrix.
struct Q {
    long long n = 0, d = 1;
};
Q norm(Q a) {
    if (a.d < 0) {
        a.n = -a.n;
        a.d = -a.d;
    }
    const long long g = std::gcd(a.n < 0 ? -a.n : a.n, a.d);
    if (g > 1) {
        a.n /= g;
        a.d /= g;
    }
    return a;
}
Q sub(Q a, Q b) {
    return norm({a.n * b.d - b.n * a.d, a.d * b.d});
}
Q mul(Q a, Q b) {
    return norm({a.n * b.n, a.d * b.d});
}
Q divq(Q a, Q b) {
    return norm({a.n * b.d, a.d * b.n});
}

using Relation_Matrix = std::array<std::array<int, 6>, 6>;

Relation_Matrix relation_matrix(const Rot3 &R) {
    auto a = [&](int i, int j) { return R[i - 1][j - 1]; };
    // (p, q) index pairs of the terms 11, 22, 33, 12, 13, 23
    constexpr std::array<std::array<int, 2>, 6> t = {
        {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}}};
    Relation_Matrix m{};
    for (int row = 0; row < 6; ++row) {
        const int p = t[row][0], q = t[row][1];
        for (int col = 0; col < 6; ++col) {
            const int i = t[col][0], j = t[col][1];
            // b transforms as R b R^T when x' = R x + t (reflections go with R^T), so
            // term (p,q) picks b_ij with a_pi a_qj (+ a_pj a_qi off the diagonal).
            // The transposed product R^T b R agrees only for orthogonal R and gives the
            // wrong sign of b12 on hexagonal three-folds.
            int v = a(p, i) * a(q, j);
            if (i != j)
                v += a(p, j) * a(q, i);
            if (row == col)
                v -= 1;
            m[row][col] = v;
        }
    }
    return m;
}

// Whether R comes back to the identity after 1, 2, 3, 4 or 6 steps, as every rotation of a
// crystal's symmetry does. Any other matrix has no finite set of relations, and its terms grew
// past 64 bits in the exact elimination; entries beyond 99 are refused before the powers.
bool crystallographic_rotation(const Rot3 &R) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (R[i][j] < -99 || R[i][j] > 99)
                return false;
    std::array<std::array<long long, 3>, 3> p{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int step = 1; step <= 6; ++step) {
        std::array<std::array<long long, 3>, 3> q{};
        bool identity = true;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                for (int k = 0; k < 3; ++k)
                    q[i][j] += p[i][k] * R[k][j];
                identity = identity && q[i][j] == (i == j ? 1 : 0);
            }
        if (identity && step != 5)
            return true;
        p = q;
    }
    return false;
}

void no_relations(std::array<int, 6> &Aniso_Codes, std::array<float, 6> &Aniso_Mult) {
    for (int k = 0; k < 6; ++k) {
        Aniso_Codes[k] = k + 1;
        Aniso_Mult[k] = 1.0f;
    }
}

} // namespace

// The invariance condition is solved exactly: reduced row echelon form taken from the
// last term backwards, so that free terms are the earliest ones and every dependent term
// is written through them.
void sym_b_relations_op(const Symmetry_Operator_Type &Op, std::array<int, 6> &Aniso_Codes,
                        std::array<float, 6> &Aniso_Mult) {
    init_err_symm();
    if (!crystallographic_rotation(Op.Rot)) {
        no_relations(Aniso_Codes, Aniso_Mult);
        set_error(" The operator is no crystallographic rotation: " + get_symsymbi(Op.Rot, Op.Tr));
        return;
    }
    const Relation_Matrix im = relation_matrix(Op.Rot);
    std::array<std::array<Q, 6>, 6> a{};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            a[r][c] = Q{im[r][c], 1};
    std::array<int, 6> pivot_row{-1, -1, -1, -1, -1, -1};
    int rank = 0;
    for (int c = 5; c >= 0 && rank < 6; --c) {
        int p = -1;
        for (int r = rank; r < 6 && p < 0; ++r)
            if (a[r][c].n != 0)
                p = r;
        if (p < 0)
            continue;
        std::swap(a[p], a[rank]);
        const Q piv = a[rank][c];
        for (int k = 0; k < 6; ++k)
            a[rank][k] = divq(a[rank][k], piv);
        for (int r = 0; r < 6; ++r)
            if (r != rank && a[r][c].n != 0) {
                const Q f = a[r][c];
                for (int k = 0; k < 6; ++k)
                    a[r][k] = sub(a[r][k], mul(f, a[rank][k]));
            }
        pivot_row[c] = rank++;
    }
    bool ok = true;
    for (int k = 0; k < 6; ++k) {
        if (pivot_row[k] < 0) {
            Aniso_Codes[k] = k + 1;
            Aniso_Mult[k] = 1.0f;
            continue;
        }
        const auto &row = a[pivot_row[k]];
        int refs = 0, ref = -1;
        for (int f = 0; f < 6; ++f)
            if (f != k && pivot_row[f] < 0 && row[f].n != 0) {
                ++refs;
                ref = f;
            }
        if (refs == 0) {
            Aniso_Codes[k] = k + 1;
            Aniso_Mult[k] = 0.0f;
        } else if (refs == 1) {
            Aniso_Codes[k] = ref + 1;
            Aniso_Mult[k] = -static_cast<float>(row[ref].n) / static_cast<float>(row[ref].d);
        } else {
            Aniso_Codes[k] = -1; // a sum of free terms has no place in the codes
            Aniso_Mult[k] = 0.0f;
            ok = false;
        }
    }
    if (!ok)
        set_error("Symmetry relations in B Factors are wrong! ");
}

void sym_b_relations_st(std::string_view Symb, std::array<int, 6> &Aniso_Codes,
                        std::array<float, 6> &Aniso_Mult) {
    Symmetry_Operator_Type op;
    read_xsym(Symb, 1, op.Rot, &op.Tr);
    // The reader's own message stands: relations of a half-read operator would be wrong.
    if (ERR_Symm) {
        no_relations(Aniso_Codes, Aniso_Mult);
        return;
    }
    sym_b_relations_op(op, Aniso_Codes, Aniso_Mult);
}

bool detail::group_lattice_trans(const Vec3f &v, const Space_Group_Type &g, std::string_view lat) {
    if (trim_right(lat) != "Z")
        return lattice_trans(v, lat);
    if (zbelongv(v))
        return true;
    for (std::size_t c = 1; c < g.Latt_trans.size() && static_cast<int>(c) < g.Num_Centring; ++c)
        if (zbelongv(g.Latt_trans[c] - v))
            return true;
    return false;
}

} // namespace lkrn_crystallographic_symmetry
