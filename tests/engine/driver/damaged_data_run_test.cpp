// Whole runs of the examples on GSAS data files damaged as files get damaged: a
// record blanked in the middle of the bank, the file cut inside a record. The value
// sets that a record does not write are no points of count zero: the run either
// stops at the record, named by file and line, or refines the points written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace damaged_data {

const fs::path Example_Folder = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

struct Damaged_Example {
    const char *code, *data;
    int per_record, width; // value sets a record, characters a set
};

const Damaged_Example Cases[] = {
    {"pbso4n", "PBSO4.CWN", 10, 8},        // STD, a number of counters before each count
    {"pbso4x", "PBSO4.XRA", 10, 8},        // STD, counts alone
    {"lamno3n", "LaMnO3_50k.gsas", 5, 16}, // ESD, count and sigma
};

// The example's files in folder, the data file's lines given back to be changed.
std::vector<std::string> copy_example(const Damaged_Example &e, const fs::path &folder) {
    fs::create_directories(folder);
    for (const auto &f : fs::directory_iterator(Example_Folder / e.code))
        fs::copy_file(f.path(), folder / f.path().filename());
    std::vector<std::string> lines = lkrn_test::lines_of(folder / e.data);
    for (std::string &l : lines)
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
    return lines;
}

void write_lines(const fs::path &file, const std::vector<std::string> &lines) {
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < lines.size(); ++i)
        out << lines[i] << (i + 1 < lines.size() ? "\n" : "");
}

// kstr's run in folder; the status.
int run_in(const fs::path &folder, const std::string &code) {
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    const int status = lkrn_test::run_refinement(code);
    fs::current_path(back);
    lkrn_work_arrays::Deallocate_Work_Arrays();
    return status;
}

// The final values and sigmas of the refined parameters.
std::vector<std::string> final_values(const fs::path &out) {
    std::vector<std::string> v;
    for (const std::string &l : lkrn_test::lines_of(out))
        if (l.find("->  Parameter number") != std::string::npos &&
            l.find("( +/-") != std::string::npos)
            v.push_back(l);
    return v;
}

bool said(const std::string &text) {
    for (const auto &m : lkrn_test::Captured_Messages)
        if (m == text)
            return true;
    return false;
}

// A blank record in the middle of the bank used to be read as ten points of count 1
// and variance 1, and the runs ended normally with Rwp two to five times too high.
TEST(Damaged_Data_Run, BlankRecordInTheBankStopsTheRunAtItsLine) {
    lkrn_test::Scratch_Dir dir;
    for (const Damaged_Example &e : Cases) {
        SCOPED_TRACE(e.code);
        const fs::path folder = dir.path() / e.code;
        std::vector<std::string> lines = copy_example(e, folder);
        ASSERT_EQ(lines[1].compare(0, 4, "BANK"), 0);
        lines[102].clear(); // line 103, the 101st record
        write_lines(folder / e.data, lines);
        EXPECT_EQ(run_in(folder, e.code), 1);
        const std::string stop = " => Error in the input GSAS-file " + std::string(e.data) +
                                 ", line 103: the value set of point " +
                                 std::to_string(100 * e.per_record + 1) + " (columns 1-" +
                                 std::to_string(e.width) + ") is blank";
        EXPECT_TRUE(said(stop)) << stop;
        EXPECT_FALSE(fs::exists(folder / (std::string(e.code) + ".prf")));
        std::ifstream a(Example_Folder / e.code / (std::string(e.code) + ".pcr"));
        std::ifstream b(folder / (std::string(e.code) + ".pcr"));
        std::stringstream sa, sb;
        sa << a.rdbuf();
        sb << b.rdbuf();
        EXPECT_TRUE(sa.str() == sb.str()) << "the control file was written back";
    }
}

