/*
 * Builds, for each phase with Laue intensities, a list of unique reflections, then ties every
 * usable observation of each Laue pattern to a row of that list. Laue_Wavelength_Histogram sets
 * the common sin(theta)/lambda range, generates the lists and only then calls
 * Assign_Laue_Reflections pattern by pattern, because the matching reads them. The lists and KR
 * outlast the pattern loop, but the histogram, its grid and the correction rows are shared tables
 * that each pattern overwrites, so a pattern's histogram is written to its file before the next
 * one starts.
 */
#include "engine/reflections/laue_assignment.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_laue_assignment {

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
namespace lt = lkrn_laue_tables;
namespace wa = lkrn_work_arrays;
namespace ru = lkrn_reflections_utilities;

// Serves twice: it refuses a first estimate above 16777216, and it ends the doubling of the work
// list below.
constexpr int Max_Laue_Unique = 1 << 24;

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
bool contributes(int ph, int p) {
    return t::Phase_Pattern(ph, p).Contr != 0;
}
// Only phases whose data in the pattern are observed intensities (or all in a
// simulation) take observations: the others need no unique list.
bool intensities_of(int ph, int p) {
    // Irf counts by magnitude, so -4 qualifies as well as 4.
    return std::abs(t::Phase_Pattern(ph, p).Irf) == 4 || t::Cry == 4;
}
int laue_patterns() {
    int n = 0;
    for (int p = 1; p <= npatt(); ++p)
        n += t::Uni(p) == 10 ? 1 : 0;
    return n;
}

} // namespace

// The file is opened with Replace, so without the number each Laue pattern would wipe out the
// histogram of the one before.
std::string Histogram_File_Name(int pattern) {
    if (laue_patterns() > 1)
        return "exp_wavelength_histogram_" + lkrn_runtime::int_text(pattern) + ".dat";
    return "exp_wavelength_histogram.dat";
}

void Laue_Wavelength_Histogram() {
    // 1.
    lt::Laue_Phase_Flag.fill(0);
    lt::Laue_Ordinal.fill(0);
    lt::NUNIQ_LAUE.fill(0);
    // The largest cell volume here and the smallest multiplicity below, taken over all phases,
    // give one size estimate meant to be ample for whichever phase is generated.
    float V = 0.0f;
    for (int c = 1; c <= t::Nph; ++c)
        V = std::max(V, refl::phase_symmetry(c).Cell.CellVol);
    // 2.
    float smin = 50.0f, smax = 0.0f;
    for (int c = 1; c <= t::Nph; ++c)
        for (int q = 1; q <= npatt(); ++q)
            if (t::Uni(q) == 10 && contributes(c, q) && intensities_of(c, q)) {
                // One qualifying pattern is enough to flag the phase. The limits widen over all
                // such patterns, so a single list per phase covers every pattern that measures it.
                lt::Laue_Phase_Flag(c) = 1;
                smin = std::min(smin, t::Thmin(q));
                smax = std::max(smax, t::Thmax(q));
            }
    // 3.
    int m = 0;
    for (int c = 1; c <= t::Nph; ++c) {
        const int mu = refl::phase_symmetry(c).SpG.Multiplicity;
        m = c == 1 ? mu : std::min(m, mu);
    }
    // Ordinals number the flagged phases without gaps: with phases 1 and 3 flagged out of three
    // they are 1, 0 and 2. Zero means that the phase has no list, and has to be tested before
    // indexing Laue_Unique.
    lt::N_Laue_Phases = 0;
    for (int c = 1; c <= t::Nph; ++c)
        if (lt::Laue_Phase_Flag(c) != 0)
            lt::Laue_Ordinal(c) = ++lt::N_Laue_Phases;
    // 4.
    int nmax = std::max(0, ru::get_maxnumref(smax, V, smin, m));
    // Past the most a list grows to, the walk to the limit would not end (a limit typed as
    // 130 for 1.30): said before it starts.
    if (nmax > Max_Laue_Unique)
        lkrn_front_end::Stop_Run(lkrn_runtime::write_fmt(
            "(a,f10.5,a,f10.5,a,i9,a)",
            {" => The Laue data's SinTheta/L range,", smin, " to", smax, ", holds more than",
             Max_Laue_Unique, " unique reflections: check SinTheta/L(max)"}));
    lt::Laue_Unique.assign(static_cast<std::size_t>(lt::N_Laue_Phases), {});
    // A full list may have been cut: generate again with twice the room.
    std::vector<ru::Hkl_Reflection_Type> work;
    for (int c = 1; c <= t::Nph; ++c) {
        const int o = lt::Laue_Ordinal(c);
        if (o == 0)
            continue;
        const auto &sym = refl::phase_symmetry(c);
        int n = 0;
        for (;;) {
            work.assign(static_cast<std::size_t>(std::max(nmax, 1)), {});
            ru::init_err_refl();
            ru::hkl_uni_reflect(sym.Cell, sym.SpG, true, smin, smax, "s", n, work);
            // The room doubles while the generator reports an error, for example 5000, 10000,
            // 20000. The second condition bounds the loop when the error persists. nmax keeps its
            // grown value for the following phases.
            if (!ru::ERR_Refl || nmax > Max_Laue_Unique)
                break;
            // The inner max lets an estimate of 0 grow too; twice 0 would repeat the same attempt
            // for ever.
            nmax = 2 * std::max(nmax, 1);
        }
        auto &u = lt::Laue_Unique[static_cast<std::size_t>(o - 1)];
        const auto nn = static_cast<std::size_t>(n);
        u.UNIQ_HKL.resize(nn);
        u.UNIQ_STL.resize(nn);
        u.UNIQ_KVEC.assign(nn, 0);
        u.UNIQ_USED.assign(nn, 0);
        u.UNIQ_F2.assign(nn, 0.0f); // 7.
        for (std::size_t j = 0; j < nn; ++j) {
            u.UNIQ_HKL[j] = work[j].H;
            u.UNIQ_STL[j] = work[j].S;
        }
        // Indexed by phase, unlike Laue_Unique, which is indexed by ordinal; phases without a list
        // keep the 0 set at the start.
        lt::NUNIQ_LAUE(c) = n;
    }
    // Only Laue patterns have wavelengths to count.
    for (int p = 1; p <= npatt(); ++p)
        if (t::Uni(p) == 10)
            Assign_Laue_Reflections(p);
}

