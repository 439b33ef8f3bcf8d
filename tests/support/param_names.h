// Names for the tests of a parameterised suite, from a text parameter or the parameter's
// field `name`. Without them gtest numbers the tests and ctest names each by the bytes of its
// parameter, addresses included, which change from one build to the next. A test name holds
// letters, digits and '_' only: any other character becomes '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace lkrn_test_support {

inline std::string test_name_of(std::string text) {
    for (char &c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

struct Param_Name {
    std::string operator()(const testing::TestParamInfo<const char *> &info) const {
        return test_name_of(info.param);
    }
    template <class T> std::string operator()(const testing::TestParamInfo<T> &info) const {
        return test_name_of(info.param.name);
    }
};

} // namespace lkrn_test_support
