/*
 * Guards the cycles against values that would turn the calculation into NaN or Infinity. One check
 * ends the run itself on a parameter that is already not finite; the other two only build a line
 * of text and leave the decision to the caller, an empty string meaning nothing was found. The
 * thermal check goes through the refined powder patterns, takes the reflection range of each phase
 * from the shared reflection arrays, and keeps the single term with the largest growing exponent.
 * Everything is read from the global work arrays and engine tables, so the reflection lists must
 * be filled before it is called.
 */
#include "engine/driver/parameter_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "engine/codes/param_names.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/printed_units.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_parameter_check {

void Stop_If_Not_Finite(int n, int cycle) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    // VALX is read from element 1, so its last usable index is size - 1; an empty array gives -1
    // and the loop does not run. NAMPAR counts from 0, hence the i - 1 below.
    const long last = std::min<long>(n, static_cast<long>(w.VALX.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const float v = w.VALX(static_cast<std::size_t>(i));
        if (std::isfinite(v))
            continue;
        const std::string name(static_cast<std::size_t>(i) <= w.NAMPAR.size()
                                   ? lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(i - 1)))
                                   : std::string_view());
        const std::string when = cycle == 0
                                     ? " at the start of the refinement"
                                     : lkrn_runtime::write_fmt("(a,i0)", {" after cycle ", cycle});
        const std::string text =
            lkrn_runtime::write_fmt("(a,i0,a,a,a,a)", {" => Parameter ", i, " (", name, ") is ",
                                                       std::isnan(v) ? "NaN" : "Infinity"}) +
            when;
        // The line goes to the listing and the screen first, because the stop that follows ends
        // the run.
        lkrn_runtime::write_record(lkrn_run_globals::Listing_Unit, text);
        lkrn_front_end::Write_Message(text);
        lkrn_front_end::Stop_Warning(" The refinement stops; the control file is not rewritten", 1);
    }
}

std::string Out_Of_Range_Value(int n) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    const long last = std::min<long>(n, static_cast<long>(w.VALX.size()) - 1);
    // About 1.84E+19: a value of 1E+20 would square to 1E+40, past the single-precision maximum of
    // about 3.4E+38.
    const float limit = std::sqrt(std::numeric_limits<float>::max());
    for (int i = 1; i <= last; ++i) {
        const float v = w.VALX(static_cast<std::size_t>(i));
        // NaN fails the comparison and infinities fail the second test, so both are passed over
        // here; Stop_If_Not_Finite is the check that names them.
        if (!(std::fabs(v) > limit) || !std::isfinite(v))
            continue;
        const std::string name(static_cast<std::size_t>(i) <= w.NAMPAR.size()
                                   ? lkrn_text::trim(w.NAMPAR(static_cast<std::size_t>(i - 1)))
                                   : std::string_view());
        // The limit is tested on the value as held in the run, while the line shows it multiplied
        // into its printed unit. The first parameter by number is returned, not the largest.
        return lkrn_runtime::write_fmt("(a,i0,a,a,a,es10.3,a)",
                                       {" => Parameter ", i, " (", name,
                                        ") = ", v * lkrn_printed_units::Printed_Factor(i),
                                        ": its square passes the range of the numbers, and the "
                                        "calculated pattern is no longer a number"});
    }
    return {};
}

namespace {

namespace t = lkrn_engine_tables;

// The largest sin^2(theta)/lambda^2 of the reflections of each phase in pattern q (0: none).
std::array<float, t::Max_Phases> largest_ss(int q) {
    std::array<float, t::Max_Phases> ss{};
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    int nref = 0;
    // The reflections of all phases share one list per pattern, so its length is the sum of the
    // phase counts, cut to the array's capacity.
    for (int p = 1; p <= std::min(t::Nph, t::Max_Phases); ++p)
        nref += lkrn_reflection_tables::phase_in_pattern(p, q).NREF_PH;
    nref = std::min(nref, lkrn_run_dimensions::Run_Dimensions.MaxREFLX);
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    if (nref <= 0 || qq >= ra.IREFS.extent(1))
        return ss;
    for (int k = 0; k < nref; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        // The phase is taken from the packed index of each reflection, so the list need not be
        // grouped by phase.
        const int p = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, qq)).phase;
        const float d = ra.REFS(kk, 3, qq);
        if (p < 1 || p > t::Max_Phases || !(d > 0.0f) || !std::isfinite(d))
            continue;
        auto &m = ss[static_cast<std::size_t>(p - 1)];
        // By Bragg's law sin^2(theta)/lambda^2 is 1/(4 d^2), so the smallest d decides: d = 1.0
        // gives 0.25 and d = 0.5 gives 1.0.
        m = std::max(m, 0.25f / (d * d));
    }
    return ss;
}

