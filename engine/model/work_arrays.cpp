// Allocation, failure report, release and the simulated-annealing reshape of
// the work arrays.
#include "engine/model/work_arrays.h"

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"

namespace lkrn_work_arrays {

// Stores text in slot i, cut or padded to exactly width_ characters. With width 20, setting "ABC"
// at i = 2 writes at character 40: three letters, then 17 blanks.
void Text_Array::set(std::size_t i, std::string_view text) {
    // blank() only raises a flag, so the block may still hold zero bytes or older texts. The first
    // set must write blanks over the whole block before dropping the flag, or the other slots
    // would start showing those contents.
    if (all_blank_) {
        std::fill(chars_.data(), chars_.data() + chars_.size(), ' ');
        all_blank_ = false;
    }
    char *p = chars_.data() + i * width_;
    std::size_t n = std::min(text.size(), width_);
    std::copy_n(text.data(), n, p);
    std::fill(p + n, p + width_, ' ');
}

namespace {

using Extents = std::array<std::size_t, 3>;

// Element counts and byte sizes in 64 bits: P x P and O x P leave 32 bits
// long before the memory runs out. A product beyond 64 bits cannot be had.
constexpr std::int64_t Too_Big = std::numeric_limits<std::int64_t>::max();

// A zero extent gives 0, which is a valid count. Too_Big is returned as soon as one multiplication
// overflows.
std::int64_t count_of(const Extents &e) {
    std::int64_t n = 1;
    for (std::size_t d : e)
        if (__builtin_mul_overflow(n, static_cast<std::int64_t>(d), &n))
            return Too_Big;
    return n;
}

// Passes Too_Big on instead of multiplying it. For extents {50000, 50000, 1} and width 4 the
// result is 10,000,000,000 bytes, more than 32 bits can hold.
std::int64_t bytes_of(const Extents &e, std::int64_t width) {
    std::int64_t n = count_of(e);
    std::int64_t b = 0;
    if (n == Too_Big || __builtin_mul_overflow(n, width, &b))
        return Too_Big;
    return b;
}

// A negative run dimension counts as 0; a plain cast to the unsigned type would turn it into an
// enormous extent.
std::size_t nonneg(std::int64_t v) {
    return v < 0 ? 0 : static_cast<std::size_t>(v);
}

// Declared element widths of the counter (logicals count 4 bytes).
constexpr std::int64_t W4 = 4;

// Too_Big needs its own test because the default limit is the same number, so the comparison with
// the limit alone would let it through.
bool within_limit(std::int64_t bytes) {
    return bytes != Too_Big && bytes <= detail::Allocation_Limit_Bytes &&
           static_cast<std::uint64_t>(bytes) <= std::numeric_limits<std::size_t>::max() / 2;
}

// The obtain overloads share one signature so that the table walk can call them on any row. An
// array that is still allocated is refused rather than replaced, since its bytes would otherwise
// be counted twice.
template <class T> bool obtain(Work_Array<T> &a, const Extents &e, std::int64_t bytes) {
    if (a.allocated() || !within_limit(bytes))
        return false;
    return a.allocate(e);
}

// Only the first two extents matter here: the character width belongs to the text array itself and
// becomes the leading extent of its storage.
bool obtain(Text_Array &a, const Extents &e, std::int64_t bytes) {
    if (a.allocated() || !within_limit(bytes))
        return false;
    return a.allocate(e[0], e[1]);
}

// The whole parameter record stands for RJAC in the table, as the matrix is not a Work_Array.
// RJAC_allocated carries the state, so a 0 x 0 matrix still counts as allocated when there are no
// parameters.
bool obtain(Work_Arrays_Type &w, const Extents &e, std::int64_t bytes) {
    if (w.RJAC_allocated || !within_limit(bytes))
        return false;
    // The matrix type allocates through the throwing operator new; asking first
    // without throwing keeps a failure a report instead of an abort.
    void *probe = ::operator new(static_cast<std::size_t>(bytes == 0 ? 1 : bytes), std::nothrow);
    if (!probe)
        return false;
    ::operator delete(probe);
    // The probe does not prove that the matrix fits: bytes counts 4 per element while RJAC stores
    // doubles. A failure of the real allocation is therefore caught here and reported the same
    // way.
    try {
        w.RJAC.assign(e[0], e[1]);
    } catch (const std::bad_alloc &) {
        return false;
    }
    w.RJAC_allocated = true;
    return true;
}

// Releases the array and returns the bytes to take off the counter, or 0 if it was not allocated,
// so a release after a half-finished allocation subtracts just what was added.
template <class T> std::int64_t give_back(Work_Array<T> &a, std::int64_t width) {
    if (!a.allocated())
        return 0;
    // The size has to be read before release() sets it to 0. The declared width is used, not
    // sizeof(T), to mirror the allocation: 100 entries of VX count 400 bytes although they are
    // doubles.
    std::int64_t b = static_cast<std::int64_t>(a.size()) * width;
    a.release();
    return b;
}

// size() is the number of texts, so width here is the characters per text: 100 names of width 20
// give back 2000 bytes.
std::int64_t give_back(Text_Array &a, std::int64_t width) {
    if (!a.allocated())
        return 0;
    std::int64_t b = static_cast<std::int64_t>(a.size()) * width;
    a.release();
    return b;
}

// The width argument is ignored in favour of W4, which must stay equal to the width in the RJAC
// row for the counter to balance.
std::int64_t give_back(Work_Arrays_Type &w, std::int64_t) {
    if (!w.RJAC_allocated)
        return 0;
    std::int64_t b = static_cast<std::int64_t>(w.RJAC.size()) * W4;
    w.RJAC = {};
    w.RJAC_allocated = false;
    return b;
}

// One row of the array table: allocation name, release name, element width,
// extents. visit(row, array) is called for the 53 arrays in table order.
struct Row {
    // The name printed when the allocation fails. It may differ from the member's name: the row of
    // PHASEN reports FHASEN.
    const char *alloc_name;
    const char *release_name;
    // Bytes per element for the memory counter and the limit test only; the storage itself is
    // sized by the element type. VL_Ch holds one-byte characters but counts 4.
    std::int64_t width;
    Extents ext;
};

// Allocation, reuse and release all walk this table, so a new array needs just its row here to
// take part in all three. The extents are worked out from the run dimensions at every call and
// follow any change to them.
template <class F> void for_each_array(F &&visit) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    const std::size_t P = nonneg(d.MaxPARAM), O = nonneg(d.MaxOVERL), R = nonneg(d.MaxREFLX),
                      N = nonneg(d.MaxPOINT) + 1, K = nonneg(d.NPATT);
    // VAR keeps at least two pattern columns: NPATT 1 and 2 both give 2, NPATT 3 gives 3.
    const std::size_t K2 = d.NPATT >= 3 ? K : 2;
    auto &w = Work_Arrays;
    auto &r = Reflection_Arrays;
    auto &p = Point_Arrays;
    // clang-format off
    visit(Row{"NAMPAR",      "NAMPAR",      20, {P, 1, 1}},      w.NAMPAR);   //  1
    visit(Row{"ILI",         "ILI",         W4, {P, 1, 1}},      w.ILI);      //  2
    visit(Row{"NUMPAR",      "NUMPAR",      W4, {P, 1, 1}},      w.NUMPAR);   //  3
    visit(Row{"JPOUT",       "JPOUT",       W4, {P, 1, 1}},      w.JPOUT);    //  4
    visit(Row{"IANA",        "IANA",        W4, {P, 1, 1}},      w.IANA);     //  5
    visit(Row{"SHF",         "SHF",         W4, {P, 1, 1}},      w.SHF);      //  6
    visit(Row{"VLIM1",       "VLM1",        W4, {P, 1, 1}},      w.VLIM1);    //  7
    visit(Row{"VLIM2",       "VLM2",        W4, {P, 1, 1}},      w.VLIM2);    //  8
    visit(Row{"VL_Ch",       "VL_ch",       W4, {P, 1, 1}},      w.VL_Ch);    //  9
    visit(Row{"DERIV",       "DERIV",       W4, {P, 1, 1}},      w.DERIV);    // 10
    visit(Row{"VX",          "VX",          W4, {P, 1, 1}},      w.VX);       // 11
    visit(Row{"DVX",         "DVX",         W4, {P, 1, 1}},      w.DVX);      // 12
    visit(Row{"VALX",        "VALX",        W4, {P + 1, 1, 1}},  w.VALX);     // 13
    visit(Row{"SVALX",       "SVALX",       W4, {P + 1, 1, 1}},  w.SVALX);    // 14
    // Passing w itself selects the overloads that handle RJAC.
    visit(Row{"RJAC",        "RJAC",        W4, {P, P, 1}},      w);          // 15
    visit(Row{"TANN",        "TANN",        W4, {O, 1, 1}},      w.TANN);     // 16
    visit(Row{"TANN2",       "TANN2",       W4, {O, 1, 1}},      w.TANN2);    // 17
    visit(Row{"HSS",         "HSS",         W4, {O, 1, 1}},      w.HSS);      // 18
    visit(Row{"DERSTO",      "DERSTO",      W4, {O, P, 1}},      w.DERSTO);   // 19
    visit(Row{"SOLUC",       "SOLUC",       W4, {P, 10, 1}},     w.SOLUC);    // 20
    visit(Row{"SPEC_REF",    "spec_ref",    W4, {R, K, 1}},      r.SPEC_REF); // 21
    visit(Row{"IREFS",       "IREFS",       W4, {R, K, 1}},      r.IREFS);    // 22
    visit(Row{"extraSXinfo", "extraSXinfo", 60, {R, K, 1}},      r.extraSXinfo); // 23
    visit(Row{"WGHT",        "WGHT",        28, {K, 1, 1}},      r.WGHT);     // 24
    visit(Row{"MLT",         "MLT",         W4, {R, K, 1}},      r.MLT);      // 25
    visit(Row{"ICOD",        "ICOD",        W4, {R, K, 1}},      r.ICOD);     // 26
    visit(Row{"IHKL",        "IHKL",        W4, {R, K, 1}},      r.IHKL);     // 27
    // The second extent is the fixed pattern capacity, not K, so this array does not shrink with
    // the number of patterns in the run.
    visit(Row{"Code_ph",     "code_ph",      1, {R, 80, 1}},     r.Code_ph);  // 28
    visit(Row{"FF",          "FF",          W4, {R, K, 1}},      r.FF);       // 29
    visit(Row{"FHASEN",      "PHASEN",      W4, {R, K, 1}},      r.PHASEN);   // 30
    visit(Row{"HALFL",       "HALFL",       W4, {R, K, 1}},      r.HALFL);    // 31
    visit(Row{"HALFG",       "HALFG",       W4, {R, K, 1}},      r.HALFG);    // 32
    visit(Row{"GAM",         "GAM",         W4, {R, K, 1}},      r.GAM);      // 33
    visit(Row{"GGI",         "GGI",         W4, {R, K, 1}},      r.GGI);      // 34
    visit(Row{"CCI",         "CCI",         W4, {R, K, 1}},      r.CCI);      // 35
    visit(Row{"ALFI",        "ALFI",        W4, {R, K, 1}},      r.ALFI);     // 36
    visit(Row{"BETI",        "BETI",        W4, {R, K, 1}},      r.BETI);     // 37
    visit(Row{"SL_I",        "SL_I",        W4, {R, K, 1}},      r.SL_I);     // 38
    visit(Row{"DL_I",        "DL_I",        W4, {R, K, 1}},      r.DL_I);     // 39
    visit(Row{"ASFA",        "ASFA",        W4, {R, K, 1}},      r.ASFA);     // 40
    visit(Row{"BSFA",        "BSFA",        W4, {R, K, 1}},      r.BSFA);     // 41
    visit(Row{"FOBS",        "FOBS",        W4, {R, K, 1}},      r.FOBS);     // 42
    visit(Row{"SIGM",        "SIGM",        W4, {R, K, 1}},      r.SIGM);     // 43
    visit(Row{"CORR",        "CORR",        W4, {R, K, 1}},      r.CORR);     // 44
    // The pattern is the last index here, unlike in the neighbouring rows. With R = 1000, element
    // (5, 2, 1) lies at 5 + 1000 * (2 + 6 * 1) = 8005.
    visit(Row{"REFS",        "REFS",        W4, {R, 6, K}},      r.REFS);     // 45
    visit(Row{"Mhv",         "Mhv",          8, {3, R, 1}},      r.Mhv);      // 46
    visit(Row{"TXV",         "TXV",         W4, {N, K, 1}},      p.TXV);      // 47
    visit(Row{"Y",           "Y",           W4, {N, K, 1}},      p.Y);        // 48
    visit(Row{"VAR",         "VAR",         W4, {N, K2, 1}},     p.VAR);      // 49
    visit(Row{"YC",          "YC",          W4, {N, K, 1}},      p.YC);       // 50
    visit(Row{"BK",          "BK",          W4, {N, K, 1}},      p.BK);       // 51
    visit(Row{"KR",          "KR",          W4, {N, K, 1}},      p.KR);       // 52
    visit(Row{"IWW",         "IWW",         W4, {N, K, 1}},      p.IWW);      // 53
    // clang-format on
}

} // namespace

