// Environment variables: set, unset and blank values.
#include "library/runtime/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rt = lkrn_runtime;

// A value with some text is returned as it stands, trailing blank included, while one of blanks
// only or of no length counts as unset.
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
    // The old value is copied, because the pointer from getenv may no longer be valid once setenv
    // or unsetenv has changed the variable.
    const std::string saved = old ? old : "";
    ::setenv("KESTRAND", "/srv/kss", 1);
    EXPECT_EQ(rt::suite_folder(), "/srv/kss");
    ::unsetenv("KESTRAND");
    EXPECT_EQ(rt::suite_folder(), std::nullopt);
    // The variable is unset at this point, so it is put back only if it existed before.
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
    // Starting without the folder lets the directory checks below prove that settings_folder
    // creates what it names, parents included.
    std::filesystem::remove_all(base);

    ::setenv("KESTRAND", (base / "kss").c_str(), 1);
    EXPECT_EQ(rt::settings_folder(), (base / "kss").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(base / "kss"));
    EXPECT_EQ(rt::stop_request_file(), (base / "kss" / "kestrand.tmp").string());
    ::setenv("KESTRAND", (base / "kss/").c_str(), 1);
    // A slash at the end of the variable is not doubled: "kss/" and "kss" give the same path.
    EXPECT_EQ(rt::stop_request_file(), (base / "kss" / "kestrand.tmp").string());

    ::unsetenv("KESTRAND");
    ::setenv("HOME", (base / "home").c_str(), 1);
    // Without KESTRAND the settings go to .kss in the home folder, which is created as well.
    EXPECT_EQ(rt::settings_folder(), (base / "home" / ".kss").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(base / "home" / ".kss"));
    // The stop request file does not follow the settings into the home folder; without KESTRAND it
    // is a bare name, relative to the working folder.
    EXPECT_EQ(rt::stop_request_file(), "kestrand.tmp");
    ::unsetenv("HOME");
    // With neither variable set there is no place for settings, and the result is empty rather
    // than a default folder.
    EXPECT_EQ(rt::settings_folder(), std::nullopt);

    std::filesystem::remove_all(base);
    // Both variables are unset by now, so only those that existed before need to be set again.
    if (k)
        ::setenv("KESTRAND", saved_k.c_str(), 1);
    if (h)
        ::setenv("HOME", saved_h.c_str(), 1);
}

// The suite folder ($KESTRAND, else $HOME/.kss) first, then the share folder, then, for a
// program of the build tree (as this test is), the source tree; every name looked at is told.
TEST(Environment, DataFilesWhereTheSuiteKeepsThem) {
    namespace fs = std::filesystem;
    const char *k = std::getenv("KESTRAND");
    const std::string saved_k = k ? k : "";
    const char *h = std::getenv("HOME");
    const std::string saved_h = h ? h : "";
    const fs::path base = fs::path(testing::TempDir()) / "lkrn_env_data";
    fs::remove_all(base);
    fs::create_directories(base / "kss" / "Docs");
    fs::create_directories(base / "home" / ".kss");
    // The two copies lie at different depths, one in Docs under the suite folder and one directly
    // in .kss, so the path returned tells which lookup found it.
    std::ofstream(base / "kss" / "Docs" / "table.txt") << "x\n";
    std::ofstream(base / "home" / ".kss" / "table.txt") << "x\n";
    ::setenv("HOME", (base / "home").c_str(), 1);

    std::vector<std::string> tried;
    ::setenv("KESTRAND", (base / "kss/").c_str(), 1);
    EXPECT_EQ(rt::find_data_file("table.txt", "Docs", "tools", &tried),
              (base / "kss" / "Docs" / "table.txt").string());
    // The search stops at the first hit, so only one name was looked at.
    EXPECT_EQ(tried, std::vector<std::string>{(base / "kss" / "Docs" / "table.txt").string()});
    ::unsetenv("KESTRAND");
    // An empty subfolder name means the file is looked for directly in the suite folder, here the
    // one under HOME.
    EXPECT_EQ(rt::find_data_file("table.txt", "", ""),
              (base / "home" / ".kss" / "table.txt").string());

    // The source tree's copy, and a file that is nowhere.
    ::setenv("KESTRAND", (base / "kss").c_str(), 1);
    // The suite folder made above has no such file, so the search has to go on to the source tree.
    const auto source = rt::find_data_file("magnetic_data.txt", "Docs", "tools/tervolin/data");
    ASSERT_TRUE(source);
    EXPECT_EQ(fs::path(*source).parent_path().filename(), "data");
    EXPECT_TRUE(fs::is_regular_file(*source));
    // Emptied so that the count of three below belongs to the next call alone.
    tried.clear();
    EXPECT_EQ(rt::find_data_file("absent.txt", "Docs", "tools/tervolin/data", &tried),
              std::nullopt);
    // One name for each place, in search order: suite folder, share folder, source tree. The .kss
    // folder is not among them, since it stands in only when KESTRAND is unset.
    ASSERT_EQ(tried.size(), 3u);
    EXPECT_EQ(tried[0], (base / "kss" / "Docs" / "absent.txt").string());
    EXPECT_EQ(fs::path(tried[1]).parent_path().filename(), "latkern");
    // The source folder is taken from the file found earlier, so the test needs no fixed path to
    // the tree.
    EXPECT_EQ(tried[2], (fs::path(*source).parent_path() / "absent.txt").string());

    fs::remove_all(base);
    ::unsetenv("KESTRAND");
    if (k)
        ::setenv("KESTRAND", saved_k.c_str(), 1);
    ::unsetenv("HOME");
    if (h)
        ::setenv("HOME", saved_h.c_str(), 1);
}
