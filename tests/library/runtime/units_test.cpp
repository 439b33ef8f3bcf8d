#include "library/runtime/units.h"

#include "library/runtime/format.h"
#include "library/runtime/stream_io.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
    EXPECT_EQ(rt::open_unit(23, t.path, {rt::Status::Old, rt::Action::Read}), rt::IOSTAT_OPEN);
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

// The unit scenario of scripts/fixtures/runtime_fixtures.py, replayed here;
// the files and values must match what gfortran made of it.
TEST(Units, GfortranScenario) {
    const std::string data = std::string(LATKERN_TEST_DATA) + "/runtime/";
    std::ifstream cases(data + "units_cases.txt");
    std::string line;
    std::getline(cases, line); // header
    std::vector<std::string> want;
    while (std::getline(cases, line))
        want.push_back(line);
    ASSERT_EQ(want.size(), 4u);

    Temp_File seq("scenario_seq.txt"), lst("scenario_lst.txt"), bin("scenario_s.bin");
    std::string rec;
    ASSERT_EQ(rt::open_unit(30, seq.path, {rt::Status::Replace}), 0);
    for (const char *r : {"one", "two", "three"})
        rt::write_unit(30, "(a)", {r});
    rt::rewind_unit(30);
    rt::read_record(30, rec);
    rt::read_record(30, rec);
    rt::backspace_unit(30);
    rt::read_record(30, rec);
    EXPECT_EQ(rt::write_fmt("(a,a)", {"reread ", rec}), want[0]);
    rt::write_unit(30, "(a)", {"new3"});
    rt::close_unit(30);
    ASSERT_EQ(
        rt::open_unit(30, seq.path, {rt::Status::Old, rt::Action::ReadWrite, rt::Position::Append}),
        0);
    rt::write_unit(30, "(2i3)", {1, 2, 3});
    rt::close_unit(30);
    EXPECT_EQ(slurp(seq.path), slurp(data + "units_seq.txt"));

    ASSERT_EQ(rt::open_unit(31, lst.path, {rt::Status::Replace}), 0);
    for (const char *r : {"1 2", "3", "4 5 6", " 7,", "8"})
        rt::write_record(31, r);
    rt::close_unit(31);
    ASSERT_EQ(rt::open_unit(31, lst.path, {rt::Status::Old, rt::Action::Read}), 0);
    int iv[7] = {};
    EXPECT_EQ(rt::read_list_unit(31, {iv[0], iv[1], iv[2]}), 0);
    EXPECT_EQ(rt::read_list_unit(31, {iv[3]}), 0);
    EXPECT_EQ(rt::read_list_unit(31, {iv[4], iv[5]}), 0);
    int ios = rt::read_list_unit(31, {iv[6]});
    rt::close_unit(31);
    rt::OutList l{"list "};
    for (int k = 0; k < 6; ++k)
        l.add(iv[k]);
    l.add(ios);
    EXPECT_EQ(rt::write_fmt("(a,6i3,1x,i0)", l), want[1]);

    ASSERT_EQ(rt::open_unit(32, bin.path,
                            {rt::Status::Replace, rt::Action::ReadWrite, rt::Position::Rewind,
                             rt::Form::UnformattedStream}),
              0);
    EXPECT_EQ(rt::write_record(32, "x"), rt::IOSTAT_OPTION_CONFLICT);
    rt::stream_write(32, 7);
    rt::stream_write(32, -1);
    rt::stream_write(32, 1.5f);
    rt::stream_write(32, 0.1);
    rt::stream_write(32, true);
    rt::stream_write(32, false);
    rt::stream_write(32, "abc");
    rt::stream_write(32, -2.5e-3f);
    rt::close_unit(32);
    // Our files store a true logical as -1 where gfortran writes 1; the rest is byte for byte.
    std::string ours = slurp(bin.path), theirs = slurp(data + "units_stream.bin");
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(ours.substr(20, 4), std::string(4, '\xff'));
    EXPECT_EQ(ours.substr(0, 20) + ours.substr(24), theirs.substr(0, 20) + theirs.substr(24));

    // gfortran's own file reads back to the same values.
    ASSERT_EQ(rt::open_unit(32, data + "units_stream.bin",
                            {rt::Status::Old, rt::Action::Read, rt::Position::Rewind,
                             rt::Form::UnformattedStream}),
              0);
    std::int32_t a = 0, b = 0, c = 0;
    float x = 0, y = 0;
    double d = 0;
    bool t = false, f = true;
    std::string s(3, ' ');
    EXPECT_EQ(rt::stream_read(32, a), 0);
    EXPECT_EQ(rt::stream_read(32, b), 0);
    EXPECT_EQ(rt::stream_read(32, x), 0);
    EXPECT_EQ(rt::stream_read(32, d), 0);
    EXPECT_EQ(rt::stream_read(32, t), 0);
    EXPECT_EQ(rt::stream_read(32, f), 0);
    EXPECT_EQ(rt::stream_read(32, s), 0);
    EXPECT_EQ(rt::stream_read(32, y), 0);
    rt::OutList st{"stream ",
                   a,
                   b,
                   static_cast<int>(std::bit_cast<std::int32_t>(x)),
                   static_cast<long long>(std::bit_cast<std::int64_t>(d)),
                   t,
                   f,
                   s,
                   static_cast<int>(std::bit_cast<std::int32_t>(y))};
    EXPECT_EQ(rt::write_fmt("(a,2i3,1x,i0,1x,i0,2l2,1x,a,1x,i0)", st), want[2]);
    EXPECT_EQ(rt::write_fmt("(a,i0)", {"stream end ", rt::stream_read(32, c)}), want[3]);
    rt::close_unit(32);
}

