// The pattern resize builds the new arrays first and replaces the old ones only
// when every new array was obtained, so that a failure leaves the model as it
// was. Releasing memory cannot fail here: the release failures of the old
// scheme have no path.
#include "engine/resize/resize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"

namespace lkrn_resize {

namespace {

namespace wa = lkrn_work_arrays;
namespace t = lkrn_engine_tables;
namespace tr = lkrn_table_registry;
using std::size_t;

// One per-pattern work array: its rows per pattern column and the fewest
// columns it keeps (Y and VAR keep two, as the readers rely on).
template <class A> struct Column_Array {
    A *array;
    size_t rows;
    size_t min_columns;
};

// The new storage of one array, built beside the old.
template <class T> bool obtain(wa::Work_Array<T> &a, size_t rows, size_t columns, bool refs) {
    std::int64_t bytes = 0;
    const std::int64_t n = static_cast<std::int64_t>(rows) * static_cast<std::int64_t>(columns);
    if (__builtin_mul_overflow(n, static_cast<std::int64_t>(sizeof(T)), &bytes) ||
        bytes > wa::detail::Allocation_Limit_Bytes)
        return false;
    return refs ? a.allocate({rows / 6, 6, columns}) : a.allocate({rows, columns, 1});
}
bool obtain(wa::Text_Array &a, size_t rows, size_t columns, bool) {
    std::int64_t bytes = 0;
    const std::int64_t n = static_cast<std::int64_t>(rows) * static_cast<std::int64_t>(columns);
    if (__builtin_mul_overflow(n, static_cast<std::int64_t>(a.width()), &bytes) ||
        bytes > wa::detail::Allocation_Limit_Bytes)
        return false;
    return a.allocate(rows, columns);
}

template <class T> size_t columns_of(const wa::Work_Array<T> &a, size_t rows) {
    return a.allocated() && rows > 0 ? a.size() / rows : 0;
}
size_t columns_of(const wa::Text_Array &a, size_t rows) {
    return a.allocated() && rows > 0 ? a.size() / rows : 0;
}

// Column dst of `to` takes column src of `from`, whole (records included).
template <class T>
void copy_column(wa::Work_Array<T> &to, size_t dst, const wa::Work_Array<T> &from, size_t src,
                 size_t rows) {
    std::copy_n(from.data() + src * rows, rows, to.data() + dst * rows);
}
void copy_column(wa::Text_Array &to, size_t dst, const wa::Text_Array &from, size_t src,
                 size_t rows) {
    for (size_t i = 0; i < rows; ++i)
        to.set(dst * rows + i, from(src * rows + i));
}

// The 30 arrays in their fixed order.
template <class F> void for_each_array(F &&visit) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    const size_t R = static_cast<size_t>(std::max(d.MaxREFLX, 0));
    const size_t N = static_cast<size_t>(std::max(d.MaxPOINT, 0)) + 1;
    auto &r = wa::Reflection_Arrays;
    auto &p = wa::Point_Arrays;
    visit(r.SPEC_REF, R, 0, false);
    visit(r.IREFS, R, 0, false);
    visit(r.extraSXinfo, R, 0, false);
    for (auto *a : {&r.MLT, &r.ICOD, &r.IHKL})
        visit(*a, R, 0, false);
    for (auto *a : {&r.FF, &r.PHASEN, &r.HALFL, &r.HALFG, &r.GAM, &r.GGI, &r.CCI, &r.ALFI, &r.BETI,
                    &r.SL_I, &r.DL_I, &r.ASFA, &r.BSFA, &r.FOBS, &r.SIGM, &r.CORR})
        visit(*a, R, 0, false);
    visit(r.REFS, 6 * R, 0, true);
    visit(p.TXV, N, 0, false);
    visit(p.Y, N, 2, false);
    visit(p.VAR, N, 2, false);
    for (auto *a : {&p.YC, &p.BK})
        visit(*a, N, 0, false);
    for (auto *a : {&p.KR, &p.IWW})
        visit(*a, N, 0, false);
}

constexpr size_t None = std::numeric_limits<size_t>::max();

// A new shape for every array and WGHT: new column j takes old column
// source(j, two) (two: Y or VAR), none when that is past the old array. The
// model changes only when every new array was obtained.
template <class Source> bool reshape(size_t columns_after, size_t wght_after, Source &&source) {
    // New arrays, in the order of the old ones.
    wa::Work_Array<char> fresh_char;
    std::array<wa::Work_Array<int>, 6> fresh_int;
    wa::Text_Array fresh_text(60);
    std::array<wa::Work_Array<float>, 22> fresh_float;
    size_t ni = 0, nf = 0;
    auto slot = [&](auto &old) -> auto & {
        using A = std::decay_t<decltype(old)>;
        if constexpr (std::is_same_v<A, wa::Work_Array<char>>)
            return fresh_char;
        else if constexpr (std::is_same_v<A, wa::Work_Array<int>>)
            return fresh_int[ni++];
        else if constexpr (std::is_same_v<A, wa::Text_Array>)
            return fresh_text;
        else
            return fresh_float[nf++];
    };
    bool ok = true;
    for_each_array([&](auto &old, size_t rows, size_t min_columns, bool refs) {
        auto &to = slot(old);
        if (ok && !obtain(to, rows, std::max(columns_after, min_columns), refs))
            ok = false;
    });
    wa::Work_Array<wa::Weighting_Type> wght;
    if (ok && !wght.allocate({std::max<size_t>(wght_after, 1), 1, 1}))
        ok = false;
    if (!ok) {
        lkrn_front_end::Write_Message(" => Error allocating Temporal Arrays");
        return false;
    }
    ni = nf = 0;
    for_each_array([&](auto &old, size_t rows, size_t min_columns, bool) {
        auto &to = slot(old);
        const size_t old_columns = columns_of(old, rows);
        const size_t new_columns = std::max(columns_after, min_columns);
        for (size_t j = 0; j < new_columns; ++j) {
            const size_t s = source(j, min_columns == 2);
            if (s < old_columns)
                copy_column(to, j, old, s, rows);
        }
        old = std::move(to);
    });
    auto &old_wght = wa::Reflection_Arrays.WGHT;
    const size_t old_entries = old_wght.allocated() ? old_wght.size() : 0;
    for (size_t j = 0; j < wght.size(); ++j) {
        const size_t s = source(j, false);
        wght(j) = s < old_entries ? old_wght(s) : wa::Weighting_Type{};
    }
    old_wght = std::move(wght);
    return true;
}

std::string number(int n) {
    return lkrn_runtime::int_text(n);
}

bool grow() {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    if (npatt > t::Pattern_Limit - 1) {
        lkrn_front_end::Write_Message(
            " => Error increasing the number of Patterns. You have the maximum possible!");
        return false;
    }
    const size_t n = static_cast<size_t>(std::max(npatt, 0));
    // Columns 1..NPATT keep their contents; Y and VAR every column up to
    // max(NPATT, 2) that they held.
    auto source = [n](size_t j, bool two) {
        return j < (two ? std::max<size_t>(n, 2) : n) ? j : None;
    };
    if (!reshape(n + 1, n + 1, source))
        return false;
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    wa::Allocated_Bytes += 121 * static_cast<std::int64_t>(d.MaxREFLX) +
                           (npatt > 1 ? 28 : 24) * static_cast<std::int64_t>(d.MaxPOINT);
    return true;
}

// Column dst of every array and entry dst of WGHT take column src.
void copy_pattern_columns(size_t dst, size_t src) {
    for_each_array([&](auto &a, size_t rows, size_t, bool) {
        const size_t columns = columns_of(a, rows);
        if (dst < columns && src < columns)
            copy_column(a, dst, a, src, rows);
    });
    auto &w = wa::Reflection_Arrays.WGHT;
    if (w.allocated() && dst < w.size() && src < w.size())
        w(dst) = w(src);
}

// Per-atom bookkeeping of the phase operations, taken before any move.
int atoms_of(int ph) {
    return t::Phase_Header[static_cast<size_t>(ph - 1)].Nat;
}
int atoms_through(int ph) {
    int n = 0;
    for (int k = 1; k <= ph && k <= t::Max_Phases; ++k)
        n += atoms_of(k);
    // Counts outside the atom table never index it.
    return std::clamp(n, 0, t::Max_Atoms);
}

// The polarisation vectors of the symmetry modes sit in one table shaped rows x phases as the
// file was read, beside the registry's: phases dst .. dst + count - 1 take the vectors of phases
// src .. src + count - 1 (1-based), the table widened first to hold them.
void move_mode_vectors(int dst, int src, int count) {
    auto &tab = t::Mode_Vector_Table;
    if (tab.rows <= 0 || count <= 0)
        return;
    const int need = std::max(dst, src) + count - 1;
    if (tab.phases < need) {
        t::Mode_Vector_Table_Type wide;
        wide.rows = tab.rows;
        wide.phases = need;
        wide.records.assign(static_cast<size_t>(wide.rows) * static_cast<size_t>(need), {});
        for (int j = 1; j <= tab.phases; ++j)
            for (int i = 1; i <= tab.rows; ++i)
                wide.at(i, j) = tab.at(i, j);
        tab = std::move(wide);
    }
    std::vector<t::Mode_Vector_Type> held;
    for (int k = 0; k < count; ++k)
        for (int i = 1; i <= tab.rows; ++i)
            held.push_back(tab.at(i, src + k));
    auto from = held.begin();
    for (int k = 0; k < count; ++k)
        for (int i = 1; i <= tab.rows; ++i)
            tab.at(i, dst + k) = *from++;
}

} // namespace

