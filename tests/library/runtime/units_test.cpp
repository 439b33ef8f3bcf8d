// The unit table: open, close, positioning, records and stream transfers on real files.
#include "library/runtime/units.h"

#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/stream_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace rt = lkrn_runtime;

namespace {

// The bytes are taken as stored, CRs included, since several tests compare line ends. A missing
// file gives an empty string.
std::string unit_file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Removes the file both before and after its scope: a leftover of an earlier run can't upset tests
// that need the file to be missing, and an ASSERT that returns early still cleans up.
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
    // Steps back over "two" only, so the same record is read again and the position is once more
    // between records 2 and 3.
    ASSERT_EQ(rt::backspace_unit(21), 0);
    ASSERT_EQ(rt::read_record(21, rec), 0);
    EXPECT_EQ(rec, "two");
    // Writing after record 2 ends the file there.
    ASSERT_EQ(rt::write_record(21, "new3"), 0);
    ASSERT_EQ(rt::close_unit(21), 0);
    EXPECT_FALSE(rt::unit_opened(21));
    EXPECT_EQ(unit_file_text(t.path), "one\ntwo\nnew3\n");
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
    // The read above reported the end again, so two steps are needed: the first takes back the end
    // of file, the second goes over "cd".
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
    // Status Old needs an existing file. The failed open must not leave the unit in the table,
    // which the next line checks.
    EXPECT_EQ(rt::open_unit(23, t.path, {rt::Status::Old, rt::Action::Read}), rt::IOSTAT_OPEN);
    EXPECT_FALSE(rt::unit_opened(23));
    // Units 5 and 6 count as open without any open call in this test.
    EXPECT_TRUE(rt::unit_opened(5));
    EXPECT_TRUE(rt::unit_opened(6));
    // The blanks after the name are dropped, as Fortran does with padded names: the file is then
    // found under t.path without them.
    ASSERT_EQ(rt::open_unit(1, t.path + "   ", {rt::Status::New, rt::Action::Write}), 0);
    EXPECT_TRUE(rt::file_exists(t.path));
    // The lowest free number is expected, so this test relies on unit 1 being free when it starts
    // and on unit 2 staying free: with 1 open the answer is 2, and after the close it is 1 again.
    EXPECT_EQ(rt::free_unit(), 2);
    // The false argument deletes the file on close.
    EXPECT_EQ(rt::close_unit(1, false), 0);
    EXPECT_FALSE(rt::file_exists(t.path));
    EXPECT_EQ(rt::free_unit(), 1);
    std::string rec;
    EXPECT_EQ(rt::read_record(24, rec), rt::IOSTAT_BAD_UNIT);
}

