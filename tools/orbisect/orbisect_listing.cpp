/*
 * Prints the irreps of G_k to the listing and, on the way, completes data that is kept in shared
 * program state. Write_Little_Group_Irreps goes through the operators, corrects irrep_phase in
 * place and prints the matrices as numbers, collecting in a Phase_Table the phases that need a
 * name. A second pass prints the same matrices with those names, so it has to follow the first,
 * and a closing table gives the value behind each name. Last come the determinants and the
 * characters, which are summed from the corrected phases.
 */
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/orbisect/orbisect.h"
#include "tools/orbisect/orbisect_text.h"

namespace lkrn_orbisect {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace mg = lkrn_math_general;
using namespace text;

namespace {

constexpr double Two_Pi = 2.0 * std::numbers::pi;
constexpr std::string_view Letters = "abcdefghkmnopqrstuvw";
// Paired by index with Fraction_Letters: 1/2 is p, 1/3 is q, and so on to 7/8, which is z. Both
// lists hold eleven entries and must change together, since seitz_symbol and the printed key index
// one with a position found in the other.
constexpr std::array<std::string_view, 11> Fractions = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                        "5/6", "1/8", "3/8", "5/8", "7/8"};
constexpr std::string_view Fraction_Letters = "pqrstuvwxyz";

// Gives phases, held as fractions of a full turn, a printable name. The two vectors are parallel:
// symbol[e] names phase[e], so both grow together in add. A symbol starts with a sign column,
// blank or minus, which add relies on when it negates one.
struct Phase_Table {
    std::vector<float> phase;
    std::vector<std::string> symbol;
    int letters_used = 0;

    // Past the twenty letters the names go on as a1, b1, ...
    std::string next_letter() {
        // Counts from zero: n = 0 gives a, n = 20 gives a1 and n = 41 gives b2. The letter i is
        // not in the list, so it stays free for the quarter turn.
        const int n = letters_used++;
        const auto nl = static_cast<int>(Letters.size());
        std::string s(1, Letters[static_cast<std::size_t>(n % nl)]);
        if (n >= nl)
            s += lkrn_runtime::int_text(n / nl);
        return s;
    }

    void add(float phi) {
        // Phases closer than 0.001 count as one, and the first of them keeps its name and value.
        for (float p : phase)
            if (std::fabs(p - phi) < 0.001f)
                return;
        // The letter is drawn before the cases below are tried, so a phase that ends up as i or as
        // the negative of another still uses one up, and the printed letters can have gaps.
        std::string sym = " " + next_letter();
        if (std::fabs(phi - 0.25f) < 0.001f)
            sym = " i";
        else if (std::fabs(phi - 0.75f) < 0.001f)
            sym = "-i";
        // Half a turn is a change of sign, so such a phase takes the name of its partner with the
        // sign flipped. With 0.1 stored as " a", adding 0.6 gives "-a"; had 0.6 come first, 0.1
        // would be the negative one.
        for (std::size_t e = 0; e < phase.size(); ++e)
            if (std::fabs(std::fabs(phase[e] - phi) - 0.5f) <= 0.001f) {
                const std::string &o = symbol[e];
                sym = (o[0] == '-' ? " " : "-") + o.substr(1);
                break;
            }
        phase.push_back(phi);
        symbol.push_back(sym);
    }

