// Whole runs of the NaCl single-crystal files edited by hand: a sigma set negative or to a
// value that is no number, zero sigmas, a record set to 0 0 0 in the middle of the list.
// The F^2 file in both layouts, the same file as F and sigma(F) (Itypdata 1) and the Laue
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace damaged_intensities {

const fs::path Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

struct Layout {
    const char *code, *from, *to; // control file, the data file and its name in the run
    bool laue, amplitudes;        // the Laue reader; the F^2 file's header made Itypdata 1
};

const Layout Layouts[] = {
    {"nacl", "NaCl.int", "NaCl.int", false, false},
    {"nacl_one_pattern", "NaCl.int", "nacl_one_pattern.int", false, false},
    {"nacl", "NaCl.int", "NaCl.int", false, true},
    {"nacl_laue", "NaCl_laue.int", "NaCl_laue.int", true, false},
};

struct Edited_Run {
    int status;
    std::string pcr_before, pcr_after;
};

// The layout's files in folder, the data file's lines changed by edit, then kstr's run.
template <class Edit> Edited_Run run_edited(const Layout &l, const fs::path &folder, Edit edit) {
    fs::create_directories(folder);
    const fs::path pcr = folder / (std::string(l.code) + ".pcr");
    fs::copy_file(Data / (std::string(l.code) + ".pcr"), pcr);
    std::vector<std::string> lines = lkrn_test::lines_of(Data / l.from);
    if (l.amplitudes) {
        lines[2] = "0.71073 1 0";
        for (std::size_t i = 3; i < lines.size(); ++i) {
            std::string &r = lines[i];
            const double f = std::sqrt(std::max(std::stod(r.substr(12, 8)), 1e-6));
            char amplitude[32];
            std::snprintf(amplitude, sizeof amplitude, "%8.2f%8.2f", f,
                          std::stod(r.substr(20, 8)) / (2 * f));
            r.replace(12, 16, amplitude);
        }
    }
    edit(lines);
    {
        std::ofstream out(folder / l.to, std::ios::binary);
        for (const std::string &s : lines)
            out << s << '\n';
    }
    Edited_Run r{0, lkrn_test::read_file(pcr), {}};
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    r.status = lkrn_test::run_refinement(l.code);
    fs::current_path(back);
    lkrn_work_arrays::Deallocate_Work_Arrays();
    r.pcr_after = lkrn_test::read_file(pcr);
    return r;
}

bool said(const std::string &text) {
    for (const auto &m : lkrn_test::Captured_Messages)
        if (m == text)
            return true;
    return false;
}

// The sigma field of a record replaced by text (columns 21-28 of the F^2 file, 23-32 of
// the Laue file).
void set_sigma(const Layout &l, std::string &line, const std::string &text) {
    if (l.laue)
        line.replace(22, 10, std::string(10 - text.size(), ' ') + text);
    else
        line.replace(20, 8, std::string(8 - text.size(), ' ') + text);
}

// A negative sigma, squared into the weight, passed for a good one; NaN made every sum
// NaN. Both stop the run at reading, naming line and file, the control file left alone.
TEST(Damaged_Intensities_Run, ASigmaNoMeasurementGivesStopsTheRunAtItsLine) {
    lkrn_test::Scratch_Dir dir;
    int k = 0;
    for (const Layout &l : Layouts)
        for (const char *value : {"-1260.8", "NaN"}) {
            SCOPED_TRACE(std::string(l.code) + " " + l.to + (l.amplitudes ? " F " : " ") + value);
            const Edited_Run r = run_edited(l, dir.path() / std::to_string(++k),
                                            [&](auto &lines) { set_sigma(l, lines[99], value); });
            EXPECT_EQ(r.status, 1);
            const std::string at = std::string(" in line 100 of ") +
                                   (l.laue ? "the intensity file: " : "file ") + l.to;
            const std::string head = l.laue ? " => " : " ";
            const std::string stop = std::string(value) == "NaN"
                                         ? head + (l.laue ? "An intensity" : "An observation") +
                                               " or its sigma that is NaN or infinite" + at
                                         : head + "Negative sigma -1260.80" + at;
            EXPECT_TRUE(said(stop)) << stop;
            EXPECT_EQ(r.pcr_after, r.pcr_before);
        }
}

// Zero sigmas are weighed as the readers always did (0.001, 2 for Laue records), but a
// million times any other reflection's weight is said, with the count and the first line.
TEST(Damaged_Intensities_Run, ZeroSigmasAreCountedAndSaid) {
    lkrn_test::Scratch_Dir dir;
    int k = 0;
    for (const Layout &l : Layouts) {
        SCOPED_TRACE(std::string(l.code) + " " + l.to + (l.amplitudes ? " F" : ""));
        const Edited_Run r = run_edited(l, dir.path() / std::to_string(++k), [&](auto &lines) {
            set_sigma(l, lines[49], "0.00");
            set_sigma(l, lines[199], "0");
        });
        EXPECT_EQ(r.status, 0);
        const std::string warning =
            l.laue ? std::string(" => WARNING: 2 observations of the intensity file ") + l.to +
                         " have zero sigma (the first on line 50): their sigma is taken as 2"
                   : std::string(" WARNING: 2 reflections of ") + l.to +
                         " have zero sigma (the first on line 50): their sigma is taken as 0.001";
        EXPECT_TRUE(said(warning)) << warning;
    }
}

// A code outside 0..24 (a batch number of the data reduction) excludes its record, as it
// always has; 4000 reflections of a file numbered by batches were dropped without a word.
TEST(Damaged_Intensities_Run, CodesOutsideTheirRangeAreCountedAndSaid) {
    lkrn_test::Scratch_Dir dir;
    int k = 0;
    for (const Layout &l : Layouts) {
        if (l.laue)
            continue;
        SCOPED_TRACE(std::string(l.code) + " " + l.to + (l.amplitudes ? " F" : ""));
        const Edited_Run r = run_edited(l, dir.path() / std::to_string(++k), [&](auto &lines) {
            lines[49].replace(28, 4, "  25");
            lines[199].replace(28, 4, "  -1");
            lines[299].replace(28, 4, "  24");
        });
        EXPECT_EQ(r.status, 0);
        const std::string warning = std::string(" WARNING: 2 reflections of ") + l.to +
                                    " have a code outside 0..24 (the first on line 50): they "
                                    "are excluded";
        EXPECT_TRUE(said(warning)) << warning;
    }
}

// Indices 0 0 0 end a list, as in SHELX files: set on a record in the middle, they lost
// the 8481 reflections after it without a word. At the end of the file, as NaCl.hkl has
// them, they say nothing.
TEST(Damaged_Intensities_Run, ZeroIndicesBeforeTheEndSayWhatIsNotRead) {
    lkrn_test::Scratch_Dir dir;
    int k = 0;
    for (const Layout &l : Layouts)
        for (const bool middle : {true, false}) {
            SCOPED_TRACE(std::string(l.code) + " " + l.to + (l.amplitudes ? " F" : "") +
                         (middle ? " middle" : " end"));
            const std::string end =
                l.laue ? "   0   0   0      0.00      0.00 0  0.00000 0 0 0.71073 0 0"
                       : "   0   0   0    0.00    0.00   0";
            const Edited_Run r = run_edited(l, dir.path() / std::to_string(++k), [&](auto &lines) {
                if (middle)
                    lines[99] = end;
                else
                    lines.insert(lines.end(), {end, "", "! written by hand"});
            });
            const std::string tail =
                l.laue ? std::string(" => WARNING: line 100 of the intensity file ") + l.to +
                             " gives the indices 0 0 0, which end it: the 8480 lines after it "
                             "are not read"
                       : std::string(" WARNING: line 100 of ") + l.to +
                             " gives the indices 0 0 0, which end the list of reflections: the "
                             "8481 lines after it are not read";
            EXPECT_EQ(said(tail), middle) << tail;
            bool any = false;
            for (const auto &m : lkrn_test::Captured_Messages)
                any = any || m.find("gives the indices 0 0 0") != std::string::npos;
            EXPECT_EQ(any, middle);
            if (!middle) {
                EXPECT_EQ(r.status, 0);
            }
        }
}

} // namespace damaged_intensities
