// Relations between reflections: equivalence, multiplicity, equal indices and Cartesian unit
// vectors.
#include "library/crystal/reflections_utilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/crystal/reflections_utilities_detail.h"

namespace lkrn_reflections_utilities {

using detail::dot;
using detail::op_count;

namespace {

// The tolerance applies to each component separately, and a difference of exactly eps_ref still
// counts as equal.
bool near(const Vec3 &a, const Vec3 &b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > eps_ref)
            return false;
    return true;
}

Vec3 neg(const Vec3 &a) {
    return Vec3{-a[0], -a[1], -a[2]};
}
Vec3i neg(const Vec3i &a) {
    return Vec3i{-a[0], -a[1], -a[2]};
}
bool same(const Vec3i &a, const Vec3i &b) {
    return a == b;
}
bool same(const Vec3 &a, const Vec3 &b) {
    return near(a, b);
}
// The image, same and neg overloads let one template serve integer and real indices: integers are
// compared exactly, reals within eps_ref.
Vec3i image(const Vec3i &h, const Mat3i &R) {
    return hr_i(h, R);
}
Vec3 image(const Vec3 &h, const Mat3i &R) {
    return hr_r(h, R);
}

template <class V>
bool equiv(const V &h, const V &k, const Space_Group_Type &SpG, std::optional<bool> Friedel) {
    // Reduced operators are multiplied by the centre kind, but by at least 1, so four reduced
    // operators with Centre_Kind 2 give eight to try. Leaving Friedel out means false, and -k is
    // then matched only if an operator produces it.
    const int n = op_count(std::max(1, SpG.Centre_Kind) * SpG.Num_Reduced_Ops, SpG.SymOp.size());
    const bool fr = Friedel.value_or(false);
    const V mk = neg(k);
    for (int j = 0; j < n; ++j) {
        const V hr = image(h, SpG.SymOp[static_cast<std::size_t>(j)].Rot);
        if (same(hr, k) || (fr && same(hr, mk)))
            return true;
    }
    return false;
}

// Distinct images of h over the reduced operators; returns their count m and
// whether the multiplicity doubles. With a list, fills 2m members under doubling.
template <class V>
int equiv_members(const V &h, const Space_Group_Type &SpG, bool Friedel, std::span<V> kept,
                  bool &doubling) {
    // With a centre or Friedel's law, h and -h are stored once and the callers double the count,
    // which keeps the search over kept short.
    doubling = Friedel || SpG.Centre_Kind == 2;
    const int n = op_count(SpG.Num_Reduced_Ops, SpG.SymOp.size());
    // h itself stands for operator 0, which the loop skips, so the list relies on the identity
    // being first. It also means that kept needs at least one slot and that the count is never
    // below 1.
    kept[0] = h;
    int m = 1;
    for (int j = 1; j < n; ++j) {
        const V k = image(h, SpG.SymOp[static_cast<std::size_t>(j)].Rot);
        bool present = false;
        // Under doubling, an image that equals the negative of a kept one is dropped as well. If
        // the operators turn (1 0 0) into (-1 0 0) only, m stays 1 and the callers report 2.
        for (int i = 0; i < m && !present; ++i)
            present = same(k, kept[static_cast<std::size_t>(i)]) ||
                      (doubling && same(k, neg(kept[static_cast<std::size_t>(i)])));
        if (!present)
            kept[static_cast<std::size_t>(m++)] = k;
    }
    return m;
}

template <class V> int multiplicity(const V &h, const Space_Group_Type &SpG, bool Friedel) {
    // 48 distinct images at most; the array keeps the hot path free of allocation.
    std::array<V, 192> kept{};
    bool doubling = false;
    const int m = equiv_members<V>(h, SpG, Friedel, kept, doubling);
    return doubling ? 2 * m : m;
}

template <class V>
void equiv_list(const V &h, const Space_Group_Type &SpG, bool Friedel, int &Mul,
                std::span<V> hlist) {
    // Up to two slots per reduced operator are cleared before filling, so old entries in that
    // stretch do not survive; slots beyond it are left as the caller had them.
    const std::size_t room =
        std::min(hlist.size(), static_cast<std::size_t>(2 * std::max(SpG.Num_Reduced_Ops, 1)));
    std::fill(hlist.begin(), hlist.begin() + static_cast<std::ptrdiff_t>(room), V{});
    std::array<V, 192> kept{};
    bool doubling = false;
    const int m = equiv_members<V>(h, SpG, Friedel, kept, doubling);
    Mul = doubling ? 2 * m : m;
    // Mul reports the full multiplicity even when hlist is shorter; only the copy is cut to the
    // list's size, so the caller must not index hlist by Mul without checking.
    const std::size_t total = std::min(hlist.size(), static_cast<std::size_t>(Mul));
    // The first m slots take the distinct images and the next m their negatives in the same order:
    // with m = 3, slot 4 holds the negative of kept[1].
    for (std::size_t i = 0; i < total; ++i)
        hlist[i] = i < static_cast<std::size_t>(m) ? kept[i] : neg(kept[i - m]);
}

template <class V> bool absent(const V &h, const Space_Group_Type &SpG) {
    // All Multiplicity operators are scanned, not just the reduced ones, so that pure centring
    // translations, whose rotation is the identity, can make h absent too.
    const int n = op_count(SpG.Multiplicity, SpG.SymOp.size());
    for (int j = 0; j < n; ++j) {
        const Symmetry_Operator_Type &op = SpG.SymOp[static_cast<std::size_t>(j)];
        if (same(image(h, op.Rot), h) && detail::shifts_phase(dot(h, op.Tr)))
            return true;
    }
    return false;
}

template <class V>
void rp(const V &h, float phi, const Symmetry_Operator_Type &Op, V &k, float &phase) {
    k = image(h, Op.Rot);
    const double ht = static_cast<double>(dot(h, Op.Tr));
    // fmod keeps the sign of its first argument, so 3600 is added to make it positive. With phi =
    // 30 and h.t = 0.5 the sum is 3450 and the phase 210. For phi of zero or more, the result
    // stays within 0 to 360 while h.t is at most 10.
    phase = static_cast<float>(std::fmod(double(phi) - 360.0 * ht + 3600.0, 360.0));
}

// The indices go through GR and then through Cr_Orth_cel before the result is divided by its
// length. h must not be zero, as that length would be zero.
Vec3 unit_cart(const Vec3 &h, const Cell_Type &Cell) {
    Vec3 v{}, c{};
    for (int i = 0; i < 3; ++i)
        v[i] = Cell.GR(i, 0) * h[0] + Cell.GR(i, 1) * h[1] + Cell.GR(i, 2) * h[2];
    for (int i = 0; i < 3; ++i)
        c[i] = Cell.Cr_Orth_cel(i, 0) * v[0] + Cell.Cr_Orth_cel(i, 1) * v[1] +
               Cell.Cr_Orth_cel(i, 2) * v[2];
    const float r = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    return Vec3{c[0] / r, c[1] / r, c[2] / r};
}

} // namespace

