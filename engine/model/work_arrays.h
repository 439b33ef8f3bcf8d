// The engine's 53 dynamically sized arrays: the per-parameter and overlap
// scratch arrays, the per-reflection arrays and the per-point arrays of every
// pattern, sized once per control file by the run dimensions so that the
// cycles never allocate. Every index is 0-based and the first index runs
// fastest (all reflections of pattern 1, then all of pattern 2 ...).
// Sized by model/ (read); written by setup/, reflections/, profiles/ and
// structure_factors/ (set-up, cycle).
#pragma once

#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "library/foundation/dense_matrix.h"
#include "library/runtime/memory.h"

namespace lkrn_work_arrays {

// One array of up to three extents. Storage is not initialised by the
// allocation; the reset of the run state gives it its values.
template <class T> class Work_Array {
public:
    bool allocated() const { return allocated_; }
    std::size_t size() const { return size_; }
    std::size_t extent(int d) const { return ext_[static_cast<std::size_t>(d)]; }
    T *data() { return p_; }
    const T *data() const { return p_; }
    std::span<T> span() { return {p_, size_}; }
    std::span<const T> span() const { return {p_, size_}; }
    T &operator()(std::size_t i) { return p_[i]; }
    const T &operator()(std::size_t i) const { return p_[i]; }
    T &operator()(std::size_t i, std::size_t j) { return p_[i + ext_[0] * j]; }
    const T &operator()(std::size_t i, std::size_t j) const { return p_[i + ext_[0] * j]; }
    T &operator()(std::size_t i, std::size_t j, std::size_t k) {
        return p_[i + ext_[0] * (j + ext_[1] * k)];
    }
    const T &operator()(std::size_t i, std::size_t j, std::size_t k) const {
        return p_[i + ext_[0] * (j + ext_[1] * k)];
    }
    void fill(const T &v) {
        // A zero fill of a large array leaves its untouched pages untouched.
        static constexpr unsigned char zero_bytes[sizeof(T)] = {};
        if (std::memcmp(&v, zero_bytes, sizeof(T)) == 0) {
            lkrn_runtime::zero_bytes(p_, size_ * sizeof(T));
            return;
        }
        std::fill_n(p_, size_, v);
    }
    // False when the memory cannot be had; the array is then not allocated.
    // The storage reads as zero bytes: pages of a large array are not
    // touched until used.
    bool allocate(std::array<std::size_t, 3> ext) {
        std::size_t n = ext[0] * ext[1] * ext[2];
        lkrn_runtime::Zeroed_Block b((n == 0 ? 1 : n) * sizeof(T));
        if (!b.data())
            return false;
        block_ = std::move(b);
        p_ = static_cast<T *>(block_.data());
        ext_ = ext;
        size_ = n;
        allocated_ = true;
        return true;
    }
    void release() {
        block_ = {};
        p_ = nullptr;
        ext_ = {0, 0, 0};
        size_ = 0;
        allocated_ = false;
    }

private:
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    lkrn_runtime::Zeroed_Block block_;
    T *p_ = nullptr;
    std::array<std::size_t, 3> ext_{0, 0, 0};
    std::size_t size_ = 0;
    bool allocated_ = false;
};

// Fixed-width blank-padded texts, one per element, held in one block.
class Text_Array {
public:
    explicit Text_Array(std::size_t width) : width_(width), blanks_(width, ' ') {}
    std::size_t width() const { return width_; }
    bool allocated() const { return chars_.allocated(); }
    std::size_t size() const { return width_ == 0 ? 0 : chars_.size() / width_; }
    std::size_t extent(int d) const { return chars_.extent(d + 1); }
    std::string_view operator()(std::size_t i) const {
        if (all_blank_)
            return blanks_;
        return {chars_.data() + i * width_, width_};
    }
    std::string_view operator()(std::size_t i, std::size_t j) const {
        return (*this)(i + chars_.extent(1) * j);
    }
    // The text cut or blank-padded to the width.
    void set(std::size_t i, std::string_view text);
    void set(std::size_t i, std::size_t j, std::string_view text) {
        set(i + chars_.extent(1) * j, text);
    }
    // Every text blank; the characters are written only when a text is set,
    // so that a large table nobody fills costs no memory traffic.
    void blank() { all_blank_ = true; }
    bool allocate(std::size_t n1, std::size_t n2) {
        all_blank_ = false;
        return chars_.allocate({width_, n1, n2});
    }
    void release() {
        chars_.release();
        all_blank_ = false;
    }

private:
    std::size_t width_;
    std::string blanks_;
    Work_Array<char> chars_;
    bool all_blank_ = false;
};

// Weighting scheme of one pattern: refine flag, then six coefficients.
struct Weighting_Type {
    bool refine = false;
    std::array<float, 6> coefficients{0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
};

// Per refinable parameter, and scratch of the reflections overlapping one point.
struct Work_Arrays_Type {
    Text_Array NAMPAR{20};
    Work_Array<int> ILI, NUMPAR, JPOUT, IANA;
    Work_Array<float> SHF, VLIM1, VLIM2;
    Work_Array<char> VL_Ch;
    Work_Array<float> DERIV, DVX;
    // The normal equations are summed and solved in double precision: a
    // Chebyshev background over part of its domain, or a scale beside
    // occupancies, is conditioned beyond what single precision can hold.
    Work_Array<double> VX;
    Work_Array<float> VALX, SVALX; // indices 0..P
    lkrn_dense_matrix::Dense_Matrix<double> RJAC;
    bool RJAC_allocated = false;
    Work_Array<float> TANN, TANN2, HSS, DERSTO, SOLUC;
};

// Per reflection and pattern (Code_ph: the 80-pattern capacity; Mhv: none).
struct Reflection_Arrays_Type {
    Work_Array<char> SPEC_REF;
    Work_Array<int> IREFS;
    Text_Array extraSXinfo{60};
    Work_Array<Weighting_Type> WGHT;
    Work_Array<int> MLT, ICOD, IHKL;
    Work_Array<std::int8_t> Code_ph;
    Work_Array<float> FF, PHASEN, HALFL, HALFG, GAM, GGI, CCI, ALFI, BETI, SL_I, DL_I, ASFA, BSFA,
        FOBS, SIGM, CORR;
    Work_Array<float> REFS;              // R x 6 x K
    Work_Array<std::complex<float>> Mhv; // 3 x R
};

// Per point and pattern (VAR: at least two pattern columns). A column has
// MaxPOINT + 1 rows: the readers put the x one step beyond the last point
// behind a full pattern.
struct Point_Arrays_Type {
    Work_Array<float> TXV, Y, VAR, YC, BK;
    Work_Array<int> KR, IWW;
};

// The user shift coefficient of each reflection read from a list with
// coefficients, (reflection, pattern); apart from FHASEN, which the structure
// factors overwrite with phases. The list reader allocates it; unallocated
// means no coefficients.
inline Work_Array<float> HKL_SHIFT_COEF;

inline Work_Arrays_Type Work_Arrays;
inline Reflection_Arrays_Type Reflection_Arrays;
inline Point_Arrays_Type Point_Arrays;

// The peak values the last point pass over each pattern worked out (shape
// times asymmetry factor, per unit x), for the Bragg R-factor pass of the same
// cycle: point i of pattern q keeps one value per reflection of the range of
// its code KR, Code(i, q) at the pass, from Start(i, q) on (-1: none); NaN
// where the pass left a reflection out. Start and Code are allocated with the
// 53 arrays, Values on the first pass and again only when the windows of a
// later cycle need more. Ready[q]: the last pass over q filled them.
struct Peak_Values_Type {
    Work_Array<int> Start, Code;
    // One block per pattern: a pass over one pattern leaves the values another
    // pass kept for its own.
    std::vector<std::vector<float>> Values;
    std::vector<char> Ready;
    // The pattern and point the running pass fills (0: none), and the index of
    // reflection 0 of the point in Values.
    int Filling = 0, Point = 0;
    std::ptrdiff_t Base = 0;
};
inline Peak_Values_Type Peak_Values;

// Approximate array memory of the engine in bytes: the fixed tables, plus every
// allocated array at its declared element width.
inline constexpr std::int64_t Static_Table_Bytes = 97726916;
inline std::int64_t Allocated_Bytes = Static_Table_Bytes;

// Allocates the 53 arrays in table order by the current run dimensions and sets
// every WGHT record to its default. Any failure (an array still allocated
// included) goes to Allocation_Error, which stops the run.
void Allocate_Work_Arrays();
// Reports the failure, releases everything and stops (never returns).
[[noreturn]] void Allocation_Error(std::string_view name, std::int64_t &counter);
// Releases every allocated array, WGHT last; arrays not allocated are skipped.
void Deallocate_Work_Arrays();
// When every array is allocated with the extents the current run dimensions give, keeps
// them for the next control file: counts their bytes again and gives the arrays the
// reset of the run state does not write their values of a fresh allocation. False (and
// nothing done) otherwise.
bool Reuse_Work_Arrays();
// Replaces Y by an array of (MaxPOINT + 1) x 2 for simulated annealing.
void Realloc_Y_SimAnneal();

namespace detail {
// Largest single array the allocation will try, in bytes; tests lower it to
// reach the failure report without asking the system for terabytes.
inline std::int64_t Allocation_Limit_Bytes = std::numeric_limits<std::int64_t>::max();
} // namespace detail

} // namespace lkrn_work_arrays
