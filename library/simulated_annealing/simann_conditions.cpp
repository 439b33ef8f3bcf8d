/*
 * Holds the small tools the annealing code builds on, and reads and prints the conditions of a
 * run. The output helpers send lines to the console, to a listing unit or to both, while
 * trial_value and metropolis make the random move and decide whether it is kept.
 * Read_SimAnn_Conditions resets the conditions, fills them from keyword lines and reports a
 * failure through the shared pair ERR_SimAnn and ERR_SimAnn_Mess. A caller therefore has to look
 * at that flag after reading, since nothing is returned.
 */
#include "library/simulated_annealing/simulated_annealing.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/messages.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/random_source.h"
#include "library/runtime/units.h"
#include "library/simulated_annealing/simulated_annealing_detail.h"

namespace lkrn_simulated_annealing {

using lkrn_runtime::write_record;
using lkrn_runtime::write_unit;

namespace detail {

void set_error(std::string_view text) {
    lkrn_error::set_error_pair(ERR_SimAnn, ERR_SimAnn_Mess, text);
}

std::string name15(std::string_view s) {
    return lkrn_text::fit(s, Par_Name_Length);
}

// Leading blanks go before the cut, so they do not use up any of the n characters.
std::string name_left(std::string_view s, std::size_t n) {
    return lkrn_text::fit(lkrn_text::trim_left(s), n);
}

void console(std::string_view line) {
    lkrn_console_messages::Write_Text_Line(lkrn_text::trim_right(line));
}

void listing(int unit, std::string_view line) {
    write_record(unit, lkrn_text::trim_right(line));
}

void both(int unit, std::string_view line) {
    console(line);
    listing(unit, line);
}

void write_title(int unit, std::string_view title, std::string_view name) {
    write_record(unit, "");
    // The listing gets the title at a fixed width of 256 characters through write_record, since
    // listing() would trim the padding off again.
    write_record(unit, lkrn_text::fit(title, 256));
    listing(unit, "     Cost-function name:  " + std::string(name));
    write_record(unit, "");
    console("");
    console(title);
    console("");
}

void write_best(int unit, std::string_view cost_line, int npar, const Par_Array<std::string> &names,
                const Par_Array<float> &best, const Par_Array<float> &sigma) {
    const std::string text = " => Best configuration found by Simulated Annealing (Sigma of the "
                             "last Montecarlo Cycles):";
    console("");
    console(text);
    write_record(unit, "");
    listing(unit, "     " + text);
    write_record(unit, "");
    console(cost_line);
    write_record(unit, "");
    listing(unit, cost_line);
    console(" -> Configuration parameters :");
    listing(unit, " -> Configuration parameters :");
    write_record(unit, "");
    // npar is held between 0 and Max_SimAnn_Params, so neither a negative nor an oversized count
    // can index outside the arrays.
    const auto n = static_cast<std::size_t>(std::clamp(npar, 0, Max_SimAnn_Params));
    for (std::size_t i = 0; i < n; ++i)
        both(unit, lkrn_runtime::write_fmt("(i6,2x,a,2f16.5)",
                                           {static_cast<int>(i) + 1, names[i], best[i], sigma[i]}));
}

// Moves x by a uniform random amount within step on either side, then brings the result back
// between low and high in the way bound_cond selects.
float trial_value(float x, float step, float low, float high, int bound_cond) {
    float t = x + (2.0f * lkrn_runtime::random_number() - 1.0f) * step;
    const float w = high - low;
    if (bound_cond == 0) {
        // With bound_cond 0 a value outside the limits is replaced by a fresh uniform draw over
        // the whole range, which takes a second random number. The length of the random sequence
        // thus depends on the moves made.
        if (t < low || t > high)
            t = low + lkrn_runtime::random_number() * w;
    } else {
        // Otherwise the range is periodic: with limits 0 and 1, a trial of 1.2 becomes 0.2. Only
        // one width is added or subtracted, which is enough as long as step is not larger than
        // high - low.
        if (t < low)
            t += w;
        if (t > high)
            t -= w;
    }
    return t;
}

// Accepts a cost change d at temperature t: a fall or no change at once and without a random
// number, a rise with probability exp(-d/t). For d = 1 and t = 2 that is exp(-0.5), about 0.61.
bool metropolis(float d, float t) {
    if (d <= 0.0f)
        return true;
    const float a = d / t;
    // Past the cut-off the probability is set to 0 without calling exp, but the draw below still
    // takes place, so each rise uses one random number. A d that is NaN fails both comparisons and
    // is rejected.
    const float p = a > 88.7228f ? 0.0f : std::exp(-a);
    return lkrn_runtime::random_number() < p;
}

} // namespace detail

namespace {

// Columns from..80 (1-based) of the working line.
std::string_view columns(std::string_view w, std::size_t from) {
    // substr throws when it starts beyond the end, so a line shorter than the wanted column gives
    // an empty view instead.
    return from - 1 < w.size() ? w.substr(from - 1) : std::string_view();
}

} // namespace

void Read_SimAnn_Conditions(const File_List_Type &file, SimAnn_Conditions_Type &c) {
    // Everything starts from the defaults, so a keyword that is absent leaves its default and no
    // value of an earlier read survives.
    c = SimAnn_Conditions_Type{};
    // The line count is bounded by the lines actually stored, in case nlines is larger or
    // negative.
    const int n = std::clamp(file.nlines, 0, static_cast<int>(file.line.size()));
    int start = -1;
    // The first line beginning with SIM_ANN opens the block. This test is made on the stored text,
    // so it depends on case, unlike the keywords after it.
    for (int i = 0; i < n && start < 0; ++i)
        if (std::string_view(file.line[static_cast<std::size_t>(i)]).substr(0, 7) == "SIM_ANN")
            start = i;
    if (start < 0) {
        detail::set_error(" => No Simulated Annealing conditions in input file ");
        return;
    }
    bool temp_read = false, algor_read = false;
    // No closing keyword is looked for: the scan goes on to the last line, skips lines it does not
    // know, and lets a repeated keyword replace the earlier values.
    for (int i = start + 1; i < n; ++i) {
        const std::string &stored = file.line[static_cast<std::size_t>(i)];
        // Keywords and numbers are read from an upper-case copy of the first 80 columns; the
        // stored line is kept for the name, whose case matters.
        const std::string work = lkrn_text::upper(std::string_view(stored).substr(0, 80));
        const std::string_view key = std::string_view(work).substr(0, 7);
        bool failed = false;
        if (key == "COSTNAM") {
            const std::size_t bang = work.find('!');
            std::string_view name;
            // The name ends before a '!' comment. As the keyword fills positions 0 to 6, a '!' at
            // position 7 leaves an empty name.
            if (bang != std::string::npos)
                name = bang > 7 ? std::string_view(stored).substr(7, bang - 7) : std::string_view();
            else if (stored.size() > 7)
                name = lkrn_text::trim_right(std::string_view(stored).substr(7));
            c.Cost_function_name = std::string(lkrn_text::trim_right(
                std::string_view(lkrn_text::adjust_left(name)).substr(0, Cost_Name_Length)));
        } else if (key == "THRESHO") {
            // An unreadable threshold falls back to 25 and an unreadable seed to 0; neither ends
            // the scan. TEMPARM and ALGOR_T have no such fallback and stop it.
            if (lkrn_runtime::read_list(columns(work, 10), {c.threshold}) != 0)
                c.threshold = 25.0f;
        } else if (key == "TEMPARM") {
            failed =
                lkrn_runtime::read_list(columns(work, 8), {c.T_ini, c.anneal, c.num_temps}) != 0;
            temp_read = temp_read || !failed;
        } else if (key == "ALGOR_T") {
            failed = lkrn_runtime::read_list(columns(work, 8), {c.nalgor, c.num_conf, c.nm_cycl,
                                                                c.num_therm, c.accept}) != 0;
            algor_read = algor_read || !failed;
        } else if (key == "SEEDVAL") {
            if (lkrn_runtime::read_list(columns(work, 8), {c.seed}) != 0)
                c.seed = 0;
        } else if (key == "INITCON") {
            // Only the first three letters count, in either case. Anything other than RAN, an
            // empty word included, selects the given configuration.
            const std::string word = lkrn_text::adjust_left(columns(work, 8));
            if (word.substr(0, 3) != "RAN")
                c.initconfig = 1;
        }
        if (failed)
            break;
    }
    // Both lines are required, and one message is set at most: a missing or unreadable temperature
    // line is reported ahead of the algorithm line.
    if (!temp_read)
        detail::set_error(
            " => Unable to set Simulated Annealing conditions (Error in line: TemParM "
            "T_ini anneal num_temps num_therm)");
    else if (!algor_read)
        detail::set_error(
            " => Unable to set Simulated Annealing conditions (Error in line: Algor_T "
            " nalgor  num_conf  nm_cycl   num_therm)");
}

void Write_SimAnn_Conditions(int ipr, const SimAnn_Conditions_Type &c) {
    write_record(ipr, "");
    write_record(ipr, "     ====================================");
    write_record(ipr, "     =  SIMULATED ANNEALING CONDITIONS  =");
    write_record(ipr, "     ====================================");
    write_record(ipr, "");
    write_record(ipr, " =>               Cost Function name: " +
                          std::string(lkrn_text::trim_right(c.Cost_function_name)));
    write_unit(ipr, "(a,f8.3)", {" =>              Initial Temperature: ", c.T_ini});
    write_unit(ipr, "(a,f8.3)", {" =>                 Annealing Factor: ", c.anneal});
    write_unit(ipr, "(a,i4)", {" =>   Maximum number of Temperatures: ", c.num_temps});
    // Values 0 and 1 both mean variable steps; Simanneal_Gen differs between them only in the
    // steps it starts with.
    if (c.nalgor == 0 || c.nalgor == 1)
        write_record(ipr, " => Corana's variable step algorithm  ");
    else
        write_record(ipr, " => Const. step conventional algorithm ");
    write_unit(ipr, "(a,i4)", {" =>  Number of Montecarlo cycles/Temp: ", c.nm_cycl});
    write_unit(ipr, "(a,i4)", {" =>   Number of thermalization cycles: ", c.num_therm});
    // The threshold is printed only for several configurations, the number of cycles and
    // temperatures in both cases.
    if (c.num_conf > 1) {
        write_unit(ipr, "(a,i8)", {" => Number of paralell configurations: ", c.num_conf});
        write_unit(ipr, "(a,f8.3)", {" =>   Cost threshold for good configs: ", c.threshold});
    } else {
        write_record(ipr, " => Conventional SAnn single configuration ");
    }
    if (c.seed == 0)
        write_record(ipr, " => Random Seed selected from system clock ");
    else
        write_unit(ipr, "(a,i8)", {" =>     Initial Seed selected by user: ", c.seed});
    if (c.initconfig == 0)
        write_record(ipr, " =>    Initial random configuration ");
    else
        write_record(ipr, " =>    Initial configuration as given  ");
}

} // namespace lkrn_simulated_annealing