TEST(Units, FormattedAndListDirectedTransfers) {
    Temp_File t("units_fmt.txt");
    ASSERT_EQ(rt::open_unit(25, t.path, {rt::Status::Replace}), 0);
    // Three values for a format with two fields: the format starts over in a new record, which
    // gives "  1  2" and "  3".
    ASSERT_EQ(rt::write_unit(25, "(2i3)", {1, 2, 3}), 0);
    ASSERT_EQ(rt::write_record(25, "4.5, 2*7 /"), 0);
    ASSERT_EQ(rt::rewind_unit(25), 0);
    int a = 0, b = 0, c = 0;
    float x = 0;
    int d = -9;
    // Three values over two records, then the rest of the record is skipped.
    ASSERT_EQ(rt::read_list_unit(25, {a, b, c}), 0);
    // The digits are weighted so that one number checks three variables and their order.
    EXPECT_EQ(a * 100 + b * 10 + c, 123);
    // x takes 4.5 and "2*7" gives 7 to both a and b. The slash ends the list before d is reached,
    // so d must keep the -9 it was set to.
    ASSERT_EQ(rt::read_list_unit(25, {x, a, b, d}), 0);
    EXPECT_EQ(x, 4.5f);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(d, -9);
    EXPECT_EQ(rt::read_list_unit(25, {a}), rt::IOSTAT_END);
    rt::close_unit(25);
    EXPECT_EQ(unit_file_text(t.path), "  1  2\n  3\n4.5, 2*7 /\n");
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
    // The tests below index want[0] to want[3]: the reread record, the list values, the stream
    // values and the status at the end of the stream. A short fixture file must stop here, before
    // the indexing.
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
    // The unit stands after "two", so this replaces "three". The open for append further down then
    // adds two records, "  1  2" and "  3", because the format runs out after two values.
    rt::write_unit(30, "(a)", {"new3"});
    rt::close_unit(30);
    ASSERT_EQ(
        rt::open_unit(30, seq.path, {rt::Status::Old, rt::Action::ReadWrite, rt::Position::Append}),
        0);
    rt::write_unit(30, "(2i3)", {1, 2, 3});
    rt::close_unit(30);
    EXPECT_EQ(unit_file_text(seq.path), unit_file_text(data + "units_seq.txt"));

    ASSERT_EQ(rt::open_unit(31, lst.path, {rt::Status::Replace}), 0);
    for (const char *r : {"1 2", "3", "4 5 6", " 7,", "8"})
        rt::write_record(31, r);
    rt::close_unit(31);
    ASSERT_EQ(rt::open_unit(31, lst.path, {rt::Status::Old, rt::Action::Read}), 0);
    int iv[7] = {};
    EXPECT_EQ(rt::read_list_unit(31, {iv[0], iv[1], iv[2]}), 0);
    // Takes one value from "4 5 6" and leaves the rest of that record unread, so the next call
    // starts with " 7,".
    EXPECT_EQ(rt::read_list_unit(31, {iv[3]}), 0);
    EXPECT_EQ(rt::read_list_unit(31, {iv[4], iv[5]}), 0);
    // The status is not asserted here; it goes into the line compared below, as its last item
    // after the six values.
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
    // Record writes are refused on a stream unit. The refused call must not put out any bytes
    // either, or the offsets and the size compared below would shift.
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
    std::string ours = unit_file_text(bin.path), theirs = unit_file_text(data + "units_stream.bin");
    ASSERT_EQ(ours.size(), theirs.size());
    // The true logical starts at byte 20, after two integers of 4 bytes, a float of 4 and a double
    // of 8. It fills 4 bytes, so the next line leaves out bytes 20 to 23 and compares the others.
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
    // Each flag starts as the opposite of the value expected, so a read that left its variable
    // alone would show.
    bool t = false, f = true;
    // The stream holds "abc" without a length, so the string is given its three characters before
    // the read.
    std::string s(3, ' ');
    EXPECT_EQ(rt::stream_read(32, a), 0);
    EXPECT_EQ(rt::stream_read(32, b), 0);
    EXPECT_EQ(rt::stream_read(32, x), 0);
    EXPECT_EQ(rt::stream_read(32, d), 0);
    EXPECT_EQ(rt::stream_read(32, t), 0);
    EXPECT_EQ(rt::stream_read(32, f), 0);
    EXPECT_EQ(rt::stream_read(32, s), 0);
    EXPECT_EQ(rt::stream_read(32, y), 0);
    // The floating-point values are printed as the integers with the same bits, so a difference in
    // the last bit is seen and no rounding of decimal output can hide it.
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
    // The reads above have used up the values in the file, so this one runs into its end; its
    // status is compared as text.
    EXPECT_EQ(rt::write_fmt("(a,i0)", {"stream end ", rt::stream_read(32, c)}), want[3]);
    rt::close_unit(32);
}

// Behaviour observed with gfortran on the same steps.
TEST(Units, OpenModesAsGfortran) {
    Temp_File miss("units_unknown.txt"), app("units_app.txt"), w("units_wonly.txt");
    EXPECT_EQ(rt::open_unit(40, miss.path, {rt::Status::Unknown, rt::Action::Read}),
              rt::IOSTAT_OPEN);
    EXPECT_FALSE(rt::file_exists(miss.path));
    // The message belongs to the latest failure and not to the code alone: it carries the path of
    // the open that failed just above, so it must be asked for before another one fails.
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
    // The rewind is done so that "x" lies ahead: the read then fails because of the unit's action
    // and not for lack of a record.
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
    // The append position is after "b" and no end of file was reported, so a single step is enough
    // to read "b" again.
    ASSERT_EQ(rt::backspace_unit(43), 0);
    ASSERT_EQ(rt::read_record(43, rec), 0);
    EXPECT_EQ(rec, "b");
    rt::close_unit(43);
    // Without a position the unit starts at its first record: "a" is read, "Z" takes the place of
    // "b", and the read that follows finds the end.
    ASSERT_EQ(rt::open_unit(43, app.path, {rt::Status::Old}), 0);
    rt::read_record(43, rec);
    rt::write_record(43, "Z");
    EXPECT_EQ(rt::read_record(43, rec), rt::IOSTAT_END);
    rt::close_unit(43);
    EXPECT_EQ(unit_file_text(app.path), "a\nZ\n");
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
    // "xx" is no integer. The failed read still uses up its record, so the same read again reports
    // the end of file and not a second bad value.
    EXPECT_EQ(rt::read_fmt_unit(44, "(i3)", {a}), rt::IOSTAT_BAD_VALUE);
    EXPECT_EQ(rt::read_fmt_unit(44, "(i3)", {a}), rt::IOSTAT_END);
    rt::rewind_unit(44);
    // A malformed format text leaves the unit where it was.
    EXPECT_EQ(rt::read_fmt_unit(44, "(i3", {a}), rt::IOSTAT_FORMAT);
    // The slash takes a from record 1 and b from record 2, which gives 1 * 10 + 3 = 13. Had the
    // malformed format above used up a record, a would be 3 and b would meet "xx".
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

// googletest runs suites whose names end in DeathTest before the others, so keep that ending if
// the suite is renamed.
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
    EXPECT_EQ(unit_file_text(t.path), "z\n");
}

