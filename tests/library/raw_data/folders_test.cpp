/*
 * Checks how the library picks its data, instrument, geometry and temporary folders, and how it
 * finds a numor file in them. The tests that need files on disk build a Tree first, which makes a
 * scratch directory and points QVRDATA and TEMP at it. The library answers through global
 * variables (folder strings, existence flags, error flag and text, search year and cycle), so the
 * calls inside a test depend on their order. A value changed by one call is what the next one
 * starts from.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "library/raw_data/raw_data.h"
#include "library/runtime/clock.h"
#include "tests/library/raw_data/raw_test_util.h"

namespace {

using namespace lkrn_raw_data;
namespace fs = std::filesystem;
using raw_test::data_path;
using raw_test::read_file;

// A scratch data tree and temporary folder of the test's own, blanks in both names.
struct Tree {
    fs::path root;
    std::string data, temp;
    // Needs a running test: the folder name takes the process id and the test's name, so tests
    // running side by side do not share a tree. Data_Dir_Exists is cleared so that a folder
    // remembered from an earlier test does not stand in for the new QVRDATA.
    Tree() {
        root = fs::temp_directory_path() /
               ("latkern_raw_tree_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "qvr data");
        fs::create_directories(root / "tmp dir");
        // The closing slash matches the form in which the library reports its folders, so the
        // tests can compare and join these strings directly.
        data = (root / "qvr data").string() + "/";
        temp = (root / "tmp dir").string() + "/";
        ::setenv("QVRDATA", (root / "qvr data").string().c_str(), 1);
        ::setenv("TEMP", temp.c_str(), 1);
        Data_Dir_Exists = false;
        Set_Unzip_Command("");
    }
    // The variables are unset, not put back to their former values, so a later test has to set
    // whatever it relies on.
    ~Tree() {
        fs::remove_all(root);
        ::unsetenv("QVRDATA");
        ::unsetenv("TEMP");
    }
    // Missing parent folders are made on the way, and the full path is returned so that it can be
    // compared with what the locator reports.
    std::string put(const std::string &relative, const std::string &text = "numor\n") {
        const fs::path p = fs::path(data) / relative;
        fs::create_directories(p.parent_path());
        std::FILE *f = std::fopen(p.string().c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return p.string();
    }
    std::string put_copy(const std::string &relative, const std::string &from) {
        return put(relative, read_file(from));
    }
};

TEST(NumorFolders, DataAndInstrumentFolders) {
    Tree t;
    // A blank name is no error: the folder becomes empty and still counts as existing.
    Set_Numor_Data_Dir("   ");
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(Numor_Data_Dir, "");
    EXPECT_TRUE(Data_Dir_Exists);
    Set_Numor_Data_Dir(t.root.string() + "/nowhere");
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess,
              "The QVR directory: '" + t.root.string() + "/nowhere/' doesn't exist");
    EXPECT_FALSE(Data_Dir_Exists);
    // The missing folder stays in Numor_Data_Dir, slash added, and only the flag tells that it is
    // absent. Instrm_Dir further down is emptied instead.
    EXPECT_EQ(Numor_Data_Dir, t.root.string() + "/nowhere/");
    // No error reset comes before this call; the setter itself clears the error left by the
    // previous one.
    Set_Numor_Data_Dir(t.root.string() + "/qvr data");
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(Numor_Data_Dir, t.data);
    EXPECT_TRUE(Data_Dir_Exists);

    fs::create_directories(t.data + "144/R92");
    // Year and cycle form the folder name: 2014 and 4 give "144", the last two digits of the year
    // followed by the cycle. Without them, as in the next call, "data" takes that place.
    Set_Instrm_Directory(std::nullopt, "R92", 2014, 4);
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(Instrm_Dir, t.data + "144/R92/");
    EXPECT_TRUE(Instrm_Dir_Exists);
    Set_Instrm_Directory(std::nullopt, "R92");
    EXPECT_EQ(ERR_Numor_Mess, "The INSTRM directory: '" + t.data + "data/R92/' doesn't exist");
    EXPECT_EQ(Instrm_Dir, "");
    EXPECT_FALSE(Instrm_Dir_Exists);
    Set_Instrm_Directory(t.data + "144/R92");
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(Instrm_Dir, t.data + "144/R92/");

    // An absent argument and a blank one are different cases with different messages, hence
    // optional values instead of empty strings.
    struct Case {
        std::optional<std::string_view> working, instrument;
        const char *message;
    };
    const Case cases[] = {
        {"   ", std::nullopt, "Provided working directory string is empty"},
        {std::nullopt, std::nullopt,
         "A working directory or an instrument name must be at least provided."},
        {std::nullopt, "  ", "An instrument name must be at least provided"},
    };
    for (const Case &c : cases) {
        Set_Instrm_Directory(c.working, c.instrument);
        EXPECT_TRUE(ERR_Numor);
        EXPECT_EQ(ERR_Numor_Mess, c.message);
    }

    Set_Instrm_Geometry_Directory();
    EXPECT_EQ(Instrm_Geom_Dir, "");
    EXPECT_TRUE(Instrm_Geom_Dir_Exists);
    Set_Instrm_Geometry_Directory(t.root.string());
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(Instrm_Geom_Dir, t.root.string() + "/");
    // A missing geometry folder is reported, but the string falls back to empty and does not keep
    // the rejected path.
    Set_Instrm_Geometry_Directory(t.root.string() + "/none");
    EXPECT_EQ(ERR_Numor_Mess,
              "The INSTRM Geometry directory doesn't exist, current directory assumed");
    EXPECT_EQ(Instrm_Geom_Dir, "");
    EXPECT_FALSE(Instrm_Geom_Dir_Exists);
}

TEST(NumorFolders, FromTheEnvironment) {
    Tree t;
    Set_Default_Data_Dir();
    EXPECT_EQ(Numor_Data_Dir, t.data);
    EXPECT_TRUE(Data_Dir_Exists);
    // Without QVRDATA: the share of the site, blank unless set.
    ::unsetenv("QVRDATA");
    Set_Default_Data_Dir();
    EXPECT_EQ(Numor_Data_Dir, "");
    EXPECT_FALSE(Data_Dir_Exists);
    Numor_Data_Share = t.root.string();
    Set_Default_Data_Dir();
    EXPECT_EQ(Numor_Data_Dir, t.root.string() + "/");
    EXPECT_TRUE(Data_Dir_Exists);
    // The share is a global that outlives the Tree, so it is emptied before other tests run.
    Numor_Data_Share.clear();

    // A null pointer stands for an unset variable, an empty string for one that is set without
    // content. The first row needs the difference: an empty TEMP is passed over and TMP is used.
    struct Case {
        const char *temp, *tmp, *profile, *tmpdir;
        std::string expected;
    };
    const std::string other = t.root.string() + "/other";
    fs::create_directories(other);
    const Case cases[] = {
        {"", other.c_str(), nullptr, nullptr, other + "/"},
        {nullptr, nullptr, other.c_str(), nullptr, other + "/"},
        {nullptr, nullptr, nullptr, other.c_str(), other + "/"},
        {nullptr, nullptr, nullptr, nullptr, "/tmp/"}, // the system's
    };
    for (const Case &c : cases) {
        const char *names[] = {"TEMP", "TMP", "USERPROFILE", "TMPDIR"};
        const char *values[] = {c.temp, c.tmp, c.profile, c.tmpdir};
        // All four variables are set or removed in each round, so nothing from the previous row
        // can decide the result.
        for (int k = 0; k < 4; ++k) {
            if (values[k])
                ::setenv(names[k], values[k], 1);
            else
                ::unsetenv(names[k]);
        }
        Set_Default_Temp_Dir();
        EXPECT_EQ(Numor_Temp_Dir, c.expected);
        // An empty value with a slash appended would name the root folder.
        EXPECT_NE(Numor_Temp_Dir, "/");
        EXPECT_TRUE(Temp_Dir_Exists);
    }
    for (const char *n : {"TMP", "USERPROFILE", "TMPDIR"})
        ::unsetenv(n);
}

TEST(NumorLocation, InTheTree) {
    Tree t;
    std::string path, found;
    // The number is padded to six digits, 7 becoming 000007, and the instrument folder is in lower
    // case although the call passes "R5K".
    const std::string r5k = t.put("143/r5k/000007");
    Locate_Numor_File(7, "R5K", path, 2014, 3, &found);
    EXPECT_EQ(path, r5k);
    EXPECT_EQ(found, r5k);
    // The lookup has filled the temporary folder from TEMP by itself; nothing here called
    // Set_Default_Temp_Dir.
    EXPECT_EQ(Numor_Temp_Dir, t.temp);
    // Here the file lies one level deeper, in a folder numbered with the second of the six digits:
    // 123456 is under r92_2. Year 2009 keeps its zero, giving "095".
    const std::string r92 = t.put("095/r92/r92_2/123456");
    Locate_Numor_File(123456, "r92", path, 2009, 5);
    EXPECT_EQ(path, r92);
    // Only under "data": found before any cycle is searched.
    const std::string data = t.put("data/q2/q2_0/000042");
    Locate_Numor_File(42, " Q2", path, 2020, 1, &found);
    EXPECT_EQ(path, data);
    // Backward search from cycle 7 of this year.
    lkrn_runtime::Date_Time now;
    now.year = 2026;
    lkrn_runtime::fix_date_and_time(now);
    const std::string old = t.put("013/r92/r92_5/555555");
    Locate_Numor_File(555555, "R92", path);
    EXPECT_EQ(path, old);
    // The search stops at folder "013" and leaves its position behind: year 1 for 2001, cycle 3.
    EXPECT_EQ(Search_Year, 1);
    EXPECT_EQ(Search_Cycle, 3);
    // Absent everywhere: down to year 73, then nothing.
    Locate_Numor_File(999, "R92", path, std::nullopt, std::nullopt, &found);
    EXPECT_EQ(path, "");
    EXPECT_EQ(found, "");
    // The year has been stepped once past the last one searched, 73, which ends the loop.
    EXPECT_EQ(Search_Year, 72);
    lkrn_runtime::fix_date_and_time(std::nullopt);

    // Without a data folder nothing is found.
    ::setenv("QVRDATA", (t.root / "missing").string().c_str(), 1);
    // Without this the folder found earlier would still be used and numor 7, which is still in the
    // tree, would be located.
    Data_Dir_Exists = false;
    Locate_Numor_File(7, "R5K", path, 2014, 3);
    EXPECT_EQ(path, "");
}

TEST(NumorLocation, CompressedNumors) {
    Tree t;
    const std::string plain = read_file(data_path("q2.num"));
    const std::string z = t.put_copy("095/q2/q2_2/123456.Z", data_path("q2.num.Z"));
    std::string path, found;
    for (const char *command : {"", "gzip -dc"}) {
        Set_Unzip_Command(command);
        // The output of the previous round must go, or the second command could pass on the first
        // one's file.
        fs::remove(t.temp + "123456");
        Locate_Numor_File(123456, "Q2", path, 2009, 5, &found);
        ASSERT_EQ(path, t.temp + "123456") << "7z (p7zip-full) must be installed: " << command;
        // The two results differ for a packed numor: path is the unpacked copy, found the archive
        // in the data tree.
        EXPECT_EQ(found, z);
        EXPECT_EQ(read_file(path), plain) << command;
    }
    EXPECT_EQ(Unzip_Command, "gzip -dc");

    // A link left in the shared temporary folder is replaced, not followed.
    Set_Unzip_Command("");
    const std::string target = (t.root / "victim").string();
    {
        std::FILE *f = std::fopen(target.c_str(), "wb");
        std::fputs("keep\n", f);
        std::fclose(f);
    }
    fs::remove(t.temp + "123456");
    fs::create_symlink(target, t.temp + "123456");
    Locate_Numor_File(123456, "Q2", path, 2009, 5);
    EXPECT_EQ(path, t.temp + "123456");
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read_file(target), "keep\n");

    // A damaged file: the archiver fails, no path, no file left.
    t.put("095/q2/q2_7/777777.Z", "not a compressed numor\n");
    Locate_Numor_File(777777, "Q2", path, 2009, 5, &found);
    EXPECT_EQ(path, "");
    EXPECT_EQ(found, t.data + "095/q2/q2_7/777777.Z");
    EXPECT_FALSE(fs::exists(t.temp + "777777"));
    Set_Unzip_Command("no-such-archiver -x");
    // The copy unpacked in the link check is still there, so the failed command must also leave no
    // stale file behind.
    Locate_Numor_File(123456, "Q2", path, 2009, 5);
    EXPECT_EQ(path, "");
    EXPECT_FALSE(fs::exists(t.temp + "123456"));
}

TEST(NumorLocation, NextYearCycle) {
    std::string name;
    Search_Year = 0;
    Search_Cycle = 1;
    // Stepping back from cycle 1 of year 00 wraps to cycle 7 of year 99. The flag has three
    // states: left out it steps back, false repeats the current name, and true restarts at cycle 7
    // of the clock's year.
    Next_Year_Cycle(name);
    EXPECT_EQ(name, "997");
    EXPECT_EQ(Search_Year, 99);
    Next_Year_Cycle(name, false);
    EXPECT_EQ(name, "997");
    Next_Year_Cycle(name);
    EXPECT_EQ(name, "996");
    lkrn_runtime::Date_Time now;
    now.year = 2015;
    lkrn_runtime::fix_date_and_time(now);
    Next_Year_Cycle(name, true);
    EXPECT_EQ(name, "157");
    lkrn_runtime::fix_date_and_time(std::nullopt);
    Search_Year = 73;
    Search_Cycle = 1;
    Next_Year_Cycle(name);
    EXPECT_EQ(name, "");
}

} // namespace
