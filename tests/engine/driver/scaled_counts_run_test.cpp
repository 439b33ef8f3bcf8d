// Profile matching of the shipped patterns with their counts times 10^-6 (normalised data),
// 1 and 10^7 (summed synchrotron frames), the scale times the same factor: 2theta X-ray and
// neutron, and time of flight. What the run writes for the next one keeps the figures of
// the intensities, whatever their size: the next run, reading them (Irf 2) without a cycle,
// fits the pattern as the next run of the unscaled counts does, and the saved list gives the
// intensities of the unscaled run times the factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace scaled_counts_run {

namespace fs = std::filesystem;
const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::string text_of(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Layout { Counts, Counter_Counts, Xye };

struct Kind {
    const char *code;
    const char *data;
    Layout layout;
    double x0, step;
};

struct Points {
    std::vector<double> x, y, s;
};

// The example's points times factor, with deviations of counting statistics (or the
// file's) times the same factor.
Points scaled_points(const Kind &k, double factor) {
    std::istringstream in(text_of(Examples / k.code / k.data));
    Points p;
    auto point = [&](double x, double y, double s) {
        p.x.push_back(x);
        p.y.push_back(y * factor);
        p.s.push_back(s * factor);
    };
    std::string line;
    if (k.layout == Layout::Xye) {
        while (std::getline(in, line)) {
            std::istringstream w(line);
            double x, y, s;
            if (line.rfind('#', 0) != 0 && w >> x >> y >> s)
                point(x, y, s);
        }
        return p;
    }
    std::getline(in, line);
    std::getline(in, line);
    auto count = [&](double c, double counters) {
        point(k.x0 + k.step * static_cast<double>(p.x.size()), c,
              std::sqrt(std::max(c, 1.0) / counters));
    };
    if (k.layout == Layout::Counts) {
        for (long c; in >> c;)
            count(static_cast<double>(c), 1.0);
        return p;
    }
    // Ten fields of eight columns: the number of counters in two, the count in six.
    while (std::getline(in, line))
        for (std::size_t at = 0; at + 8 <= line.size(); at += 8) {
            const std::string f = line.substr(at, 8);
            if (f.find_first_not_of(' ') == std::string::npos)
                break;
            const std::string n = f.substr(0, 2);
            const double counters =
                n.find_first_not_of(' ') == std::string::npos ? 1.0 : std::stod(n);
            count(std::stod(f.substr(2)), std::max(counters, 1.0));
        }
    return p;
}

// As x y sigma lines (pattern.xye), or as the free format of a constant step: the range,
// then the counts (pattern.dat).
std::string write_pattern(const Points &p, bool constant_step) {
    std::ofstream out(constant_step ? "pattern.dat" : "pattern.xye");
    out.precision(9);
    if (constant_step) {
        out << p.x.front() << " " << p.x[1] - p.x[0] << " " << p.x.back() << "  scaled\n";
        for (std::size_t i = 0; i < p.y.size(); ++i)
            out << p.y[i] << ((i + 1) % 10 == 0 ? "\n" : " ");
        out << "\n";
        return "pattern.dat";
    }
    for (std::size_t i = 0; i < p.x.size(); ++i)
        out << p.x[i] << " " << p.y[i] << " " << p.s[i] << "\n";
    return "pattern.xye";
}

// The line after the one starting with head.
std::string &line_after(std::vector<std::string> &lines, const std::string &head) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0)
            return lines[i + 1];
    ADD_FAILURE() << head;
    return lines.back();
}

void scale_first_value(std::string &line, double factor) {
    const std::size_t from = line.find_first_not_of(' ');
    const std::size_t to = line.find(' ', from);
    char v[32];
    std::snprintf(v, sizeof v, "%.4E", std::stod(line.substr(from, to - from)) * factor);
    line.replace(from, to - from, v);
}

std::vector<std::string> lines_of(const std::string &file) {
    std::vector<std::string> lines;
    std::istringstream in(text_of(file));
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

void write_lines(const std::string &file, const std::vector<std::string> &lines) {
    std::ofstream out(file);
    for (const auto &l : lines)
        out << l << "\n";
}

// The example on the data file, with the scale and the background times factor; "!Ipr"
// and "!Mat Pcr" as given, the phase profile-matched where matching is set.
void write_control_file(const Kind &k, double factor, const std::string &data,
                        const std::string &ipr, const std::string &mat, bool matching) {
    const std::string code = k.code;
    std::vector<std::string> lines = lines_of((Examples / code / (code + ".pcr")).string());
    line_after(lines, "!File names") = data;
    line_after(lines, "!Mat Pcr") = mat;
    line_after(lines, "!Ipr Ppl") = ipr;
    if (matching)
        line_after(lines, "!Nat Dis").replace(12, 4, "   2");
    scale_first_value(line_after(lines, "!  Scale"), factor);
    scale_first_value(line_after(lines, "!   Background coefficients"), factor);
    write_lines(code + ".pcr", lines);
}

// The Iobs of the saved list's records, in their order.
std::vector<double> saved_intensities(const std::string &file) {
    std::vector<double> v;
    std::istringstream in(text_of(file));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream w(line);
        int h, k, l, m;
        double i, x, d;
        if (w >> h >> k >> l >> m >> i >> x >> d)
            v.push_back(i);
        else if (h != -100)
            ADD_FAILURE() << file << ": " << line;
    }
    return v;
}