// The positioning steps of scripts/fixtures/runtime_fixtures.py, replayed
// with the same tags; each result must match what gfortran printed.
TEST(Units, GfortranPositioningScenario) {
    std::ifstream cases(std::string(LATKERN_TEST_DATA) + "/runtime/units_positioning.txt");
    std::string line;
    std::getline(cases, line); // header
    std::vector<std::string> want;
    while (std::getline(cases, line))
        want.push_back(line);

    std::vector<std::string> got;
    // Builds one line in the layout of the fixture, such as "crlf 2 [ab]", and cuts trailing
    // blanks. For a text that is empty or only blanks, find_last_not_of gives npos, and npos + 1
    // wraps to 0, so the erase clears the whole text.
    auto res = [&](const char *tag, int n, std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        got.push_back(rt::write_fmt("(a,1x,i0,1x,a)", {tag, n, "[" + text + "]"}));
    };
    // Puts a whole file on one line with its length in bytes: "ab\ncd\nX\n" becomes 8 [ab|cd|X|].
    // Close the unit before calling it, so that the file is complete.
    auto dump = [&](const char *tag, const std::string &path) {
        std::string b = unit_file_text(path);
        std::replace(b.begin(), b.end(), '\n', '|');
        res(tag, static_cast<int>(b.size()), b);
    };
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the unit is opened on it.
    auto raw = [](const std::string &path, const std::string &bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    // Each group of steps has a file of its own, but they share the unit number u, so a group must
    // close it before the next one opens it.
    Temp_File pa("pos_a.txt"), pb("pos_b.txt"), pc("pos_c.txt"), pd("pos_d.txt"), pe("pos_e.txt"),
        pf("pos_f.txt"), pg("pos_g.txt"), ph("pos_h.txt"), pi("pos_i.txt"), pj("pos_j.txt"),
        pk("pos_k.txt"), pl("pos_l.txt");
    const int u = 40;
    int ia = 0, ib = 0, ic = 0, id = 0, ios = 0;
    std::string rec;

    rt::open_unit(u, pa.path, {rt::Status::Replace});
    rt::write_record(u, "1 2 3");
    rt::write_record(u, "4 5 6");
    rt::rewind_unit(u);
    // The format takes only the first two columns of "1 2 3". The backspace and read that follow
    // show from where the record is read again after such a partial read.
    rt::read_fmt_unit(u, "(i2)", {ia});
    rt::backspace_unit(u);
    rt::read_record(u, rec);
    res("partial-read", ia, rec);
    rt::rewind_unit(u);
    // Four values need "1 2 3" and the start of "4 5 6". Reading after one backspace then shows
    // which of the two records counts as the last.
    rt::read_list_unit(u, {ia, ib, ic, id});
    rt::backspace_unit(u);
    rt::read_record(u, rec);
    res("list-over-records", ia * 1000 + ib * 100 + ic * 10 + id, rec);
    rt::close_unit(u);

    rt::open_unit(u, pb.path, {rt::Status::Replace});
    for (const char *r : {"a", "b", "c"})
        rt::write_record(u, r);
    rt::backspace_unit(u);
    ios = rt::read_record(u, rec);
    res("after-writes", ios, rec);
    res("after-writes-end", rt::read_record(u, rec), "");
    // The first backspace takes back the end of file just reported, the second goes over "c", so
    // "X" is written in its place.
    rt::backspace_unit(u);
    rt::backspace_unit(u);
    rt::write_record(u, "X");
    rt::close_unit(u);
    dump("file-pb", pb.path);

    raw(pc.path, "a\nb\n");
    rt::open_unit(u, pc.path, {rt::Status::Old, rt::Action::ReadWrite, rt::Position::Append});
    res("append-read", rt::read_record(u, rec), "");
    rt::backspace_unit(u);
    res("append-read-again", rt::read_record(u, rec), "");
    // A write straight after a reported end of file is refused. The backspace that follows clears
    // that state, and the same write is then tried again.
    res("append-write-after-end", rt::write_record(u, "c"), "");
    rt::backspace_unit(u);
    res("append-write", rt::write_record(u, "c"), "");
    rt::close_unit(u);
    dump("file-pc", pc.path);

    raw(pd.path, "1\n2\n3\n4\n5\n");
    rt::open_unit(u, pd.path, {rt::Status::Old});
    // A write at the start of an existing file drops what follows: the five lines are gone and
    // only "x" is left to read after the rewind.
    rt::write_record(u, "x");
    rt::rewind_unit(u);
    ios = rt::read_record(u, rec);
    res("rewind-written", ios, rec);
    res("rewind-written-end", rt::read_record(u, rec), "");
    rt::close_unit(u);
    dump("file-pd", pd.path);

    rt::open_unit(u, pe.path, {rt::Status::Replace});
    for (int k = 1; k <= 5; ++k)
        rt::write_unit(u, "(i0)", {k});
    rt::rewind_unit(u);
    // Each list read uses up a whole record even for one value, so after two of them "Z" goes in
    // after "2" and the records 3 to 5 are dropped.
    rt::read_list_unit(u, {ia});
    rt::read_list_unit(u, {ia});
    rt::write_record(u, "Z");
    rt::close_unit(u);
    dump("file-pe", pe.path);

    rt::open_unit(u, pf.path, {rt::Status::Replace});
    rt::write_record(u, "a");
    // The unit stands at its end after the write. The next four calls try a record read, a write,
    // a list read and a formatted read in that state, and the rewind after them makes the unit
    // usable again.
    res("read-after-write", rt::read_record(u, rec), "");
    res("read-past-end", rt::read_record(u, rec), "");
    res("write-past-end", rt::write_record(u, "w"), "");
    res("list-past-end", rt::read_list_unit(u, {ia}), "");
    res("formatted-past-end", rt::read_fmt_unit(u, "(i3)", {ia}), "");
    rt::rewind_unit(u);
    ios = rt::read_record(u, rec);
    res("rewound", ios, rec);
    res("write-after-rewind-read", rt::write_record(u, "w"), "");
    rt::close_unit(u);
    dump("file-pf", pf.path);

    raw(pg.path, "ab\r\ncd\r\n1 2\r\n");
    rt::open_unit(u, pg.path, {rt::Status::Old});
    rt::read_record(u, rec);
    // The length goes into the result because a CR left in the record would be hard to see in the
    // text: "ab" must count 2, not 3.
    res("crlf", static_cast<int>(rec.size()), rec);
    rt::read_record(u, rec);
    res("crlf-2", static_cast<int>(rec.size()), rec);
    rt::read_list_unit(u, {ia, ib});
    res("crlf-list", ia * 10 + ib, "");
    // The same record is read once as a list and once by columns. The second i2 field has only the
    // "2" of "1 2" left, so a CR kept in the record would land in that field.
    rt::backspace_unit(u);
    rt::read_fmt_unit(u, "(2i2)", {ia, ib});
    res("crlf-formatted", ia * 10 + ib, "");
    rt::close_unit(u);

    raw(ph.path, "ab\ncd");
    rt::open_unit(u, ph.path, {rt::Status::Old});
    rt::read_record(u, rec);
    ios = rt::read_record(u, rec);
    res("no-final-newline", ios, rec);
    res("no-final-newline-end", rt::read_record(u, rec), "");
    // Two steps, over the end of file and over "cd", though "cd" has no line end that would mark
    // where it stops.
    rt::backspace_unit(u);
    rt::backspace_unit(u);
    ios = rt::read_record(u, rec);
    res("no-final-newline-back", ios, rec);
    rt::write_record(u, "X");
    rt::close_unit(u);
    dump("file-ph", ph.path);

    // Appending to such a file starts a new line too (gfortran writes "cdY").
    raw(ph.path, "ab\ncd");
    rt::open_unit(u, ph.path, {rt::Status::Old, rt::Action::ReadWrite, rt::Position::Append});
    EXPECT_EQ(rt::write_record(u, "Y"), 0);
    rt::close_unit(u);
    EXPECT_EQ(unit_file_text(ph.path), "ab\ncd\nY\n");

    raw(pi.path, "3 4\n5");
    rt::open_unit(u, pi.path, {rt::Status::Old});
    // The third value comes from "5", the last record, which has no line end: 3, 4 and 5 make 345.
    rt::read_list_unit(u, {ia, ib, ic});
    res("list-no-final-newline", ia * 100 + ib * 10 + ic, "");
    rt::close_unit(u);

    // 5000 characters with a "y" in the last place, so a record cut short or joined wrongly shows
    // at its end. The second record below has 5000 + 5000 + 1 = 10001 characters.
    const std::string big = std::string(4999, 'x') + "y";
    rt::open_unit(u, pj.path, {rt::Status::Replace});
    rt::write_unit(u, "(a)", {big});
    rt::write_unit(u, "(a,a,a)", {big, big, "z"});
    rt::write_record(u, "end");
    rt::rewind_unit(u);
    rt::read_record(u, rec);
    // Positions 4997 to 4999 are "xxy"; in the longer record positions 9997 to 10000 are "xxyz".
    // substr throws if the record is shorter than the start position, so a badly cut record ends
    // the test here.
    res("long-5000", static_cast<int>(rec.size()), rec.substr(4997, 3));
    rt::read_record(u, rec);
    res("long-10001", static_cast<int>(rec.size()), rec.substr(9997, 4));
    rt::backspace_unit(u);
    rt::read_record(u, rec);
    res("long-back", static_cast<int>(rec.size()), "");
    rt::backspace_unit(u);
    rt::backspace_unit(u);
    rt::read_record(u, rec);
    res("long-back-2", static_cast<int>(rec.size()), "");
    rt::rewind_unit(u);
    // 4997x skips to the last three characters, so the field must reach the far end of the long
    // record and give "xxy".
    rt::read_fmt_unit(u, "(4997x,a3)", {rec});
    res("long-field", 0, rec);
    rt::close_unit(u);

    raw(pk.path, "1 2*\n5 6\n'ab\ncd' 7\n");
    rt::open_unit(u, pk.path, {rt::Status::Old});
    // "2*" without a value stands for null items, which leave their variables unchanged. Setting
    // all four to -1 makes such an item count as -1 and not as a leftover of an earlier step.
    ia = ib = ic = id = -1;
    rt::read_list_unit(u, {ia, ib, ic, id});
    res("nulls-at-record-end", ia * 1000 + ib * 100 + ic * 10 + id, "");
    // The quoted text opens in one record and closes in the next, where the 7 for ia follows it.
    rt::read_list_unit(u, {rec, ia});
    res("quoted-over-records", ia, rec);
    rt::close_unit(u);

    raw(pl.path, " 1\n");
    rt::open_unit(u, pl.path, {rt::Status::Old});
    // The file has one record and the format asks for a second, here by its slash and below by
    // starting over for the second item.
    res("slash-past-end", rt::read_fmt_unit(u, "(i2/i2)", {ia, ib}), "");
    rt::rewind_unit(u);
    res("reversion-past-end", rt::read_fmt_unit(u, "(i2)", {ia, ib}), "");
    rt::close_unit(u);

    // The loop indexes want by the positions of got, so a step added here needs its line in the
    // fixture at the same place.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        // gfortran joins a record written after a last line without its line
        // end to that line ("cdX"); we end the line first and lose nothing.
        if (want[k] == "file-ph 7 [ab|cdX|]") {
            // The byte more is the line feed put after "cd", which had none: 3 + 3 + 2 = 8.
            EXPECT_EQ(got[k], "file-ph 8 [ab|cd|X|]");
            continue;
        }
        // A read once the end was reported: gfortran refuses it (5001), we
        // report the end again, as the control-file readers expect.
        if (want[k] == "read-past-end 5001 []" || want[k] == "formatted-past-end 5001 []") {
            // Keeps the tag of the wanted line and swaps the status: "read-past-end 5001 []"
            // becomes "read-past-end -1 []".
            EXPECT_EQ(got[k], want[k].substr(0, want[k].find(' ')) + " -1 []");
            continue;
        }
        EXPECT_EQ(got[k], want[k]);
    }
}

