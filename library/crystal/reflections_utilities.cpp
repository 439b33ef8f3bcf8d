// Reflection-list records, the reflection error pair and the reciprocal asymmetric units of the
// crystal systems.
#include "library/crystal/reflections_utilities.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "library/crystal/reflections_utilities_detail.h"
#include "library/foundation/string_util.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_reflections_utilities {

namespace detail {

// Routes a message into the module-wide pair ERR_Refl and ERR_Refl_Mess, which init_err_refl
// resets; write_asu reports an unknown Laue class this way.
void set_error(std::string_view message) {
    lkrn_error::set_error_pair(ERR_Refl, ERR_Refl_Mess, message);
}

// Friedel representative of h with the components examined in the order o. An index whose
// opposite is no int (the least int, as a damaged file may give) has none: the zero that the
// asymmetric-unit routines give for "not in the unit".
Vec3i friedel(const Vec3i &h, int o1, int o2, int o3) {
    // f is the first non-zero component in the given order, or zero for the null triple, which is
    // then returned as it is. With the order 2, 0, 1 the triple (1, -2, -3) has f = -3 and becomes
    // (-1, 2, 3).
    const int f = h[o1] != 0 ? h[o1] : (h[o2] != 0 ? h[o2] : h[o3]);
    if (f >= 0)
        return h;
    // The flip negates all three components and negating INT_MIN overflows, so testing f alone
    // would not be enough.
    if (h[0] == INT_MIN || h[1] == INT_MIN || h[2] == INT_MIN)
        return Vec3i{};
    return Vec3i{-h[0], -h[1], -h[2]};
}

// Skips leading blanks and one minus sign, so "-b1" and "b1" both give 'b'. A blank text or a lone
// "-" gives a blank. The case of the letter is kept.
char monoclinic_letter(std::string_view setting) {
    const auto p = setting.find_first_not_of(' ');
    if (p == std::string_view::npos)
        return ' ';
    const char c0 = setting[p];
    const char c1 = p + 1 < setting.size() ? setting[p + 1] : ' ';
    return c0 == '-' ? c1 : c0;
}

} // namespace detail

void init_err_refl() {
    ERR_Refl = false;
    ERR_Refl_Mess.clear();
}

// ------------------------------------------------------------ records, lists

void init_reflist(Reflection_List_Type &Reflex, std::optional<int> N) {
    Reflex.Ref.clear();
    Reflex.Ref.shrink_to_fit();
    if (!N) {
        Reflex.NRef = 0;
        return;
    }
    // A zero or negative N is stored as it is beside an empty Ref, so a reader of the list must
    // not index by NRef alone.
    Reflex.NRef = *N;
    if (*N <= 0)
        return;
    Reflex.Ref.assign(static_cast<std::size_t>(*N), Reflection_Type{});
}

void write_reflist_info(const Reflection_List_Type &Rfl, std::optional<int> lun,
                        std::optional<std::string_view> mode) {
    using lkrn_runtime::write_unit;
    const int u = lun.value_or(6);
    if (mode) {
        write_unit(u, "(a)", {""});
        write_unit(u, "(a)", {""});
        const std::string_view m = mode->substr(0, 3);
        if (m == "NUC" || m == "nuc") {
            write_unit(u, "(a)", {"    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"});
            write_unit(u, "(a)", {"    ==================================================="});
        } else {
            write_unit(u, "(a)", {"    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)"});
            write_unit(u, "(a)", {"    ================================================="});
        }
    } else {
        write_unit(u, "(a)", {"    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)"});
        write_unit(u, "(a)", {"    ================================================="});
    }
    write_unit(u, "(a)", {""});
    write_unit(u, "(a)",
               {"   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta"});
    write_unit(u, "(a)", {""});
    // NRef is kept apart from the vector and may differ from its size; the smaller of the two
    // bounds the table. The total printed below is NRef itself, and the extremes are taken over
    // the whole of Ref.
    const int n = std::min<int>(Rfl.NRef, static_cast<int>(Rfl.Ref.size()));
    for (int i = 0; i < n; ++i) {
        const Reflection_Type &r = Rfl.Ref[static_cast<std::size_t>(i)];
        write_unit(u, "(3i4,i5,5f12.5)",
                   {r.H[0], r.H[1], r.H[2], r.Mult, r.S, r.Fo, r.SFo, r.Fc, r.Fo - r.Fc});
    }
    write_unit(u, "(a)", {" "});
    write_unit(u, "(a)", {" "});
    write_unit(u, "(a,i6)", {" => Number of Reflections: ", Rfl.NRef});
    Vec3i hmax{INT_MIN, INT_MIN, INT_MIN};
    Vec3i hmin{INT_MAX, INT_MAX, INT_MAX};
    for (const Reflection_Type &r : Rfl.Ref)
        for (int j = 0; j < 3; ++j) {
            hmax[j] = std::max(hmax[j], r.H[j]);
            hmin[j] = std::min(hmin[j], r.H[j]);
        }
    write_unit(u, "(a,i4,3x,a,i4,3x,a,i4)",
               {" => H_max: ", hmax[0], " K_max: ", hmax[1], " L_max: ", hmax[2]});
    write_unit(u, "(a,i4,3x,a,i4,3x,a,i4)",
               {" => H_min: ", hmin[0], " K_min: ", hmin[1], " L_min: ", hmin[2]});
    write_unit(u, "(a)", {" "});
}