// Walks the table and stops at the first failure, because Allocation_Error throws out of the walk
// and the later rows are not tried.
void Allocate_Work_Arrays() {
    for_each_array([](const Row &row, auto &array) {
        std::int64_t bytes = bytes_of(row.ext, row.width);
        if (!obtain(array, row.ext, bytes))
            Allocation_Error(row.alloc_name, Allocated_Bytes);
        // Added only after success, so the total in a failure report covers the arrays obtained
        // before the failing one.
        Allocated_Bytes += bytes;
    });
    // The reset does not write TANN, TANN2, HSS, DERSTO, SOLUC or SPEC_REF:
    // they start at zero as allocated.
    Reflection_Arrays.WGHT.fill(Weighting_Type{});
    // The phase tables hold the run's patterns from here on, as these arrays do.
    lkrn_engine_tables::Hold_Phase_Patterns(lkrn_run_dimensions::Run_Dimensions.NPATT);
    // The peak value tables use the same rows and patterns as the point arrays but are not added
    // to Allocated_Bytes, and the release does not subtract them either.
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    const std::array<std::size_t, 3> pe{nonneg(d.MaxPOINT) + 1, nonneg(d.NPATT), 1};
    auto &pv = Peak_Values;
    if (!pv.Start.allocate(pe) || !pv.Code.allocate(pe))
        Allocation_Error("Peak_Values", Allocated_Bytes);
    // No pattern has peak values yet: each gets a cleared Ready flag and an empty block.
    pv.Ready.assign(pe[1], 0);
    pv.Values.assign(pe[1], {});
    pv.Filling = 0;
}