// Files as other systems and editors write them: CR LF line ends (a CR CR LF of a file converted
// twice too), lone CRs of old Mac text, a byte-order mark before the first line and a Ctrl-Z
// that ends a DOS file read as the plain file; in a file with line feeds a CR inside a line is kept
// as written (settings and titles hold them). A byte-order mark elsewhere is text; a rewind or a
// backspace over the first line reads it without the mark again, a backspace from the end reads the
// last line again.
TEST(Units, LineEndsAndByteOrderMarkOfOtherSystems) {
    struct Case {
        std::string text;
        std::vector<std::string> records;
    };
    const std::string bom = "\xEF\xBB\xBF";
    std::string mac_long, lf_long;
    std::vector<std::string> mac_long_records;
    // These 3000 lines ending in lone CRs fill 31890 bytes before the first line feed and must
    // still be split at each CR, whereas the short "a 1\rb 2\n" below is one record. Far fewer
    // lines could turn this into that other case.
    for (int k = 0; k < 3000; ++k) {
        mac_long += "  " + std::to_string(k) + ".5 1\r";
        mac_long_records.push_back("  " + std::to_string(k) + ".5 1");
    }
    mac_long += "y\r\nz\n";
    mac_long_records.insert(mac_long_records.end(), {"y", "z"});
    // A line end alone gives one empty record, not none. The two bytes of an incomplete mark stay
    // text; the "a" after them is a separate string, as it would otherwise be read as a digit of
    // the hex escape. Ctrl-Z is dropped only at the end of the file, even with a line end after
    // it; with "b" following it is kept.
    const std::vector<Case> cases = {
        {"a 1\r\nb 2\r\n", {"a 1", "b 2"}},
        {"a 1\r\r\nb 2", {"a 1", "b 2"}},
        {bom + "a 1\nb 2\n", {"a 1", "b 2"}},
        {bom + "a 1\r\nb\r\n", {"a 1", "b"}},
        {bom + "\n", {""}},
        {"a\n" + bom + "b\n", {"a", bom + "b"}},
        {"\xEF\xBB" + std::string("a\n"), {"\xEF\xBB" + std::string("a")}},
        {"a\nb 1\rc 2\n", {"a", "b 1\rc 2"}},
        {"a 1\rb 2\n", {"a 1\rb 2"}},
        {"a 1\rb 2\r", {"a 1", "b 2"}},
        {"a 1\r\rb 2", {"a 1", "", "b 2"}},
        {bom + "a\rb\r", {"a", "b"}},
        {"\r", {""}},
        {mac_long, mac_long_records},
        {"a 1\nb 2\n\x1A", {"a 1", "b 2"}},
        {"a 1\r\nb 2\r\n\x1A\r\n", {"a 1", "b 2"}},
        {"a 1\nb 2\x1A", {"a 1", "b 2"}},
        {"a 1\rb 2\r\x1A", {"a 1", "b 2"}},
        {"a\n\x1A\nb\n", {"a", "\x1A", "b"}},
        {"a\x1A\nb\n", {"a\x1A", "b"}},
    };
    Temp_File t("units_line_ends.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        {
            std::ofstream out(t.path, std::ios::binary);
            out << c.text;
        }
        ASSERT_EQ(rt::open_unit(22, t.path, {rt::Status::Old, rt::Action::Read}), 0);
        std::vector<std::string> got;
        std::string rec;
        while (rt::read_record(22, rec) == 0)
            got.push_back(rec);
        // Compared inside EXPECT_TRUE so that a failure prints the number of records and not the
        // contents of some 3000 of them.
        EXPECT_TRUE(got == c.records) << got.size() << " records";
        if (!got.empty()) {
            ASSERT_EQ(rt::rewind_unit(22), 0);
            ASSERT_EQ(rt::read_record(22, rec), 0);
            EXPECT_EQ(rec, got[0]);
            // Returns to the very start of the file, where a byte-order mark may stand; the record
            // must come back without it, as after the rewind.
            ASSERT_EQ(rt::backspace_unit(22), 0);
            ASSERT_EQ(rt::read_record(22, rec), 0);
            EXPECT_EQ(rec, got[0]);
            // Runs on to the end of file, so of the two steps back below the first takes back the
            // end and the second goes over the last record.
            while (rt::read_record(22, rec) == 0) {
            }
            ASSERT_EQ(rt::backspace_unit(22), 0);
            ASSERT_EQ(rt::backspace_unit(22), 0);
            ASSERT_EQ(rt::read_record(22, rec), 0);
            EXPECT_EQ(rec, got.back());
        }
        rt::close_unit(22);
    }
}

