// Formatted and list-directed text I/O driven by Fortran-style format texts.
// Everything above library/runtime/ writes its columns through this layer.
// Where each part lives: items and targets here; the format parser in
// format_parse.cpp; writes in format_write.cpp; reads and iostat texts in format_read.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace lkrn_runtime {

// One value handed to a formatted write. float and double stay distinct:
// list-directed output depends on the kind. A text is kept as a view, so it
// must outlive the write (a temporary in the call's own list does).
class Out {
public:
    using Value = std::variant<int, std::int64_t, float, double, bool, std::string_view>;
    Out() : v_(0) {}
    Out(int v) : v_(v) {}
    Out(long v) : v_(static_cast<std::int64_t>(v)) {}
    Out(long long v) : v_(static_cast<std::int64_t>(v)) {}
    Out(float v) : v_(v) {}
    Out(double v) : v_(v) {}
    Out(bool v) : v_(v) {}
    Out(const char *s) : v_(std::string_view(s)) {}
    Out(std::string_view s) : v_(s) {}
    Out(const std::string &s) : v_(std::string_view(s)) {}
    const Value &value() const { return v_; }

private:
    Value v_;
};

// A list of output items; arrays expand element by element in order. Short
// lists live inline so that a write of a few values does not allocate.
class OutList {
public:
    OutList() = default;
    OutList(std::initializer_list<Out> items) {
        for (const Out &o : items)
            add(o);
    }
    OutList(const OutList &o) {
        for (const Out &x : o.items())
            add(x);
    }
    OutList &operator=(const OutList &o) {
        if (this != &o) {
            n_ = 0;
            more_.clear();
            for (const Out &x : o.items())
                add(x);
        }
        return *this;
    }
    // The item is built where it is kept: a copy through a temporary cost
    // more than many a field's edit.
    template <class T> OutList &add(const T &v) {
        if (more_.empty() && n_ < inline_cap) {
            ::new (static_cast<void *>(inline_ + n_ * sizeof(Out))) Out(v);
            ++n_;
        } else {
            if (more_.empty())
                more_.assign(first(), first() + n_);
            more_.emplace_back(v);
        }
        return *this;
    }
    template <class T> OutList &add_all(std::span<const T> a) {
        for (const T &x : a)
            add(Out(x));
        return *this;
    }
    template <class T> OutList &add_all(const std::vector<T> &a) {
        return add_all(std::span<const T>(a));
    }
    std::span<const Out> items() const {
        if (!more_.empty())
            return more_;
        return {first(), n_};
    }
    std::size_t size() const { return items().size(); }
    // Empties the list and keeps its storage for the next one.
    void clear() {
        n_ = 0;
        more_.clear();
    }

private:
    static constexpr std::size_t inline_cap = 24;
    static_assert(std::is_trivially_copyable_v<Out> && std::is_trivially_destructible_v<Out>);
    // Raw storage: constructing 24 unused items would cost more than the write.
    alignas(Out) unsigned char inline_[inline_cap * sizeof(Out)];
    const Out *first() const { return std::launder(reinterpret_cast<const Out *>(inline_)); }
    std::size_t n_ = 0;
    std::vector<Out> more_;
};

// Malformed formats, one policy for reads and writes. A format text is malformed when
// it breaks the rules of the parser (format_parse.cpp): no opening "(", unbalanced
// groups, a descriptor without its width, a zero width where a width is needed (A0),
// zero counts (0X, TR0, TL0, T0, a repeat of 0), and so on; what follows the closing ")" is no part
// of the format and is ignored. A transfer also fails its format when an item does not suit its
// descriptor (an integer under F, a real under I), when a read meets a descriptor that only writes
// (I0, F0.d, G0: input needs a positive width; L0 reads one character, as gfortran reads it) or a
// literal, or when items are left and the format has no data descriptor to take them.
// - Every call that returns an iostat (reads from texts and units, write_unit and
//   write_unit_no_advance) returns IOSTAT_FORMAT and transfers nothing: no record is
//   consumed, none is written; iostat_message(IOSTAT_FORMAT) says what was wrong, and a
//   unit keeps the failed write as its first error, which its close reports.
// - The calls that return text (write_records, write_fmt, write_fmt_append) have no
//   status to return: they throw Format_Error with the same message.
// A format that fails is a fault of the calling code or of a format text read from a
// file; either way it is reported, never written as a partial record.
struct Format_Error : std::runtime_error {
    std::string message;
    explicit Format_Error(const std::string &m) : std::runtime_error(m), message(m) {}
};

// Writes (format_write.cpp).

// Formatted write of items under a format text such as "(1x,a,i5,2f10.4)".
// Returns the records produced (format reversion and "/" start new ones).
// Throws Format_Error for a malformed format text or a mismatched item.
std::vector<std::string> write_records(std::string_view fmt, const OutList &items);

// Internal write into one record: the records of write_records joined by
// nothing; a caller that expects one line gets one line.
std::string write_fmt(std::string_view fmt, const OutList &items);
// The same, appended to out (no allocation once out has grown).
void write_fmt_append(std::string &out, std::string_view fmt, const OutList &items);

// The elements of an array under one format, as write_fmt_append writes them given one
// by one as items (format reversion starts each further record): the same text, byte
// for byte, without building a list. The large files write their columns through it.
void write_values_append(std::string &out, std::string_view fmt, std::span<const float> values);
void write_values_append(std::string &out, std::string_view fmt, std::span<const double> values);
void write_values_append(std::string &out, std::string_view fmt, std::span<const int> values);

// Decimal text of an integer, as I0 edits it: no blanks, a minus sign when negative.
// For labels and messages that join a number to a text.
std::string int_text(long long n);

