// Formatted writes: the edit routines of every output descriptor and list-directed output.
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "library/runtime/format_engine.h"
#include "library/runtime/format_io.h"

namespace lkrn_runtime {
namespace detail {
namespace {

// A field under construction: the text without its leading blanks.
struct Core {
    char b[max_digits];
    int n = 0;
    bool ok = true;
    void put(char c) {
        if (n < static_cast<int>(sizeof b))
            b[n++] = c;
        else
            ok = false;
    }
    void put(const char *s, int len) {
        for (int k = 0; k < len; ++k)
            put(s[k]);
    }
};

} // namespace

// Ties round to even on the exact binary value, as the GNU run-time rounds.
int sci_digits(double a, int nsig, char *dig, int &x10) {
    if (a == 0.0) {
        std::memset(dig, '0', nsig);
        x10 = 0;
        return nsig;
    }
    char buf[max_digits + 16];
    if (nsig > max_digits)
        nsig = max_digits;
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, nsig - 1);
    int n = 0;
    const char *p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            dig[n++] = *p;
    // The exponent text is not terminated: parse it up to r.ptr only.
    const char *q = p + 1;
    if (q < r.ptr && *q == '+')
        ++q;
    std::from_chars(q, r.ptr, x10);
    return n;
}

namespace {

// The sign that precedes a number.
void put_sign(Core &c, bool neg, bool sp) {
    if (neg)
        c.put('-');
    else if (sp)
        c.put('+');
}

// Inf and NaN as the GNU run-time writes them: "Infinity" where the field has
// room, else "Inf"; a minimal-width field (w = 0) takes "Inf". A plus sign is
// dropped when only "Inf" fits, a minus sign never is.
bool special(Core &c, double x, int w, bool sp) {
    if (std::isnan(x)) {
        if (w != 0 && w < 3)
            c.ok = false;
        else
            c.put("NaN", 3);
        return true;
    }
    if (!std::isinf(x))
        return false;
    const bool neg = x < 0;
    const bool sign = neg || sp;
    const int nb = w == 0 ? (sign ? 4 : 3) : w;
    if (nb < 3 || (nb == 3 && neg)) {
        c.ok = false;
        return true;
    }
    if (sign && nb > 3)
        c.put(neg ? '-' : '+');
    if (nb > (sign ? 8 : 7))
        c.put("Infinity", 8);
    else
        c.put("Inf", 3);
    return true;
}

// Exponent part of E, D, ES, EN: false when it does not fit. e = -1: the
// standard's two digits (three without the letter); e = -2: as few digits as
// the exponent needs (G0); e = 0 (Ew.dE0): as few as it needs, with the letter
// and a "+0" for zero, as gfortran writes it.
int exponent_digits(int expo) {
    int nd = 1;
    for (int ax = std::abs(expo); ax >= 10; ax /= 10)
        ++nd;
    return nd;
}

bool put_exponent(Core &c, int expo, int e, char letter) {
    int ax = std::abs(expo);
    char digs[16];
    auto r = std::to_chars(digs, digs + sizeof digs, ax);
    int nd = static_cast<int>(r.ptr - digs);
    if (e == -2) {
        if (expo == 0) // gfortran's G0 leaves a zero exponent out
            return true;
        e = nd;
    }
    if (e == 0)
        e = nd;
    if (e >= 0) {
        if (nd > e)
            return false;
        c.put(letter);
        c.put(expo < 0 ? '-' : '+');
        for (int k = nd; k < e; ++k)
            c.put('0');
        c.put(digs, nd);
        return true;
    }
    if (ax <= 99) {
        c.put(letter);
        c.put(expo < 0 ? '-' : '+');
        if (nd < 2)
            c.put('0');
        c.put(digs, nd);
        return true;
    }
    if (ax <= 999) {
        c.put(expo < 0 ? '-' : '+');
        c.put(digs, nd);
        return true;
    }
    return false;
}

} // namespace

void edit_int(Core_Out &o, std::int64_t v, int w, int m, bool sp) {
    Core c;
    bool neg = v < 0;
    std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char digs[24];
    auto r = std::to_chars(digs, digs + sizeof digs, u);
    int nd = static_cast<int>(r.ptr - digs);
    if (m == 0 && u == 0) {
        // Iw.0 of zero is all blanks, sign control or not; I0.0 one blank.
        if (w == 0)
            c.put(' ');
        o.field(c.b, c.n, w, c.ok);
        return;
    }
    put_sign(c, neg, sp);
    for (int k = nd; k < m; ++k)
        c.put('0');
    c.put(digs, nd);
    o.field(c.b, c.n, w, c.ok);
}

namespace {

constexpr std::uint64_t pow10_u64[20] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL,
                                         10000000000000000000ULL};

// |x| * 10^d rounded to an integer, ties to even on the exact binary value,
// when that integer is below 10^19; false otherwise (the caller takes the
// general path). x is finite; d <= 18.
bool scaled_integer(double x, int d, std::uint64_t &q) {
    __extension__ typedef unsigned __int128 u128;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased == 0 && m == 0) {
        q = 0;
        return true;
    }
    int e2 = -1074;
    if (biased != 0) {
        m |= std::uint64_t(1) << 52;
        e2 = biased - 1075;
    }
    // |x| = m * 2^e2 with m < 2^53; m * 10^d < 2^53 * 10^18 < 2^113.
    const u128 p = static_cast<u128>(m) * pow10_u64[d];
    u128 r;
    if (e2 >= 0) {
        if (e2 > 64)
            return false;
        if ((p >> (127 - e2)) != 0)
            return false;
        r = p << e2;
    } else {
        const int sh = -e2;
        if (sh >= 114) { // p < 2^113 <= half of the unit: rounds to zero
            q = 0;
            return true;
        }
        r = p >> sh;
        const u128 rest = p & ((static_cast<u128>(1) << sh) - 1);
        const u128 half = static_cast<u128>(1) << (sh - 1);
        if (rest > half || (rest == half && (r & 1) != 0))
            ++r;
    }
    if (r >= pow10_u64[19])
        return false;
    q = static_cast<std::uint64_t>(r);
    return true;
}

