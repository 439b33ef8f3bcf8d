// Reflection generators: every reflection up to a sin(theta)/lambda limit, unique reflections and
// single-crystal lists.
#include "library/crystal/reflections_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "library/crystal/reflections_utilities_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_reflections_utilities {

namespace {

struct Box {
    Vec3i lo{};
    Vec3i hi{};
};

Vec3i index_maxima(const Cell_Type &Cell, float smax) {
    Vec3i m{};
    for (int i = 0; i < 3; ++i)
        m[i] = static_cast<int>(lkrn_math_general::nint(2.0f * Cell.cell[i] * smax + 1.0f));
    return m;
}

// Lower loop bounds cut the search to the part of the box that holds the
// asymmetric unit of the group's Laue class.
Box search_box(const Cell_Type &Cell, const Space_Group_Type &SpG, float smax, bool unique,
               bool Friedel) {
    Box b;
    b.hi = index_maxima(Cell, smax);
    const Vec3i m = b.hi;
    const int n = SpG.Number;
    if (detail::rhombohedral_axes(SpG)) {
        // Rhombohedral indices: the hexagonal-axis octant is not an index octant.
        b.lo = {-m[0], -m[1], -m[2]};
    } else if (n == 1) {
        b.lo = {-m[0], -m[1], unique && !Friedel ? -m[2] : 0};
    } else if (n == 2) {
        b.lo = {-m[0], -m[1], 0};
    } else if (n >= 3 && n <= 15) {
        const std::string s = lkrn_text::fit(unique ? std::string_view(SpG.Setting_Choice)
                                                    : lkrn_text::trim_left(SpG.Setting_Choice),
                                             2);
        const char c = s[0] == '-' ? s[1] : s[0];
        if (c == 'b' || c == 'c')
            b.lo = {-m[0], 0, 0};
        else if (c == 'a')
            b.lo = {0, -m[1], 0};
        else
            b.lo = {unique ? 0 : -m[0], 0, 0};
    } else if (n >= 16 && n <= 142) {
        b.lo = {0, 0, 0};
    } else if (n >= 143 && n <= 148) {
        b.lo = {0, -m[1], 0};
    } else if (detail::trigonal_31m(n)) {
        b.lo = {0, 0, -m[2]};
    } else if (n >= 149 && n <= 230) {
        b.lo = {0, 0, 0};
    } else {
        b.lo = {-m[0], -m[1], 0};
    }
    return b;
}

// The indices along `axis` of the row through t (its other two indices) that may reach
// sin(theta)/lambda smax, within [lo, hi]: with a thin cell the box of the three index maxima
// holds many times the triples of the sphere, and the walk crossed them all. The sphere is
// widened by far more than the float sums of hs_i can miss it by, and by an index each way,
// so that every triple the walk's own test keeps is still in the row.
struct Row {
    int lo, hi;
};
Row sphere_row(const lkrn_vec3::Mat3 &G, const Vec3i &t, int axis, float smax, double slack, int lo,
               int hi) {
    const int j = (axis + 1) % 3, k = (axis + 2) % 3;
    const double a = G(axis, axis);
    if (!(a > 0.0))
        return {lo, hi};
    const double tj = t[j], tk = t[k];
    const double b = tj * G(axis, j) + tk * G(axis, k);
    const double r = 2.0 * double(smax);
    const double c =
        tj * tj * G(j, j) + tk * tk * G(k, k) + 2.0 * tj * tk * G(j, k) - r * r - slack;
    const double d = b * b - a * c;
    if (d < 0.0)
        return {1, 0};
    const double w = std::sqrt(d);
    const double first = std::floor((-b - w) / a) - 1.0, last = std::ceil((-b + w) / a) + 1.0;
    return {first > lo ? static_cast<int>(first) : lo, last < hi ? static_cast<int>(last) : hi};
}

// How far the float sum of hs_i may fall below the true one for a triple of the box: its
// products of exact integers round once each and its five sums once each, so that sixteen
// roundings of the largest terms bound it twice over.
double sum_slack(const lkrn_vec3::Mat3 &G, const Vec3i &lo, const Vec3i &hi) {
    double m = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m += std::abs(double(G(i, j))) * std::max(std::abs(lo[i]), std::abs(hi[i])) *
                 std::max(std::abs(lo[j]), std::abs(hi[j]));
    return 16.0 * m * std::numeric_limits<float>::epsilon();
}

void overflow(int capacity) {
    detail::set_error(" Reflection array full: generation stopped at its capacity of " +
                      lkrn_runtime::write_fmt("(i0)", {capacity}) + " reflections");
}

// Walks the box in loop order h, k, l ascending and hands every triple that
// passes the sin(theta)/lambda window, the absence test and the asymmetric-unit
// test to keep(t, s); keep returns false to stop.
template <class Keep>
void unique_walk(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel, float smin,
                 float smax, bool unique, Keep &&keep) {
    const Box b = search_box(Cell, SpG, smax, unique, Friedel);
    const detail::Absence_Table absences(SpG);
    const double slack = sum_slack(Cell.GR, b.lo, b.hi);
    for (int h = b.lo[0]; h <= b.hi[0]; ++h)
        for (int k = b.lo[1]; k <= b.hi[1]; ++k) {
            const Row row = sphere_row(Cell.GR, Vec3i{h, k, 0}, 2, smax, slack, b.lo[2], b.hi[2]);
            for (int l = row.lo; l <= row.hi; ++l) {
                const Vec3i t{h, k, l};
                if (h == 0 && k == 0 && l == 0)
                    continue;
                const float s = hs_i(t, Cell);
                if (s > smax || s < smin)
                    continue;
                // The cheap asymmetric-unit test first.
                const Vec3i m = asu_hkl(t, SpG);
                if (m == Vec3i{})
                    continue;
                if (m != t && (!unique || Friedel))
                    continue;
                if (absences.absent(t))
                    continue;
                if (!keep(t, s))
                    return;
            }
        }
}

// The window of the unique generators in sin(theta)/lambda; false for a
// d-spacing window that reaches zero.
bool uni_window(float Value1, float Value2, std::string_view Code, float &smin, float &smax) {
    const float vmin = std::min(Value1, Value2);
    const float vmax = std::max(Value1, Value2);
    if (!Code.empty() && (Code[0] == 'r' || Code[0] == 'R')) {
        if (vmin <= 0.0f) {
            detail::set_error(" The d-spacing limits must be positive");
            return false;
        }
        smin = 1.0f / (2.0f * vmax);
        smax = 1.0f / (2.0f * vmin);
    } else {
        smin = vmin;
        smax = vmax;
    }
    return true;
}

// One algorithm for the three unique generators: fills hkl, mult and s with at
// most capacity reflections, ordered by s unless asked not to.
int uni_generate(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel, float Value1,
                 float Value2, std::string_view Code, int capacity, std::optional<bool> No_Order,
                 std::vector<Vec3i> &hkl, std::vector<int> &mult, std::vector<float> &s) {
    hkl.clear();
    mult.clear();
    s.clear();
    float smin = 0.0f, smax = 0.0f;
    if (!uni_window(Value1, Value2, Code, smin, smax))
        return 0;
    const int cap = std::max(capacity, 0);
    hkl.reserve(static_cast<std::size_t>(cap));
    mult.reserve(static_cast<std::size_t>(cap));
    s.reserve(static_cast<std::size_t>(cap));
    unique_walk(Cell, SpG, Friedel, smin, smax, true, [&](const Vec3i &t, float st) {
        if (static_cast<int>(hkl.size()) >= cap) {
            overflow(cap);
            return false;
        }
        // With Friedel false both mates of a pair are kept, each as generated.
        hkl.push_back(t);
        mult.push_back(hkl_multi(t, SpG, Friedel));
        s.push_back(st);
        return true;
    });
    const int n = static_cast<int>(hkl.size());
    if (No_Order.value_or(false) || n < 2)
        return n;
    std::vector<int> ind(static_cast<std::size_t>(n));
    lkrn_math_general::sort_r(s, n, ind);
    std::vector<Vec3i> h2(hkl.size());
    std::vector<int> m2(mult.size());
    std::vector<float> s2(s.size());
    for (int i = 0; i < n; ++i) {
        const std::size_t j = static_cast<std::size_t>(ind[static_cast<std::size_t>(i)] - 1);
        h2[static_cast<std::size_t>(i)] = hkl[j];
        m2[static_cast<std::size_t>(i)] = mult[j];
        s2[static_cast<std::size_t>(i)] = s[j];
    }
    hkl.swap(h2);
    mult.swap(m2);
    s.swap(s2);
    return n;
}

template <class Store>
void sxtal_walk(const Cell_Type &Cell, const Space_Group_Type &SpG, float Stlmin, float Stlmax,
                std::optional<std::array<int, 3>> Ord, std::optional<Index_Limits> Hlim,
                Store &&store) {
    Vec3i lo{}, hi{};
    if (Hlim) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = (*Hlim)[static_cast<std::size_t>(i)][0];
            hi[i] = (*Hlim)[static_cast<std::size_t>(i)][1];
        }
    } else {
        hi = index_maxima(Cell, Stlmax);
        lo = Vec3i{-hi[0], -hi[1], -hi[2]};
    }
    std::array<int, 3> ord = Ord.value_or(std::array<int, 3>{3, 2, 1});
    for (int &o : ord)
        o = std::clamp(o, 1, 3) - 1;
    const int io = ord[2], im = ord[1], ii = ord[0];
    const detail::Absence_Table absences(SpG);
    const double slack = sum_slack(Cell.GR, lo, hi);
    Vec3i t{};
    for (t[io] = lo[io]; t[io] <= hi[io]; ++t[io])
        for (t[im] = lo[im]; t[im] <= hi[im]; ++t[im]) {
            const Row row = sphere_row(Cell.GR, t, ii, Stlmax, slack, lo[ii], hi[ii]);
            for (t[ii] = row.lo; t[ii] <= row.hi; ++t[ii]) {
                if (t[0] == 0 && t[1] == 0 && t[2] == 0)
                    continue;
                const float s = hs_i(t, Cell);
                if (s > Stlmax || s < Stlmin)
                    continue;
                if (absences.absent(t))
                    continue;
                if (!store(t, s))
                    return;
            }
        }
}

