/*
 * Fills, checks and prints the state vectors that the annealing runs work on, in a single and a
 * multi-configuration form. The two setters share set_common and the two checks share check,
 * templates that touch only the members both forms have; steps and values differ in shape and are
 * filled by the setters themselves. A vector is set first, then checked, which replaces unusable
 * settings by defaults and freezes parameters without a range. Failures are reported through
 * detail::set_error rather than a return value.
 */
#include "library/simulated_annealing/simulated_annealing.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/simulated_annealing/simulated_annealing_detail.h"

namespace lkrn_simulated_annealing {

using lkrn_runtime::write_fmt;
using lkrn_runtime::write_record;
using lkrn_runtime::write_unit;
using std::size_t;

namespace {

// Tested before a setter writes anything, because the arrays hold Max_SimAnn_Params entries. A
// negative count passes here and is raised to 0 by the setters.
bool too_many(int npar) {
    if (npar <= Max_SimAnn_Params)
        return false;
    detail::set_error(" => Too many parameters! Simulated Anneling module limited to " +
                      write_fmt("(i4)", {Max_SimAnn_Params}) + " parameters");
    return true;
}

// The given name cut or padded to 15 characters, then right-justified.
std::string right_name(std::string_view s) {
    // Trailing blanks must go before the right-justification, or a padded name would already fill
    // the width and stay at the left.
    return lkrn_text::fit_right(lkrn_text::trim_right(lkrn_text::fit(s, Par_Name_Length)),
                                Par_Name_Length);
}

// Expects npar between 0 and Max_SimAnn_Params and a freshly reset vs: where bounds is too short,
// the limits keep their reset values. Steps are left to the callers.
template <class V>
void set_common(int npar, std::span<const int> bound_cond,
                std::span<const std::array<float, 3>> bounds, std::span<const std::string> names,
                std::optional<std::span<const int>> code, V &vs) {
    // Parameters are free unless the caller's code list says otherwise, and a list shorter than
    // npar leaves the remaining ones at 1.
    vs.code.fill(1);
    vs.par_name.fill(std::string(Par_Name_Length, ' '));
    vs.npar = npar;
    for (int i = 0; i < npar; ++i) {
        const auto k = static_cast<size_t>(i);
        // A missing condition becomes 0, which Apply_Parameter_Limits treats as clamping.
        vs.bound_cond[k] = k < bound_cond.size() ? bound_cond[k] : 0;
        if (k < bounds.size()) {
            vs.low_lim[k] = bounds[k][0];
            vs.high_lim[k] = bounds[k][1];
        }
        // A missing name becomes 15 blanks, which check later replaces by a numbered one.
        vs.par_name[k] = right_name(k < names.size() ? std::string_view(names[k]) : "");
        if (code && k < code->size())
            vs.code[k] = (*code)[k];
    }
}

// Steps 3 and 4 of the pre-run check, common to both vectors.
template <class V> bool check(SimAnn_Conditions_Type &c, V &vs) {
    // The tests that can refuse a run come before the corrections, so a refused c and vs are left
    // as they were.
    if (vs.npar == 0) {
        detail::set_error(
            " Zero parameters for the vector state: PROVIDE a number > 0 for variable: NPAR");
        return false;
    }
    if (c.nm_cycl < 2) {
        detail::set_error(" Too small value for the number of MCcycles/Temp : PROVIDE a number > "
                          "1 for variable: NM_CYCL");
        return false;
    }
    // Every statistic of a temperature divides by nm_cycl - num_therm.
    if (c.num_therm >= c.nm_cycl) {
        detail::set_error(" Too large value for the number of thermalization cycles : PROVIDE a "
                          "number < NM_CYCL for variable: NUM_THERM");
        return false;
    }
    // Raising a negative num_therm to 0 cannot break the test above, since nm_cycl is at least 2
    // by now.
    c.num_temps = std::max(c.num_temps, 1);
    c.num_therm = std::max(c.num_therm, 0);
    c.initconfig = std::max(c.initconfig, 0);
    c.nalgor = std::max(c.nalgor, 0);
    // Cleared once the refusing tests have passed, so an error left by an earlier call does not
    // stop this run.
    ERR_SimAnn = false;
    // multi_run divides T_ini by anneal, so a zero must not get through; the same test catches
    // negative factors and ones too small to be useful.
    if (c.anneal <= 0.001f)
        c.anneal = 0.9f;
    if (c.T_ini <= 0.0f)
        c.T_ini = 5.0f;
    if (c.accept <= 0.0f)
        c.accept = 0.01f;
    if (lkrn_text::len_trim(c.Cost_function_name) == 0)
        c.Cost_function_name = "Unnamed Cost_function";
    const int n = std::min(vs.npar, Max_SimAnn_Params);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        // A blank name gets its position counted from 1, so the first parameter becomes Par_1.
        if (lkrn_text::len_trim(vs.par_name[k]) == 0)
            vs.par_name[k] = detail::name15("Par_" + lkrn_runtime::int_text(i + 1));
        // Limits that coincide leave nothing to vary. Code 0 makes the annealing cycles skip the
        // parameter, whatever code the caller gave.
        if (std::abs(vs.low_lim[k] - vs.high_lim[k]) < 1.0e-12f)
            vs.code[k] = 0;
    }
    return true;
}

} // namespace

