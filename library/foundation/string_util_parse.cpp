// Number, fraction and symbolic-expression readers: getnum, read_fract, operator and setting-change
// texts.
#include "library/foundation/string_util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "library/foundation/string_util_detail.h"
#include "library/runtime/format.h"

namespace lkrn_string_utilities {

using detail::is_digit;
using lkrn_text::len_trim;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Mess_Not_Number =
    "The variable cannot be computed as a number in GETNUM ";
// Reported for a minus inside the mantissa and for a character in the exponent that is not a
// digit.
constexpr std::string_view Mess_Limits = "Limits of digit variable exceeded in GETNUM";
constexpr std::string_view Mess_Illegal = " The provided symbol is illegal: ";

// One numeric word of getnum (upper-cased on the fly). Returns false with the
// error pair set when the word is not a number.
bool numeric_word(std::string_view word, float &value, int &ival) {
    for (char c : word) {
        char u = lkrn_text::upper(c);
        if (u != 'E' && !is_digit(u) && u != '.' && u != '-') {
            detail::set_err(Mess_Not_Number);
            return false;
        }
    }
    const std::size_t n = word.size();
    std::size_t start = 0;
    float sign = 1.0f;
    if (word[0] == '-') {
        sign = -1.0f;
        start = 1;
    }
    std::size_t epos = n;
    for (std::size_t i = 0; i < n; ++i)
        if (lkrn_text::upper(word[i]) == 'E') {
            epos = i;
            break;
        }
    // q: 1-based position of the first point, or just past the mantissa.
    std::size_t q = epos + 1;
    for (std::size_t i = 0; i < n; ++i)
        if (word[i] == '.') {
            q = i + 1;
            break;
        }
    // Power of ten of the first digit. For "-12.5" start is 1 and q is 4, so it is 1, and the
    // digits add up as 10 + 2 + 0.5.
    int power = static_cast<int>(q) - static_cast<int>(start + 1) - 1;
    float v = 0.0f;
    std::uint32_t b = 0; // wraps like the run-time's 32-bit integer
    bool before_point = true;
    for (std::size_t i = start; i < epos; ++i) {
        char c = word[i];
        if (c == '.') {
            before_point = false;
            continue;
        }
        if (c == '-') {
            detail::set_err(Mess_Limits);
            return false;
        }
        int d = c - '0';
        v = v + static_cast<float>(d) * detail::powi(10.0f, power);
        --power;
        if (before_point)
            b = 10u * b + static_cast<std::uint32_t>(d);
    }
    int k = 0;
    bool negexp = false;
    if (epos < n) {
        std::size_t i = epos + 1;
        if (i < n && word[i] == '-') {
            negexp = true;
            ++i;
        }
        for (; i < n; ++i) {
            if (!is_digit(word[i])) {
                detail::set_err(Mess_Limits);
                return false;
            }
            // Beyond this every power of ten is infinite or zero anyway.
            if (k < 100000)
                k = 10 * k + (word[i] - '0');
        }
    }
    float p = detail::powi(10.0f, k);
    value = negexp ? sign * v * (1.0f / p) : sign * v * p;
    // Negated as the unsigned 32-bit value: -2147483648 has no positive partner.
    ival = static_cast<int>(sign < 0.0f ? 0u - b : b);
    return true;
}

// Positions of car outside double-quoted groups, without a capacity limit.
template <class F> void for_each_separator(std::string_view line, char car, F &&f) {
    const std::size_t n = len_trim(line);
    for (std::size_t i = 0; i < n; ++i) {
        if (line[i] == '"') {
            std::size_t close = line.substr(0, n).find('"', i + 1);
            if (close == std::string_view::npos)
                return;
            i = close;
        } else if (line[i] == car) {
            f(i);
        }
    }
}

// Cuts a triple at its first and last comma into three packed components.
std::array<std::string, 3> three_components(std::string_view s) {
    std::size_t first = s.find(',');
    std::size_t last = s.rfind(',');
    std::array<std::string, 3> c;
    if (first == std::string_view::npos) {
        c[2] = pack_string(s);
        return c;
    }
    c[0] = pack_string(s.substr(0, first));
    c[1] = first == last ? std::string() : pack_string(s.substr(first + 1, last - first - 1));
    c[2] = pack_string(s.substr(last + 1));
    return c;
}

bool read_real(std::string_view text, float &x) {
    return lkrn_runtime::read_list(text, {lkrn_runtime::In(x)}) == 0;
}

} // namespace

