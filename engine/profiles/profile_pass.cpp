/*
 * Walks the points of one pattern in order, has each reflection prepared once before the first
 * point that needs it, then calls the point routine. The two routines come as a pair of function
 * pointers, so constant-wavelength, time-of-flight and energy-dispersive patterns share one loop.
 * The pass also lays out a block in Peak_Values that Keep_Peak_Value fills and Kept_Peak_Value
 * reads, the latter only once the pass has marked the block ready. Prepare_Past_Range starts from
 * the last reflection number the pass recorded, so it has to follow a pass.
 */
#include "engine/profiles/profile_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/asym_profiles.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/eds_profiles.h"
#include "engine/profiles/pv_profiles.h"

namespace lkrn_profile_pass {

Profile_Routines General_CW_Routines() {
    return {lkrn_cw_profiles::Calc_Peaks_CW, lkrn_cw_profiles::Calc_Yi_CW};
}

Profile_Routines CW_Routines(int calculation_mode) {
    if (calculation_mode == 1 || calculation_mode == 5)
        return {lkrn_pv_profiles::Calc_Peaks_PV, lkrn_pv_profiles::Calc_Yi_PV};
    if (calculation_mode >= 10)
        return {lkrn_asym_profiles::Calc_Peaks_Asym, lkrn_asym_profiles::Calc_Yi_Asym};
    return General_CW_Routines();
}

Profile_Routines EDS_Routines() {
    return {lkrn_eds_profiles::Calc_Peaks_EDS, lkrn_eds_profiles::Calc_Yi_EDS};
}

namespace {

// The blocks of the peak values of the pass over pattern q (column col): one
// value per reflection of each point's range, NaN until a point routine keeps
// one. A pattern's block grows only when its windows need more than any pass before.
void start_peak_values(int q, std::size_t col, const int *kr, int npts, int maxreflx) {
    auto &pv = lkrn_work_arrays::Peak_Values;
    // Filling goes to 0 before the early return, so that Keep_Peak_Value stores nothing when the
    // blocks are not allocated or have no column for this pattern.
    pv.Filling = 0;
    if (!pv.Start.allocated() || col >= pv.Ready.size() || col >= pv.Values.size())
        return;
    pv.Ready[col] = 0;
    int *start = pv.Start.data() + pv.Start.extent(0) * col;
    int *code = pv.Code.data() + pv.Code.extent(0) * col;
    std::size_t total = 0;
    for (int i = 0; i < npts; ++i) {
        const int c = kr[i];
        // With maxreflx 1000 the code 12005 unpacks to first 5 and last 12. A code equal to
        // maxreflx marks a skipped point; it would unpack to first 0 and last 1.
        const int first = c % maxreflx, last = (c / maxreflx) % maxreflx;
        code[i] = c;
        start[i] = -1;
        if (c == maxreflx || first == 0 || last < first)
            continue;
        // Offsets run on from point to point: ranges 3-5 and 4-6 start at 0 and 3 and need 6
        // values in all. Points without a usable range keep -1.
        start[i] = static_cast<int>(total);
        total += static_cast<std::size_t>(last - first + 1);
    }
    auto &values = pv.Values[col];
    // A quarter is added on growth, so that slightly wider windows in a later cycle fit without
    // another allocation.
    if (values.size() < total)
        values.resize(total + total / 4);
    std::fill(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(total),
              std::numeric_limits<float>::quiet_NaN());
    pv.Filling = q;
}

} // namespace

namespace {

// Per pattern (index q - 1), the last reflection the last pass prepared, -1 before the
// first pass; grown once.
std::vector<int> last_prepared;
// Registered as a run reset, so that a new run does not take up the reflection numbers of the one
// before.
void reset_last_prepared() {
    last_prepared.clear();
}
[[maybe_unused]] const bool last_prepared_reset =
    lkrn_run_state::Register_Run_Reset(reset_last_prepared);

} // namespace

void Prepare_Past_Range(const Profile_Routines &routines, int q) {
    const std::size_t col = static_cast<std::size_t>(q - 1);
    if (col >= last_prepared.size() || last_prepared[col] < 0 || routines.Calc_Peaks == nullptr)
        return;
    int nref = 0;
    for (int ph = 1; ph <= lkrn_engine_tables::Nph; ++ph)
        nref += lkrn_reflection_tables::phase_in_pattern(ph, q).NREF_PH;
    // Outside the data: no width of theirs is worth a warning.
    int gaussian = 0, lorentzian = 0;
    for (int k = last_prepared[col] + 1; k <= nref; ++k)
        routines.Calc_Peaks(k, q, gaussian, lorentzian);
    // Back to -1, so a second call does nothing until another pass has run.
    last_prepared[col] = -1;
}

bool Kept_Peak_Value(int i, int q, int k, float &value) {
    const auto &pv = lkrn_work_arrays::Peak_Values;
    const std::size_t col = static_cast<std::size_t>(q - 1), ii = static_cast<std::size_t>(i - 1);
    if (col >= pv.Ready.size() || col >= pv.Values.size() || pv.Ready[col] == 0)
        return false;
    const int maxreflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    // The code the pass worked with is compared with the point's present KR: once the reflections
    // are ordered anew, the same k may mean another reflection and the kept value must not be
    // used.
    const int c = pv.Code(ii, col), s = pv.Start(ii, col);
    const int first = c % maxreflx, last = (c / maxreflx) % maxreflx;
    if (s < 0 || c != lkrn_work_arrays::Point_Arrays.KR(ii, col) || k < first || k > last)
        return false;
    const float v = pv.Values[col][static_cast<std::size_t>(s + k - first)];
    if (std::isnan(v))
        return false;
    value = v;
    return true;
}

void Profile_Pass(const Profile_Routines &routines, int q, int &negative_gaussian,
                  int &negative_lorentzian) {
    namespace cstate = lkrn_cycle_state;
    const auto &dims = lkrn_run_dimensions::Run_Dimensions;
    auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t col = static_cast<std::size_t>(q - 1);
    const int npts = dims.NPTS[col];
    const int maxreflx = dims.MaxREFLX;
    const bool bkg_recalc = cstate::Bkg_Recalc[col];
    const float *txv = pa.TXV.data() + pa.TXV.extent(0) * col;
    const int *kr = pa.KR.data() + pa.KR.extent(0) * col;
    float *yc = pa.YC.data() + pa.YC.extent(0) * col;
    auto &range = lkrn_cw_profiles::Current_Range;
    int &used = cstate::Points_Used[col];
    int &bragg = cstate::Points_Bragg[col];
    auto &pv = lkrn_work_arrays::Peak_Values;
    start_peak_values(q, col, kr, npts, maxreflx);
    const Point_Pass_Scope pass;
    const int *start = pv.Filling == q ? pv.Start.data() + pv.Start.extent(0) * col : nullptr;
    // The lowest reflection not yet prepared in this pass. It only grows, which relies on the
    // points being taken in order.
    int next = 1;
    for (int i = 1; i <= npts; ++i) {
        const std::size_t ii = static_cast<std::size_t>(i - 1);
        const int c = kr[ii];
        if (c == maxreflx)
            continue;
        const float x = txv[ii];
        const int first = c % maxreflx;
        const int last = (c / maxreflx) % maxreflx;
        range.first = first;
        range.last = last;
        ++used;
        if (first == 0 || last == 0) {
            if (bkg_recalc)
                routines.Calc_Yi(i, q, x);
            else
                yc[ii] = 0.0f;
            continue;
        }
        ++bragg;
        // Ranges overlap, so only the new part is prepared: after ranges 3-5 and 4-7, the first
        // point has prepared 1 to 5 and the second adds 6 and 7.
        for (int k = next; k <= last; ++k)
            routines.Calc_Peaks(k, q, negative_gaussian, negative_lorentzian);
        if (last + 1 > next)
            next = last + 1;
        if (start != nullptr) {
            pv.Point = i;
            // Base is chosen so that Base + k is the place of reflection k: with start 3 and first
            // 4 it is -1, and reflection 5 goes to place 4. It may be negative, hence the signed
            // type.
            pv.Base = static_cast<std::ptrdiff_t>(start[ii]) - first;
        }
        routines.Calc_Yi(i, q, x);
    }
    if (last_prepared.size() <= col)
        last_prepared.resize(col + 1, -1);
    // 0 when no point held a reflection, which still counts as a pass made, unlike -1.
    last_prepared[col] = next - 1;
    if (pv.Filling == q) {
        // Set only after the last point, so that a block still being filled is not read.
        pv.Ready[col] = 1;
        pv.Filling = 0;
    }
}

void Profile_Pass_CW(int q, int &negative_gaussian, int &negative_lorentzian) {
    const Profile_Routines r = CW_Routines(lkrn_phase_setup_tables::Calculation_Mode(q));
    if (r.Calc_Peaks == nullptr || r.Calc_Yi == nullptr)
        return;
    Profile_Pass(r, q, negative_gaussian, negative_lorentzian);
}

void Profile_Pass_TOF(const Profile_Routines &routines, int q, int &negative_gaussian,
                      int &negative_lorentzian) {
    Profile_Pass(routines, q, negative_gaussian, negative_lorentzian);
}

void Profile_Pass_EDS(const Profile_Routines &routines, int q, int &negative_gaussian,
                      int &negative_lorentzian) {
    Profile_Pass(routines, q, negative_gaussian, negative_lorentzian);
}

} // namespace lkrn_profile_pass
