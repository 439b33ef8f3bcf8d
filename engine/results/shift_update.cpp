/*
 * Moves refined values by their relaxed shifts, holds them within box limits and records the
 * outcome once per parameter. Start_Cycle_Call comes first and clears the per-call state; each
 * value then goes through Update_Value, or through Shift_Value and Record_Value where a guard has
 * to act in between. Values may share a parameter number, so IANA, SHF and the marks carry the
 * decision made for the first one to the later ones. The clamps fill JPOUT with signed parameter
 * numbers, which the last functions list, keep or restore.
 */
#include "engine/results/shift_update.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/printed_units.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_shift_update {

namespace {

namespace rs = lkrn_results_state;
auto &wa() {
    return lkrn_work_arrays::Work_Arrays;
}
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}
// A parameter number the work arrays hold (1 ... their size).
bool in_arrays(int n) {
    return n >= 1 && static_cast<std::size_t>(n) <= wa().VX.size() &&
           static_cast<std::size_t>(n) <= wa().RJAC.rows();
}
int npar() {
    return lkrn_run_globals::Refined_Parameter_Count;
}

// "  -> Parameter no.: " with n in I3, wider for numbers of four digits so
// that they never print as asterisks, and the upper or lower limit of n as the control file
// gave it (a rigid group's angle in degrees, a cell length, not the terms the run holds).
std::string limit_line(int n, bool upper) {
    const float limit = lkrn_printed_units::Printed_Limit(n, upper);
    // The field is as wide as the number has digits: 1234 makes the format (a,i4,a,f10.4).
    const std::string fmt =
        n <= 999
            ? "(a,i3,a,f10.4)"
            : "(a,i" +
                  lkrn_runtime::int_text(static_cast<long long>(lkrn_runtime::int_text(n).size())) +
                  ",a,f10.4)";
    return lkrn_runtime::write_fmt(fmt, {"  -> Parameter no.: ", n, " Fixed to: ", limit});
}

// Signed like JPOUT, positive at the upper limit and negative at the lower. It outlives a cycle
// call, so it has to be emptied between runs.
std::vector<int> kept_at_limits;
void forget_kept() {
    kept_at_limits.clear();
}
// The variable exists for its initialiser, which registers the reset at program start; without it
// a later run in the same process could recall the parameters of an earlier one.
[[maybe_unused]] const bool forget_registered = lkrn_run_state::Register_Run_Reset(forget_kept);

} // namespace

// 0.05 becomes 0.025, 0.015 stops at 0.01, -0.015 at -0.01, and 0.008 stays 0.008. The reset is
// counted even when the multiplier does not change.
float Halved_Multiplier(float m) {
    ++rs::Guard_Resets;
    const float h = 0.5f * m;
    if (std::fabs(h) >= Smallest_Written_Multiplier)
        return h;
    // One that the file gave below the floor is kept as it was.
    if (std::fabs(m) <= Smallest_Written_Multiplier)
        return m;
    return std::copysign(Smallest_Written_Multiplier, m);
}

// The slot is found from the address of value, so the caller must pass the table element itself; a
// copy would match neither table and go unrecorded.
void Note_Guard(const float &value, std::string_view text, bool vanishing, int toward,
                float limit) {
    namespace t = lkrn_engine_tables;
    auto in = [&](const std::vector<float> &v) {
        // std::less orders pointers into unrelated arrays, for which the plain < gives no
        // specified result.
        const std::less<const float *> below;
        return !v.empty() && !below(&value, v.data()) && below(&value, v.data() + v.size());
    };
    int table = 0;
    const float *base = nullptr;
    if (in(t::Phase_Param_Table.values)) {
        base = t::Phase_Param_Table.values.data();
    } else if (in(t::Pattern_Globals.values)) {
        table = 1;
        base = t::Pattern_Globals.values.data();
    } else {
        return;
    }
    rs::Guard_Acts.push_back({table, static_cast<std::size_t>(&value - base), value,
                              lkrn_run_globals::Cycle_Number, std::string(text), vanishing, toward,
                              limit});
}

