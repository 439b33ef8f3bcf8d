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

// The example's points times factor as pattern.xye, with deviations of counting statistics
// (or the file's) times the same factor.
void write_scaled_pattern(const Kind &k, double factor) {
    std::istringstream in(text_of(Examples / k.code / k.data));
    std::ofstream xye("pattern.xye");
    xye.precision(9);
    std::string line;
    if (k.layout == Layout::Xye) {
        while (std::getline(in, line)) {
            std::istringstream w(line);
            double x, y, s;
            if (line.rfind('#', 0) != 0 && w >> x >> y >> s)
                xye << x << " " << y * factor << " " << s * factor << "\n";
        }
        return;
    }
    std::getline(in, line);
    std::getline(in, line);
    int i = 0;
    auto point = [&](double c, double counters) {
        xye << k.x0 + k.step * i++ << " " << c * factor << " "
            << std::sqrt(std::max(c, 1.0) / counters) * factor << "\n";
    };
    if (k.layout == Layout::Counts) {
        for (long c; in >> c;)
            point(static_cast<double>(c), 1.0);
        return;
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
            point(std::stod(f.substr(2)), std::max(counters, 1.0));
        }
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

// The example as a profile-matching phase on pattern.xye, Rpa 2 (the saved list), the
// control file written back.
void write_control_file(const Kind &k, double factor) {
    std::vector<std::string> lines;
    {
        std::istringstream in(text_of(Examples / k.code / (std::string(k.code) + ".pcr")));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
    }
    line_after(lines, "!File names") = "pattern.xye";
    line_after(lines, "!Mat Pcr") = "   0   1   0   2   0   0";
    line_after(lines, "!Ipr Ppl") = "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1";
    line_after(lines, "!Nat Dis").replace(12, 4, "   2");
    scale_first_value(line_after(lines, "!  Scale"), factor);
    scale_first_value(line_after(lines, "!   Background coefficients"), factor);
    std::ofstream out(std::string(k.code) + ".pcr");
    for (const auto &l : lines)
        out << l << "\n";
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

TEST(Scaled_Counts_Run, IntensitiesForTheNextRunKeepTheirFigures) {
    const Kind kinds[] = {{"pbso4x", "PBSO4.XRA", Layout::Counts, 10.0, 0.025},
                          {"pbso4n", "PBSO4.CWN", Layout::Counter_Counts, 10.0, 0.05},
                          {"lab6tof", "PG3_17541.xye", Layout::Xye, 0.0, 0.0}};
    for (const Kind &k : kinds) {
        std::vector<double> unscaled;
        float unscaled_next = 0.0f;
        for (const double factor : {1.0, 1.0e-6, 1.0e7}) {
            SCOPED_TRACE(std::string(k.code) + " times " + std::to_string(factor));
            lkrn_test::Scratch_Dir dir;
            write_scaled_pattern(k, factor);
            write_control_file(k, factor);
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
            std::vector<std::string> lines;
            {
                std::istringstream in(text_of(code + ".pcr"));
                for (std::string l; std::getline(in, l);)
                    lines.push_back(l);
            }
            ASSERT_EQ(line_after(lines, "!Irf Npr").rfind("   2 ", 0), 0u);
            line_after(lines, "!NCY") = "  0  0.10  1.00  1.00  1.00  1.00";
            {
                std::ofstream out(code + ".pcr");
                for (const auto &l : lines)
                    out << l << "\n";
            }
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

} // namespace scaled_counts_run