// The walkers' callback that fills a caller's array of Hkl_Reflection_Type, stopping with
// the overflow error when it is full.
auto fill_hkl_array(std::span<Hkl_Reflection_Type> Reflex, int &Num_Ref,
                    const Space_Group_Type &SpG, bool Friedel) {
    const int cap = static_cast<int>(Reflex.size());
    return [Reflex, &Num_Ref, &SpG, Friedel, cap](const Vec3i &t, float s) {
        if (Num_Ref + 1 > cap) {
            overflow(cap);
            return false;
        }
        Hkl_Reflection_Type &r = Reflex[static_cast<std::size_t>(Num_Ref++)];
        r.H = t;
        r.Mult = hkl_multi(t, SpG, Friedel);
        r.S = s;
        return true;
    };
}

} // namespace

void hkl_gen(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel, float Value1,
             float Value2, int &Num_Ref, std::span<Hkl_Reflection_Type> Reflex) {
    std::fill(Reflex.begin(), Reflex.end(), Hkl_Reflection_Type{});
    const float smin = std::min(Value1, Value2);
    const float smax = std::max(Value1, Value2);
    Num_Ref = 0;
    unique_walk(Cell, SpG, Friedel, smin, smax, false,
                fill_hkl_array(Reflex, Num_Ref, SpG, Friedel));
}

