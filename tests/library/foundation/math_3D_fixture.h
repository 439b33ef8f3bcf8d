// Reading of the numeric fixture tables under tests/data/.
#pragma once

#include <charconv>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace math_3d_test {

// Every line of the file as its numbers (blank-separated, locale-free parse).
inline std::vector<std::vector<double>> read_table(const std::string &name) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<double> row;
        const char *p = line.data(), *end = line.data() + line.size();
        while (p < end) {
            while (p < end && *p == ' ')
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

} // namespace math_3d_test
