// The Monte Carlo search and the simulated annealing. Random numbers come
// from the run time's uniform source in a fixed order (move, acceptance,
// indicator switch), so that a seed repeats a run.
#include "engine/global_opt/global_searches.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/global_opt/peak_clusters.h"
#include "engine/global_opt/search_cost.h"
#include "engine/global_opt/search_listing.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "library/foundation/vec3.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/random_source.h"

namespace lkrn_global_searches {
namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rt = lkrn_runtime;
using lkrn_front_end::Write_Message;
using lkrn_front_end::Write_Message_Value;

std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

int nph() {
    return t::Nph;
}

// Sums the atoms of the earlier phases, which gives the offset of phase iph in the common atom
// list. With 4 and 6 atoms in the first two phases, phase 3 starts behind atom 10; phase 1 gives
// 0.
int atoms_before(int iph) {
    int n = 0;
    for (int k = 1; k < iph; ++k)
        n += t::Phase_Header(k).Nat;
    return n;
}

int irf_of(int ipat, int iph) {
    return t::Phase_Pattern(iph, ipat).Irf;
}

// The seed of the run: a zero seed asks the front end for a clock seed.
void seed_generator() {
    const auto &c = t::Search_Conditions;
    if (c.Seed_Random == 0)
        lkrn_front_end::Set_Random_Seed(c.Seeds);
    else
        rt::random_seed(c.Seeds);
}

// Positions of phase iph's block in the pattern's reflection arrays.
struct Block {
    // M counts the reflections of all phases up to and including this one; first and last are
    // positions counted from 1, both inclusive.
    int M = 0, first = 0, last = 0, nref = 0;
};
// Blocks are laid out from the end of the arrays, phase 1 last. With MaxREFLX 1000 and phases of
// 300 and 200 reflections, phase 1 holds 701 to 1000 and phase 2 holds 501 to 700. The clamp at 0
// keeps first from falling below 1, and an empty phase gets last = first - 1, so loops over it do
// nothing.
Block block_of(int ipat, int iph) {
    Block b;
    for (int k = 1; k <= iph; ++k)
        b.M += t::Nref_Int(ipat, k);
    b.nref = t::Nref_Int(ipat, iph);
    const int maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    b.last = b.nref + std::max(0, maxr - b.M);
    b.first = std::max(0, maxr - b.M) + 1;
    return b;
}

float observed_sum(int ipat, int iph, int first, int last) {
    auto &ra = wa::Reflection_Arrays;
    const auto ps = ix(ipat);
    const float rmub = t::Phase_Pattern(iph)[ps].Rmub;
    float s = 0;
    for (int j = first; j <= last; ++j) {
        // A reflection counts only when it is positive and reaches Rmub times its sigma. With Rmub
        // 2 and sigma 3, an intensity of 5 is left out and 6 is added.
        const float f = ra.FOBS(ix(j), ps);
        if (f > 0.0f && f >= rmub * ra.SIGM(ix(j), ps))
            s += f;
    }
    return s;
}

float stored_sum(int ipat, int iph) {
    return lkrn_integrated_tables::int_file(ipat, iph).All.SumF2;
}

// Types 6 and -6 are accepted for the annealing only; a type not listed stops either search in
// Check_Search_Settings.
bool scored_type(int jbt, bool annealing) {
    switch (jbt) {
    case 0:
    case 1:
    case -1:
    case 4:
    case 5:
    case -5:
    case 10:
    case -10:
        return true;
    case 6:
    case -6:
        return annealing;
    default:
        return false;
    }
}

std::string limit_text(float v) {
    return lkrn_text::trimmed(rt::write_fmt("(f14.4)", {v}));
}

// Brings Nsolu into 0..Max_Solutions in the shared conditions themselves. Both searches call it
// first, because they later loop over Nsolu to index the list of best configurations.
void cut_nsolu() {
    auto &c = t::Search_Conditions;
    if (c.Nsolu > Max_Solutions) {
        Write_Message(" => W A R N I N G: Nsolu = " + rt::int_text(c.Nsolu) +
                      " above 10: the 10 best configurations are kept");
        c.Nsolu = Max_Solutions;
    }
    c.Nsolu = std::max(c.Nsolu, 0);
}

} // namespace

