// The per-pattern profile block end (cell constraints and the cell), the
// constraint listings and the reflections and scattering factors of a phase.
#include "engine/setup/phase_steps.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/data_files/scattering_species.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/setup_tables.h"
#include "engine/setup/constraint_listings.h"
#include "engine/setup/magnetic_form_factor_table.h"
#include "engine/setup/multipole_frames.h"
#include "engine/setup/pattern_setup.h"
#include "engine/setup/phase_common.h"
#include "engine/setup/phase_constraints.h"
#include "engine/setup/phase_profile.h"
#include "engine/setup/phase_reflections.h"
#include "engine/setup/propagation_vector_listing.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
using detail::ix;
using detail::Listing;
using detail::out;
using lkrn_model_slots::Phase_Slot;

// The phase whose cell was written: the cell goes out once per phase. The
// phase's first profile block of a run clears it (see Phase_Profile_Block).
int Cell_Written_For = 0;

bool contributes(int iph, int ipat) {
    return t::Phase_Pattern[ix(iph)][ix(ipat)].Contr != 0;
}

// The column the pattern step of the set-up chose (0 for neutron patterns).
int pattern_column(int ipat) {
    return lkrn_setup_tables::Anomalous_Index[ix(ipat)];
}

// What the reflection sources read of the phase's profile in the pattern.
void hand_over_profile(int iph, int ipat) {
    const std::size_t q = ix(ipat);
    auto &ph = t::Phase_Param_Table;
    auto &w = refl::Pattern_Working[q];
    for (int s = 0; s < 3; ++s) {
        w.UVW[0][static_cast<std::size_t>(s)] = ph.value(iph, Phase_Slot::U + s, ipat);
        w.UVW[1][static_cast<std::size_t>(s)] =
            ph.value(iph, (t::Lambda2_Widths[q] ? Phase_Slot::U_Lam2 : Phase_Slot::U) + s, ipat);
    }
    if (t::Phase_Pattern[ix(iph)][q].Npr == 7) {
        w.Xp = ph.value(iph, Phase_Slot::X, ipat);
        w.Yp = ph.value(iph, Phase_Slot::Y, ipat);
    }
}

// The plot window of the pattern kept inside the data range, past the
// excluded regions at either end.
void adjust_plot_window(int ipat) {
    const std::size_t q = ix(ipat);
    float lo = t::Thmin[q], hi = t::Thmax[q];
    const int nex = std::min(t::Nex[q], t::Max_Excluded_Regions);
    if (nex > 0) {
        if (lo >= t::Excluded_Low[q][0] && lo < t::Excluded_High[q][0])
            lo = t::Excluded_High[q][0];
        const std::size_t l = ix(nex);
        if (hi > t::Excluded_Low[q][l] && hi <= t::Excluded_High[q][l])
            hi = t::Excluded_Low[q][l];
    }
    auto &w = t::Plot_Range[q];
    if (w[1] - w[0] < 0.01f * t::Thmax[q])
        w = {lo, hi};
    if (w[0] <= 0.0f || w[0] < lo)
        w[0] = lo;
    if (w[1] <= 0.0f || w[1] > hi)
        w[1] = hi;
}

} // namespace

void Write_Constraint_Operator(int unit, int code, const lkrn_vec3::Vec3 &tr,
                               std::string_view constraint) {
    namespace cs = lkrn_crystallographic_symmetry;
    // The codes index tables of 48 cubic and 24 hexagonal entries.
    if (code == 0 || code > 48 || code < -36)
        detail::stop(lkrn_runtime::write_fmt("(a,i4,2a)", {" => Invalid symmetry-operator code",
                                                           code, " in constraint: ", constraint}));
    const int a = std::abs(code);
    int n = 0;
    std::string_view symbol;
    if (a <= 24) {
        n = code > 0 ? a : a + 24;
        symbol = cs::Cubic_Elements[ix(n)];
    } else {
        n = code > 0 ? a - 24 : a - 12;
        symbol = cs::Hexa_Elements[ix(n)];
    }
    out(unit, "(a,i2,2a,a,3f8.4,a)",
        {"     (", n, ") ", lkrn_text::fit_right(lkrn_text::trim(symbol), 14), " + {", tr[0], tr[1],
         tr[2], "}"});
}

void Phase_Profile_Block(int iph, int ipat) {
    if (!contributes(iph, ipat))
        return;
    // The first contributing pattern of a phase starts its cell listing again,
    // so that a later run of the same process writes it too.
    int first = 0;
    for (int p = 1; p <= lkrn_run_dimensions::Run_Dimensions.NPATT && first == 0; ++p)
        if (contributes(iph, p))
            first = p;
    if (ipat == first)
        Cell_Written_For = 0;
    Phase_Profile_Parameters(iph, ipat);
    const std::size_t c = ix(iph);
    const auto &g = t::Phase_Symmetry[c].Space_Group;
    detail::line(Listing, "");
    out(Listing, "(2a)",
        {" => Cell constraints according to Laue symmetry: ", lkrn_text::fit(g.Laue_Class, 5)});
    if (Cell_Written_For != iph) {
        Cell_Written_For = iph;
        if (!t::Cell_Constraint_Flag[c]) {
            const auto &v = t::Phase_Cell[c][0];
            lkrn_crystal_metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]},
                                                   t::Phase_Cell_Type[c]);
            t::Cell_Constraint_Flag[c] = true;
        }
        lkrn_crystal_metrics::write_crystal_cell(t::Phase_Cell_Type[c], Listing);
        lkrn_multipole_frames::Multipole_Frames(iph);
    }
}

void Phase_Constraint_Listings(int iph) {
    Propagation_Vector_Listing(iph);
    Constraint_Listings(iph);
}

void Phase_Reflections_And_Scattering(int iph, int ipat) {
    if (!contributes(iph, ipat))
        return;
    Fill_Reflection_Tables(iph);
    hand_over_profile(iph, ipat);
    Phase_Reflection_Source(iph, ipat);
    adjust_plot_window(ipat);
    const std::size_t c = ix(iph), q = ix(ipat);
    const auto &h = t::Phase_Header[c];
    const auto &pp = t::Phase_Pattern[c][q];
    int column = pattern_column(ipat);
    const int jt = std::abs(pp.Jtyp);
    if ((jt == 0 || jt == 2 || jt == 4) && std::abs(pp.Irf) == 4)
        column = lkrn_run_setup::Anomalous_Column(t::Lambda_Int[q][c]);
    if (column > 5)
        column = 5;
    const int kind = std::abs(h.Jbt);
    if (!(kind == 3 || (kind == 2 && h.Nat == 0)))
        lkrn_scattering_species::Set_Scattering_Factors(ipat, iph, h.Nat, std::abs(t::Nsc[q]),
                                                        column, jt);
    Magnetic_Form_Factor_Tables(iph, ipat);
    List_Phase_Reflections(iph, ipat);
}

} // namespace lkrn_setup_phases