// Behaviour observed with gfortran on the same steps.
TEST(Units, OpenModesAsGfortran) {
    Temp_File miss("units_unknown.txt"), app("units_app.txt"), w("units_wonly.txt");
    EXPECT_EQ(rt::open_unit(40, miss.path, {rt::Status::Unknown, rt::Action::Read}),
              rt::IOSTAT_OPEN);
    EXPECT_FALSE(rt::file_exists(miss.path));
    EXPECT_NE(rt::iostat_message(rt::IOSTAT_OPEN).find(miss.path), std::string::npos);

    ASSERT_EQ(rt::open_unit(41, "", {rt::Status::Scratch}), 0);
    EXPECT_EQ(rt::unit_file(41), std::nullopt);
    rt::write_record(41, "hello");
    rt::rewind_unit(41);
    std::string rec;
    ASSERT_EQ(rt::read_record(41, rec), 0);
    EXPECT_EQ(rec, "hello");
    rt::close_unit(41);

    ASSERT_EQ(rt::open_unit(42, w.path, {rt::Status::Replace, rt::Action::Write}), 0);
    rt::write_record(42, "x");
    rt::rewind_unit(42);
    EXPECT_EQ(rt::read_record(42, rec), rt::IOSTAT_BAD_ACTION);
    rt::close_unit(42, false);
    EXPECT_FALSE(rt::file_exists(w.path));

    ASSERT_EQ(rt::open_unit(43, app.path, {rt::Status::Replace}), 0);
    rt::write_record(43, "a");
    rt::write_record(43, "b");
    rt::close_unit(43);
    ASSERT_EQ(
        rt::open_unit(43, app.path, {rt::Status::Old, rt::Action::ReadWrite, rt::Position::Append}),
        0);
    ASSERT_EQ(rt::backspace_unit(43), 0);
    ASSERT_EQ(rt::read_record(43, rec), 0);
    EXPECT_EQ(rec, "b");
    rt::close_unit(43);
    ASSERT_EQ(rt::open_unit(43, app.path, {rt::Status::Old}), 0);
    rt::read_record(43, rec);
    rt::write_record(43, "Z");
    EXPECT_EQ(rt::read_record(43, rec), rt::IOSTAT_END);
    rt::close_unit(43);
    EXPECT_EQ(slurp(app.path), "a\nZ\n");
}

TEST(Units, FormattedReadOverRecordsAndUnitErrors) {
    Temp_File t("units_fmtread.txt");
    ASSERT_EQ(rt::open_unit(44, t.path, {rt::Status::Replace}), 0);
    for (const char *r : {"  1  2", "  3", "xx"})
        rt::write_record(44, r);
    rt::rewind_unit(44);
    int a = 0, b = 0, c = 0;
    // Reversion moves to the next record; "/" skips one.
    ASSERT_EQ(rt::read_fmt_unit(44, "(2i3)", {a, b, c}), 0);
    EXPECT_EQ(a * 100 + b * 10 + c, 123);
    EXPECT_EQ(rt::read_fmt_unit(44, "(i3)", {a}), rt::IOSTAT_BAD_VALUE);
    EXPECT_EQ(rt::read_fmt_unit(44, "(i3)", {a}), rt::IOSTAT_END);
    rt::rewind_unit(44);
    ASSERT_EQ(rt::read_fmt_unit(44, "(i3/i3)", {a, b}), 0);
    EXPECT_EQ(a * 10 + b, 13);
    rt::close_unit(44);
    EXPECT_EQ(rt::write_unit(44, "(i3)", {1}), rt::IOSTAT_BAD_UNIT);
    EXPECT_EQ(rt::read_fmt_unit(44, "(i3)", {a}), rt::IOSTAT_BAD_UNIT);
    EXPECT_EQ(rt::backspace_unit(44), rt::IOSTAT_BAD_UNIT);
    EXPECT_EQ(rt::close_unit(44), 0); // closing a unit that is not open does nothing
    EXPECT_EQ(rt::open_unit(-3, t.path), rt::IOSTAT_BAD_OPTION);
    EXPECT_EQ(rt::iostat_message(rt::IOSTAT_END), "End of file");
}

TEST(UnitsDeathTest, UnitsLeftOpenAreClosedAtTheEndOfTheRun) {
    Temp_File t("units_atexit.txt");
    std::ofstream(t.path) << "a\nb\nc\n";
    EXPECT_EXIT(
        {
            rt::open_unit(50, t.path, {rt::Status::Old});
            rt::write_record(50, "z");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(slurp(t.path), "z\n");
}
