// kstr on the PbSO4 X-ray example with its scan as laboratory programs export it and as other
// editors leave it: tabs where blanks are, old Mac line ends. The refinement is the one of the
// plain files, figure for figure.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Test_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Example = Test_Data / ".." / ".." / "examples" / "pbso4x";

std::string replaced(const std::string &text, const char *from, const char *to) {
    return std::regex_replace(text, std::regex(from), to);
}

// The summary less its clock lines.
std::string clockless(const std::string &text) {
    return replaced(text, "[^\n]*([0-9][0-9]:[0-9][0-9]:[0-9][0-9]|CPU|minutes)[^\n]*\n", "");
}

struct Refined {
    int status;
    std::string out, sum, prf;
};

// The example refined in dir on `scan` (its layout code ins); make gives the control file's
// and the scan's text from their plain text.
Refined refine(const fs::path &dir, const std::string &scan, int ins,
               std::string (*make_pcr)(const std::string &),
               std::string (*make_scan)(const std::string &)) {
    fs::create_directories(dir);
    for (const char *f : {"INST_XRY.PRM", "PbSO4-Wyckoff.cif"})
        fs::copy_file(Example / f, dir / f);
    std::string pcr = read_file(Example / "pbso4x.pcr");
    pcr = replaced(pcr, "\nPBSO4.XRA\n", ("\n" + scan + "\n").c_str());
    pcr =
        replaced(pcr, "(\n   0   0   1   0   0   0   1)  12 ",
                 ("$1" + std::string(ins < 10 ? "   " : "  ") + std::to_string(ins) + " ").c_str());
    write_file(dir / "pbso4x.pcr", make_pcr(pcr));
    const std::string text =
        replaced(read_file(Test_Data / "data_files" / "instrument" / scan), "\r\n", "\n");
    write_file(dir / scan, make_scan(text));
    const auto r = run_process(KSTR_PATH, {"pbso4x"}, dir);
    const auto file = [&](const char *ext) {
        return fs::exists(dir / ("pbso4x" + std::string(ext)))
                   ? read_file(dir / ("pbso4x" + std::string(ext)))
                   : std::string();
    };
    return {r.status, r.out, clockless(file(".sum")), file(".prf")};
}

std::string same(const std::string &s) {
    return s;
}

} // namespace

// UXD counts with a tab indent or a tab after their last value, XRDML counts parted by tabs
// (XML white space): each refined the scan's first line or lost the counts of a line (751 of
// 6001 points, 68 of 196), or stopped. Old Mac line ends in the control file and the scan
// stopped at the control file's second line.
TEST(KstrTextForms, ScansAndControlFilesFromOtherProgramsRefineAsThePlainFiles) {
    struct Form {
        const char *name;
        std::string (*pcr)(const std::string &);
        std::string (*scan)(const std::string &);
    };
    const Form forms[] = {
        {"tab indent", same, [](const std::string &s) { return replaced(s, "\n +", "\n\t"); }},
        {"tab after the values", same,
         [](const std::string &s) { return replaced(s, "\n", "\t\n"); }},
        {"tabs between values", same,
         [](const std::string &s) { return replaced(s, "([0-9]) +([-0-9])", "$1\t$2"); }},
        {"old Mac line ends", [](const std::string &s) { return replaced(s, "\n", "\r"); },
         [](const std::string &s) { return replaced(s, "\n", "\r"); }},
    };
    struct Scan {
        const char *file;
        int ins;
    };
    for (const Scan &scan : {Scan{"pbso4_counts.uxd", 9}, Scan{"pbso4_one_scan.xrdml", 13}}) {
        lkrn_test::Scratch_Dir scratch;
        const Refined plain = refine(scratch.path() / "plain", scan.file, scan.ins, same, same);
        ASSERT_EQ(plain.status, 0) << plain.out;
        ASSERT_NE(plain.sum.find("Rwp"), std::string::npos) << plain.sum;
        for (const Form &f : forms) {
            SCOPED_TRACE(std::string(scan.file) + " " + f.name);
            const Refined r = refine(scratch.path() / f.name, scan.file, scan.ins, f.pcr, f.scan);
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(r.sum, plain.sum);
            EXPECT_EQ(r.prf, plain.prf);
        }
    }
}
