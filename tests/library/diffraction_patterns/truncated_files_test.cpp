// Real pattern files cut inside a value, as a copy or a transfer that stops leaves them. A
// reader either keeps the points of the values the file still holds whole, each equal to the
// full file's, or refuses the file naming it and the line where it ends; no value is made of
// the first digits of a count, or of the blanks of a field the line does not reach.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "patterns_test_util.h"

namespace {

namespace lp = lkrn_patterns;
using pat_test::data;

std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text up to column `column` (1-based, kept) of line `line`.
std::string cut_at(const std::string &text, int line, std::size_t column) {
    std::size_t at = 0;
    for (int l = 1; l < line; ++l)
        at = text.find('\n', at) + 1;
    return text.substr(0, at + column);
}

lp::Diffraction_Pattern read(const std::string &path, const std::string &mode) {
    if (mode == "ISIS") {
        std::vector<lp::Diffraction_Pattern> banks(7);
        int count = 7;
        lp::Read_Multi_Patterns(path, banks, count, mode);
        return banks[0];
    }
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(path, p, mode);
    return p;
}

TEST(TruncatedRealFiles, WholeValuesKeptOrTheFileRefusedAtItsLine) {
    struct Case {
        const char *file, *mode;
        int line;
        std::size_t column; // the file ends after this column of this line
        int npts;           // the whole values left; 0: refused at the line, -1: refused
        const char *message = "";
    };
    const Case cases[] = {
        // Ten fields of 8 columns from line 4: "   8561." of the last count line cut to "   8".
        {"PSI_DMC.dat", "HRPT", 323, 68, 3198},
        // The blanks of the fourth field of line 100 only.
        {"PSI_DMC.dat", "DMC", 100, 29, 963},
        // The last line of standard deviations, "    89.7" cut to "    8".
        {"PSI_DMC.dat", "DMC", 643, 77, -1,
         " Error in Intensity file (sigmas), check your instr parameter!"},
        // GSAS STD, ten counts a record from line 3: the fifth count of line 302 cut.
        {"PBSO4.XRA", "GSAS", 302, 36, 2994},
        // GSAS ESD, five pairs a record: the first value of line 332 cut.
        {"LaMnO3_50k.gsas", "GSAS", 332, 7, 1645},
        {"PBSO4_XRA.xye", "XYSIGMA", 5000, 7, 0,
         " Error reading X,Y, Sigma Ycalc in profile DATA file, no intensity"},
        // "134.95000 432.0000 20.7846" cut inside its intensity, or after it: the point's
        // count may be the first digits of one, and its sigma is lost, not zero.
        {"PBSO4_XRA.xye", "XYSIGMA", 5000, 13, 0,
         " Error reading X,Y, Sigma Ycalc in profile DATA file, line cut short"},
        {"PBSO4_XRA.xye", "XYSIGMA", 5000, 19, 0,
         " Error reading X,Y, Sigma Ycalc in profile DATA file, line cut short"},
        // Cut inside its sigma, the line holds its three values: the points are kept.
        {"PBSO4_XRA.xye", "XYSIGMA", 5000, 22, 4999},
        {"empyrean.xrdml", "PANALYTICAL", 111, 300, 0,
         " Error reading a profile XRDML-DATA file: no </intensities>"},
        {"PG3_22048.gsa", "ISIS", 3000, 40, 0, " Error reading an ISIS profile DATA file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.mode + " line " + std::to_string(c.line));
        const lp::Diffraction_Pattern full = read(data(c.file), c.mode);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        const std::string path =
            pat_test::write_temp(std::string("cut_") + c.mode + "_" + c.file,
                                 cut_at(file_text(data(c.file)), c.line, c.column));
        const lp::Diffraction_Pattern p = read(path, c.mode);
        if (c.npts == -1) { // refused, the file's layout naming no line
            EXPECT_TRUE(lp::ERR_Patterns);
            EXPECT_EQ(lp::ERR_Patterns_Mess, c.message);
            continue;
        }
        if (c.npts == 0) {
            EXPECT_TRUE(lp::ERR_Patterns);
            EXPECT_EQ(lp::ERR_Patterns_Mess,
                      std::string(c.message) + " in " + path + ", line " + std::to_string(c.line));
            continue;
        }
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(p.npts, c.npts);
        EXPECT_EQ(p.x_max, p.x[p.npts - 1]);
        for (int i = 0; i < p.npts; ++i) {
            ASSERT_EQ(p.x[i], full.x[i]) << i;
            ASSERT_EQ(p.y[i], full.y[i]) << i;
        }
    }
}

} // namespace
