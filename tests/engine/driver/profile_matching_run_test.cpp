// The usual switch of a phase to profile matching: Jbt 2 in the PbSO4
// neutron and X-ray examples, the atom lines kept with their codes. The run ignores the
// atoms: it reaches the fit of the same run without atom lines, and the codes
// the atoms and the fixed scale leave unused are closed up, so that the
// written-back file holds the atoms fixed and no hole.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::string example_text(const std::string &code) {
    std::ifstream in(Examples / code / (code + ".pcr"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

} // namespace

TEST(Profile_Matching_Run, AtomLinesKeptGiveTheFitOfThePhaseWithoutThem) {
    const struct {
        const char *code, *data;
    } examples[] = {{"pbso4n", "PBSO4.CWN"}, {"pbso4x", "PBSO4.XRA"}};
    for (const auto &e : examples) {
        SCOPED_TRACE(e.code);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Examples / e.code / e.data, e.data);
        const std::string phase_line = "   5   0   0   0   0   0   0       1213.0400   0   0";
        std::string atoms = example_text(e.code);
        replace_once(atoms, phase_line, "   5   0   0   2   0   0   0       1213.0400   0   0");
        std::ofstream("atoms.pcr") << atoms;
        // The same phase without atoms: its atom block and their codes gone.
        std::string bare = atoms;
        const auto from = bare.find("! x y z from PbSO4-Wyckoff.cif");
        const auto to = bare.find("!-------> Profile Parameters");
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        bare.erase(from, to - from);
        replace_once(bare, "   5   0   0   2   0   0   0", "   0   0   0   2   0   0   0");
        std::ofstream("bare.pcr") << bare;

        float rwp[2] = {-1, -1};
        const char *codes[2] = {"atoms", "bare"};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(codes[i]);
            ASSERT_EQ(lkrn_test::run_refinement(codes[i]), 0);
            const std::string out = std::string(codes[i]) + ".out";
            EXPECT_EQ(lkrn_test::count_lines(out, "Hole in the matrix"), 0);
            bool normal = false;
            for (const auto &m : lkrn_test::Captured_Messages)
                normal = normal || m.find("Normal end") != std::string::npos;
            EXPECT_TRUE(normal);
            rwp[i] = lkrn_test::final_rwp(out);
            lkrn_work_arrays::Deallocate_Work_Arrays();
        }
        ASSERT_GT(rwp[1], 0.0f);
        EXPECT_NEAR(rwp[0], rwp[1], 0.0005f * rwp[1]);
        // Written back: 14 parameters, the atoms fixed.
        EXPECT_EQ(lkrn_test::count_lines("atoms.pcr", "      14    !Number of refined parameters"),
                  1);
        const auto lines = lkrn_test::lines_of("atoms.pcr");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].compare(0, 7, "Pb     ") == 0) {
                EXPECT_EQ(lines[i + 1].find_first_not_of(" 0."), std::string::npos) << lines[i + 1];
            }
    }
}