// ------------------------------------------------ reciprocal asymmetric units

Vec3i asu_hkl_triclinic(const Vec3i &h) {
    return detail::friedel(h, 2, 0, 1);
}

namespace {

// The symbol moved left past its blanks, lower-cased and blank-filled to n
// characters, in a fixed buffer: the generators call these tests per triple.
struct Key {
    // Room for six characters, so len must not exceed 6; the longest key made here takes 5.
    std::array<char, 6> c{};
    std::size_t n = 0;
    Key(std::string_view text, std::size_t len) : n(len) {
        c.fill(' ');
        const auto p = text.find_first_not_of(' ');
        if (p == std::string_view::npos)
            return;
        for (std::size_t i = 0; i < len && p + i < text.size(); ++i) {
            const char ch = text[p + i];
            c[i] = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        }
    }
    // A shorter t counts as blank-filled, so "4/m" does not match a key holding "4/mmm": the
    // fourth characters are a blank and 'm'.
    bool operator==(std::string_view t) const {
        for (std::size_t i = 0; i < n; ++i)
            if (c[i] != (i < t.size() ? t[i] : ' '))
                return false;
        return true;
    }
};

// m4 stands for 4/m, m3 for -3, m31m for -31m, c3 for m-3 and so on, as the callers of by_class
// map them. The value none accepts no triple, which is how an unknown label ends in (0, 0, 0).
enum class Laue { none, m4, m4mm, m3, m3m, m31m, m6, m6mm, c3, c3m };

// The Friedel step makes the first non-zero index positive, so H is never negative in the tests
// below. They then accept or reject that one triple; no rotation is tried here, which is the work
// of get_hequiv_asu.
Vec3i by_class(const Vec3i &h, Laue cls) {
    const Vec3i r = detail::friedel(h, 0, 1, 2);
    const int H = r[0], K = r[1], L = r[2];
    bool ok = false;
    switch (cls) {
    case Laue::m4:
    case Laue::m6:
        // The borders are split so that a fourfold pair is not taken twice: (0, 1, 0) passes while
        // (1, 0, 0), with K = 0 and H > 0, does not.
        ok = L >= 0 && ((H > 0 && K > 0) || (H == 0 && K >= 0));
        break;
    case Laue::m4mm:
    case Laue::m6mm:
        ok = H >= K && K >= 0 && L >= 0;
        break;
    case Laue::m3:
        // The plane L = 0 has its own rule: (1, 0, 0) passes and stands for (0, 1, 0), which fails
        // all three alternatives.
        ok = (H == 0 && K == 0 && L > 0) || (H + K > 0 && L > 0) || (H > 0 && K >= 0 && L == 0);
        break;
    case Laue::m3m:
        // The first alternative sets no bound on L, so (2, 1, -3) passes; the second takes in K >
        // H, but for positive L, as in (1, 2, 3).
        ok = (H >= K && K >= 0) || (K > 0 && L > 0);
        break;
    case Laue::m31m:
        ok = (H >= K && K > 0) || (K == 0 && L >= 0);
        break;
    case Laue::c3:
        // The class m-3 does not exchange two indices, so (3, 2, 1) and (2, 3, 1) both pass; on
        // the border K = L, (3, 1, 1) passes and (1, 3, 1) does not.
        ok = L >= 0 && ((H >= L && K == L) || (H > L && K > L));
        break;
    case Laue::c3m:
        ok = H >= K && K >= L && L >= 0;
        break;
    case Laue::none:
        break;
    }
    return ok ? r : Vec3i{};
}

// The Friedel order differs with the unique axis so that the flip agrees with the half-space
// tested. For 'b', (1, -2, -3) becomes (-1, 2, 3) and passes, while (1, 2, -3) becomes (-1, -2, 3)
// and fails on k. A letter other than a, b or c gives zero.
Vec3i monoclinic(const Vec3i &h, char a) {
    const Vec3i zero{};
    switch (a) {
    case 'b': {
        const Vec3i r = detail::friedel(h, 2, 1, 0);
        return r[1] >= 0 && (r[2] > 0 || (r[2] == 0 && r[0] >= 0)) ? r : zero;
    }
    case 'c': {
        const Vec3i r = detail::friedel(h, 2, 1, 0);
        return r[2] >= 0 && (r[1] > 0 || (r[1] == 0 && r[0] >= 0)) ? r : zero;
    }
    case 'a': {
        const Vec3i r = detail::friedel(h, 0, 2, 1);
        return r[0] >= 0 && (r[2] > 0 || (r[2] == 0 && r[1] >= 0)) ? r : zero;
    }
    default:
        return zero;
    }
}

} // namespace

