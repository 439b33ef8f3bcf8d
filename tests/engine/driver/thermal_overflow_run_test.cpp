// Whole kstr runs whose control file gives a value that takes the calculated pattern out of
// the numbers: a temperature factor so negative that the intensities pass the range at high
// sin(theta)/lambda, or a value whose square passes it. The diagonals of the normal matrix go
// with it, and the stop blamed the first parameter of the matrix (Zero_pat1). It names the
// term the user set, read here from the control file the test wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Overflow_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// The number after the last line above `at` that holds `key`.
int number_above(const std::vector<std::string> &lines, std::size_t at, const std::string &key) {
    for (std::size_t i = at + 1; i-- > 0;) {
        const auto k = lines[i].find(key);
        if (k != std::string::npos)
            return std::stoi(lines[i].substr(k + key.size()));
    }
    ADD_FAILURE() << "no line with " << key;
    return 0;
}

std::size_t line_with(const std::vector<std::string> &lines, const std::string &text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return i;
    ADD_FAILURE() << "no line with " << text;
    return 0;
}

std::string replaced(std::string line, const std::string &from, const std::string &to) {
    const auto at = line.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << line;
    if (at != std::string::npos)
        line.replace(at, from.size(), to);
    return line;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const auto &l : lines)
        s += l + "\n";
    return s;
}

} // namespace

TEST(Thermal_Overflow_Run, TheStopNamesTheTemperatureFactorThatOverflows) {
    const struct {
        const char *example, *code;
        const char *line;      // the line edited (the atom line, or the Bov line's heading)
        const char *from, *to; // on that line (or on the values below the heading)
        const char *value;     // the B as the stop shows it
        const char *code_from; // the codes below the values, for an overall B made refined
        const char *code_to;
        // For an atom, the pattern that reaches the largest sin(theta)/lambda: in pbso4nx the
        // X-ray pattern 2, sin(80)/1.5405 = 0.64 against sin(77.95)/1.909 = 0.51.
        int pattern;
    } cases[] = {
        // The first atom of the only phase, one pattern.
        {"pbso4n", "pbso4n", "Pb     Pb", " 0.78957", "-200.000", "-200.0000", nullptr, nullptr, 1},
        // The last atom, two patterns.
        {"pbso4nx", "pbso4nx", "O3     O", " 0.78957", "-200.000", "-200.0000", nullptr, nullptr,
         2},
        // An atom of the second phase, a magnetic one, its B refined with the first phase's.
        {"lamno3n", "lamno3n_two_phases", "Mn     MMN3", " 0.18158", "-200.000", "-200.0000",
         nullptr, nullptr, 1},
        // The overall B of the phase in the second pattern, made refined.
        {"pbso4nx", "pbso4nx", "Profile Parameters for Pattern #  2", "   0.00000   0.00000",
         "   0.00000 -300.0000", "-300.0000", "0.000     0.000", "0.000   451.000", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.example) + " " + c.line);
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Overflow_Examples / c.example))
            fs::copy_file(e.path(), e.path().filename());
        const std::string pcr = std::string(c.code) + ".pcr";
        auto lines = lkrn_test::lines_of(fs::path(pcr));
        const std::size_t at = line_with(lines, c.line);
        const int phase = number_above(lines, at, "Data for PHASE number:");
        std::string expected;
        if (c.code_from == nullptr) {
            lines[at] = replaced(lines[at], c.from, c.to);
            const std::string label = lines[at].substr(0, lines[at].find(' '));
            expected = " => Phase  " + std::to_string(phase) + ", pattern  " +
                       std::to_string(c.pattern) + ": atom " + label + ": Biso_" + label + "_ph" +
                       std::to_string(phase) + " of " + c.value;
        } else {
            const int pattern = number_above(lines, at, "Profile Parameters for Pattern #");
            lines[at + 2] = replaced(lines[at + 2], c.from, c.to);
            lines[at + 3] = replaced(lines[at + 3], c.code_from, c.code_to);
            const std::size_t n = line_with(lines, "!Number of refined parameters");
            const int count = std::stoi(lines[n]);
            lines[n] = replaced(lines[n], std::to_string(count), std::to_string(count + 1));
            expected = " => Phase  " + std::to_string(phase) + ", pattern  " +
                       std::to_string(pattern) + ": Bover_ph" + std::to_string(phase) + "_pat" +
                       std::to_string(pattern) + " of " + c.value;
        }
        const std::string written = joined(lines);
        lkrn_test::write_file(pcr, written);
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
        EXPECT_NE(r.out.find("the calculated pattern is no longer a number"), std::string::npos);
        EXPECT_EQ(r.out.find("problem with"), std::string::npos) << r.out;
        const std::string out = std::string(c.code) + ".out";
        EXPECT_EQ(lkrn_test::count_lines(out, expected), 1) << expected;
        EXPECT_EQ(lkrn_test::count_lines(out, "Normal end"), 0);
        // Nothing of the failed cycle is written back.
        EXPECT_EQ(lkrn_test::read_file(pcr), written);
    }
}

