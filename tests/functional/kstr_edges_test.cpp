// kstr as a process on the ordinary variations of a user's own job: a control file that a
// guard wrote back runs again, a width started at zero refines, a refinement code beyond the
// declared number of refined parameters and a wavelength of zero are refused at set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Data = fs::path(LATKERN_TEST_DATA);
const fs::path Examples = Data / ".." / ".." / "examples";

bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

int count_of(const std::string &text, const std::string &part) {
    int n = 0;
    for (std::size_t k = text.find(part); k != std::string::npos; k = text.find(part, k + 1))
        ++n;
    return n;
}

std::vector<double> numbers(const std::string &text) {
    std::istringstream s(text);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

// The line of file that begins with `from` replaced by `to`; false when none does.
bool edit(const fs::path &file, const std::string &from, const std::string &to) {
    std::string text = "\n" + read_file(file);
    const std::size_t hit = text.find("\n" + from);
    if (hit == std::string::npos)
        return false;
    text.replace(hit + 1, text.find('\n', hit + 1) - hit - 1, to);
    write_file(file, text.substr(1));
    return true;
}

struct Edit {
    std::string from, to;
};

bool edit_all(const fs::path &file, const std::vector<Edit> &edits) {
    for (const Edit &e : edits)
        if (!edit(file, e.from, e.to))
            return false;
    return true;
}

// The line `offset` lines after the first line of the file that begins with `head`.
std::string line_after(const fs::path &file, const std::string &head, std::size_t offset = 1) {
    const auto lines = lines_of(read_file(file));
    for (std::size_t i = 0; i + offset < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0)
            return lines[i + offset];
    return {};
}

const std::string Lab6_Widths = "!       U         V          W           X          Y";

// The laboratory LaB6 job in dir, with some of its lines changed.
void lab6_job(const fs::path &dir, const std::vector<Edit> &edits = {}) {
    fs::copy_file(Data / "diffraction_patterns" / "NIST660CBI.gsas", dir / "NIST660CBI.gsas");
    fs::copy_file(Data / "kstr_edges" / "lab6_lab.pcr", dir / "lab6.pcr");
    ASSERT_TRUE(edit_all(dir / "lab6.pcr", edits));
}

} // namespace

// A guard that resets a parameter halves the multiplier of its code every cycle it fires; the
// code written back keeps a multiplier that reads back as a number (n = int(|c|/10), m the rest),
// so the written file refines the parameter again instead of stopping at a singular matrix.
TEST(KstrEdges, AControlFileAGuardWroteBackRunsAgain) {
    struct Case {
        const char *name;
        std::vector<Edit> edits;
        const char *warning;
        int column; // of the guarded value in the U V W X Y lines
    };
    const std::string x_warning =
        " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2";
    const std::vector<Case> cases{
        {"X of a Rietveld fit", {}, x_warning.c_str(), 3},
        {"Y of a Rietveld fit, X fixed",
         {{"   0.004000  -0.002000   0.002000   0.000000   0.060000",
           "   0.004000  -0.002000   0.002000   0.080000   0.000000   0.000000   0.000000    0"},
          {"      0.000      0.000     91.000    101.000",
           "      0.000      0.000     91.000      0.000    101.000      0.000      0.000"}},
         " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2",
         4},
        {"X of profile matching",
         {{"   2   0   0   0   0   0   0       203.7650",
           "   2   0   0   2   0   0   0       203.7650   0   0"}},
         x_warning.c_str(),
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        lab6_job(dir.path(), c.edits);
        const auto first = run_process(KSTR_PATH, {"lab6"}, dir.path());
        ASSERT_EQ(first.status, 0) << first.out;
        // Enough halvings to take a multiplier of 1 below what two decimals show.
        EXPECT_GE(count_of(first.out, c.warning), 10) << first.out;
        const std::string code_line = line_after(dir.path() / "lab6.pcr", Lab6_Widths, 2);
        const auto written = numbers(code_line);
        ASSERT_GT(written.size(), static_cast<std::size_t>(c.column)) << code_line;
        const double code = std::fabs(written[static_cast<std::size_t>(c.column)]);
        EXPECT_GT(code - 10.0 * std::floor(code / 10.0), 0.005) << code_line;

        const auto again = run_process(KSTR_PATH, {"lab6"}, dir.path());
        EXPECT_EQ(again.status, 0) << again.out;
        EXPECT_FALSE(has(again.out, "Singular matrix")) << again.out;
    }
}