// Splits the line into words and stores each one as a real and as an integer. The error state is
// cleared first, so an earlier error is lost. On a bad word or a full array iv counts the values
// stored before it, and the remaining elements are 0.
void getnum(std::string_view line, std::span<float> vet, std::span<int> ivet, int &iv) {
    init_err_string();
    iv = 0;
    std::fill(vet.begin(), vet.end(), 0.0f);
    std::fill(ivet.begin(), ivet.end(), 0);
    const std::size_t cap = std::min(vet.size(), ivet.size());
    std::string_view s = line.substr(0, len_trim(line));
    std::size_t pos = 0;
    for (;;) {
        std::string_view word = detail::next_word(s, pos);
        if (word.empty())
            return;
        float v;
        int b;
        if (!numeric_word(word, v, b))
            return;
        // The check follows the conversion, so a surplus word that is no number is reported as
        // such and not as an exceeded dimension.
        if (static_cast<std::size_t>(iv) >= cap) {
            detail::set_err("Dimension of VET exceeded in GETNUM");
            return;
        }
        vet[static_cast<std::size_t>(iv)] = v;
        ivet[static_cast<std::size_t>(iv)] = b;
        ++iv;
    }
}

// Compares the integers that getnum stored with the words they came from and returns the first
// word whose whole part differs. This catches what numeric_word drops: "1.5E3" is held as 1 but
// means 1500, and 4294967297 wraps to 1. An empty result means that no differing word was found.
std::string first_unheld_integer(std::string_view line, std::span<const int> ivet, int iv) {
    std::string_view s = line.substr(0, len_trim(line));
    std::size_t pos = 0;
    const int n = std::min(iv, static_cast<int>(ivet.size()));
    for (int k = 0; k < n; ++k) {
        const std::string_view word = detail::next_word(s, pos);
        double v = 0.0;
        if (word.empty() || !lkrn_runtime::read_number_field(word, v))
            return std::string(word);
        const double whole = std::trunc(v);
        // A double holds each 32-bit integer exactly, so the comparison is exact. The negated
        // range test also catches NaN, which fails both comparisons.
        if (!(whole >= static_cast<double>(INT32_MIN) && whole <= static_cast<double>(INT32_MAX)) ||
            whole != static_cast<double>(ivet[static_cast<std::size_t>(k)]))
            return std::string(word);
    }
    return {};
}

// Whole part of the first word with its exponent applied: "1.5E3" gives 1500 where ivet[0] holds
// 1. If the word cannot be read as a number, the stored integer is returned; from a million
// upwards in size the result is 0.
int first_integer_part(std::string_view line, std::span<const int> ivet, int iv) {
    if (iv < 1 || ivet.empty())
        return 0;
    std::string_view s = line.substr(0, len_trim(line));
    std::size_t pos = 0;
    double v = 0.0;
    if (!lkrn_runtime::read_number_field(detail::next_word(s, pos), v))
        return ivet[0];
    v = std::trunc(v);
    return std::fabs(v) < 1.0e6 ? static_cast<int>(v) : 0;
}

// Reads values with an optional deviation in parentheses, such as "12.345(6)". Both arrays are
// zeroed first, so a value without parentheses has deviation 0. ic counts the values stored,
// including one whose deviation then turns out to be bad.
void getnum_std(std::string_view line, std::span<float> value, std::span<float> std, int &ic) {
    init_err_string();
    std::fill(value.begin(), value.end(), 0.0f);
    std::fill(std.begin(), std.end(), 0.0f);
    ic = 0;
    if (detail::is_blank(line)) {
        detail::set_err("Blank line");
        return;
    }
    const std::size_t cap = std::min(value.size(), std.size());
    std::array<float, 1> vv{};
    std::array<int, 1> iw{};
    int n = 0;
    // One clean number in text: exactly one word read and no error.
    auto one_number = [&](std::string_view text) {
        getnum(text, vv, iw, n);
        return n == 1 && !ERR_String;
    };
    std::string_view s = line.substr(0, len_trim(line));
    std::size_t pos = 0;
    for (;;) {
        std::string_view word = detail::next_word(s, pos);
        if (word.empty())
            return;
        std::size_t i = word.find('(');
        std::size_t j = word.find(')');
        const bool has_i = i != std::string_view::npos;
        const bool has_j = j != std::string_view::npos;
        // Accepts either no parenthesis at all or an opening one with the first closing one after
        // it.
        if ((has_i && (!has_j || j < i)) || (!has_i && has_j)) {
            detail::set_err("Wrong format using Standard values");
            return;
        }
        if (static_cast<std::size_t>(ic) >= cap) {
            detail::set_err("Dimension of VALUE exceeded in GETNUM_STD");
            return;
        }
        if (!has_i) {
            if (!one_number(word)) {
                detail::set_err("Bad format");
                return;
            }
            value[static_cast<std::size_t>(ic++)] = vv[0];
            continue;
        }
        std::string_view vpart = word.substr(0, i);
        if (!one_number(vpart)) {
            detail::set_err("Bad format");
            return;
        }
        value[static_cast<std::size_t>(ic++)] = vv[0];
        getnum(word.substr(i + 1, j - i - 1), vv, iw, n);
        std::size_t k = vpart.find('.');
        // In "12.345(6)" the parenthesis is at index 6 and the point at 2, which leaves three
        // decimals: 6 / 1000 = 0.006. Without a point, as in "120(5)", the deviation is 5 itself.
        if (n == 1 && k != std::string_view::npos && !ERR_String) {
            // Counted in units of the last written decimal.
            std[static_cast<std::size_t>(ic - 1)] =
                vv[0] / detail::powi(10.0f, static_cast<int>(i - k - 1));
        } else if (n == 1 && k == std::string_view::npos) {
            std[static_cast<std::size_t>(ic - 1)] = vv[0];
        } else {
            detail::set_err("Bad format");
            return;
        }
    }
}