bool hkl_equali(const Vec3i &h, const Vec3i &k) {
    return h == k;
}
bool hkl_equalr(const Vec3 &h, const Vec3 &k) {
    return near(h, k);
}

bool hkl_equivi(const Vec3i &h, const Vec3i &k, const Space_Group_Type &SpG,
                std::optional<bool> Friedel) {
    return equiv(h, k, SpG, Friedel);
}
bool hkl_equivr(const Vec3 &h, const Vec3 &k, const Space_Group_Type &SpG,
                std::optional<bool> Friedel) {
    return equiv(h, k, SpG, Friedel);
}

int hkl_multi(const Vec3i &h, const Space_Group_Type &SpG, bool Friedel) {
    return multiplicity(h, SpG, Friedel);
}
int hkl_multr(const Vec3 &h, const Space_Group_Type &SpG, bool Friedel) {
    return multiplicity(h, SpG, Friedel);
}

void hkl_equiv_listi(const Vec3i &h, const Space_Group_Type &SpG, bool Friedel, int &Mul,
                     std::span<Vec3i> hlist) {
    equiv_list(h, SpG, Friedel, Mul, hlist);
}
void hkl_equiv_listr(const Vec3 &h, const Space_Group_Type &SpG, bool Friedel, int &Mul,
                     std::span<Vec3> hlist) {
    equiv_list(h, SpG, Friedel, Mul, hlist);
}