Vec3i asu_hkl_monoclinic(const Vec3i &h, std::optional<std::string_view> axis) {
    char a = 'b';
    if (axis) {
        // Key skips blanks and lowers the case, so " B" means b; a blank axis keeps the default.
        const Key k(*axis, 1);
        if (k.c[0] != ' ')
            a = k.c[0];
    }
    return monoclinic(h, a);
}

Vec3i asu_hkl_orthorhombic(const Vec3i &h) {
    // Only the whole triple can change sign: (-1, -1, -1) gives (1, 1, 1), but (1, -1, 1) is
    // outside the unit.
    const Vec3i r = detail::friedel(h, 0, 1, 2);
    return r[0] >= 0 && r[1] >= 0 && r[2] >= 0 ? r : Vec3i{};
}

Vec3i asu_hkl_tetragonal(const Vec3i &h, std::string_view laue) {
    const Key k(laue, 5);
    return by_class(h, k == "4/m" ? Laue::m4 : k == "4/mmm" ? Laue::m4mm : Laue::none);
}

Vec3i asu_hkl_trigonal(const Vec3i &h, std::string_view laue) {
    const Key k(laue, 4);
    return by_class(h, k == "-3"     ? Laue::m3
                       : k == "-3m"  ? Laue::m3m
                       : k == "-31m" ? Laue::m31m
                                     : Laue::none);
}

Vec3i asu_hkl_hexagonal(const Vec3i &h, std::string_view laue) {
    const Key k(laue, 5);
    return by_class(h, k == "6/m" ? Laue::m6 : k == "6/mmm" ? Laue::m6mm : Laue::none);
}

Vec3i asu_hkl_cubic(const Vec3i &h, std::string_view laue) {
    const Key k(laue, 4);
    return by_class(h, k == "m-3" ? Laue::c3 : k == "m-3m" ? Laue::c3m : Laue::none);
}

