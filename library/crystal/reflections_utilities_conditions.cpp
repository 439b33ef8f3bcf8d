// Reflection conditions of a space group: integral, glide and screw conditions and their listing.
#include "library/crystal/reflections_utilities.h"

#include <algorithm>
#include <functional>

#include "library/crystal/reflections_utilities_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_reflections_utilities {

namespace {

// One row a line, numbered as printed.
constexpr std::array<std::string_view, 58> Condition_Texts = {
    "(h k l)    h+k=2n : xy0 centred face (C)",                                         // 1
    "(h k l)    k+l=2n : 0yz centred face (A)",                                         // 2
    "(h k l)    h+l=2n : x0z centred face (B)",                                         // 3
    "(h k l)  h+k+l=2n : body centred (I)",                                             // 4
    "(h k l)  h,k,l same parity: all-face centred (F)",                                 // 5
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",                                   // 6
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",                // 7
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",                // 8
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",         // 9
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",        // 10
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",                // 11
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",                // 12
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",         // 13
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",        // 14
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",                // 15
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",                // 16
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",         // 17
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",        // 18
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",              // 19
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",              // 20
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",              // 21
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",              // 22
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",              // 23
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",              // 24
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",             // 25
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",             // 26
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",             // 27
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",             // 28
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)", // 29
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",             // 30
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)", // 31
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",             // 32
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)", // 33
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",             // 34
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)", // 35
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",             // 36
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)", // 37
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",             // 38
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)", // 39
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",               // 40
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",               // 41
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",               // 42
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",               // 43
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",               // 44
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",               // 45
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",               // 46
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",               // 47
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",               // 48
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",               // 49
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",               // 50
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",               // 51
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",          // 52
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",          // 53
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",          // 54
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",          // 55
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",          // 56
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",          // 57
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",          // 58
};

// Where the lines of a listing go: a unit, a list of lines, or nowhere.
struct Line_Sink {
    // Used when lines is null; with both unset, put drops the text.
    std::optional<int> unit;
    // Not owned: the vector must outlive the sink. It takes precedence over unit.
    std::vector<std::string> *lines = nullptr;
    void put(const std::string &s) const {
        if (lines)
            lines->push_back(s);
        else if (unit)
            lkrn_runtime::write_unit(*unit, "(a)", {s});
    }
    // Lets the sections skip the formatting of lines that put would drop; the conditions are still
    // tested.
    bool active() const { return lines != nullptr || unit.has_value(); }
};

// Compared with zero and not with 1, because the remainder of a negative odd number is -1 in C++.
// The two tests below rely on the same form.
bool odd(int x) {
    return x % 2 != 0;
}
bool not4n(int x) {
    return x % 4 != 0;
}
bool not3n(int x) {
    return x % 3 != 0;
}

// True when every triple of the set that violates the condition is absent.
bool holds(const Space_Group_Type &SpG, const std::function<Vec3i(int, int)> &triple,
           const std::function<bool(const Vec3i &)> &violates, bool two_free) {
    // With one free index b stays at 0 and 13 triples are tried; with two there are 169. The test
    // is a finite sample from -6 to 6, not a proof for every index.
    const int lo2 = two_free ? -6 : 0, hi2 = two_free ? 6 : 0;
    for (int a = -6; a <= 6; ++a)
        for (int b = lo2; b <= hi2; ++b) {
            const Vec3i t = triple(a, b);
            // One violating reflection that is present disproves the condition. Triples that
            // satisfy it say nothing and are passed over, among them (0, 0, 0), for which the sums
            // used here are zero.
            if (violates(t) && !hkl_absenti(t, SpG))
                return false;
        }
    return true;
}

// A prefix test, so text after the name does not matter, and a string shorter than p gives false.
bool starts(const std::string &s, std::string_view p) {
    return s.compare(0, p.size(), p) == 0;
}