void Increase_Number_Patterns() {
    grow();
}

void Decrease_Number_Patterns(int p) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    if (npatt < 2) {
        lkrn_front_end::Write_Message(
            " => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
        return;
    }
    if (p < 1 || p > npatt) {
        lkrn_front_end::Write_Message(
            " => Error decreasing the number of Patterns. There is no Pattern#" + number(p));
        return;
    }
    const size_t n = static_cast<size_t>(npatt), q = static_cast<size_t>(p - 1);
    // Pattern p is dropped, the later ones move down; at two patterns Y and VAR
    // keep both columns as they were.
    auto source = [n, q](size_t j, bool two) {
        if (two && n == 2)
            return j;
        return j < q ? j : j + 1 < n ? j + 1 : None;
    };
    if (!reshape(n - 1, n - 1, source))
        return;
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    wa::Allocated_Bytes -= 121 * static_cast<std::int64_t>(d.MaxREFLX) +
                           (npatt > 2 ? 28 : 24) * static_cast<std::int64_t>(d.MaxPOINT);
}

void Copy_Pattern(int p) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    if (npatt > t::Pattern_Limit - 1) {
        lkrn_front_end::Write_Message(" => Error copying the Pattern. You already have the "
                                      "maximum number of patterns allowed!");
        return;
    }
    if (p < 1 || p > npatt) {
        lkrn_front_end::Write_Message(" => Error copying the Pattern. There is no Pattern#" +
                                      number(p));
        return;
    }
    const size_t n = static_cast<size_t>(npatt), q = static_cast<size_t>(p - 1);
    for (const auto &table : tr::Pattern_Tables())
        if (table.copied_with_pattern)
            table.move(n, q, 1);
    // Slot NPATT + 1 is not in use yet: without the growth no column is copied.
    if (!grow())
        return;
    copy_pattern_columns(n, q);
}

