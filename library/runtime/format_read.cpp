// Formatted and list-directed reads of records from texts and units, and the iostat texts.
#include "library/runtime/format_read.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format_engine.h"

namespace lkrn_runtime::detail {
namespace {

using lkrn_text::upper;
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Integer text: optional sign, digits only. Empty (all blank) reads 0.
int parse_int(std::string_view t, int &out) {
    std::size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        neg = t[i] == '-';
        ++i;
    }
    std::int64_t v = 0;
    bool any = false;
    for (; i < t.size(); ++i) {
        if (!is_digit(t[i]))
            return IOSTAT_BAD_VALUE;
        v = v * 10 + (t[i] - '0');
        any = true;
        if (v > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1)
            return IOSTAT_OVERFLOW;
    }
    if (!any && i > 0)
        return IOSTAT_BAD_VALUE; // a lone sign
    if (neg)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return IOSTAT_OVERFLOW;
    out = static_cast<int>(v);
    return 0;
}

// "Inf", "Infinity", "NaN" or "NaN(alphanumerics)" after the sign, any case.
template <class T> bool parse_special(std::string_view rest, bool neg, T &out) {
    auto is_word = [&](std::string_view t, std::string_view w) {
        if (t.size() != w.size())
            return false;
        for (std::size_t k = 0; k < w.size(); ++k)
            if (upper(t[k]) != w[k])
                return false;
        return true;
    };
    if (is_word(rest, "INF") || is_word(rest, "INFINITY")) {
        out = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return true;
    }
    if (rest.size() < 3 || !is_word(rest.substr(0, 3), "NAN"))
        return false;
    rest.remove_prefix(3);
    if (!rest.empty()) {
        if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')')
            return false;
        for (char c : rest.substr(1, rest.size() - 2))
            if (!std::isalnum(static_cast<unsigned char>(c)))
                return false;
    }
    // A sign is kept (the GNU run-time reads "-NaN" as a negative NaN).
    out = std::copysign(std::numeric_limits<T>::quiet_NaN(), neg ? T(-1) : T(1));
    return true;
}

// The exponent of a real text from t[i] on: (E|D|Q)[sign]digits or sign digits.
int parse_exponent(std::string_view t, std::size_t i, bool formatted, long &expo) {
    char c = upper(t[i]);
    if (c == 'E' || c == 'D' || c == 'Q')
        ++i;
    else if (c != '+' && c != '-')
        return IOSTAT_BAD_VALUE;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        eneg = t[i] == '-';
        ++i;
    }
    if (i >= t.size())
        return IOSTAT_BAD_VALUE;
    expo = 0;
    for (; i < t.size(); ++i) {
        if (!is_digit(t[i]))
            return IOSTAT_BAD_VALUE;
        if (expo < 100000)
            expo = expo * 10 + (t[i] - '0');
    }
    // gfortran refuses exponents of five digits in formatted fields only.
    if (formatted && expo > 9999)
        return IOSTAT_BAD_VALUE;
    if (eneg)
        expo = -expo;
    return 0;
}

// Converts the plain decimal text buf[0, n) once; `huge` tells which way a
// value beyond even long double lies.
template <class T> int convert(const char *buf, int n, bool huge, bool neg, T &out) {
    T v{};
    auto r = std::from_chars(buf, buf + n, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Outside the kind's normal range: read wider, then round once more
        // (only subnormal results see that second rounding); huge values
        // become infinities and tiny ones zeros, as the GNU run-time gives them.
        long double wide = 0;
        auto r2 = std::from_chars(buf, buf + n, wide);
        if (r2.ec == std::errc::result_out_of_range)
            wide = huge ? (neg ? -HUGE_VALL : HUGE_VALL) : (neg ? -0.0L : 0.0L);
        else if (r2.ec != std::errc() || r2.ptr != buf + n)
            return IOSTAT_BAD_VALUE;
        v = static_cast<T>(wide);
    } else if (r.ec != std::errc() || r.ptr != buf + n) {
        return IOSTAT_BAD_VALUE;
    }
    out = v;
    return 0;
}

