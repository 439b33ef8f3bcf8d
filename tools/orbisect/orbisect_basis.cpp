/*
 * Projects trial vectors onto each irrep the site contains, drops null or dependent results and
 * writes the surviving basis functions as numbers, control-file lines and symbolic Fourier
 * coefficients. Basis_Functions drives it: project fills an Irrep_Basis, scale rescales its
 * columns and collects the non-integral constants, and part_line turns both into text.
 * Factor_Common_Symbol and Rewrite_Combined_Line shorten that text by matching characters at fixed
 * offsets, so they depend on the exact form they are handed. Irreps, sublattice images and phases
 * are read from shared program state and must be in place before the call.
 */
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "library/foundation/dense_matrix.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/orbisect/orbisect.h"
#include "tools/orbisect/orbisect_text.h"

namespace lkrn_orbisect {

namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
namespace su = lkrn_string_utilities;
using namespace text;
using Cf = std::complex<float>;

namespace {

constexpr double Two_Pi = 2.0 * std::numbers::pi;
constexpr int Console = 6;
constexpr int Max_Basis = 36;
constexpr int Max_Constants = 50;
// One letter is spent per kept function, so these 36 letters and Max_Basis have to change
// together. The letter i is left out because Rewrite_Combined_Line takes the first i in a line as
// the imaginary unit.
constexpr std::string_view Coefficient_Letters = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";

// Gives two characters for each index: 0 is r0, 12 is p2 and 49 is t9. Max_Constants keeps m / 10
// inside the five heads, and the factoring code cuts symbols out by this fixed width.
std::string constant_symbol(int m) {
    static constexpr std::string_view heads = "rpqst";
    return std::string(1, heads[static_cast<std::size_t>(m / 10)]) + lkrn_runtime::int_text(m % 10);
}

void obr(std::string_view s) {
    rt::write_record(Unit_Listing, s);
}
void ks(std::string_view s) {
    rt::write_record(Unit_Ks, s);
}

// The functions of one irrep: column n of `v` is function n.
struct Irrep_Basis {
    // Three components per sublattice; component c of zero-based sublattice j sits in row 3*j + c.
    // Basis_Functions sets it before project, which does not reset it.
    int nc = 0;
    int nfound = 0;
    int candidates_independent = 0; // including those beyond the storage
    lkrn_dense_matrix::Dense_Matrix<Cf> v{144, Max_Basis};
    std::array<bool, Max_Basis> complex_flag{};
    // Distinct absolute values of the non-integral parts, shared by all functions of the irrep.
    // The index is the symbol number, so the order of insertion fixes which value is called r0.
    std::vector<float> constants;
    // An orthonormal basis of the functions kept, in double precision.
    std::vector<std::vector<std::complex<double>>> ortho;
};

// A candidate whose part outside the functions kept is below this fraction of its size is
// one of their combinations: the matrices are single-precision values, or read with a few
// decimals, so a combination never comes out exact and the library's absolute test alone
// would keep, say, exp(2 pi i/3) times a function as a new one and miss a true one.
constexpr double Dependence_Noise = 1.0e-3;

// The part of psi outside the functions kept, and whether it is only noise.
bool within_kept(const Irrep_Basis &B, const std::vector<Cf> &psi,
                 std::vector<std::complex<double>> &rest) {
    // Subtracts the projection on each kept orthonormal vector in turn, taking each dot product
    // with what is already left, which loses less to rounding than projecting the original psi.
    // The test is relative: a candidate of norm 2 is dependent when its remainder is at most
    // 0.002. A null psi also gives true, since 0 <= 0. On false, rest holds the new direction, not
    // yet normalised.
    const auto nc = static_cast<std::size_t>(B.nc);
    rest.assign(nc, {});
    double size = 0;
    for (std::size_t k = 0; k < nc; ++k) {
        rest[k] = std::complex<double>(psi[k]);
        size += std::norm(rest[k]);
    }
    for (const auto &q : B.ortho) {
        std::complex<double> dot = 0;
        for (std::size_t k = 0; k < nc; ++k)
            dot += std::conj(q[k]) * rest[k];
        for (std::size_t k = 0; k < nc; ++k)
            rest[k] -= dot * q[k];
    }
    double left = 0;
    for (std::size_t k = 0; k < nc; ++k)
        left += std::norm(rest[k]);
    return std::sqrt(left) <= Dependence_Noise * std::sqrt(size);
}

// Applies the projection operator for each pair of irrep indices lam, mu and each unit vector
// alpha placed on the first sublattice, so d = 2 gives 2*2*3 = 12 candidates. Those that are
// neither null nor dependent become columns of B.v in the order found. All of B is reset except nc
// and constants.
void project(int nu, Irrep_Basis &B) {
    const int d = irrep_dims[static_cast<std::size_t>(nu - 1)];
    mg::init_err_mathgen();
    B.v = lkrn_dense_matrix::Dense_Matrix<Cf>(144, Max_Basis);
    B.nfound = B.candidates_independent = 0;
    B.complex_flag.fill(false);
    B.ortho.clear();
    std::vector<Cf> psi(static_cast<std::size_t>(3 * Max_Sublattices));
    std::vector<std::complex<double>> rest;
    for (int lam = 1; lam <= d; ++lam)
        for (int mu = 1; mu <= d; ++mu)
            for (int alpha = 0; alpha < 3; ++alpha) {
                std::fill(psi.begin(), psi.end(), Cf{});
                for (int gi = 0; gi < num_gk_ops; ++gi) {
                    const auto g = static_cast<std::size_t>(gi);
                    const int jp = sublattice_image[g][0];
                    // Phases are in turns: the operator's phase for the first sublattice and the
                    // irrep element's own are added, then turned into exp(-2 pi i theta). A theta
                    // of 0.25 gives w = -i.
                    const double theta = static_cast<double>(returning_phases[g][0]) +
                                         irrep_phase(lam, mu, nu, gi + 1);
                    const Cf w(static_cast<float>(std::cos(-Two_Pi * theta)),
                               static_cast<float>(std::sin(-Two_Pi * theta)));
                    const float mod = irrep_modulus(lam, mu, nu, gi + 1);
                    for (int c = 0; c < 3; ++c)
                        psi[static_cast<std::size_t>(3 * (jp - 1) + c)] +=
                            w * (static_cast<float>(vector_rep_matrices[g](c, alpha)) * mod);
                }
                double S = 0, Sim = 0;
                for (int k = 0; k < B.nc; ++k) {
                    S += std::abs(std::complex<double>(psi[static_cast<std::size_t>(k)]));
                    Sim += std::fabs(psi[static_cast<std::size_t>(k)].imag());
                }
                if (S <= 0.002 && Sim <= 0.002)
                    continue;
                bool dependent = within_kept(B, psi, rest);
                if (!dependent && B.candidates_independent > 0) {
                    mg::Linear_DependentC(psi, B.nc, B.v, B.nc, B.nfound, dependent);
                    if (mg::ERR_MathGen) {
                        rt::write_record(Console, var(mg::ERR_MathGen_Mess, 150));
                        mg::init_err_mathgen();
                        dependent = true;
                    }
                }
                if (dependent)
                    continue;
                // Functions past the storage are counted for the warning only.
                ++B.candidates_independent;
                if (B.nfound == Max_Basis)
                    continue;
                const auto n = static_cast<std::size_t>(B.nfound++);
                for (int k = 0; k < B.nc; ++k)
                    B.v(static_cast<std::size_t>(k), n) = psi[static_cast<std::size_t>(k)];
                B.complex_flag[n] = Sim > 0.002;
                // rest still holds the remainder from within_kept. Its norm cannot be zero here,
                // because a zero remainder would have been reported as dependent. Normalising it
                // keeps ortho orthonormal, which the dot products in within_kept rely on.
                double left = 0;
                for (const auto &x : rest)
                    left += std::norm(x);
                for (auto &x : rest)
                    x /= std::sqrt(left);
                B.ortho.push_back(rest);
            }
}

// Treats each column by one of two routes: if six times each part is integral, it divides by the
// smallest part present; otherwise it divides by the largest integral part and records what stays
// non-integral as constants. One real divisor for the whole column keeps the ratios between
// components.
void scale(Irrep_Basis &B) {
    B.constants.clear();
    const auto nc = static_cast<std::size_t>(B.nc);
    std::vector<float> R(nc), I(nc), R6(nc), I6(nc);
    for (int n = 0; n < B.nfound; ++n) {
        const auto nn = static_cast<std::size_t>(n);
        for (std::size_t k = 0; k < nc; ++k) {
            R[k] = B.v(k, nn).real();
            I[k] = B.v(k, nn).imag();
            // Six is a common denominator of halves and thirds: parts 1 and 0.5 become 6 and 3 and
            // pass, while 0.866 becomes 5.196 and fails.
            R6[k] = 6 * R[k];
            I6[k] = 6 * I[k];
        }
        float div = 1;
        if (mg::zbelongv(R6) && mg::zbelongv(I6)) {
            // Zero means no value found yet. The 0.02 floor keeps rounding noise from becoming the
            // divisor; parts 1 and 0.5 give D = 0.5 and the column 2 and 1.
            float D = 0;
            for (std::size_t k = 0; k < nc; ++k)
                for (float x : {std::fabs(R[k]), std::fabs(I[k])})
                    if (x > 0.02f && (D == 0 || x < D))
                        D = x;
            if (D > 0)
                div = D;
            for (std::size_t k = 0; k < nc; ++k)
                B.v(k, nn) /= div;
            continue;
        }
        // Starting at 1 means the column is never enlarged. Parts 2 and 1.732 give M = 2 and
        // become 1 and 0.866, of which 0.866 is recorded below.
        float M = 1;
        for (std::size_t k = 0; k < nc; ++k)
            for (float x : {R[k], I[k]})
                if (mg::zbelongn(x))
                    M = std::max(M, std::fabs(x));
        if (M > 1)
            for (std::size_t k = 0; k < nc; ++k)
                B.v(k, nn) /= M;
        // Real parts of a function are scanned before its imaginary ones, so with real 0.5 and
        // imaginary 0.866 in the first function, r0 is the real value and r1 the imaginary one.
        for (int part = 0; part < 2; ++part)
            for (std::size_t k = 0; k < nc; ++k) {
                const float x = part == 0 ? B.v(k, nn).real() : B.v(k, nn).imag();
                if (mg::zbelongn(x))
                    continue;
                // Signs are ignored: 0.866 and -0.866 share one symbol and part_line writes the
                // sign. Its lookup uses the same tolerance of 0.001.
                bool known = false;
                for (float r : B.constants)
                    known = known || std::fabs(std::fabs(x) - r) < 0.001f;
                // Past fifty constants a value is written as itself, not by a symbol.
                if (!known && static_cast<int>(B.constants.size()) < Max_Constants)
                    B.constants.push_back(std::fabs(x));
            }
    }
}

// Looks at all components of the function, not just those of the atoms on the current line, so a
// function keeps one number format across its blocks.
bool all_integer(const Irrep_Basis &B, int n, bool imag) {
    for (int k = 0; k < B.nc; ++k) {
        const Cf z = B.v(static_cast<std::size_t>(k), static_cast<std::size_t>(n));
        if (!mg::zbelongn(imag ? z.imag() : z.real()))
            return false;
    }
    return true;
}

std::string component_values(const Irrep_Basis &B, int n, int j, bool imag, bool integer) {
    std::string t = "(";
    for (int c = 0; c < 3; ++c) {
        const Cf z = B.v(static_cast<std::size_t>(3 * j + c), static_cast<std::size_t>(n));
        const float x = imag ? z.imag() : z.real();
        t += integer ? i(nint(x), 5) : f(x, 5, 2);
    }
    return t + ") ";
}

// t is a 1-based column, so 6 puts the first character at index 5, right after "BASR ". A line
// that is too short is padded with blanks before the fields overwrite it.
void write_fields(std::string &line, std::size_t t, const std::string &fields) {
    if (line.size() < t - 1 + fields.size())
        line.resize(t - 1 + fields.size(), ' ');
    line.replace(t - 1, fields.size(), fields);
}

// The BASR or BASI line of sublattice j and its component texts X, Y, Z; T the total
// length of the terms.
std::string part_line(const Irrep_Basis &B, int j, bool imag, std::array<std::string, 3> &xyz,
                      int &T) {
    // Writes the numbers of each function at fixed columns and at the same time appends a signed
    // term with the function's letter to X, Y or Z. An all-integral triple takes three columns per
    // number, another triple eight. Parts 1, -2, 0 of the second function, letter v, add the terms
    // +v and -2v and nothing for Z.
    std::string line = imag ? "BASI " : "BASR ";
    std::size_t t = 6;
    xyz = {};
    // Each term adds the full length of its component text so far, so +u followed by -v counts 2 +
    // 4. The caller just asks whether T is at least 1, that is, whether a term was written.
    T = 0;
    for (int n = 0; n < B.nfound; ++n) {
        const char L = Coefficient_Letters[static_cast<std::size_t>(n)];
        std::array<float, 3> v{};
        for (int c = 0; c < 3; ++c) {
            const Cf z = B.v(static_cast<std::size_t>(3 * j + c), static_cast<std::size_t>(n));
            v[static_cast<std::size_t>(c)] = imag ? z.imag() : z.real();
        }
        if (mg::zbelongv(v)) {
            std::string fields;
            for (int c = 0; c < 3; ++c) {
                const int m = nint(v[static_cast<std::size_t>(c)]);
                fields += i(m, 3);
                if (m == 0)
                    continue;
                std::string &X = xyz[static_cast<std::size_t>(c)];
                X += m > 0 ? "+" : "-";
                if (std::abs(m) != 1)
                    X += lkrn_runtime::int_text(std::abs(m));
                X += L;
                T += static_cast<int>(rtrim(X).size());
            }
            write_fields(line, t, fields);
            t += 10;
        } else {
            std::string fields;
            for (int c = 0; c < 3; ++c) {
                const float x = v[static_cast<std::size_t>(c)];
                fields += f(x, 8, 4);
                if (std::fabs(x) <= 0.001f)
                    continue;
                std::string &X = xyz[static_cast<std::size_t>(c)];
                X += x > 0 ? "+" : "-";
                if (mg::zbelongn(x)) {
                    if (const int m = std::abs(nint(x)); m != 1)
                        X += lkrn_runtime::int_text(m);
                } else {
                    // Constants are stored without sign, hence the absolute value. A match on
                    // entry 0 gives r0.u; a value that found no room in the table is written in
                    // figures, as in 0.8660.u.
                    int found = -1;
                    for (std::size_t m = 0; m < B.constants.size() && found < 0; ++m)
                        if (std::fabs(std::fabs(x) - B.constants[m]) < 0.001f)
                            found = static_cast<int>(m);
                    X += found >= 0 ? constant_symbol(found) + "."
                                    : trim(f(std::fabs(x), 8, 4)) + ".";
                }
                X += L;
                T += static_cast<int>(rtrim(X).size());
            }
            write_fields(line, t, fields);
            t += 25;
        }
    }
    // A blank takes the place of a leading plus, and Factor_Common_Symbol allows for a first term
    // without a sign. An empty component becomes 0 only when some component has a term; otherwise
    // all three stay empty.
    for (std::string &X : xyz) {
        if (!X.empty() && X[0] == '+')
            X[0] = ' ';
        if (T >= 1 && trim(X).empty())
            X = "0";
    }
    return rtrim(line);
}

float constant_value(const std::string &sym, const std::vector<float> &constants) {
    for (std::size_t m = 0; m < constants.size(); ++m)
        if (constant_symbol(static_cast<int>(m)) == sym)
            return constants[m];
    return 0;
}

// Component by component negation of "a,b,c": "-" dropped or added, "0" kept.
std::string negated(const std::string &b) {
    // With fewer than two commas there are not three components, and the text is returned as it
    // is. For three, u,-v,0 becomes -u,v,0.
    const std::size_t c1 = b.find(','), c2 = b.rfind(',');
    if (c1 == std::string::npos || c1 == c2)
        return b;
    std::string out;
    for (std::string comp : {b.substr(0, c1), b.substr(c1 + 1, c2 - c1 - 1), b.substr(c2 + 1)}) {
        if (!comp.empty() && comp[0] == '-')
            comp.erase(0, 1);
        else if (comp.empty() || comp[0] != '0')
            comp = "-" + comp;
        out += (out.empty() ? "" : ",") + comp;
    }
    return no_blanks(out);
}

} // namespace

// Pulls a symbol shared by all terms out of the triple: " r0.u", "-r0.v" and "0" become
// r0.(u,-v,0). As soon as one term lacks the symbol, the plain triple is returned.
std::string Factor_Common_Symbol(const std::string &x, const std::string &y, const std::string &z) {
    const std::array<std::string, 3> comp = {rtrim(x), rtrim(y), rtrim(z)};
    const std::string R = "(" + comp[0] + "," + comp[1] + "," + comp[2] + ")";
    const std::size_t dot = R.find('.');
    if (dot == std::string::npos || dot < 2)
        return R;
    const std::string sigma = R.substr(dot - 2, 2);
    std::vector<int> signs;
    for (const std::string &c : comp) {
        // Every sign position counts, however many terms the component has.
        int count = 0;
        Sign_Positions(c, count, signs);
        std::vector<std::size_t> starts;
        for (int p : signs)
            starts.push_back(static_cast<std::size_t>(p - 1));
        if (starts.empty()) {
            if (c.find(sigma) == std::string::npos && c != "0")
                return R;
            continue;
        }
        // The first term can lack a sign: " r0.u-r0.v" has its only sign at index 5, so 0 is added
        // and the terms start at 0 and 5.
        if (starts.front() != 0)
            starts.insert(starts.begin(), 0);
        for (std::size_t q = 0; q < starts.size(); ++q) {
            const std::size_t e = q + 1 < starts.size() ? starts[q + 1] : c.size();
            if (c.substr(starts[q], e - starts[q]).find(sigma) == std::string::npos)
                return R;
        }
    }
    std::string out = sigma + ".(";
    for (std::size_t n = 0; n < 3; ++n) {
        std::string c = comp[n];
        for (std::size_t p = c.find(sigma); p != std::string::npos; p = c.find(sigma, p))
            c.replace(p, std::min<std::size_t>(3, c.size() - p),
                      std::min<std::size_t>(3, c.size() - p), ' ');
        out += no_blanks(c) + (n < 2 ? "," : ")");
    }
    return out;
}

// Merges the real and imaginary triples under one complex factor when they are equal or opposite,
// then adds an exponential form. Sk(1):r0.(u,-v,0)+ir1.(u,-v,0) becomes Sk(1): (r0+i.r1).(u,-v,0).
// The input has to be free of blanks, since the cuts are made at offsets from the dots and the i.
std::string Rewrite_Combined_Line(std::string c, const std::vector<float> &constants) {
    const std::size_t p1 = c.find('.'), pL = c.rfind('.'), pi = c.find('i');
    // These bounds keep both lengths passed to substr from wrapping below zero; the first length
    // is pi - p1 - 4.
    if (p1 != std::string::npos && pL != p1 && pi != std::string::npos && pi >= p1 + 4 && pL > pi &&
        c.size() >= pL + 3) {
        const std::size_t l = rtrim(c).size(); // 1-based position of the last character
        const std::string A = c.substr(p1 + 2, pi - 2 - (p1 + 2));
        const std::string Bt = c.substr(pL + 2, l - 1 - (pL + 2));
        const bool same = A == Bt;
        if (same || A == negated(Bt)) {
            for (std::size_t q = p1 + 1; q <= pi - 2; ++q)
                c[q] = ' ';
            // The closing bracket of the second triple is left standing, because it closes the
            // bracket opened after the colon below.
            for (std::size_t q = pL + 1; q + 1 < l; ++q)
                c[q] = ' ';
            c[p1] = c[pL] = ' ';
            c = no_blanks(c);
            if (const std::size_t colon = c.find(':'); colon != std::string::npos)
                c.insert(colon + 1, " (");
            // For opposite triples r0.A + i.r1.(-A) equals (r0 - i.r1).A, so the sign before i
            // turns to minus.
            if (const std::size_t ii = c.find('i'); ii != std::string::npos) {
                c.insert(ii + 1, ".");
                if (!same && ii >= 1)
                    c[ii - 1] = '-';
            }
            c += ".(" + A + ")";
        }
    }
    if (const std::size_t colon = c.find(':');
        colon != std::string::npos && colon + 1 < c.size() && c[colon + 1] != ' ')
        c.insert(colon + 1, " ");
    if (const std::size_t ii = c.find('i');
        ii != std::string::npos && (ii + 1 >= c.size() || c[ii + 1] != '.'))
        c.insert(ii + 1, ".");
    // Offsets count back from the closing bracket in (r0+i.r1).( where the imaginary symbol starts
    // 2 before it, the sign is 5 before and the real symbol starts 7 before.
    if (const std::size_t q = c.find(").("); q != std::string::npos && q >= 7) {
        const std::string s1 = c.substr(q - 2, 2), s2 = c.substr(q - 7, 2);
        float b = constant_value(s1, constants);
        const float a = constant_value(s2, constants);
        if (c[q - 5] == '-')
            b = -b;
        // The angle is in turns: real 0.5 and imaginary 0.866 give about 0.1667, and a minus
        // before i gives -0.1667, whose sign goes into the exponential's text.
        const double phi = std::atan2(static_cast<double>(b), static_cast<double>(a)) / Two_Pi;
        const std::string V = c.substr(q + 2, 40);
        std::string e = phi < 0 ? " . exp{-2.pi.i.          }" : " . exp{ 2.pi.i.          }";
        e.replace(15, 10, f(std::fabs(phi), 10, 7));
        c = rtrim(c) + " = " + V + e;
    }
    return c;
}

// Positions are 1-based, and the search resumes one character after each hit, so overlapping
// matches count: aa in aaa gives 1 and 2. A blank sub gives none.
void Substring_Positions(std::string_view text, std::string_view sub, int &count,
                         std::vector<int> &positions) {
    positions.clear();
    const std::string t = trim(sub);
    if (!t.empty())
        for (std::size_t p = text.find(t); p != std::string_view::npos; p = text.find(t, p + 1))
            positions.push_back(static_cast<int>(p + 1));
    count = static_cast<int>(positions.size());
}

void Sign_Positions(std::string_view text, int &count, std::vector<int> &positions) {
    positions.clear();
    const std::string t = rtrim(text);
    for (std::size_t p = 0; p < t.size(); ++p)
        if (t[p] == '+' || t[p] == '-')
            positions.push_back(static_cast<int>(p + 1));
    count = static_cast<int>(positions.size());
}

void Char_Positions(std::string_view text, char c, int &count, std::vector<int> &positions,
                    int length) {
    positions.clear();
    const auto n = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
    for (std::size_t p = 0; p < n; ++p)
        if (text[p] == c)
            positions.push_back(static_cast<int>(p + 1));
    count = static_cast<int>(positions.size());
}

void Write_Site_Atoms(int unit, int s) {
    const auto ss = static_cast<std::size_t>(s - 1);
    rt::write_record(unit, "                 X       Y       Z           for site: " + i(s, 2));
    for (int j = 0; j < site_num_sublattices[ss]; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        const Vec3f &x = sublattice_positions[ss][jj];
        rt::write_record(unit, " -> " + var(sublattice_labels[ss][jj], 8) + ": " + f(x[0], 8, 4) +
                                   f(x[1], 8, 4) + f(x[2], 8, 4) + "  : " +
                                   var(sublattice_operators[ss][jj], 60));
    }
}

// Handles one site, s being 1-based, and writes the listing and the control-file output side by
// side. For each irrep with non-zero multiplicity, project and scale run first, since the tables
// and symbols below read the scaled columns and their constants.
void Basis_Functions(int s) {
    mg::set_epsg(0.002f);
    const auto ss = static_cast<std::size_t>(s - 1);
    const int na = site_num_sublattices[ss];
    const int nlines = std::max(1, (na + 3) / 4);
    const std::string dash80(80, '-'), plus = "   " + std::string(87, '+');
    obr("");
    obr(dash80);
    obr("");
    obr(" => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
    obr("                    Calculation for SITE number: " + i(s, 2));
    obr("                (Only non-null functions are written) ");
    obr("");
    Irrep_Basis B;
    B.nc = 3 * na;
    bool site_written = false;
    for (int nu = 1; nu <= num_irreps; ++nu) {
        const int Nnu = irrep_multiplicity[static_cast<std::size_t>(nu - 1)];
        if (Nnu == 0)
            continue;
        const int d = irrep_dims[static_cast<std::size_t>(nu - 1)];
        project(nu, B);
        scale(B);
        const std::string title = " => Basis functions of Representation IRrep(" + i(nu, 2) +
                                  ") of dimension " + i(d, 2) + " contained" + i(Nnu, 2) +
                                  " times in GAMMA";
        obr("");
        obr(plus);
        obr(title);
        obr(plus);
        obr("");
        // The atom table is written once, ahead of the first irrep that occurs, so a site with
        // none of them writes nothing to this unit.
        if (!site_written) {
            Write_Site_Atoms(Unit_Ks, s);
            site_written = true;
        }
        ks("");
        ks(title);
        ks("    Representation number    : " + i(nu, 2) + " for Site: " + i(s, 2));
        ks("    Number of basis functions: " + i(B.nfound, 2));
        if (B.candidates_independent > B.nfound) {
            const std::string w = " => Warning! " + rt::int_text(B.candidates_independent) +
                                  " basis functions found, only the first " +
                                  rt::int_text(Max_Basis) + " are kept";
            rt::write_record(Console, w);
            obr("");
            obr(w);
            ks(w);
        }
        // Multiplicity times dimension is the expected count, 4 for an irrep of dimension 2
        // contained twice. candidates_independent is compared and not nfound, so functions left
        // out for lack of storage do not look like a shortage.
        if (!full_group_irreps) {
            const int found = B.candidates_independent;
            if (found > Nnu * d) {
                const std::string w = " => Warning! more basis functions than allowed! Look for "
                                      "linear dependencies ...";
                rt::write_record(Console, w);
                obr("");
                obr(w);
                ks(w);
            } else if (found < Nnu * d) {
                const std::string w =
                    " => Warning! less basis functions than expected ... continue ...";
                rt::write_record(Console, w);
                obr("");
                obr(w);
                ks(" => Warning! less basis functions than allowed! ");
            }
        }
        const auto &sym = sublattice_symbols[ss];
        const auto &lab = sublattice_labels[ss];
        for (int L = 1; L <= nlines; ++L) {
            const int a1 = 4 * L - 3, a2 = std::min(4 * L, na);
            std::string l1 = "              SYMM  ", l2 = "              Atoms:    ";
            for (int j = a1; j <= a2; ++j) {
                l1 += "   " + rtrim(sym[static_cast<std::size_t>(j - 1)]);
                l2 += "  " + var(lab[static_cast<std::size_t>(j - 1)], 8) + std::string(8, ' ');
            }
            obr(l1);
            obr(l2);
            for (int n = 0; n < B.nfound; ++n) {
                std::string re = " BsV(" + i(n + 1, 2) + "," + i(a1, 2) + ":" + i(a2, 2) + "):Re ";
                const bool ir = all_integer(B, n, false);
                for (int j = a1; j <= a2; ++j)
                    re += component_values(B, n, j - 1, false, ir);
                obr(re);
                if (B.complex_flag[static_cast<std::size_t>(n)]) {
                    std::string im = "               Im ";
                    const bool ii = all_integer(B, n, true);
                    for (int j = a1; j <= a2; ++j)
                        im += component_values(B, n, j - 1, true, ii);
                    obr(im);
                }
            }
            obr(" ");
        }

        // The symbolic coefficients and the control-file block.
        obr("");
        obr(" ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: "
            "coefficients u,v,w,p,q ....(may be complex!)");
        obr("       ");
        obr("       The general expressions of the Fourier coefficients Sk(j) of the atoms "
            "non-related ");
        obr("       by lattice translations are the following:");
        ks("");
        ks(" ----- Block-of-lines for PCR start just below this line");
        // A GEN input has no symbol: the lattice letter keeps the line readable.
        ks((spgr_symbol.empty() ? site_lattice.substr(0, 1) : spgr_symbol.substr(0, 1)) +
           " -1                           <--Space group symbol for hkl generation");
        ks("! Nsym   Cen  Laue Ireps N_Bas ");
        ks(i(na, 6) + i(1, 6) + i(1, 6) + i(-1, 6) + i(B.nfound, 6));
        ks("! Real(0)-Imaginary(1) indicator for Ci");
        if (B.nfound == 0)
            ks("");
        for (int first = 0; first < B.nfound; first += 9) {
            std::string z;
            for (int n = first; n < std::min(B.nfound, first + 9); ++n)
                z += i(0, 3);
            ks(z);
        }
        for (int j = 0; j < na; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            ks("SYMM " + var(sym[jj], 60));
            obr("");
            const Vec3f &x = sublattice_positions[ss][jj];
            obr("       SYMM " + var(sym[jj], 60) + "   Atom: " + var(lab[jj], 8) + f(x[0], 8, 4) +
                f(x[1], 8, 4) + f(x[2], 8, 4));
            // X is filled twice, first with the real and then with the imaginary terms, so P has
            // to take the real triple before the second part_line call overwrites it.
            std::array<std::string, 3> X;
            int T = 0;
            ks(part_line(B, j, false, X, T));
            std::string P = "       Sk(" + i(j + 1, 2) + "): ";
            if (T >= 1)
                P += rtrim(Factor_Common_Symbol(X[0], X[1], X[2]));
            int Ti = 0;
            const std::string basi = part_line(B, j, true, X, Ti);
            std::string Q;
            // Without a real part P ends at column 14, so a length of 16 or more shows that a real
            // triple precedes and a plus is needed.
            if (Ti >= 1)
                Q = (rtrim(P).size() >= 16 ? "  + i  " : "    i  ") +
                    Factor_Common_Symbol(X[0], X[1], X[2]);
            ks(basi);
            const std::string C = Rewrite_Combined_Line(no_blanks(P) + no_blanks(Q), B.constants);
            obr("       " + rtrim(C));
        }
        if (!B.constants.empty()) {
            obr("");
            obr("");
            obr("        Values of real constants r0,r1,...");
            for (std::size_t first = 0; first < B.constants.size(); first += 10) {
                std::string l = first == 0 ? std::string(10, ' ') : std::string();
                for (std::size_t m = first; m < std::min(B.constants.size(), first + 10); ++m)
                    l += "    " + constant_symbol(static_cast<int>(m)) + " = " +
                         f(B.constants[m], 10, 6);
                obr(l);
            }
            obr("");
            const std::string b7(7, ' ');
            obr(b7 + " To simplify the expressions of the Fourier vector coefficients Sk(j), "
                     "check combinations of values by pairs ");
            obr(b7 + " Usually these real constants are related to k-vector, they can "
                     "constitute real and/or imaginary parts of exp{+/-2.pi.i.K.T },");
            obr(b7 + " being T the translation associated to a symmetry operator");
            obr(b7 + " In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...");
            obr(b7 + " Look for common factors and conjugation operations to further simplify "
                     "the expressions ");
        }
        ks(" ----- End-of-block of lines for PCR ");
    }
    obr(dash80);
}

} // namespace lkrn_orbisect