// Stops at the first failed check and returns false with its message. An annealing on peak
// clusters needs Load_Peak_Clusters called before, since the last checks read the loaded clusters.
bool Check_Search_Settings(int ipat, bool annealing, std::string &message) {
    const auto &c = t::Search_Conditions;
    auto &w = wa::Work_Arrays;
    message.clear();
    if (t::Nre < 1) {
        message = " => No limits lines: the search has no parameter to move";
        return false;
    }
    if (!annealing && c.NCyclM < 1) {
        message =
            " => Nconfg = " + rt::int_text(c.NCyclM) + ": at least one configuration is needed";
        return false;
    }
    if (annealing) {
        // The statistics of a temperature divide by NCyclM - NumThCyc cycles: more than made.
        if (c.NumThCyc < 0) {
            message = " => NumThCyc = " + rt::int_text(c.NumThCyc) + " must not be negative";
            return false;
        }
        if (c.NCyclM <= c.NumThCyc) {
            message = " => NCyclM = " + rt::int_text(c.NCyclM) +
                      " must exceed NumThCyc = " + rt::int_text(c.NumThCyc);
            return false;
        }
        // Written as a negated comparison so that a NaN fails too; the checks on Anneal, limits
        // and steps below do the same.
        if (!(c.T_ini > 0.0f)) {
            message = " => T_ini must be positive for simulated annealing";
            return false;
        }
        // The run forms its first temperature from T_ini / Anneal, so a zero here would divide by
        // zero.
        if (!(c.Anneal > 0.0f)) {
            message = " => Anneal must be positive for simulated annealing";
            return false;
        }
    }
    // Reversed limits draw and clip outside the range the user gave, and a search that
    // cannot move a parameter reports a search it never made.
    for (int i = 1; i <= t::Nre; ++i) {
        const int p = w.ILI(ix(i));
        // Such a number would index outside the limit arrays, so the limit checks pass over it.
        if (p < 1 || static_cast<std::size_t>(p) > w.VLIM1.size())
            continue;
        const float L = w.VLIM1(ix(p)), H = w.VLIM2(ix(p));
        const std::string who = " => Searched parameter " + rt::int_text(p) + " (" +
                                lkrn_text::trimmed(w.NAMPAR(ix(p))) + ")";
        // Equal limits pass here and hold the parameter fixed in a Monte Carlo search; the
        // annealing goes on to test whether its step can move it.
        if (!(L <= H)) {
            message =
                who + ": lower limit " + limit_text(L) + " above the upper limit " + limit_text(H);
            return false;
        }
        if (!annealing)
            continue;
        // Follows the choice of starting step in Simulated_Annealing_Run: with NAlgor 0 an
        // unmarked parameter steps by its whole range, so the range must not be zero; otherwise
        // the step comes from DVX. The two places have to change together.
        if (c.NAlgor == 0 && !(w.VX(ix(i)) > 0.01f)) {
            if (!(H > L)) {
                message = who + ": lower and upper limits are equal, the annealing cannot move it";
                return false;
            }
        } else if (!(w.DVX(ix(i)) > 0.0f)) {
            message = who + ": step 0 in its limits line, the annealing cannot move it";
            return false;
        }
    }
    // Collected over all searched phases: a parameter may be missing from some of them but needs a
    // place in at least one.
    std::vector<bool> placed(static_cast<std::size_t>(std::max(t::Nre, 0)), false);
    for (int ph = 1; ph <= nph(); ++ph) {
        if (std::abs(irf_of(ipat, ph)) != 4)
            continue;
        const int jbt = t::Phase_Header(ph).Jbt;
        if (!scored_type(jbt, annealing)) {
            message = " => Phase " + rt::int_text(ph) + ": phase type Jbt = " + rt::int_text(jbt) +
                      " cannot be scored by the " +
                      (annealing ? "simulated annealing" : "Monte Carlo search");
            return false;
        }
        if (!Populations_In_Range(ph)) {
            message = " => Phase " + rt::int_text(ph) +
                      ": magnetic-domain populations outside 0..1 before the search";
            return false;
        }
        std::vector<Parameter_Places> where;
        Locate_Search_Parameters(ipat, ph, atoms_before(ph), t::Phase_Header(ph).Nat, t::Nre,
                                 where);
        for (int i = 1; i <= t::Nre; ++i) {
            if (where[ix(i)].kind != Place_Kind::None)
                placed[ix(i)] = true;
            // A VX above 0.01 marks a parameter as a domain population, the same test that the
            // moves use, so the phase must have domains to shift.
            if (annealing && w.VX(ix(i)) > 0.01f && Domain_Count(ph) == 0) {
                message = " => Phase " + rt::int_text(ph) + ": parameter " +
                          rt::int_text(w.ILI(ix(i))) +
                          " has a negative step (a domain population) but the phase has no "
                          "magnetic-domain set";
                return false;
            }
        }
    }
    for (int i = 1; i <= t::Nre; ++i)
        if (!placed[ix(i)]) {
            message = " => Searched parameter " + rt::int_text(w.ILI(ix(i))) +
                      " has no place in any searched phase";
            return false;
        }
    const bool clusters = annealing && (t::Ipr(ipat) == -1 || t::Ipr(ipat) == -2);
    if (!clusters && !(annealing && c.SA_Chi2_Cost)) {
        // An R-factor over no observed intensity is 0 for every configuration.
        int num_ref = t::Num_Ref;
        // Works on a copy of Num_Ref, lowered phase by phase as Monte_Carlo_Search does, phases it
        // skips included. With Num_Ref 100 and phases of 80 and 120 reflections, both are checked
        // on their last 80. A value of 0 means all reflections of the phase.
        for (int ph = 1; ph <= nph(); ++ph) {
            const Block b = block_of(ipat, ph);
            if (num_ref == 0 || num_ref > b.nref)
                num_ref = b.nref;
            if (std::abs(irf_of(ipat, ph)) != 4)
                continue;
            if (!(observed_sum(ipat, ph, b.last - num_ref + 1, b.last) > 0.0f)) {
                message = " => Phase " + rt::int_text(ph) + ": no observed intensity among the " +
                          rt::int_text(num_ref) +
                          " reflections scored, the R-factor cannot be formed";
                return false;
            }
        }
    }
    if (clusters) {
        // The reflections each phase will score, as the run lowers Num_Ref.
        int num_ref = t::Num_Ref;
        for (int ph = 1; ph <= nph(); ++ph) {
            const Block b = block_of(ipat, ph);
            if (num_ref == 0 || num_ref > b.nref)
                num_ref = b.nref;
            if (std::abs(irf_of(ipat, ph)) == 4 &&
                !Check_Peak_Clusters(ipat, ph, b.last - num_ref + 1, b.last, message))
                return false;
        }
        if (!c.SA_Chi2_Cost && !(Peak_Clusters(ipat).sum_obs > 0.0f)) {
            message = " => Pattern " + rt::int_text(ipat) +
                      ": the peak clusters hold no observed intensity, the R-factor cannot be "
                      "formed";
            return false;
        }
    }
    return true;
}