// Each flag says whether the group belongs to the systems a condition applies to. The letters are
// the initials tested in gates: M monoclinic, T tetragonal, O orthorhombic, C cubic.
struct Gates {
    bool MTOC, OC, TC, MOC, C, hex, six_m;
};

Gates gates(const Space_Group_Type &SpG) {
    const std::string &cs = SpG.Crystal_System;
    const bool mono = starts(cs, "Monoclinic"), tetra = starts(cs, "Tetragonal");
    const bool ortho = starts(cs, "Orthorhombic"), cubic = starts(cs, "Cubic");
    // The values are matched to the fields by position and are all bool, so a changed order in the
    // struct would compile and silently exchange gates. Bravais_Symbol is checked for being empty
    // before its first character is read; "6/m" as a prefix also takes in 6/mmm.
    return Gates{mono || tetra || ortho || cubic,
                 ortho || cubic,
                 tetra || cubic,
                 mono || ortho || cubic,
                 cubic,
                 !SpG.Bravais_Symbol.empty() && SpG.Bravais_Symbol[0] == 'h',
                 starts(SpG.Laue_Class, "6/m")};
}

// List-form lines: one blank ahead of each text, so a blank text gives two.
void heading(const Line_Sink &out, std::string_view title, int rule) {
    // rule is the length of the underline, passed by the caller and not measured from the title,
    // so a changed title needs its number adapted too.
    out.put("  ");
    out.put(" " + std::string(title));
    out.put(" " + std::string(static_cast<std::size_t>(rule), '-'));
    out.put("  ");
}

// number runs from 1 to 58 as printed, hence the step down by one for the array. Ref_Cond_Texts
// must have been filled by init_ref_cond before the text is read.
void condition_line(const Line_Sink &out, int number) {
    out.put(lkrn_runtime::write_fmt(
        "(a,i2,a,a)",
        {"     #", number, ": ", Ref_Cond_Texts[static_cast<std::size_t>(number - 1)]}));
}

// One row of the table in glides: the printed number, the gate, the set of reflections and the
// test that a triple breaks the condition.
struct Condition {
    int number;
    bool gate;
    // Maps the two free integers to a reflection of the set, such as (a, a, b) for hhl.
    std::function<Vec3i(int, int)> triple;
    // True for a triple that the condition forbids, so the group must make it absent for the
    // condition to hold.
    std::function<bool(const Vec3i &)> violates;
};

// Prints the heading, then a line for each condition that holds in the order of conds, and the
// closing text when none does. Without an active sink the tests still run but leave no result.
void run_section(const Space_Group_Type &SpG, const Line_Sink &out, std::string_view title,
                 int rule, std::string_view closing, const std::vector<Condition> &conds,
                 bool two_free) {
    if (out.active())
        heading(out, title, rule);
    bool any = false;
    for (const Condition &c : conds) {
        // The gate comes first, which saves up to 169 absence tests for a condition foreign to the
        // crystal system.
        if (!c.gate || !holds(SpG, c.triple, c.violates, two_free))
            continue;
        any = true;
        if (out.active())
            condition_line(out, c.number);
    }
    if (!any && out.active())
        out.put(" " + std::string(closing));
}

