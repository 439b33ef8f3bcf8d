/*
 * Reads small numor fixtures, and damaged copies made on the fly, and compares the filled record,
 * the error flag and the exact message text with expected values. Counts in the fixtures follow a
 * formula of frame and pixel, so one helper can check a column without stored reference data. The
 * frame-by-frame tests compare with a whole-file parse of the same bytes instead. Errors come back
 * through globals, so they have to be looked at before the next read. Several streaming steps
 * share one record on purpose, because the reader carries state from call to call, and their order
 * matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "library/raw_data/raw_data.h"
#include "library/runtime/units.h"
#include "tests/library/raw_data/raw_test_util.h"

namespace {

using namespace lkrn_raw_data;
using raw_test::data_path;
using raw_test::write_test_file;

// The record is returned whether or not the read succeeded, so the caller has to check ERR_Numor
// itself. A new record is used for each call, so nothing carries over from another file.
SXTAL_Numor_Type read_sxtal(const std::string &file, const char *instrument, bool header = false) {
    SXTAL_Numor_Type n;
    Read_SXTAL_Numor(data_path(file), instrument, n, header);
    return n;
}

// Frame f of the fixtures: time f s, monitor 5000 + f, total counts, angles j at
// 10 j + 0.1 f degrees; pixel q counts 100 f + q.
void expect_frame(const SXTAL_Numor_Type &n, std::size_t column, int f, int angles) {
    SCOPED_TRACE("frame " + std::to_string(f));
    // The total is summed as an integer from the formula, not from the record, so a wrong count
    // cannot hide in a matching total. Frame 2 with 6 pixels gives 6 * 200 + 21 = 1221.
    int total = 0;
    for (int q = 1; q <= n.pixel_count; ++q) {
        // Pixels and frames are numbered from 1, rows and columns from 0: pixel 6 of frame 2 is
        // 206 in row 5. Whole numbers this small are exact in a float, so plain equality holds.
        EXPECT_EQ(n.counts(static_cast<std::size_t>(q - 1), column), 100.0f * f + q);
        total += 100 * f + q;
    }
    EXPECT_FLOAT_EQ(n.frame_values(0, column), 1.0f * f);
    EXPECT_FLOAT_EQ(n.frame_values(1, column), 5000.0f + f);
    EXPECT_FLOAT_EQ(n.frame_values(2, column), static_cast<float>(total));
    // Angles start in row 3, below time, monitor and total: angle 1 of frame 2 is 10.2. Only as
    // many rows as the caller names are checked, so a frame with fewer angles needs its own check
    // of the rest.
    for (int j = 1; j <= angles; ++j)
        EXPECT_FLOAT_EQ(n.frame_values(static_cast<std::size_t>(2 + j), column),
                        10.0f * j + 0.1f * f);
}

TEST(SxtalNumors, Q2HeaderAndFrames) {
    const SXTAL_Numor_Type n = read_sxtal("q2.num", "Q2");
    // ASSERT rather than EXPECT, here and after the other reads whose matrices are indexed: a
    // failed read may leave them smaller than the code below assumes.
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(n.numor, 12345);
    EXPECT_EQ(n.instrument, "Q2");
    EXPECT_EQ(n.header, "UserName01   01-Jan-26 10:11:12");
    EXPECT_EQ(n.title, "Ho2Ti2O7 single crystal");
    EXPECT_EQ(n.scan_type, "omega");
    EXPECT_EQ(n.principal_angle, 3);
    EXPECT_EQ(n.angle_count, 2);
    EXPECT_EQ(n.frame_count, 3);
    EXPECT_EQ(n.angle_calc_type, 1);
    EXPECT_EQ(n.pixel_count, 6);
    // Indices 0 to 6 hold 1025 to 1031, and index 7 must be 0, so nothing may run on into the last
    // place.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(n.int_values[static_cast<std::size_t>(k)], 1025 + k);
    EXPECT_EQ(n.int_values[7], 0);
    // F 1 value k is 1.5 k except the named ones.
    auto f1 = [](int k) { return 1.5f * k; };
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(n.hmin[k], f1(1 + static_cast<int>(k)));
        EXPECT_FLOAT_EQ(n.hmax[k], f1(22 + static_cast<int>(k)));
        EXPECT_FLOAT_EQ(n.dh[k], f1(25 + static_cast<int>(k)));
        EXPECT_FLOAT_EQ(n.scan[k], f1(36 + static_cast<int>(k)));
        // The matrix lies by rows from value 9: ub[1][2] is value 9 + 3 + 2 = 14, which is 21.0. A
        // transposed read would put value 16, or 24.0, there and fail.
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(n.ub[k][j], f1(9 + 3 * static_cast<int>(k) + static_cast<int>(j)));
    }
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(n.angles[k], f1(4 + static_cast<int>(k)));
    EXPECT_FLOAT_EQ(n.wavelength, 1.2345f);
    EXPECT_FLOAT_EQ(n.extra_value, 77.5f);
    // The preset still follows the formula, 1.5 * 39 = 58.5, between scalars checked against
    // literals of their own.
    EXPECT_FLOAT_EQ(n.preset, f1(39));
    EXPECT_FLOAT_EQ(n.coupling_factor, 0.25f);
    EXPECT_FLOAT_EQ(n.setpoint_temp, 10.0f);
    EXPECT_FLOAT_EQ(n.regulated_temp, 10.5f);
    EXPECT_FLOAT_EQ(n.sample_temp, 11.0f);
    EXPECT_FLOAT_EQ(n.voltmeter, 0.125f);
    EXPECT_FLOAT_EQ(n.magnetic_field, 2.5f);
    // One row per pixel and one column per frame. The 5 rows of frame_values are time, monitor and
    // total plus the 2 angles, so a fixture with another angle count needs another number here.
    ASSERT_EQ(n.counts.rows(), 6u);
    ASSERT_EQ(n.counts.cols(), 3u);
    ASSERT_EQ(n.frame_values.rows(), 5u);
    for (int f = 1; f <= 3; ++f)
        expect_frame(n, static_cast<std::size_t>(f - 1), f, 2);
    // A whole-file read fills neither the file name nor the frame selection; the Q58 tests further
    // down expect both to be set.
    EXPECT_TRUE(n.file_name.empty());
    EXPECT_TRUE(n.selected_frames.empty());

    // The instrument name is accepted in lower case and with a leading blank. A header-only read
    // still gives the pixel count but leaves both matrices empty.
    const SXTAL_Numor_Type h = read_sxtal("q2.num", " q2", true);
    EXPECT_FALSE(ERR_Numor);
    // The header-only request must not outlast its call, or it would show in this global.
    EXPECT_FALSE(Numor_Header_Only);
    EXPECT_EQ(h.pixel_count, 6);
    EXPECT_TRUE(h.counts.empty());
    EXPECT_TRUE(h.frame_values.empty());

    // A numor without frames is valid: the 6 rows are there, with 0 columns, and no error is
    // raised.
    const SXTAL_Numor_Type z = read_sxtal("q2_no_frames.num", "Q2");
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(z.counts.rows(), 6u);
    EXPECT_EQ(z.counts.cols(), 0u);
    EXPECT_EQ(z.frame_values.cols(), 0u);
}

TEST(SxtalNumors, ScanTypes) {
    // Seven values in frame 2: a q-scan; the surplus beyond the column's 5 rows is dropped.
    const SXTAL_Numor_Type seven = read_sxtal("q2_seven.num", "Q2");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(seven.scan_type, "q-scan");
    EXPECT_EQ(seven.frame_values.rows(), 5u);
    // Column 1 is the frame with the surplus values, so this shows that dropping them leaves its
    // own five intact.
    expect_frame(seven, 1, 2, 2);
    // A blank scan type becomes q-scan on this path, whereas the Q58 selection test expects a
    // blank one to stay blank.
    const SXTAL_Numor_Type blank = read_sxtal("q2_blank_scan.num", "Q2");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(blank.scan_type, "q-scan");
    // Only the first angle of frame 3 follows the formula here; the row of the second, index 4,
    // must read as 0.
    expect_frame(blank, 2, 3, 1);
    EXPECT_EQ(blank.frame_values(4, 2), 0.0f);

    const SXTAL_Numor_Type q13 = read_sxtal("q13.num", " q13");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(q13.instrument, "Q13");
    expect_frame(q13, 0, 1, 2);
    const SXTAL_Numor_Type q47 = read_sxtal("q47.num", "Q47");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(q47.scan_type, "omega");
    expect_frame(q47, 2, 3, 2);
}

// Each refusal is pinned by its full message, leading blank included, so rewording a message in
// the reader means changing this table too. The later parts check what a refused read leaves in
// the record and which odd inputs are no failure at all.
TEST(SxtalNumors, Failures) {
    struct Case {
        const char *file;
        const char *instrument;
        // A std::string rather than a char pointer, because the message for the missing file is
        // put together with its path at run time.
        std::string message;
    };
    const Case cases[] = {
        {"q13_point.num", "Q13", "This numor was made using Point detector in the Q13 Instrument"},
        {"q47_short.num", "Q47",
         "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:012345"},
        {"q2_short_counts.num", "Q2", "Problem reading Counts in the Frame: 3"},
        {"q2.num", "Q13", "This numor does not correspond with Q13 Format"},
        {"q13.num", "Q47", "This numor does not correspond with Q47 Format"},
        {"q2.num", "Q58", "This numor does not match with Q58 Format"},
        {"q2_no_a2.num", "Q2", " A bad Block A-Type has been found"},
        {"missing.num", "Q2",
         " Problems trying to read the Numor for Q2 Instrument in file " +
             data_path("missing.num")},
        {"q2.num", "Q2X", " Not Implemented for the SXTAL Instrument name: Q2X"},
        {"q2.num.Z", "Q2",
         " Numor file is compressed. Please uncompress the numor before to use this routine"},
    };
    for (const Case &c : cases) {
        SXTAL_Numor_Type n;
        Read_SXTAL_Numor(data_path(c.file), c.instrument, n);
        EXPECT_TRUE(ERR_Numor) << c.file;
        EXPECT_EQ(ERR_Numor_Mess, c.message) << c.file;
        EXPECT_FALSE(Numor_Header_Only);
    }
    // A header of a million frames of a million pixels (a damaged file) sizes nothing.
    std::ifstream in(data_path("q2.num"));
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // These and their replacements are equally long: "       3" and " 1000000" both take eight
    // characters, so the edit changes the numbers without shifting any column.
    const std::string frames = "    1001       2    1003       3       2    1006       3";
    const std::string pixels = "    1021    1022    1023       6";
    // If the fixture changes and the text is no longer there, replace would throw on the npos
    // position; the assertion names the cause first.
    ASSERT_NE(text.find(frames), std::string::npos);
    ASSERT_NE(text.find(pixels), std::string::npos);
    text.replace(text.find(frames), frames.size(),
                 "    1001       2    1003       3       2    1006 1000000");
    text.replace(text.find(pixels), pixels.size(), "    1021    1022    1023 1000000");
    SXTAL_Numor_Type huge;
    Read_SXTAL_Numor(write_test_file("q2_huge.num", text), "Q2", huge);
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess,
              " The frames of the numor are more than the memory holds: 1000000 pixels in "
              "1000000 frames");
    // The frame-by-frame layout alike, before its list of frames is made.
    {
        std::string t = raw_test::read_file(data_path("q58.num"));
        // Both numbers are blown up, the frames and the pixels, and the message must quote the
        // two. Each edit keeps the field at eight characters, as above.
        for (const auto &[from, to] :
             {std::pair<std::string, std::string>{"    1006      10", "    1006 9999999"},
              {"    1023      12", "    1023 9999999"}}) {
            ASSERT_NE(t.find(from), std::string::npos) << from;
            t.replace(t.find(from), from.size(), to);
        }
        SXTAL_Numor_Type q58;
        Read_SXTAL_Numor(write_test_file("q58_huge.num", t), "Q58", q58);
        EXPECT_TRUE(ERR_Numor);
        EXPECT_EQ(ERR_Numor_Mess, " The frames of the numor are more than the memory holds: "
                                  "9999999 pixels in 9999999 frames");
        EXPECT_TRUE(q58.selected_frames.empty());
    }
    // What was read before the failure stays.
    SXTAL_Numor_Type p;
    // The point-detector refusal comes after the numor and scan type are stored, while the pixel
    // count and wavelength are still 0.
    Read_SXTAL_Numor(data_path("q13_point.num"), "Q13", p);
    EXPECT_EQ(p.numor, 12345);
    EXPECT_EQ(p.instrument, "Q13");
    EXPECT_EQ(p.scan_type, "omega");
    EXPECT_EQ(p.pixel_count, 0);
    EXPECT_EQ(p.wavelength, 0.0f);
    SXTAL_Numor_Type s;
    // This file fails in frame 2, so frame 1, in column 0, must already be complete.
    Read_SXTAL_Numor(data_path("q47_short.num"), "Q47", s);
    expect_frame(s, 0, 1, 2);
    // A dot and capital Z in a folder's name is no compressed numor.
    const auto folder =
        std::filesystem::temp_directory_path() / ("Mr.Zhang_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(data_path("q2.num"), folder / "q2.num",
                               std::filesystem::copy_options::overwrite_existing);
    SXTAL_Numor_Type z;
    Read_SXTAL_Numor((folder / "q2.num").string(), "Q2", z);
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    // The check above is an EXPECT, which lets the test go on, so the folder is removed even when
    // the read fails.
    std::filesystem::remove_all(folder);
    // An empty name is no failure and leaves the record.
    SXTAL_Numor_Type e;
    // The 9 is a marker: a reader that reset the record before looking at the name would wipe it.
    // A name of blanks alone counts as empty.
    e.numor = 9;
    Read_SXTAL_Numor("  ", "Q2", e);
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(e.numor, 9);
}

std::string q58() {
    return data_path("q58.num");
}

// Gives the frame-by-frame tests a reference that does not depend on the streaming code: the same
// fixture relabelled, with frame f in column f - 1. The record is returned even if the parse
// failed, as EXPECT only notes the failure.
SXTAL_Numor_Type whole_q58() {
    // Every frame of the file, read by a whole-file parse (Q47 rules: exact value counts).
    SXTAL_Numor_Type n;
    std::string text = raw_test::read_file(q58());
    // Only the first "Q58 " is replaced, by a tag of the same length, so the line keeps its
    // layout.
    text.replace(text.find("Q58 "), 4, "Q47 ");
    Read_SXTAL_Numor(write_test_file("q58_as_q47.num", text), "Q47", n);
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    return n;
}

// The column is the place in the selection, the frame its number in the file. For the selection
// {3, 1}, column 0 is compared with column 2 of the whole read. Rows are taken from the whole
// read, so the record must have at least as many.
void expect_same_frame(const SXTAL_Numor_Type &n, std::size_t column, const SXTAL_Numor_Type &whole,
                       int frame) {
    const auto f = static_cast<std::size_t>(frame - 1);
    for (std::size_t r = 0; r < whole.counts.rows(); ++r)
        EXPECT_EQ(n.counts(r, column), whole.counts(r, f)) << frame;
    for (std::size_t r = 0; r < whole.frame_values.rows(); ++r)
        EXPECT_EQ(n.frame_values(r, column), whole.frame_values(r, f)) << frame;
}

TEST(StreamingNumors, FrameSelections) {
    const SXTAL_Numor_Type whole = whole_q58();
    SXTAL_Numor_Type n;
    struct Case {
        std::vector<int> frames;
        std::vector<int> selected;
    };
    // Numbers outside 1 to 10 are dropped without an error, while order and repeats are kept: {0,
    // 5, 99} gives {5}, and {10, 1, 10} stays three columns. Going backwards, as in {9, 8, 7},
    // must work too.
    const Case cases[] = {
        {{0, 5, 99}, {5}},          {{3, 1}, {3, 1}}, {{2, 2}, {2, 2}},
        {{10, 1, 10}, {10, 1, 10}}, {{4}, {4}},       {{9, 8, 7}, {9, 8, 7}},
    };
    for (const Case &c : cases) {
        // The same record serves all the cases, so each call has to replace the previous selection
        // and its columns.
        Read_SXTAL_Numor(q58(), "Q58", n, std::nullopt, std::span<const int>(c.frames));
        ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
        EXPECT_EQ(n.selected_frames, c.selected);
        // The frame count stays that of the file, however few frames are selected.
        EXPECT_EQ(n.frame_count, 10);
        ASSERT_EQ(n.counts.cols(), c.selected.size());
        for (std::size_t j = 0; j < c.selected.size(); ++j)
            expect_same_frame(n, j, whole, c.selected[j]);
    }
    EXPECT_EQ(n.file_name, q58());
    EXPECT_EQ(n.header_lines, 28);
    EXPECT_EQ(n.frame_lines, 9);
    EXPECT_EQ(n.scan_type, ""); // a blank scan type stays blank
    EXPECT_EQ(n.numor, 58001);

    // The header is not parsed again for the same file: a changed field survives.
    n.title = "kept";
    const std::vector<int> four{4};
    Read_Numor_Q58(q58(), n, std::span<const int>(four));
    EXPECT_EQ(n.title, "kept");
    expect_same_frame(n, 0, whole, 4);

    // Once 0 and -1 are dropped nothing is left, which is an error, unlike a list with at least
    // one valid frame. The earlier selection must be gone as well.
    const std::vector<int> none{0, -1};
    Read_Numor_Q58(q58(), n, std::span<const int>(none));
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess, " Invalid frames selection.");
    EXPECT_TRUE(n.selected_frames.empty());
    // An empty list is refused in the same way; it does not mean all frames. Those are read when
    // the argument is left out.
    const std::vector<int> empty;
    Read_Numor_Q58(q58(), n, std::span<const int>(empty));
    EXPECT_EQ(ERR_Numor_Mess, " Invalid frames selection.");
}

TEST(StreamingNumors, HeaderOnlyThenAllFrames) {
    const SXTAL_Numor_Type whole = whole_q58();
    SXTAL_Numor_Type n;
    // After a header-only read, the second call on the same record must still fetch the frames,
    // although the header is already known.
    Read_SXTAL_Numor(q58(), "q58", n, true);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_TRUE(n.counts.empty());
    EXPECT_EQ(n.pixel_count, 12);
    Read_SXTAL_Numor(q58(), "Q58", n);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    ASSERT_EQ(n.counts.cols(), 10u);
    for (int f = 1; f <= 10; ++f)
        expect_same_frame(n, static_cast<std::size_t>(f - 1), whole, f);
    // Once the last frame was read the file stands at its end; the next call goes on.
    const std::vector<int> again{10, 1};
    Read_Numor_Q58(q58(), n, std::span<const int>(again));
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    expect_same_frame(n, 0, whole, 10);
    expect_same_frame(n, 1, whole, 1);
}

// One record goes through all these files, so each step also shows that a failure does not spoil
// the next call.
TEST(StreamingNumors, Failures) {
    SXTAL_Numor_Type n;
    // Frames of different lengths: the first one out of step is named.
    const std::vector<int> six{6};
    Read_Numor_Q58(data_path("q58_uneven.num"), n, std::span<const int>(six));
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess,
              "Problem reading the Frame: 6, it does not start with the frame separator line");
    Read_Numor_Q58(data_path("q58_short_frame.num"), n, std::span<const int>(six));
    EXPECT_EQ(ERR_Numor_Mess,
              "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 6, "
              "Numor:058003");

    // A failed header leaves no file name behind, and no file open.
    const std::string noframe =
        write_test_file("q58_noframe.num", "RRRRRRRRRR\n       1       0\n");
    Read_Numor_Q58(noframe, n);
    EXPECT_EQ(ERR_Numor_Mess, " " + noframe + " has no frame.");
    EXPECT_TRUE(n.file_name.empty());
    // A separator on the very first line leaves no lines for a header.
    const std::string nohead = write_test_file("q58_nohead.num", "SSSSSSSSSS\nline\n");
    Read_Numor_Q58(nohead, n);
    EXPECT_EQ(ERR_Numor_Mess, " " + nohead + " has no header.");
    // This file exists and is well formed but belongs to another instrument, so the refusal comes
    // only after its contents were looked at. That makes it the case where a file could be left
    // open.
    const std::string q2 = data_path("q2.num");
    Read_Numor_Q58(q2, n);
    EXPECT_EQ(ERR_Numor_Mess, "This numor does not match with Q58 Format");
    EXPECT_TRUE(n.file_name.empty());
    // Looks through units 1 to 499 for one still connected to the refused file; units without a
    // file are skipped.
    for (int u = 1; u <= 499; ++u)
        if (auto f = lkrn_runtime::unit_file(u)) {
            EXPECT_NE(*f, q2) << u;
        }
    Read_Numor_Q58(data_path("nothere.num"), n);
    EXPECT_EQ(ERR_Numor_Mess, " The file " + data_path("nothere.num") + " does not exist.");

    // Moving to another file closes the previous one.
    Read_Numor_Q58(q58(), n);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    Read_Numor_Q58(data_path("q58_short_frame.num"), n, std::span<const int>(six));
    // Only the old file must be gone. The new one is not looked for, since the streaming reader
    // may hold it between calls.
    for (int u = 1; u <= 499; ++u)
        if (auto f = lkrn_runtime::unit_file(u)) {
            EXPECT_NE(*f, q58()) << u;
        }
}

TEST(NumorFrames, CountNumorLines) {
    // Starting at -1 keeps an untouched output from passing for a count.
    int h = -1, f = -1;
    Count_Numor_Lines(q58(), h, f);
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(h, 28);
    EXPECT_EQ(f, 9);
    struct Case {
        const char *name;
        const char *text;
        const char *suffix;
    };
    // A separator on the last line, with nothing below it, counts as no frame, just like a file
    // without any separator.
    const Case cases[] = {
        {"first_separator.num", "SSSSSSSSSS\nx\n", " has no header."},
        {"no_separator.num", "RRRRRRRRRR\nx\n", " has no frame."},
        {"last_separator.num", "RRRRRRRRRR\nx\nSSSSSSSSSS\n", " has no frame."},
    };
    for (const Case &c : cases) {
        const std::string path = write_test_file(c.name, c.text);
        Count_Numor_Lines(path, h, f);
        EXPECT_TRUE(ERR_Numor);
        EXPECT_EQ(ERR_Numor_Mess, " " + path + c.suffix);
        for (int u = 1; u <= 499; ++u)
            if (auto file = lkrn_runtime::unit_file(u)) {
                EXPECT_NE(*file, path) << "left open on unit " << u;
            }
    }
    Count_Numor_Lines("/nonexistent/q.num", h, f);
    EXPECT_EQ(ERR_Numor_Mess, " The file /nonexistent/q.num does not exist.");
}

// The conversion takes the detector shape and the efficiencies from the global Current_Instrm, so
// these must be set before each call, as must the shape of the image.
TEST(NumorFrames, FrameToImage) {
    Current_Instrm.horiz_pxel = 3;
    Current_Instrm.vert_pxel = 2;
    SXTAL_Numor_Type n;
    Init_SXTAL_Numor(n, 0, 6, 2);
    for (std::size_t k = 0; k < 6; ++k) {
        // Frame 1 holds 1 to 6 and frame 2 holds 10 to 60, so a result from the wrong frame is
        // seen at once.
        n.counts(k, 0) = static_cast<float>(k + 1);
        n.counts(k, 1) = static_cast<float>(10 * (k + 1));
    }
    using Image = lkrn_dense_matrix::Dense_Matrix<float>;
    // image(i, j) by orientation, from counts c1..c6 of frame 1.
    const Image expected[4] = {
        {{1, 4}, {2, 5}, {3, 6}},
        {{1, 4}, {2, 5}, {3, 6}},
        {{5, 6}, {3, 4}, {1, 2}},
        {{6, 3}, {5, 2}, {4, 1}},
    };
    for (int o = 1; o <= 4; ++o) {
        // The image starts at -1, a value no count has, so a cell that was not written shows up.
        Image image(3, 2, -1.0f);
        Numor_Frame_To_Image(1, o, n, image);
        EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
        EXPECT_EQ(image, expected[o - 1]) << "orientation " << o;
    }
    Image image(3, 2, -1.0f);
    Numor_Frame_To_Image(2, 5, n, image);
    EXPECT_EQ(image, Image(3, 2, -1.0f)); // other orientations leave the image
    // Each cell is multiplied by its efficiency. Frame 2 gives {10, 40}, {20, 50}, {30, 60}, so 40
    // * 2 = 80, 20 * 0.5 = 10 and 60 * 0 = 0.
    Current_Instrm.alphas = Image{{1, 2}, {0.5f, 1}, {1, 0}};
    Numor_Frame_To_Image(2, 1, n, image, true);
    EXPECT_EQ(image, (Image{{10, 80}, {10, 50}, {30, 0}}));

    struct Case {
        int frame;
        int h, v;
        std::size_t alpha_rows;
        std::string message;
    };
    // The order of the checks shows here: a 4 x 2 detector also disagrees with the 3 x 2 image,
    // but its 8 pixels against 6 are reported first. The 2 x 2 detector fits in the 6 pixels and
    // so gets as far as the image check.
    const Case cases[] = {
        {3, 3, 2, 3, " The frame 3 is not a frame of the numor (1 to 2)"},
        {0, 3, 2, 3, " The frame 0 is not a frame of the numor (1 to 2)"},
        {1, 4, 2, 3, " The detector of 4 x 2 pixels does not fit in the 6 pixels of the numor"},
        {1, 2, 2, 3, " The image is not shaped as the detector: 2 x 2 pixels"},
        {1, 3, 2, 2, " The pixel efficiencies (alphas) are not shaped as the image"},
    };
    for (const Case &c : cases) {
        Current_Instrm.horiz_pxel = c.h;
        Current_Instrm.vert_pxel = c.v;
        Current_Instrm.alphas.assign(c.alpha_rows, 2, 1.0f);
        Image img(3, 2, 0.0f);
        Numor_Frame_To_Image(c.frame, 1, n, img, true);
        EXPECT_TRUE(ERR_Numor);
        EXPECT_EQ(ERR_Numor_Mess, c.message);
    }
}

} // namespace