// Draws NCyclM independent configurations for each phase with |Irf| = 4, scores each on the last
// Num_Ref reflections and keeps the lowest in the phase's list. The best is then restored and
// scored again on the whole block.
void Monte_Carlo_Search(int ipat) {
    auto &c = t::Search_Conditions;
    cut_nsolu();
    std::string message;
    if (!Check_Search_Settings(ipat, false, message)) {
        // A stop of 1 makes Stop_Warning throw, so an unusable setting ends the run before a
        // random number is drawn.
        lkrn_front_end::Stop_Warning(message, 1);
        return;
    }
    seed_generator();
    const std::string title = t::Cry == -2
                                  ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                  : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
    Set_Insert_Title(lkrn_text::fit(title, 80));
    auto &cycle = lkrn_run_globals::Cycle_Number;
    for (int ph = 1; ph <= nph(); ++ph) {
        const int iat0 = atoms_before(ph);
        const int nat = t::Phase_Header(ph).Nat;
        Block b = block_of(ipat, ph);
        // Lowers the shared Num_Ref, and the lower value stays for the phases after this one. It
        // comes before the test on Irf, so a phase that is not searched lowers it too.
        if (t::Num_Ref == 0 || t::Num_Ref > b.nref)
            t::Num_Ref = b.nref;
        const int N = b.last;
        // The scored reflections are the last Num_Ref of the block: N = 1000 and Num_Ref = 100
        // give P = 901.
        const int P = std::max(0, N - t::Num_Ref) + 1;
        if (std::abs(irf_of(ipat, ph)) != 4)
            continue;
        const float sum_obs = observed_sum(ipat, ph, P, N);
        // Every place starts at the empty cost, the value a trial has to fall below to enter a
        // free place.
        Reset_Phase_Solutions(ph, c.Nsolu, Empty_Cost_Monte_Carlo);
        auto &sol = Phase_Solutions(ph);
        cycle = 1;
        for (int trial = 1; trial <= c.NCyclM; ++trial) {
            Random_Configuration(ipat, ph, iat0, nat);
            float scale = 1;
            const float rf2 = Monte_Carlo_Score(ipat, ph, iat0, nat, P, N, sum_obs, scale);
            // Looks from the best place down for the first entry with a higher factor and stores
            // the trial there. The comparison is strict, so a tie does not displace the earlier
            // configuration, and the break keeps one trial from being stored twice.
            for (int k = 1; k <= c.Nsolu; ++k)
                if (sol.Best_RF2_List[ix(k)] > rf2) {
                    Store_Best_Configuration(ipat, k, trial, ph, iat0, nat, rf2, 1);
                    break;
                }
            ++cycle;
        }
        // Final pass: the best configuration over all reflections of the phase.
        Restore_Best_Configuration(ipat, ph, iat0, nat);
        List_Best_Configurations(ph, false);
        ++cycle;
        float scale = 1;
        // Begins at b.first instead of P and takes the sum stored for the phase, so this factor
        // covers reflections that the trials left out and can differ from the best listed value.
        const float rf2 =
            Monte_Carlo_Score(ipat, ph, iat0, nat, b.first, N, stored_sum(ipat, ph), scale);
        Write_Message(" ");
        Write_Message(rt::write_fmt(
            "(a,f8.3)", {" => RF2-Factor for the best solution (all reflections): ", rf2}));
        lkrn_results_state::Phase_Agreement_Tables.R_Bragg[ix(ph)][ix(ipat)] = rf2;
        t::R_Bragg[ix(ph)][ix(ipat)] = rf2;
        Write_Message(" ");
        // Carries the scale of the final pass into the phase's scale parameters, from element 1 of
        // Scale_Slot on; the scales found during the trials are dropped.
        if (c.Nscalef != 0)
            for (std::size_t k = 1; k < Scale_Slot.size(); ++k)
                t::Phase_Param_Table.value(ph, Scale_Slot[k], ipat) *= scale;
    }
    Write_So_File(ipat);
}