// mant * 10^e10 in T when both factors and the result are exact or once
// rounded: an exact mantissa times or over an exact power of ten rounds once,
// as the full conversion does (the classic fast path of decimal reading).
template <class T> bool fast_decimal(std::uint64_t mant, long e10, bool neg, T &out) {
    constexpr bool single = std::is_same_v<T, float>;
    constexpr std::uint64_t max_mant = single ? (1u << 24) : (std::uint64_t(1) << 53);
    constexpr long max_e10 = single ? 10 : 22;
    static constexpr T pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (FLT_EVAL_METHOD != 0 || mant > max_mant || e10 > max_e10 || e10 < -max_e10)
        return false;
    T v = static_cast<T>(mant);
    v = e10 < 0 ? v / pow10[-e10] : v * pow10[e10];
    out = neg ? -v : v;
    return true;
}

// Real text: [sign] digits [. digits] [(E|D|Q)[sign]digits | sign digits], or
// Inf/Infinity/NaN. Without a point the value takes `implied` decimals;
// without an exponent it is divided by 10^scale. Empty reads 0, and so does
// a lone point in a formatted field (as gfortran reads it).
template <class T>
int parse_real(std::string_view t, int implied, int scale, T &out, bool formatted) {
    if (t.empty()) {
        out = T(0);
        return 0;
    }
    std::size_t i = 0;
    bool neg = false;
    if (t[i] == '+' || t[i] == '-') {
        neg = t[i] == '-';
        ++i;
    }
    if (i < t.size() && !is_digit(t[i]) && t[i] != '.')
        return parse_special(t.substr(i), neg, out) ? 0 : IOSTAT_BAD_VALUE;
    // The digits and the point: counted first, copied for the full conversion
    // only when the short way does not apply.
    const std::size_t body = i;
    int digits = 0;
    long int_digits = -1;   // digits before the point, -1 while no point was seen
    long first_nz = -1;     // digits before the first non-zero one
    std::uint64_t mant = 0; // the significant digits while they fit
    int sig = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (is_digit(c)) {
            if (c != '0' && first_nz < 0)
                first_nz = digits;
            if (first_nz >= 0 && ++sig <= 19)
                mant = mant * 10 + static_cast<unsigned>(c - '0');
            ++digits;
        } else if (c == '.' && int_digits < 0) {
            int_digits = digits;
        } else {
            break;
        }
    }
    const std::size_t body_end = i;
    const bool point = int_digits >= 0;
    if (digits == 0) {
        if (formatted && point && i == t.size()) {
            out = neg ? -T(0) : T(0);
            return 0;
        }
        return IOSTAT_BAD_VALUE;
    }
    long expo = 0;
    const bool has_exp = i < t.size();
    if (has_exp)
        if (int st = parse_exponent(t, i, formatted, expo))
            return st;
    if (!point)
        expo -= implied;
    if (!has_exp)
        expo -= scale;
    if (sig <= 19 && fast_decimal(mant, expo - (point ? digits - int_digits : 0), neg, out))
        return 0;
    // The text handed to from_chars: on the stack unless the field is very long.
    char small[256];
    std::string big;
    char *buf = small;
    const std::size_t cap = t.size() + 24;
    if (cap > sizeof small) {
        big.resize(cap);
        buf = big.data();
    }
    int n = 0;
    if (neg)
        buf[n++] = '-';
    for (std::size_t q = body; q < body_end; ++q)
        buf[n++] = t[q];
    if (expo != 0) {
        buf[n++] = 'e';
        auto r = std::to_chars(buf + n, buf + cap, expo);
        n = static_cast<int>(r.ptr - buf);
    }
    // The decimal exponent of the leading digit, for values beyond long double.
    const long magnitude = (point ? int_digits : digits) - first_nz + expo;
    return convert(buf, n, magnitude > 0, neg, out);
}