// A named pipe (a program's output read as a file) gives its lines as they come: nothing is
// read ahead that the pipe cannot give back, CR LF and lone CRs alike.
TEST(Units, NamedPipeLinesAreReadAsTheyCome) {
    for (const std::string text : {"a 1\nb 2\n", "a 1\r\nb 2\r\n", "a 1\rb 2\r"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        Temp_File t("units_pipe");
        std::remove(t.path.c_str());
        ASSERT_EQ(::mkfifo(t.path.c_str(), 0600), 0);
        // Opening a named pipe normally waits until the other end is opened too, so writing and
        // reading need two threads. The thread uses text and t by reference and is joined before
        // either goes out of scope.
        std::thread writer([&] { std::ofstream(t.path, std::ios::binary) << text; });
        ASSERT_EQ(rt::open_unit(22, t.path, {rt::Status::Old, rt::Action::Read}), 0);
        std::vector<std::string> got;
        std::string rec;
        while (rt::read_record(22, rec) == 0)
            got.push_back(rec);
        rt::close_unit(22);
        writer.join();
        // Without a line feed the whole text is one record: its inner CR stays and the last one is
        // dropped. The same bytes in a plain file give two records, as the line-end cases above
        // show.
        const bool mac = text.find('\n') == std::string::npos;
        EXPECT_TRUE(got == (mac ? std::vector<std::string>{"a 1\rb 2"}
                                : std::vector<std::string>{"a 1", "b 2"}))
            << testing::PrintToString(got);
    }
}

// Records of every length up to the bound are read whole, the records after them too, with a
// NUL kept and the last one without a line end; one past it stops the run naming the file and
// the line.
TEST(Units, RecordsUpToTheBoundAndPast) {
    const std::size_t max = rt::Max_Record_Length;
    struct Case {
        std::string text;
        std::vector<std::string> records; // read before the end, or before the refusal
        bool refused;
    };
    const std::string longest(max, 'x');
    // The text with NULs is built with its length, 9, because a plain literal would stop at the
    // first NUL. The refused cases are one character over the bound, with and without a line end,
    // and a run of NULs three times the bound that has no line feed at all.
    const std::vector<Case> cases = {
        {"a\n" + longest + "\nb\n", {"a", longest, "b"}, false},
        {"a\n" + longest, {"a", longest}, false},
        {"a\r\n" + std::string(300, 'y') + "\n", {"a", std::string(300, 'y')}, false},
        {std::string("n\0l\nla\0st", 9), {std::string("n\0l", 3), std::string("la\0st", 5)}, false},
        {"a\n" + longest + "x\nb\n", {"a"}, true},
        {"a\n" + longest + "x", {"a"}, true},
        {std::string(3 * max, '\0'), {}, true},
    };
    Temp_File t("units_bound.txt");
    for (const Case &c : cases) {
        // Only the size is traced, as the text itself can run to millions of characters.
        SCOPED_TRACE(c.text.size());
        {
            std::ofstream out(t.path, std::ios::binary);
            out << c.text;
        }
        ASSERT_EQ(rt::open_unit(22, t.path, {rt::Status::Old, rt::Action::Read}), 0);
        std::vector<std::string> got;
        std::string rec;
        bool refused = false;
        try {
            while (rt::read_record(22, rec) == 0)
                got.push_back(rec);
        } catch (const rt::Record_Too_Long &e) {
            refused = true;
            EXPECT_EQ(e.status, 1);
            EXPECT_EQ(std::string(e.what()),
                      " => " + t.path + ", line " + std::to_string(got.size() + 1) +
                          ": a line longer than 16777216 characters: not a text file of the "
                          "suite");
        }
        // Reached after a refusal as well, since the exception is caught above: the unit has to be
        // closed before the next case rewrites the file and opens it again.
        rt::close_unit(22);
        EXPECT_EQ(refused, c.refused);
        EXPECT_TRUE(got == c.records) << got.size() << " records";
    }
}