constexpr char digit_pairs[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

// Writes the d lowest digits of v (leading zeros included) backwards ending
// at p, and returns where they begin; v keeps the digits above them.
char *put_low_digits(char *p, std::uint64_t &v, int d) {
    for (; d >= 2; d -= 2) {
        const unsigned r = static_cast<unsigned>(v % 100);
        v /= 100;
        p -= 2;
        std::memcpy(p, digit_pairs + 2 * r, 2);
    }
    if (d == 1) {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return p;
}

// Every digit of v > 0, backwards ending at p.
char *put_all_digits(char *p, std::uint64_t v) {
    while (v >= 100) {
        const unsigned r = static_cast<unsigned>(v % 100);
        v /= 100;
        p -= 2;
        std::memcpy(p, digit_pairs + 2 * r, 2);
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, digit_pairs + 2 * v, 2);
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return p;
}

} // namespace

// Fw.d without a scale factor by exact integer arithmetic: the same text as the
// general path below, which it spares a decimal conversion for every field.
bool edit_f_fast(Core_Out &o, double x, int w, int d, bool sp, bool lead_zero) {
    if (d < 0 || d > 18 || !std::isfinite(x))
        return false;
    std::uint64_t q;
    if (!scaled_integer(x, d, q))
        return false;
    // The text is built backwards at the end of the buffer: decimals, point,
    // integer digits, sign, then the blanks of the field, so that it goes to
    // the record in one append.
    constexpr int pad_room = 64;
    char b[pad_room + 48];
    char *const end = b + sizeof b;
    const bool has_int = q >= pow10_u64[d];
    std::uint64_t v = q;
    char *p = put_low_digits(end, v, d);
    *--p = '.';
    const bool sign = std::signbit(x) || sp;
    if (has_int) {
        p = put_all_digits(p, v);
    } else {
        // The zero before the point: as the general path decides it.
        const int n = (sign ? 1 : 0) + d + 1;
        if (d == 0 || (w > 0 && n + 1 <= w) || (w == 0 && lead_zero))
            *--p = '0';
    }
    if (std::signbit(x))
        *--p = '-';
    else if (sp)
        *--p = '+';
    int n = static_cast<int>(end - p);
    if (n < w && w - n <= pad_room) {
        std::memset(p - (w - n), ' ', static_cast<std::size_t>(w - n));
        p -= w - n;
        n = w;
    }
    o.field(p, n, w, true);
    return true;
}

// Fw.d with scale factor k (the value is multiplied by 10^k).
void edit_f(Core_Out &o, double x, int w, int d, int k, bool sp, bool lead_zero) {
    if (k == 0 && edit_f_fast(o, x, w, d, sp, lead_zero))
        return;
    edit_f_exact(o, x, w, d, k, sp, lead_zero);
}

void edit_f_exact(Core_Out &o, double x, int w, int d, int k, bool sp, bool lead_zero) {
    Core c;
    if (special(c, x, w, sp)) {
        o.field(c.b, c.n, w, c.ok);
        return;
    }
    bool neg = std::signbit(x);
    double a = std::fabs(x);
    char buf[2 * max_digits];
    int prec = d + k;
    std::to_chars_result r;
    if (prec >= 0) {
        r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, prec);
    } else {
        // A scale factor beyond the decimals (kP with k < -d): round the
        // decimal digits of a at 10^-prec, ties to even. Twenty decimals
        // decide every tie: a value of 1 or more lies at least 2^-52 from one.
        char ex[2 * max_digits];
        auto e = std::to_chars(ex, ex + sizeof ex, a, std::chars_format::fixed, 20);
        const int n_int = static_cast<int>(std::find(ex, e.ptr, '.') - ex);
        const int drop = -prec;
        const int keep = n_int - drop; // integer digits kept (may be <= 0)
        int up = 0;
        if (keep >= 0) {
            const char first = ex[keep] == '.' ? '0' : ex[keep];
            bool rest_zero = true;
            for (const char *p = ex + keep + 1; p < e.ptr; ++p)
                if (*p != '0' && *p != '.')
                    rest_zero = false;
            const bool odd = keep > 0 && (ex[keep - 1] - '0') % 2 == 1;
            up = first > '5' || (first == '5' && (!rest_zero || odd)) ? 1 : 0;
        }
        int n = 0;
        buf[n++] = '0'; // room for a carry
        for (int q = 0; q < keep; ++q)
            buf[n++] = ex[q];
        for (int q = n - 1; up && q >= 0; --q) {
            if (buf[q] == '9') {
                buf[q] = '0';
            } else {
                ++buf[q];
                up = 0;
            }
        }
        for (int z = 0; z < drop && n < static_cast<int>(sizeof buf); ++z)
            buf[n++] = '0';
        r.ptr = buf + n;
        r.ec = e.ec;
        prec = 0;
    }
    if (r.ec != std::errc()) {
        o.field(nullptr, 0, w, false);
        return;
    }
    // Digits without the point; the point goes after int_len digits.
    char dig[2 * max_digits];
    int nd = 0;
    for (const char *p = buf; p < r.ptr; ++p)
        if (*p != '.')
            dig[nd++] = *p;
    int int_len = nd - prec + k; // point position after the shift by k
    put_sign(c, neg, sp);
    // Integer part without leading zeros.
    int first = 0;
    while (first < int_len && first < nd && dig[first] == '0')
        ++first;
    int int_digits = int_len - first;
    if (int_digits <= 0) {
        // The zero before the point is optional unless no decimal follows;
        // it is written when the field has room, in a minimal-width field
        // only under G0.
        int need = c.n + 1 + d;
        if (d == 0 || (w > 0 && need + 1 <= w) || (w == 0 && lead_zero))
            c.put('0');
    } else {
        c.put(dig + first, int_digits);
    }
    c.put('.');
    for (int q = 0; q < d; ++q) {
        int at = int_len + q;
        c.put(at >= 0 && at < nd ? dig[at] : '0');
    }
    o.field(c.b, c.n, w, c.ok);
}

