// Operator texts: coordinate triplets, magnetic triplets, symmetry codes,
// translation and basis-transformation texts.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "library/runtime/format.h"
#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;

// get_fraction_2dig of a multiple of 1/24 (the translations and most rotation entries the
// operator texts write) from a table of the foundation's own texts; every other value goes
// to the foundation. The texts of exact 24ths do not depend on epsg while it is far below the
// spacing of fractions of denominator 24 or less, and a value within epsg / 4 of k/24 gets the
// text of k/24, except a positive value near zero, which the foundation writes "+0".
namespace {

// The table's text of v, or null when v is no multiple of 1/24 near enough (see below).
const std::string *table_fraction(float v) {
    constexpr int Max_K = 48;
    const float eps = lkrn_math_general::epsg;
    if (!(eps >= 1.0e-7f && eps <= 1.0e-4f && std::fabs(v) <= static_cast<float>(Max_K) / 24.0f))
        return nullptr;
    static const std::array<std::string, 2 *Max_K + 1> texts = [] {
        std::array<std::string, 2 * Max_K + 1> t;
        for (int k = -Max_K; k <= Max_K; ++k)
            t[static_cast<std::size_t>(k + Max_K)] =
                lkrn_string_utilities::get_fraction_2dig(static_cast<float>(k) / 24.0f);
        return t;
    }();
    const int k = static_cast<int>(std::lround(v * 24.0f));
    const float exact = static_cast<float>(k) / 24.0f;
    if (std::fabs(v - exact) <= 0.25f * eps && !(k == 0 && v > 0.0f))
        return &texts[static_cast<std::size_t>(k + Max_K)];
    return nullptr;
}

// Appends the fraction text of v, without its leading "+" when drop_plus is set.
void append_fraction(std::string &out, float v, bool drop_plus) {
    const std::string *t = table_fraction(v);
    std::string slow;
    if (!t) {
        slow = lkrn_string_utilities::get_fraction_2dig(v);
        t = &slow;
    }
    std::string_view f = *t;
    if (drop_plus && !f.empty() && f[0] == '+')
        f.remove_prefix(1);
    out += f;
}

} // namespace

// get_fraction_2dig of a multiple of 1/24 (the translations and most rotation entries the
// operator texts write) from a table of the foundation's own texts; every other value goes
// to the foundation. The texts of exact 24ths do not depend on epsg while it is far below the
// spacing of fractions of denominator 24 or less, and a value within epsg / 4 of k/24 gets the
// text of k/24, except a positive value near zero, which the foundation writes "+0".
std::string detail::fraction_text(float v) {
    const std::string *t = table_fraction(v);
    return t ? *t : lkrn_string_utilities::get_fraction_2dig(v);
}

