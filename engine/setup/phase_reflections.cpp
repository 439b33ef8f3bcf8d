/*
 * Passes a phase's description to the reflection code, obtains its reflections in one pattern from
 * a generator or a file reader, and finishes their stored factors. Fill_Reflection_Tables runs
 * first, since it copies the phase's settings into the reflection tables. Phase_Reflection_Source
 * then picks the source, and List_Phase_Reflections prints and scales the result. The last two
 * share NREF_PH, the reflection count per phase and pattern. A pattern's phases lie one after
 * another in the work arrays, so the counts of the lower-numbered phases must be settled before a
 * phase's range can be found.
 */
#include "engine/setup/phase_reflections.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/generate_reflections.h"
#include "engine/reflections/integrated_intensity_file.h"
#include "engine/reflections/laue_data.h"
#include "engine/reflections/primary_reflections.h"
#include "engine/reflections/read_reflection_list.h"
#include "engine/setup/flipping_ratio_data.h"
#include "engine/setup/phase_common.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
using detail::ix;

} // namespace

// Every value is overwritten and none is accumulated, so calling this again for each contributing
// pattern of a phase is harmless. One call covers the phase's entries in all patterns, not just
// the current one.
void Fill_Reflection_Tables(int iph) {
    const std::size_t c = ix(iph);
    const auto &ps = t::Phase_Symmetry[c];
    auto &s = refl::phase_symmetry(iph);
    s.SpaceGroup_Symbol = lkrn_text::fit(ps.Spg_Symbol, 20);
    s.SpG = ps.Space_Group;
    s.MagSpG = ps.Magnetic_Group;
    // Once the flag is set, Phase_Cell_Type already holds the built cell and is copied. Otherwise
    // the cell is built here from the three lengths and three angles, directly in the reflection
    // table, leaving the flag and Phase_Cell_Type unchanged.
    if (t::Cell_Constraint_Flag[c]) {
        s.Cell = t::Phase_Cell_Type[c];
    } else {
        const auto &v = t::Phase_Cell[c][0];
        lkrn_crystal_metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, s.Cell);
    }
    const auto &cmd = t::Phase_Commands[c];
    s.Layer_Axis = cmd.Layer_Kind;
    // Zero or a negative order becomes 1, while an order of 3 stays 3.
    s.Layer_Order = cmd.Layer_Order > 0 ? cmd.Layer_Order : 1;
    s.Eff_Moment = cmd.Eff_Moment;
    s.Minus_K = t::Phase_Header[c].Nvk_Mark == 'Y';
    // The "Mag" word after the symbol: the nuclear group's absences do not
    // hold for the magnetic reflections, only its lattice's.
    s.Magnetic_Only = ps.Mag_Flag == 1;
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= npatt; ++p) {
        const auto &from = t::Phase_Pattern[c][ix(p)];
        auto &to = refl::phase_in_pattern(iph, p);
        to.Irf = from.Irf;
        to.Npr = from.Npr;
        to.Rmua = from.Rmua;
    }
}

void Phase_Reflection_Source(int iph, int ipat) {
    const std::size_t q = ix(ipat);
    // Laue data and a pattern left out set no count of their own: a count left by a run before
    // in the same process (the windowed engine runs one after another) was listed past the
    // reflections this run holds.
    refl::phase_in_pattern(iph, ipat).NREF_PH = 0;
    const int maxreflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    // This case is decided before Irf is looked at, so neither the Irf check nor the Pattern_Flag
    // test below applies to it.
    if (t::Cry == 4) {
        // Stays empty when the phase has no UB matrix, which is how the generator is told that
        // none was given.
        std::optional<lkrn_vec3::Mat3> ub;
        if (t::UB_Given[ix(iph)]) {
            ub.emplace();
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    (*ub)(i, j) = t::UB_Matrix[ix(iph)][ix(i + 1)][ix(j + 1)];
        }
        // The generator takes no pattern argument, so the pattern has to be set here before the
        // call.
        lkrn_primary_reflections::Current_Pattern = ipat;
        lkrn_primary_reflections::Generate_Primary_Reflections(maxreflx, iph, ub);
        // A simulation of flipping ratios takes q and the scale index of each reflection
        // from the tables a flipping-ratio file fills.
        lkrn_flipping_ratio_data::Fill_Flipping_Ratio_Data(ipat, iph, true);
        return;
    }
    const int irf = t::Phase_Pattern[ix(iph)][q].Irf;
    switch (irf) {
    case 0:
    case -1:
        // Leaving here keeps the count at zero, so List_Phase_Reflections later finds an empty
        // range and changes nothing for this phase.
        if (t::Pattern_Flag[q] != 1)
            return;
        lkrn_front_end::Write_Message_Value(" => Generating reflections for pattern: ", ipat, 0.0f,
                                            1);
        lkrn_front_end::Write_Message_Value("                          Phase number: ", iph, 0.0f,
                                            1);
        lkrn_generate_reflections::Generate_Reflections(ipat, maxreflx, iph);
        return;
    case 1:
    case 2:
    case -2:
    case 3:
    case -3:
        if (t::Pattern_Flag[q] != 1)
            return;
        lkrn_front_end::Write_Message_Value(" => Reading reflections for pattern: ", ipat, 0.0f, 1);
        lkrn_front_end::Write_Message_Value("                       Phase number: ", iph, 0.0f, 1);
        lkrn_read_reflection_list::Read_Reflection_List(ipat, maxreflx, iph);
        return;
    case 4:
    case -4:
        // Laue data returns before the flipping-ratio step, which follows only the
        // integrated-intensity reader.
        if (t::Uni[q] == 10) {
            lkrn_laue_data::Read_Laue_Data(ipat, iph);
            return;
        }
        lkrn_integrated_intensity_file::Read_Integrated_Intensities(ipat, iph);
        lkrn_flipping_ratio_data::Fill_Flipping_Ratio_Data(ipat, iph);
        return;
    default:
        detail::stop(" Illegal IRF value ");
    }
}