// E, D, ES and EN editing.
void edit_e(Core_Out &o, double x, Op op, int w, int d, int e, int k, bool sp) {
    Core c;
    if (special(c, x, w, sp)) {
        o.field(c.b, c.n, w, c.ok);
        return;
    }
    if (d + 3 > max_digits) { // more digits than any field holds
        o.field(nullptr, 0, w, false);
        return;
    }
    bool neg = std::signbit(x);
    double a = std::fabs(x);
    char dig[max_digits];
    int x10 = 0;
    char letter = op == Op::D ? 'D' : 'E';
    put_sign(c, neg, sp);
    if (op == Op::ES) {
        sci_digits(a, d + 1, dig, x10);
        c.put(dig[0]);
        c.put('.');
        c.put(dig + 1, d);
    } else if (op == Op::EN) {
        int guess = 0;
        sci_digits(a, 30, dig, guess);
        int p = ((guess % 3) + 3) % 3 + 1;
        sci_digits(a, p + d, dig, x10);
        if (x10 != guess) {
            // Rounding carried into the next decade: the value is now 10^x10.
            p = ((x10 % 3) + 3) % 3 + 1;
            dig[0] = '1';
            std::memset(dig + 1, '0', static_cast<std::size_t>(p + d - 1));
        }
        if (a == 0.0)
            p = 1;
        c.put(dig, p);
        c.put('.');
        c.put(dig + p, d);
        x10 -= p - 1;
    } else {
        if (k <= -d || k > d + 1)
            throw Format_Error("Scale factor " + std::to_string(k) + " out of range for E" +
                               std::to_string(w) + "." + std::to_string(d));
        int nsig = k <= 0 ? d + k : d + 1;
        sci_digits(a, nsig, dig, x10);
        int expo = a == 0.0 ? 0 : x10 + 1 - k;
        if (k <= 0) {
            int len_rest = 1 + d + (e > 0 ? e + 2 : e == 0 ? exponent_digits(expo) + 2 : 4);
            if (w == 0 || c.n + 1 + len_rest <= w)
                c.put('0');
            c.put('.');
            for (int z = 0; z < -k; ++z)
                c.put('0');
            c.put(dig, nsig);
        } else {
            c.put(dig, k);
            c.put('.');
            c.put(dig + k, nsig - k);
        }
        if (!put_exponent(c, expo, e, letter))
            c.ok = false;
        o.field(c.b, c.n, w, c.ok);
        return;
    }
    if (!put_exponent(c, a == 0.0 ? 0 : x10, e, letter))
        c.ok = false;
    o.field(c.b, c.n, w, c.ok);
}