const Kind Kinds[] = {{"pbso4x", "PBSO4.XRA", Layout::Counts, 10.0, 0.025},
                      {"pbso4n", "PBSO4.CWN", Layout::Counter_Counts, 10.0, 0.05},
                      {"lab6tof", "PG3_17541.xye", Layout::Xye, 0.0, 0.0}};

TEST(Scaled_Counts_Run, IntensitiesForTheNextRunKeepTheirFigures) {
    for (const Kind &k : Kinds) {
        std::vector<double> unscaled;
        float unscaled_next = 0.0f;
        for (const double factor : {1.0, 1.0e-6, 1.0e7}) {
            SCOPED_TRACE(std::string(k.code) + " times " + std::to_string(factor));
            lkrn_test::Scratch_Dir dir;
            write_control_file(k, factor, write_pattern(scaled_points(k, factor), false),
                               "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1",
                               "   0   1   0   2   0   0", true);
            const std::string code = k.code;
            ASSERT_EQ(lkrn_test::run_refinement(code), 0);
            const float first = lkrn_test::final_rwp(code + ".out");
            lkrn_work_arrays::Deallocate_Work_Arrays();
            ASSERT_GT(first, 0.0f);

            const std::vector<double> saved = saved_intensities(code + ".sav");
            ASSERT_GT(saved.size(), 20u);
            if (factor == 1.0) {
                unscaled = saved;
            } else {
                // The runs' own paths differ a little: the typical reflection agrees.
                ASSERT_EQ(saved.size(), unscaled.size());
                std::vector<double> off;
                for (std::size_t i = 0; i < saved.size(); ++i)
                    off.push_back(std::fabs(saved[i] / factor - unscaled[i]) /
                                  std::max(unscaled[i], 1.0));
                std::nth_element(off.begin(), off.begin() + off.size() / 2, off.end());
                EXPECT_LT(off[off.size() / 2], 0.05);
            }

            // The next run starts from the intensities the first wrote, and computes.
            if (fs::exists(code + ".new"))
                fs::copy_file(code + ".new", code + ".pcr", fs::copy_options::overwrite_existing);
            std::vector<std::string> lines = lines_of(code + ".pcr");
            ASSERT_EQ(line_after(lines, "!Irf Npr").rfind("   2 ", 0), 0u);
            line_after(lines, "!NCY") = "  0  0.10  1.00  1.00  1.00  1.00";
            write_lines(code + ".pcr", lines);
            ASSERT_EQ(lkrn_test::run_refinement(code), 0);
            const float next = lkrn_test::final_rwp(code + ".out");
            lkrn_work_arrays::Deallocate_Work_Arrays();
            ASSERT_GT(next, 0.0f);
            // Unscaled, the start is the first run's end (the time-of-flight fit has not
            // converged: its last shift still moves it); scaled, it is the unscaled start.
            if (factor == 1.0) {
                EXPECT_LT(next, 1.1f * first) << "first run " << first;
                unscaled_next = next;
            } else {
                EXPECT_LT(next, 1.02f * unscaled_next + 0.05f) << "unscaled " << unscaled_next;
            }
        }
    }
}

// The numbers of a phase contribution file as the plotters take them (after the range of
// a constant step, or the second of each x y line), each with half a unit of its last
// decimal.
struct Written {
    double value, half_unit;
};
std::vector<Written> contribution_counts(const std::string &file, bool constant_step) {
    std::vector<Written> v;
    std::istringstream in(text_of(file));
    std::string line, x, y;
    std::getline(in, line);
    while (constant_step ? static_cast<bool>(in >> y) : static_cast<bool>(in >> x >> y)) {
        const std::size_t point = y.find('.');
        const double d = point == std::string::npos ? 0.0 : double(y.size() - point - 1);
        v.push_back({std::stod(y), 0.5 * std::pow(10.0, -d)});
    }
    EXPECT_TRUE(in.eof()) << file;
    return v;
}

