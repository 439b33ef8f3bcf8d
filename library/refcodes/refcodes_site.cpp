// Ties of coordinates and anisotropic terms demanded by the site symmetry.
#include "library/refcodes/refcodes.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_refcodes {

namespace {

namespace sym = lkrn_crystallographic_symmetry;
using lkrn_vec3::Vec3;

// The symmetry elements that leave a site in place. ops holds 1-based numbers into the group's
// operator list, and shifts holds the translation to add to the operator at the same index. Entry
// 0 is the identity, which the users of this type skip.
struct Stabiliser {
    int order = 1;
    std::vector<int> ops;
    std::vector<Vec3> shifts;
};

// The stabiliser given by the caller when complete, otherwise computed; at most 48 entries.
Stabiliser stabiliser_of(const Vec3 &x, const Space_Group_Type &SpG, std::optional<int> order,
                         std::span<const int> operators, std::span<const Vec3> translations,
                         bool need_shifts) {
    Stabiliser s;
    // A partial set from the caller is not mixed with computed values: without translations, when
    // these are needed, the supplied order and operators are ignored too.
    const bool given =
        order.has_value() && !operators.empty() && (!need_shifts || !translations.empty());
    if (given) {
        // The order is limited to 48 and then to the lengths of the spans, so the copies below
        // stay inside them.
        const int n = std::clamp(*order, 1, 48);
        s.order = std::min<int>(n, static_cast<int>(operators.size()));
        if (need_shifts)
            s.order = std::min<int>(s.order, static_cast<int>(translations.size()));
        s.ops.assign(operators.begin(), operators.begin() + s.order);
        s.shifts.assign(s.order, Vec3{0, 0, 0});
        if (need_shifts)
            std::copy(translations.begin(), translations.begin() + s.order, s.shifts.begin());
    } else {
        sym::get_stabilizer(x, SpG, s.order, s.ops, s.shifts);
        s.order = std::min(s.order, 48);
    }
    // Operator numbers outside the group's list are dropped rather than read.
    int kept = 1;
    // Entry 0 is kept unchecked as the identity. The others are packed in place, which works
    // because kept never runs ahead of j; ops and shifts move together so that they stay paired.
    for (int j = 1; j < s.order; ++j) {
        const int op = s.ops[static_cast<std::size_t>(j)];
        if (op >= 1 && op <= static_cast<int>(SpG.SymOp.size())) {
            s.ops[static_cast<std::size_t>(kept)] = op;
            s.shifts[static_cast<std::size_t>(kept)] = s.shifts[static_cast<std::size_t>(j)];
            ++kept;
        }
    }
    s.order = kept;
    return s;
}

// Gives the three-character form used in the comparisons below: "x" becomes "  x", "-x" becomes "
// -x" and "2x" becomes " 2x". The padding matters, since the strings are compared whole.
std::string right3(std::string_view piece) {
    return lkrn_text::fit_right(
        lkrn_text::trim(piece.substr(0, std::min<std::size_t>(3, piece.size()))), 3);
}

bool has(std::string_view s, std::string_view what) {
    return s.find(what) != std::string_view::npos;
}

// One location piece reduced to its variable part (sub-step 5); "" when it is fixed.
std::string reduce_piece(std::string piece) {
    // Constants are blanked but the digit 2 is spared, because it may be a factor as in 2x.
    // "x+1/2" therefore becomes an x, blanks and a 2.
    for (char &c : piece)
        if (c != ' ' && c != 'x' && c != 'y' && c != 'z' && c != '-' && c != '2')
            c = ' ';
    if (piece.find_first_of("xyz") == std::string::npos)
        return "";
    auto last_nb = [&]() { return piece.find_last_not_of(' '); };
    const auto two = piece.find('2');
    // A 2 at the very end is the denominator of a constant and is cut, so "x+1/2" ends as "x"; in
    // "2x" it is not last and stays.
    if (two != std::string::npos && two == last_nb())
        piece.resize(two);
    // A trailing minus is the sign of a constant term, wherever the first minus stands.
    const auto lnb = last_nb();
    // For example, "x-1/4" has become "x-" by now and ends as "x".
    if (lnb != std::string::npos && piece[lnb] == '-')
        piece.resize(lnb);
    return std::string(lkrn_text::trim(piece));
}

bool in(std::string_view s, std::initializer_list<std::string_view> set) {
    for (std::string_view t : set)
        if (s == t)
            return true;
    return false;
}

// Turns x, y, z into a, b, c once an element has been handled, so the next one can tell a settled
// coordinate from an untouched one. The string must not be empty.
void last_to_letter(std::string &s) {
    char &c = s.back();
    if (c == 'x')
        c = 'a';
    else if (c == 'y')
        c = 'b';
    else if (c == 'z')
        c = 'c';
}

} // namespace

