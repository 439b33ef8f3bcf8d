// kstr run as a process on the shipped constant-wavelength examples: a phase's own zero and
// displacement terms (Ph_Shift 1, Zero_ph SyCos_ph SySin_ph) add to the pattern's Zero, SyCos
// and SySin, so giving every phase the shifts must calculate the profile that the same
// shifts given to the pattern calculate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Shift_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// Both routes take these same three numbers, so a difference between the two shifted profiles
// comes from how the shift is applied, not from its size.
constexpr double Zero = 0.05, SyCos = -0.04, SySin = 0.03;

enum class Shift { None, Pattern, Phases };

// Searching backwards from position 0 can match only at the start, so this is a prefix test; a
// line shorter than head gives false.
bool starts(const std::string &line, const char *head) {
    return line.rfind(head, 0) == 0;
}

std::vector<std::string> fields(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;)
        f.push_back(w);
    return f;
}

// The leading blanks mean a rebuilt line cannot start with "!" and be taken for a header. The
// original column alignment is lost.
std::string join(const std::vector<std::string> &f) {
    std::string s;
    for (const auto &w : f)
        s += "  " + w;
    return s;
}

// The control file with no cycle, the .pl1/.pl2 profile files, and the shifts where asked.
std::string edited(const std::string &text, Shift shift) {
    std::istringstream in(text);
    std::ostringstream out;
    std::string line, after;
    int pending_codes = 0;
    while (std::getline(in, line)) {
        // after names the header seen on the previous line, so an edit touches just the one line
        // that directly follows its header.
        if (after == "ncy") {
            auto f = fields(line);
            f[0] = "0";
            line = join(f);
        } else if (after == "prf") {
            auto f = fields(line);
            f[6] = "4";
            line = join(f);
        } else if (after == "zero" && shift == Shift::Pattern) {
            auto f = fields(line);
            // Values sit at even positions with their codes between them, so the codes stay as
            // they were. The shift is added to the example's own value: 0.00000 becomes 0.050000.
            f[0] = std::to_string(std::stod(f[0]) + Zero);
            f[2] = std::to_string(std::stod(f[2]) + SyCos);
            f[4] = std::to_string(std::stod(f[4]) + SySin);
            line = join(f);
        } else if (after == "irf" && shift == Shift::Phases) {
            auto f = fields(line);
            f[4] = "1";
            line = join(f);
        }
        // Cleared before the header tests, so a header's effect ends after one line.
        after.clear();
        if (starts(line, "!NCY"))
            after = "ncy";
        else if (starts(line, "!Ipr Ppl"))
            after = "prf";
        else if (starts(line, "!  Zero    Code"))
            after = "zero";
        else if (starts(line, "!Irf Npr"))
            after = "irf";
        out << line << '\n';
        // The block goes in behind the second line after the Pref1 header: the values line takes
        // the count from 2 to 1, the codes line from 1 to 0.
        if (pending_codes > 0 && --pending_codes == 0)
            out << "!      Zero_ph      SyCos_ph      SySin_ph\n"
                << Zero << ' ' << SyCos << ' ' << SySin << "\n0 0 0\n";
        // Set below the countdown so that the header line does not count itself; above it, the
        // block would land between the values and their codes.
        if (starts(line, "!  Pref1") && shift == Shift::Phases)
            pending_codes = 2;
    }
    return out.str();
}

// The calculated column of every pattern's .pl1 file, patterns in order.
std::vector<double> calculated(const fs::path &dir, const std::string &code, int patterns) {
    std::vector<double> yc;
    for (int p = 1; p <= patterns; ++p) {
        // One pattern gives pbso4x.pl1, two give pbso4nx_1.pl1 and pbso4nx_2.pl1.
        const std::string suffix = patterns == 1 ? "" : "_" + std::to_string(p);
        std::istringstream in(lkrn_test::read_file(dir / (code + suffix + ".pl1")));
        for (std::string l; std::getline(in, l);) {
            const auto f = fields(l);
            if (f.size() >= 3)
                yc.push_back(std::stod(f[2]));
        }
    }
    return yc;
}

std::vector<double> run(const std::string &example, const std::string &code, int patterns,
                        Shift shift) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &f : fs::directory_iterator(Shift_Examples / example))
        fs::copy_file(f.path(), dir.path() / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    const fs::path pcr = dir.path() / (code + ".pcr");
    lkrn_test::write_file(pcr, edited(lkrn_test::read_file(pcr), shift));
    const auto r = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
    // A fatal ASSERT needs a function returning void, so a failed run is recorded here and
    // whatever profile it left is still read.
    EXPECT_EQ(r.status, 0) << example << ": " << r.out;
    return calculated(dir.path(), code, patterns);
}

// example is the folder and code the control file's stem; they differ for lamno3n_two_phases.
struct Shift_Case {
    const char *example, *code;
    int patterns;
};

TEST(Phase_Shift_Run, PhaseShiftsMoveThePeaksAsThePatternShiftsDo) {
    // X-ray and neutron, one and two patterns, one and two phases.
    for (const Shift_Case c :
         {Shift_Case{"pbso4x", "pbso4x", 1}, Shift_Case{"pbso4n", "pbso4n", 1},
          Shift_Case{"pbso4nx", "pbso4nx", 2}, Shift_Case{"lamno3n", "lamno3n_two_phases", 1}}) {
        SCOPED_TRACE(c.code);
        const auto none = run(c.example, c.code, c.patterns, Shift::None);
        const auto pattern = run(c.example, c.code, c.patterns, Shift::Pattern);
        const auto phases = run(c.example, c.code, c.patterns, Shift::Phases);
        // max_element is dereferenced below, which needs a non-empty profile, and the equal sizes
        // keep the shared index in range.
        ASSERT_FALSE(none.empty());
        ASSERT_EQ(pattern.size(), none.size());
        ASSERT_EQ(phases.size(), none.size());
        // With two patterns this is the highest point of both together, so the stronger one sets
        // the limits.
        const double top = *std::max_element(none.begin(), none.end());
        double moved = 0, apart = 0;
        for (std::size_t i = 0; i < none.size(); ++i) {
            moved = std::max(moved, std::abs(pattern[i] - none[i]));
            apart = std::max(apart, std::abs(phases[i] - pattern[i]));
        }
        // Without this check, shifts ignored on both routes would give apart = 0 and pass. With
        // top at 1000, some point must move by more than 50 while the two routes stay within 1
        // everywhere.
        EXPECT_GT(moved, 0.05 * top); // the shifts are large enough to tell
        EXPECT_LT(apart, 1e-3 * top);
    }
}

} // namespace
