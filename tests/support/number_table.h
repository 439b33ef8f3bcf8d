// Reader of the numeric fixtures under tests/data: one row of blank-separated numbers
// a line; blank lines and lines starting with '#' are skipped.
#pragma once

#include <charconv>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace test_support {

inline std::vector<std::vector<double>> read_number_table(const std::string &path_in_data) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/" + path_in_data);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#')
            continue;
        std::vector<double> row;
        const char *p = line.data(), *end = line.data() + line.size();
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\t'))
                ++p;
            if (p == end)
                break;
            double v = 0;
            auto r = std::from_chars(p, end, v);
            if (r.ec != std::errc())
                break;
            row.push_back(v);
            p = r.ptr;
        }
        if (!row.empty())
            rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace test_support