void hkl_gen_sxtal_reflection(const Cell_Type &Cell, const Space_Group_Type &SpG, float Stlmin,
                              float Stlmax, int &Num_Ref, std::span<Hkl_Reflection_Type> Reflex,
                              std::optional<std::array<int, 3>> Ord,
                              std::optional<Index_Limits> Hlim) {
    std::fill(Reflex.begin(), Reflex.end(), Hkl_Reflection_Type{});
    Num_Ref = 0;
    sxtal_walk(Cell, SpG, Stlmin, Stlmax, Ord, Hlim, fill_hkl_array(Reflex, Num_Ref, SpG, false));
}

void hkl_gen_sxtal_list(const Cell_Type &Cell, const Space_Group_Type &SpG, float Stlmin,
                        float Stlmax, int &Num_Ref, Reflection_List_Type &Reflex,
                        std::optional<std::array<int, 3>> Ord, std::optional<Index_Limits> Hlim) {
    init_reflist(Reflex);
    const Vec3i m = index_maxima(Cell, Stlmax);
    const long long box = (2LL * m[0] + 1) * (2LL * m[1] + 1) * (2LL * m[2] + 1);
    const int cap = static_cast<int>(std::min<long long>(std::max(box, 0LL), INT32_MAX));
    std::vector<Reflection_Type> work;
    work.reserve(static_cast<std::size_t>(std::min(cap, 1 << 20)));
    sxtal_walk(Cell, SpG, Stlmin, Stlmax, Ord, Hlim, [&](const Vec3i &t, float s) {
        if (static_cast<int>(work.size()) >= cap) {
            overflow(cap);
            return false;
        }
        Reflection_Type r;
        r.H = t;
        r.Mult = hkl_multi(t, SpG, false);
        r.S = s;
        work.push_back(r);
        return true;
    });
    Num_Ref = static_cast<int>(work.size());
    Reflex.NRef = Num_Ref;
    Reflex.Ref = std::move(work);
}