// A refined value whose square passes the single-precision range (a W of -1E+30) leaves the
// diagonals no number, or 0 where the peaks vanished: the stop named the first parameter,
// Zero_pat1. It names the value's parameter, its number and name read from the control file:
// the code under the W column of the pattern's block, W-Cagl with the phase and the pattern.
TEST(Thermal_Overflow_Run, TheStopNamesARefinedValueOutOfTheRange) {
    const struct {
        const char *example, *code;
        int pattern; // the block whose W is set
    } cases[] = {{"pbso4n", "pbso4n", 1}, {"pbso4nx", "pbso4nx", 1}, {"pbso4nx", "pbso4nx", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.example) + " pattern " + std::to_string(c.pattern));
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Overflow_Examples / c.example))
            fs::copy_file(e.path(), e.path().filename());
        const std::string pcr = std::string(c.code) + ".pcr";
        auto lines = lkrn_test::lines_of(fs::path(pcr));
        const std::size_t block =
            line_with(lines, "Profile Parameters for Pattern #  " + std::to_string(c.pattern));
        const int phase = number_above(lines, block, "Data for PHASE number:");
        std::size_t at = block;
        while (at < lines.size() && lines[at].find("U         V          W") == std::string::npos)
            ++at;
        ASSERT_LT(at + 2, lines.size());
        // The third value and its code.
        std::istringstream values(lines[at + 1]), codes(lines[at + 2]);
        std::vector<std::string> v;
        for (std::string word; values >> word;)
            v.push_back(word);
        double code = 0.0;
        for (int k = 0; k < 3; ++k)
            codes >> code;
        ASSERT_GE(v.size(), 3u);
        const int number = static_cast<int>(code / 10.0);
        ASSERT_GT(number, 0);
        lines[at + 1] = replaced(lines[at + 1], " " + v[2], " -1.0E+30");
        const std::string written = joined(lines);
        lkrn_test::write_file(pcr, written);
        const std::string expected = " => Parameter " + std::to_string(number) + " (W-Cagl_ph" +
                                     std::to_string(phase) + "_pat" + std::to_string(c.pattern) +
                                     ") = -1.000E+30";
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
        EXPECT_EQ(r.out.find("problem with"), std::string::npos) << r.out;
        EXPECT_EQ(lkrn_test::count_lines(std::string(c.code) + ".out", expected), 1) << expected;
        EXPECT_EQ(lkrn_test::read_file(pcr), written);
    }
}

// An anisotropic term below 0 that raises exp(-h beta h) past the range at the reflection
// and operator where it is largest: the stop named Zero_pat1. The atom is made anisotropic
// by the test (N_t 2, the betas line and its codes after the codes line); the term named is
// the one the test set below 0, read back from the betas line by its column.
TEST(Thermal_Overflow_Run, TheStopNamesTheAnisotropicTermThatOverflows) {
    const struct {
        const char *example, *code, *atom;
        const char *betas; // the betas line, one term far below 0
        int pattern; // where the factor is largest: the X-ray pattern of pbso4nx reaches higher
    } cases[] = {
        {"pbso4x", "pbso4x", "Pb     Pb",
         "    -2.00000  0.00800  0.00500  0.00000  0.00050  0.00000", 1},
        {"pbso4nx", "pbso4nx", "O3     O",
         "     0.00300 -5.00000  0.00500  0.00000  0.00050  0.00000", 2},
    };
    static constexpr const char *kinds[6] = {"bet11_", "bet22_", "bet33_",
                                             "bet12_", "bet13_", "bet23_"};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.example) + " " + c.atom);
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Overflow_Examples / c.example))
            fs::copy_file(e.path(), e.path().filename());
        const std::string pcr = std::string(c.code) + ".pcr";
        auto lines = lkrn_test::lines_of(fs::path(pcr));
        const std::size_t at = line_with(lines, c.atom);
        const int phase = number_above(lines, at, "Data for PHASE number:");
        const std::string label = lines[at].substr(0, lines[at].find(' '));
        // N_t 2; each beta not 0 refined as a new parameter after the declared ones (those at 0
        // here are the ones a mirror fixes).
        lines[at] = replaced(lines[at], "   0   0   0    0", "   0   0   2    0");
        std::istringstream s(c.betas);
        std::vector<std::string> v;
        for (std::string word; s >> word;)
            v.push_back(word);
        const std::size_t n = line_with(lines, "!Number of refined parameters");
        const int count = std::stoi(lines[n]);
        std::string codes;
        int added = 0;
        std::size_t low = 0;
        for (std::size_t k = 0; k < v.size(); ++k) {
            codes += std::stod(v[k]) == 0.0 ? "    0.00"
                                            : "  " + std::to_string(count + ++added) + "1.00";
            if (v[k].front() == '-')
                low = k;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 2, {c.betas, codes});
        lines[n] = replaced(lines[n], std::to_string(count), std::to_string(count + added));
        const std::string expected = " => Phase  " + std::to_string(phase) + ", pattern  " +
                                     std::to_string(c.pattern) + ": atom " + label + ": " +
                                     kinds[low] + label + "_ph" + std::to_string(phase) + " of " +
                                     v[low].substr(0, v[low].find('.') + 5);
        const std::string written = joined(lines);
        lkrn_test::write_file(pcr, written);
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
        EXPECT_EQ(r.out.find("problem with"), std::string::npos) << r.out;
        EXPECT_EQ(lkrn_test::read_file(pcr), written);
    }
}
