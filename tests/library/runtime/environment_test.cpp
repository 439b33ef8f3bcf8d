// Environment variables: set, unset and blank values.
#include "library/runtime/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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

TEST(Environment, SettingsFolderAndStopRequestFile) {
    const char *k = std::getenv("KESTRAND");
    const std::string saved_k = k ? k : "";
    const char *h = std::getenv("HOME");
    const std::string saved_h = h ? h : "";
    const std::filesystem::path base =
        std::filesystem::path(testing::TempDir()) / "lkrn_env_settings";
    std::filesystem::remove_all(base);

    ::setenv("KESTRAND", (base / "kss").c_str(), 1);
    EXPECT_EQ(rt::settings_folder(), (base / "kss").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(base / "kss"));
    EXPECT_EQ(rt::stop_request_file(), (base / "kss" / "kestrand.tmp").string());
    ::setenv("KESTRAND", (base / "kss/").c_str(), 1);
    EXPECT_EQ(rt::stop_request_file(), (base / "kss" / "kestrand.tmp").string());

    ::unsetenv("KESTRAND");
    ::setenv("HOME", (base / "home").c_str(), 1);
    EXPECT_EQ(rt::settings_folder(), (base / "home" / ".kss").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(base / "home" / ".kss"));
    EXPECT_EQ(rt::stop_request_file(), "kestrand.tmp");
    ::unsetenv("HOME");
    EXPECT_EQ(rt::settings_folder(), std::nullopt);

    std::filesystem::remove_all(base);
    if (k)
        ::setenv("KESTRAND", saved_k.c_str(), 1);
    if (h)
        ::setenv("HOME", saved_h.c_str(), 1);
}