int parse_logical(std::string_view t, bool &out) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '.')
        ++i;
    if (i >= t.size())
        return IOSTAT_BAD_VALUE;
    char c = upper(t[i]);
    if (c == 'T')
        out = true;
    else if (c == 'F')
        out = false;
    else
        return IOSTAT_BAD_VALUE;
    return 0;
}

// The characters of a numeric input field: blanks dropped (BN) or taken as
// zeros after the first non-blank (BZ). buf holds f.size() characters.
std::string_view squeeze(std::string_view f, bool bz, char *buf) {
    // Most fields are blanks, then a number without blanks: under either
    // setting that is the number itself, taken where it stands.
    const std::size_t lead = f.find_first_not_of(' ');
    if (lead == std::string_view::npos)
        return {buf, 0};
    if (f.find(' ', lead) == std::string_view::npos)
        return f.substr(lead);
    std::size_t n = 0;
    bool started = false;
    for (char c : f) {
        if (c == ' ') {
            // Under BZ a blank is a zero, but not before the first character
            // nor right after an exponent letter (as gfortran reads "1.D +5").
            if (!bz || !started)
                continue;
            char prev = upper(buf[n - 1]);
            if (prev == 'E' || prev == 'D' || prev == 'Q')
                continue;
            c = '0';
        }
        started = true;
        buf[n++] = c;
    }
    return {buf, n};
}

class Field_Reader {
public:
    Field_Reader(std::string_view rec, Record_Source *more, bool commas_end_fields)
        : rec_(rec), more_(more), commas_(commas_end_fields) {}

    std::string_view take(int w) {
        std::size_t from = pos_;
        pos_ += static_cast<std::size_t>(w);
        if (from >= rec_.size())
            return {};
        return rec_.substr(from, std::min<std::size_t>(w, rec_.size() - from));
    }
    // A numeric or logical field: a comma ends it early and is passed over, as the
    // Fortran run-time reads hand-written data from a file.
    std::string_view take_field(int w) {
        if (!commas_ || pos_ >= rec_.size())
            return take(w);
        const std::size_t from = pos_;
        std::string_view f = rec_.substr(from, std::min<std::size_t>(w, rec_.size() - from));
        const std::size_t c = f.find(',');
        if (c == std::string_view::npos)
            return take(w);
        pos_ = from + c + 1;
        return f.substr(0, c);
    }
    // Text of Aw padded with blanks to w where the record is short.
    void take_text(int w, std::string &s) {
        std::string_view f = take(w);
        s.assign(f);
        s.append(static_cast<std::size_t>(w) - f.size(), ' ');
    }
    void rest(std::string &s) {
        s.assign(pos_ < rec_.size() ? rec_.substr(pos_) : std::string_view());
        pos_ = rec_.size();
    }
    void skip(int n) { pos_ += static_cast<std::size_t>(n); }
    void back(int n) { pos_ = static_cast<std::size_t>(n) > pos_ ? 0 : pos_ - n; }
    void tab(int col) { pos_ = static_cast<std::size_t>(col - 1); }
    void move(const Desc &g) { pos_ = moved(g, pos_); }
    int next_record() {
        if (!more_)
            return IOSTAT_END;
        int st = more_->next(rec_);
        pos_ = 0;
        return st;
    }

private:
    std::string_view rec_;
    Record_Source *more_;
    bool commas_;
    std::size_t pos_ = 0;
};