bool hkl_absenti(const Vec3i &h, const Space_Group_Type &SpG) {
    return absent(h, SpG);
}
bool hkl_absentr(const Vec3 &h, const Space_Group_Type &SpG) {
    return absent(h, SpG);
}

namespace detail {

// Operators are grouped by rotation so that absent() tests each distinct rotation once, however
// many translations share it. tr_ holds the translations group after group, and group r occupies
// first_[r] up to, but not including, first_[r + 1]. Rotations I, A, I, A give groups 0 1 0 1, tr_
// in the order of operators 0, 2, 1, 3, and first_ = 0, 2, 4.
Absence_Table::Absence_Table(const Space_Group_Type &SpG) {
    const int n = op_count(SpG.Multiplicity, SpG.SymOp.size());
    std::vector<int> group(static_cast<std::size_t>(std::max(n, 0)), -1);
    Mat3i identity{};
    for (int i = 0; i < 3; ++i)
        identity(i, i) = 1;
    // The identity always takes slot 0, even when no operator has it; absent() depends on this to
    // skip the invariance test there.
    rot_.push_back(identity);
    for (int j = 0; j < n; ++j) {
        const Mat3i &R = SpG.SymOp[static_cast<std::size_t>(j)].Rot;
        const auto it = std::find(rot_.begin(), rot_.end(), R);
        // The index is taken before push_back, which may invalidate the iterator. For a new
        // rotation it equals the old size, which is the slot the rotation is about to get.
        group[static_cast<std::size_t>(j)] = static_cast<int>(it - rot_.begin());
        if (it == rot_.end())
            rot_.push_back(R);
    }
    first_.push_back(0);
    for (std::size_t r = 0; r < rot_.size(); ++r) {
        for (int j = 0; j < n; ++j)
            if (group[static_cast<std::size_t>(j)] == static_cast<int>(r))
                tr_.push_back(SpG.SymOp[static_cast<std::size_t>(j)].Tr);
        first_.push_back(tr_.size());
    }
}

namespace {

// h.R == h, component by component, leaving at the first that differs.
bool leaves_invariant(const Vec3i &h, const Mat3i &R) {
    for (int j = 0; j < 3; ++j)
        if (h[0] * R(0, j) + h[1] * R(1, j) + h[2] * R(2, j) != h[j])
            return false;
    return true;
}

} // namespace

bool Absence_Table::absent(const Vec3i &h) const {
    for (std::size_t r = 0; r < rot_.size(); ++r) {
        // Empty groups are passed over, which matters for an identity slot without translations.
        // The identity leaves every h unchanged, so only r > 0 needs the matrix test.
        if (first_[r] == first_[r + 1] || (r > 0 && !leaves_invariant(h, rot_[r])))
            continue;
        for (std::size_t i = first_[r]; i < first_[r + 1]; ++i)
            if (shifts_phase(dot(h, tr_[i])))
                return true;
    }
    return false;
}

} // namespace detail

// Every centring vector is tested: an F or R lattice has more than one, and
// the R vectors are thirds, which a parity test of 2(h.t) would miss.
bool hkl_lat_absent(const Vec3i &h, std::span<const Vec3> latt, int n) {
    const int m = op_count(n, latt.size());
    // The search starts at index 1, so entry 0 must be the null translation, and n counts it. A
    // primitive lattice, with n = 1, is never absent here.
    for (int i = 1; i < m; ++i)
        if (detail::shifts_phase(dot(h, latt[static_cast<std::size_t>(i)])))
            return true;
    return false;
}

