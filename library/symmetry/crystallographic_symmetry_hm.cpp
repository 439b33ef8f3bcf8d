// Hermann-Mauguin symbols: reading the symbol into its symmetry directions, checks,
// crystal system, and the reduced operator set built from the letters.
#include "library/symmetry/crystallographic_symmetry.h"

#include <cmath>

#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;

namespace {

// Turns a Hermann-Mauguin symbol such as "P 21/c" into rotation matrices and translations.
// get_so_from_hms splits the text into at most three directions of four characters, picks the
// crystal system from the digits and their places, and validates the result before one build_
// function runs. The state travels in a single HM_Work: the builders read its letters and fill R,
// t and num_ops. An inversion centre is carried by centre_flag == 0 and not by an operator of its
// own in the list. Failures go through set_error, and ERR_Symm stops the build, so the checks have
// to precede the switch.
constexpr std::string_view Symbol_Characters = "123456ABCDMNP/- ";
constexpr std::string_view Axis_Digits = "123456";
constexpr std::string_view Plane_Letters = "ABCDMN";

bool in(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

// Whether every direction of the symbol is one the rules read in full: a plane letter, a
// rotoinversion "-n", or an axis with its screw digit and its plane ("42/n"). Anything else
// ("42/mnm" read as one direction) would be partly dropped and name another group.
bool directions_read_in_full(std::string_view body) {
    auto plane = [](char c) { return in(Plane_Letters, c); };
    // Index 0 is the lattice letter, so the first direction may start at 1 with no blank in
    // between.
    std::size_t i = 1;
    while (i < body.size()) {
        if (body[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = body.find(' ', i);
        std::string_view f = body.substr(i, end == std::string_view::npos ? end : end - i);
        i += f.size();
        if (f.size() == 1 && plane(f[0]))
            continue;
        if (f.size() == 2 && f[0] == '-' && in(Axis_Digits, f[1]))
            continue;
        if (f.empty() || !in(Axis_Digits, f[0]))
            return false;
        // k counts the characters the rules understand. "42/N" takes the axis, the screw digit and
        // then "/N", reaching k = 4 = size; "42/MNM" also stops at 4 but has 6 characters, so it
        // is refused.
        std::size_t k = 1;
        if (k < f.size() && f[k] >= '1' && f[k] <= '5')
            ++k;
        if (k < f.size() && f[k] == '/' && k + 1 < f.size() && plane(f[k + 1]))
            k += 2;
        if (k != f.size())
            return false;
    }
    return true;
}

constexpr float Half = 0.5f, Quarter = 0.25f, Tol = 2.0e-4f;

// Work of one decoding: directions, flags and the operator lists.
struct HM_Work {
    HM_Directions dir{};
    int fields = 0;
    int centre_flag = 1;
    char lat = ' ';
    int num_ops = 1;
    std::array<Rot3, 24> R{};
    std::array<Vec3f, 24> t{};
    Rot3 M{};
    Vec3f v{};

    // 1-based access as the rules are written
    char c(int d, int p) const { return dir[d - 1][p - 1]; }
    // Operator and axis are both 1-based here: T(2, 3) is the z part of operator 2, the same
    // number as t[1][2]. The builders mix both styles, so check which base a line uses before
    // changing an index.
    float &T(int k, int i) { return t[k - 1][i - 1]; }
    Rot3 &Rk(int k) { return R[k - 1]; }
};

Rot3 diag(int a, int b, int c) {
    return Rot3{a, 0, 0, 0, b, 0, 0, 0, c};
}

Rot3 rot_text(std::string_view s) {
    Rot3 r{};
    read_xsym(s, 1, r, nullptr, false);
    return r;
}

// Operator k = (M, v) . operator b
void secondary_products(HM_Work &w, int H) {
    for (int b = 1; b <= H; ++b) {
        w.R[H + b - 1] = mat_mul(w.M, w.R[b - 1]);
        Vec3f mt = mat_vec(w.M, w.t[b - 1]);
        for (int i = 0; i < 3; ++i)
            w.t[H + b - 1][i] = mt[i] + w.v[i];
    }
    w.num_ops = 2 * H;
}

// The identity is the only operator in both cases; for "-1" the inversion lives in the flag.
void build_triclinic(HM_Work &w) {
    if (w.c(1, 1) == '-')
        w.centre_flag = 0;
    w.num_ops = 1;
}

// Operator 2 is either the twofold along the unique direction or, if no axis is written there, the
// mirror across it. "P 21/c" arrives as directions 1, 21/C, 1: u = 2 gives diag(-1, 1, -1), the
// screw adds 1/2 along y and the C adds 1/2 along z, so the operator is -x, y+1/2, -z+1/2. The
// plane itself then follows from the centre.
void build_monoclinic(HM_Work &w) {
    int u = w.c(3, 1) != '1' ? 3 : w.c(2, 1) != '1' ? 2 : 1;
    w.num_ops = 2;
    Rot3 r = w.c(u, 1) == '2' ? diag(-1, -1, -1) : diag(1, 1, 1);
    r[u - 1][u - 1] = -r[u - 1][u - 1];
    w.Rk(2) = r;
    for (int d = 1; d <= 3; ++d) {
        if (w.c(d, 1) == '2' && w.c(d, 2) == '1')
            w.T(2, d) = Half;
        for (int p = 1; p <= 4; ++p) {
            switch (w.c(d, p)) {
            case 'A':
                w.T(2, 1) = Half;
                break;
            case 'B':
                w.T(2, 2) = Half;
                break;
            case 'C':
                w.T(2, 3) = Half;
                break;
            case 'N':
                // An n glide moves by half along both axes lying in the plane, hence not along its
                // normal d.
                for (int i = 1; i <= 3; ++i)
                    if (i != d)
                        w.T(2, i) = Half;
                break;
            default:
                break;
            }
        }
    }
}

// Moves the origin by p: each translation becomes t + (I - R) p. With p = 1/4, an axis that R
// reverses gains 1/2 and an axis it keeps gains nothing. Only operators 1 to 4 are touched, and a
// single step of 1 brings the sum back, which suffices for the quarter shifts used here.
void origin_shift(HM_Work &w, const Vec3f &p) {
    for (int k = 1; k <= 4; ++k)
        for (int i = 1; i <= 3; ++i) {
            float s = w.T(k, i);
            for (int j = 1; j <= 3; ++j)
                s += p[j - 1] * static_cast<float>((i == j ? 1 : 0) - w.Rk(k)[i - 1][j - 1]);
            if (s > 1.0f)
                s -= 1.0f;
            if (s < 0.0f)
                s += 1.0f;
            w.T(k, i) = s;
        }
}

void build_orthorhombic(HM_Work &w) {
    w.num_ops = 4;
    int f = 1;
    // With no leading '2' in the three directions the class is mmm, which has a centre. f = -1
    // then turns each plane into the twofold along its normal (plane times inversion), so the
    // glide letters below set translations of twofolds.
    if (w.c(1, 1) != '2' && w.c(2, 1) != '2' && w.c(3, 1) != '2') {
        f = -1;
        w.centre_flag = 0;
    }
    for (int d = 1; d <= 3; ++d) {
        int s = w.c(d, 1) == '2' ? -1 : 1;
        Rot3 r = diag(f * s, f * s, f * s);
        r[d - 1][d - 1] = -r[d - 1][d - 1];
        w.Rk(d + 1) = r;
    }
    bool glide_d = false;
    for (int d = 1; d <= 3; ++d) {
        // k and l are the two axes other than d, taken cyclically: d = 2 gives k = 3 and l = 1.
        int k = d % 3 + 1, l = 6 - d - k;
        if (w.c(d, 1) == '2' && w.c(d, 2) == '1')
            w.T(d + 1, d) = Half;
        for (int p = 1; p <= 4; ++p) {
            switch (w.c(d, p)) {
            case 'A':
                w.T(d + 1, 1) = Half;
                break;
            case 'B':
                w.T(d + 1, 2) = Half;
                break;
            case 'C':
                w.T(d + 1, 3) = Half;
                break;
            case 'N':
                w.T(d + 1, k) = Half;
                w.T(d + 1, l) = Half;
                break;
            case 'D':
                glide_d = true;
                if (w.centre_flag == 1) {
                    w.t[d] = {Quarter, Quarter, Quarter};
                } else {
                    w.T(d + 1, k) = Quarter;
                    w.T(d + 1, l) = Quarter;
                }
                break;
            default:
                break;
            }
        }
    }
    // The quarters set for d glides are already complete; the corrections below work in halves and
    // would disturb them.
    if (glide_d)
        return;
    auto prev = [](int d) { return d == 1 ? 3 : d - 1; };
    bool has_plane = false;
    for (int k = 2; k <= 4; ++k)
        has_plane = has_plane || determ(w.Rk(k)) == -1;
    // Class mm2: one operator is the product of the other two, so the translations along each axis
    // must add up to 0 or 1. A sum such as 1/2 means one operator still misses a shift that the
    // symbol doesn't spell out.
    if (w.centre_flag == 1 && has_plane) {
        int a = 0;
        // a is the direction of the twofold, the one operator with determinant +1.
        for (int d = 1; d <= 3; ++d)
            if (determ(w.Rk(d + 1)) == 1)
                a = d;
        for (int d = 1; d <= 3; ++d) {
            float S = w.T(2, d) + w.T(3, d) + w.T(4, d);
            if (std::fabs(S) < Tol || std::fabs(S - 1.0f) < Tol)
                continue;
            // When an M is followed cyclically by an N, the missing half goes to the preceding
            // operator. In "P m n 21" the sum along x is 1/2 from the n glide, so prev(1) = 3
            // gives the screw axis 1/2 along x: -x+1/2, -y, z+1/2.
            if ((w.c(1, 1) == 'M' && w.c(2, 1) == 'N') || (w.c(2, 1) == 'M' && w.c(3, 1) == 'N') ||
                (w.c(3, 1) == 'M' && w.c(1, 1) == 'N')) {
                w.T(prev(d) + 1, d) = Half;
            } else {
                // Otherwise both planes carry the half. "P n a 21" has 1/2 along x from the a
                // glide only, so the n plane gets it too; along y the a plane receives it
                // likewise.
                for (int j = 1; j <= 3; ++j)
                    if (j != a && std::fabs(w.T(j + 1, d) - Half) > Tol)
                        w.T(j + 1, d) = Half;
            }
        }
        return;
    }
    if (w.centre_flag == 1) {
        // Class 222: S adds the screw parts along the operators' own axes, so it counts 21 axes in
        // halves. 0 needs no offset, 1/2 is one screw, 1 is two and 3/2 is three, and each case
        // places the axes differently relative to one another.
        float S = w.T(2, 1) + w.T(3, 2) + w.T(4, 3);
        if (std::fabs(S) < Tol)
            return;
        if (S <= Half) {
            // One screw, as in "P 2 2 21": the preceding twofold gets 1/2 along the screw axis,
            // giving -x, y, -z+1/2.
            for (int d = 1; d <= 3; ++d)
                if (std::fabs(w.T(d + 1, d)) >= Tol)
                    w.T(prev(d) + 1, d) = Half;
        } else if (S <= 1.0f) {
            // Two screws, as in "P 21 21 2": d is the axis without a screw, and each screw
            // operator gets 1/2 along the other's axis, for instance x+1/2, -y+1/2, -z.
            for (int d = 1; d <= 3; ++d)
                if (std::fabs(w.T(d + 1, d)) < 1.0e-6f)
                    for (int e = 1; e <= 3; ++e)
                        if (e != d)
                            w.T(e + 1, 6 - d - e) = Half;
        } else {
            w.T(2, 2) = Half;
            w.T(3, 3) = Half;
            w.T(4, 1) = Half;
        }
        return;
    }
    auto near_one = [](float &x) {
        if (std::fabs(x - 1.0f) <= Tol)
            x = 0.0f;
    };
    // Class mmm: the part along an operator's own axis is the sum of the other two operators'
    // parts along that axis, so that the three multiply consistently. In "P n m a" this gives T(2,
    // 1) = 0 + 1/2, T(3, 2) = 1/2 + 0 and T(4, 3) = 1/2 + 0. The sums read off-axis entries only,
    // so the diagonal ones may be overwritten in any order; 1/2 + 1/2 is folded to 0.
    w.T(2, 1) = w.T(3, 1) + w.T(4, 1);
    near_one(w.T(2, 1));
    w.T(3, 2) = w.T(2, 2) + w.T(4, 2);
    near_one(w.T(3, 2));
    w.T(4, 3) = w.T(2, 3) + w.T(3, 3);
    near_one(w.T(4, 3));
    if (w.lat == 'P' || w.lat == 'F')
        return;
    int n_m = 0;
    std::array<bool, 3> row_m{};
    for (int d = 1; d <= 3; ++d) {
        for (int p = 1; p <= 4; ++p)
            row_m[d - 1] = row_m[d - 1] || w.c(d, p) == 'M';
        n_m += row_m[d - 1] ? 1 : 0;
    }
    if (w.lat == 'I') {
        if (n_m == 2)
            origin_shift(w, Vec3f{Quarter, Quarter, Quarter});
        return;
    }
    if (w.lat == 'A' || w.lat == 'B' || w.lat == 'C') {
        if (n_m == 0 || n_m == 3)
            return;
        // The lattice letter doubles as the axis normal to the centred face: A is 0, B is 1, C is
        // 2. The origin moves by a quarter within that face, and only if some but not all
        // directions hold an M and this one does not. "C m c a" has row 2 without an M and is
        // shifted by (1/4, 1/4, 0).
        int row = w.lat - 'A';
        if (row_m[row])
            return;
        Vec3f p{Quarter, Quarter, Quarter};
        p[row] = 0.0f;
        origin_shift(w, p);
    }
}

// Builds the fourfold operator first, derives its square and cube, and then adds the operators of
// the second and third directions as a coset. The letters therefore have to settle translation 2
// completely before operators 3 and 4 are formed.
void build_tetragonal(HM_Work &w) {
    w.num_ops = 4;
    w.Rk(2) = rot_text("-y,x,z");
    if (w.c(1, 1) == '-') {
        w.Rk(2) = rot_text("y,-x,-z");
    } else {
        switch (w.c(1, 2)) {
        case '1':
            w.T(2, 3) = 0.25f;
            break;
        case '2':
            w.T(2, 3) = 0.5f;
            break;
        case '3':
            w.T(2, 3) = 0.75f;
            break;
        default:
            break;
        }
        // The N is third in "4/N" and fourth in "42/N". A lone "42/N" skips this line and gets its
        // half along y from the next test, giving -y, x+1/2, z+1/2.
        if (w.c(1, 3) == 'N' || (w.fields == 3 && w.c(1, 4) == 'N'))
            w.T(2, 1) = Half;
        if ((w.lat == 'I' && w.centre_flag == 1 && w.c(1, 2) == '1') ||
            (w.fields == 1 && w.c(1, 4) == 'N'))
            w.T(2, 2) = Half;
        if (w.c(1, 2) == '1' && w.centre_flag == 0 && w.lat == 'I') {
            if (w.fields == 1) {
                w.T(2, 1) = 0.75f;
                w.T(2, 2) = 0.25f;
            } else {
                w.T(2, 1) = 0.25f;
                w.T(2, 2) = 0.75f;
            }
        } else if (w.c(2, 2) == '1' || (w.c(3, 1) == 'M' && w.c(2, 1) == 'N' && w.c(1, 4) != 'N')) {
            w.T(2, 1) = Half;
            w.T(2, 2) = Half;
        }
    }
    w.Rk(3) = mat_mul(w.Rk(2), w.Rk(2));
    {
        Vec3f rt = mat_vec(w.Rk(2), w.t[1]);
        for (int i = 0; i < 3; ++i)
            w.t[2][i] = rt[i] + w.t[1][i];
        if (w.lat == 'I' && std::fabs(w.t[2][0] - Half) <= Tol &&
            std::fabs(w.t[2][1] - Half) <= Tol && std::fabs(w.t[2][2] - Half) <= Tol)
            w.t[2] = {0, 0, 0};
    }
    w.Rk(4) = mat_mul(w.Rk(2), w.Rk(3));
    {
        Vec3f rt = mat_vec(w.Rk(2), w.t[2]);
        for (int i = 0; i < 3; ++i)
            w.t[3][i] = rt[i] + w.t[1][i];
    }
    if (w.fields == 1)
        return;
    w.v = {0, 0, 0};
    // Mirror across a, moved by the letter of the second direction: C adds 1/2 along z, B adds 1/2
    // along x and y, and N adds 1/2 along x, y and z.
    auto mirror_a = [&]() {
        w.M = rot_text("-x,y,z");
        if (w.c(2, 1) == 'C' || w.c(2, 1) == 'N')
            w.v[2] = Half;
        if (w.c(2, 1) == 'B' || w.c(2, 1) == 'N') {
            w.v[0] = Half;
            w.v[1] = Half;
        }
    };
    if (w.centre_flag == 0) {
        mirror_a();
        if (w.c(1, 3) == 'N' || w.c(1, 4) == 'N')
            w.v[0] += Half;
    } else if (w.c(2, 1) == '2' && w.c(3, 1) == '2') {
        w.M = rot_text("y,x,-z");
        // The diagonal twofold is offset by the complement of the screw: 41 (1/4) gives 3/4 and 43
        // (3/4) gives 1/4. With a 21 in the second direction ("P 41 21 2") the offset stays zero.
        if (w.c(1, 2) != ' ' && w.lat != 'I' && w.c(2, 2) == ' ') {
            if (w.c(1, 2) == '1')
                w.v[2] = 0.75f;
            else if (w.c(1, 2) == '2')
                w.v[2] = Half;
            else if (w.c(1, 2) == '3')
                w.v[2] = 0.25f;
        }
    } else if (w.c(2, 1) == '2') {
        w.M = rot_text("x,-y,-z");
        if (w.c(3, 1) == 'C')
            w.v[2] = Half;
        if (w.c(3, 1) == 'D') {
            w.v[2] = 0.25f;
            w.v[1] = Half;
        }
        if (w.c(2, 2) == '1') {
            w.v[0] = Half;
            w.v[1] = Half;
        }
    } else {
        mirror_a();
    }
    secondary_products(w, 4);
}

// First builds the 3 or 6 operators around the main axis, then doubles them with one operator from
// the second or third direction. H is 3 for "3" and "-3" and 6 for "6" and "-6"; it must equal the
// number of finished operators when secondary_products is called.
void build_trigonal_hexagonal(HM_Work &w) {
    w.num_ops = 3;
    const bool three = w.c(1, 1) == '3' || (w.c(1, 1) == '-' && w.c(1, 2) == '3');
    const int H = three ? 3 : 6;
    if (w.c(1, 1) == '-' && w.c(1, 2) == '3')
        w.centre_flag = 0;
    if (w.c(1, 1) == '6') {
        w.num_ops = 6;
        w.Rk(2) = rot_text("x-y,x,z");
        static const float sixths[5] = {1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f};
        if (w.c(1, 2) >= '1' && w.c(1, 2) <= '5')
            w.T(2, 3) = sixths[w.c(1, 2) - '1'];
        // Operator k + 1 is operator 2 applied after operator k, so the screw part accumulates and
        // is folded as it grows: for 65 the z parts run 5/6, then 10/6 - 1 = 2/3, and so on.
        for (int k = 2; k <= 5; ++k) {
            w.Rk(k + 1) = mat_mul(w.Rk(2), w.Rk(k));
            for (int i = 0; i < 3; ++i) {
                float s = w.t[1][i];
                for (int j = 0; j < 3; ++j) {
                    s += static_cast<float>(w.Rk(2)[i][j]) * w.t[k - 1][j];
                    if (s > 1.0f)
                        s -= 1.0f;
                }
                w.t[k][i] = s;
            }
        }
        if (w.fields == 1)
            return;
    } else {
        w.Rk(2) = rot_text("-y,x-y,z");
        if (w.c(1, 2) == '1')
            w.T(2, 3) = 1.0f / 3.0f;
        else if (w.c(1, 2) == '2')
            w.T(2, 3) = 2.0f / 3.0f;
        w.Rk(3) = rot_text("-x+y,-x,z");
        // Twice the screw step, folded: 32 has 2/3, so operator 3 gets 4/3 - 1 = 1/3.
        w.T(3, 3) = 2.0f * w.T(2, 3);
        if (w.T(3, 3) >= 1.0f)
            w.T(3, 3) -= 1.0f;
        if (w.fields == 1 && w.c(1, 2) != '6')
            return;
        if (w.c(1, 2) == '6') {
            w.num_ops = 6;
            // "-6" is a threefold with a mirror across it, so operators 4 to 6 are copies of 1 to
            // 3 with z reversed.
            for (int k = 1; k <= 3; ++k) {
                w.Rk(k + 3) = w.Rk(k);
                w.Rk(k + 3)[2][2] = -1;
                w.t[k + 2] = {0, 0, 0};
            }
            if (w.fields == 1)
                return;
        }
        // These entries matter for "-6" symbols. For a threefold axis H is 3, and
        // secondary_products overwrites operators 4 to 6.
        if (w.c(2, 1) == 'C' || w.c(3, 1) == 'C')
            for (int k = 4; k <= 6; ++k)
                w.T(k, 3) = Half;
    }
    w.v = {0, 0, 0};
    // A '1' in the second direction puts the symmetry element in the third, as in "P 31 1 2", and
    // calls for different matrices from "P 31 2 1". The offset there is twice the screw step: 2/3
    // for 31, and 4/3 - 1 = 1/3 for 32.
    if (w.c(2, 1) == '1') {
        if (w.c(3, 1) == '2') {
            w.M = rot_text("-y,-x,-z");
            w.v[2] = 2.0f * w.T(2, 3);
            if (w.v[2] > 1.0f)
                w.v[2] -= 1.0f;
        } else {
            w.M = rot_text("y,x,z");
            if (w.c(3, 1) == 'C')
                w.v[2] = Half;
        }
    } else if (w.c(2, 1) == '2') {
        w.M = rot_text("y,x,-z");
        w.v[2] = 2.0f * w.T(2, 3);
        if (w.c(1, 1) == '3' && (w.c(1, 2) == '1' || w.c(1, 2) == '2'))
            w.v[2] = 0.0f;
    } else {
        w.M = rot_text("-y,-x,z");
        if (w.c(2, 1) == 'C')
            w.v[2] = Half;
    }
    secondary_products(w, H);
}

// Starts from the three twofolds along the cell axes, multiplies them by the two body-diagonal
// threefolds to reach 12 operators, and doubles these if a third direction is given. The twofold
// translations must be final before the threefold products copy them around.
void build_cubic(HM_Work &w) {
    if (w.c(1, 1) != '2' && w.c(1, 1) != '4' && w.c(1, 1) != '-')
        w.centre_flag = 0;
    w.Rk(2) = rot_text("x,-y,-z");
    w.Rk(3) = rot_text("-x,y,-z");
    w.Rk(4) = rot_text("-x,-y,z");
    float off = w.c(1, 1) == 'N' ? Half : w.c(1, 1) == 'D' ? Quarter : 0.0f;
    for (int a = 1; a <= 3; ++a)
        for (int i = 1; i <= 3; ++i)
            if (i != a)
                w.T(a + 1, i) = off;
    if ((w.lat != 'F' && (w.c(1, 2) == '1' || w.c(1, 2) == '3')) || w.c(3, 1) == 'D' ||
        w.c(1, 1) == 'A') {
        w.T(2, 1) = w.T(2, 2) = Half;
        w.T(3, 2) = w.T(3, 3) = Half;
        w.T(4, 3) = w.T(4, 1) = Half;
    }
    const Rot3 P1 = rot_text("y,z,x"), P2 = rot_text("z,x,y");
    for (int k = 1; k <= 4; ++k) {
        w.Rk(k + 4) = mat_mul(P1, w.Rk(k));
        w.t[k + 3] = mat_vec(P1, w.t[k - 1]);
        w.Rk(k + 8) = mat_mul(P2, w.Rk(k));
        w.t[k + 7] = mat_vec(P2, w.t[k - 1]);
    }
    w.num_ops = 12;
    if (w.fields == 2)
        return;
    // These assignments go from general to special and later ones win, so keep their order. "P 41
    // 3 2" first gets (1/4, 1/4, 1/4) and then has x raised to 3/4, giving y+3/4, x+1/4, -z+1/4.
    w.M = w.c(3, 1) == '2' ? rot_text("y,x,-z") : rot_text("y,x,z");
    w.v = {0, 0, 0};
    if (w.c(3, 1) == 'C')
        w.v[2] = Half;
    if (w.c(3, 1) == 'N' || w.c(1, 2) == '2')
        w.v = {Half, Half, Half};
    if (w.c(3, 1) == 'D' || w.c(1, 2) == '1' || w.c(1, 2) == '3')
        w.v = {Quarter, Quarter, Quarter};
    if (w.c(1, 2) == '1' && w.lat == 'P')
        w.v[0] = 0.75f;
    if ((w.c(1, 2) == '3' && w.lat == 'P') || (w.c(1, 2) == '1' && w.lat == 'I')) {
        w.v[1] = 0.75f;
        w.v[2] = 0.75f;
    }
    secondary_products(w, 12);
}

} // namespace

// Resets the error state and reports the first violation found, so callers test ERR_Symm
// afterwards. Letters must already be in upper case and unused places blank; a lower-case letter
// is rejected as not allowed.
void check_symbol_hm(const HM_Directions &Directions) {
    init_err_symm();
    for (int d = 0; d < 3; ++d)
        for (int p = 0; p < 4; ++p) {
            char ch = Directions[d][p];
            if (!in(Symbol_Characters, ch)) {
                set_error(std::string(" The symbol: ") + ch + " is not allowed");
                return;
            }
            if (p == 0 && ch == '5') {
                set_error(" The fivefold axis is not allowed");
                return;
            }
        }
    for (int d = 0; d < 3; ++d)
        for (int p = 0; p < 3; ++p) {
            char ch = Directions[d][p];
            if (ch == ' ')
                continue;
            bool repeated = false;
            for (int q = p + 1; q < 4; ++q)
                repeated = repeated || Directions[d][q] == ch;
            char nx = Directions[d][p + 1];
            if (repeated) {
                set_error(std::string(" The symbol: ") + ch +
                          " has been repeated within the same symmetry direction");
                return;
            }
            // Looks at the immediate neighbour only: "4/M" passes because a '/' stands between,
            // while "4M" is refused.
            if (in(Axis_Digits, ch) && in(Plane_Letters, nx) && nx != ' ') {
                set_error(" A rotation axis cannot be immediately followed by a plane\r"
                          " within the same symmetry direction");
                return;
            }
            if (in(Plane_Letters, ch) && in(Axis_Digits, nx) && nx != ' ') {
                set_error(" A mirror plane cannot be immediately followed by a rotation axis\r"
                          " within the same symmetry direction");
                return;
            }
        }
    for (int d = 0; d < 3; ++d) {
        int planes = 0, axes = 0;
        for (int p = 0; p < 4; ++p) {
            char ch = Directions[d][p];
            if (ch == ' ')
                continue;
            planes += in(Plane_Letters, ch) ? 1 : 0;
            axes += in(Axis_Digits, ch) ? 1 : 0;
        }
        if (planes > 1) {
            set_error(" There is more than one plane within the same symmetry direction");
            return;
        }
        // A screw digit must be smaller than its axis, so "42" passes and "34" fails. Comparing
        // characters works because digits are ordered like their values; equal digits were already
        // caught as a repetition.
        if (axes > 1 && Directions[d][0] < Directions[d][1]) {
            set_error(std::string(" Screw axis: ") + Directions[d][0] + " " + Directions[d][1] +
                      " not allowed");
            return;
        }
    }
}

// On failure ERR_Symm is set, Num_Ops stays 1 and the spans receive the identity in place 0 and
// zeros elsewhere. Centre_Kind is written only by the successful path, and failures while
// splitting the text also leave System_Number and Bravais_Symbol as the caller passed them.
void get_so_from_hms(int &System_Number, int &Centre_Kind, int &Lattice_Number, int &Num_Ops,
                     std::span<Rot3> Rotations, std::span<Vec3f> Translations,
                     std::string &Bravais_Symbol, std::string_view HM_Symbol) {
    HM_Work w;
    for (auto &row : w.dir)
        row.fill(' ');
    w.R[0] = identity_rot();
    Num_Ops = 1;
    Lattice_Number = 0;
    init_err_symm();
    // Copies no more than each span can hold, so a short span gets just the leading operators.
    auto hand_back = [&]() {
        for (int k = 0; k < 24 && k < static_cast<int>(Rotations.size()); ++k)
            Rotations[k] = w.R[k];
        for (int k = 0; k < 24 && k < static_cast<int>(Translations.size()); ++k)
            Translations[k] = w.t[k];
    };
    const std::string text = upper(trim_left(HM_Symbol).substr(0, 20));
    const std::string_view body = trim_right(text);
    if (body.empty() || std::string_view("PABCFIR").find(body[0]) == std::string_view::npos) {
        set_error(std::string(" Wrong space-group symbol: ") + std::string(HM_Symbol));
        hand_back();
        return;
    }
    static constexpr int Renumber[7] = {1, 2, 3, 4, 7, 5, 6};
    w.lat = body[0];
    Lattice_Number = Renumber[std::string_view("PABCFIR").find(w.lat)];
    int fields = 0, pos = 0;
    bool too_many = false, long_direction = false;
    for (std::size_t i = 1; i < body.size(); ++i) {
        char ch = body[i];
        if (ch == ' ')
            continue;
        if (i == 1 || body[i - 1] == ' ') {
            if (fields == 3)
                too_many = true;
            fields = std::min(fields + 1, 3);
            pos = 1;
        } else {
            // A fifth character would land on the fourth place, so its loss is remembered here and
            // the place is reused.
            long_direction = long_direction || pos == 4;
            pos = std::min(pos + 1, 4);
        }
        w.dir[fields - 1][pos - 1] = ch;
        if (ch == '/')
            w.centre_flag = 0;
    }
    // A fourth direction would overwrite the third and a bare letter names no group.
    if (too_many) {
        set_error(" More than three symmetry directions in the space-group symbol: " +
                  std::string(trim(HM_Symbol)));
        hand_back();
        return;
    }
    if (fields == 0) {
        set_error(" No symmetry directions in the space-group symbol: " +
                  std::string(trim(HM_Symbol)));
        hand_back();
        return;
    }
    w.fields = fields;
    int sys = 0;
    std::string family;
    // The place loop is outermost so that a leading digit beats a screw digit: "P 43" meets the 4
    // at p = 1 before the 3 at p = 2. Within one place the second direction comes first, which
    // makes "P 43 3 2" cubic.
    for (int p = 1; p <= 4 && sys == 0; ++p) {
        if (w.c(2, p) == '3') {
            sys = 7;
            family = "c";
        } else if (w.c(1, p) == '3') {
            sys = 5;
            family = "h";
        } else if (w.c(1, p) == '6') {
            sys = 6;
            family = "h";
        } else if (w.c(1, p) == '4') {
            sys = 4;
            family = "t";
        }
    }
    bool all_ones = true;
    for (int d = 1; d <= fields; ++d)
        all_ones = all_ones && w.c(d, 1) == '1' && w.c(d, 2) == ' ';
    if (sys == 0) {
        if (all_ones) {
            sys = 1;
            family = "a";
        } else if (fields < 2) {
            if (w.c(1, 1) == '1' || w.c(1, 1) == '-') {
                sys = 1;
                family = "a";
            } else {
                sys = 2;
                family = "m";
                // A short monoclinic symbol is expanded with b as the unique axis: "P 21/C"
                // becomes 1, 21/C, 1. Only w.fields changes; the local count keeps what was
                // written, for the completeness test further down.
                w.dir[1] = w.dir[0];
                w.dir[0] = {'1', ' ', ' ', ' '};
                w.dir[2][0] = '1';
                w.fields = 3;
            }
        } else if (w.c(1, 1) == '1' || w.c(2, 1) == '1') {
            sys = 2;
            family = "m";
        } else {
            sys = 3;
            family = "o";
        }
    }
    System_Number = sys;
    Bravais_Symbol = sys == 6 ? std::string("hP") : family + w.lat;
    // A direction of more than four characters has lost some of them already.
    if (!long_direction)
        check_symbol_hm(w.dir);
    // Works on the text and not on w.dir, so it also refuses a direction of five or more
    // characters; the longest form it accepts has four. It must follow check_symbol_hm, which
    // clears the error state.
    if (!ERR_Symm && !directions_read_in_full(body))
        set_error(" The space-group symbol cannot be read in full: " +
                  std::string(trim(HM_Symbol)));
    // Two directions name a group only in the cubic symbols and the rhombohedral ones
    // ("P 2 3", "R -3 m"); elsewhere the third direction is missing and its operators with it.
    if (!ERR_Symm && fields == 2 && sys != 7 && !(sys == 5 && w.lat == 'R'))
        set_error(" Incomplete space-group symbol: " + std::string(trim(HM_Symbol)));
    if (ERR_Symm) {
        hand_back();
        return;
    }
    latsym(std::string(1, w.lat));
    switch (sys) {
    case 1:
        build_triclinic(w);
        break;
    case 2:
        build_monoclinic(w);
        break;
    case 3:
        build_orthorhombic(w);
        break;
    case 4:
        build_tetragonal(w);
        break;
    case 5:
    case 6:
        build_trigonal_hexagonal(w);
        break;
    default:
        build_cubic(w);
        break;
    }
    Num_Ops = w.num_ops;
    // Has to run before hand_back, because it works on w.t through a writable span and the caller
    // should get the translations it leaves.
    mod_trans(Num_Ops, w.centre_flag, std::span<Vec3f>(w.t.data(), w.t.size()), &Centre_Kind);
    hand_back();
}

} // namespace lkrn_crystallographic_symmetry