// A term, its factor exp(-B ss) at the largest ss and what the line says of it.
struct Thermal_Term {
    double exponent = 0.0; // -B ss
    float value = 0.0f, ss = 0.0f;
    // Phase numbers start at 1, so 0 here marks that no term has been recorded.
    int phase = 0, pattern = 0;
    std::string who, name;
};

// The anisotropic factor of atom a of phase p at its largest over the reflections of the
// phase in pattern q and the operators of its group, exp(-h' beta h') with h' = h R as the
// structure factors form it; slot: the beta that adds most to that exponent.
struct Beta_Exponent {
    // Starting at 0 means that only a factor above 1 is ever recorded; slot stays 0 when there is
    // none.
    double exponent = 0.0;
    float ss = 0.0f;
    int slot = 0;
};
Beta_Exponent largest_beta_exponent(int q, int p, int a) {
    using lkrn_model_slots::Atom_Slot;
    std::array<double, 6> b{};
    bool aniso = false;
    for (std::size_t j = 0; j < 6; ++j) {
        b[j] = t::Atom_Param_Table.value(a, Atom_Slot::Beta11 + static_cast<int>(j));
        // With all six betas at 0 the loop over reflections and operators is skipped.
        aniso = aniso || b[j] != 0.0;
    }
    Beta_Exponent best;
    const auto &ops = t::Phase_Symmetry(p).Space_Group.SymOp;
    if (!aniso || ops.empty())
        return best;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    int nref = 0;
    for (int f = 1; f <= std::min(t::Nph, t::Max_Phases); ++f)
        nref += lkrn_reflection_tables::phase_in_pattern(f, q).NREF_PH;
    nref = std::min(nref, lkrn_run_dimensions::Run_Dimensions.MaxREFLX);
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    if (nref <= 0 || qq >= ra.IREFS.extent(1))
        return best;
    for (int k = 0; k < nref; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, qq));
        const float d = ra.REFS(kk, 3, qq);
        if (u.phase != p || !(d > 0.0f) || !std::isfinite(d))
            continue;
        const double h[3] = {static_cast<double>(u.h), static_cast<double>(u.k),
                             static_cast<double>(u.l)};
        for (const auto &op : ops) {
            double r[3];
            for (std::size_t j = 0; j < 3; ++j)
                r[j] = h[0] * op.Rot(0, j) + h[1] * op.Rot(1, j) + h[2] * op.Rot(2, j);
            // The cross terms occur twice in the quadratic form, hence the 2. The order must match
            // the slots from Beta11 on, since the position of the largest term is turned into a
            // slot below. With beta11 = -0.01, the others 0 and h' = (10, 0, 0), the first term is
            // 1.0 and the slot is Beta11.
            const std::array<double, 6> term = {
                -b[0] * r[0] * r[0],       -b[1] * r[1] * r[1],       -b[2] * r[2] * r[2],
                -2.0 * b[3] * r[0] * r[1], -2.0 * b[4] * r[0] * r[2], -2.0 * b[5] * r[1] * r[2]};
            const double x = term[0] + term[1] + term[2] + term[3] + term[4] + term[5];
            if (!(x > best.exponent))
                continue;
            best.exponent = x;
            best.ss = 0.25f / (d * d);
            best.slot = Atom_Slot::Beta11 +
                        static_cast<int>(std::max_element(term.begin(), term.end()) - term.begin());
        }
    }
    return best;
}

} // namespace

