// Position codewords on a special position, read off the location texts of the
// stabiliser's symmetry elements (x,x,0 or 2x,x,z ...) instead of solving for
// the invariant subspace: each coordinate ends with a three-character code,
// "  0" fixed, "  a"/"  b"/"  c" free, " -a", " 2a", " -b" ... tied.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/codes/codewords.h"
#include "engine/codes/symmetry_constraints.h"
#include "engine/codes/symmetry_constraints_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_symmetry_constraints {

namespace {

namespace cs = lkrn_crystallographic_symmetry;
namespace rt = lkrn_runtime;
namespace tx = lkrn_text;

bool has(const std::string &s, std::string_view what) {
    return s.find(what) != std::string::npos;
}

// Keeps blank, "-", "2", "x", "y" and "z"; drops a trailing "2" then a
// trailing "-" (what fractions and signs of translations leave) and
// left-adjusts: x+1/2 -> x, -x+1/4 -> -x, 2x stays 2x.
std::string clean_location(std::string text) {
    for (char &ch : text)
        if (ch != ' ' && ch != '-' && ch != '2' && ch != 'x' && ch != 'y' && ch != 'z')
            ch = ' ';
    if (text.find_first_of("xyz") == std::string::npos)
        return {};
    auto cut_trailing = [&](char c) {
        const std::size_t first = text.find(c);
        const std::size_t last = text.find_last_not_of(' ');
        if (first != std::string::npos && first == last)
            text.resize(first);
    };
    cut_trailing('2');
    cut_trailing('-');
    return tx::adjust_left(text);
}

// The location part of an element symbol, split into its three texts of 10
// characters; false when the symbol has no three texts.
bool location_texts(const std::string &symbol, std::array<std::string, 3> &loc) {
    const std::size_t paren = symbol.find(')');
    const std::size_t from = paren == std::string::npos ? 0 : paren;
    const std::size_t blank = symbol.find(' ', from);
    if (blank == std::string::npos)
        return false;
    const std::string rest = symbol.substr(blank + 1);
    const std::size_t c1 = rest.find(',');
    const std::size_t c2 = c1 == std::string::npos ? c1 : rest.find(',', c1 + 1);
    if (c2 == std::string::npos)
        return false;
    loc[0] = tx::fit(rest.substr(0, c1), 10);
    loc[1] = tx::fit(rest.substr(c1 + 1, c2 - c1 - 1), 10);
    loc[2] = tx::fit(rest.substr(c2 + 1), 10);
    return true;
}

void set_letter(std::string &code) {
    char &last = code.back();
    if (last == 'x')
        last = 'a';
    else if (last == 'y')
        last = 'b';
    else if (last == 'z')
        last = 'c';
}

bool one_of(const std::string &s, std::initializer_list<std::string_view> list) {
    for (auto v : list)
        if (s == v)
            return true;
    return false;
}

} // namespace