// List-directed output of one value, as the GNU run-time prints it (leading blank included).
std::string list_directed(float v);
std::string list_directed(double v);
std::string list_directed(int v);

// Targets of a read: one variable, or a run of them whose number is known only at run
// time (the elements of a span or vector, in order). A run of no elements reads nothing.
class In {
public:
    using Target = std::variant<int *, float *, double *, bool *, std::string *>;
    In(int &v) : t_(&v) {}
    In(float &v) : t_(&v) {}
    In(double &v) : t_(&v) {}
    In(bool &v) : t_(&v) {}
    In(std::string &v) : t_(&v) {}
    In(std::span<int> v) : t_(v.data()), count_(v.size()), run_(true) {}
    In(std::span<float> v) : t_(v.data()), count_(v.size()), run_(true) {}
    In(std::span<double> v) : t_(v.data()), count_(v.size()), run_(true) {}
    In(std::span<bool> v) : t_(v.data()), count_(v.size()), run_(true) {}
    In(std::span<std::string> v) : t_(v.data()), count_(v.size()), run_(true) {}
    template <class T, class = std::enable_if_t<!std::is_same_v<T, bool>>>
    In(std::vector<T> &v) : In(std::span<T>(v)) {}
    // The first (or only) target.
    const Target &target() const { return t_; }
    // Targets in the run: 1 for one variable.
    std::size_t count() const { return count_; }
    // Runs read together element by element, as an implied loop reads them (below).
    std::size_t group() const { return group_; }
    // One variable, not a run.
    bool single() const { return !run_; }

private:
    template <class... A>
    friend std::array<In, sizeof...(A)> implied_loop(std::size_t n, A &...arrays);
    Target t_;
    std::size_t count_ = 1;
    std::size_t group_ = 1;
    bool run_ = false;
};

// The implied loop (x(i), y(i), ..., i = 1, n): element 1 of every array, then
// element 2 ..., as the Fortran run-time reads it. Each array (a span, vector or
// std::array) holds at least n elements. The loop can stand among other targets in
// an array of In: its first entry carries the loop.
template <class... A> std::array<In, sizeof...(A)> implied_loop(std::size_t n, A &...arrays) {
    std::array<In, sizeof...(A)> r{In(std::span(arrays.data(), n))...};
    r[0].group_ = sizeof...(A);
    return r;
}

using InList = std::initializer_list<In>;

// Status numbers and reads (format_read.cpp).

// I/O status numbers as the GNU run-time reports them: 0 success,
// negative at end of input, positive for an error.
inline constexpr int IOSTAT_END = -1;
inline constexpr int IOSTAT_EOR = -2;
// A file that cannot be opened (missing, exists under "new", no permission).
inline constexpr int IOSTAT_OPEN = 2;
inline constexpr int IOSTAT_OS_NOT_FOUND = IOSTAT_OPEN;
// Formatted transfer on a stream unit, or the reverse; a write after the
// end of file was reported.
inline constexpr int IOSTAT_OPTION_CONFLICT = 5001;
// Negative unit number, backspace on a stream unit.
inline constexpr int IOSTAT_BAD_OPTION = 5002;
// Transfer on a unit that is not open.
inline constexpr int IOSTAT_BAD_UNIT = 5005;
// Malformed format text, or a target its descriptor cannot read.
inline constexpr int IOSTAT_FORMAT = 5006;
// Read on a write-only unit, write on a read-only one.
inline constexpr int IOSTAT_BAD_ACTION = 5007;
// Bad character in a number, "1.0" for an integer, integer overflow in list input.
inline constexpr int IOSTAT_BAD_VALUE = 5010;
inline constexpr int IOSTAT_BAD_INTEGER = IOSTAT_BAD_VALUE;
// Integer beyond its range in a formatted field.
inline constexpr int IOSTAT_OVERFLOW = 5011;

// A short English text for an iostat value; for IOSTAT_OPEN the reason of the
// last failed open, with the file name.
std::string iostat_message(int iostat);

// Formatted read of one record under a format text. Blanks in numeric fields are
// ignored (BN); a real field without a point takes the implied decimals; a
// field past the end of the record reads as blanks; a comma ends a numeric or logical
// field, as in a read from a unit. A malformed format gives IOSTAT_FORMAT.
int read_fmt(std::string_view record, std::string_view fmt, InList targets);
int read_fmt(std::string_view record, std::string_view fmt, std::span<const In> targets);

// List-directed read from a text: blanks or commas separate, r*value repeats,
// "/" ends the read leaving later targets unchanged. Missing items give IOSTAT_END.
int read_list(std::string_view text, InList targets);
int read_list(std::string_view text, std::span<const In> targets);

// As read_list, for a line that must give every target (a vector, a matrix, a cell), where a
// fraction typed as in "0 0 1/2" reads 1 and stops: a value followed at once by a slash and a
// number is a fraction, refused with IOSTAT_BAD_VALUE; any other slash before the last target
// ends the items as the end of the text would, with IOSTAT_END. A slash after the last target
// ("0.5 0 0.5 / note") ends the read as it always does.
int read_list_all(std::string_view text, InList targets);
int read_list_all(std::string_view text, std::span<const In> targets);

// One number field as written (a word of a free-format line): the whole field is one number
// in the syntax of list-directed input, with no repeat count, separator or slash, so that
// "e5", ".", "1.2.3" and "1,5" are none. False leaves x as it was.
bool read_number_field(std::string_view field, float &x);
bool read_number_field(std::string_view field, double &x);

} // namespace lkrn_runtime