namespace {

// 10^n by repeated products in T, as the GNU run-time forms its bounds.
template <class T> T g_power(int n) {
    T r = 1;
    for (int i = 0; i < (n >= 0 ? n : -n); ++i)
        r *= 10;
    return n >= 0 ? r : T(1) / r;
}

// The decade s of |x| for G editing (10^(s-1) <= |x| < 10^s once rounded to
// d digits). The GNU run-time compares |x| with the rounding bounds
// 10^s * (1 - 0.5*10^-d) computed in the value's own precision, so a value that
// equals a bound in that precision moves up a decade (0.95 under G8.1 prints
// as "1.", while 9.995d0 under G8.3 stays "9.99"). The exactly rounded decade
// is corrected against those bounds.
template <class T> int g_decade(T a, int d, int s) {
    const T factor = T(1) - T(0.5) * (T(1) / g_power<T>(d));
    auto bound = [&](int p) { return g_power<T>(p) * factor; };
    if (a >= bound(s))
        return s + 1;
    if (a < bound(s - 1))
        return s - 1;
    return s;
}

} // namespace

// Gw.d of a real: F editing in the range 0.1 <= |x| < 10^d, E editing elsewhere.
void edit_g(Core_Out &o, double x, int w, int d, int e, int k, bool sp, bool single,
            bool list_digits) {
    if (std::isnan(x) || std::isinf(x)) {
        edit_f(o, x, w, d, 0, sp);
        return;
    }
    int n = e > 0 ? e + 2 : 4;
    double a = std::fabs(x);
    if (d == 0) {
        edit_e(o, x, Op::E, w, d, e, k, sp);
        return;
    }
    int s = 0;
    if (d > max_digits) {
        o.field(nullptr, 0, w, false);
        return;
    }
    if (a != 0.0) {
        char dig[max_digits];
        int x10;
        sci_digits(a, d, dig, x10);
        s = x10 + 1;
        s = single ? g_decade(static_cast<float>(a), d, s) : g_decade(a, d, s);
        if (s < 0 || s > d) {
            if (w == 0) // G0 keeps its list digits under a scale factor too; G0.d does not
                edit_e(o, x, Op::E, 0, k > 0 && list_digits ? d - 1 : d, -2, k, sp);
            else
                edit_e(o, x, Op::E, w, d, e, k, sp);
            return;
        }
    } else {
        s = 1;
    }
    if (w == 0) { // G0.d: no field, no trailing blanks
        edit_f(o, x, 0, d - s, 0, sp, true);
        return;
    }
    if (w - n <= 0) {
        o.field(nullptr, 0, w, false);
        return;
    }
    // F editing in w - n columns and n blanks; a value that does not fit
    // fills all w columns with asterisks, blanks included (as gfortran).
    struct Fit final : Core_Out {
        Core_Out &o;
        int w, n;
        Fit(Core_Out &o_, int w_, int n_) : o(o_), w(w_), n(n_) {}
        void field(const char *t, int len, int fw, bool ok) override {
            if (!ok || len > fw) {
                o.field(nullptr, 0, w, false);
                return;
            }
            o.field(t, len, fw, true);
            o.blanks(n);
        }
        void blanks(int k) override { o.blanks(k); }
    } fit(o, w, n);
    edit_f(fit, x, w - n, d - s, 0, sp);
}

namespace {

// Writes fields into the record that the format is building.
class Writer final : public Core_Out {
public:
    Writer(std::string &out, std::vector<std::size_t> *ends)
        : out_(out), ends_(ends), start_(out.size()) {}