// The targets of a read one by one, runs and implied loops expanded.
class Target_Walk {
public:
    explicit Target_Walk(std::span<const In> ins) : ins_(ins) { settle(); }
    bool more() const { return p_ < ins_.size(); }
    // The next target; the reference holds until the next call.
    [[gnu::always_inline]] const In::Target &next() {
        // Most targets are single variables.
        const In &in = ins_[p_];
        if (in.single()) [[likely]] {
            ++p_;
            if (p_ < ins_.size() && !ins_[p_].single()) [[unlikely]]
                settle();
            return in.target();
        }
        return next_element();
    }

private:
    std::span<const In> ins_;
    std::size_t p_ = 0; // first entry of the current run or loop
    std::size_t m_ = 0; // member of the loop
    std::size_t e_ = 0; // element
    In::Target cur_ = static_cast<int *>(nullptr);
    std::size_t width() const {
        return std::max<std::size_t>(1, std::min(ins_[p_].group(), ins_.size() - p_));
    }
    void settle() {
        while (p_ < ins_.size() && ins_[p_].count() == 0)
            p_ += width();
    }
    // An element of a run or loop.
    const In::Target &next_element() {
        const std::size_t e = e_;
        cur_ = std::visit([e](auto *ptr) -> In::Target { return ptr + e; }, ins_[p_ + m_].target());
        if (++m_ == width()) {
            m_ = 0;
            if (++e_ >= ins_[p_].count()) {
                e_ = 0;
                p_ += width();
                settle();
            }
        }
        return cur_;
    }
};

int read_item(Field_Reader &fr, const Desc &d, const In::Target &t, int scale, bool bz) {
    if (d.op == Op::A || (d.op == Op::G && std::holds_alternative<std::string *>(t))) {
        auto *s = std::get_if<std::string *>(&t);
        if (!s)
            return IOSTAT_FORMAT;
        if (d.w < 0)
            fr.rest(**s);
        else
            fr.take_text(d.w, **s);
        return 0;
    }
    std::string_view raw = fr.take_field(d.op == Op::L && d.w == 0 ? 1 : d.w);
    if (d.op == Op::L || (d.op == Op::G && std::holds_alternative<bool *>(t))) {
        auto *b = std::get_if<bool *>(&t);
        if (!b)
            return IOSTAT_FORMAT;
        return parse_logical(lkrn_text::trim_left(raw), **b);
    }
    char small[256];
    std::string big;
    char *buf = small;
    if (raw.size() > sizeof small) {
        big.resize(raw.size());
        buf = big.data();
    }
    std::string_view f = squeeze(raw, bz, buf);
    const bool real = std::holds_alternative<float *>(t) || std::holds_alternative<double *>(t);

    // Inf and NaN are words: blanks inside them are not squeezed out. The
    // character after the sign is the same in the squeezed and the trimmed
    // text whenever it is a letter, so the squeezed one tells when to look.
    auto letter = [](std::string_view w) {
        const std::size_t k = (w[0] == '+' || w[0] == '-') ? 1 : 0;
        const auto c = static_cast<unsigned char>(k < w.size() ? w[k] : ' ');
        // Letters of the C locale inline, other bytes as the library says.
        return c < 128 ? ((c | 32) >= 'a' && (c | 32) <= 'z') : std::isalpha(c) != 0;
    };
    if (real && !f.empty() && letter(f)) {
        if (std::string_view w = lkrn_text::trim(raw); letter(w))
            return std::holds_alternative<float *>(t)
                       ? parse_real(w, 0, 0, *std::get<float *>(t), true)
                       : parse_real(w, 0, 0, *std::get<double *>(t), true);
    }
    if (d.op == Op::I || (d.op == Op::G && std::holds_alternative<int *>(t))) {
        auto *i = std::get_if<int *>(&t);
        if (!i)
            return IOSTAT_FORMAT;
        return parse_int(f, **i);
    }
    int implied = d.d < 0 ? 0 : d.d;
    if (auto *x = std::get_if<float *>(&t))
        return parse_real(f, implied, scale, **x, true);
    if (auto *x = std::get_if<double *>(&t))
        return parse_real(f, implied, scale, **x, true);
    return IOSTAT_FORMAT;
}

} // namespace

namespace {

int format_fault(std::string why) {
    last_format_failure = std::move(why);
    return IOSTAT_FORMAT;
}

} // namespace