// Tests conditions 1 to 6 for every group, with no gate, on the cube of 2197 triples from -6 to 6.
// They are independent of each other: a face-centred group lists 1, 2 and 3 as well as 5.
void integral(const Space_Group_Type &SpG, const Line_Sink &out) {
    if (out.active())
        heading(out, " >>> Integral reflections conditions for centred lattices:", 58);
    bool any = false;
    for (int no = 1; no <= 6; ++no) {
        bool ok = true;
        // ok stands in all three loop conditions, so the first present violation ends the whole
        // scan for this condition.
        for (int h = -6; h <= 6 && ok; ++h)
            for (int k = -6; k <= 6 && ok; ++k)
                for (int l = -6; l <= 6 && ok; ++l) {
                    bool v = false;
                    switch (no) {
                    case 1:
                        v = odd(h + k);
                        break;
                    case 2:
                        v = odd(k + l);
                        break;
                    case 3:
                        v = odd(h + l);
                        break;
                    case 4:
                        v = odd(h + k + l);
                        break;
                    case 5: {
                        // e counts the even indices; 0 or 3 means equal parity. (1, 1, 1) has e =
                        // 0 and agrees with the condition, (1, 1, 0) has e = 1 and violates it.
                        const int e = !odd(h) + !odd(k) + !odd(l);
                        v = e != 0 && e != 3;
                        break;
                    }
                    default:
                        // Condition 6: (1, 0, 1) gives 0 and agrees, (1, 0, 0) gives -1 and
                        // violates it.
                        v = not3n(-h + k + l);
                        break;
                    }
                    if (v && !hkl_absenti(Vec3i{h, k, l}, SpG))
                        ok = false;
                }
        if (!ok)
            continue;
        any = true;
        if (out.active())
            condition_line(out, no);
    }
    if (!any && out.active())
        out.put(" " + std::string("     =====>>> no general reflection condition"));
}

// Builds the table of conditions 7 to 39 from small parts, a function giving the reflection set
// and a function giving the violation, and leaves the scan and the printing to run_section.
void glides(const Space_Group_Type &SpG, const Line_Sink &out) {
    const Gates g = gates(SpG);
    using T = std::function<Vec3i(int, int)>;
    using V = std::function<bool(const Vec3i &)>;
    // In these generators a and b are the free indices, and each repeated or negated index is tied
    // to one of them.
    const T zkl = [](int a, int b) { return Vec3i{0, a, b}; };
    const T h0l = [](int a, int b) { return Vec3i{a, 0, b}; };
    const T hk0 = [](int a, int b) { return Vec3i{a, b, 0}; };
    // Serves (h -h l) in rows 30 and 31 and the four-index (h -h 0 l) in row 19. The hexagonal
    // texts carry a third index equal to -(h+k), which the triples leave out.
    const T hml = [](int a, int b) { return Vec3i{a, -a, b}; };
    const T mh0l = [](int a, int b) { return Vec3i{-a, 0, b}; };
    const T hhl = [](int a, int b) { return Vec3i{a, a, b}; };
    // (-2h h h l) without its third index. For a = 1, b = 2 the triple is (-2, 1, 2), and the
    // index left out is -(-2+1) = 1.
    const T m2hhl = [](int a, int b) { return Vec3i{-2 * a, a, b}; };
    const T hm2hl = [](int a, int b) { return Vec3i{a, -2 * a, b}; };
    const T hkk = [](int a, int b) { return Vec3i{a, b, b}; };
    const T hkh = [](int a, int b) { return Vec3i{a, b, a}; };
    const T hkmk = [](int a, int b) { return Vec3i{a, b, -b}; };
    const T mhkh = [](int a, int b) { return Vec3i{-a, b, a}; };
    // The tests read positions of the finished triple, not a and b, so each must be paired with a
    // set whose index stands in that place.
    const V oh = [](const Vec3i &t) { return odd(t[0]); };
    const V ok = [](const Vec3i &t) { return odd(t[1]); };
    const V ol = [](const Vec3i &t) { return odd(t[2]); };
    const V okl = [](const Vec3i &t) { return odd(t[1] + t[2]); };
    const V ohl = [](const Vec3i &t) { return odd(t[0] + t[2]); };
    const V ohk = [](const Vec3i &t) { return odd(t[0] + t[1]); };
    const V dkl = [](const Vec3i &t) { return not4n(t[1] + t[2]); };
    const V dhl = [](const Vec3i &t) { return not4n(t[0] + t[2]); };
    const V dhk = [](const Vec3i &t) { return not4n(t[0] + t[1]); };
    // For (1, 1, 2) the sum is 4, which agrees with 2h+l=4n; for (1, 1, 1) it is 3, a violation.
    // It fits hhl and hml alike, as both hold h in the first place.
    const V d2hl = [](const Vec3i &t) { return not4n(2 * t[0] + t[2]); };
    const V dh2k = [](const Vec3i &t) { return not4n(t[0] + 2 * t[1]); };
    // Takes h from the third place, where both hkh and mhkh hold +a: (-1, 2, 1) gives 2 * 1 + 2 =
    // 4.
    const V d2hk = [](const Vec3i &t) { return not4n(2 * t[2] + t[1]); };
    // The rows stand in ascending number, which is the order of the listing. Rows 25 to 27 carry
    // no gate and are tested for every group. Row 28 shares its set and test with row 25, so a
    // tetragonal or cubic group that meets one prints both.
    const std::vector<Condition> conds = {
        {7, g.MTOC, zkl, ok},   {8, g.MTOC, zkl, ol},   {9, g.MTOC, zkl, okl},
        {10, g.OC, zkl, dkl},   {11, g.MTOC, h0l, oh},  {12, g.MTOC, h0l, ol},
        {13, g.MTOC, h0l, ohl}, {14, g.OC, h0l, dhl},   {15, g.MTOC, hk0, oh},
        {16, g.MTOC, hk0, ok},  {17, g.MTOC, hk0, ohk}, {18, g.OC, hk0, dhk},
        {19, g.hex, hml, ol},   {20, g.hex, zkl, ol},   {21, g.hex, mh0l, ol},
        {22, g.hex, hhl, ol},   {23, g.hex, m2hhl, ol}, {24, g.hex, hm2hl, ol},
        {25, true, hhl, ol},    {26, true, hkk, oh},    {27, true, hkh, ok},
        {28, g.TC, hhl, ol},    {29, g.TC, hhl, d2hl},  {30, g.TC, hml, ol},
        {31, g.TC, hml, d2hl},  {32, g.C, hkk, oh},     {33, g.C, hkk, dh2k},
        {34, g.C, hkmk, oh},    {35, g.C, hkmk, dh2k},  {36, g.C, hkh, ok},
        {37, g.C, hkh, d2hk},   {38, g.C, mhkh, ok},    {39, g.C, mhkh, d2hk},
    };
    run_section(SpG, out, " >>> Zonal reflections conditions for glide planes:", 51,
                "     =====>>> no zonal reflection condition", conds, true);
}

