/*
 * Measures how well the calculated integrated intensities of one phase in one pattern agree with
 * the observed ones. A backward walk over the reflection rows adds the calculated intensities of
 * overlapping rows into a group sum, compares that sum with the group's observation and returns
 * the accumulated differences. Rfactors_Integrated turns these into R factors and Chi2, using
 * observed sums that must already stand in the pattern's table, and stores them in shared tables
 * and in a file-level result. In mode 1 it walks twice, since the listing of bad reflections needs
 * the largest deviation beforehand. The listings are opened before the second walk and sorted,
 * merged and closed after it.
 */
#include "engine/reflections/laue_rfactors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_files/merge_equivalents.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/laue_common.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_laue_rfactors {

namespace {

namespace t = lkrn_engine_tables;
namespace it = lkrn_integrated_tables;
namespace lt = lkrn_laue_tables;
namespace wa = lkrn_work_arrays;
namespace lc = lkrn_laue_common;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

// Bad_Unit is opened directly in open_listings and the profile unit through Open_Run_Files. The
// Fourier unit is not opened here, and it stays connected from phase to phase.
constexpr int Fourier_Unit = 9;
constexpr int Profile_Unit = 17;
constexpr int Bad_Unit = 77;

// Result of the most recent Rfactors_Integrated call. It is also an input: walk reads Max_Dif_Sig
// from it as the threshold for the bad-reflection list.
Laue_Agreement_Type last;
void reset_last() {
    last = Laue_Agreement_Type{};
}
// The variable exists so that the registration runs during static initialisation; its value is not
// needed, hence maybe_unused.
[[maybe_unused]] const bool reset_registered = lkrn_run_state::Register_Run_Reset(reset_last);

// One entry of the profile listing.
struct Listed {
    // Counted groups are queued here because walk meets them in row order, while close_listings
    // prints them by rising stl.
    float stl, iobs, G, sigma, difsig;
    int h, k, l, ivk;
    std::string remark;
};

// One allowed row of a group, as needed by the Fourier formats. The phase is in degrees, and Fobs
// is the row's share of the group's observation.
struct Group_Entry {
    int h, k, l;
    float Fc, phase, Fobs, sigma, A, B, stl;
};

// Names ending in _f take groups whose closing row has ivk 0, those ending in _s the others; the
// names without an ending take both.
struct Sums {
    float rf = 0, rf2 = 0, rf_f = 0, rf2_f = 0, rf_s = 0, rf2_s = 0;
    float f2w = 0, f2w_f = 0, f2w_s = 0, sw = 0, sw_f = 0, sw_s = 0;
    float max_dif = 0;
    int observed = 0;
};

// With the defaults everything is off, so walk only returns its sums. open_listings turns the
// outputs on.
struct Writer {
    bool on = false;
    bool plot = false; // the live plot's points of Ls2 4
    int points = 0;
    bool prf = false, bad = false;
    int fou = 0;
    std::vector<Listed> listed;
    std::vector<Group_Entry> group;
};

// A zero denominator gives 0 instead of a non-finite percentage; 5 over 200 gives 2.5.
float percent_ratio(float num, float den) {
    return den != 0.0f ? 100.0f * num / den : 0.0f;
}

// The stored text has a fixed width, so its trailing blanks are dropped before it ends a printed
// line.
std::string extra(std::size_t e, std::size_t ps) {
    return std::string(lkrn_text::trim_right(wa::Reflection_Arrays.extraSXinfo(e, ps)));
}

// The walk over the phase's observations; w writes the lines of mode 1.
Sums walk(int pattern, int phase, Writer &w) {
    // In the t tables, round brackets take the number counted from 1 and square brackets the index
    // counted from 0: Itypdata[ps](phase) and Itypdata(pattern)[ph] are the same element. The work
    // arrays take indices from 0 in round brackets.
    const auto ps = static_cast<std::size_t>(pattern - 1);
    auto &ra = wa::Reflection_Arrays;
    const auto &dims = lkrn_run_dimensions::Run_Dimensions;
    const lc::Observation_Range r = lc::phase_range(pattern, phase);
    const lc::Phase_Scales sc = lc::phase_scales(pattern, phase);
    const float rmub = t::Phase_Pattern(phase)[ps].Rmub;
    const int ityp = t::Itypdata[ps](phase);
    Sums S;
    float G = 0.0f;
    int first_member = 0;
    // A group counts when one of its rows is allowed: a spot listed by forbidden nodal indices
    // is seen through its harmonics.
    bool group_allowed = false;
    // The observation sits on the lowest row of a group and the rows above it carry a negative
    // FOBS, so the walk must run downwards to have the full sum when it meets the observation.
    // With FOBS 100, -1, -1 on rows 5, 6, 7 and calculated values 45, 30, 20, row 5 is reached
    // with G = 95 and delta = 5.
    for (int e = r.last; e >= r.first; --e) {
        const auto ei = static_cast<std::size_t>(e - 1);
        const std::array<int, 3> H = lc::unpack(ra.IREFS(ei, ps));
        const int ivk = ra.IHKL(ei, ps);
        const int code = ra.ICOD(ei, ps);
        const float s = lc::scale_of(sc, std::abs(code));
        float ical = 0.0f, imag = 0.0f;
        std::string mark = " Excl";
        if (code != 0) {
            // Reflections use the last MaxREFLX rows of BK. With MaxPOINT 1000 and MaxREFLX 200,
            // the first reflection is at index 800.
            const float bk = wa::Point_Arrays.BK(
                static_cast<std::size_t>(dims.MaxPOINT - dims.MaxREFLX) + ei, ps);
            ical = s * ra.FF(ei, ps) * ra.CORR(ei, ps);
            // Printed in the Ical(mag) column only; it is not added to G.
            imag = s * bk * ra.CORR(ei, ps);
            mark = "     ";
            // Here the calculated value replaces the stored observation, even in a walk that
            // prints nothing. It happens before the sign test below, so a row with a non-negative
            // ical closes the group itself.
            if (t::Cry == 4)
                ra.FOBS(ei, ps) = ical;
        }
        G += ical;
        group_allowed = group_allowed || code != 0;
        const float stl = ra.REFS(ei, 3, ps), lam = ra.REFS(ei, 4, ps);
        // The row is a further member of a group still open: G and group_allowed carry over to the
        // next lower row. Only the first such row sets first_member, which therefore keeps the
        // highest row number of the group.
        if (ra.FOBS(ei, ps) < 0.0f) {
            if (first_member == 0)
                first_member = e;
            if (w.on)
                rt::write_unit(g::Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,a)",
                               {H[0], H[1], H[2], ivk, code, ical, imag, ra.CORR(ei, ps), mark, stl,
                                lam, " " + extra(ei, ps)});
            continue;
        }
        const float iobs = ra.FOBS(ei, ps), sigma = ra.SIGM(ei, ps);
        // These values stand for an excluded group: with delta 0 its difsig is 0, so it cannot
        // raise max_dif.
        float delta = iobs - G, var = 1.0E20f, q = 1.0f;
        mark = " Excl";
        const bool allowed = group_allowed;
        group_allowed = false;
        // Written as a negated >= so that a NaN observation or sigma is excluded too.
        if (!allowed || !(iobs >= rmub * sigma)) {
            delta = 0.0f;
        } else {
            // Points past MaxPOINT are dropped from the plot but still count in the sums.
            if (w.plot && w.points < dims.MaxPOINT) {
                auto &pa = wa::Point_Arrays;
                const auto n = static_cast<std::size_t>(w.points++);
                pa.Y(n, ps) = iobs;
                pa.YC(n, ps) = G;
                pa.TXV(n, ps) = stl;
            }
            // iobs cannot be negative here, as such rows have left the loop, but G can, hence the
            // fabs under its root. For iobs 100 and G 81, a is 1 and b is 19.
            const float a = std::fabs(std::sqrt(iobs) - std::sqrt(std::fabs(G)));
            const float b = std::fabs(delta);
            S.rf += a;
            S.rf2 += b;
            (ivk == 0 ? S.rf_f : S.rf_s) += a;
            (ivk == 0 ? S.rf2_f : S.rf2_s) += b;
            // The variance is given the calculated sum as well as the observation, so it can only
            // be taken once G is complete.
            const lc::Variance v = lc::variance(pattern, phase, sigma, iobs, G, stl);
            var = lc::rescaled(pattern, phase, v.var);
            q = v.q;
            // With iobs 100, G 90, var 25 and q 1, f2w is 400 and sw is 4. The same group has
            // difsig 10 / 5 = 2.
            const float f2w = q * iobs * iobs / var, sw = q * delta * delta / var;
            S.f2w += f2w;
            S.sw += sw;
            (ivk == 0 ? S.f2w_f : S.f2w_s) += f2w;
            (ivk == 0 ? S.sw_f : S.sw_s) += sw;
            ++S.observed;
            mark = "     ";
        }
        const float difsig = delta * std::sqrt(q / var);
        S.max_dif = std::max(S.max_dif, std::fabs(difsig));
        if (w.on) {
            // The blank mark serves as the flag for a counted group; excluded ones stay out of the
            // profile listing.
            if (w.prf && mark == "     ")
                w.listed.push_back(
                    {stl, iobs, G, sigma, difsig, H[0], H[1], H[2], ivk, "  " + extra(ei, ps)});
            // This type prints two lines for the closing row: its own contribution first, then the
            // observation against the whole sum G. The other types put both on one line.
            if (ityp == 1) {
                rt::write_unit(
                    g::Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)",
                    {H[0], H[1], H[2], ivk, code, ical, imag, ra.CORR(ei, ps), mark, stl, lam});
                rt::write_unit(g::Listing_Unit, "(22x,2f13.4,14x,f14.4)", {iobs, G, difsig});
            } else {
                rt::write_unit(g::Listing_Unit, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)",
                               {H[0], H[1], H[2], ivk, code, iobs, ical, imag, difsig,
                                ra.CORR(ei, ps), mark, stl, lam});
            }
            // Max_Dif_Sig comes from the earlier quiet walk. With a maximum of 5, groups beyond 3
            // are listed; with a maximum of 0 none is, because the comparison is strict.
            if (w.bad && std::fabs(difsig) > 0.6f * last.Max_Dif_Sig)
                rt::write_unit(Bad_Unit, "(4i4,i6,2f13.4,f14.4)",
                               {H[0], H[1], H[2], ivk, code, iobs, G, difsig});
            // Excluded groups are written as well; only their rows with code 0 are left out.
            if (w.fou != 0 && t::Cry != 0) {
                // The group's Fourier lines, from its first member down.
                const int m = first_member != 0 ? first_member : e;
                // The observed intensity is shared among the members in their calculated
                // proportions. For iobs 144 and G 100, rr is 1.2, so a member with Fc 10 gets Fobs
                // 12. Without a positive G, Fobs equals Fc.
                const float rr = G > 0.0f ? std::sqrt(iobs / G) : 1.0f;
                w.group.clear();
                for (int j = m; j >= e; --j) {
                    const auto ji = static_cast<std::size_t>(j - 1);
                    const int cj = ra.ICOD(ji, ps);
                    if (cj == 0)
                        continue;
                    const std::array<int, 3> Hj = lc::unpack(ra.IREFS(ji, ps));
                    const float fc = std::sqrt(std::max(ra.FF(ji, ps), 0.0f));
                    const float fobs = fc * rr;
                    const float sj = lc::scale_of(sc, std::abs(cj));
                    const float den = sj * ra.CORR(ji, ps);
                    // sigma of |F| from sigma of F^2, also for Iobs <= 0.
                    const float sg = den > 0.0f ? std::sqrt(std::fabs(sigma) / den) : 0.0f;
                    // The sigma written is never below a thousandth of Fobs, which also covers a
                    // den that is not positive, where sg is 0. The phase is converted from radians
                    // to degrees.
                    w.group.push_back({Hj[0], Hj[1], Hj[2], fc, ra.PHASEN(ji, ps) * 57.29578f, fobs,
                                       std::max(0.001f * fobs, sg), ra.ASFA(ji, ps),
                                       ra.BSFA(ji, ps), ra.REFS(ji, 3, ps)});
                }
                for (const auto &x : w.group) {
                    // The sign of fou does not affect the line format, but close_listings tests
                    // for exactly 5 when it merges.
                    switch (std::abs(w.fou)) {
                    case 1:
                        rt::write_unit(Fourier_Unit, "(3i5,4f10.4)",
                                       {x.h, x.k, x.l, x.Fc, x.phase, x.Fobs, x.sigma});
                        break;
                    case 2:
                    case 7: // the charge-flipping input names this file, as for 2
                        rt::write_unit(Fourier_Unit, "(3i4,2f8.2)",
                                       {x.h, x.k, x.l, x.Fobs, x.sigma});
                        break;
                    case 3:
                        rt::write_unit(Fourier_Unit, "(3i4,3f10.4,f8.5)",
                                       {x.h, x.k, x.l, x.A, x.B, x.Fobs, x.stl});
                        break;
                    case 4:
                        rt::write_unit(Fourier_Unit, "(3i4,3f12.4)",
                                       {x.h, x.k, x.l, x.Fobs, x.Fc, x.phase});
                        break;
                    case 5:
                        rt::write_unit(Fourier_Unit, "(3i4,5f14.6)",
                                       {x.h, x.k, x.l, x.Fc, x.phase, x.Fobs, x.sigma, x.stl});
                        break;
                    default:
                        break;
                    }
                }
            }
        }
        // Only a closing row gets here, so the next row down starts a new group.
        G = 0.0f;
        first_member = 0;
    }
    return S;
}