// h is a row vector multiplied from the left, so the sum runs down the columns of R. With R(0,1) =
// 1, R(1,0) = -1 and R(2,2) = 1, (1 2 3) becomes (-2 1 3); using the transpose would give (2 -1
// 3).
Vec3i hr_i(const Vec3i &h, const Mat3i &R) {
    Vec3i k{};
    for (int j = 0; j < 3; ++j)
        k[j] = h[0] * R(0, j) + h[1] * R(1, j) + h[2] * R(2, j);
    return k;
}

Vec3 hr_r(const Vec3 &h, const Mat3i &R) {
    Vec3 k{};
    for (int j = 0; j < 3; ++j)
        k[j] = h[0] * float(R(0, j)) + h[1] * float(R(1, j)) + h[2] * float(R(2, j));
    return k;
}

void hkl_rpi(const Vec3i &h, float phi, const Symmetry_Operator_Type &Op, Vec3i &k, float &phase) {
    rp(h, phi, Op, k, phase);
}
void hkl_rpr(const Vec3 &h, float phi, const Symmetry_Operator_Type &Op, Vec3 &k, float &phase) {
    rp(h, phi, Op, k, phase);
}

float hs_r(const Vec3 &h, const Cell_Type &Cell) {
    const lkrn_vec3::Mat3 &G = Cell.GR;
    // The off-diagonal terms are doubled because GR is symmetric and only its upper half is read.
    // The result is 1/(2d): for a cubic cell of edge 4, (2 0 0) gives q = 0.25 and 0.25 in the
    // end, so d = 2.
    const float q = h[0] * h[0] * G(0, 0) + h[1] * h[1] * G(1, 1) + h[2] * h[2] * G(2, 2) +
                    2.0f * (h[0] * h[1] * G(0, 1) + h[0] * h[2] * G(0, 2) + h[1] * h[2] * G(1, 2));
    return 0.5f * std::sqrt(q);
}

float hs_i(const Vec3i &h, const Cell_Type &Cell) {
    // The products in float: an index of a few tens of thousands squares past the range of
    // int, and a float product of two exact integers rounds once, as the integer one would.
    return hs_r(Vec3{float(h[0]), float(h[1]), float(h[2])}, Cell);
}

Vec3 unit_cart_hkli(const Vec3i &h, const Cell_Type &Cell) {
    return unit_cart(Vec3{float(h[0]), float(h[1]), float(h[2])}, Cell);
}
Vec3 unit_cart_hklr(const Vec3 &h, const Cell_Type &Cell) {
    return unit_cart(h, Cell);
}

int get_maxnumref(float SinThLMax, float VolCell, std::optional<float> SinThLMin,
                  std::optional<int> Mult) {
    // The estimate is the volume of a reciprocal sphere of radius 2 * SinThLMax times the cell
    // volume. The 5% margin goes to the outer sphere only; an inner limit is subtracted without
    // it. A limit of 0.5 and a cell of 1000 give 4398.
    float v = 8.0f * SinThLMax * SinThLMax * SinThLMax * 1.05f;
    if (SinThLMin)
        v -= 8.0f * *SinThLMin * *SinThLMin * *SinThLMin;
    double n = double(v) * 12.566370614359172 * double(VolCell) / 3.0;
    // The count is truncated before it is scaled by 2 / Mult, so 4398 with Mult = 8 becomes 1099.5
    // and returns 1099. A multiplicity below 1 is taken as 1, which avoids a division by zero.
    if (Mult)
        n = 2.0 * std::trunc(n) / std::max(*Mult, 1);
    // A count past int is no count a list can hold: the largest says so to the caller.
    if (std::isnan(n))
        return 0;
    // Converting a double outside the range of int is undefined, so both limits are tested before
    // the cast. NaN must be handled earlier, since it would fail both comparisons and reach the
    // cast.
    if (n >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (n <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(n));
}

} // namespace lkrn_reflections_utilities