// Derives which coordinates of x are free, fixed or tied, and rewrites codes and multipliers to
// match. Every non-identity element of the stabiliser is turned into its geometric symbol, and the
// location part of that symbol is merged into the three strings of cs. The ties are applied only
// after the last element. count is the running number of the last refinement code given out.
void Site_Position_Constraints(const Vec3 &x, const Space_Group_Type &SpG, int &count,
                               std::array<int, 3> &codes, Vec3 &multipliers,
                               std::optional<int> order, std::span<const int> operators,
                               std::span<const Vec3> translations, std::optional<int> unit) {
    using lkrn_runtime::write_unit;
    // Coordinates with a multiplier but no code get fresh numbers first, since the ties further
    // down copy codes[0] or codes[1] to the others.
    for (int i = 0; i < 3; ++i)
        if (codes[i] < 1 && std::fabs(multipliers[i]) > 0.001f)
            codes[i] = ++count;
    const Stabiliser st = stabiliser_of(x, SpG, order, operators, translations, true);
    // One string per coordinate, three characters wide: "  0" is fixed, "  a" free or tied to x, "
    // -a" minus x, " 2a" twice x, and likewise b for y and c for z. The letters x, y, z mean that
    // no element has been merged yet.
    std::array<std::string, 3> cs = {"  x", "  y", "  z"};
    if (unit)
        write_unit(*unit, "(/,a,3f10.5)", {" => Atom Position:", x[0], x[1], x[2]});
    // Only the identity leaves the site in place, so the three coordinates are independent.
    if (st.order < 2) {
        cs = {"  a", "  b", "  c"};
    } else {
        if (unit)
            write_unit(*unit, "(a)",
                       {" => List of symmetry element of the stabilizer without identity:"});
        for (int j = 2; j <= st.order; ++j) {
            const auto &op = SpG.SymOp[static_cast<std::size_t>(st.ops[j - 1] - 1)];
            // The shift brings the element to the one passing through this atom; without it the
            // symbol would describe a parallel element elsewhere.
            const Vec3 t = op.Tr + st.shifts[static_cast<std::size_t>(j - 1)];
            const std::string optext = lkrn_text::fit(sym::get_symsymbi(op.Rot, t), 40);
            const std::string symb = lkrn_text::fit(sym::symmetry_symbol_xyz(optext), 40);
            std::string stext = symb;
            std::string label = "  Ssymb:";
            const auto semi = symb.find(';');
            bool on_centre = false;
            // The part after the semicolon is the centre of a rotoinversion; the part before it is
            // the axis and is used only when the atom is not on that centre.
            if (semi != std::string::npos) {
                stext = lkrn_text::fit(symb.substr(0, semi), 40);
                lkrn_crystallographic_symmetry::Rot3 r{};
                Vec3 p{0, 0, 0};
                sym::read_xsym(symb.substr(semi + 1), 1, r, &p, false);
                // A rotoinversion of the stabiliser fixes its centre alone: the atom sits
                // there within what moving it by the site tolerance allows.
                float d = 0.0f;
                for (int i = 0; i < 3; ++i) {
                    const float e = x[i] - p[i];
                    // Whole cells are taken out, so 0.999 and 0 differ by 0.001 and count as the
                    // same place. d is the largest deviation over the three axes.
                    d = std::max(d, std::fabs(e - std::round(e)));
                }
                if (d <= 0.003f) {
                    cs = {"  0", "  0", "  0"};
                    label = "  ssymb:";
                    on_centre = true;
                }
            }
            if (!on_centre) {
                // Returns a distance counted from after, starting at 1, or 0 when the character is
                // absent. Adding the starting point again below gives a 1-based position in stext.
                auto find_after = [&](char c, std::size_t after) -> std::size_t {
                    const auto f = stext.find(c, after);
                    return f == std::string::npos ? 0 : f - after + 1;
                };
                const auto rp = stext.find(')');
                // Starting behind a closing parenthesis skips the commas inside a glide or screw
                // vector.
                const std::size_t i1 = rp == std::string::npos ? 0 : rp + 1;
                std::size_t i2 = find_after(' ', i1);
                std::size_t i3 = find_after(',', i1);
                if (i2 != 0)
                    i2 += i1;
                if (i3 != 0)
                    i3 += i1;
                std::size_t i4 = i3 == 0 ? 0 : find_after(',', i3);
                if (i4 != 0)
                    i4 += i3;
                // For "2 x,x,0" the blank is at 2 and the commas at 4 and 6, which cuts out "x",
                // "x" and "0". A missing separator is put at 1, and sub then returns blanks for
                // reversed bounds.
                i2 = i2 == 0 ? 1 : i2;
                i3 = i3 == 0 ? 1 : i3;
                i4 = i4 == 0 ? 1 : i4;
                auto sub = [&](std::size_t a, std::size_t b) { // 1-based inclusive
                    if (b < a || a < 1 || a > 40)
                        return lkrn_text::fit("", 10);
                    return lkrn_text::fit(stext.substr(a - 1, b - a + 1), 10);
                };
                const std::array<std::string, 3> raw = {sub(i2 + 1, i3 - 1), sub(i3 + 1, i4 - 1),
                                                        sub(i4 + 1, 40)};
                for (int k = 0; k < 3; ++k) {
                    const std::string piece = reduce_piece(raw[k]);
                    // A fixed coordinate wins over any other finding and is never released, since
                    // "  0" is in all three keep lists. On a site on the mirrors x,x,z and x,-x,z,
                    // the twofold axis 0,0,z fixes x and y whether it comes first or last.
                    if (piece.empty()) {
                        cs[k] = "  0";
                        continue;
                    }
                    const std::string next = right3(piece);
                    // A coordinate still free on its own letter may take a tie to an
                    // earlier coordinate, whatever order the elements come in.
                    const bool own_free_tied =
                        (k == 1 && cs[k] == "  b" && has(next, "x")) ||
                        (k == 2 && cs[k] == "  c" && (has(next, "x") || has(next, "y")));
                    bool keep = false;
                    // x found free by an earlier element stays open to a later tie: on
                    // 2x,x,0 the mirror x,y,0 comes first and would leave y equal to x.
                    if (k == 0)
                        keep = in(cs[0], {"  0", " 2a"});
                    else if (k == 1)
                        keep = in(cs[1], {"  0", "  a", "  b", " -a", " 2a"});
                    else
                        keep = in(cs[2], {"  0", "  a", "  b", "  c", " 2a", " 2b", " -a", " -b"});
                    if (!keep || own_free_tied)
                        cs[k] = next;
                }
                // Done after all three coordinates, so the tests above see the state left by the
                // previous elements.
                for (std::string &c : cs)
                    last_to_letter(c);
            }
            if (unit)
                write_unit(*unit, "(a,i2,a,t20,a,t55,a,t90,4a)",
                           {"     Operator ", j, ": ", std::string(lkrn_text::trim_right(optext)),
                            std::string(lkrn_text::trim_right(symb)), label, cs[0] + "  ",
                            cs[1] + "  ", cs[2] + "  "});
        }
    }
    // Both code and multiplier are cleared, so a code the caller supplied for a fixed coordinate
    // is dropped as well.
    for (int k = 0; k < 3; ++k)
        if (cs[k] == "  0") {
            codes[k] = 0;
            multipliers[k] = 0.0f;
        }
    // Ties to x. With codes[0] = 7 and a multiplier of 1, " -a" gives the coordinate code 7 and
    // -1, and " 2a" gives code 7 and 2.
    if (has(cs[0], "a")) {
        for (int k = 1; k < 3; ++k) {
            // This must be tested before the plain letter, which is also found in "-a".
            if (has(cs[k], "-a")) {
                codes[k] = codes[0];
                multipliers[k] = -multipliers[0];
            } else if (has(cs[k], "a")) {
                codes[k] = codes[0];
                multipliers[k] = multipliers[0];
                // The factor may stand on either side: for x,2x,z it is on y, which gets twice the
                // multiplier of x; for 2x,x,z it is on x, so y gets half.
                if (has(cs[k], "2"))
                    multipliers[k] = 2.0f * multipliers[0];
                else if (has(cs[0], "2"))
                    multipliers[k] = 0.5f * multipliers[0];
            }
        }
    }
    // z tied to y follows y whatever x holds, also when y itself follows x: on x,y,y
    // or x,-x,-x the atom would otherwise leave its site.
    if (has(cs[2], "b") && !has(cs[2], "a")) {
        // Runs after the ties to x, so that y already holds its final code and multiplier.
        codes[2] = codes[1];
        const float rel = cs[2] == " -b" ? -1.0f : (has(cs[2], "2") ? 2.0f : 1.0f);
        multipliers[2] = rel * multipliers[1];
    }
    // Catches what the ties bring in, such as a coordinate that follows one with a zero
    // multiplier.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(multipliers[k]) < 0.001f)
            codes[k] = 0;
    if (unit) {
        write_unit(*unit, "(a,3i5)", {"     Codes positions: ", codes[0], codes[1], codes[2]});
        write_unit(*unit, "(a,3f5.1)",
                   {"     Multipliers    : ", multipliers[0], multipliers[1], multipliers[2]});
        write_unit(*unit, "(5a)", {"     Codes   string : ( ", cs[0], cs[1], cs[2], " )"});
    }
}