// Reads the coefficient of a symbol or a shift. An empty text means 1 and a lone sign means plus
// or minus 1, because get_num_string removes the letter from terms such as "x" and "-x". "-1/2"
// gives -0.5. On failure valor is 0 and the error names the offending part.
void read_fract(std::string_view str, float &valor) {
    std::string_view t = trim_right(str);
    if (t.empty()) {
        valor = 1.0f;
        return;
    }
    if (t.size() == 1 && (t[0] == '+' || t[0] == '-')) {
        valor = t[0] == '+' ? 1.0f : -1.0f;
        return;
    }
    auto fail = [&](std::string_view what) {
        valor = 0.0f;
        std::string m(Mess_Illegal);
        m.append(trim_right(what));
        detail::set_err(m);
    };
    // A repeat count ("r*c") is no number here, whatever the list-directed reader makes of it.
    if (str.find('*') != std::string_view::npos)
        return fail(str);
    std::size_t i = str.find('/');
    if (i == std::string_view::npos) {
        float x = 0.0f;
        // NaN, an infinity or a number beyond the reals is no coefficient or shift of a cell.
        if (!read_real(str, x) || !std::isfinite(x))
            return fail(str);
        valor = x;
        return;
    }
    float num = 0.0f, den = 0.0f;
    if (!read_real(str.substr(0, i), num) || !std::isfinite(num))
        return fail(str.substr(0, i));
    // A zero denominator is as illegal as an unreadable one.
    if (!read_real(str.substr(i + 1), den) || den == 0.0f || !std::isfinite(den))
        return fail(str.substr(i + 1));
    // Two finite numbers can still give an infinite quotient, as 1e30 / 1e-30 does.
    if (!std::isfinite(num / den))
        return fail(str);
    valor = num / den;
}

// Turns one component such as "x-1/2y" into coefficients, v[j] belonging to codes[j]; with codes
// xyz that gives 1, -0.5, 0. The error state is not cleared here, so callers do that before their
// first component.
void get_num_string(std::string_view string, std::array<float, 3> &v, std::string_view codes) {
    std::array<std::size_t, 8> signs{};
    std::size_t s = 0;
    bool lead = false;
    auto add = [&](std::size_t i) {
        // Surplus signs are counted but not stored. The limit check below then refuses the text
        // before the positions are used.
        if (s < signs.size())
            signs[s] = i;
        ++s;
        lead = lead || i == 0;
    };
    for_each_separator(string, '+', add);
    for_each_separator(string, '-', add);
    v = {0.0f, 0.0f, 0.0f};
    // More than three terms cannot give three coefficients.
    if (s > 3 || (s == 3 && !lead)) {
        std::string m(Mess_Illegal);
        m.append(trim_right(string));
        detail::set_err(m);
        return;
    }
    // The plus signs were collected before the minus signs, so the positions must be put in text
    // order before the terms are cut.
    std::sort(signs.begin(), signs.begin() + s);
    std::array<std::string, 4> terms;
    std::size_t nt = 0;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= s; ++k) {
        std::size_t to = k < s ? signs[k] : string.size();
        // Skips the empty piece before a leading sign, and also an empty component, which leaves
        // all coefficients at 0.
        if (!(k == 0 && to == 0)) {
            std::string_view t = string.substr(from, to - from);
            // The plus goes but the minus stays in the term, as read_fract needs it for the sign
            // of the coefficient.
            if (!t.empty() && t[0] == '+')
                t.remove_prefix(1);
            terms[nt++] = pack_string(t);
        }
        from = to;
    }
    std::array<bool, 3> used{false, false, false};
    for (std::size_t k = 0; k < nt; ++k) {
        std::string &t = terms[k];
        std::size_t p = std::string::npos;
        std::size_t j = 0;
        for (; j < 3 && j < codes.size(); ++j) {
            p = t.find(codes[j]);
            if (p != std::string::npos)
                break;
        }
        // Such a term is left out of v without an error: "x+1/2" gives 1, 0, 0.
        if (p == std::string::npos)
            continue; // a constant term
        if (used[j]) {
            std::string m(Mess_Illegal);
            m.append(trim_right(string));
            detail::set_err(m);
            return;
        }
        used[j] = true;
        const bool slash_after = p + 1 < t.size() && t[p + 1] == '/';
        // The letter becomes a 1 where it is the whole numerator: "x/2" turns into "1/2" and
        // "-x/2" into "-1/2". Elsewhere a blank will do: "2x/3" packs to "2/3", and "-x" to "-",
        // which read_fract takes as -1.
        if ((p == 0 && (t.size() == 1 || slash_after)) || (p > 0 && t[p - 1] == '-' && slash_after))
            t[p] = '1';
        else
            t[p] = ' ';
        t = pack_string(t);
        read_fract(t, v[j]);
    }
}

