// A cell length or angle that the run does not refine comes back into the control file as the
// user wrote it, whether or not the rest of the cell refines. kstr refines the reciprocal metric
// and rebuilt every length and angle from it in single precision each cycle: a hexagonal c of
// 9.876543 came back as 9.876542 and one run later as 9.876541, a monoclinic b or c lost its
// last digit the same way, a rhombohedral alpha not refined at all came back 3E-6 off. Each case
// gives the numbers that the cell no longer uses to the sample displacements, simulates its
// pattern with counting noise and refines it twice; the reference is the text of the user's
// own cell line.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Cw_Data = fs::path(LATKERN_TEST_DATA);

using Edits = std::vector<std::pair<std::string, std::string>>;

// The cell line written in the case's edits, and the fields of it that the run does not refine.
struct Cw_Case {
    std::string name, code;
    Edits edits;
    std::string cell;
    std::vector<std::size_t> fields;
    friend void PrintTo(const Cw_Case &c, std::ostream *os) { *os << c.name; }
};

// The cell line of the fixtures and their zero-point line, whose SyCos and SySin the numbers
// that the cell no longer uses go to.
const std::string Cw_Ortho = "8.482077   5.399743   6.961488";
const std::string Cw_Zero = "   11.0  0.00000    0.0  0.00000    0.0";

const Cw_Case Cw_Cases[] = {
    // Lengths a and b tied by gamma = 120: c alone keeps its own coefficient.
    {"HexagonalC",
     "cells_zno",
     {{"3.249800   3.249800   5.206600", "3.249800   3.249800   9.876543"},
      {"  121.00000  121.00000  131.00000", "  121.00000  121.00000    0.00000"},
      {Cw_Zero, "   11.0  0.00000  131.0  0.00000    0.0"}},
     "3.249800   3.249800   9.876543",
     {2}},
    // The same metric for a trigonal group in hexagonal axes.
    {"TrigonalHexagonalAxesC",
     "cells_bi",
     {{"R -3 m:R   ", "R -3 m:H   "},
      {"Bi     Bi     0.23390  0.23390  0.23390", "Bi     Bi     0.00000  0.00000  0.23390"},
      {"             151.00   151.00   151.00", "               0.00     0.00   151.00"},
      {"4.745900   4.745900   4.745900  57.230000  57.230000  57.230000",
       "4.546012   4.546012  11.861235  90.000000  90.000000 120.000000"},
      {"  121.00000  121.00000  121.00000  131.00000  131.00000  131.00000",
       "  121.00000  121.00000    0.00000    0.00000    0.00000  121.00000"},
      {Cw_Zero, "   11.0  0.00000  131.0  0.00000    0.0"}},
     "4.546012   4.546012  11.861235  90.000000  90.000000 120.000000",
     {2, 3, 4, 5}},
    // The unique axis of a monoclinic cell stands apart from the two that beta ties.
    {"MonoclinicUniqueB",
     "cells_p21m",
     {{Cw_Ortho, "8.482077   5.399761   6.961488"},
      {"  121.00000  131.00000  141.00000", "  121.00000    0.00000  141.00000"},
      {Cw_Zero, "   11.0  0.00000  131.0  0.00000    0.0"}},
     "8.482077   5.399761   6.961488",
     {1}},
    {"MonoclinicUniqueC",
     "cells_p1121m",
     {{"  121.00000  131.00000  141.00000", "  121.00000  131.00000    0.00000"},
      {Cw_Zero, "   11.0  0.00000  141.0  0.00000    0.0"}},
     Cw_Ortho,
     {2}},
    // A rhombohedral cell that the run does not refine at all.
    {"RhombohedralNotRefined",
     "cells_bi",
     {{"  121.00000  121.00000  121.00000  131.00000  131.00000  131.00000",
       "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000"},
      {Cw_Zero, "   11.0  0.00000  121.0  0.00000  131.0"}},
     "4.745900   4.745900   4.745900  57.230000  57.230000  57.230000",
     {0, 1, 2, 3, 4, 5}},
};

std::vector<std::string> cell_line(const fs::path &pcr) {
    const std::vector<std::string> lines = lkrn_test::lines_of(lkrn_test::read_file(pcr));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].starts_with("!     a          b         c"))
            return lkrn_test::words_of(lines[i + 1]);
    return {};
}

class KstrCellWriteBack : public testing::TestWithParam<Cw_Case> {};

TEST_P(KstrCellWriteBack, UnrefinedLengthOrAngleComesBackAsWritten) {
    const Cw_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    lkrn_kstr_run_files::copy_into(dir.path(),
                                   {Cw_Data / "engine" / (c.code + ".pcr"),
                                    Cw_Data / ".." / ".." / "examples" / "pbso4x" / "PBSO4.XRA"});
    const fs::path pcr = dir.path() / (c.code + ".pcr");
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, c.edits, lacking)) << lacking;
    const std::vector<std::string> given = lkrn_test::words_of(c.cell);
    ASSERT_TRUE(lkrn_kstr_run_files::simulate_refined_pattern(dir.path(), c.code, lacking))
        << lacking;
    for (int run = 1; run <= 2; ++run) {
        const auto r = lkrn_kstr_run_files::kstr(dir.path(), c.code);
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_NE(r.out.find("Normal end"), std::string::npos) << r.out;
        const std::vector<std::string> written = cell_line(pcr);
        ASSERT_GE(written.size(), 6u) << "run " << run;
        for (std::size_t f : c.fields)
            EXPECT_EQ(written[f], given.at(f)) << "run " << run << ", field " << f + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrCellWriteBack, testing::ValuesIn(Cw_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