    void field(const char *s, int n, int w, bool ok) override {
        if (!ok || (w > 0 && n > w)) {
            put_fill('*', w > 0 ? w : 1);
            return;
        }
        const std::size_t pad = w > n ? static_cast<std::size_t>(w - n) : 0;
        if (start_ + pos_ == out_.size() && pos_ + pad <= max_record &&
            static_cast<std::size_t>(n) <= max_record) { // at the end: two appends
            if (pad > 0)                                 // F fields come with their blanks
                out_.append(pad, ' ');
            out_.append(s, static_cast<std::size_t>(n));
            pos_ += pad + static_cast<std::size_t>(n);
            return;
        }
        if (pad > 0)
            put_fill(' ', pad);
        put(s, n);
    }
    void blanks(int n) override { put_fill(' ', n); }

    void put(const char *s, std::size_t n) {
        if (start_ + pos_ == out_.size() && pos_ <= max_record &&
            n <= max_record) { // the common case: at the end
            out_.append(s, n);
            pos_ += n;
            return;
        }
        std::size_t at = checked_at(n);
        if (at > out_.size())
            out_.resize(at, ' ');
        std::size_t over = std::min(n, out_.size() - at);
        std::memcpy(&out_[at], s, over);
        out_.append(s + over, n - over);
        pos_ += n;
    }
    void put_fill(char ch, std::size_t n) {
        if (start_ + pos_ == out_.size() && pos_ <= max_record && n <= max_record) {
            out_.append(n, ch);
            pos_ += n;
            return;
        }
        std::size_t at = checked_at(n);
        if (at > out_.size())
            out_.resize(at, ' ');
        std::size_t over = std::min(n, out_.size() - at);
        std::memset(&out_[at], ch, over);
        out_.append(n - over, ch);
        pos_ += n;
    }
    void skip(std::size_t n) { pos_ += n; }
    // As gfortran moves: once something is written, a move left goes back by no more
    // than the record written so far, and a T to a column left of the position but
    // past the written record is such a move.
    void back(std::size_t n) {
        const std::size_t used = out_.size() - start_;
        const std::size_t by = used == 0 ? n : std::min(n, used);
        pos_ = by > pos_ ? 0 : pos_ - by;
    }
    void tab(std::size_t col) {
        const std::size_t to = col - 1, used = out_.size() - start_;
        if (to >= used && to < pos_)
            pos_ -= std::min(pos_ - to, used);
        else
            pos_ = to;
    }
    void move(const Desc &g) { pos_ = moved(g, pos_); }
    void end_record() {
        if (ends_)
            ends_->push_back(out_.size());
        if (taker_ && ends_ && out_.size() >= taker_->batch) {
            taker_->take(out_, *ends_);
            out_.clear();
            ends_->clear();
        }
        start_ = out_.size();
        pos_ = 0;
    }
    void set_taker(Record_Taker *t) { taker_ = t; }

private:
    // Where n characters go; a record that far out is refused rather than built.
    static constexpr std::size_t max_record = std::size_t(1) << 30;
    std::size_t checked_at(std::size_t n) const {
        if (pos_ > max_record || n > max_record)
            throw Format_Error("Record of more than " + std::to_string(max_record) +
                               " characters in formatted transfer");
        return start_ + pos_;
    }
    std::string &out_;
    std::vector<std::size_t> *ends_;
    std::size_t start_;
    std::size_t pos_ = 0;
    Record_Taker *taker_ = nullptr;
};

[[noreturn]] void mismatch(const char *want, std::size_t item, const Out::Value &v) {
    static constexpr const char *kinds[] = {"INTEGER", "INTEGER", "REAL",
                                            "REAL",    "LOGICAL", "CHARACTER"};
    static_assert(std::variant_size_v<Out::Value> == std::size(kinds));
    throw Format_Error(std::string("Expected ") + want + " for item " + std::to_string(item + 1) +
                       " in formatted transfer, got " + kinds[v.index()]);
}

void write_item(Writer &wr, const Desc &d, const Out &item, std::size_t idx, int scale, bool sp) {
    const Out::Value &v = item.value();
    const bool is_int = std::holds_alternative<int>(v) || std::holds_alternative<std::int64_t>(v);
    const bool is_real = std::holds_alternative<float>(v) || std::holds_alternative<double>(v);
    auto ival = [&] {
        return std::holds_alternative<int>(v) ? static_cast<std::int64_t>(std::get<int>(v))
                                              : std::get<std::int64_t>(v);
    };
    auto rval = [&] {
        return std::holds_alternative<float>(v) ? static_cast<double>(std::get<float>(v))
                                                : std::get<double>(v);
    };
    switch (d.op) {
    case Op::I:
        if (!is_int)
            mismatch("INTEGER", idx, v);
        edit_int(wr, ival(), d.w, d.d, sp);
        return;
    case Op::F:
    case Op::E:
    case Op::EN:
    case Op::ES:
    case Op::D:
        if (!is_real)
            mismatch("REAL", idx, v);
        if (d.op == Op::F) {
            edit_f(wr, rval(), d.w, d.d, scale, sp);
        } else if (d.w == 0) {
            // As gfortran: no field, the exponent as short as it goes (none for 0), and
            // the digits of list-directed output for Ew.0.
            const int digits = d.d > 0 ? d.d : std::holds_alternative<float>(v) ? 9 : 17;
            edit_e(wr, rval(), d.op, 0, digits, d.e > 0 ? d.e : -2, scale, sp);
        } else {
            edit_e(wr, rval(), d.op, d.w, d.d, d.e, scale, sp);
        }
        return;
    case Op::G:
        if (is_int) {
            edit_int(wr, ival(), d.w, -1, sp);
        } else if (is_real) {
            const bool single = std::holds_alternative<float>(v);
            // G0 takes the digits of list-directed output.
            const bool list_digits = d.w == 0 && d.d < 0;
            int digits = list_digits ? (single ? 9 : 17) : d.d;
            edit_g(wr, rval(), d.w, digits, d.e, scale, sp, single, list_digits);
        } else if (std::holds_alternative<bool>(v)) {
            int w = d.w == 0 ? 1 : d.w;
            wr.blanks(w - 1);
            wr.put(std::get<bool>(v) ? "T" : "F", 1);
        } else {
            std::string_view s = std::get<std::string_view>(v);
            int w = d.w == 0 ? static_cast<int>(s.size()) : d.w;
            if (static_cast<std::size_t>(w) > s.size())
                wr.blanks(static_cast<int>(w - s.size()));
            wr.put(s.data(), std::min<std::size_t>(w, s.size()));
        }
        return;
    case Op::L:
        if (!std::holds_alternative<bool>(v))
            mismatch("LOGICAL", idx, v);
        wr.blanks(std::max(d.w - 1, 0)); // L0 writes the letter alone
        wr.put(std::get<bool>(v) ? "T" : "F", 1);
        return;
    case Op::A: {
        if (!std::holds_alternative<std::string_view>(v))
            mismatch("CHARACTER", idx, v);
        std::string_view s = std::get<std::string_view>(v);
        if (d.w < 0) {
            wr.put(s.data(), s.size());
        } else {
            std::size_t w = static_cast<std::size_t>(d.w);
            if (w > s.size())
                wr.blanks(static_cast<int>(w - s.size()));
            wr.put(s.data(), std::min(w, s.size()));
        }
        return;
    }
    default:
        return;
    }
}

// The one engine of every formatted write: item(i) gives the i-th of count values.
template <class Item>
void run_format(const Parsed_Format &pf, std::size_t count, Item item, std::string &out,
                std::vector<std::size_t> *ends, Record_Taker *taker) {
    Writer wr(out, ends);
    wr.set_taker(taker);
    Cursor cur(pf);
    std::size_t i = 0;
    int scale = 0;
    bool sp = false;
    for (;;) {
        const Desc *d = nullptr;
        switch (cur.next(i < count, d)) {
        case Cursor::Done:
            wr.end_record();
            return;
        case Cursor::NoData:
            throw Format_Error("Insufficient data descriptors in format after reversion");
        case Cursor::NewRecord:
            wr.end_record();
            continue;
        case Cursor::Data:
            write_item(wr, *d, item(i), i, scale, sp);
            ++i;
            continue;
        case Cursor::Control:
            break;
        }
        switch (d->op) {
        case Op::Lit:
            wr.put(pf.lits.data() + d->n, d->len);
            break;
        case Op::X:
        case Op::TR:
            wr.skip(d->n);
            break;
        case Op::TL:
            wr.back(d->n);
            break;
        case Op::T:
            wr.tab(d->n);
            break;
        case Op::Slash:
            wr.end_record();
            break;
        case Op::P:
            scale = d->n;
            break;
        case Op::SP:
            sp = true;
            break;
        case Op::SS:
        case Op::S:
            sp = false;
            break;
        case Op::Open: // a group of moves, all its repeats at once
            wr.move(*d);
            if (d->set_scale != Desc::no_setting)
                scale = d->set_scale;
            if (d->set_sp != Desc::no_setting)
                sp = d->set_sp != 0;
            break;
        default:
            break;
        }
    }
}

template <class T>
void run_values(const Parsed_Format &pf, std::span<const T> values, std::string &out,
                std::vector<std::size_t> *ends, Record_Taker *taker) {
    run_format(
        pf, values.size(), [values](std::size_t i) { return Out(values[i]); }, out, ends, taker);
}

} // namespace