// The calculation (no cycle) of the examples' starts with Ipr 3, on a constant step and on
// x y sigma lines: each contribution of the scaled counts, read as written, is the unscaled
// one times the factor to the figures both files give (and 3 10^-4 of the sums in floats), and the
// largest has four figures or more (as whole counts, those times 10^-6 were all 0, those times 10^7
// stopped at 2.1 10^9).
TEST(Scaled_Counts_Run, PhaseContributionsKeepTheirFigures) {
    for (const Kind &k : Kinds)
        for (const bool constant_step : {true, false}) {
            if (constant_step && k.layout == Layout::Xye)
                continue;
            std::vector<Written> unscaled;
            for (const double factor : {1.0, 1.0e-6, 1.0e7}) {
                SCOPED_TRACE(std::string(k.code) + (constant_step ? " constant step" : " x y") +
                             " times " + std::to_string(factor));
                lkrn_test::Scratch_Dir dir;
                const std::string data = write_pattern(scaled_points(k, factor), constant_step);
                write_control_file(
                    k, factor, data,
                    constant_step ? "   3   0   1   0   0   0   1   0   0   0   0  !-> Patt#: 1"
                                  : "   3   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1",
                    "   0   0   0   0   0   0", false);
                std::vector<std::string> lines = lines_of(std::string(k.code) + ".pcr");
                line_after(lines, "!NCY") = "  0  0.10  1.00  1.00  1.00  1.00";
                write_lines(std::string(k.code) + ".pcr", lines);
                ASSERT_EQ(lkrn_test::run_refinement(k.code), 0);
                lkrn_work_arrays::Deallocate_Work_Arrays();
                const std::vector<Written> v =
                    contribution_counts(std::string(k.code) + "1.sub", constant_step);
                ASSERT_GT(v.size(), 1000u);
                double largest = 0.0, its_unit = 1.0;
                for (const Written &w : v)
                    if (std::fabs(w.value) > largest) {
                        largest = std::fabs(w.value);
                        its_unit = 2.0 * w.half_unit;
                    }
                EXPECT_GE(largest / its_unit, 1.0e3);
                if (factor == 1.0) {
                    unscaled = v;
                    continue;
                }
                ASSERT_EQ(v.size(), unscaled.size());
                for (std::size_t i = 0; i < v.size(); ++i)
                    ASSERT_NEAR(v[i].value / factor, unscaled[i].value,
                                v[i].half_unit / factor + unscaled[i].half_unit +
                                    3.0e-4 * std::fabs(unscaled[i].value))
                        << "point " << i + 1;
            }
        }
}

// The integrated-intensity file (Hkl 4) of a profile matching under the shipped scale of 1,
// its counts times 10^-6 (normalised data): F^2 of 10^-3 and less. Read as the single-crystal
// run reads it (its declared format takes the numbers by blanks), the typical reflection's F^2
// is the unscaled run's times 10^-6, and the single-crystal run reads every record.
TEST(Scaled_Counts_Run, IntegratedIntensitiesOfSmallF2ReadAgain) {
    const Kind &k = Kinds[0];
    std::vector<double> unscaled;
    for (const double factor : {1.0, 1.0e-6}) {
        SCOPED_TRACE(factor);
        lkrn_test::Scratch_Dir dir;
        write_control_file(k, 1.0, write_pattern(scaled_points(k, factor), false),
                           "   0   0   1   0   0   0   1  10   4   0   0  !-> Patt#: 1",
                           "   0   0   0   0   0   0", true);
        std::vector<std::string> lines = lines_of("pbso4x.pcr");
        scale_first_value(line_after(lines, "!   Background coefficients"), factor);
        write_lines("pbso4x.pcr", lines);
        ASSERT_EQ(lkrn_test::run_refinement("pbso4x"), 0);
        lkrn_work_arrays::Deallocate_Work_Arrays();
        std::vector<double> f2;
        {
            std::istringstream in(text_of("pbso4x.hkl"));
            std::string line;
            for (int i = 0; i < 4; ++i)
                std::getline(in, line);
            for (int h, kk, l, c; in >> h >> kk >> l;) {
                double f, s;
                ASSERT_TRUE(in >> f >> s >> c);
                f2.push_back(f);
            }
        }
        ASSERT_GT(f2.size(), 300u);
        if (factor == 1.0) {
            unscaled = f2;
        } else {
            ASSERT_EQ(f2.size(), unscaled.size());
            std::vector<double> off;
            for (std::size_t i = 0; i < f2.size(); ++i)
                off.push_back(std::fabs(f2[i] / factor - unscaled[i]) / std::max(unscaled[i], 1.0));
            std::nth_element(off.begin(), off.begin() + off.size() / 2, off.end());
            EXPECT_LT(off[off.size() / 2], 0.05);
        }
        fs::copy_file("pbso4x.hkl", "PbSO4_sim.int");
        // Its scale starts near the fit's (5.9 unscaled).
        std::string sx = text_of(fs::path(LATKERN_TEST_DATA) / "single_crystal" / "pbso4_sx.pcr");
        char scale[32];
        std::snprintf(scale, sizeof scale, "%8.1E    0.0000   0.0000", 5.9 * factor);
        sx.replace(sx.find("   1.0000   0.0000   0.0000"), 27, scale);
        std::ofstream("pbso4_sx.pcr") << sx;
        ASSERT_EQ(lkrn_test::run_refinement("pbso4_sx"), 0);
        lkrn_work_arrays::Deallocate_Work_Arrays();
        const std::string listing = text_of("pbso4_sx.out");
        const std::size_t at = listing.find("Total Number of reflections:");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(std::stoi(listing.substr(at + 28, 12)), static_cast<int>(f2.size()));
        EXPECT_EQ(listing.find("cannot be read"), std::string::npos);
    }
}

} // namespace scaled_counts_run
