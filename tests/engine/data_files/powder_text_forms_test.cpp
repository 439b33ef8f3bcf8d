// Pattern files as other systems and editors leave them: each layout reads the points of the
// plain file (LF line ends, no marks), or refuses the file naming it.
#include <filesystem>
#include <functional>
#include <regex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/data_files/powder_test_support.h"

namespace t = lkrn_engine_tables;

namespace {

// What one reading gave. When stop is not empty the reading was refused and the three columns stay
// empty.
struct Points {
    std::vector<float> x, y, var;
    std::string stop;
};

using Make = std::function<std::string(const std::string &)>;
using Forms = std::vector<std::pair<std::string, Make>>;

// A file, relative to the test data directory, and the instrument code under which it is read.
struct Case {
    std::string file;
    int instr;
};

// Puts end in place of each LF. The text must hold bare LF ends: a CR LF already there would turn
// into CR CR LF when end is CR LF. As end is a regex replacement format, a dollar sign in it would
// be special.
std::string ends(const std::string &s, const char *end) {
    return std::regex_replace(s, std::regex("\n"), end);
}

class Text_Forms : public lkrn_test::Powder_Test {
protected:
    // Writes text to the scratch directory under name and reads it as pattern 1. The fresh prepare
    // keeps the points of one form from standing in for those of the next.
    Points read_text(const std::string &name, const std::string &text, int instr) {
        prepare(70000, 1);
        lkrn_test::write_file(name, text);
        // The extension keeps its dot and is cut off the name: PBSO4_XRA.xye gives PBSO4_XRA and
        // .xye.
        const std::string ext = std::filesystem::path(name).extension().string();
        pattern(1, instr, name.substr(0, name.size() - ext.size()), ext);
        t::Job[0] = 0;
        Points p;
        p.stop = read(1);
        // The test of p.stop keeps the loop from copying a point after a refusal, when the columns
        // may still hold the fill values.
        for (int i = 1; p.stop.empty() && i <= NPTS(); ++i) {
            p.x.push_back(X(i));
            p.y.push_back(Y(i));
            p.var.push_back(VAR(i));
        }
        return p;
    }

    // Each file in each form gives the points of its plain form.
    void expect_plain_points(std::span<const Case> cases, const Forms &forms) {
        for (const Case &c : cases) {
            // Brings the stored file to LF ends first, so that each form starts from the same text
            // however the file was checked out.
            const std::string text = std::regex_replace(
                lkrn_test::read_file(lkrn_test::data_path(c.file)), std::regex("\r\n"), "\n");
            // Drops the directories but keeps the extension, which read_text hands to the reader.
            const std::string name = std::filesystem::path(c.file).filename().string();
            const Points plain = read_text(name, text, c.instr);
            // If the plain file itself were refused, there would be no points to compare with. A
            // failed ASSERT leaves this function, so the remaining files are then not tried.
            ASSERT_EQ(plain.stop, "") << c.file;
            for (const auto &[form, make] : forms) {
                // The checks below are the same for every file and form; the trace tells which
                // pair failed.
                SCOPED_TRACE(c.file + " as " + form);
                const Points p = read_text(name, make(text), c.instr);
                EXPECT_EQ(p.stop, "");
                // The sizes must agree before the loop indexes both sets with the same i.
                ASSERT_EQ(p.x.size(), plain.x.size());
                // Equality is exact, without a tolerance, because every form carries the same
                // digits as the plain text.
                for (std::size_t i = 0; i < p.x.size(); ++i)
                    ASSERT_TRUE(p.x[i] == plain.x[i] && p.y[i] == plain.y[i] &&
                                p.var[i] == plain.var[i])
                        << "point " << i + 1 << ": " << p.x[i] << " " << p.y[i] << " " << p.var[i]
                        << " against " << plain.x[i] << " " << plain.y[i] << " " << plain.var[i];
            }
        }
    }
};

// Real files, and the PbSO4 pattern in every layout of its own.
const Case Every_Layout[] = {
    {"diffraction_patterns/PBSO4.XRA", 12},
    {"diffraction_patterns/LaMnO3_50k.gsas", 12},
    {"diffraction_patterns/PBSO4_XRA.xye", 10},
    {"data_files/PG3_22048.xye", 10},
    {"diffraction_patterns/BT86_.UXD", 9},
    {"diffraction_patterns/four_counts.uxd", 9},
    {"diffraction_patterns/empyrean.xrdml", 13},
    {"diffraction_patterns/twenty.udf", 13},
    {"diffraction_patterns/quartz_free.dat", 0},
    {"data_files/instrument/pbso4.csv", 13},
    {"data_files/instrument/pbso4.jcp", 13},
    {"data_files/instrument/pbso4.udf", 13},
    {"data_files/instrument/pbso4_2thetacounts_blank.uxd", 9},
    {"data_files/instrument/pbso4_2thetacounts_semi.uxd", 9},
    {"data_files/instrument/pbso4_2thetacounts_tab.uxd", 9},
    {"data_files/instrument/pbso4_counts.uxd", 9},
    {"data_files/instrument/pbso4_layout3.dat", 3},
    {"data_files/instrument/pbso4_layout6.dat", 6},
    {"data_files/instrument/pbso4_layout7.dat", 7},
    {"data_files/instrument/pbso4_one_scan.xrdml", 13},
};

} // namespace