namespace {

// A pattern of ties between the six terms, in the order 11, 22, 33, 12, 13, 23. The letter at a
// position names the term it follows: 'a' is the first and 'f' the last. In the rows below, a term
// followed by others carries its own letter and a multiplier of 1.
struct Beta_Row {
    std::string_view codes;
    std::array<float, 6> mult;
};

// Applies a code string: equal letters share the code and the value (times the
// multiplier) of the first term with that letter; "0" zeroes the term.
void apply_beta_row(const Beta_Row &row, std::array<float, 6> &b, std::array<int, 6> &c,
                    std::array<float, 6> &m) {
    m = row.mult;
    for (int i = 0; i < 6; ++i) {
        const char L = row.codes[static_cast<std::size_t>(i)];
        if (L == '0') {
            b[i] = 0.0f;
            c[i] = 0;
            continue;
        }
        // A term on its own letter keeps its value and code. The source may come later in the row,
        // as the fifth term of "abcbff" follows the sixth; that works because a source term is not
        // altered in this loop.
        const int src = L - 'a';
        if (src != i) {
            b[i] = m[i] * b[src];
            c[i] = c[src];
        }
    }
}

} // namespace

// Finds the ties by applying the site's rotations to a test tensor and reading the pattern left in
// the sum. Tied and fixed entries of betas are overwritten, and the multipliers passed in serve
// only to decide which terms get a new code.
void Site_Beta_Constraints(const Vec3 &x, std::array<float, 6> &betas, const Space_Group_Type &SpG,
                           int &count, std::array<int, 6> &codes, std::array<float, 6> &multipliers,
                           std::optional<int> order, std::span<const int> operators,
                           std::optional<int> unit) {
    for (int i = 0; i < 6; ++i)
        if (codes[i] < 1 && std::fabs(multipliers[i]) > 0.01f)
            codes[i] = ++count;
    // Translations are not requested, as only the rotation parts act on the tensor.
    const Stabiliser st = stabiliser_of(x, SpG, order, operators, {}, false);
    // A symmetric tensor with six different entries, so that an equality in the sum comes from the
    // symmetry and not from the starting values.
    static constexpr double T[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
    double tot[3][3];
    // Starting from T itself accounts for the identity, which the loop below leaves out.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            tot[i][k] = T[i][k];
    for (int j = 2; j <= st.order; ++j) {
        const auto &R = SpG.SymOp[static_cast<std::size_t>(st.ops[j - 1] - 1)].Rot;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) {
                double s = 0.0;
                // Adds R T R^T. For a twofold axis along z the 13 and 23 terms change sign and
                // cancel, while the other four double.
                for (int p = 0; p < 3; ++p)
                    for (int q = 0; q < 3; ++q)
                        s += R(i, p) * T[p][q] * R(k, q);
                tot[i][k] += s;
            }
    }
    // Scaled and rounded to integers so that the tests below can use exact equality. The sum is
    // not divided by the order, since only zeros, signs and ratios matter.
    auto vv = [&](int i, int k) { return static_cast<int>(std::lround(1000.0 * tot[i][k])); };
    const int V1 = vv(0, 0), V2 = vv(1, 1), V3 = vv(2, 2), V4 = vv(0, 1), V5 = vv(0, 2),
              V6 = vv(1, 2);
    // Half of a diagonal term marks hexagonal axes. A threefold axis along z gives 46000 for 11
    // and 22 and 23000 for 12, which selects "aaca00" with a factor of 0.5.
    auto h = [](int v) { return v / 2; };
    multipliers.fill(1.0f);
    // Stays in force when no row fits: the identity alone, or with an inversion centre, leaves the
    // six terms independent.
    std::string_view cstr = "abcdef";
    const Beta_Row *row = nullptr;
    static constexpr Beta_Row R_aaa000{"aaa000", {1, 1, 1, 0, 0, 0}},
        R_aaaddd{"aaaddd", {1, 1, 1, 1, 1, 1}}, R_aaaddd_mm{"aaaddd", {1, 1, 1, 1, -1, -1}},
        R_aaaddd_mp{"aaaddd", {1, 1, 1, 1, -1, 1}}, R_aaaddd_pm{"aaaddd", {1, 1, 1, 1, 1, -1}},
        R_aac000{"aac000", {1, 1, 1, 0, 0, 0}}, R_aaca00{"aaca00", {1, 1, 1, 0.5f, 0, 0}},
        R_aacd00{"aacd00", {1, 1, 1, 1, 0, 0}}, R_aacdee{"aacdee", {1, 1, 1, 1, 1, 1}},
        R_aacdee_m{"aacdee", {1, 1, 1, 1, 1, -1}}, R_abaded{"abaded", {1, 1, 1, 1, 1, 1}},
        R_aba000{"aba000", {1, 1, 1, 0, 0, 0}}, R_aba0e0{"aba0e0", {1, 1, 1, 0, 1, 0}},
        R_abaded_m{"abaded", {1, 1, 1, 1, 1, -1}}, R_abbddf{"abbddf", {1, 1, 1, 1, 1, 1}},
        R_abb000{"abb000", {1, 1, 1, 0, 0, 0}}, R_abb00f{"abb00f", {1, 1, 1, 0, 0, 1}},
        R_abbddf_m{"abbddf", {1, 1, 1, 1, -1, 1}}, R_abc000{"abc000", {1, 1, 1, 0, 0, 0}},
        R_abc00f{"abc00f", {1, 1, 1, 0, 0, 1}}, R_abca00{"abca00", {1, 1, 1, 0.5f, 0, 0}},
        R_abcb00{"abcb00", {1, 1, 1, 0.5f, 0, 0}}, R_abcd00{"abcd00", {1, 1, 1, 1, 0, 0}},
        R_abc0e0{"abc0e0", {1, 1, 1, 0, 1, 0}}, R_abca0f{"abca0f", {1, 1, 1, 0.5f, 0, 1}},
        R_abcbe0{"abcbe0", {1, 1, 1, 0.5f, 1, 0}}, R_abcbff{"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}},
        R_abcaee{"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
    // The branches first sort by equal diagonal terms and then by the off-diagonal ones. Within a
    // branch the order counts, as the first match wins. A fourfold axis along z gives 60000,
    // 60000, 44000 and zeros, hence "aac000".
    if (V1 == V2 && V1 == V3) {
        if (V4 == 0 && V5 == 0 && V6 == 0)
            row = &R_aaa000;
        else if (V4 == V5 && V4 == V6)
            row = &R_aaaddd;
        else if (V5 == -V4 && V6 == -V4)
            row = &R_aaaddd_mm;
        else if (V5 == -V4 && V6 == V4)
            row = &R_aaaddd_mp;
        else if (V5 == V4 && V6 == -V4)
            row = &R_aaaddd_pm;
    } else if (V1 == V2) {
        if (V4 == 0 && V5 == 0 && V6 == 0)
            row = &R_aac000;
        else if (V5 == 0 && V6 == 0 && V4 == h(V1))
            row = &R_aaca00;
        else if (V5 == 0 && V6 == 0)
            row = &R_aacd00;
        else if (V5 == V6)
            row = &R_aacdee;
        else if (V6 == -V5)
            row = &R_aacdee_m;
    } else if (V1 == V3) {
        if (V4 == V6 && V4 != 0)
            row = &R_abaded;
        else if (V4 == 0 && V6 == 0 && V5 == 0)
            row = &R_aba000;
        else if (V4 == 0 && V6 == 0)
            row = &R_aba0e0;
        else if (V6 == -V4)
            row = &R_abaded_m;
    } else if (V2 == V3) {
        if (V5 == V4 && V4 != 0)
            row = &R_abbddf;
        else if (V4 == 0 && V5 == 0 && V6 == 0)
            row = &R_abb000;
        else if (V4 == 0 && V5 == 0)
            row = &R_abb00f;
        else if (V5 == -V4)
            row = &R_abbddf_m;
    } else {
        // The three diagonal terms differ here. Tests with more zeros come first: "abca0f" asks
        // only for V5 to be zero and would also accept a site where V6 vanishes, leaving that term
        // free. A twofold axis along z gives 34000, 26000, 22000, 14000, 0, 0 and falls through to
        // "abcd00".
        if (V4 == 0 && V5 == 0 && V6 == 0)
            row = &R_abc000;
        else if (V4 == 0 && V5 == 0)
            row = &R_abc00f;
        else if (V5 == 0 && V6 == 0 && V4 == h(V1))
            row = &R_abca00;
        else if (V5 == 0 && V6 == 0 && V4 == h(V2))
            row = &R_abcb00;
        else if (V5 == 0 && V6 == 0)
            row = &R_abcd00;
        else if (V4 == 0 && V6 == 0)
            row = &R_abc0e0;
        else if (V4 == h(V1) && V5 == 0)
            row = &R_abca0f;
        else if (V4 == h(V2) && V6 == 0)
            row = &R_abcbe0;
        else if (V4 == h(V2) && V5 == h(V6))
            row = &R_abcbff;
        else if (V4 == h(V1) && V6 == h(V5))
            row = &R_abcaee;
    }
    // Without a match, betas stay as they came in.
    if (row) {
        cstr = row->codes;
        apply_beta_row(*row, betas, codes, multipliers);
    }
    // Terms with a negligible multiplier lose their code here, so they are not refined.
    for (int i = 0; i < 6; ++i)
        if (std::fabs(multipliers[i]) < 0.01f || cstr[static_cast<std::size_t>(i)] == '0')
            codes[i] = 0;
    if (unit) {
        using lkrn_runtime::write_unit;
        write_unit(*unit, "(a,6i5)",
                   {"     Codes on Betas       :  ", codes[0], codes[1], codes[2], codes[3],
                    codes[4], codes[5]});
        lkrn_runtime::OutList items{"     Codes and multipliers:  "};
        std::array<std::string, 6> ch;
        for (int i = 0; i < 6; ++i) {
            ch[i] = std::string(1, cstr[static_cast<std::size_t>(i)]);
            items.add(ch[i]);
        }
        for (float m : multipliers)
            items.add(m);
        // The letters show which terms belong together and the multipliers their ratios, for
        // example "a a c a 0 0" with 0.5 for the fourth term.
        write_unit(*unit, "(a,6(a,tr1),6f7.3)", items);
        write_unit(*unit, "(a)", {"     Beta_TOT matrix:  "});
        // This is the undivided sum, so its size grows with the number of symmetry elements.
        for (int i = 0; i < 3; ++i)
            write_unit(*unit, "(a,3f12.4)",
                       {std::string(22, ' '), static_cast<float>(tot[i][0]),
                        static_cast<float>(tot[i][1]), static_cast<float>(tot[i][2])});
    }
}

} // namespace lkrn_refcodes