// Anneals the n searched parameters for each phase with |Irf| = 4. Each temperature makes NCyclM
// cycles, each cycle moves every parameter once and accepts or undoes the move at once, and after
// the last temperature the best configuration is restored and scored on the whole block.
void Simulated_Annealing_Run(int ipat, int n) {
    auto &c = t::Search_Conditions;
    auto &w = wa::Work_Arrays;
    cut_nsolu();
    // Has to come before the settings check, which reads the clusters.
    if (t::Ipr(ipat) == -1 || t::Ipr(ipat) == -2)
        Load_Peak_Clusters(ipat);
    std::string message;
    if (!Check_Search_Settings(ipat, true, message)) {
        lkrn_front_end::Stop_Warning(message, 1);
        return;
    }
    seed_generator();
    Annealing_Files files;
    files.open(ipat);
    std::string label =
        t::Ipr(ipat) == -1 || t::Ipr(ipat) == -2 ? "<Rp-Factor(y)> " : "<R-factor(F2)> ";
    bool stop_switching = false;
    std::vector<float> x(static_cast<std::size_t>(n)), step(static_cast<std::size_t>(n));
    std::vector<float> cc(static_cast<std::size_t>(n), 2.0f);
    std::vector<int> acc(static_cast<std::size_t>(n));
    std::vector<double> sum(static_cast<std::size_t>(n)), sumsq(static_cast<std::size_t>(n));
    std::vector<float> avg(static_cast<std::size_t>(n)), sig(static_cast<std::size_t>(n));
    std::vector<Parameter_Places> where;
    auto &cycle = lkrn_run_globals::Cycle_Number;
    const auto ps = ix(ipat);
    for (int ph = 1; ph <= nph(); ++ph) {
        if (t::Itypdata[ps][ix(ph)] == 2)
            label = "<R-factor(Flip)";
        if (c.SA_Chi2_Cost)
            label = "<Chi-squared>  ";
        if (std::abs(irf_of(ipat, ph)) != 4)
            continue;
        files.phase_headers(ipat, ph, n);
        files.snl_header(ipat, ph);
        const int iat0 = atoms_before(ph);
        const int nat = t::Phase_Header(ph).Nat;
        const Block b = block_of(ipat, ph);
        lkrn_vec3::Mat3 G{};
        {
            auto v = [&](int s) { return t::Phase_Param_Table.value(ph, s, ipat); };
            // Slots 6 to 8 fill the diagonal and 9 to 11 the elements (1,2), (0,2) and (0,1); the
            // lower triangle is not written here.
            G(0, 0) = v(6);
            G(1, 1) = v(7);
            G(2, 2) = v(8);
            G(1, 2) = v(9);
            G(0, 2) = v(10);
            G(0, 1) = v(11);
        }
        // Prepared for the whole block, not just the last Num_Ref reflections, because the final
        // pass scores from b.first.
        lkrn_structure_factors::Fast_Sf_Atom_Tables(ipat, ph, iat0, b.last, b.first, G);
        if (t::Num_Ref == 0 || t::Num_Ref > b.nref)
            t::Num_Ref = b.nref;
        const int last = b.last, first = b.last - t::Num_Ref + 1;
        const float sum_fobs = observed_sum(ipat, ph, first, last);
        Cost_Evaluations = 0;
        Reset_Phase_Solutions(ph, c.Nsolu, Empty_Cost_Annealing);
        for (int i = 1; i <= n; ++i) {
            const int p = w.ILI(ix(i));
            // With NAlgor 0 an unmarked parameter starts with its full range as step: limits 0.2
            // and 0.7 give 0.5. Any other starts from its DVX.
            step[ix(i)] = c.NAlgor == 0 && !(w.VX(ix(i)) > 0.01f) ? w.VLIM2(ix(p)) - w.VLIM1(ix(p))
                                                                  : w.DVX(ix(i));
            cc[ix(i)] = 2.0f;
        }
        // InitConf 1 starts from the values the model holds now; otherwise the start is drawn at
        // random. Either way x must match the model, because the moves are applied as shifts from
        // it.
        if (c.InitConf == 1) {
            for (int i = 1; i <= n; ++i) {
                float v = 0;
                First_Value(ipat, ph, iat0, nat, w.ILI(ix(i)), v);
                x[ix(i)] = v;
            }
        } else {
            Random_Start(ipat, ph, iat0, nat, n, x);
        }
        // The places found here serve every shift of this phase, and are looked up again for the
        // next one.
        Locate_Search_Parameters(ipat, ph, iat0, nat, n, where);
        auto cost_of = [&]() {
            // A new cycle for every configuration: rigid-body groups rebuild.
            ++cycle;
            float C = 0;
            Simulated_Annealing_Cost(ipat, ph, iat0, last, first, sum_fobs, C);
            ++Cost_Evaluations;
            return C;
        };
        float C = cost_of();
        float C_best = C;
        // Stores the start as the first solution, so there is a configuration to restore even if
        // no move lowers the cost.
        Store_Best_Configuration(ipat, 1, 1, ph, iat0, nat, C, 0);
        List_Initial_Configuration(C, x);

        int n_moves = 0;
        // Divided once in advance because each temperature begins by multiplying with Anneal. With
        // T_ini 10 and Anneal 0.9 the temperatures are 10, 9, 8.1 and so on.
        float T = c.T_ini / c.Anneal;
        float last_dc = 0;
        // The cycles that enter the statistics: NCyclM 50 and NumThCyc 10 leave 40. The settings
        // check keeps this above zero, and it is a divisor below.
        const int stat_cycles = c.NCyclM - c.NumThCyc;
        for (int NT = 1; NT <= c.NumTemps; ++NT) {
            std::fill(acc.begin(), acc.end(), 0);
            std::fill(sum.begin(), sum.end(), 0.0);
            std::fill(sumsq.begin(), sumsq.end(), 0.0);
            double S_c = 0, S_abs = 0, S_d = 0, S_d2 = 0;
            int N_acc = 0, N_sw = 0;
            T *= c.Anneal;
            // Accepts a cost that does not rise without drawing a number; a rise dC passes with
            // probability exp(-dC/T). A rise of 1 at T = 2 passes when the number is below 0.607.
            // The sequence of random numbers thus depends on the moves already made, so an extra
            // or missing draw changes the rest of the run.
            auto metropolis = [&](float dC) {
                if (dC <= 0.0f)
                    return true;
                const float e = dC / T;
                const float p = e > 88.7228f ? 0.0f : std::exp(-e);
                return rt::random_number() < p;
            };
            // Accepted moves of the first NumThCyc cycles still change the structure but stay out
            // of the sums; false tells the caller not to count them.
            auto count_accepted = [&](int k, float dC, float Cn) {
                if (k <= c.NumThCyc)
                    return false;
                ++N_acc;
                S_abs += std::abs(dC);
                S_d += dC;
                S_d2 += static_cast<double>(dC) * dC;
                S_c += Cn;
                return true;
            };
            // Call it only after C has taken the new cost. The list is touched just when C falls
            // below the best cost so far, and the entry goes to the first place that holds a
            // higher cost.
            auto keep_best = [&]() {
                if (C_best > C) {
                    C_best = C;
                    for (int k = 1; k <= c.Nsolu; ++k)
                        if (Phase_Solutions(ph).Best_RF2_List[ix(k)] > C) {
                            Store_Best_Configuration(ipat, k, 1, ph, iat0, nat, C, 0);
                            break;
                        }
                }
            };
            for (int k = 1; k <= c.NCyclM; ++k) {
                for (int i = 1; i <= n; ++i) {
                    const int p = w.ILI(ix(i));
                    const float L = w.VLIM1(ix(p)), H = w.VLIM2(ix(p));
                    const float r = rt::random_number();
                    // The number r becomes a shift between -step and +step: r = 0.75 with step 0.2
                    // gives +0.1. Bound_Trial then settles the value against the limits, and d is
                    // taken afterwards so that it is the shift really made.
                    float xt = Bound_Trial(x[ix(i)] + (2.0f * r - 1.0f) * step[ix(i)], L, H,
                                           w.JPOUT(ix(i)));
                    float d = xt - x[ix(i)];
                    const bool marked = w.VX(ix(i)) > 0.01f;
                    // The shift goes into the model before the cost is formed. On true the trial
                    // value is formed again from d, so that x and the model stay in step.
                    if (Apply_Annealing_Shift(ipat, ph, where[ix(i)], marked, d))
                        xt = x[ix(i)] + d;
                    const float Cn = cost_of();
                    ++n_moves;
                    const float dC = Cn - C;
                    last_dc = dC;
                    if (!metropolis(dC)) {
                        // A refused move is taken back by the opposite shift, while x and C still
                        // hold the old state. The shift needs a variable of its own because d is
                        // passed the same way above.
                        float undo = -d;
                        Apply_Annealing_Shift(ipat, ph, where[ix(i)], marked, undo);
                        continue;
                    }
                    C = Cn;
                    x[ix(i)] = xt;
                    keep_best();
                    if (count_accepted(k, dC, Cn))
                        ++acc[ix(i)];
                }
                files.cycle_record(NT, T, C, x);
                if (t::Ls2[ps] == 4 || t::Ls2[ps] == 5) {
                    // After a refused move the group atoms stand where it put them.
                    Place_Rigid_Groups(ph, iat0, nat);
                    files.viewer_file(ph, iat0);
                } else if (t::Ls2[ps] == 6)
                    files.frame(ph, iat0);
                // The values are summed once a cycle, whether or not the last moves were accepted,
                // so the averages divide by stat_cycles and not by the number of accepted moves.
                if (k > c.NumThCyc)
                    for (int i = 0; i < n; ++i) {
                        sum[static_cast<std::size_t>(i)] += x[static_cast<std::size_t>(i)];
                        sumsq[static_cast<std::size_t>(i)] +=
                            static_cast<double>(x[static_cast<std::size_t>(i)]) *
                            x[static_cast<std::size_t>(i)];
                    }
                if (c.Var_Real_Imag != 0 && !stop_switching) {
                    // Real/imaginary indicators of basis coefficients.
                    auto &ind = t::Phase_Symmetry(ph).Basis_Indicator;
                    for (int q = 0; q < std::min(c.Var_Real_Imag, t::Max_Switch_Coefficients);
                         ++q) {
                        const int jc = c.RealImag_Switch_List[static_cast<std::size_t>(q)];
                        if (jc < 1 || jc > static_cast<int>(ind.size()))
                            continue;
                        const int old = ind[ix(jc)];
                        // Draws 1 or 0 with equal chance, so the indicator may keep its value. The
                        // change is then judged like a parameter move, and a refusal puts the old
                        // value back.
                        ind[ix(jc)] = rt::random_number() >= 0.5f ? 1 : 0;
                        const float Cn = cost_of();
                        ++n_moves;
                        const float dC = Cn - C;
                        last_dc = dC;
                        if (!metropolis(dC)) {
                            ind[ix(jc)] = old;
                            continue;
                        }
                        C = Cn;
                        keep_best();
                        if (count_accepted(k, dC, Cn))
                            ++N_sw;
                    }
                }
            }
            // The parameter moves of the counted cycles: 40 cycles of 5 parameters give 200, so 50
            // accepted moves make 25 percent.
            const float M = static_cast<float>(stat_cycles * n);
            const float pacc = 100.0f * static_cast<float>(N_acc) / M;
            // Once the accepted switches fall below 5 percent of M, the flag stays set, and the
            // later temperatures neither try switches nor draw numbers for them.
            if (100.0f * static_cast<float>(N_sw) / M < 5.0f)
                stop_switching = true;
            // Without an accepted move the means below would divide by zero. The current cost and
            // the last cost change stand in as a single sample, whose variance makes Cp zero.
            if (N_acc == 0) {
                S_abs = std::abs(last_dc);
                S_d = last_dc;
                S_d2 = static_cast<double>(last_dc) * last_dc;
                S_c = C;
                N_acc = 1;
            }
            const float mean_cost = static_cast<float>(S_c / N_acc);
            const float mean_abs = static_cast<float>(S_abs / N_acc);
            // The variance of the accepted cost changes over T squared. Changes of +1 and -1 at T
            // = 2 have mean square 1 and mean 0, which gives 0.25.
            const float Cp = static_cast<float>((S_d2 / N_acc - (S_d / N_acc) * (S_d / N_acc)) /
                                                (static_cast<double>(T) * T));
            float mean_step = 0;
            for (int i = 0; i < n; ++i) {
                const auto ii = static_cast<std::size_t>(i);
                avg[ii] = static_cast<float>(sum[ii] / stat_cycles);
                // The standard deviation from mean square minus squared mean: values 0.2 and 0.4
                // give 0.1. The absolute value keeps a tiny negative difference, left by rounding
                // for a parameter that hardly moves, from giving a NaN.
                sig[ii] = static_cast<float>(std::sqrt(
                    std::abs(sumsq[ii] / stat_cycles - static_cast<double>(avg[ii]) * avg[ii])));
                mean_step += step[ii];
            }
            if (n > 0)
                mean_step /= static_cast<float>(n);
            List_Temperature(NT, T, pacc, mean_step, label, mean_cost, mean_abs, Cp, n_moves, avg,
                             sig, step);
            for (int i = 1; i <= n; ++i) {
                const auto p = static_cast<std::size_t>(w.ILI(ix(i)));
                if (p < w.VALX.size()) {
                    w.VALX(p) = avg[ix(i)];
                    w.SVALX(p) = sig[ix(i)];
                }
            }
            files.temperature_record(NT, T, mean_cost, pacc, mean_step, Cp, avg);
            if (t::Ls2[ps] == 4) {
                ++cycle;
                float Cplot = 0;
                // Run again for the plot only: Cplot is dropped, so C and the list of best
                // configurations stay as they were.
                Simulated_Annealing_Cost(ipat, ph, iat0, last, first, sum_fobs, Cplot, "plot");
                lkrn_front_end::Plot_Cycle(NT);
            }
            // The run of temperatures ends when the acceptance in percent is down to Accept or,
            // for NAlgor 0 and 1, when the mean step is below the same number. Leaving here skips
            // the step adaptation, so the steps are those of the last temperature made.
            if (pacc <= c.Accept)
                break;
            if ((c.NAlgor == 0 || c.NAlgor == 1) && c.Accept > mean_step)
                break;
            if (c.NAlgor == 0 || c.NAlgor == 1)
                for (int i = 1; i <= n; ++i) {
                    const int p = w.ILI(ix(i));
                    // The accepted fraction of this one parameter over the counted cycles, 0.25
                    // for 10 of 40. Adapt_Step also gets the parameter's own factor and full
                    // range, so each step develops separately.
                    const float a =
                        static_cast<float>(acc[ix(i)]) / static_cast<float>(stat_cycles);
                    step[ix(i)] =
                        Adapt_Step(step[ix(i)], a, cc[ix(i)], w.VLIM2(ix(p)) - w.VLIM1(ix(p)));
                }
            Renormalise_Populations(ph);
        }
        // The best configuration over all reflections of the phase.
        Restore_Best_Configuration(ipat, ph, iat0, nat);
        // Its rigid-body groups rebuild, or their atoms keep the last move's places.
        ++cycle;
        float Cfinal = 0;
        // Scores from b.first with the stored sum, like the final pass of the Monte Carlo search,
        // so the result need not equal the best cost of the list.
        Simulated_Annealing_Cost(ipat, ph, iat0, last, b.first, stored_sum(ipat, ph), Cfinal);
        lkrn_results_state::Phase_Agreement_Tables.R_Bragg[ix(ph)][ps] = Cfinal;
        // The phase header of the control file written back shows it.
        t::R_Bragg[ix(ph)][ps] = Cfinal;
        List_Best_Configurations(ph, true, label);
    }
    // Puts the last steps back into the shared work arrays in place of those read at the start.
    for (int i = 1; i <= n; ++i)
        w.DVX(ix(i)) = step[ix(i)];
    files.close();
    Write_So_File(ipat);
    if (t::Ipr[ps] == -1 || t::Ipr[ps] == -2)
        List_Cluster_Profile(ipat);
}

} // namespace lkrn_global_searches