void format_write(const Parsed_Format &pf, std::span<const Out> items, std::string &out,
                  std::vector<std::size_t> *ends) {
    run_format(
        pf, items.size(), [items](std::size_t i) -> const Out & { return items[i]; }, out, ends,
        nullptr);
}

void format_write(const Parsed_Format &pf, std::span<const float> values, std::string &out,
                  std::vector<std::size_t> *ends, Record_Taker *taker) {
    run_values(pf, values, out, ends, taker);
}
void format_write(const Parsed_Format &pf, std::span<const double> values, std::string &out,
                  std::vector<std::size_t> *ends, Record_Taker *taker) {
    run_values(pf, values, out, ends, taker);
}
void format_write(const Parsed_Format &pf, std::span<const int> values, std::string &out,
                  std::vector<std::size_t> *ends, Record_Taker *taker) {
    run_values(pf, values, out, ends, taker);
}

bool writes_in_batches(const Parsed_Format &pf, Value_Kind kind) {
    if (!pf.has_data || !pf.revert_has_data)
        return false;
    for (const Desc &d : pf.items) {
        if (d.op == Op::P)
            return false;
        if (!is_data(d.op))
            continue;
        const bool fits = d.op == Op::G || (kind == Value_Kind::Integer
                                                ? d.op == Op::I
                                                : d.op != Op::I && d.op != Op::L && d.op != Op::A);
        if (!fits)
            return false;
    }
    return true;
}

} // namespace detail

