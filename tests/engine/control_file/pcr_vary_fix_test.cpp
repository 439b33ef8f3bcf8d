/*
 * Checks how the optional VARY and FIX lines of pattern 2 are read, counted and written back, and
 * that a line which is neither stays for the section after them. The tests go through read_lines,
 * which puts a text on the control-file unit, runs Read_Vary_Fix and returns the record that
 * follows. The stored lines and the line counter are global state that the next read_lines call
 * resets, so a test must look at them before it reads again.
 */
#include "engine/control_file/pcr_vary_fix.h"

#include "engine/model/engine_tables.h"
#include "library/runtime/text_units.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Pcr_Test;

namespace {

class Vary_Fix : public Pcr_Test {
protected:
    // Reads the lines for pattern 2 from the start of text; returns the next
    // line left for the following section.
    std::string read_lines(const std::string &text) {
        lkrn_test::write_file("v.pcr", text);
        rt::Open_Options opt;
        opt.status = rt::Status::Old;
        opt.action = rt::Action::Read;
        EXPECT_EQ(rt::open_unit(lkrn_pcr_lines::Pcr_Unit, "v.pcr", opt), 0);
        t::Vary_Fix_Lines = {};
        // The counter starts at 10 and counted() takes the 10 off: a remark, a VARY and a FIX line
        // leave it at 13, which gives 3.
        lkrn_string_utilities::init_findfmt(10);
        lkrn_pcr_vary_fix::Read_Vary_Fix(2);
        std::string next;
        rt::read_record(lkrn_pcr_lines::Pcr_Unit, next);
        rt::close_unit(lkrn_pcr_lines::Pcr_Unit);
        return next;
    }
    static int counted() { return lkrn_string_utilities::FindFMT_State.line_number - 10; }
    // Pattern 2 stands at index 1.
    static const t::Vary_Fix_Line_Type &lines() { return t::Vary_Fix_Lines[1]; }
};

} // namespace

TEST_F(Vary_Fix, CommentVaryAndFixLinesAreKept) {
    EXPECT_EQ(read_lines("! remark\nVARY xyz ratio\nFIX zero\n  1.0\n"), "  1.0");
    EXPECT_TRUE(lines().vary);
    EXPECT_EQ(lines().vary_line, "VARY xyz ratio");
    EXPECT_TRUE(lines().fix);
    EXPECT_EQ(lines().fix_line, "FIX zero");
    EXPECT_EQ(counted(), 3);
}

TEST_F(Vary_Fix, AbsentOrOutOfOrderLinesAreGivenBack) {
    EXPECT_EQ(read_lines("FIX zero\n  1.0\n"), "  1.0");
    EXPECT_FALSE(lines().vary);
    EXPECT_TRUE(lines().fix);
    EXPECT_EQ(counted(), 1);

    EXPECT_EQ(read_lines("VARY all FIX x\nFIX zero\n  1.0\n"), "  1.0");
    EXPECT_EQ(lines().vary_line, "VARY all FIX x");
    EXPECT_EQ(lines().fix_line, "FIX zero");

    // Lower case is no keyword here: the line is neither stored nor counted, and comes back whole.
    EXPECT_EQ(read_lines("vary all\n  1.0\n"), "vary all");
    EXPECT_FALSE(lines().vary);
    EXPECT_FALSE(lines().fix);
    EXPECT_EQ(counted(), 0);

    EXPECT_EQ(read_lines(""), "");
    EXPECT_FALSE(lines().vary);
    EXPECT_EQ(counted(), 0);
}

TEST_F(Vary_Fix, WrittenBackAndReadAgain) {
    read_lines("VARY xyz   \nFIX zero  \n");
    rt::open_text_unit(40);
    lkrn_pcr_vary_fix::Write_Vary_Fix(40, 2);
    const std::string text = rt::unit_text(40).value_or("");
    rt::close_unit(40);
    // Trailing blanks are dropped and a comment line is put in front, which the second read has to
    // pass over.
    EXPECT_EQ(text, "!\nVARY xyz\nFIX zero\n");
    read_lines(text);
    EXPECT_EQ(lines().vary_line, "VARY xyz");
    EXPECT_EQ(lines().fix_line, "FIX zero");
}

TEST_F(Vary_Fix, DebugListingKeepsItsLinesWhenALineIsGivenBack) {
    lkrn_pcr_lines::Open_Debug_Listing("title print_pcr");
    read_lines("  1.0\n");
    lkrn_pcr_lines::Close_Debug_Listing();
    EXPECT_EQ(lkrn_test::read_file("debug_PCR.lst"), "title print_pcr\n");
}