namespace {

// The has_extents overloads compare an array's real shape with its row. Equal sizes are not
// enough, since the extents also set the stride: 10 x 2 and 5 x 4 both hold 20 elements.
template <class T> bool has_extents(const Work_Array<T> &a, const Extents &e) {
    return a.allocated() && a.extent(0) == e[0] && a.extent(1) == e[1] && a.extent(2) == e[2];
}
bool has_extents(const Text_Array &a, const Extents &e) {
    return a.allocated() && a.extent(0) == e[0] && a.extent(1) == e[1];
}
bool has_extents(const Work_Arrays_Type &w, const Extents &e) {
    return w.RJAC_allocated && w.RJAC.rows() == e[0] && w.RJAC.cols() == e[1];
}

} // namespace

// The comparison covers the whole table before anything is changed, so a false result leaves
// arrays and counter as they were.
bool Reuse_Work_Arrays() {
    bool same = true;
    std::int64_t bytes = 0;
    for_each_array([&](const Row &row, auto &array) {
        same = same && has_extents(array, row.ext);
        bytes += bytes_of(row.ext, row.width);
    });
    if (!same)
        return false;
    // Adds the full sum of the kept arrays, so the counter must not already include them when this
    // is called.
    Allocated_Bytes += bytes;
    auto &w = Work_Arrays;
    // These arrays still hold the last run's values, whereas a fresh allocation reads as zero.
    for (auto *a : {&w.TANN, &w.TANN2, &w.HSS, &w.DERSTO, &w.SOLUC})
        a->fill(0.0f);
    Reflection_Arrays.SPEC_REF.fill(0);
    // The default weighting is not all zero (its first coefficient is 0.2), so it has to be
    // written out.
    Reflection_Arrays.WGHT.fill(Weighting_Type{});
    return true;
}