void hkl_uni_reflect(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel, float Value1,
                     float Value2, std::string_view Code, int &Num_Ref,
                     std::span<Hkl_Reflection_Type> Reflex, std::optional<bool> No_Order) {
    std::fill(Reflex.begin(), Reflex.end(), Hkl_Reflection_Type{});
    std::vector<Vec3i> hkl;
    std::vector<int> mult;
    std::vector<float> s;
    Num_Ref = uni_generate(Cell, SpG, Friedel, Value1, Value2, Code,
                           static_cast<int>(Reflex.size()), No_Order, hkl, mult, s);
    for (int i = 0; i < Num_Ref; ++i) {
        Hkl_Reflection_Type &r = Reflex[static_cast<std::size_t>(i)];
        r.H = hkl[static_cast<std::size_t>(i)];
        r.Mult = mult[static_cast<std::size_t>(i)];
        r.S = s[static_cast<std::size_t>(i)];
    }
}

void hkl_uni_reflection(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel,
                        float Value1, float Value2, std::string_view Code, int &Num_Ref,
                        std::span<Reflection_Type> Reflex, std::optional<bool> No_Order) {
    std::vector<Vec3i> hkl;
    std::vector<int> mult;
    std::vector<float> s;
    Num_Ref = uni_generate(Cell, SpG, Friedel, Value1, Value2, Code,
                           static_cast<int>(Reflex.size()), No_Order, hkl, mult, s);
    for (int i = 0; i < Num_Ref; ++i) {
        Reflection_Type &r = Reflex[static_cast<std::size_t>(i)];
        r.H = hkl[static_cast<std::size_t>(i)];
        r.Mult = mult[static_cast<std::size_t>(i)];
        r.S = s[static_cast<std::size_t>(i)];
    }
}

void hkl_uni_refllist(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel,
                      float Value1, float Value2, std::string_view Code, int MaxRef,
                      Reflection_List_Type &Reflex, std::optional<bool> No_Order) {
    init_reflist(Reflex);
    std::vector<Vec3i> hkl;
    std::vector<int> mult;
    std::vector<float> s;
    const int n =
        uni_generate(Cell, SpG, Friedel, Value1, Value2, Code, MaxRef, No_Order, hkl, mult, s);
    init_reflist(Reflex, n);
    for (int i = 0; i < n; ++i) {
        Reflection_Type &r = Reflex.Ref[static_cast<std::size_t>(i)];
        r.H = hkl[static_cast<std::size_t>(i)];
        r.Mult = mult[static_cast<std::size_t>(i)];
        r.S = s[static_cast<std::size_t>(i)];
    }
}

} // namespace lkrn_reflections_utilities
