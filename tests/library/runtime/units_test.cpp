#include "library/runtime/units.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace rt = lkrn_runtime;

namespace {

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Temp_File {
    std::string path;
    explicit Temp_File(const std::string &name) : path(testing::TempDir() + name) {
        std::remove(path.c_str());
    }
    ~Temp_File() { std::remove(path.c_str()); }
};

} // namespace

TEST(Units, WriteRewindReadBackspaceAndTruncate) {
    Temp_File t("units_rw.txt");
    ASSERT_EQ(rt::open_unit(21, t.path, {rt::Status::Replace, rt::Action::ReadWrite}), 0);
    EXPECT_TRUE(rt::unit_opened(21));
    EXPECT_EQ(rt::unit_file(21), t.path);
    for (const char *r : {"one", "two", "three"})
        ASSERT_EQ(rt::write_record(21, r), 0);
    ASSERT_EQ(rt::rewind_unit(21), 0);
    std::string rec;
    ASSERT_EQ(rt::read_record(21, rec), 0);
    EXPECT_EQ(rec, "one");
    ASSERT_EQ(rt::read_record(21, rec), 0);
    EXPECT_EQ(rec, "two");
    ASSERT_EQ(rt::backspace_unit(21), 0);
    ASSERT_EQ(rt::read_record(21, rec), 0);
    EXPECT_EQ(rec, "two");
    // Writing after record 2 ends the file there.
    ASSERT_EQ(rt::write_record(21, "new3"), 0);
    ASSERT_EQ(rt::close_unit(21), 0);
    EXPECT_FALSE(rt::unit_opened(21));
    EXPECT_EQ(slurp(t.path), "one\ntwo\nnew3\n");
}

TEST(Units, EndOfFileAndBackspaceOverIt) {
    Temp_File t("units_eof.txt");
    std::ofstream(t.path, std::ios::binary) << "ab\r\ncd\r\n";
    ASSERT_EQ(rt::open_unit(22, t.path, {rt::Status::Old, rt::Action::Read}), 0);
    std::string rec;
    ASSERT_EQ(rt::read_record(22, rec), 0);
    EXPECT_EQ(rec, "ab");
    ASSERT_EQ(rt::read_record(22, rec), 0);
    EXPECT_EQ(rec, "cd");
    EXPECT_EQ(rt::read_record(22, rec), rt::IOSTAT_END);
    // As gfortran: the first backspace steps back over the end of file only.
    ASSERT_EQ(rt::backspace_unit(22), 0);
    EXPECT_EQ(rt::read_record(22, rec), rt::IOSTAT_END);
    ASSERT_EQ(rt::backspace_unit(22), 0);
    ASSERT_EQ(rt::backspace_unit(22), 0);
    ASSERT_EQ(rt::read_record(22, rec), 0);
    EXPECT_EQ(rec, "cd");
    EXPECT_EQ(rt::write_record(22, "x"), rt::IOSTAT_BAD_ACTION);
    rt::close_unit(22);
}

TEST(Units, OpenErrorsFreeUnitAndDelete) {
    Temp_File t("units_missing.txt");
    EXPECT_FALSE(rt::file_exists(t.path));
    EXPECT_EQ(rt::open_unit(23, t.path, {rt::Status::Old, rt::Action::Read}),
              rt::IOSTAT_OS_NOT_FOUND);
    EXPECT_FALSE(rt::unit_opened(23));
    EXPECT_TRUE(rt::unit_opened(5));
    EXPECT_TRUE(rt::unit_opened(6));
    ASSERT_EQ(rt::open_unit(1, t.path + "   ", {rt::Status::New, rt::Action::Write}), 0);
    EXPECT_TRUE(rt::file_exists(t.path));
    EXPECT_EQ(rt::free_unit(), 2);
    EXPECT_EQ(rt::close_unit(1, false), 0);
    EXPECT_FALSE(rt::file_exists(t.path));
    EXPECT_EQ(rt::free_unit(), 1);
    std::string rec;
    EXPECT_EQ(rt::read_record(24, rec), rt::IOSTAT_BAD_UNIT);
}

TEST(Units, FormattedAndListDirectedTransfers) {
    Temp_File t("units_fmt.txt");
    ASSERT_EQ(rt::open_unit(25, t.path, {rt::Status::Replace}), 0);
    ASSERT_EQ(rt::write_unit(25, "(2i3)", {1, 2, 3}), 0);
    ASSERT_EQ(rt::write_record(25, "4.5, 2*7 /"), 0);
    ASSERT_EQ(rt::rewind_unit(25), 0);
    int a = 0, b = 0, c = 0;
    float x = 0;
    int d = -9;
    // Three values over two records, then the rest of the record is skipped.
    ASSERT_EQ(rt::read_list_unit(25, {a, b, c}), 0);
    EXPECT_EQ(a * 100 + b * 10 + c, 123);
    ASSERT_EQ(rt::read_list_unit(25, {x, a, b, d}), 0);
    EXPECT_EQ(x, 4.5f);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(d, -9);
    EXPECT_EQ(rt::read_list_unit(25, {a}), rt::IOSTAT_END);
    rt::close_unit(25);
    EXPECT_EQ(slurp(t.path), "  1  2\n  3\n4.5, 2*7 /\n");
}