// Tests the three axial rows h00, 0k0 and 00l. One extinction rule may fit several screw axes, so
// a successful test can print more than one condition.
void screws(const Space_Group_Type &SpG, const Line_Sink &out) {
    const Gates g = gates(SpG);
    if (out.active())
        heading(out, " >>> Serial reflections conditions for screw axes:", 51);
    bool any = false;
    // Walks one axis from -6 to 6 with the other two indices at zero, and stops at the first
    // present reflection that violates the rule. The range reaches 6, so the rule 6n meets all its
    // remainders.
    auto row = [&](int axis, const std::function<bool(int)> &violates) {
        for (int a = -6; a <= 6; ++a) {
            Vec3i t{};
            t[axis] = a;
            if (violates(a) && !hkl_absenti(t, SpG))
                return false;
        }
        return true;
    };
    // Sets any even when nothing is printed, which keeps the closing line tied to the tests and
    // not to the sink.
    auto print = [&](std::initializer_list<int> numbers) {
        any = true;
        if (out.active())
            for (int n : numbers)
                condition_line(out, n);
    };
    if (g.MTOC && row(0, odd))
        print({40});
    if (g.C && row(0, odd))
        print({41});
    // Reflections along the axis cannot tell 41 from 43, so both are printed. Odd indices are also
    // not multiples of 4, so a group that passes here has passed the test for odd h above and
    // lists 40 and 41 too.
    if (g.C && row(0, not4n))
        print({42, 43});
    if (g.MTOC && row(1, odd))
        print({44});
    if (g.C && row(1, odd))
        print({45});
    if (g.C && row(1, not4n))
        print({46, 47});
    if (g.MOC && row(2, odd))
        print({48});
    if (g.TC && row(2, odd))
        print({49});
    if (g.TC && row(2, not4n))
        print({50, 51});
    if (g.hex && row(2, odd))
        print({52});
    // The rule 3n is shared by 31, 32, 62 and 64; the last two are added when the Laue class
    // begins with 6/m.
    if (g.hex && row(2, not3n)) {
        print({53, 54});
        if (g.six_m)
            print({55, 56});
    }
    // A group with l=6n also meets 2n and 3n, so its listing holds 52 to 56 ahead of these two.
    if (g.hex && g.six_m && row(2, [](int l) { return l % 6 != 0; }))
        print({57, 58});
    if (!any && out.active())
        out.put(" " + std::string("     =====>>> no serial reflection condition"));
}