int format_read(std::string_view first, Record_Source *more, std::string_view fmt,
                std::span<const In> targets, bool from_file) {
    const Parsed_Format *pf;
    try {
        pf = &parsed_format(fmt);
    } catch (const Format_Error &e) {
        return format_fault(e.message);
    }
    // I0, F0.d, G0 and the like only write: a read needs the width of its fields (as
    // gfortran, the whole format is refused).
    if (pf->zero_width)
        return format_fault("Positive width required in format of a read: \"" + std::string(fmt) +
                            "\"");
    Field_Reader fr(first, more, from_file);
    std::size_t item = 0;
    Cursor cur(*pf);
    Target_Walk walk(targets);
    int scale = 0;
    bool bz = false;
    for (;;) {
        const Desc *d = nullptr;
        switch (cur.next(walk.more(), d)) {
        case Cursor::Done:
            return 0;
        case Cursor::NoData:
            return format_fault("Insufficient data descriptors in format after reversion");
        case Cursor::NewRecord:
            if (int st = fr.next_record())
                return st;
            continue;
        case Cursor::Data:
            ++item;
            if (int st = read_item(fr, *d, walk.next(), scale, bz)) {
                if (st == IOSTAT_FORMAT)
                    return format_fault("Format descriptor does not suit item " +
                                        std::to_string(item) + " of the read");
                return st;
            }
            continue;
        case Cursor::Control:
            break;
        }
        switch (d->op) {
        case Op::X:
        case Op::TR:
            fr.skip(d->n);
            break;
        case Op::TL:
            fr.back(d->n);
            break;
        case Op::T:
            fr.tab(d->n);
            break;
        case Op::Slash:
            if (int st = fr.next_record())
                return st;
            break;
        case Op::P:
            scale = d->n;
            break;
        case Op::BN:
            bz = false;
            break;
        case Op::BZ:
            bz = true;
            break;
        case Op::Open: // a group of moves, all its repeats at once
            fr.move(*d);
            if (d->set_scale != Desc::no_setting)
                scale = d->set_scale;
            if (d->set_bz != Desc::no_setting)
                bz = d->set_bz != 0;
            break;
        case Op::Lit:
            return format_fault("Literal text in the format of a read");
        default:
            break;
        }
    }
}

namespace {

// Tokens of list-directed input over one or more records.
class List_Scanner {
public:
    List_Scanner(std::string_view rec, Record_Source *more) : rec_(rec), more_(more) {}

    enum Kind { Value, Null, Slash, End, Error };

    // Next item: a value (its text in tok, quotes removed for a string), a null, or the end.
    Kind next(std::string_view &tok, int &err) {
        if (rep_left_ > 0) {
            --rep_left_;
            tok = rep_tok_;
            return rep_null_ ? Null : Value;
        }
        quoted_value = false;
        if (int st = skip_blanks()) {
            err = st;
            return st < 0 ? End : Error;
        }
        if (need_sep_) {
            need_sep_ = false;
            if (rec_[pos_] == ',' || rec_[pos_] == ';') {
                ++pos_;
                if (int st = skip_blanks()) {
                    err = st;
                    return st < 0 ? End : Error;
                }
            }
        }
        char c = rec_[pos_];
        if (c == ',' || c == ';') {
            need_sep_ = true;
            return Null;
        }
        if (c == '/')
            return Slash;
        need_sep_ = true;
        if (c == '\'' || c == '"')
            return quoted(c, tok, err);
        std::size_t from = pos_;
        while (pos_ < rec_.size() && is_digit(rec_[pos_]))
            ++pos_;
        if (pos_ > from && pos_ < rec_.size() && rec_[pos_] == '*')
            return repeat(from, tok, err);
        while (pos_ < rec_.size() && !sep(rec_[pos_]))
            ++pos_;
        tok = rec_.substr(from, pos_ - from);
        return Value;
    }

    // The last value was a quoted text (only a character target takes one).
    bool quoted_value = false;

    // The value just read is the numerator of a fraction: a slash follows it at once, and a
    // number starts right after the slash ("1/2", "-3/4", "1/.5").
    bool fraction_follows() const {
        if (quoted_value || pos_ + 1 >= rec_.size() || rec_[pos_] != '/')
            return false;
        const char c = rec_[pos_ + 1];
        return is_digit(c) || c == '.' || c == '+' || c == '-';
    }

private:
    std::string quoted_text; // a quoted value with doubled quotes or over records
    std::string_view rec_;
    Record_Source *more_;
    std::size_t pos_ = 0;
    bool need_sep_ = false;
    int rep_left_ = 0;
    bool rep_null_ = false;
    std::string_view rep_tok_;

