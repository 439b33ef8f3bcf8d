// The ordered solutions file, cut from the listing by its marks, and the stop at 100
// solutions.
#include "tools/trinac06/trinac06.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

struct Listing_Copy {
    std::vector<std::pair<long, std::string>> records; // offset of each record, its text
    bool read_failed = false;
    bool write_failed = false;

    void copy(long from, long to) {
        for (const auto &[offset, text] : records)
            if (offset >= from && offset < to && !write_failed)
                write_failed = rt::write_record(ordered_unit, text) != 0;
    }
    void line(std::string_view text) {
        if (!write_failed)
            write_failed = rt::write_record(ordered_unit, text) != 0;
    }
};

// The number of cell parameters of a system code; 0 for no system.
int parameters_of(int system) {
    static constexpr int np[7] = {0, 1, 2, 2, 3, 4, 6};
    return system >= 1 && system <= 6 ? np[system] : 0;
}

// What a cell costs to explain its lines: the distinct lines its lattice gives, each cell
// parameter counting a fifth more. A supercell gives more lines for the same ones (the
// orthorhombic 2a cos(beta) cell of a monoclinic one, half as many again), a sub-cell of
// lower symmetry about as many as the cell it comes from (the tetragonal a/sqrt2 x a/2
// cell of garnet) with more parameters, a chance cell of a small volume many more.
double complexity(const Solution_Store &st, int s) {
    return st.solution_possible_lines[s] * std::pow(1.2, parameters_of(st.solution_system[s]));
}

// Solution s ranks before solution r whatever their M(N) when it indexes every line that r
// indexes and costs less to explain them.
bool outranks(const Solution_Store &st, int s, int r) {
    const auto &ls = st.solution_lines[s], &lr = st.solution_lines[r];
    return (ls & lr) == lr && complexity(st, s) < complexity(st, r);
}

// Reorders solutions sorted by M(N) so that each follows every solution that outranks it and
// the order by M(N) stays otherwise. The relation has no cycle (it is an order of the
// complexity among cells of nested lines), so some solution is always free to come next.
void rank_over_nested_lines(const Solution_Store &st, std::vector<int> &order) {
    std::vector<int> left = order;
    order.clear();
    while (!left.empty()) {
        auto next = std::find_if(left.begin(), left.end(), [&](int r) {
            return std::none_of(left.begin(), left.end(),
                                [&](int s) { return s != r && outranks(st, s, r); });
        });
        if (next == left.end())
            next = left.begin();
        order.push_back(*next);
        left.erase(next);
    }
}

} // namespace

void Write_Ordered_Solutions(Trinac_Run &run) {
    const std::string name(lkrn_text::trim_right(run.in.input_file_name));
    const std::size_t dot = rt::last_extension_point(name);
    const std::string listing = (dot == std::string::npos ? name : name.substr(0, dot)) + ".ind";
    std::string ordered;
    if (dot == std::string::npos)
        ordered = name + ".ord";
    else
        ordered =
            name.substr(0, dot + 1) + "ord" + (dot + 4 < name.size() ? name.substr(dot + 4) : "");

    run.listing_written = rt::close_unit(listing_unit) == 0;
    Listing_Copy lc;
    if (rt::open_unit(listing_unit, listing, {rt::Status::Old, rt::Action::Read}) != 0) {
        lc.read_failed = true;
    } else {
        long offset = 0;
        std::string rec;
        int st = 0;
        while ((st = rt::read_record(listing_unit, rec)) == 0) {
            const long len = static_cast<long>(rec.size()) + 1;
            lc.records.emplace_back(offset, std::move(rec));
            offset += len;
        }
        lc.read_failed = st != rt::IOSTAT_END;
    }
    if (const int open =
            rt::open_unit(ordered_unit, ordered, {rt::Status::Replace, rt::Action::Write});
        open != 0) {
        Write_Console_Line(run, "");
        Write_Console_Line(run, " Error in writing at end of task !");
        // The run's end names the file and fails, as for one that lost a record.
        rt::note_write_failure(ordered, open);
        return;
    }
    if (lc.read_failed) {
        Write_Console_Line(run, "");
        Write_Console_Line(run, " Error in reading at end of task !");
        rt::close_unit(ordered_unit);
        return;
    }
    const Solution_Store &st = run.store;
    const int n = st.solution_count;
    std::vector<int> index(n);
    for (int i = 0; i < n; ++i)
        index[i] = i;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (st.solution_merit[index[j]] > st.solution_merit[index[i]])
                std::swap(index[i], index[j]);
    rank_over_nested_lines(st, index);
    lc.copy(0, st.solution_first_line[0]);
    for (int r = 0; r < n; ++r) {
        const int s = index[r];
        lc.line(rt::write_fmt("(a,i3,a,i3)", {"        SOLUTION NUMBER ", r + 1, " /", n}));
        lc.copy(st.solution_first_line[s + 1], st.solution_last_line[s]);
        lc.line(std::string(36, ' ') + "---------");
        lc.line("");
        lc.line("");
        lc.line("");
        if (!lc.write_failed)
            lc.write_failed = rt::write_no_advance(ordered_unit, " ") != 0;
    }
    lc.copy(st.closing_marks[0], st.closing_marks[1]);
    if (rt::close_unit(ordered_unit) != 0 || lc.write_failed) {
        Write_Console_Line(run, "");
        Write_Console_Line(run, " Error in writing at end of task !");
    }
}

void Stop_Too_Many_Solutions(Trinac_Run &run) {
    const float t = elapsed_time(run);
    const std::string total =
        rt::write_fmt("(2x,a,f10.3,a)", {"--- T O T A L   CALCULATION TIME : ", t, " SEC"});
    listing_line(run, total);
    Write_Console_Line(run, "");
    Write_Console_Line(run, total);
    run.store.closing_marks[0] = run.listing_bytes;
    const auto warning = rt::write_records(
        "(/,/,10x,'W A R N I N G   :',/,6x,'THE NUMBER OF SOLUTIONS FOUND,WITH M(',i2,') .GT.',"
        "f5.2,', IS GREATER THAN ',i3,/,29x,'THE CALCULATION HAS BEEN STOPPED.',/,29x,"
        "'PLEASE, CHECK YOUR INPUT DATA!')",
        {run.ol.n_lines, run.in.merit_threshold, Max_Solutions});
    for (const std::string &r : warning) {
        Write_Console_Line(run, r);
        listing_line(run, r);
    }
    listing_line(run, "");
    Write_References(run);
    run.store.closing_marks[1] = run.listing_bytes;
    Write_Ordered_Solutions(run);
    throw rt::Program_Stop("too many solutions", 1);
}

} // namespace lkrn_trinac
