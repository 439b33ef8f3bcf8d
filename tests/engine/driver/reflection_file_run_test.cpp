// Profile matching from the reflection file of the run before (Jbt 2, Irf 2), edited by
// hand: the PbSO4 X-ray and neutron examples.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace reflection_file_run {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// An intensity below 0, or one that is no number, set on a record of the file a profile
// matching wrote: the run took it as the peak's start, and the extraction, which only
// scales what it has, kept the peak below the background (Rwp 42.6 % for 7.1 % on the
// X-ray data). The run now stops at reading, naming the file and line; the control file
// and the reflection file are left as they were.
TEST(Reflection_File_Run, AnIntensityBelowZeroStopsTheRunAtItsLine) {
    lkrn_test::Scratch_Dir dir;
    const struct {
        const char *code, *cycles;
    } examples[] = {{"pbso4x", " 20  0.10"}, {"pbso4n", " 30  0.10"}};
    int k = 0;
    for (const auto &e : examples)
        for (const char *value : {"-1401.199", "NaN"}) {
            const std::string code = e.code;
            SCOPED_TRACE(code + " " + value);
            const fs::path folder = dir.path() / std::to_string(++k);
            fs::create_directories(folder);
            for (const auto &f : fs::directory_iterator(Examples / code))
                fs::copy_file(f.path(), folder / f.path().filename());
            const fs::path pcr = folder / (code + ".pcr");
            std::string text = lkrn_test::read_file(pcr);
            replace_once(text, "   5   0   0   0   0   0   0       1213.0400   0   0",
                         "   5   0   0   2   0   0   0       1213.0400   0   0");
            replace_once(text, e.cycles, "  3  0.10");
            lkrn_test::write_file(pcr, text);
            // The first run writes the phase's list and turns Irf to 2.
            ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {code}, folder).status, 0);
            const fs::path hkl = folder / (code + "1.hkl");
            std::vector<std::string> lines = lkrn_test::lines_of(hkl);
            ASSERT_GT(lines.size(), 5u);
            std::string &record = lines[4];
            const auto mult_end = record.find_first_not_of(' ', 16);
            ASSERT_NE(mult_end, std::string::npos);
            const auto f_start = record.find_first_not_of(' ', record.find(' ', mult_end));
            record.replace(f_start, record.find(' ', f_start) - f_start, value);
            std::string edited;
            for (const std::string &l : lines)
                edited += l + '\n';
            lkrn_test::write_file(hkl, edited);
            const std::string second = lkrn_test::read_file(pcr);
            const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {code}, folder);
            EXPECT_EQ(r.status, 1);
            const std::string stop = " => Intensity that is negative or no number in the "
                                     "reflection file " +
                                     code + "1.hkl at line 5";
            EXPECT_NE(r.out.find(stop), std::string::npos) << r.out;
            EXPECT_EQ(lkrn_test::read_file(pcr), second);
            EXPECT_EQ(lkrn_test::read_file(hkl), edited);
        }
}

} // namespace reflection_file_run