void Get_atompos_ctr(const Vec3f &Xnr, const Space_Group_Type &SpaceGroup, int &Maximum_Lcode,
                     Vec3f &Codini, const std::optional<Site_Stabilizer_Type> &Stabilizer,
                     std::optional<int> Ipr) {
    const Vec3f x = lkrn_math_general::modulo_lat(Xnr);
    const Site_Stabilizer_Type stab =
        Stabilizer ? *Stabilizer : Find_Site_Stabilizer(x, SpaceGroup);

    std::array<int, 3> num{};
    std::array<float, 3> mul{};
    detail::number_codewords({&Codini[0], 3}, 0.001f, Maximum_Lcode, num, mul);

    if (Ipr) {
        rt::write_record(*Ipr, "");
        rt::write_unit(*Ipr, "(a,3f10.5)", {" => Atom Position:", Xnr[0], Xnr[1], Xnr[2]});
    }

    std::array<std::string, 3> code = {"  x", "  y", "  z"};
    if (stab.Order < 2) {
        code = {"  a", "  b", "  c"};
    } else {
        if (Ipr)
            rt::write_record(*Ipr,
                             " => List of symmetry element of the stabilizer without identity:");
        for (int k = 2; k <= stab.Order; ++k) {
            const auto &op = SpaceGroup.SymOp[static_cast<std::size_t>(stab.Ops[k - 1] - 1)];
            const std::string xyz = cs::get_symsymbi(op.Rot, op.Tr + stab.Lat_Trans[k - 1]);
            std::string symbol = cs::symmetry_symbol_xyz(xyz);
            const std::size_t semi = symbol.find(';');
            bool inversion_point = false;
            if (semi != std::string::npos) {
                cs::Rot3 r{};
                Vec3f p{};
                cs::read_xsym(symbol.substr(semi + 1), 1, r, &p);
                // A rotoinversion of the stabiliser fixes its centre alone, so the atom sits
                // there within what moving it by the site tolerance allows (1/3 as 0.333, or
                // 0.5004 by a -4 point, leave no coordinate free).
                float d = 0.0f;
                for (int i = 0; i < 3; ++i) {
                    const float e = x[i] - p[i];
                    d = std::max(d, std::fabs(e - std::round(e)));
                }
                if (d <= 0.003f) {
                    code = {"  0", "  0", "  0"};
                    inversion_point = true;
                } else {
                    symbol.resize(semi);
                }
            }
            std::array<std::string, 3> loc;
            if (!inversion_point && location_texts(symbol, loc)) {
                std::array<std::string, 3> t;
                for (int i = 0; i < 3; ++i) {
                    t[i] = clean_location(loc[i]);
                    if (t[i].empty())
                        code[i] = "  0";
                }
                auto take = [&](int i) {
                    code[i] = tx::fit_right(tx::trim_right(tx::fit(t[i], 3)), 3);
                };
                // A coordinate found free by an earlier element stays open to the
                // ties of a later one: on 0,y,-y the mirror 0,y,z comes first and
                // would otherwise leave z free, on 2x,x,0 the mirror x,y,0 would
                // leave y equal to x.
                if (!t[0].empty() && !one_of(code[0], {"  0", " 2a"}))
                    take(0);
                if (!t[1].empty() && !one_of(code[1], {"  0", "  a", " -a", " 2a"}))
                    take(1);
                if (!t[2].empty() &&
                    !one_of(code[2], {"  0", "  a", "  b", " -a", " -b", " 2a", " 2b"}))
                    take(2);
                for (auto &c : code)
                    set_letter(c);
            }
            if (Ipr) {
                std::string line = rt::write_fmt("(a,i2,a)", {"     Operator ", k, ": "});
                line = tx::fit(line, 19) + tx::fit(xyz, 35) + tx::fit(symbol, 35) + "  ssymb:";
                for (const auto &c : code)
                    line += "  " + c;
                rt::write_record(*Ipr, line);
            }
        }
    }

    // Numbers and multipliers from the codes.
    for (int i = 0; i < 3; ++i)
        if (code[i] == "  0") {
            num[i] = 0;
            mul[i] = 0.0f;
        }
    if (has(code[0], "a")) {
        for (int i = 1; i < 3; ++i) {
            if (has(code[i], "-a")) {
                num[i] = num[0];
                mul[i] = -mul[0];
            } else if (has(code[i], "a")) {
                num[i] = num[0];
                mul[i] = mul[0];
                if (has(code[i], "2"))
                    mul[i] = 2.0f * mul[0];
                else if (has(code[0], "2"))
                    mul[i] = mul[0] / 2.0f;
            }
        }
    }
    // z tied to y follows y whatever x holds, also when y itself follows x: on
    // x,y,y or x,-x,-x the atom would otherwise leave its site.
    if (has(code[2], "b") && !has(code[2], "a")) {
        const float rel = code[2] == " -b" ? -1.0f : (has(code[2], "2") ? 2.0f : 1.0f);
        num[2] = num[1];
        mul[2] = rel * mul[1];
    }
    for (int i = 0; i < 3; ++i)
        Codini[i] = detail::join_or_zero(num[i], mul[i], 0.001f);

    if (Ipr) {
        rt::write_unit(*Ipr, "(a,3f10.4)",
                       {"     Codes positions: ", Codini[0], Codini[1], Codini[2]});
        rt::write_record(*Ipr, "     Codes   string : ( " + code[0] + code[1] + code[2] + " )");
    }
}

} // namespace lkrn_symmetry_constraints