void Set_State_Vector(int npar, std::span<const int> bound_cond,
                      std::span<const std::array<float, 3>> bounds,
                      std::span<const std::string> names, std::span<const float> values,
                      SimAnn_State_Vector &vs, std::optional<std::span<const int>> code) {
    if (too_many(npar))
        return;
    // The reset comes after the size test, so a refused call leaves the caller's vector untouched.
    // It must precede set_common, which does not write all members.
    vs = SimAnn_State_Vector{};
    npar = std::max(npar, 0);
    set_common(npar, bound_cond, bounds, names, code, vs);
    for (int i = 0; i < npar; ++i) {
        const auto k = static_cast<size_t>(i);
        // The third number of a bounds entry is the step; the first two, the limits, were taken by
        // set_common.
        if (k < bounds.size())
            vs.step[k] = bounds[k][2];
        vs.value[k] = vs.best_conf[k] = k < values.size() ? values[k] : 0.0f;
    }
}

void Set_Multistate_Vector(int npar, int nconf, std::span<const int> bound_cond,
                           std::span<const std::array<float, 3>> bounds,
                           std::span<const std::string> names, std::span<const float> values,
                           SimAnn_Multistate_Vector &vs, std::optional<std::span<const int>> code) {
    if (too_many(npar))
        return;
    // The record has room for 30 configurations.
    if (nconf < 1 || nconf > Max_SimAnn_Confs) {
        detail::set_error(" => Wrong number of configurations! Simulated Anneling module limited "
                          "to 1 to " +
                          write_fmt("(i4)", {Max_SimAnn_Confs}) + " configurations");
        return;
    }
    // As in the single form, the reset waits until both tests have passed.
    vs = SimAnn_Multistate_Vector{};
    npar = std::max(npar, 0);
    set_common(npar, bound_cond, bounds, names, code, vs);
    vs.nconf = nconf;
    for (int i = 0; i < npar; ++i) {
        const auto k = static_cast<size_t>(i);
        // All configurations receive the same value and step here. multi_run spreads them over the
        // ranges later, unless initconfig is 1.
        const float v = k < values.size() ? values[k] : 0.0f;
        vs.best_conf[k] = v;
        for (int j = 0; j < nconf; ++j) {
            vs.value[static_cast<size_t>(j)][k] = v;
            vs.step[static_cast<size_t>(j)][k] = k < bounds.size() ? bounds[k][2] : 0.0f;
        }
    }
}

