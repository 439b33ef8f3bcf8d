// Whole runs of the PbSO4 neutron example changed in one place so that the
// run cannot go on: a normal matrix that is singular ends with status 1 and
// names the parameter it fails on; a time-of-flight peak shape on this
// constant-wavelength pattern is refused at reading with the line shown; a
// cell far too big for the reflections' room ends at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/cpu_time.h"

namespace fs = std::filesystem;

namespace {

const fs::path Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

// pbso4n.pcr with one text replaced, as code.pcr beside a copy of the data.
void write_variant(const std::string &code, const std::string &from, const std::string &to) {
    std::ifstream in(Example / "pbso4n.pcr");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(code + ".pcr") << text;
    if (!fs::exists("PBSO4.CWN"))
        fs::copy_file(Example / "PBSO4.CWN", "PBSO4.CWN");
}

bool captured(const std::string &text) {
    for (const auto &m : lkrn_test::Captured_Messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

// A zero scale leaves every profile derivative at zero: it is stopped before the
// first cycle, by its name (the singular matrix named the zero shift, the first
// parameter without a derivative). W = -1e30 takes the pattern out of the numbers: it is
// stopped by its name (the matrix named the zero shift, the first parameter).
// Both used to run on to " => END" with status 0. B = 1e308 (infinite in
// single precision) is stopped before the first cycle, by its name.
TEST(Bad_Run, SingularMatrixEndsWithStatusOneAndNamesTheParameter) {
    lkrn_test::Scratch_Dir dir;
    const struct {
        const char *code, *from, *to, *out_line, *console_line;
    } cases[] = {
        {"scale0", "     1.0000     0.00000   0.00000   0.00000",
         "     0.0000     0.00000   0.00000   0.00000",
         " => Phase  1, pattern  1: the refined scale factor Scale_ph1_pat1 starts from 0",
         " => Phase  1, pattern  1: the refined scale factor Scale_ph1_pat1 starts from 0"},
        {"wneg", "   0.196316  -0.421658   0.361319", "   0.196316  -0.421658  -1.0E+30",
         " => Parameter 27 (W-Cagl_ph1_pat1) = -1.000E+30: its square passes the range",
         " => Parameter 27 (W-Cagl_ph1_pat1) = -1.000E+30: its square passes the range"},
        {"biso", "0.16700  0.78957", "0.16700 1.0E+308", nullptr,
         " => Parameter 10 (Biso_Pb_ph1) is Infinity at the start of the refinement"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        write_variant(c.code, c.from, c.to);
        EXPECT_EQ(lkrn_test::run_refinement(c.code), 1);
        const std::string out = std::string(c.code) + ".out";
        EXPECT_EQ(lkrn_test::count_lines(out, "Normal end"), 0);
        if (c.out_line != nullptr) {
            EXPECT_EQ(lkrn_test::count_lines(out, c.out_line), 1) << c.out_line;
        }
        EXPECT_TRUE(captured(c.console_line)) << c.console_line;
        // Nothing of the failed cycle is written back.
        EXPECT_EQ(lkrn_test::count_lines(std::string(c.code) + ".pcr", c.to), 1);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

// Npr 9, 10 and 13 are time-of-flight shapes: on the pattern's job line or on
// the phase's line of that pattern they stop the reading, the line shown.
TEST(Bad_Run, TimeOfFlightShapeOnConstantWavelengthIsRefusedAtReading) {
    lkrn_test::Scratch_Dir dir;
    const struct {
        const char *code, *from, *to, *line;
        int npr, line_number;
    } cases[] = {
        {"job9", "   1   7  -5   1   0   0", "   1   9  -5   1   0   0", "   1   9  -5   1   0   0",
         9, 9},
        {"job10", "   1   7  -5   1   0   0", "   1  10  -5   1   0   0",
         "   1  10  -5   1   0   0", 10, 9},
        {"phase13", "   0   7    1      0      0", "   0  13    1      0      0",
         "   0  13    1      0      0", 13, 52},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        write_variant(c.code, c.from, c.to);
        EXPECT_EQ(lkrn_test::run_refinement(c.code), 1);
        std::ostringstream head, at;
        head << " => Npr =" << (c.npr < 10 ? "  " : " ") << c.npr
             << " is a time-of-flight peak shape; Uni = 0: constant-wavelength pattern  1";
        at << " => Please check your input file at line:     " << (c.line_number < 10 ? " " : "")
           << c.line_number << " !";
        EXPECT_TRUE(captured(head.str())) << head.str();
        EXPECT_TRUE(captured(at.str())) << at.str();
        EXPECT_TRUE(captured(std::string(" => Line: \"") + c.line));
        EXPECT_TRUE(captured(" Program interrupted"));
        EXPECT_FALSE(fs::exists(std::string(c.code) + ".prf"));
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

// The LaB6 time-of-flight example with a = 7000 A: some 10^12 reflections in its
// d range. The generation walked an index box of 10^12 triples (hours) before it
// found the list full; the run now stops at once with the list's message.
TEST(Bad_Run, CellFarTooBigForTheReflectionsEndsAtOnce) {
    lkrn_test::Scratch_Dir dir;
    const fs::path example = Example.parent_path() / "lab6tof";
    for (const auto &e : fs::directory_iterator(example))
        fs::copy_file(e.path(), e.path().filename());
    std::string text = lkrn_test::read_file("lab6tof.pcr");
    const std::string cell = "   4.150000   4.150000   4.150000";
    const auto at = text.find(cell);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, cell.size(), "7000.000000 7000.000000 7000.000000");
    lkrn_test::write_file("big.pcr", text);
    const double start = lkrn_test::children_cpu_seconds();
    const auto r = lkrn_test::run_process(KSTR_PATH, {"big"}, dir.path());
    const double seconds = lkrn_test::children_cpu_seconds() - start;
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" => Too many reflections"), std::string::npos) << r.out;
    EXPECT_LT(seconds, 30.0);
}

// A Laue file whose SinTheta/L(max) is typed 130 for 1.30: its unique list, some 10^8
// reflections of F m -3 m, walked 10^10 index triples (minutes without a line). The run now
// stops before the walk, naming the range, and leaves the control file as it was.
TEST(Bad_Run, LaueLimitPastEveryListEndsAtOnce) {
    lkrn_test::Scratch_Dir dir;
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    fs::copy_file(data / "NaCl_laue.int", "NaCl_laue.int");
    std::string text = lkrn_test::read_file(data / "nacl_laue.pcr");
    const std::string limit = "          0.00000          1.30000";
    const auto at = text.find(limit);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, limit.size(), "          0.00000        130.00000");
    lkrn_test::write_file("far.pcr", text);
    const double start = lkrn_test::children_cpu_seconds();
    const auto r = lkrn_test::run_process(KSTR_PATH, {"far"}, dir.path());
    EXPECT_LT(lkrn_test::children_cpu_seconds() - start, 30.0);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" => The Laue data's SinTheta/L range,   0.00000 to 130.00000, holds "
                         "more than 16777216 unique reflections: check SinTheta/L(max)"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(lkrn_test::read_file("far.pcr"), text);
}

// Starts whose second cycle's shifts take every reflection out of the pattern (the
// cell or B thrown to 10^8 and more): the run used to end on the ordering's "check
// your input data" alone, the listing silent on why. The ordering's stop stays; the
// divergence is said after it, in the listing and the summary too, and the control
// file is left as it was.
TEST(Bad_Run, ShiftsThatLeaveNoReflectionEndAsADivergence) {
    lkrn_test::Scratch_Dir dir;
    const struct {
        const char *example, *from, *to;
    } cases[] = {
        {"pbso4n", "0.16700  0.78957   0.50000", "0.16700  0.78957  -0.50000"},    // Occ of Pb
        {"pbso4n", " 1.909000 1.909000  0.00000", " 1.540500 1.540500  0.00000"},  // Cu's lambda
        {"lamno3n", "-0.00784  0.17053   0.50000", "-0.00784  0.17053  -0.50000"}, // Occ of La
        {"lamno3n", " 1.540300 1.540300", " 1.909000 1.909000"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const fs::path folder = dir.path() / ("case" + std::to_string(++n));
        SCOPED_TRACE(folder.filename().string() + " " + c.example + ": " + c.to);
        fs::create_directories(folder);
        for (const auto &e : fs::directory_iterator(Example.parent_path() / c.example))
            fs::copy_file(e.path(), folder / e.path().filename());
        const fs::path pcr = folder / (std::string(c.example) + ".pcr");
        std::string text = lkrn_test::read_file(pcr);
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        lkrn_test::write_file(pcr, text);
        fs::current_path(folder);
        EXPECT_EQ(lkrn_test::run_refinement(c.example), 1);
        fs::current_path(dir.path());
        lkrn_work_arrays::Deallocate_Work_Arrays();
        const auto &m = lkrn_test::Captured_Messages;
        std::size_t stop = 0;
        while (stop < m.size() && m[stop] != " NO REFLECTIONS FOUND -> Check your input data")
            ++stop;
        ASSERT_LT(stop + 2, m.size());
        const std::string head = " => The refinement diverged at cycle ";
        EXPECT_EQ(m[stop + 1].compare(0, head.size(), head), 0) << m[stop + 1];
        EXPECT_NE(m[stop + 1].find(" moved from "), std::string::npos) << m[stop + 1];
        // Each start takes the scale below 0 first: the shifts that carried the reflections
        // out were solved with it at its guard's 1.E-10, no intensity holding them.
        // Named in the order of their parameters, the scale first.
        std::size_t end = stop + 2;
        while (end < m.size() && m[end].ends_with(" by its guard"))
            ++end;
        ASSERT_LT(end + 1, m.size());
        EXPECT_EQ(m[stop + 2], " => Scale_ph1_pat1: Scale factor <0, fixed to 1.E-10 by its guard");
        EXPECT_EQ(m[end], " => The last shifts were solved with values put by a guard in "
                          "place of the fit's");
        EXPECT_EQ(m[end + 1], " => The control file is left as it was");
        for (const char *ext : {".out", ".sum"})
            EXPECT_EQ(lkrn_test::count_lines(folder / (std::string(c.example) + ext), m[stop + 1]),
                      1)
                << ext;
        EXPECT_EQ(lkrn_test::read_file(pcr), text);
    }
}