// An absent unit gives an inactive sink and no output; there is no default to unit 6 as in
// write_asu.
Line_Sink unit_sink(std::optional<int> Iunit) {
    return Line_Sink{Iunit, nullptr};
}

// Fills the texts on the first search. The flag is set here and not in init_ref_cond, so after a
// direct call of that function the next search fills the table once more with the same texts.
void ensure_table() {
    if (!Ref_Cond_Ready) {
        init_ref_cond();
        Ref_Cond_Ready = true;
    }
}

} // namespace

void init_ref_cond() {
    for (std::size_t i = 0; i < Condition_Texts.size(); ++i) {
        Ref_Cond_Texts[i] = std::string(Condition_Texts[i]);
        // Brings each text to exactly 80 characters, padding with blanks.
        Ref_Cond_Texts[i].resize(80, ' ');
    }
}

// Unlike the searches below, this and the two functions after it do not fill the text table;
// init_ref_cond or a search has to come first.
void integral_conditions(const Space_Group_Type &SpG, std::optional<int> Iunit) {
    integral(SpG, unit_sink(Iunit));
}
void glide_planes_conditions(const Space_Group_Type &SpG, std::optional<int> Iunit) {
    glides(SpG, unit_sink(Iunit));
}
void screw_axis_conditions(const Space_Group_Type &SpG, std::optional<int> Iunit) {
    screws(SpG, unit_sink(Iunit));
}

void search_extinctions_iunit(const Space_Group_Type &SpG, std::optional<int> Iunit) {
    // Must precede the three sections, which read the texts while printing.
    ensure_table();
    integral_conditions(SpG, Iunit);
    glide_planes_conditions(SpG, Iunit);
    screw_axis_conditions(SpG, Iunit);
}

// Built in memory: no scratch file is written in the user's folder.
void search_extinctions_file(const Space_Group_Type &SpG, int &Nlines,
                             std::span<std::string> Filevar) {
    // The result and the whole of Filevar are reset first, so the entries from Nlines on are empty
    // and no line of an earlier call remains.
    Nlines = 0;
    for (std::string &s : Filevar)
        s.clear();
    ensure_table();
    std::vector<std::string> lines;
    // The sink points at the local vector, so the sections append to it in the same order as in
    // search_extinctions_iunit.
    const Line_Sink out{std::nullopt, &lines};
    integral(SpG, out);
    glides(SpG, out);
    screws(SpG, out);
    for (const std::string &l : lines) {
        // Lines beyond the capacity are dropped without an error, so Nlines equal to the size of
        // Filevar may mean a shortened listing.
        if (static_cast<std::size_t>(Nlines) >= Filevar.size())
            break;
        // Cut to 132 characters and freed of trailing blanks, which removes the padding of the
        // condition texts. The blank lines of a heading become empty strings but still count in
        // Nlines.
        std::string t = l.substr(0, 132);
        t.resize(lkrn_text::len_trim(t));
        Filevar[static_cast<std::size_t>(Nlines++)] = t;
    }
}