    std::string find(float phi) const {
        for (std::size_t e = 0; e < phase.size(); ++e)
            if (std::fabs(phase[e] - phi) < 0.001f)
                return symbol[e];
        // Two blanks, the width of a sign and a letter, stand for a phase that was not collected.
        return "  ";
    }
};

// The imaginary part of a cell whose real part is whole: a whole part by its integer ("i" or
// "-i" for the unit one), any other with its four decimals, since rounding 0.7071 to 1 would
// print a matrix that is not the irrep's.
std::string imaginary_text(float im, int unit) {
    if (!mg::zbelongn(im))
        return f(im, 8, 4) + "i";
    // unit is 1 or -1, matching the sign of im, so that only a part of exactly one unit drops its
    // digit: -1 prints as -i, while -2 prints as -2i.
    const int n = nint(im);
    return n == unit ? (unit > 0 ? "i" : "-i") : i(n, 4) + "i";
}

// Builds the text in padded fields and strips the blanks at the end, so 0.5 and -0.866 give
// 0.5000-0.8660i. A whole real part prints as an integer, and a zero one is left out when there is
// an imaginary part. lead asks for a blank in front where no minus sign starts the text, which
// keeps the digits of a column in line.
std::string cell_text(float re, float im) {
    const bool re_int = mg::zbelongn(re), re_zero = mg::negligibler(re);
    std::string t;
    bool lead = false;
    if (mg::negligibler(im)) {
        t = re_int ? i(nint(re), 4) : f(re, 8, 4);
        lead = re >= 0;
    } else if (im > 0) {
        if (!re_int) {
            t = f(re, 8, 4) + "+" + f(im, 8, 4) + "i";
        } else {
            if (!re_zero)
                t = i(nint(re), 4) + "+";
            t += imaginary_text(im, 1);
        }
        lead = re >= 0 || re_zero;
    } else {
        if (!re_int) {
            t = f(re, 8, 4) + f(im, 8, 4) + "i";
        } else {
            if (!re_zero)
                t = i(nint(re), 4);
            t += imaginary_text(im, -1);
        }
        lead = re > 0;
    }
    t = no_blanks(t);
    return lead ? " " + t : t;
}

// {2_x00|p00}: the orientation from the Kovalev text, the translation coded by letters.
std::string seitz_symbol(const std::string &op, const std::string &kov) {
    // op must hold two commas, as in -x+1/2,y,z+1/2; the first and the last one cut it into its
    // three components.
    const std::size_t c1 = op.find(','), c2 = op.rfind(',');
    std::array<std::string, 3> comp = {op.substr(0, c1), op.substr(c1 + 1, c2 - c1 - 1),
                                       op.substr(c2 + 1)};
    std::string codes;
    for (const std::string &c : comp) {
        std::string code = " 0";
        const std::size_t sl = c.find('/');
        if (sl != std::string::npos && sl >= 1 && sl + 1 < c.size()) {
            // Takes the sign and the three characters of the fraction around the slash. A
            // component that begins with the fraction has no sign in front, so a plus is supplied.
            // Thus -x+1/2 gives +1/2 and the code p, x-1/4 gives -s, and a component without a
            // listed fraction stays 0.
            const std::string four = sl >= 2 ? c.substr(sl - 2, 4) : "+" + c.substr(sl - 1, 3);
            for (std::size_t q = 0; q < Fractions.size(); ++q)
                if (four.substr(1) == Fractions[q]) {
                    code = std::string(1, four[0] == '+' ? ' ' : four[0]) + Fraction_Letters[q];
                    break;
                }
        }
        codes += code;
    }
    std::string orient = trim(kov.substr(0, kov.find("->")));
    // Turns 2(x,0,0) into 2_x00: the bracket becomes an underscore, and the closing bracket and up
    // to two commas become blanks, which no_blanks removes below.
    if (const std::size_t p = orient.find('('); p != std::string::npos) {
        orient[p] = '_';
        if (const std::size_t q = orient.find(')'); q != std::string::npos)
            orient[q] = ' ';
        for (int n = 0; n < 2; ++n)
            if (const std::size_t q = orient.find(','); q != std::string::npos)
                orient[q] = ' ';
    }
    return var("{" + no_blanks(orient) + "|" + no_blanks(codes) + "}", 15);
}

void put(std::string_view s) {
    rt::write_record(Unit_Listing, s);
}

} // namespace

