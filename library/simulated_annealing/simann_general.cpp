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

void both(int ipr, std::string_view line) {
    detail::console(line);
    detail::listing(ipr, line);
}

} // namespace

void Simanneal_Gen(const SimAnn_Cost_Function &Model_Funct, SimAnn_Conditions_Type &c,
                   SimAnn_State_Vector &vs, int Ipr, std::optional<std::string_view> fileSav,
                   std::optional<std::string_view> Kst) {
    Check_SimAnn_Conditions(c, vs);
    if (ERR_SimAnn) {
        detail::console(ERR_SimAnn_Mess);
        return;
    }
    const int seed[1] = {c.seed};
    Set_SimAnn_Seed(seed);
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
    if (c.nalgor == 0)
        for (size_t i = 0; i < np; ++i)
            vs.step[i] = vs.high_lim[i] - vs.low_lim[i];
    if (c.initconfig == 1) {
        std::copy_n(vs.best_conf.begin(), np, vs.value.begin());
    } else {
        for (size_t i = 0; i < np; ++i)
            vs.value[i] = vs.code[i] == 1 ? vs.low_lim[i] + lkrn_runtime::random_number() *
                                                                (vs.high_lim[i] - vs.low_lim[i])
                                          : vs.best_conf[i];
    }
    Par_Array<float> x = vs.value;
    float cost = 0.0f;
    Model_Funct(vs.value, cost);
    float best = cost;
    vs.best_cost = cost;
    vs.best_conf = x;

    const std::string title = " ---- Simulated Annealing to minimize General Cost Functions ----";
    lkrn_runtime::write_record(Ipr, "");
    lkrn_runtime::write_record(Ipr, lkrn_text::fit(title, 256));
    detail::listing(Ipr, "     Cost-function name:  " + name);
    lkrn_runtime::write_record(Ipr, "");
    detail::console("");
    detail::console(title);
    detail::console("");
    both(Ipr, write_fmt("(a,g16.6)", {" => Initial configuration cost: ", cost}));
    both(Ipr, " => Initial configuration state vector: ");
    for (size_t i = 0; i < np; ++i)
        both(Ipr,
             write_fmt("(i6,a,f16.5)", {static_cast<int>(i) + 1, vs.par_name[i], vs.value[i]}));

    float temp = c.T_ini / c.anneal;
    long evaluations = 0;
    const int N = c.nm_cycl - c.num_therm;
    const float M = static_cast<float>(npar) * static_cast<float>(N);
    Par_Array<int> accepted{};
    Par_Array<float> mean{}, sigma{};
    const auto write_kst = [&] {
        if (Kst)
            lkrn_structure_factors::Write_KST(*Kst, vs.best_conf, best);
    };
    for (int nt = 1; nt <= c.num_temps; ++nt) {
        temp *= c.anneal;
        Par_Array<float> sum{}, sum2{};
        int nacc = 0;
        float sum_cost = 0, sum_abs = 0, sum_d = 0, sum_d2 = 0;
        float last_d = 0;
        for (int m = 1; m <= c.nm_cycl; ++m) {
            for (size_t i = 0; i < np; ++i) {
                if (vs.code[i] == 0)
                    continue;
                float t = x[i] + (2.0f * lkrn_runtime::random_number() - 1.0f) * vs.step[i];
                const float w = vs.high_lim[i] - vs.low_lim[i];
                if (vs.bound_cond[i] == 0) {
                    if (t < vs.low_lim[i] || t > vs.high_lim[i])
                        t = vs.low_lim[i] + lkrn_runtime::random_number() * w;
                } else {
                    if (t < vs.low_lim[i])
                        t += w;
                    if (t > vs.high_lim[i])
                        t -= w;
                }
                vs.value[i] = t;
                float fp = 0.0f;
                Model_Funct(vs.value, fp);
                ++evaluations;
                const float d = fp - cost;
                last_d = d;
                bool accept = d <= 0.0f;
                if (!accept) {
                    const float a = d / temp;
                    const float p = a > 88.7228f ? 0.0f : std::exp(-a);
                    // Drawn also when p is 0, so that the sequence does not depend on it.
                    accept = lkrn_runtime::random_number() < p;
                }
                if (!accept) {
                    vs.value[i] = x[i];
                    continue;
                }
                x[i] = vs.value[i];
                cost = fp;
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
            if (m > c.num_therm)
                for (size_t i = 0; i < np; ++i) {
                    sum[i] += x[i];
                    sum2[i] += x[i] * x[i];
                }
        }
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
        const float cp = (sum_d2 / fn - (sum_d / fn) * (sum_d / fn)) / (temp * temp);
        const float percent = 100.0f * fn / M;
        float mean_step = 0.0f;
        for (size_t i = 0; i < np; ++i) {
            mean[i] = sum[i] / static_cast<float>(N);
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
            lkrn_runtime::OutList items{nt, temp, mean_cost, percent, mean_step, cp};
            for (size_t i = 0; i < std::min<size_t>(np, Max_Log_Params); ++i)
                items.add(mean[i]);
            log.write(lkrn_runtime::Status::Old, {write_fmt("(i4,31f10.4)", items)});
        }
        if (c.threshold > mean_cost) {
            both(Ipr,
                 write_fmt("(a,f8.2,a,f8.2)",
                           {" => Local Optimization of the best configuration because <Cost> = ",
                            mean_cost, " is less than threshold ", c.threshold}));
            Local_Optimize(Model_Funct, npar, vs.best_conf, best, vs.low_lim, vs.high_lim,
                           vs.bound_cond);
            both(Ipr, write_fmt("(a,f8.2)",
                                {" => Final configuration locally optimized. Final cost: ", best}));
            vs.value = vs.best_conf;
            cost = best;
            vs.best_cost = best;
            write_kst();
            break;
        }
        if (percent - c.accept <= 0.0f)
            break;
        if (c.nalgor == 0 || c.nalgor == 1) {
            bool moving = false;
            for (size_t i = 0; i < np && !moving; ++i)
                moving = vs.step[i] > std::abs(mean[i] * c.accept * 0.01f);
            if (!moving)
                break;
            for (size_t i = 0; i < np; ++i) {
                const float q = static_cast<float>(accepted[i]) / static_cast<float>(N);
                if (q > 0.6f)
                    vs.step[i] *= 1.0f + 2.0f * (q - 0.6f) / 0.4f;
                else if (q < 0.4f)
                    vs.step[i] /= 1.0f + 2.0f * (0.4f - q) / 0.4f;
                vs.step[i] = std::min(vs.step[i], vs.high_lim[i] - vs.low_lim[i]);
            }
        }
        accepted.fill(0);
    }
    float final_cost = 0.0f;
    Model_Funct(vs.best_conf, final_cost);
    const std::string best_text = " => Best configuration found by Simulated Annealing (Sigma of "
                                  "the last Montecarlo Cycles):";
    detail::console("");
    detail::console(best_text);
    lkrn_runtime::write_record(Ipr, "");
    detail::listing(Ipr, "     " + best_text);
    lkrn_runtime::write_record(Ipr, "");
    const std::string cost_line = write_fmt(
        "(a,f16.4,a)",
        {" -> Best Solution Cost (before eventual local optimization)=", final_cost, " :: "});
    detail::console(cost_line);
    lkrn_runtime::write_record(Ipr, "");
    detail::listing(Ipr, cost_line);
    detail::console(" -> Configuration parameters :");
    detail::listing(Ipr, " -> Configuration parameters :");
    lkrn_runtime::write_record(Ipr, "");
    for (size_t i = 0; i < np; ++i)
        both(Ipr, write_fmt("(i6,2x,a,2f16.5)",
                            {static_cast<int>(i) + 1, vs.par_name[i], vs.best_conf[i], sigma[i]}));
}

} // namespace lkrn_simulated_annealing