void Start_Cycle_Call() {
    // One more than the largest parameter number, since these arrays are indexed by n itself and
    // element 0 is spare.
    const std::size_t need = static_cast<std::size_t>(std::max(
                                 rs::Param_Limit, lkrn_run_dimensions::Run_Dimensions.MaxPARAM)) +
                             1;
    if (rs::Param_Stored_Mark.size() < need)
        rs::Param_Stored_Mark.resize(need);
    std::fill(rs::Param_Stored_Mark.begin(), rs::Param_Stored_Mark.end(), 0);
    rs::Cell_Stored_Mark.assign(need, 0);
    // Sized here, once, so that the updates of the values allocate nothing.
    if (rs::Param_Sigma.size() < need)
        rs::Param_Sigma.resize(need, 0.0f);
    if (rs::Negative_Record.size() < need)
        rs::Negative_Record.resize(need, {0.0f, 0.0f});
    rs::Fixed_At_Limit_Count = 0;
    // IANA tells whether a parameter's clamp is already decided; left set from the previous call,
    // it would make the first value reuse an old change.
    if (lkrn_engine_tables::Nre != 0) {
        auto &iana = wa().IANA;
        const std::size_t n = std::min(iana.size(), static_cast<std::size_t>(std::max(npar(), 0)));
        for (std::size_t i = 0; i < n; ++i)
            iana(i) = 0;
    }
}

// With RJAC(n,n) = 0.0004, m = 0.5, R = 0.8 and VX(n) = 0.1, own is 0.02, sigma 0.01 and the shift
// 0.04. A fixed or out-of-range n returns zeros and leaves v alone.
Value_Update Shift_Value(float &v, int n, float m, float R, int &count) {
    Value_Update u;
    if (n == 0 || !in_arrays(n))
        return u;
    const float own = std::sqrt(std::fabs(wa().RJAC(ix(n), ix(n))));
    auto &ps = rs::Param_Sigma;
    if (ps.size() <= static_cast<std::size_t>(n))
        ps.resize(static_cast<std::size_t>(n) + 1, 0.0f);
    // Kept without the multiplier, unlike the sigma returned, so it belongs to the parameter and
    // not to one of its values.
    ps[static_cast<std::size_t>(n)] = own;
    u.sigma = std::fabs(m * own);
    u.shift = R * m * wa().VX(ix(n));
    if (lkrn_engine_tables::Nre != 0 && n <= npar() &&
        static_cast<std::size_t>(n) <= wa().NUMPAR.size()) {
        // The returned shift remains the proposed one, also where a limit cuts the move short.
        // limited says that this path was taken, not that a clamp occurred.
        Apply_Shift_Limited(v, u.shift, m, n, count, R);
        u.limited = true;
    } else {
        v += u.shift;
    }
    return u;
}

// The mark is 0 while nothing is stored, 1 once a negative multiplier was met and -1 once the
// record is final. A positive multiplier still replaces a mark of 1, and after -1 nothing changes.
void Record_Value(int n, float m, float v, float sigma, float shift) {
    if (n <= 0 || !in_arrays(n) || static_cast<std::size_t>(n) >= rs::Param_Stored_Mark.size())
        return;
    int &mark = rs::Param_Stored_Mark[static_cast<std::size_t>(n)];
    if (mark == -1)
        return;
    // Written as a negation so that a NaN multiplier is turned away with zero. Only the first
    // negative one is stored, in Negative_Record.
    if (!(m > 0.0f)) {
        if (mark == 0 && m < 0.0f) {
            mark = 1;
            auto &neg = rs::Negative_Record;
            if (neg.size() <= static_cast<std::size_t>(n))
                neg.resize(static_cast<std::size_t>(n) + 1, {0.0f, 0.0f});
            neg[static_cast<std::size_t>(n)] = {v, sigma};
        }
        return;
    }
    mark = -1;
    // VALX and SVALX are indexed by n itself, DVX by n - 1.
    wa().VALX(static_cast<std::size_t>(n)) = v;
    wa().SVALX(static_cast<std::size_t>(n)) = sigma;
    wa().DVX(ix(n)) = shift;
}

Value_Update Update_Value(float &v, int n, float m, float R, int &count) {
    const Value_Update u = Shift_Value(v, n, m, R, count);
    // Runs after the move, so the recorded value is the new one.
    if (n != 0)
        Record_Value(n, m, v, u.sigma, u.shift);
    return u;
}