namespace {

// An optionally signed run of digits and nothing else (leading blanks allowed), read by the
// run-time's list-directed input; false as well for a value beyond the range of int.
bool read_whole_int(std::string_view t, int &out) {
    t = trim_left(t);
    std::string_view digits = t;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    int v = 0;
    if (lkrn_runtime::read_list(t, {v}) != 0)
        return false;
    out = v;
    return true;
}

int letter_column(char c) {
    switch (c) {
    case 'x':
    case 'X':
        return 0;
    case 'y':
    case 'Y':
        return 1;
    case 'z':
    case 'Z':
        return 2;
    default:
        return -1;
    }
}

bool is_dec(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void read_xsym(std::string_view Symb, int Start_Pos, Rot3 &Rot, Vec3f *Tr,
               std::optional<bool> Check_Det) {
    init_err_symm();
    Rot = Rot3{};
    if (Tr)
        *Tr = {0, 0, 0};
    const std::size_t end = trim_right(Symb).size();
    std::size_t pos = Start_Pos > 0 ? static_cast<std::size_t>(Start_Pos - 1) : 0;
    for (int field = 0; field < 3; ++field) {
        int sign = 1, coef = 1, const_sign = 1, den = 0, decimals = 0;
        float num = 0.0f, constant = 0.0f;
        bool slash = false, point = false, content = false, digits = false;
        // A second constant term ("x+1/2+1/4") adds to the first.
        auto fold = [&]() {
            if (digits)
                constant += static_cast<float>(const_sign) *
                            (den > 0 ? num / static_cast<float>(den) : num);
            num = 0.0f;
            den = decimals = 0;
            slash = point = digits = false;
        };
        while (pos < end) {
            char c = Symb[pos];
            if (c == ' ') {
                ++pos;
                continue;
            }
            if (c == ',' || c == '*') {
                ++pos;
                break;
            }
            content = true;
            int col = letter_column(c);
            if (c == '+' || c == '-') {
                fold();
                sign = c == '+' ? 1 : -1;
            } else if (col >= 0) {
                Rot[field][col] = sign * coef;
                sign = 1;
                coef = 1;
            } else if (is_dec(c)) {
                int d = c - '0';
                if (pos + 1 < end && letter_column(Symb[pos + 1]) >= 0) {
                    coef = d;
                } else if (slash) {
                    // beyond nine digits the fraction is zero in single precision anyway
                    if (den < 100000000)
                        den = den * 10 + d;
                } else if (point) {
                    digits = true;
                    ++decimals;
                    num += static_cast<float>(d) / std::pow(10.0f, static_cast<float>(decimals));
                    const_sign = sign;
                } else {
                    digits = true;
                    num = num * 10.0f + static_cast<float>(d);
                    const_sign = sign;
                }
            } else if (c == '.') {
                point = true;
            } else if (c == '/') {
                slash = true;
            } else {
                set_error(std::string(" Invalid character... ") + c + " in operator string");
                return;
            }
            ++pos;
        }
        if (!content) {
            set_error(" Blank operator field");
            return;
        }
        fold();
        if (Tr)
            (*Tr)[field] = constant;
    }
    if ((!Check_Det || *Check_Det) && determ(Rot) == 0)
        set_error(std::string(" The above operator is wrong: ") + std::string(Symb));
}

std::string get_symsymbi(const Rot3 &Rot, const Vec3f &Tr) {
    static const char letters[3] = {'x', 'y', 'z'};
    std::string out;
    for (int i = 0; i < 3; ++i) {
        std::string f;
        for (int j = 0; j < 3; ++j) {
            int k = Rot[i][j];
            if (k == 0)
                continue;
            if (k == 1)
                f += '+';
            else if (k == -1)
                f += '-';
            else
                f += (k > 0 ? "+" : "-") + int_text(std::abs(k));
            f += letters[j];
        }
        if (std::fabs(Tr[i]) > 0.0002f)
            append_fraction(f, Tr[i], false);
        f.resize(std::min<std::size_t>(f.size(), 25)); // no blanks in its pieces
        if (!f.empty() && f[0] == '+')
            f.erase(0, 1);
        if (i > 0)
            out += ',';
        out += f;
    }
    return out;
}

std::string get_symsymbr(const Mat3f &Rot_Real, const Vec3f &Tr) {
    static const char letters[3] = {'x', 'y', 'z'};
    std::string out;
    out.reserve(48);
    for (int i = 0; i < 3; ++i) {
        bool first = true;
        float mag = 0.0f;
        for (int j = 0; j < 3; ++j) {
            float r = Rot_Real[i][j];
            mag += std::fabs(r);
            // Within the translations' tolerance of zero: the residue of a matrix typed in
            // decimals (2/3 as 0.6666667), no term (it wrote "0y", read back as nothing).
            if (std::fabs(r) <= 0.0002f)
                continue;
            if (std::fabs(std::fabs(r) - 1.0f) <= 0.0002f) {
                out += r < 0 ? "-" : (first ? "" : "+");
                out += letters[j];
                first = false;
                continue;
            }
            std::string term;
            {
                std::string f = fraction_text(r); // packed: no blanks
                if (first && !f.empty() && f[0] == '+')
                    f.erase(0, 1);
                std::size_t sl = f.find('/');
                if (sl != std::string::npos) {
                    std::size_t ns = (!f.empty() && (f[0] == '+' || f[0] == '-')) ? 1 : 0;
                    std::string numer = f.substr(ns, sl - ns);
                    if (numer == "1")
                        term = f.substr(0, ns) + letters[j] + f.substr(sl);
                    else
                        term = f.substr(0, sl) + letters[j] + f.substr(sl);
                } else {
                    term = f + letters[j];
                }
            }
            out += term;
            first = false;
        }
        if (std::fabs(Tr[i]) > 0.0002f || first)
            append_fraction(out, Tr[i], mag <= 0.0006f);
        if (i < 2)
            out += ',';
    }
    return out; // no piece holds a blank
}

void read_msymm(std::string_view Symb, Rot3 &Rot, int &Time_Rev, std::optional<bool> Check_Det) {
    init_err_symm();
    Time_Rev = 0;
    Rot = Rot3{};
    std::string s = lower(trim_left(Symb));
    std::size_t comma = s.rfind(',');
    if (comma == std::string::npos) {
        set_error(std::string(" Blank operator field ") + std::string(Symb));
        return;
    }
    {
        std::string_view t = trim(std::string_view(s).substr(comma + 1));
        if (!read_whole_int(t, Time_Rev))
            Time_Rev = 0;
    }
    std::string ops = s.substr(0, comma);
    std::size_t pos =
        (ops.size() >= 4 && (ops.compare(0, 4, "msym") == 0 || ops.compare(0, 4, "dsym") == 0)) ? 5
                                                                                                : 0;
    const std::size_t end = trim_right(ops).size();
    for (int field = 0; field < 3; ++field) {
        int sign = 1;
        bool content = false;
        while (pos < end) {
            char c = ops[pos];
            if (c == ' ') {
                ++pos;
                continue;
            }
            if (c == ',' || c == '*') {
                ++pos;
                break;
            }
            content = true;
            if (c == '+')
                sign = 1;
            else if (c == '-')
                sign = -1;
            else if (c == 'u' || c == 'v' || c == 'w') {
                Rot[field][c - 'u'] = sign;
                sign = 1;
            } else {
                set_error(std::string(" Invalid character... ") + c + " in Sym. Op.");
                return;
            }
            ++pos;
        }
        if (!content) {
            set_error(std::string(" Blank operator field ") + std::string(Symb));
            return;
        }
    }
    if (Check_Det && *Check_Det && determ(Rot) == 0)
        set_error(std::string(" The above operator is wrong ") + std::string(Symb));
}

void read_symtrans_code(std::string_view Code, int &Num_Op, Vec3f &Tr) {
    Num_Op = 1;
    Tr = {0, 0, 0};
    std::string_view c = trim(Code);
    if (c.empty())
        return;
    c = c.substr(0, 20);
    std::size_t us = c.find('_');
    std::size_t start = us == std::string_view::npos ? 0 : us + 1;
    std::size_t dot = c.find('.', start);
    auto read_int = [](std::string_view t, int &out) { return read_whole_int(trim(t), out); };
    int n = 1;
    if (read_int(
            c.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start),
            n))
        Num_Op = n;
    if (dot != std::string_view::npos) {
        int v = 0;
        if (read_int(c.substr(dot + 1), v))
            Tr = {static_cast<float>(v / 100 - 5), static_cast<float>((v % 100) / 10 - 5),
                  static_cast<float>(v % 10 - 5)};
    }
}

bool write_symtrans_code(int Num_Op, const Vec3f &Tr, std::string &Code) {
    Code.clear();
    if (Num_Op < 1)
        return true;
    if (Num_Op > 999) {
        set_error(" Operator number above 999 cannot be written in a symmetry code");
        return false;
    }
    int t[3];
    bool shifted = false;
    for (int i = 0; i < 3; ++i) {
        t[i] = nint(Tr[i]);
        if (!std::isfinite(Tr[i]) || t[i] < -5 || t[i] > 4) {
            set_error(" Lattice shift outside -5..4 cannot be written in a symmetry code");
            return false;
        }
        shifted = shifted || t[i] != 0;
    }
    Code = "_" + int_text(Num_Op);
    if (shifted) {
        Code += '.';
        for (int i = 0; i < 3; ++i)
            Code += static_cast<char>('0' + t[i] + 5);
    } else if (Code == "_1") {
        Code.clear();
    }
    return true;
}

std::string get_transl_symbol(const Vec3f &Tr) {
    std::string t;
    for (int i = 0; i < 3; ++i) {
        t += trim(get_fraction_2dig(Tr[i]).substr(0, 6));
        if (i < 2)
            t += ',';
    }
    for (char &c : t)
        if (c == '+')
            c = ' ';
    return "(" + t + ")";
}

std::string get_trasfm_symbol(const Rot3 &Mat, const Vec3f &Orig, std::optional<bool> Basis_First) {
    std::string basis = get_symsymbi(Mat, Vec3f{0, 0, 0});
    for (char &c : basis)
        if (c >= 'x' && c <= 'z')
            c = static_cast<char>(c - 'x' + 'a');
    std::string orig;
    for (int i = 0; i < 3; ++i) {
        orig += trim(get_fraction_2dig(Orig[i]).substr(0, 6));
        orig += i < 2 ? ',' : ';';
    }
    orig = remove_blanks(orig);
    for (char &c : orig)
        if (c == '+')
            c = ' ';
    orig = remove_blanks(orig);
    if (!Basis_First)
        return "(" + orig + " " + basis + ")";
    return "(" + basis + "; " + orig.substr(0, orig.size() - 1) + ")";
}

std::string sym_prod_st(std::string_view Op1_Text, std::string_view Op2_Text,
                        std::optional<bool> Reduce_Tr) {
    Symmetry_Operator_Type a, b;
    read_xsym(Op1_Text, 1, a.Rot, &a.Tr);
    read_xsym(Op2_Text, 1, b.Rot, &b.Tr);
    Symmetry_Operator_Type p = product_symop(a, b);
    if (!Reduce_Tr || *Reduce_Tr)
        p.Tr = modulo_lat(p.Tr);
    return get_symsymbi(p.Rot, p.Tr);
}

} // namespace lkrn_crystallographic_symmetry