    // The GNU run-time takes a semicolon as a comma even with decimal points.
    static bool sep(char c) { return c == ' ' || c == ',' || c == '/' || c == '\t' || c == ';'; }

    // Skips blanks; a record end counts as a blank when more records follow.
    int skip_blanks() {
        for (;;) {
            while (pos_ < rec_.size() && (rec_[pos_] == ' ' || rec_[pos_] == '\t'))
                ++pos_;
            if (pos_ < rec_.size())
                return 0;
            if (!more_)
                return IOSTAT_END;
            if (int st = more_->next(rec_))
                return st;
            pos_ = 0;
        }
    }

    // r*value, r*'text' and r* (r nulls).
    Kind repeat(std::size_t from, std::string_view &tok, int &err) {
        std::size_t k = pos_ - from;
        int r = 0;
        // Counts of more than nine digits are refused below: never accumulate them.
        for (std::size_t q = from; q < pos_ && k <= 9; ++q)
            r = r * 10 + (rec_[q] - '0');
        if (r <= 0 || k > 9) {
            err = IOSTAT_BAD_VALUE;
            return Error;
        }
        ++pos_; // the '*'
        if (pos_ < rec_.size() && (rec_[pos_] == '\'' || rec_[pos_] == '"')) {
            if (Kind kd = quoted(rec_[pos_], tok, err); kd != Value)
                return kd;
        } else {
            std::size_t v = pos_;
            while (pos_ < rec_.size() && !sep(rec_[pos_]))
                ++pos_;
            tok = rec_.substr(v, pos_ - v);
        }
        rep_tok_ = tok;
        rep_null_ = rep_tok_.empty();
        rep_left_ = r - 1;
        return rep_null_ ? Null : Value;
    }

    Kind quoted(char q, std::string_view &tok, int &err) {
        quoted_value = true;
        ++pos_;
        // Most texts lie inside the record with no doubled quote: a view will do.
        std::size_t close = rec_.find(q, pos_);
        if (close != std::string_view::npos && (close + 1 >= rec_.size() || rec_[close + 1] != q)) {
            tok = rec_.substr(pos_, close - pos_);
            pos_ = close + 1;
            return after_quote(err);
        }
        quoted_text.clear();
        for (;;) {
            if (pos_ >= rec_.size()) {
                // A string may run over a record end; an internal record's
                // end closes it (as gfortran reads an unterminated string).
                if (!more_)
                    break;
                if (int st = more_->next(rec_)) {
                    err = st;
                    return st < 0 ? End : Error;
                }
                pos_ = 0;
                continue;
            }
            char c = rec_[pos_++];
            if (c == q) {
                if (pos_ < rec_.size() && rec_[pos_] == q) {
                    quoted_text.push_back(q);
                    ++pos_;
                    continue;
                }
                break;
            }
            quoted_text.push_back(c);
        }
        tok = quoted_text;
        return after_quote(err);
    }

    // A closing quote must be followed by a separator or the end of the record.
    Kind after_quote(int &err) {
        if (pos_ < rec_.size() && !sep(rec_[pos_])) {
            err = IOSTAT_BAD_VALUE;
            return Error;
        }
        return Value;
    }
};

int store(std::string_view tok, const In::Target &t) {
    switch (t.index()) {
    case 0: {
        // The GNU run-time reports an integer overflow in list input as a bad value.
        int st = parse_int(tok, *std::get<int *>(t));
        return st == IOSTAT_OVERFLOW ? IOSTAT_BAD_VALUE : st;
    }
    case 1:
        return parse_real(tok, 0, 0, *std::get<float *>(t), false);
    case 2:
        return parse_real(tok, 0, 0, *std::get<double *>(t), false);
    case 3:
        return parse_logical(tok, *std::get<bool *>(t));
    default:
        std::get<std::string *>(t)->assign(tok);
        return 0;
    }
}

} // namespace