void Apply_Shift_Limited(float &value, float shift, float multiplier, int n, int &count,
                         float relax) {
    auto &w = wa();
    const std::size_t i = ix(n);
    // NUMPAR of 0 marks a parameter without limits; it moves freely and leaves IANA and SHF alone.
    if (w.NUMPAR(i) == 0) {
        value += shift;
        return;
    }
    // SHF keeps the parameter's change, so that every value of n moves by its
    // own relaxation factor and multiplier times it.
    const float rm = relax * multiplier;
    if (w.IANA(i) == 1) {
        value += rm * w.SHF(i);
        return;
    }
    const float L = w.VLIM1(i), U = w.VLIM2(i);
    float change = shift;
    w.IANA(i) = 1;
    // -n notes the lower limit, +n the upper. count goes on rising when JPOUT is full, so its
    // readers must cap it at the array's size.
    if (L > value + shift) {
        change = L - value;
        value = L;
        if (static_cast<std::size_t>(count) < w.JPOUT.size())
            w.JPOUT(static_cast<std::size_t>(count)) = -n;
        ++count;
    } else if (value + shift > U) {
        change = U - value;
        value = U;
        if (static_cast<std::size_t>(count) < w.JPOUT.size())
            w.JPOUT(static_cast<std::size_t>(count)) = n;
        ++count;
    } else {
        value += shift;
    }
    // Value 0.95, shift 0.1, upper limit 1 and rm 0.5: the change is 0.05 and SHF 0.1, so a later
    // value with rm -0.5 moves by -0.05. With rm = 0 the division is avoided and later values stay
    // put.
    w.SHF(i) = rm != 0.0f ? change / rm : 0.0f;
}

void Report_Fixed_At_Limits(bool full, int count, int npar_size) {
    namespace rt = lkrn_runtime;
    const std::string head = " => WARNING!! the following parameters have gone out of limits!";
    rt::write_unit(7, "(/,a,/)", {head});
    if (full)
        rt::write_unit(8, "(/,a,/)", {head});
    auto &w = wa();
    // A parameter count of 0 or less sets no bound of its own; count and the array size still
    // apply.
    const int last =
        std::min({count, npar_size > 0 ? npar_size : count, static_cast<int>(w.JPOUT.size())});
    for (int k = 1; k <= last; ++k) {
        const int e = w.JPOUT(ix(k));
        const int n = std::abs(e);
        if (!in_arrays(n))
            continue;
        const std::string line = limit_line(n, e > 0);
        if (full)
            rt::write_record(8, line);
        rt::write_record(7, line);
    }
    rt::write_unit(7, "(a)", {" "});
    if (full)
        rt::write_unit(8, "(a)", {" "});
}

// Replaces any earlier list, also with an empty one when count is 0.
void Keep_Fixed_At_Limits(int count) {
    const auto &j = wa().JPOUT;
    const int n = std::clamp(count, 0, static_cast<int>(j.size()));
    kept_at_limits.assign(j.data(), j.data() + n);
}

int Recall_Fixed_At_Limits() {
    auto &w = wa();
    int n = 0;
    for (const int e : kept_at_limits) {
        const int p = std::abs(e);
        if (!in_arrays(p) || static_cast<std::size_t>(p) >= w.VALX.size() ||
            static_cast<std::size_t>(n) >= w.JPOUT.size())
            continue;
        // Only a value still on its limit: the cycles may have gone back to an earlier point.
        const float limit = e > 0 ? w.VLIM2(ix(p)) : w.VLIM1(ix(p));
        // Exact equality works because the clamp assigns the limit itself. Entries that fail are
        // dropped and the rest close up from the start of JPOUT.
        if (w.VALX(static_cast<std::size_t>(p)) == limit)
            w.JPOUT(static_cast<std::size_t>(n++)) = e;
    }
    return n;
}

void Tell_Fixed_At_Limits(int count) {
    auto &w = wa();
    lkrn_front_end::Write_Message(
        " => WARNING!! the following parameters have gone out of limits!");
    // Each entry makes one message, the limit line followed by the parameter's trimmed name.
    const int last = std::min(count, static_cast<int>(w.JPOUT.size()));
    for (int k = 1; k <= last; ++k) {
        const int e = w.JPOUT(ix(k));
        const int n = std::abs(e);
        if (!in_arrays(n))
            continue;
        lkrn_front_end::Write_Message(limit_line(n, e > 0) + "  " +
                                      std::string(lkrn_text::trim(w.NAMPAR(ix(n)))));
    }
}

} // namespace lkrn_shift_update