void Write_Little_Group_Irreps() {
    const int N = num_gk_ops;
    const int nirr = std::max(num_irreps, 0);
    put("");
    put(" " + std::string(58, '-') + " ");
    put(" => Number of elements of G_k: " + i(N, 3));
    put(" => Number of irreducible representations of G_k: " + i(num_irreps, 3));
    // Twenty dimensions a record; more (read irreps only) continue below.
    for (int first = 0; first == 0 || first < nirr; first += 20) {
        // The heading is printed even when there are no irreps, and continuation records are
        // indented by its 16 characters.
        std::string dims = first == 0 ? " => Dimensions: " : std::string(16, ' ');
        for (int j = first; j < std::min(nirr, first + 20); ++j)
            dims += i(irrep_dims[static_cast<std::size_t>(j)], 2);
        put(dims);
    }
    put("");
    put(" => Symmetry elements of G_k and irreps:");
    put("    Symmetry elements reduced to the standard form (positive translations < 1) ");
    put("    The matrices of IRreps have been multiplied by the appropriate phase factor");
    put("");

    Phase_Table table;
    std::vector<std::string> seitz(static_cast<std::size_t>(N)), intsym(seitz.size());
    for (int e = 1; e <= N; ++e) {
        const auto ee = static_cast<std::size_t>(e - 1);
        // A reference to the stored translation, not a copy, so the operator symbol below and
        // gk_translations refer to the same vector.
        Vec3f &t = gk_translations[ee];
        std::array<int, 3> L{};
        for (int c = 0; c < 3; ++c)
            L[c] = static_cast<int>(reduce_to_cell(t[c]));
        // The phase k.L that belongs to the whole cells in L. With k = (1/2,0,0) and L = (1,0,0)
        // it is 0.5, half a turn, which changes the sign of the operator's matrices.
        const float kl = kvec[0] * L[0] + kvec[1] * L[1] + kvec[2] * L[2];
        gk_phases[ee] = kl;
        gk_op_symbols[ee] = cs::get_symsymbi(gk_rotations[ee], t);
        const std::string kov = var(cs::get_symkov(gk_rotations[ee]), 30);
        intsym[ee] = trim(cs::symmetry_symbol_xyz(gk_op_symbols[ee]));
        seitz[ee] = seitz_symbol(gk_op_symbols[ee], kov);
        put(" -> " + var(gk_op_names[ee], 10) + ":  " + var(gk_op_symbols[ee], 25) + ": " + kov +
            "  Int. symbol: " + intsym[ee]);
        put("    Phase factor for correcting input data:" + f(kl, 8, 4));
        for (int v = 1; v <= nirr; ++v) {
            const int d = irrep_dims[static_cast<std::size_t>(v - 1)];
            put("    Matrix of IRrep(" + i(v, 2) + "):");
            for (int r = 1; r <= d; ++r) {
                std::string line(20, ' ');
                for (int c = 1; c <= d; ++c) {
                    // Bound by reference: the corrected phase replaces the stored one, and both
                    // the second pass and the characters depend on that.
                    float &phi = irrep_phase(r, c, v, e);
                    // Adding 10 and dropping the whole part brings the sum into one turn: 0.25
                    // with kl = -0.5 gives 9.75 and then 0.75.
                    const double x = static_cast<double>(phi) + kl + 10.0;
                    phi = static_cast<float>(x - std::floor(x));
                    const double m = irrep_modulus(r, c, v, e);
                    const auto re = static_cast<float>(m * std::cos(Two_Pi * phi));
                    const auto im = static_cast<float>(m * std::sin(Two_Pi * phi));
                    // Only elements with a visible imaginary part need a name; real ones are
                    // printed as numbers in the symbolic table too.
                    if (std::fabs(im) > 0.001f)
                        table.add(phi);
                    line += " " + rtrim(cell_text(re, im)) + " ";
                }
                put(line);
            }
        }
    }

    put("");
    put("");
    const std::string equals = "    " + std::string(77, '=');
    put(equals);
    put("    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
    put("    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
    put(equals);
    put("   ");
    put("   In this section the translations associated to Seitz symbols are simplified as");
    std::string fr(6, ' '), fl(6, ' ');
    for (std::size_t q = 0; q < Fractions.size(); ++q) {
        fr += rjust(Fractions[q], 3) + "  ";
        fl += "  " + std::string(1, Fraction_Letters[q]) + "  ";
    }
    put(fr);
    put(fl);
    put("   ");
    put("    The rotational part of Seitz symbols contains information about the orientation "
        "as ");
    put("   defined in Kovalev. The international symbols may be truncated (for format reasons) "
        "in");
    put("   the table below. The complete international symbols can be found in the previous "
        "list.");
    const std::string hyphens(static_cast<std::size_t>(14 * (N + 1)), '-');
    put(hyphens);
    put("  Ireps               Symmetry operators ->");
    std::string l1 = "    v     ", l2 = l1, l3 = l1;
    for (int e = 0; e < N; ++e) {
        l1 += var(intsym[static_cast<std::size_t>(e)], 14);
        l2 += var(seitz[static_cast<std::size_t>(e)], 14);
        l3 += "   Symm(" + i(e + 1, 2) + ")   ";
    }
    put(l1);
    put(l2);
    put(l3);
    put(hyphens);

    for (int v = 1; v <= nirr; ++v) {
        const int d = irrep_dims[static_cast<std::size_t>(v - 1)];
        put("");
        put("");
        // Sized so that one operator fills the 14 columns of its heading: for d = 2, w is 5 and
        // two cells of 6 plus two blanks make 14. The dimension must not be zero here.
        const int w = 11 / d;
        const auto fw = static_cast<std::size_t>(w / 2 + 1);
        // A cell narrower than its content grows: nothing of a value is cut.
        for (int r = 1; r <= d; ++r) {
            std::string row;
            for (int e = 1; e <= N; ++e) {
                for (int c = 1; c <= d; ++c) {
                    const float phi = irrep_phase(r, c, v, e);
                    const double m = irrep_modulus(r, c, v, e);
                    const auto re = static_cast<float>(m * std::cos(Two_Pi * phi));
                    const auto im = static_cast<float>(m * std::sin(Two_Pi * phi));
                    std::string cell;
                    // A complex element shows its symbol, preceded by the modulus when that is not
                    // whole, as in 0.5: a.
                    if (!mg::negligibler(im)) {
                        const std::string sym = table.find(phi);
                        cell = mg::zbelongn(static_cast<float>(m)) ? rjust(sym, fw)
                                                                   : f(m, 4, 1) + ":" + sym;
                    } else {
                        cell = mg::zbelongn(re) ? rjust(rt::int_text(nint(re)), fw) : f(re, 6, 3);
                    }
                    row += var(cell, std::max(cell.size(), static_cast<std::size_t>(w + 1)));
                }
                row += "  ";
            }
            put((r == 1 ? " IRrep(" + i(v, 2) + "):" : std::string(11, ' ')) + rtrim(row));
        }
    }

    put(" ");
    put(" ");
    const std::string dash62 = " " + std::string(62, '-');
    put(dash62);
    put(" List of constants and phase factors defined in the above table");
    put(dash62);
    put(" ");
    put(" The propagation vector is k=(" + f(kvec[0], 8, 5) + "," + f(kvec[1], 8, 5) + "," +
        f(kvec[2], 8, 5) + ")");
    for (std::size_t q = 0; q < table.phase.size(); ++q) {
        const float phi = table.phase[q];
        std::string t = lkrn_string_utilities::get_fraction_2dig(phi);
        if (!t.empty() && t[0] == '+')
            t[0] = ' ';
        put("  Phase factor: " + table.symbol[q] + " = exp{2.pi.i." + f(phi, 8, 5) + "} = (" +
            f(std::cos(Two_Pi * phi), 8, 5) + "," + f(std::sin(Two_Pi * phi), 8, 5) +
            ")     Exponent(fraction 2pi) = " + trim(t));
    }

    // Runs after the phase correction, since the characters are sums over the corrected diagonal
    // elements.
    for (int e = 1; e <= N; ++e) {
        const auto ee = static_cast<std::size_t>(e - 1);
        gk_determinants[ee] = lkrn_math_3d::determ_a_i(gk_rotations[ee]);
        // Clears every slot up to Max_Irreps and not just the ones in use, so characters of an
        // earlier KVEC with more irreps do not survive.
        for (int v = 1; v <= Max_Irreps; ++v) {
            irrep_characters[0][static_cast<std::size_t>(v - 1)][ee] = 0;
            irrep_characters[1][static_cast<std::size_t>(v - 1)][ee] = 0;
        }
        for (int v = 1; v <= nirr; ++v) {
            // The trace, real and imaginary parts apart: two diagonal elements of modulus 1 with
            // phases 0 and 0.5 add up to 1 - 1 = 0.
            double cr = 0, ci = 0;
            for (int r = 1; r <= irrep_dims[static_cast<std::size_t>(v - 1)]; ++r) {
                const double m = irrep_modulus(r, r, v, e), phi = irrep_phase(r, r, v, e);
                cr += m * std::cos(Two_Pi * phi);
                ci += m * std::sin(Two_Pi * phi);
            }
            irrep_characters[0][static_cast<std::size_t>(v - 1)][ee] = static_cast<float>(cr);
            irrep_characters[1][static_cast<std::size_t>(v - 1)][ee] = static_cast<float>(ci);
        }
    }
}

} // namespace lkrn_orbisect
