// Runs tabulon_main, or one of its routines, in-process with units 5 and 6 on texts: the
// answers typed and the transcript written.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tools/tabulon/tabulon.h"

namespace tabulon_test {

// The transcript of a run fed with input; units 5 and 6 stay texts afterwards, each run
// opens them afresh.
inline std::string
run_with_input(const std::string &input,
               const std::function<void()> &routine = lkrn_tabulon::tabulon_main) {
    lkrn_runtime::open_text_unit(5, input);
    lkrn_runtime::open_text_unit(6);
    routine();
    return lkrn_runtime::unit_text(6).value_or("");
}

inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

inline int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace tabulon_test

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "library/symmetry/crystallographic_symmetry.h"

namespace tabulon_test {

// The records of tests/data/tabulon/tabulon_references.txt (cctbx and gemmi), by their first
// fields: "info|P n m a" gives "8|P".
inline const std::map<std::string, std::string> &references() {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> t;
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/tabulon/tabulon_references.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            // Keys of two fields, except the equivalents (three) and the d-spacings.
            const std::size_t a = line.find('|');
            std::size_t b = line.find('|', a + 1);
            if (line.compare(0, a, "equiv") == 0)
                b = line.find('|', b + 1);
            if (line.compare(0, a, "corundum") == 0)
                b = a;
            t[line.substr(0, b)] = line.substr(b + 1);
        }
        return t;
    }();
    return table;
}

inline std::string reference(const std::string &key) {
    const auto it = references().find(key);
    return it == references().end() ? std::string("<missing " + key + ">") : it->second;
}

inline std::vector<std::string> split(const std::string &text, char sep) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, sep))
        out.push_back(item);
    return out;
}

// An operator in the fixture's form: the nine rotation entries and the translation in 24ths.
inline std::string op_key(const std::string &jones) {
    lkrn_crystallographic_symmetry::Rot3 r{};
    lkrn_crystallographic_symmetry::Vec3f t{};
    lkrn_crystallographic_symmetry::read_xsym(jones, 1, r, &t);
    std::string key;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            key += std::to_string(r(i, j)) + " ";
    for (int i = 0; i < 3; ++i) {
        int n = static_cast<int>(std::lround(t[i] * 24.0f)) % 24;
        key += std::to_string(n < 0 ? n + 24 : n) + (i < 2 ? " " : "");
    }
    return key;
}

inline std::set<std::string> reference_ops(const std::string &name) {
    const auto v = split(reference("ops|" + name), ';');
    return {v.begin(), v.end()};
}

} // namespace tabulon_test