std::vector<std::string> write_records(std::string_view fmt, const OutList &items) {
    const detail::Parsed_Format &pf = detail::parsed_format(fmt);
    std::string all;
    std::vector<std::size_t> ends;
    detail::format_write(pf, items.items(), all, &ends);
    std::vector<std::string> recs;
    recs.reserve(ends.size());
    std::size_t from = 0;
    for (std::size_t e : ends) {
        recs.emplace_back(all, from, e - from);
        from = e;
    }
    return recs;
}

std::string int_text(long long n) {
    // Digits of the magnitude taken as unsigned, so the most negative value has one too.
    unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
    char buf[24];
    char *end = buf + sizeof buf, *p = end;
    do {
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (n < 0)
        *--p = '-';
    return std::string(p, end);
}

std::string write_fmt(std::string_view fmt, const OutList &items) {
    std::string out;
    write_fmt_append(out, fmt, items);
    return out;
}

void write_fmt_append(std::string &out, std::string_view fmt, const OutList &items) {
    detail::format_write(detail::parsed_format(fmt), items.items(), out, nullptr);
}

void write_values_append(std::string &out, std::string_view fmt, std::span<const float> values) {
    detail::format_write(detail::parsed_format(fmt), values, out, nullptr, nullptr);
}
void write_values_append(std::string &out, std::string_view fmt, std::span<const double> values) {
    detail::format_write(detail::parsed_format(fmt), values, out, nullptr, nullptr);
}
void write_values_append(std::string &out, std::string_view fmt, std::span<const int> values) {
    detail::format_write(detail::parsed_format(fmt), values, out, nullptr, nullptr);
}

namespace {

// List-directed real: 1PGw.d-like form with the GNU run-time's widths
// (d = 9 for single, 17 for double precision).
std::string list_real(double x, int d, int e) {
    std::string out = " ";
    detail::Core_Sink sink(out);
    int n = e + 2;
    int w = d + 5 + e;
    double a = std::fabs(x);
    int s = 1;
    if (std::isfinite(x) && a != 0.0) {
        char dig[64];
        int x10;
        detail::sci_digits(a, d, dig, x10);
        s = x10 + 1;
    }
    if (!std::isfinite(x)) {
        detail::edit_f(sink, x, w, d, 0, false);
    } else if (s >= 0 && s <= d) {
        detail::edit_f(sink, x, w - n, d - s, 0, false);
        sink.blanks(n);
    } else {
        detail::edit_e(sink, x, detail::Op::ES, w, d - 1, e, 0, false);
    }
    return out;
}

} // namespace

std::string list_directed(float v) {
    return list_real(v, 9, 2);
}
std::string list_directed(double v) {
    return list_real(v, 17, 3);
}
std::string list_directed(int v) {
    std::string out = " ";
    detail::Core_Sink sink(out);
    detail::edit_int(sink, v, 11, -1, false);
    return out;
}

namespace {
// Whether a written number reads as v, whatever locale the program runs in (strtof took a
// decimal comma's locale from a windowed program and read "5.64" as 5).
bool reads_back_as(std::string_view number, float v) {
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    float back = 0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), back);
    return r.ec == std::errc() && r.ptr == number.data() + number.size() && back == v;
}
} // namespace

