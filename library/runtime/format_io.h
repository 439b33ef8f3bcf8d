// Private to library/runtime/: the edit routines of numeric output fields,
// shared by the format engine and the list-directed writer (format_write.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/format_engine.h"

namespace lkrn_runtime::detail {

// Receives finished fields: the text of n characters that must fit in w
// columns (w = 0: its own width); ok = false or n > w writes w asterisks.
class Core_Out {
public:
    virtual void field(const char *s, int n, int w, bool ok) = 0;
    virtual void blanks(int n) = 0;

protected:
    ~Core_Out() = default;
};

// Appends fields to a string.
class Core_Sink final : public Core_Out {
public:
    explicit Core_Sink(std::string &s) : s_(s) {}
    void field(const char *s, int n, int w, bool ok) override {
        if (!ok || (w > 0 && n > w)) {
            s_.append(w > 0 ? w : 1, '*');
            return;
        }
        if (w > n)
            s_.append(w - n, ' ');
        s_.append(s, n);
    }
    void blanks(int n) override { s_.append(n, ' '); }

private:
    std::string &s_;
};

// Most significant digits a field may ask for: no field text is longer.
inline constexpr int max_digits = 512;

// Digits of |a| rounded to nsig significant digits and the decimal exponent
// (a = d.ddd * 10^x10); returns the digit count. dig holds max_digits.
int sci_digits(double a, int nsig, char *dig, int &x10);

// Runs a formatted write; records are appended to out one after the other,
// with the end offset of each in ends when given.
void format_write(const Parsed_Format &pf, std::span<const Out> items, std::string &out,
                  std::vector<std::size_t> *ends);

// Takes the finished records of a long write once they fill batch characters, so that
// a map's worth of records is never held at once: take gets the text and the record
// ends, which the writer then empties.
class Record_Taker {
public:
    std::size_t batch = 1 << 16;
    virtual void take(const std::string &text, const std::vector<std::size_t> &ends) = 0;

protected:
    ~Record_Taker() = default;
};

// The same write of the elements of an array, each as the item it would be in a list:
// the same records, byte for byte. With a taker (and ends), finished records go to it.
void format_write(const Parsed_Format &pf, std::span<const float> values, std::string &out,
                  std::vector<std::size_t> *ends, Record_Taker *taker);
void format_write(const Parsed_Format &pf, std::span<const double> values, std::string &out,
                  std::vector<std::size_t> *ends, Record_Taker *taker);
void format_write(const Parsed_Format &pf, std::span<const int> values, std::string &out,
                  std::vector<std::size_t> *ends, Record_Taker *taker);

enum class Value_Kind { Integer, Real };
// True when no value of the kind can fail the format (every data descriptor takes it, no
// scale factor, data after the reversion point): its records may then reach a file as
// they are made, since no later one can fail the write.
bool writes_in_batches(const Parsed_Format &pf, Value_Kind kind);

void edit_int(Core_Out &o, std::int64_t v, int w, int m, bool sp);
void edit_f(Core_Out &o, double x, int w, int d, int k, bool sp, bool lead_zero = false);
// The two ways edit_f takes, for tests that hold one against the other: the
// exact decimal conversion for every case, and the integer fast path, which
// returns false (writing nothing) where it does not apply.
void edit_f_exact(Core_Out &o, double x, int w, int d, int k, bool sp, bool lead_zero = false);
bool edit_f_fast(Core_Out &o, double x, int w, int d, bool sp, bool lead_zero = false);
void edit_e(Core_Out &o, double x, Op op, int w, int d, int e, int k, bool sp);
// list_digits: G0 without d, which takes the digits of list-directed output.
void edit_g(Core_Out &o, double x, int w, int d, int e, int k, bool sp, bool single,
            bool list_digits = false);

} // namespace lkrn_runtime::detail
