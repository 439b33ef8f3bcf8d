// The x-space switch: the conversions of the pattern operations chained from one space to
// another, and the X legend of the space reached.
#include "plotter-older/data-files/cvl_x_space.h"

#include <string>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/operations/operation_dialogs.h"
#include "plotter-older/operations/x_space.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace op = curvista_operations;

namespace {

// Changes the X of the patterns by chaining pattern operations, then sets the X legend if the
// chain reports success. The two words of a call become enum values; 2theta, time of flight and
// energy share one, and the data flags decide which is meant. Longer routes pass through d, q or
// stl, and S is handled as twice stl. Some routes undo their first step when a later one fails, so
// a step and its undo must be changed together.
enum Space { None, Raw, Q, D, Stl, S };

// The three raw words give the same value, so a call from "2theta" to "energy" finds equal spaces
// and does nothing. An unknown word gives None, which transf_x_space turns away.
Space space_of(std::string_view w) {
    if (w == "2theta" || w == "tof" || w == "energy")
        return Raw;
    if (w == "q")
        return Q;
    if (w == "d")
        return D;
    if (w == "stl")
        return Stl;
    if (w == "1sd")
        return S;
    return None;
}

bool tof() {
    return cp::data_tof;
}
// Time of flight wins when both flags are set, so the two tests are never true together.
bool energy() {
    return !cp::data_tof && cp::data_energy;
}

bool raw_to_q() {
    if (tof())
        return op::passage_tof_d() && op::passage_d_q_q_d();
    if (energy())
        return op::passage_energy_q();
    return op::passage_2theta_q();
}
bool raw_to_d() {
    // A time-of-flight powder CIF carries its own d column.
    if (tof() && cp::powder_cif_read) {
        curvista_result_files::passage_tof_d_cif();
        return true;
    }
    if (tof())
        return op::passage_tof_d();
    if (energy())
        return op::passage_energy_d_d_energy();
    return op::passage_2theta_d();
}
bool q_to_raw() {
    if (tof()) {
        // One operation serves both ways between q and d: this call gives d, and the same call
        // after a failed time-of-flight step brings q back.
        op::passage_d_q_q_d();
        if (!op::passage_d_tof()) {
            op::passage_d_q_q_d();
            return false;
        }
        return true;
    }
    if (energy())
        return op::passage_q_energy();
    return op::passage_q_2theta();
}
bool d_to_raw() {
    if (tof() && cp::powder_cif_read) {
        curvista_result_files::passage_d_tof_cif();
        return true;
    }
    if (tof())
        return op::passage_d_tof();
    if (energy())
        return op::passage_energy_d_d_energy();
    return op::passage_d_2theta();
}

// A refinement plot of the suite's own format needs pattern 1's wavelength for its 2theta,
// shared by the calculated and difference curves.
bool prf_wavelength() {
    // A wavelength below 0.1 counts as not set: 0 leads to the question, 1.54 passes straight
    // through.
    if (!cp::kestrand_prf_read || tof() || energy() || cp::longueur_d_onde(1) >= 0.1f)
        return true;
    op::select_longueurdonde(1);
    if (!cp::wavelength_ok)
        return false;
    // The test on the array's size keeps the copy in range when it holds fewer than three
    // wavelengths.
    for (int k = 2; k <= 3 && k <= cp::longueur_d_onde.size(); ++k)
        cp::longueur_d_onde(k) = cp::longueur_d_onde(1);
    return true;
}

bool from_stl(Space to) {
    switch (to) {
    case Raw:
        // Settled before X is touched, so a refusal here has nothing to undo, while a failure of
        // q_to_raw must be followed by the return to stl.
        if (!prf_wavelength())
            return false;
        op::passage_stl_q();
        if (!q_to_raw()) {
            op::passage_q_stl();
            return false;
        }
        return true;
    case Q:
        return op::passage_stl_q();
    case D:
        return op::passage_stl_d_d_stl();
    case S:
        op::multiplication_x(2.0f);
        return true;
    // Reached with Stl when the start was S: the halving in convert has already done the work.
    default:
        return true;
    }
}

bool convert(Space from, Space to) {
    switch (from) {
    case Raw:
        switch (to) {
        case Q:
            return raw_to_q();
        case D:
            return raw_to_d();
        case Stl:
            return raw_to_q() && op::passage_q_stl();
        case S:
            if (!raw_to_q())
                return false;
            op::passage_q_stl();
            op::multiplication_x(2.0f);
            return true;
        default:
            return false;
        }
    case Q:
        switch (to) {
        case Raw:
            return q_to_raw();
        case D:
            return op::passage_d_q_q_d();
        case Stl:
            return op::passage_q_stl();
        case S:
            op::passage_q_stl();
            op::multiplication_x(2.0f);
            return true;
        default:
            return false;
        }
    case D:
        switch (to) {
        case Raw:
            return d_to_raw();
        case Q:
            return op::passage_d_q_q_d();
        case Stl:
            return op::passage_stl_d_d_stl();
        case S:
            op::passage_stl_d_d_stl();
            op::multiplication_x(2.0f);
            return true;
        default:
            return false;
        }
    case Stl:
        return from_stl(to);
    case S:
        // An X of 0.5 becomes 0.25 in stl; if from_stl fails, doubling makes it 0.5 again.
        op::multiplication_x(0.5f);
        if (!from_stl(to)) {
            op::multiplication_x(2.0f);
            return false;
        }
        return true;
    default:
        return false;
    }
}

const std::string &legend_of(Space s) {
    switch (s) {
    case Q:
        return cp::legend_q;
    case D:
        return cp::legend_d;
    case Stl:
        return cp::legend_stl;
    case S:
        return cp::legend_s;
    default:
        return tof() ? cp::legend_tof : energy() ? cp::legend_energy : cp::legend_2theta;
    }
}

} // namespace

void transf_x_space(std::string_view from_word, std::string_view to_word) {
    const Space from = space_of(from_word), to = space_of(to_word);
    if (from == None || to == None || from == to)
        return;
    // The legend changes after the X does, and a reported failure leaves it alone.
    if (convert(from, to))
        cp::x_legend_text = legend_of(to);
}

} // namespace curvista_data_files