void List_Phase_Reflections(int iph, int ipat) {
    const std::size_t q = ix(ipat);
    int last = 0;
    // Sums the counts up to and including this phase. With 120 reflections in phase 1 and 80 in
    // phase 2, phase 2 gets last = 200 and first = 121. If phase 2 had none, last = 120 and first
    // = 121, and the function returns.
    for (int k = 1; k <= iph; ++k)
        last += refl::phase_in_pattern(k, ipat).NREF_PH;
    const int first = last - refl::phase_in_pattern(iph, ipat).NREF_PH + 1;
    if (last < first)
        return;
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    const bool seven = t::Phase_Pattern[ix(iph)][q].Npr == 7;
    const bool kvec = t::Phase_Header[ix(iph)].Nvk != 0;
    if (t::Ls1[q] == 1) {
        // The leading "1" (and the stray "(") are part of the headers.
        std::string_view header =
            seven ? (kvec ? "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       "
                            "L-factor       HwL       HwG     ETA "
                          : "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor"
                            "       HWL       HWG     ETA ")
                  : (kvec ? "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       "
                            "L-factor    d-spacing      TOF_alpha      TOF_Beta"
                          : "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor"
                            "    d-spacing      TOF_alpha      TOF_Beta");
        // The number j runs over the whole pattern, not the phase, so a phase starting at 121
        // opens with a header, while one starting at 131 gets its first at 181.
        for (int j = first; j <= last; ++j) {
            if ((j - 1) % 60 == 0) {
                detail::line(detail::Listing, header);
                detail::line(detail::Listing, "");
            }
            const std::size_t i = ix(j);
            const auto u = lkrn_packed_hkl::Unpack_Hkl(r.IREFS(i, q));
            const int h = u.h, k = u.k, l = u.l, rc = u.component;
            // Takes column numbers from 1, so refs(3) is REFS(i, 2, q), the Lorentz factor that
            // the closing loop rescales.
            auto refs = [&](int c) { return r.REFS(i, static_cast<std::size_t>(c - 1), q); };
            if (seven) {
                // The items must match the format below in number and order: 12 values, or 13 when
                // a propagation vector adds IHKL after l. With Npr 7 the last three are HALFL,
                // HALFG and GAM instead of REFS columns 4 to 6.
                lkrn_runtime::OutList items{j, rc, h, k, l};
                if (kvec)
                    items.add(r.IHKL(i, q));
                items.add(r.MLT(i, q))
                    .add(refs(1))
                    .add(refs(2))
                    .add(refs(3))
                    .add(r.HALFL(i, q))
                    .add(r.HALFG(i, q))
                    .add(r.GAM(i, q));
                detail::out(detail::Listing,
                            kvec ? "(1x,i4,i4,3x,3i4,i4,i8,f7.3,f15.3,f15.4,2f10.3,f8.3)"
                                 : "(1x,i4,i4,3x,3i4,i6,f8.3,f14.3,f15.4,2f10.3,f8.3)",
                            items);
            } else {
                lkrn_runtime::OutList items{j, rc, h, k, l};
                if (kvec)
                    items.add(r.IHKL(i, q));
                items.add(r.MLT(i, q));
                for (int c = 1; c <= 6; ++c)
                    items.add(refs(c));
                detail::out(detail::Listing,
                            kvec ? "(1x,i4,i4,3x,3i4,i5,i8,f8.3,f16.3,f15.4,f13.4,f15.4,f14.4)"
                                 : "(1x,i4,i4,3x,3i4,i6,f10.3,f14.3,f15.4,f13.4,f15.4,f14.4)",
                            items);
            }
        }
    }
    // Runs whether or not the listing was printed, and after it, so the listing shows the factor
    // without multiplicity. A factor of 2.5 with multiplicity 8 becomes 20; a second call on the
    // same reflections would make it 160.
    for (int j = first; j <= last; ++j) {
        const std::size_t i = ix(j);
        r.REFS(i, 2, q) *= static_cast<float>(r.MLT(i, q));
    }
}

} // namespace lkrn_setup_phases
