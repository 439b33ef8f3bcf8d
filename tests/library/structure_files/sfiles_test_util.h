// Helpers shared by the structure-file tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "library/structure_files/structure_files.h"

namespace sf_test {

inline std::vector<std::string> lines_of(std::initializer_list<const char *> l) {
    return std::vector<std::string>(l.begin(), l.end());
}

inline std::string data_path(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/structure_files/" + name;
}

// Clears the module's error pair before a case, as callers do.
inline void reset() {
    lkrn_structure_files::init_err_form();
}

} // namespace sf_test
