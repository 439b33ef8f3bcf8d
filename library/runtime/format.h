// Formatted and list-directed text I/O driven by Fortran-style format texts.
// Everything above library/runtime/ writes its columns through this layer.
#pragma once

#include <complex>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lkrn_runtime {

// One value handed to a formatted write. float and double stay distinct:
// list-directed and G output depend on the kind.
class Out {
public:
    using Value = std::variant<int, std::int64_t, float, double, bool, std::string_view>;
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

// A list of output items; arrays expand element by element in order.
class OutList {
public:
    OutList() = default;
    OutList(std::initializer_list<Out> items) : items_(items) {}
    OutList &add(Out o) {
        items_.push_back(o);
        return *this;
    }
    template <class T> OutList &add_all(std::span<const T> a) {
        for (const T &x : a)
            items_.push_back(Out(x));
        return *this;
    }
    const std::vector<Out> &items() const { return items_; }

private:
    std::vector<Out> items_;
};

// Formatted write of items under a format text such as "(1x,a,i5,2f10.4)".
// Returns the records produced (format reversion and "/" start new ones).
// Throws Format_Error for a malformed format text.
std::vector<std::string> write_records(std::string_view fmt, const OutList &items);

// Internal write into one record: the records of write_records joined by
// nothing; a caller that expects one line gets one line.
std::string write_fmt(std::string_view fmt, const OutList &items);

// List-directed output of one value, as the GNU run-time prints it (leading blank included).
std::string list_directed(float v);
std::string list_directed(double v);
std::string list_directed(int v);

// Targets of a read.
class In {
public:
    using Target = std::variant<int *, float *, double *, bool *, std::string *>;
    In(int &v) : t_(&v) {}
    In(float &v) : t_(&v) {}
    In(double &v) : t_(&v) {}
    In(bool &v) : t_(&v) {}
    In(std::string &v) : t_(&v) {}
    const Target &target() const { return t_; }

private:
    Target t_;
};

using InList = std::initializer_list<In>;

// I/O status numbers as the Fortran run-time reports them: 0 success,
// IOSTAT_END at end of input, a positive number for an error.
inline constexpr int IOSTAT_END = -1;
inline constexpr int IOSTAT_EOR = -2;
inline constexpr int IOSTAT_BAD_INTEGER = 5010; // bad integer / real for item (list read)
inline constexpr int IOSTAT_BAD_VALUE = 5010;
inline constexpr int IOSTAT_FORMAT = 5006;

// Formatted read of one record under a format text. Blanks in numeric fields are
// ignored (BN); a real field without a point takes the implied decimals.
int read_fmt(std::string_view record, std::string_view fmt, InList targets);
int read_fmt(std::string_view record, std::string_view fmt, std::span<const In> targets);

// List-directed read from a text: blanks or commas separate, r*value repeats,
// "/" ends the read leaving later targets unchanged. Missing items give IOSTAT_END.
int read_list(std::string_view text, InList targets);
int read_list(std::string_view text, std::span<const In> targets);

struct Format_Error {
    std::string message;
};

} // namespace lkrn_runtime