void Assign_Laue_Reflections(int pattern) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    auto &ra = wa::Reflection_Arrays;
    auto &pa = wa::Point_Arrays;
    const int maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    const float lmin = t::Lambda_min[ps], lmax = t::Lambda_max[ps];
    // 1.
    lt::Lambda_Histogram.fill(0);
    // Dividing by 99 puts the hundredth grid point on lmax: 0.80 to 2.78 gives steps of 0.02.
    const float w = (lmax - lmin) / 99.0f;
    for (int k = 0; k < lt::Histogram_Bins; ++k)
        lt::Lambda_Grid[static_cast<std::size_t>(k)] = lmin + static_cast<float>(k) * w;
    // Rows for every observation of the pattern, whatever its phase.
    int total = 0;
    for (int m = 1; m <= t::Nph; ++m)
        total += t::Nref_Int[ps](m);
    lt::NCORR = total;
    const auto nc = static_cast<std::size_t>(std::max(total, 0));
    lt::CORR_LAMBDA.resize(nc, 0.0f);
    // The factors start at 1, which leaves an intensity unchanged when multiplied in.
    for (auto *v : {&lt::CORR_FLUX, &lt::CORR_EFF, &lt::CORR_EXT, &lt::CORR_ABS})
        v->assign(nc, 1.0f);
    lt::CORR_HKL.assign(nc, {0, 0, 0});
    // 3.
    int unassigned = 0, assigned = 0;
    // 4.
    int before = 0;
    for (int m = 1; m <= t::Nph; ++m) {
        const int nref = t::Nref_Int[ps](m);
        // Must come before the skip below, since a skipped phase still occupies its rows. With
        // MaxREFLX 1000 and phases of 300 and 200 observations, the first holds rows 701 to 1000
        // and the second 501 to 700.
        before += nref;
        const int nuniq = lt::NUNIQ_LAUE(m);
        if ((std::abs(t::Phase_Pattern(m)[ps].Irf) != 4 && t::Cry != 4) || nuniq <= 0 ||
            lt::Laue_Ordinal(m) == 0)
            continue;
        auto &u = lt::Laue_Unique[static_cast<std::size_t>(lt::Laue_Ordinal(m) - 1)];
        const auto &spg = refl::phase_symmetry(m).SpG;
        const int first = std::max(maxr - before, 0) + 1;
        const int last = first + nref - 1;
        // Unique rows this pattern measures: equivalents observed several times count once.
        std::vector<char> measured(static_cast<std::size_t>(nuniq), 0);
        // Checks that the block really carries this phase's code before reading it. If not,
        // nothing is assigned and every unique reflection counts as non measured. The test on nref
        // keeps an empty phase from looking at another's row.
        const bool tagged = nref > 0 && ra.Code_ph(static_cast<std::size_t>(first - 1), ps) == m;
        for (int P = last; P >= first && tagged; --P) {
            const auto e = static_cast<std::size_t>(P - 1);
            // Rows with a nonzero IHKL are left out of the histogram and both totals, and their KR
            // is not touched.
            if (ra.IHKL(e, ps) != 0)
                continue;
            const auto hkl = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(e, ps));
            const lkrn_vec3::Vec3i H{hkl.h, hkl.k, hkl.l};
            const int bin =
                lkrn_math_general::locate_r(lt::Lambda_Grid, lt::Histogram_Bins, ra.REFS(e, 4, ps));
            lt::Lambda_Histogram[static_cast<std::size_t>(bin - 1)] += 1;
            const float s = ra.REFS(e, 3, ps);
            const float delta = t::SinTL_Step[ps];
            // Only rows within one SinTL_Step of the observation are tested for equivalence, which
            // spares a scan of the whole list. The lookup relies on UNIQ_STL being in order. The
            // clamps keep both ends inside 1 to nuniq.
            const int jlo = std::max(1, lkrn_math_general::locate_r(u.UNIQ_STL, nuniq, s - delta));
            const int jhi =
                std::min(nuniq, lkrn_math_general::locate_r(u.UNIQ_STL, nuniq, s + delta));
            int found = 0;
            for (int j = jlo; j <= jhi; ++j)
                if (ru::hkl_equivi(H, u.UNIQ_HKL[static_cast<std::size_t>(j - 1)], spg, true)) {
                    found = j;
                    break;
                }
            // Holds a row number counted from 1, or 0 when no equivalent lies in the window, so
            // readers must test for 0 before using it as an index.
            pa.KR(e, ps) = found;
            if (found != 0) {
                // UNIQ_USED gathers over all patterns, while measured starts afresh for each phase
                // and pattern and feeds the count below.
                u.UNIQ_USED[static_cast<std::size_t>(found - 1)] = 1;
                measured[static_cast<std::size_t>(found - 1)] = 1;
                ++assigned;
            } else {
                ++unassigned;
            }
        }
        // With 200 unique reflections of which 150 were measured, nm is 50 and the percentage 25.
        // The skip above for nuniq <= 0 protects the division.
        const int nm =
            nuniq - static_cast<int>(std::count(measured.begin(), measured.end(), char{1}));
        const auto out = [](std::string_view fmt, const lkrn_runtime::OutList &items) {
            lkrn_front_end::Write_Screen_Record(lkrn_runtime::write_fmt(fmt, items));
        };
        out("(a,i5)", {" => Unasigned    reflections: ", unassigned});
        out("(a,i5)", {" => Asigned      reflections: ", assigned});
        out("(a,i5)", {" => Non measured reflections: ", nm});
        out("(a,f8.3)", {" => Non measured reflections% ",
                         100.0f * static_cast<float>(nm) / static_cast<float>(nuniq)});
    }
    // 5.
    const int unit = lkrn_runtime::free_unit();
    // A failure to open costs only the file: KR, the lists and the correction rows are already
    // complete.
    if (unit < 0 ||
        lkrn_runtime::open_unit(unit, Histogram_File_Name(pattern),
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write}) != 0)
        return;
    lkrn_runtime::write_unit(unit, "(3f12.5,a)",
                             {lmin, w, lmax, "  !  Histogram of observed wavelengths"});
    // Ten counts go on each line, so Histogram_Bins has to be a multiple of 10 or the inner loop
    // would run past the table.
    for (int k = 0; k < lt::Histogram_Bins; k += 10) {
        lkrn_runtime::OutList row;
        for (int i = k; i < k + 10; ++i)
            row.add(lt::Lambda_Histogram[static_cast<std::size_t>(i)]);
        lkrn_runtime::write_unit(unit, "(10i8)", row);
    }
    lkrn_runtime::close_unit(unit);
}

} // namespace lkrn_laue_assignment