// The counter must be printed before the release, which lowers Allocated_Bytes, the variable the
// callers here pass by reference.
void Allocation_Error(std::string_view name, std::int64_t &counter) {
    using lkrn_front_end::Write_Message;
    Write_Message(
        lkrn_text::fit(" => Error allocating " + std::string(lkrn_text::trim_right(name)), 80));
    Write_Message(lkrn_runtime::write_fmt(
        "(a,i10,a)",
        {"    Already allocated memory: ", static_cast<std::int64_t>(counter), " bytes"}));
    Write_Message("    Deallocation of memory and stop proceeds");
    // Releasing before the throw matters for a later run in the same process: obtain refuses
    // arrays that are still allocated.
    Deallocate_Work_Arrays();
    throw lkrn_runtime::Program_Stop("", 1);
}

// Can be called after a partial allocation or twice in a row, since give_back returns 0 for an
// array that is not there.
void Deallocate_Work_Arrays() {
    // Releasing memory cannot fail here, so the release report of a failed
    // deallocation has no path; the release names stay in the table for it.
    std::int64_t wght_width = 0;
    for_each_array([&](const Row &row, auto &array) {
        // WGHT is recognised by its element type, which no other row shares. The walk only notes
        // its width, and the release follows after the loop.
        if constexpr (std::is_same_v<std::decay_t<decltype(array)>, Work_Array<Weighting_Type>>) {
            wght_width = row.width; // released last
        } else {
            // The bytes come from the array's own size, not from row.ext, so the counter stays
            // right when the run dimensions have changed since the allocation or Y has been
            // reshaped.
            Allocated_Bytes -= give_back(array, row.width);
        }
    });
    Allocated_Bytes -= give_back(Reflection_Arrays.WGHT, wght_width);
    auto &pv = Peak_Values;
    pv.Start.release();
    pv.Code.release();
    pv.Values = {};
    pv.Ready.clear();
    pv.Filling = 0;
}

// The old contents of Y are lost and the new array reads as zero. Y then has two columns whatever
// NPATT is, so Reuse_Work_Arrays finds a mismatch unless the run has exactly two patterns.
void Realloc_Y_SimAnneal() {
    auto &y = Point_Arrays.Y;
    // Must come first, as obtain rejects an allocated array; it also keeps the old and new blocks
    // from being held together.
    Allocated_Bytes -= give_back(y, W4);
    // With MaxPOINT = 1000 this is 1001 x 2 elements, counted as 8008 bytes.
    const Extents e{nonneg(lkrn_run_dimensions::Run_Dimensions.MaxPOINT) + 1, 2, 1};
    std::int64_t bytes = bytes_of(e, W4);
    if (!obtain(y, e, bytes))
        Allocation_Error("Y_SimAnneal", Allocated_Bytes);
    Allocated_Bytes += bytes;
}

} // namespace lkrn_work_arrays
