/*
 * Minimises a caller's cost function by simulated annealing on one configuration. For each
 * temperature it runs cycles that move one parameter at a time, gathers averages once the
 * thermalisation cycles are over, reports them, and then stops, refines the best point or adapts
 * the steps. The accepted point is x with its cost, vs.value is the trial handed to the cost
 * function, and the best point lives in vs.best_conf with its cost in best and vs.best_cost. These
 * pairs must change together, or later cost differences would refer to another point.
 */
#include "library/simulated_annealing/simulated_annealing.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/random_source.h"
#include "library/runtime/units.h"
#include "library/simulated_annealing/simulated_annealing_detail.h"
#include "library/structure_factors/structure_factors.h"

namespace lkrn_simulated_annealing {

using lkrn_runtime::write_fmt;
using std::size_t;

namespace {

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim_right(s));
}

} // namespace

void Simanneal_Gen(const SimAnn_Cost_Function &Model_Funct, SimAnn_Conditions_Type &c,
                   SimAnn_State_Vector &vs, int Ipr, std::optional<std::string_view> fileSav,
                   std::optional<std::string_view> Kst) {
    // The check comes before anything is drawn, opened or evaluated, so an error leaves the
    // routine with only a console message.
    Check_SimAnn_Conditions(c, vs);
    if (ERR_SimAnn) {
        detail::console(ERR_SimAnn_Mess);
        return;
    }
    const int seed[1] = {c.seed};
    // The seed has to be set before the random starting values below, which are the first numbers
    // drawn here.
    Set_SimAnn_Seed(seed);
    // The parameter arrays have a fixed capacity, so a larger npar is cut to it.
    const int npar = std::min(vs.npar, Max_SimAnn_Params);
    const auto np = static_cast<size_t>(npar);
    const std::string name = trimmed(c.Cost_function_name);
    detail::Anneal_Log log;
    if (fileSav) {
        log.file = trimmed(*fileSav) + ".anl";
        log.on = true;
        std::string head = "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp   ";
        for (size_t i = 0; i < std::min<size_t>(np, Max_Log_Params); ++i)
            head += "  " + detail::name15(vs.par_name[i]);
        log.write(lkrn_runtime::Status::Replace,
                  {"! Simulated Anneling Run with cost function: " + name, head});
    }
    // Algorithm 0 starts with steps as wide as the whole range and ignores those in vs.step; the
    // other algorithms begin with the steps found there.
    if (c.nalgor == 0)
        for (size_t i = 0; i < np; ++i)
            vs.step[i] = vs.high_lim[i] - vs.low_lim[i];
    // The given start is taken from vs.best_conf, not vs.value. In a random start only parameters
    // with code 1 are drawn; the others still come from vs.best_conf, so it must be set in both
    // cases.
    if (c.initconfig == 1) {
        std::copy_n(vs.best_conf.begin(), np, vs.value.begin());
    } else {
        for (size_t i = 0; i < np; ++i)
            vs.value[i] = vs.code[i] == 1 ? vs.low_lim[i] + lkrn_runtime::random_number() *
                                                                (vs.high_lim[i] - vs.low_lim[i])
                                          : vs.best_conf[i];
    }
    // x is copied after the start is complete, and cost, best and the best configuration all begin
    // from this same point.
    Par_Array<float> x = vs.value;
    float cost = 0.0f;
    Model_Funct(vs.value, cost);
    float best = cost;
    vs.best_cost = cost;
    vs.best_conf = x;

    detail::write_title(Ipr, " ---- Simulated Annealing to minimize General Cost Functions ----",
                        name);
    detail::both(Ipr, write_fmt("(a,g16.6)", {" => Initial configuration cost: ", cost}));
    detail::both(Ipr, " => Initial configuration state vector: ");
    for (size_t i = 0; i < np; ++i)
        detail::both(
            Ipr, write_fmt("(i6,a,f16.5)", {static_cast<int>(i) + 1, vs.par_name[i], vs.value[i]}));

    // The loop multiplies by the annealing factor first, so one factor is divided out here: with
    // T_ini 10 and factor 0.9, temp is 11.11 now and 10 at the first temperature, then 9.
    float temp = c.T_ini / c.anneal;
    long evaluations = 0;
    // N counts the cycles that enter the averages and M the moves in them, one per parameter and
    // cycle. With 4 parameters and N = 50, M is 200 and 30 accepted moves give 15 percent.
    // Parameters with code 0 are counted in M although they are never moved.
    const int N = c.nm_cycl - c.num_therm;
    const float M = static_cast<float>(npar) * static_cast<float>(N);
    Par_Array<int> accepted{};
    Par_Array<float> mean{}, sigma{};
    // Captures by reference, so each call writes the best configuration and cost of that moment,
    // and does nothing when no Kst name was given.
    const auto write_kst = [&] {
        if (Kst)
            lkrn_structure_factors::Write_KST(*Kst, vs.best_conf, best);
    };
    for (int nt = 1; nt <= c.num_temps; ++nt) {
        temp *= c.anneal;
        // The sums start anew at each temperature, while x, cost and the best point carry over.
        Par_Array<float> sum{}, sum2{};
        int nacc = 0;
        float sum_cost = 0, sum_abs = 0, sum_d = 0, sum_d2 = 0;
        float last_d = 0;
        for (int m = 1; m <= c.nm_cycl; ++m) {
            for (size_t i = 0; i < np; ++i) {
                if (vs.code[i] == 0)
                    continue;
                const float t = detail::trial_value(x[i], vs.step[i], vs.low_lim[i], vs.high_lim[i],
                                                    vs.bound_cond[i]);
                vs.value[i] = t;
                float fp = 0.0f;
                Model_Funct(vs.value, fp);
                ++evaluations;
                const float d = fp - cost;
                last_d = d;
                const bool accept = detail::metropolis(d, temp);
                if (!accept) {
                    // Only component i was changed, so restoring it makes vs.value equal to x
                    // again before the next parameter is tried.
                    vs.value[i] = x[i];
                    continue;
                }
                x[i] = vs.value[i];
                cost = fp;
                // Looking for a new best among accepted moves misses none: best is not above cost,
                // so a trial below best also lowers the cost and is accepted. Thermalisation
                // cycles count here as well, though not in the averages below.
                if (fp < best) {
                    best = fp;
                    vs.best_cost = fp;
                    vs.best_conf = x;
                    write_kst();
                }
                if (m > c.num_therm) {
                    ++nacc;
                    ++accepted[i];
                    sum_cost += fp;
                    sum_abs += std::abs(d);
                    sum_d += d;
                    sum_d2 += d * d;
                }
            }
            // The point is added once per cycle whether or not it moved, so a configuration that
            // stays put weighs more in the mean.
            if (m > c.num_therm)
                for (size_t i = 0; i < np; ++i) {
                    sum[i] += x[i];
                    sum2[i] += x[i] * x[i];
                }
        }
        // With no accepted move in the measured cycles, the current cost and the last trial's
        // change stand in for the averages. Setting nacc to 1 avoids dividing by zero and makes
        // the acceptance 100 / M instead of 0.
        if (nacc == 0) {
            nacc = 1;
            sum_cost = cost;
            sum_abs = std::abs(last_d);
            sum_d = last_d;
            sum_d2 = last_d * last_d;
        }
        const float fn = static_cast<float>(nacc);
        const float mean_cost = sum_cost / fn;
        const float mean_abs = sum_abs / fn;
        // The variance of the accepted cost changes divided by the temperature squared.
        const float cp = (sum_d2 / fn - (sum_d / fn) * (sum_d / fn)) / (temp * temp);
        const float percent = 100.0f * fn / M;
        float mean_step = 0.0f;
        for (size_t i = 0; i < np; ++i) {
            mean[i] = sum[i] / static_cast<float>(N);
            // Rounding can make this difference slightly negative when a parameter hardly moves;
            // the absolute value keeps sqrt from returning NaN.
            sigma[i] = std::sqrt(std::abs(sum2[i] / static_cast<float>(N) - mean[i] * mean[i]));
            mean_step += vs.step[i];
        }
        mean_step /= static_cast<float>(npar);
        const std::string line =
            write_fmt("(a,i4,a,f8.3,a,f8.3,a,f10.5,a,g14.7)",
                      {" => NT:", nt, " Temp:", temp, " (%Acc):", percent, "  <Step>:", mean_step,
                       "  <" + name + ">:", mean_cost});
        detail::console(line);
        lkrn_runtime::write_record(Ipr, "");
        detail::listing(Ipr, line);
        detail::listing(Ipr,
                        write_fmt("(a,g14.7,a,g14.7,a,i10)",
                                  {"    Cost-val:", mean_abs, "     Cp:", cp,
                                   "     Num-Cost-Evaluations: ", static_cast<int>(evaluations)}));
        detail::listing(Ipr, " => Average value of parameters, sigmas and steps:");
        for (size_t i = 0; i < np; ++i)
            detail::listing(Ipr,
                            write_fmt("(i6,a,3f16.5)", {static_cast<int>(i) + 1, vs.par_name[i],
                                                        mean[i], sigma[i], vs.step[i]}));
        if (log.on) {
            // Five real figures follow nt, so the 31 real fields of the format leave room for 26
            // parameter means on the line.
            lkrn_runtime::OutList items{nt, temp, mean_cost, percent, mean_step, cp};
            for (size_t i = 0; i < std::min<size_t>(np, Max_Log_Params); ++i)
                items.add(mean[i]);
            log.write(lkrn_runtime::Status::Old, {write_fmt("(i4,31f10.4)", items)});
        }
        // A mean cost below the threshold ends the annealing: the best configuration, not the
        // current one, is refined within the limits.
        if (c.threshold > mean_cost) {
            detail::both(
                Ipr,
                write_fmt("(a,f8.2,a,f8.2)",
                          {" => Local Optimization of the best configuration because <Cost> = ",
                           mean_cost, " is less than threshold ", c.threshold}));
            Local_Optimize(Model_Funct, npar, vs.best_conf, best, vs.low_lim, vs.high_lim,
                           vs.bound_cond);
            detail::both(
                Ipr, write_fmt("(a,f8.2)",
                               {" => Final configuration locally optimized. Final cost: ", best}));
            // The current point and both copies of the best cost are brought in line with the
            // refined configuration before it is saved.
            vs.value = vs.best_conf;
            cost = best;
            vs.best_cost = best;
            write_kst();
            break;
        }
        // Too few accepted moves end the run; c.accept is a percentage, like percent.
        if (percent - c.accept <= 0.0f)
            break;
        if (c.nalgor == 0 || c.nalgor == 1) {
            bool moving = false;
            // The run goes on while at least one step is larger than c.accept percent of its
            // parameter's mean. With accept 5 and mean 2, a step must exceed 0.1.
            for (size_t i = 0; i < np && !moving; ++i)
                moving = vs.step[i] > std::abs(mean[i] * c.accept * 0.01f);
            if (!moving)
                break;
            // Steps are steered towards an acceptance between 0.4 and 0.6, where they stay as they
            // are. A ratio of 0.8 doubles the step and 1 triples it; 0.2 halves it and 0 divides
            // it by three.
            for (size_t i = 0; i < np; ++i) {
                const float q = static_cast<float>(accepted[i]) / static_cast<float>(N);
                if (q > 0.6f)
                    vs.step[i] *= 1.0f + 2.0f * (q - 0.6f) / 0.4f;
                else if (q < 0.4f)
                    vs.step[i] /= 1.0f + 2.0f * (0.4f - q) / 0.4f;
                // A step no wider than the range also ensures that the single shift in trial_value
                // brings a periodic parameter back inside.
                vs.step[i] = std::min(vs.step[i], vs.high_lim[i] - vs.low_lim[i]);
            }
        }
        // The step update above needs the counts of this temperature, so they are cleared only
        // after it.
        accepted.fill(0);
    }
    // The cost printed is evaluated afresh from the stored best configuration; the sigmas are
    // those of the last temperature run.
    float final_cost = 0.0f;
    Model_Funct(vs.best_conf, final_cost);
    detail::write_best(
        Ipr,
        write_fmt("(a,f16.4,a)", {" -> Best Solution Cost (before eventual local optimization)=",
                                  final_cost, " :: "}),
        npar, vs.par_name, vs.best_conf, sigma);
}

} // namespace lkrn_simulated_annealing