void Copy_Phase(int p) {
    const int nph = t::Nph;
    if (nph > t::Max_Phases - 1) {
        lkrn_front_end::Write_Message(" => Error copying the Phase. You already have the maximum "
                                      "number of phases allowed!");
        return;
    }
    if (p < 1 || p > nph) {
        lkrn_front_end::Write_Message(" => Error copying the Phase. There is no Phase#" +
                                      number(p));
        return;
    }
    const int total = atoms_through(nph);
    if (total + atoms_of(p) > t::Max_Atoms) {
        lkrn_front_end::Write_Message(
            " => Error copying the Phase. The maximum number of atoms allowed was superada!");
        return;
    }
    const size_t before = static_cast<size_t>(atoms_through(p - 1));
    const size_t free_slots =
        static_cast<size_t>(t::Max_Atoms - std::max(total, static_cast<int>(before)));
    for (const auto &table : tr::Phase_Tables()) {
        if (table.index == tr::Table_Index::Atom)
            table.move(static_cast<size_t>(total), before, free_slots);
        else
            table.move(static_cast<size_t>(nph), static_cast<size_t>(p - 1), 1);
    }
    move_mode_vectors(nph + 1, p, 1);
}

void Delete_Phase(int p) {
    const int nph = std::min(t::Nph, t::Max_Phases);
    if (nph == 0) {
        lkrn_front_end::Write_Message(
            " => Error deleting Phase. None phase is defined at the moment!");
        return;
    }
    if (p < 1 || p > nph) {
        lkrn_front_end::Write_Message(" => Error deleting Phase. There is no Phase#" + number(p));
        return;
    }
    // Both atom counts before Nat moves with its phase.
    const size_t before = static_cast<size_t>(atoms_through(p - 1));
    const size_t through = static_cast<size_t>(atoms_through(p));
    const size_t after = static_cast<size_t>(nph - p);
    for (const auto &table : tr::Phase_Tables()) {
        if (table.index == tr::Table_Index::Atom)
            table.move(before, through, t::Max_Atoms - std::max(before, through));
        else
            table.move(static_cast<size_t>(p - 1), static_cast<size_t>(p), after);
    }
    move_mode_vectors(p, p + 1, static_cast<int>(after));
}

} // namespace lkrn_resize
