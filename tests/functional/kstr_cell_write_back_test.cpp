// A cell length or angle that the run does not refine comes back into the control file as the
// user wrote it, while the others of the cell refine. kstr refines the reciprocal metric and
// rebuilt every length and angle from it in single precision each cycle: a hexagonal c of
// 9.876543 came back as 9.876542 and one run later as 9.876541, a monoclinic b or c lost its
// last digit the same way. Each case frees the cell parameter's number for the sample
// displacement (SyCos), simulates its pattern with counting noise and refines it twice; the
// reference is the text of the user's own cell line.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Cw_Data = fs::path(LATKERN_TEST_DATA);

struct Cw_Case {
    std::string name, code;
    std::string cell_from, cell_to;   // the cell line, its unrefined value in full
    std::string codes_from, codes_to; // the cell's code line, that value's code cleared
    std::string sycos_code;           // the freed parameter number, refined on SyCos
    std::size_t field;                // the unrefined value's field on the cell line
    friend void PrintTo(const Cw_Case &c, std::ostream *os) { *os << c.name; }
};

const Cw_Case Cw_Cases[] = {
    // Lengths a and b tied by gamma = 120: c alone keeps its own coefficient.
    {"HexagonalC", "cells_zno", "3.249800   3.249800   5.206600", "3.249800   3.249800   9.876543",
     "  121.00000  121.00000  131.00000", "  121.00000  121.00000    0.00000", "131.0", 2},
    // The unique axis of a monoclinic cell stands apart from the two that beta ties.
    {"MonoclinicUniqueB", "cells_p21m", "8.482077   5.399743   6.961488",
     "8.482077   5.399761   6.961488", "  121.00000  131.00000  141.00000",
     "  121.00000    0.00000  141.00000", "131.0", 1},
    {"MonoclinicUniqueC", "cells_p1121m", "8.482077   5.399743   6.961488",
     "8.482077   5.399743   6.961488", "  121.00000  131.00000  141.00000",
     "  121.00000  131.00000    0.00000", "141.0", 2},
};

std::string cell_field(const fs::path &pcr, std::size_t field) {
    const std::vector<std::string> lines = lkrn_test::lines_of(lkrn_test::read_file(pcr));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].starts_with("!     a          b         c")) {
            const std::vector<std::string> w = lkrn_test::words_of(lines[i + 1]);
            return field < w.size() ? w[field] : "";
        }
    return "";
}

class KstrCellWriteBack : public testing::TestWithParam<Cw_Case> {};

TEST_P(KstrCellWriteBack, UnrefinedLengthComesBackAsWritten) {
    const Cw_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    lkrn_kstr_run_files::copy_into(dir.path(),
                                   {Cw_Data / "engine" / (c.code + ".pcr"),
                                    Cw_Data / ".." / ".." / "examples" / "pbso4x" / "PBSO4.XRA"});
    const fs::path pcr = dir.path() / (c.code + ".pcr");
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        pcr,
        {{c.cell_from, c.cell_to},
         {c.codes_from, c.codes_to},
         {"   11.0  0.00000    0.0", "   11.0  0.00000  " + c.sycos_code}},
        lacking))
        << lacking;
    const std::string given = lkrn_test::words_of(c.cell_to).at(c.field);
    ASSERT_TRUE(lkrn_kstr_run_files::simulate_refined_pattern(dir.path(), c.code, lacking))
        << lacking;
    for (int run = 1; run <= 2; ++run) {
        const auto r = lkrn_kstr_run_files::kstr(dir.path(), c.code);
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_NE(r.out.find("Normal end"), std::string::npos) << r.out;
        EXPECT_EQ(cell_field(pcr, c.field), given) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrCellWriteBack, testing::ValuesIn(Cw_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