// Row k of mat holds the coefficients of component k: "x-y,x,z" with codes xyz gives 1 -1 0, 1 0 0
// and 0 0 1.
void get_mat_from_symb(std::string_view symb, std::array<std::array<float, 3>, 3> &mat,
                       std::string_view codes) {
    init_err_string();
    std::array<std::string, 3> c = three_components(symb);
    for (std::size_t k = 0; k < 3; ++k)
        get_num_string(c[k], mat[k], codes);
}

// Reads a change of setting such as "(a-b,b,c;0,0,1/2)" into matrix rows and an origin shift. The
// text is put in lower case before the search, so letters in codes must be lower case to match.
// Without the separator, mat and v are left as they were.
void get_transf(std::string_view str, std::array<std::array<float, 3>, 3> &mat,
                std::array<float, 3> &v, std::string_view codes) {
    std::array<char, 4> code{'a', 'b', 'c', ';'};
    for (std::size_t i = 0; i < 4 && i < codes.size(); ++i)
        code[i] = codes[i];
    init_err_string();
    std::string work(str);
    if (std::size_t i = work.find('('); i != std::string::npos)
        work[i] = ' ';
    if (std::size_t i = work.find(')'); i != std::string::npos)
        work[i] = ' ';
    lcase(work);
    work = std::string(lkrn_text::trim(work));
    std::size_t isep = work.find(code[3]);
    if (isep == std::string::npos) {
        std::string m(" No appropriate separator (");
        m.push_back(code[3]);
        m.append(") is present in the input string:");
        m.append(trim_right(str));
        detail::set_err(m);
        return;
    }
    // The parts below are views into work, so work must not change from here on.
    std::string_view w = work;
    std::string_view matpart = w.substr(0, isep);
    std::string_view orig = w.substr(isep + 1);
    // The two halves may come in either order; the one holding the first code letter is taken as
    // the matrix.
    if (matpart.find(code[0]) == std::string_view::npos)
        std::swap(matpart, orig);
    std::array<std::string, 3> c = three_components(matpart);
    const std::string_view mcodes(code.data(), 3);
    for (std::size_t k = 0; k < 3; ++k)
        get_num_string(c[k], mat[k], mcodes);
    // The current message is copied into the new one before it is replaced, so the cause stays
    // readable. The origin is still read after a matrix error.
    if (ERR_String) {
        std::string m(" Bad matrix setting...: ");
        m.append(trim_right(ERR_String_Mess));
        detail::set_err(m);
    }
    std::array<std::size_t, 2> comma{};
    int ncomma = 0;
    for_each_separator(orig, ',', [&](std::size_t i) {
        if (ncomma < 2)
            comma[static_cast<std::size_t>(ncomma)] = i;
        // Counting goes on past the two stored positions, so that an origin with too many commas
        // is refused as well.
        ++ncomma;
    });
    if (ncomma != 2) {
        std::string m(" Bad origin setting...: ");
        m.append(trim_right(orig));
        detail::set_err(m);
        return;
    }
    read_fract(orig.substr(0, comma[0]), v[0]);
    read_fract(orig.substr(comma[0] + 1, comma[1] - comma[0] - 1), v[1]);
    read_fract(orig.substr(comma[1] + 1), v[2]);
    if (ERR_String) {
        std::string m(" Bad origing setting...: ");
        m.append(trim_right(ERR_String_Mess));
        m.append(" :: ");
        m.append(trim_right(orig));
        detail::set_err(m);
    }
}

} // namespace lkrn_string_utilities