// True when no lower-numbered phase contributes to the pattern, so phase 1 always qualifies. If
// phases 2 and 3 contribute but 1 does not, phase 2 is the first and phase 3 is not.
bool first_laue_phase(int pattern, int phase) {
    for (int k = 1; k < phase; ++k)
        if (t::Phase_Pattern(k, pattern).Contr != 0)
            return false;
    return true;
}

// Must run before the walk that prints, since it sets the flags walk tests and writes the headings
// above its lines.
void open_listings(int pattern, int phase, Writer &w) {
    const std::string code(lkrn_text::trim(g::Run_File_Names[0]));
    w.on = true;
    w.prf = t::Prf(pattern) != 0;
    w.fou = t::Fou(pattern);
    if (w.prf) {
        lkrn_front_end::Open_Run_Files(11, pattern, -phase);
        if (g::Open_Error_Flag)
            lkrn_front_end::Stop_Warning(g::Open_Error_Message, 1);
        // A leading COMM keyword is cut off, so "COMM Ni" is printed as " Ni".
        const std::string title = t::Title.substr(0, 4) == "COMM" ? t::Title.substr(4) : t::Title;
        rt::write_record(Profile_Unit, lkrn_text::trim_right(title));
        rt::write_record(Profile_Unit,
                         std::string(" Sinthet/lamb       Gobs        Gcal      Sigma     "
                                     "DIF/Sigma  h   k   l   iv") +
                             "        Additional information            ");
    }
    if ((std::abs(w.fou) == 1 || std::abs(w.fou) == 2) &&
        lkrn_merge_equivalents::Fourier_Phase_Line_Wanted(Fourier_Unit, w.fou))
        rt::write_unit(Fourier_Unit, "(a,i3,1x,a30)",
                       {" Phase no.: ", phase, t::Phase_Header(phase).Name});
    rt::write_record(g::Listing_Unit, " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
    rt::write_record(g::Listing_Unit,
                     "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)"
                     "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ");
    if (t::Cry != 4) {
        // One list for the run: the first phase replaces it, the others append.
        const bool fresh = first_laue_phase(pattern, phase);
        rt::Open_Options o{fresh ? rt::Status::Replace : rt::Status::Unknown, rt::Action::Write};
        if (!fresh)
            o.position = rt::Position::Append;
        // A failed open only clears the flag: the run goes on without this list, and walk and
        // close_listings skip the unit.
        w.bad = rt::open_unit(Bad_Unit, code + "_bad_refl.hkl", o) == 0;
        if (w.bad) {
            rt::write_record(Bad_Unit,
                             "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
            rt::write_record(Bad_Unit,
                             "  ------------------------------------------------------------");
            rt::write_record(Bad_Unit, "  => PCR-file:" + code + ".pcr");
            rt::write_record(Bad_Unit, "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
            rt::write_record(Bad_Unit,
                             "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ");
        }
    }
}

// Takes the Writer that walk has filled. The queued profile lines have to be written before their
// unit is closed.
void close_listings(int pattern, int phase, Writer &w) {
    if (w.prf && !w.listed.empty()) {
        std::vector<float> keys(w.listed.size());
        std::vector<int> order(w.listed.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = w.listed[i].stl;
        // sort_r leaves the keys in place and returns positions counted from 1, hence the o - 1
        // below.
        lkrn_math_general::sort_r(keys, static_cast<int>(keys.size()), order);
        for (int o : order) {
            const auto &x = w.listed[static_cast<std::size_t>(o - 1)];
            rt::write_unit(Profile_Unit, "(f12.5,4f12.2,3i4,i5,a)",
                           {x.stl, x.iobs, x.G, x.sigma, x.difsig, x.h, x.k, x.l, x.ivk, x.remark});
        }
    }
    // The Fourier file is the run's: merged once, after the last phase.
    if (w.fou == 5 && t::Cry != 0 && phase == t::Nph) {
        // Lines still in the buffer must reach the file before the merge works on it.
        rt::flush_unit(Fourier_Unit);
        lkrn_merge_equivalents::Merge_Equivalents(Fourier_Unit, 1);
        rt::close_unit(Fourier_Unit);
    }
    if (w.bad)
        rt::close_unit(Bad_Unit);
    if (w.prf)
        rt::close_unit(Profile_Unit);
    const int jbt = std::abs(t::Phase_Header(phase).Jbt);
    if ((jbt == 1 || jbt == 5) && t::Phase_Commands(phase).Mag_Merge) {
        float rf = 0.0f;
        lkrn_merge_equivalents::Merge_Equivalents_Int(pattern, phase, rf);
    }
}

// Prints from last, so it has to follow the computation of the factors.
void report(int pattern, int phase) {
    const auto ph = static_cast<std::size_t>(phase - 1);
    for (int u : {g::Listing_Unit, g::Summary_Unit}) {
        rt::write_unit(u, "(/,a)", {"     -----------------------------------------------------"});
        rt::write_unit(u, "(a,i3)",
                       {"     R-Factors and Chi2 for Integrated Intensity Pattern #", pattern});
        rt::write_record(u, "     -----------------------------------------------------");
    }
    // Data types beyond 1 in size are reported without the RF factor and without the split into
    // fundamental and satellite reflections.
    const bool format_a = std::abs(t::Itypdata(pattern)[ph]) > 1;
    for (int u : {g::Summary_Unit, g::Listing_Unit}) {
        if (format_a)
            rt::write_unit(u,
                           "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor "
                           ": ',g10.3/ ' =>    Chi2(Intens): ',g10.3)",
                           {phase, last.RF2, last.RF2w, last.Chi2});
        else
            rt::write_unit(u,
                           "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor "
                           ": ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',"
                           "g10.3)",
                           {phase, last.RF2, last.RF2w, last.RF, last.Chi2});
    }
    if (!format_a && t::Phase_Header[ph].Nvk != 0) {
        for (int u : {g::Summary_Unit, g::Listing_Unit}) {
            rt::write_unit(u, "(a,g10.3)",
                           {" =>    RF2 - fundamental reflections: ", last.RF2_Fund});
            rt::write_unit(u, "(a,g10.3)",
                           {" =>    RF  - fundamental reflections: ", last.RF_Fund});
            rt::write_unit(u, "(a,g10.3)",
                           {" =>    RF2w- fundamental reflections: ", last.RF2w_Fund});
        }
        for (int u : {g::Summary_Unit, g::Listing_Unit}) {
            rt::write_unit(u, "(a,g10.3)",
                           {" =>    RF2 - satellite   reflections: ", last.RF2_Sat});
            rt::write_unit(u, "(a,g10.3)", {" =>    RF  - satellite   reflections: ", last.RF_Sat});
            rt::write_unit(u, "(a,g10.3)",
                           {" =>    RF2w- satellite   reflections: ", last.RF2w_Sat});
        }
    }
}

} // namespace

// The pattern number enters the name only when more than one pattern has Uni 10, so that their
// files do not overwrite one another. With two such patterns, pattern 2 gets
// correction_file_2.inf; with one, the plain name is used whatever its number.
std::string Correction_File_Name(int pattern) {
    int n = 0;
    for (int p = 1; p <= lkrn_run_dimensions::Run_Dimensions.NPATT; ++p)
        n += t::Uni(p) == 10 ? 1 : 0;
    return n > 1 ? "correction_file_" + rt::int_text(pattern) + ".inf" : "correction_file.inf";
}

// SumF, SumF2 and Nobs of the pattern's table must be filled beforehand; only the SumF2w values
// are set here. Mode 1 adds the listings, the report and the correction file to the factors.
void Rfactors_Integrated(int pattern, int phase, int mode, int plot_arg) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    auto &F = it::int_file(pattern, phase);
    Writer w;
    // Clearing first means that a factor skipped below reads 0 and not the value of an earlier
    // phase or cycle.
    last = Laue_Agreement_Type{};
    if (mode == 1) {
        Writer quiet;
        // A separate Writer keeps this first pass silent; it only finds the maximum that the
        // bad-reflection threshold needs.
        last.Max_Dif_Sig = walk(pattern, phase, quiet).max_dif;
        open_listings(pattern, phase, w);
    }
    const bool live_plot = t::Ls2[ps] == 4 && t::Ipr[ps] >= 0;
    w.plot = live_plot;
    const Sums S = walk(pattern, phase, w);
    // The point arrays are filled for other patterns too, but the point count is published and the
    // plot drawn only for the selected one.
    if (live_plot && pattern == t::Plot_Pattern) {
        lkrn_run_dimensions::Run_Dimensions.NPTS[ps] = w.points;
        lkrn_front_end::Plot_Cycle(plot_arg);
    }
    if (mode == 1)
        close_listings(pattern, phase, w);
    last.Max_Dif_Sig = S.max_dif;
    last.Observed = S.observed;
    F.All.SumF2w = S.f2w;
    F.Fund.SumF2w = S.f2w_f;
    F.Sat.SumF2w = S.f2w_s;
    // Nothing to compare, or no degree of freedom: 0, not a non-finite value
    // that the next cycle would rescale with.
    const int dof = F.All.Nobs - lkrn_phase_setup_tables::Npar_Phase(phase);
    const bool empty = S.observed == 0 || F.All.SumF2 == 0.0f || S.f2w == 0.0f;
    if (dof <= 0 || empty) {
        lkrn_front_end::Write_Message(
            " => WARNING: phase " + rt::int_text(phase) + " of pattern " + rt::int_text(pattern) +
            (empty ? " has no observed reflection" : " has no more observations than parameters") +
            ": its agreement factors are set to 0");
    }
    // With 120 observations, 20 parameters and S.sw = 150, dof is 100 and Chi2 is 1.5.
    last.Chi2 = dof > 0 && !empty ? S.sw / static_cast<float>(dof) : 0.0f;
    if (!empty) {
        // S.sw 4 over S.f2w 400 gives 10 percent. The division is protected by empty, which covers
        // a zero S.f2w.
        last.RF2w = 100.0f * std::sqrt(S.sw / S.f2w);
        last.RF = percent_ratio(S.rf, F.All.SumF);
        last.RF2 = percent_ratio(S.rf2, F.All.SumF2);
    }
    t::Chi2_Intens[ps](phase) = last.Chi2;
    t::R_Bragg(phase)[ps] = last.RF2;
    if (t::Phase_Header(phase).Nvk != 0) {
        // A class whose observed sum is 1 or less is passed over, and its three factors stay 0.
        if (F.Fund.SumF > 1.0f) {
            last.RF2w_Fund = S.f2w_f > 0.0f ? 100.0f * std::sqrt(S.sw_f / S.f2w_f) : 0.0f;
            last.RF_Fund = percent_ratio(S.rf_f, F.Fund.SumF);
            last.RF2_Fund = percent_ratio(S.rf2_f, F.Fund.SumF2);
        }
        if (F.Sat.SumF > 1.0f) {
            last.RF2w_Sat = S.f2w_s > 0.0f ? 100.0f * std::sqrt(S.sw_s / S.f2w_s) : 0.0f;
            last.RF_Sat = percent_ratio(S.rf_s, F.Sat.SumF);
            last.RF2_Sat = percent_ratio(S.rf2_s, F.Sat.SumF2);
        }
    }
    if (mode != 1)
        return;
    report(pattern, phase);
    // The correction rows of the last evaluation, by wavelength.
    const int unit = rt::free_unit();
    // If no unit is free or the open fails, only this file is lost; the factors are already stored
    // and reported.
    if (unit < 0 || rt::open_unit(unit, Correction_File_Name(pattern),
                                  {rt::Status::Replace, rt::Action::Write}) != 0)
        return;
    rt::write_record(unit, "   h   k   l      Lambda        Flux   Absorption   Efficiency   "
                           "Extinction");
    // The row count is limited to the length of the wavelength table. The other CORR tables are
    // read with the same indices, so they must be at least as long.
    const int n = std::min<int>(lt::NCORR, static_cast<int>(lt::CORR_LAMBDA.size()));
    if (n > 0) {
        std::vector<int> order(static_cast<std::size_t>(n));
        lkrn_math_general::sort_r(lt::CORR_LAMBDA, n, order);
        for (int o : order) {
            const auto i = static_cast<std::size_t>(o - 1);
            rt::write_unit(unit, "(3i4,5f12.5)",
                           {lt::CORR_HKL[i][0], lt::CORR_HKL[i][1], lt::CORR_HKL[i][2],
                            lt::CORR_LAMBDA[i], lt::CORR_FLUX[i], lt::CORR_ABS[i], lt::CORR_EFF[i],
                            lt::CORR_EXT[i]});
        }
    }
    rt::close_unit(unit);
}

// The reference is to the shared result, which the next Rfactors_Integrated call or a run reset
// overwrites; copy it to keep the values of one phase.
const Laue_Agreement_Type &Last_Laue_Agreement() {
    return last;
}

} // namespace lkrn_laue_rfactors
