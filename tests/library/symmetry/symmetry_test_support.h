// Fixture readers shared by the symmetry tests.
#pragma once

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace symmetry_test {

// Reads with getline, so an empty string gives no fields and a trailing separator adds none: "a|"
// gives one field, while "a||b" keeps the empty middle one and gives three.
inline std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> v;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, sep))
        v.push_back(item);
    return v;
}

// One row of tests/data/symmetry/spacegroup_settings.txt (gemmi's view of a setting).
struct Reference {
    int row = 0, number = 0, order = 0;
    bool centric = false, inversion_at_origin = false;
    std::string hm, hall, laue, pg;
    std::set<std::string> centring;
    std::vector<std::string> ops; // sorted
};

// A file that can't be opened yields an empty list, because the first getline already fails; a
// test has to check the size to notice. A row with too few fields or a number that doesn't parse
// throws from at() or stoi.
inline std::vector<Reference> load_settings() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/symmetry/spacegroup_settings.txt");
    std::vector<Reference> refs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto f = split(line, '|');
        Reference r;
        r.row = std::stoi(f.at(0));
        r.number = std::stoi(f.at(1));
        r.hm = f.at(2);
        r.hall = f.at(3);
        r.order = std::stoi(f.at(4));
        r.centric = f.at(5) == "1";
        r.inversion_at_origin = f.at(6) == "1";
        r.laue = f.at(7);
        r.pg = f.at(8);
        for (auto &c : split(f.at(9), ';'))
            r.centring.insert(c);
        r.ops = split(f.at(10), ';');
        // Ordered as strings, so another list must be sorted the same way before the two are
        // compared with ==.
        std::sort(r.ops.begin(), r.ops.end());
        refs.push_back(r);
    }
    return refs;
}

} // namespace symmetry_test