namespace detail {

bool is_in(int n, std::initializer_list<int> list) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

bool trigonal_31m(int n) {
    return is_in(n, {149, 151, 153, 157, 159, 162, 163});
}

// The letter 'P' with the number of a rhombohedral group marks the primitive cell; with another
// letter the group goes through the ordinary trigonal ranges.
bool rhombohedral_axes(const Space_Group_Type &SpG) {
    return SpG.Lattice_Letter == 'P' && is_in(SpG.Number, {146, 148, 155, 160, 161, 166, 167});
}

// The trigonal tests are written for hexagonal axes: a group on rhombohedral
// axes is tested on the obverse hexagonal indices of h, and in the -3m class
// only inside their octant, where each set has exactly one accepted member.
Vec3i asu_rhombohedral(const Vec3i &h, int n) {
    // For h = (1, 0, 0) this gives H = (1, 0, 1). The result satisfies -H+K+L = 3n by
    // construction, as the sum is 3 * h[1].
    const Vec3i H{h[0] - h[1], h[1] - h[2], h[0] + h[1] + h[2]};
    const bool laue_3 = n == 146 || n == 148;
    const Vec3i r = asu_hkl_trigonal(H, laue_3 ? "-3" : "-3m");
    if (r == Vec3i{})
        return r;
    // The -3m test by itself lets a negative L through, so the octant has to be checked here.
    if (!laue_3 && (r[0] < 0 || r[1] < 0 || r[2] < 0))
        return Vec3i{};
    // r is either H or its opposite, so the comparison tells which sign was taken and h needs no
    // transformation back: (-1, 0, 0) gives (1, 0, 0).
    return r == H ? h : Vec3i{-h[0], -h[1], -h[2]};
}

} // namespace detail

// A number from 1 to 230 decides by ascending ranges, each relying on the returns before it.
// Otherwise the Laue label decides, compared exactly as stored, and an unmatched label gives (0,
// 0, 0).
Vec3i asu_hkl(const Vec3i &h, const Space_Group_Type &SpG) {
    const int n = SpG.Number;
    if (n >= 1 && n <= 230) {
        // Must come before the ranges, where these numbers would be tested as hexagonal indices.
        if (detail::rhombohedral_axes(SpG))
            return detail::asu_rhombohedral(h, n);
        if (n <= 2)
            return asu_hkl_triclinic(h);
        if (n <= 15) {
            const char a = detail::monoclinic_letter(SpG.Setting_Choice);
            return monoclinic(h, a == 'a' || a == 'b' || a == 'c' ? a : 'b');
        }
        if (n <= 74)
            return asu_hkl_orthorhombic(h);
        if (n <= 88)
            return by_class(h, Laue::m4);
        if (n <= 142)
            return by_class(h, Laue::m4mm);
        if (n <= 148)
            return by_class(h, Laue::m3);
        if (n <= 167)
            return by_class(h, detail::trigonal_31m(n) ? Laue::m31m : Laue::m3m);
        if (n <= 176)
            return by_class(h, Laue::m6);
        if (n <= 194)
            return by_class(h, Laue::m6mm);
        if (n <= 206)
            return by_class(h, Laue::c3);
        return by_class(h, Laue::c3m);
    }
    const std::string &L = SpG.Laue_Class;
    if (L == "-1")
        return asu_hkl_triclinic(h);
    if (L == "2/m")
        return asu_hkl_monoclinic(h, "b");
    if (L == "mmm")
        return asu_hkl_orthorhombic(h);
    if (L == "4/m" || L == "4/mmm")
        return asu_hkl_tetragonal(h, L);
    if (L == "-3" || L == "-3m")
        return asu_hkl_trigonal(h, L);
    if (L == "6/m" || L == "6/mmm")
        return asu_hkl_hexagonal(h, L);
    if (L == "m-3" || L == "m-3m")
        return asu_hkl_cubic(h, L);
    return Vec3i{};
}

// Tries h.R for the reduced operators in turn and returns the first result inside the unit,
// possibly with its sign reversed. As zero means "outside", a search without success returns the
// last product tried, or h itself when there is no operator.
Vec3i get_hequiv_asu(const Vec3i &h, const Space_Group_Type &SpG) {
    Vec3i k = h;
    const int n = std::min<int>(SpG.Num_Reduced_Ops, static_cast<int>(SpG.SymOp.size()));
    for (int j = 0; j < n; ++j) {
        k = hr_i(h, SpG.SymOp[static_cast<std::size_t>(j)].Rot);
        const Vec3i a = asu_hkl(k, SpG);
        if (a != Vec3i{})
            return a;
    }
    return k;
}

} // namespace lkrn_reflections_utilities
