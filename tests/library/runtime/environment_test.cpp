// Environment variables: set, unset and blank values.
#include "library/runtime/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace rt = lkrn_runtime;

TEST(Environment, ValueUnsetAndBlank) {
    ::setenv("LKRN_TEST_VAR", "/opt/kestrand ", 1);
    EXPECT_EQ(rt::get_environment("LKRN_TEST_VAR"), "/opt/kestrand ");
    ::setenv("LKRN_TEST_VAR", "   ", 1);
    EXPECT_EQ(rt::get_environment("LKRN_TEST_VAR"), std::nullopt);
    ::setenv("LKRN_TEST_VAR", "", 1);
    EXPECT_EQ(rt::get_environment("LKRN_TEST_VAR"), std::nullopt);
    ::unsetenv("LKRN_TEST_VAR");
    EXPECT_EQ(rt::get_environment("LKRN_TEST_VAR"), std::nullopt);
    EXPECT_EQ(rt::get_environment(""), std::nullopt);
}

TEST(Environment, SuiteAndHomeFolders) {
    const char *old = std::getenv("KESTRAND");
    const std::string saved = old ? old : "";
    ::setenv("KESTRAND", "/srv/kss", 1);
    EXPECT_EQ(rt::suite_folder(), "/srv/kss");
    ::unsetenv("KESTRAND");
    EXPECT_EQ(rt::suite_folder(), std::nullopt);
    if (old)
        ::setenv("KESTRAND", saved.c_str(), 1);
    const char *home = std::getenv("HOME");
    const std::string saved_home = home ? home : "";
    ::setenv("HOME", "/home/user", 1);
    EXPECT_EQ(rt::home_folder(), "/home/user");
    if (home)
        ::setenv("HOME", saved_home.c_str(), 1);
}