namespace {

// The position is the key: write_asu picks a text by row number, so a text inserted in the middle
// shifts the rows set there.
constexpr std::string_view asu_texts[] = {
    "hkl: l >=0    hk0: h >=0    0k0: k >=0",                // 0 triclinic
    "hkl: k >=0, l >=0   hk0: h >=0",                        // 1 monoclinic b
    "hkl: k >=0, l >=0   h0l: h >=0",                        // 2 monoclinic c
    "hkl: h >=0, l >=0   0kl: l >=0",                        // 3 monoclinic a
    "hkl: h >=0, k >=0, l >=0",                              // 4 mmm
    "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0", // 5 4/m
    "hkl: h >=0, k >=0, l >=0 and h >=k",                    // 6 4/mmm
    "hkl: h+k>0, l>0    hk0: h>0, k>=0",                     // 7 -3
    "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0",         // 8 -31m
    "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0",            // 9 -3m
    "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0",     // 10 6/m
    "hkl: h >=0, k >=0, l >=0 with h >=k",                   // 11 6/mmm
    "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k",     // 12 m-3
    "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l",        // 13 m-3m
};

} // namespace

// Chooses the text by group number when it is from 1 to 230, else by Laue class. The ranges repeat
// those of asu_hkl, so a change to one has to be made in the other.
void write_asu(const Space_Group_Type &SpG, std::optional<int> Iunit) {
    const int n = SpG.Number;
    int row = -1;
    bool empty_text = false;
    if (n >= 1 && n <= 230) {
        if (n <= 2)
            row = 0;
        else if (n <= 15) {
            const char c = detail::monoclinic_letter(SpG.Setting_Choice);
            // A setting letter other than a, b or c leaves row at -1; empty_text then lets the
            // listing go on with the Laue class and no text.
            row = c == 'b' ? 1 : c == 'c' ? 2 : c == 'a' ? 3 : -1;
            empty_text = row < 0;
        } else if (n <= 74)
            row = 4;
        else if (n <= 88)
            row = 5;
        else if (n <= 142)
            row = 6;
        else if (n <= 148)
            row = 7;
        else if (n <= 167)
            row = detail::trigonal_31m(n) ? 8 : 9;
        else if (n <= 176)
            row = 10;
        else if (n <= 194)
            row = 11;
        else if (n <= 206)
            row = 12;
        else
            row = 13;
    } else {
        static constexpr std::array<std::string_view, 12> laue = {
            "-1", "2/m", "mmm", "4/m", "4/mmm", "-3", "-3m", "-31m", "6/m", "6/mmm", "m-3", "m-3m"};
        // Parallel to laue. The entries 9 and 8 are not in ascending order because "-3m" comes
        // before "-31m" in the labels but after it in asu_texts.
        static constexpr std::array<int, 12> rows = {0, 1, 4, 5, 6, 7, 9, 8, 10, 11, 12, 13};
        for (std::size_t i = 0; i < laue.size(); ++i)
            if (SpG.Laue_Class == laue[i])
                row = rows[i];
        // Reached when the stored label equals none of the twelve, blanks included in the
        // comparison; the error pair is set and nothing is written.
        if (row < 0) {
            detail::set_error(" SpaceGroup Laue Wrong");
            return;
        }
    }
    std::string laue = SpG.Laue_Class;
    // A fixed width of five keeps the texts aligned: "-1" is printed as "[-1   ]".
    laue.resize(5, ' ');
    std::string line = " [" + laue + "]  ";
    // Also guards the index, since row is -1 when empty_text is set.
    if (!empty_text)
        line += asu_texts[row];
    line.resize(120, ' ');
    const int u = Iunit.value_or(6);
    lkrn_runtime::write_unit(u, "(a)", {" => Reciprocal Asymmetric Unit "});
    lkrn_runtime::write_unit(u, "(a)", {"   " + line});
}

} // namespace lkrn_reflections_utilities