std::string Overflowing_Thermal_Term() {
    using lkrn_model_slots::Atom_Slot;
    using lkrn_model_slots::Phase_Slot;
    // Intensities go with the square of the factor.
    const double limit = 0.5 * std::log(1.0E10);
    Thermal_Term worst;
    // Starting from the limit makes one comparison serve both as threshold and as search for the
    // largest; phase stays 0 if nothing passes.
    worst.exponent = limit;
    // Fills in the exponent and value that the callers leave at 0. Each B is weighed by itself,
    // not added to the others acting on the same atom.
    auto consider = [&](Thermal_Term term, float b) {
        term.exponent = -static_cast<double>(b) * term.ss;
        term.value = b;
        if (std::isfinite(b) && term.exponent > worst.exponent)
            worst = std::move(term);
    };
    const int nph = std::min(t::Nph, t::Max_Phases);
    for (int q = 1; q <= std::min(lkrn_run_dimensions::Run_Dimensions.NPATT, t::Max_Patterns);
         ++q) {
        if (t::Pattern_Flag[static_cast<std::size_t>(q - 1)] == 0 ||
            lkrn_run_globals::Integrated_Intensity_Pattern[static_cast<std::size_t>(q - 1)])
            continue;
        const auto ss = largest_ss(q);
        int offset = 0;
        for (int p = 1; p <= nph; ++p) {
            const auto &h = t::Phase_Header(p);
            // Atoms of successive phases follow one another in the tables: with 3 and 5 atoms the
            // second phase has numbers 4 to 8. The count is cut where the table ends.
            const int nat = std::clamp(h.Nat, 0, std::max(t::Max_Atoms - offset, 0));
            const float s2 = ss[static_cast<std::size_t>(p - 1)];
            if (s2 > 0.0f) {
                const std::string where =
                    lkrn_runtime::write_fmt("(a,i3,a,i3)", {" => Phase", p, ", pattern", q});
                std::string name;
                lkrn_param_names::Phase_Param_Name(p, Phase_Slot::Bover, q, name);
                consider({0.0, 0.0f, s2, p, q, where, std::string(lkrn_text::trim(name))},
                         t::Phase_Param_Table.value(p, Phase_Slot::Bover, q));
                if (std::abs(h.Jbt) != 2 && std::abs(h.Jbt) != 3)
                    for (int a = offset + 1; a <= offset + nat; ++a) {
                        const std::string atom =
                            where + ": atom " + std::string(lkrn_text::trim(t::Atom(a)));
                        lkrn_param_names::Atom_Param_Name(a, Atom_Slot::Biso, p, name);
                        consider({0.0, 0.0f, s2, p, q, atom, std::string(lkrn_text::trim(name))},
                                 t::Atom_Param_Table.value(a, Atom_Slot::Biso));
                        // Kinds 13-15 are no betas in a rigid-body phase, nor with symmetry
                        // modes.
                        if (std::abs(h.Jbt) == 4 || h.Isy == -2)
                            continue;
                        const Beta_Exponent e = largest_beta_exponent(q, p, a);
                        // The exponent already covers all six betas, so it is compared directly
                        // instead of going through consider, and the name is built only for a new
                        // worst term.
                        if (e.slot == 0 || !(e.exponent > worst.exponent))
                            continue;
                        lkrn_param_names::Atom_Param_Name(a, e.slot, p, name);
                        // The value shown is that of the one beta that adds most, while the
                        // exponent belongs to the whole sum.
                        worst = {e.exponent, t::Atom_Param_Table.value(a, e.slot), e.ss, p, q,
                                 atom,       std::string(lkrn_text::trim(name))};
                    }
            }
            // Advanced even when the phase has no reflections in this pattern; otherwise later
            // phases would read the wrong atoms.
            offset += std::max(h.Nat, 0);
        }
    }
    if (worst.phase == 0)
        return {};
    // As a power of ten: the factor itself may pass even the double range.
    const int decades =
        static_cast<int>(std::min(std::floor(2.0 * worst.exponent / std::log(10.0)), 1.0E9));
    return worst.who + ": " + worst.name + " of " +
           lkrn_runtime::write_fmt("(f0.4,a,i0,a,f6.4)",
                                   {worst.value, " raises the intensities by a factor above 1E+",
                                    decades, " at sin(theta)/lambda ", std::sqrt(worst.ss)}) +
           ": the calculated pattern is no longer a number";
}

} // namespace lkrn_parameter_check
