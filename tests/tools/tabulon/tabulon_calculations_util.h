// Shared by the tests of the atomistics, chemistry and geometry menus: the run's state put
// back to the start, the records of tabulon_calculations_references.txt and numbers read back from
// transcript lines.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/tabulon/tabulon_test_util.h"
#include "tools/tabulon/tabulon.h"

namespace tabulon_test {

// No structure read and no cell given, as at the start of a run.
inline void fresh_run() {
    lkrn_tabulon::Current_Structure = lkrn_tabulon::Current_Structure_Type{};
    lkrn_tabulon::Current_Cell = lkrn_crystal_metrics::Cell_Type{};
    lkrn_tabulon::Current_Cell_Given = false;
}

// The records (fields split at "|") whose first field is kind, in file order.
inline std::vector<std::vector<std::string>> calculation_records(const std::string &kind) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) +
                     "/tabulon/tabulon_calculations_references.txt");
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string item;
        while (std::getline(s, item, '|'))
            f.push_back(item);
        if (!f.empty() && f[0] == kind)
            out.push_back(f);
    }
    return out;
}

// The numbers of a text of blank-separated numbers.
inline std::vector<double> numbers(const std::string &text) {
    std::vector<double> v;
    std::stringstream s(text);
    double x = 0;
    while (s >> x)
        v.push_back(x);
    return v;
}

// The lines of a transcript that hold a text, each from that text on (an answer's output
// goes on the line of its prompt).
inline std::vector<std::string> lines_with(const std::string &out, const std::string &text) {
    std::vector<std::string> found;
    for (const std::string &l : lines_of(out))
        if (const std::size_t at = l.find(text); at != std::string::npos)
            found.push_back(l.substr(at));
    return found;
}

// The numbers that follow a text on the first line holding it; empty when none does.
inline std::vector<double> numbers_after(const std::string &out, const std::string &text) {
    const std::size_t at = out.find(text);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + text.size();
    const std::size_t end = out.find('\n', from);
    std::string rest = out.substr(from, end - from);
    for (char &c : rest)
        if (std::string_view("0123456789.-+E").find(c) == std::string_view::npos)
            c = ' ';
    return numbers(rest);
}

} // namespace tabulon_test