std::string write_values_kept(std::span<const float> values, std::string_view edit,
                              float (*file_reader)(const std::string &)) {
    const char kind = edit.empty() ? 'f' : edit[0];
    const bool g = kind == 'g' || kind == 'G';
    const auto dot = edit.find('.');
    const int width = std::stoi(std::string(edit.substr(1, dot - 1)));
    const int digits = std::stoi(std::string(edit.substr(dot + 1)));
    const auto trimmed = [](const std::string &field) {
        const auto b = field.find_first_not_of(' ');
        const auto e = field.find_last_not_of(' ');
        return b == std::string::npos ? std::string() : field.substr(b, e - b + 1);
    };
    // In the layout's own decimals a number that gives v back to the C library or to the
    // file's own reader is kept: a value typed so stays as typed. Beyond them, where the file
    // has a reader of its own, that reader decides first: a number the C library reads as v
    // but that reader does not moved by a float step at each save. Such a reader may miss the
    // nearest float by a few steps, so the decimals next to v's are tried too. Failing those,
    // the C library's digits: that reader then takes them within a few float steps, and gives
    // that value back from the next save on.
    const auto by_file = [&](const std::string &number, float v) {
        return file_reader != nullptr && file_reader(number) == v;
    };
    // Right-aligned in the field, and always after a blank: a number that fills its field
    // would run into the one before it, and the file's readers take numbers by blanks.
    const auto placed = [&](const std::string &number, int w) {
        const std::size_t n = number.size();
        return std::string(n < static_cast<std::size_t>(w) ? static_cast<std::size_t>(w) - n : 1,
                           ' ') +
               number;
    };
    const auto fits = [](const std::string &number) {
        return !number.empty() && number.find('*') == std::string::npos;
    };
    // The field of v with d decimals when `back` reads it as v (or, with `near`, a number
    // next to v's in those decimals that the file's reader reads as v); empty when none.
    const auto with_decimals = [&](float v, int d, const auto &back, bool near) -> std::string {
        // Nine significant digits give any float back. An F number is edited in a field wide
        // enough for any float, so that one of many figures before the point is never stars.
        const int w = d == digits ? width : std::max(width, d + 8);
        const std::string written = write_fmt(
            "(" + std::string(1, kind) + int_text(g ? w : 60 + d) + "." + int_text(d) + ")", {v});
        const std::string number = trimmed(written);
        if (fits(number) && back(number, v))
            // G keeps its layout, the blanks after a fixed-form number included.
            return !g ? placed(number, width) : (written.front() == ' ' ? written : " " + written);
        if (!near || g || !std::isfinite(v))
            return {};
        const double unit = std::pow(10.0, -d);
        for (int k = 1; k <= 24; ++k)
            for (const int sign : {-1, 1}) {
                const std::string next =
                    trimmed(write_fmt("(f" + int_text(60 + d) + "." + int_text(d) + ")",
                                      {static_cast<double>(v) + sign * k * unit}));
                if (fits(next) && by_file(next, v))
                    return placed(next, width);
            }
        return {};
    };
    const auto either = [&](const std::string &number, float v) {
        return by_file(number, v) || reads_back_as(number, v);
    };
    const auto kept_field = [&](float v) {
        std::string field = with_decimals(v, digits, either, false);
        for (int d = digits; field.empty() && file_reader != nullptr && d <= digits + 9; ++d)
            field = with_decimals(v, d, by_file, true);
        for (int d = digits + 1; field.empty() && d <= digits + 9; ++d)
            field = with_decimals(v, d, reads_back_as, false);
        // A value too small for the F field's decimals to reach (1E-30 in an F12.4 field) is
        // written in exponent form rather than cut.
        if (field.empty() && std::isfinite(v)) {
            const std::string number = trimmed(write_fmt("(es16.8)", {v}));
            if (either(number, v))
                field = placed(number, width);
        }
        return field;
    };
    std::string out;
    for (const float v : values) {
        std::string field = kept_field(v);
        if (field.empty())
            field = write_fmt("(" + std::string(edit) + ")", {v});
        out += field;
    }
    return out;
}

} // namespace lkrn_runtime