template <class T> bool number_field(std::string_view field, T &x) {
    if (field.empty() || field.find_first_of(" \t,;/*'\"") != std::string_view::npos)
        return false;
    T v{};
    if (parse_real(field, 0, 0, v, false) != 0)
        return false;
    x = v;
    return true;
}

int list_read(std::string_view first, Record_Source *more, std::span<const In> targets,
              bool every_target) {
    List_Scanner sc(first, more);
    for (Target_Walk walk(targets); walk.more();) {
        const In::Target &target = walk.next();
        std::string_view tok;
        int err = 0;
        switch (sc.next(tok, err)) {
        case List_Scanner::Value:
            if (sc.quoted_value && !std::holds_alternative<std::string *>(target))
                return IOSTAT_BAD_VALUE;
            if (int st = store(tok, target))
                return st;
            if (every_target && sc.fraction_follows())
                return IOSTAT_BAD_VALUE;
            break;
        case List_Scanner::Null:
            break;
        case List_Scanner::Slash:
            // The slash came where the current target was due: it and those after stay unread.
            return every_target ? IOSTAT_END : 0;
        case List_Scanner::End:
        case List_Scanner::Error:
            return err;
        }
    }
    return 0;
}

} // namespace lkrn_runtime::detail

namespace lkrn_runtime {

int read_fmt(std::string_view record, std::string_view fmt, InList targets) {
    return read_fmt(record, fmt, std::span<const In>(targets.begin(), targets.size()));
}
// A record read from a text is read as the same record from a file.
int read_fmt(std::string_view record, std::string_view fmt, std::span<const In> targets) {
    return detail::format_read(record, nullptr, fmt, targets, true);
}
int read_list(std::string_view text, InList targets) {
    return detail::list_read(text, nullptr, std::span<const In>(targets.begin(), targets.size()));
}
int read_list(std::string_view text, std::span<const In> targets) {
    return detail::list_read(text, nullptr, targets);
}
int read_list_all(std::string_view text, InList targets) {
    return detail::list_read(text, nullptr, std::span<const In>(targets.begin(), targets.size()),
                             true);
}
int read_list_all(std::string_view text, std::span<const In> targets) {
    return detail::list_read(text, nullptr, targets, true);
}
bool read_number_field(std::string_view field, float &x) {
    return detail::number_field(field, x);
}
bool read_number_field(std::string_view field, double &x) {
    return detail::number_field(field, x);
}

} // namespace lkrn_runtime

namespace lkrn_runtime {

std::string iostat_message(int iostat) {
    switch (iostat) {
    case 0:
        return "";
    case IOSTAT_END:
        return "End of file";
    case IOSTAT_EOR:
        return "End of record";
    case IOSTAT_OPEN:
        return detail::last_open_failure.empty() ? "Cannot open file" : detail::last_open_failure;
    case IOSTAT_OPTION_CONFLICT:
        return "Formatted transfer on an unformatted unit or the reverse, or a write after "
               "the end of file without a rewind or backspace";
    case IOSTAT_BAD_OPTION:
        return "Bad unit number or option in OPEN statement";
    case IOSTAT_BAD_UNIT:
        return "Unit is not connected";
    case IOSTAT_FORMAT:
        return detail::last_format_failure.empty() ? "Error in format"
                                                   : detail::last_format_failure;
    case IOSTAT_BAD_ACTION:
        return "Incorrect ACTION for the operation";
    case IOSTAT_BAD_VALUE:
        return "Bad value during read";
    case IOSTAT_OVERFLOW:
        return "Value overflowed during integer read";
    default:
        break;
    }
    if (iostat > 0 && iostat < 5000)
        return std::strerror(iostat);
    return "Input/output error " + std::to_string(iostat);
}

} // namespace lkrn_runtime