void Write_State_Vector(int ipr, const SimAnn_State_Vector &vs, std::string_view title) {
    write_record(ipr, "");
    write_record(ipr, "     =================================================");
    write_record(ipr, "     => SIMULATED ANNEALING STATE VECTOR: " +
                          std::string(lkrn_text::trim_right(title)));
    write_record(ipr, "     =================================================");
    write_record(ipr, "");
    write_record(ipr, "   Num    Name       Value     Low_lim    High_Lim    BCond      Step    "
                      "Code   BestConf");
    // The clamp keeps the loop inside the arrays even if npar was set by hand.
    const int n = std::clamp(vs.npar, 0, Max_SimAnn_Params);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        // The group 2(i7,f12.5) takes an integer and a real in turn, so the items must stay in the
        // order condition, step, code, best value.
        write_unit(ipr, "(i6,3x,a8,3f12.5,2(i7,f12.5))",
                   {i + 1, detail::name_left(vs.par_name[k], 8), vs.value[k], vs.low_lim[k],
                    vs.high_lim[k], vs.bound_cond[k], vs.step[k], vs.code[k], vs.best_conf[k]});
    }
}

void Write_Multistate_Vector(int ipr, const SimAnn_Multistate_Vector &vs, std::string_view title,
                             bool cost) {
    write_record(ipr, "");
    write_record(ipr, "     =========================================================");
    write_record(ipr, "     => SIMULATED ANNEALING MULTI-STATE VECTOR: " +
                          std::string(lkrn_text::trim_right(title)));
    write_record(ipr, "     =========================================================");
    write_record(ipr, "");
    const int nc = std::clamp(vs.nconf, 0, Max_SimAnn_Confs);
    std::string head = "   Num           Name     Low_lim    High_Lim  BCond Code    BestConf";
    for (int j = 0; j < nc; ++j)
        head += "      Value&Step Conf#" + write_fmt("(i2)", {j + 1});
    write_record(ipr, head);
    const int n = std::clamp(vs.npar, 0, Max_SimAnn_Params);
    // The reals after the two integers are best_conf plus a value and a step per configuration:
    // three configurations give 7f12.5.
    const std::string fmt =
        "(i6,3x,a12,2f12.5,2i6," + lkrn_runtime::int_text(2 * nc + 1) + "f12.5)";
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        const std::string name = detail::name_left(vs.par_name[k], 12); // outlives the items
        lkrn_runtime::OutList items{
            i + 1,      name,           vs.low_lim[k], vs.high_lim[k], vs.bound_cond[k],
            vs.code[k], vs.best_conf[k]};
        // Value and step alternate to match the Value&Step headings built above.
        for (int j = 0; j < nc; ++j) {
            items.add(vs.value[static_cast<size_t>(j)][k]);
            items.add(vs.step[static_cast<size_t>(j)][k]);
        }
        write_unit(ipr, fmt, items);
    }
    if (!cost)
        return;
    write_record(ipr, "");
    write_record(ipr, "  ==> Cost Function values of the different configurations");
    write_record(ipr, "");
    // The costs are collected in one string and written as a single record, in configuration
    // order.
    std::string line;
    for (int j = 0; j < nc; ++j)
        lkrn_runtime::write_fmt_append(
            line, "(a,i2,a,f10.4)",
            {"      Cost#", j + 1, ":", vs.conf_cost[static_cast<size_t>(j)]});
    write_record(ipr, line);
}

// The result of check is dropped, so callers have to read ERR_SimAnn afterwards.
void Check_SimAnn_Conditions(SimAnn_Conditions_Type &c, SimAnn_State_Vector &vs) {
    check(c, vs);
}

// multi_run calls this before anything else and stops if ERR_SimAnn is set.
void Check_SimAnn_Conditions_Multi(SimAnn_Conditions_Type &c, SimAnn_Multistate_Vector &vs) {
    check(c, vs);
}

} // namespace lkrn_simulated_annealing
