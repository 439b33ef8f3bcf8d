// Reader of the text fixtures under tests/data: one row of fields a line, split at
// one separator character; blank lines and lines starting with '#' are skipped.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_paths.h"

namespace test_support {

inline std::vector<std::vector<std::string>> read_text_table(const std::string &path_in_data,
                                                             char sep) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/" + path_in_data);
    EXPECT_TRUE(in) << path_in_data;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string f;
        while (std::getline(s, f, sep))
            fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

} // namespace test_support