// A file cut inside a record refines the value sets it holds whole, as the same
// points in a file whose bank declares just them; the short bank is said.
TEST(Damaged_Data_Run, FileCutInsideARecordRefinesTheSetsWritten) {
    lkrn_test::Scratch_Dir dir;
    constexpr int Records = 200;
    for (const Damaged_Example &e : Cases) {
        SCOPED_TRACE(e.code);
        const int half = e.per_record / 2, points = Records * e.per_record + half;
        const fs::path cut = dir.path() / e.code / "cut", whole = dir.path() / e.code / "whole";
        std::vector<std::string> lines = copy_example(e, cut);
        copy_example(e, whole);
        const std::string bank = lines[1];
        // The records up to that of line Records + 3, cut half a set after its half.
        lines.resize(Records + 3);
        const std::string last = lines.back();
        lines.back() = last.substr(0, static_cast<std::size_t>(half * e.width + e.width / 2));
        write_lines(cut / e.data, lines);
        // The same points, declared.
        lines.back() = last.substr(0, static_cast<std::size_t>(half * e.width));
        std::istringstream items(bank.substr(4));
        std::string ibank, nchan;
        items >> ibank >> nchan;
        const auto at = bank.find(nchan, 4 + bank.substr(4).find(ibank) + ibank.size());
        lines[1] = bank.substr(0, at) + std::to_string(points) + bank.substr(at + nchan.size());
        write_lines(whole / e.data, lines);

        EXPECT_EQ(run_in(cut, e.code), 0);
        EXPECT_TRUE(said(" => Warning: the GSAS bank of " + std::string(e.data) +
                         " (BANK line 2) declares " + nchan + " points, the file holds " +
                         std::to_string(points) + " (up to line " + std::to_string(Records + 3) +
                         ")"));
        EXPECT_EQ(run_in(whole, e.code), 0);
        const auto cut_values = final_values(cut / (std::string(e.code) + ".out"));
        ASSERT_FALSE(cut_values.empty());
        EXPECT_EQ(cut_values, final_values(whole / (std::string(e.code) + ".out")));
    }
}

// A zero sigma in the data used to weigh its point as a variance of 1 (2000 times
// the weight of its neighbours in the ESD file, five in the x y sigma one) without a
// word from the GSAS readers: both readers now say it, with the first point's line.
TEST(Damaged_Data_Run, ZeroSigmaIsSaidWithItsLine) {
    lkrn_test::Scratch_Dir dir;
    const struct {
        const char *code, *data;
        std::size_t line, from, width; // the sigma's line and columns
    } cases[] = {
        {"lamno3n", "LaMnO3_50k.gsas", 103, 8, 8},
        {"lab6tof", "PG3_17541.xye", 2007, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const fs::path folder = dir.path() / c.code;
        fs::create_directories(folder);
        for (const auto &f : fs::directory_iterator(Example_Folder / c.code))
            fs::copy_file(f.path(), folder / f.path().filename());
        std::vector<std::string> lines = lkrn_test::lines_of(folder / c.data);
        std::string &l = lines[c.line - 1];
        if (c.width > 0) {
            l.replace(c.from, c.width, "      0.");
        } else {
            l = l.substr(0, l.rfind(' ')) + " 0.0";
        }
        write_lines(folder / c.data, lines);
        EXPECT_EQ(run_in(folder, c.code), 0);
        const std::string warning = " => Warning: 1 points of " + std::string(c.data) +
                                    " have zero sigma (the first on line " +
                                    std::to_string(c.line) + "): their variance is taken as 1";
        EXPECT_TRUE(said(warning)) << warning;
        EXPECT_EQ(lkrn_test::count_lines(folder / (std::string(c.code) + ".out"), warning), 1);
    }
}

// Values no measurement gives stop the run at their line: a counter and its count that do
// not read ("NaN10"), a count or a sigma that is not a number, a negative sigma (squared, it
// passed for a good one without a word).
TEST(Damaged_Data_Run, ValuesNoMeasurementGivesStopTheRunAtTheirLine) {
    lkrn_test::Scratch_Dir dir;
    const std::string no_number = "holds a value that is NaN or infinite";
    const struct {
        const Damaged_Example &example;
        std::size_t from, width; // the field replaced on line 103
        const char *value;
        std::string stop;
    } cases[] = {
        {Cases[0], 16, 8, "NaN10   ",
         "the value set of point 1003 (columns 17-24) does not read: \"NaN10   \""},
        {Cases[1], 8, 8, "     NaN", "point 1002 " + no_number},
        {Cases[2], 24, 8, "     -5.", "negative sigma -5.00000 of point 502"},
        {Cases[2], 8, 8, "     NaN", "point 501 " + no_number},
        {Cases[2], 16, 8, "     Inf", "point 502 " + no_number},
    };
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stop);
        const Damaged_Example &e = c.example;
        const fs::path folder = dir.path() / (e.code + std::to_string(++k));
        std::vector<std::string> lines = copy_example(e, folder);
        lines[102].replace(c.from, c.width, c.value);
        write_lines(folder / e.data, lines);
        EXPECT_EQ(run_in(folder, e.code), 1);
        // The value's line; a value that is no number is named by the data reader.
        const bool reader = c.stop.find(no_number) == std::string::npos;
        const std::string stop = std::string(reader ? " => Error in the input GSAS-file "
                                                    : " => Error in the data file ") +
                                 e.data + ", line 103: " + c.stop;
        EXPECT_TRUE(said(stop)) << stop;
        EXPECT_FALSE(fs::exists(folder / (std::string(e.code) + ".prf")));
    }
}

} // namespace damaged_data