// CR LF, old Mac CR, a byte-order mark, no final line end, a DOS Ctrl-Z at the end and
// trailing blanks.
TEST_F(Text_Forms, LineEndsMarksAndTrailingBlanksGiveThePlainPoints) {
    // Each entry receives the LF text and returns the bytes to write. Removing the final line end
    // strips all closing LFs, so "a", LF, "b", LF, LF becomes "a", LF, "b". The Ctrl-Z comes after
    // the last line end and so stands on a line of its own when the file ends with one.
    const Forms forms = {
        {"CR LF", [](const std::string &s) { return ends(s, "\r\n"); }},
        {"CR", [](const std::string &s) { return ends(s, "\r"); }},
        {"byte-order mark and CR LF",
         [](const std::string &s) { return "\xEF\xBB\xBF" + ends(s, "\r\n"); }},
        {"no final line end",
         [](const std::string &s) { return s.substr(0, s.find_last_not_of('\n') + 1); }},
        {"Ctrl-Z", [](const std::string &s) { return s + "\x1A"; }},
        {"CR LF and Ctrl-Z", [](const std::string &s) { return ends(s, "\r\n") + "\x1A"; }},
        {"trailing blanks", [](const std::string &s) { return ends(s, "  \n"); }},
    };
    // Twenty files, each read once plain and once in each of seven forms, make 160 readings.
    expect_plain_points(Every_Layout, forms);
}

// Tabs where blanks are, in the layouts whose values are parted by blanks or tabs: an indent, a
// tab after the last value of a line, tabs between the values.
TEST_F(Text_Forms, TabsWhereBlanksAreGiveThePlainPoints) {
    const Case cases[] = {
        {"diffraction_patterns/PBSO4_XRA.xye", 10},
        {"data_files/PG3_22048.xye", 10},
        {"diffraction_patterns/BT86_.UXD", 9},
        {"diffraction_patterns/four_counts.uxd", 9},
        {"data_files/instrument/pbso4_2thetacounts_blank.uxd", 9},
        {"data_files/instrument/pbso4_2thetacounts_semi.uxd", 9},
        {"data_files/instrument/pbso4_2thetacounts_tab.uxd", 9},
        {"data_files/instrument/pbso4_counts.uxd", 9},
        {"diffraction_patterns/empyrean.xrdml", 13},
        {"data_files/instrument/pbso4_one_scan.xrdml", 13},
        {"data_files/instrument/pbso4_three_scans.xrdml", 13},
        {"diffraction_patterns/quartz_free.dat", 0},
        {"data_files/instrument/pbso4.csv", 13},
    };
    // The indent pattern needs an LF before the blanks, so an indent on the very first line stays
    // as it is; elsewhere the whole run of blanks becomes one tab.
    const Forms forms = {
        {"tab indent",
         [](const std::string &s) { return std::regex_replace(s, std::regex("\n +"), "\n\t"); }},
        {"tab after the values", [](const std::string &s) { return ends(s, "\t\n"); }},
        {"tabs between values",
         [](const std::string &s) {
             // A match takes the digit after the gap with it, so that digit cannot open the next
             // match: "10.0  25  -3" gets two tabs, while "1 2 3" gets a tab and then keeps its
             // blank. Gaps before a letter, a plus sign or a leading decimal point are left alone.
             return std::regex_replace(s, std::regex("([0-9]) +([-0-9])"), "$1\t$2");
         }},
    };
    expect_plain_points(cases, forms);
}
