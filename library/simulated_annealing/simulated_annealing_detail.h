#pragma once
// Helpers of the annealing module, private to the folder.

#include "library/simulated_annealing/simulated_annealing.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/units.h"

namespace lkrn_simulated_annealing::detail {

void set_error(std::string_view text);
// The name in its 15 characters, blank-padded or cut.
std::string name15(std::string_view s);
// The name without leading blanks, cut or padded to n characters.
std::string name_left(std::string_view s, std::size_t n);
// A console line without trailing blanks.
void console(std::string_view line);
// A listing line without trailing blanks.
void listing(int unit, std::string_view line);

// A line on the console and the listing, both without trailing blanks.
void both(int unit, std::string_view line);
// The opening of a run: the title (the listing copy padded to 256 characters) and the name.
void write_title(int unit, std::string_view title, std::string_view name);
// The closing report: the best configuration with its cost line and its sigmas.
void write_best(int unit, std::string_view cost_line, int npar, const Par_Array<std::string> &names,
                const Par_Array<float> &best, const Par_Array<float> &sigma);
// A trial value of a parameter: a random move of up to step from x; outside walls a fresh
// uniform value, across periodic limits one wrap in each sense.
float trial_value(float x, float step, float low, float high, int bound_cond);
// The Metropolis test of a cost change d at temperature t; a random number is drawn for every
// rise, also when its probability is 0, so that the sequence does not depend on it.
bool metropolis(float d, float t);

// The annealing log (.anl): created at the start, reopened to append one line after every
// temperature. A log that cannot be opened or written is reported once and dropped; the run
// goes on.
struct Anneal_Log {
    std::string file;
    bool on = false;

    void fail() {
        detail::console(" => The annealing log " + file +
                        " cannot be written: the run goes on without it");
        on = false;
    }
    bool write(lkrn_runtime::Status status, std::initializer_list<std::string> lines) {
        return write(status, std::vector<std::string>(lines));
    }
    bool write(lkrn_runtime::Status status, const std::vector<std::string> &lines) {
        if (!on)
            return false;
        const int u = lkrn_runtime::free_unit();
        lkrn_runtime::Open_Options o;
        o.status = status;
        o.action = lkrn_runtime::Action::Write;
        o.position = status == lkrn_runtime::Status::Replace ? lkrn_runtime::Position::Rewind
                                                             : lkrn_runtime::Position::Append;
        if (u < 0 || lkrn_runtime::open_unit(u, file, o) != 0) {
            fail();
            return false;
        }
        int ios = 0;
        for (const std::string &l : lines)
            ios = ios != 0 ? ios : lkrn_runtime::write_record(u, l);
        ios = ios != 0 ? ios : lkrn_runtime::flush_unit(u);
        const int cs = lkrn_runtime::close_unit(u);
        if (ios != 0 || cs != 0) {
            fail();
            return false;
        }
        return true;
    }
};

} // namespace lkrn_simulated_annealing::detail
