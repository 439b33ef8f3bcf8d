// kstr writes each refined background coefficient and single-crystal scale or extinction
// factor back within a tenth of its standard deviation of the value the run ended with: with
// three decimals a background of normalised counts (0.0176 +/- 0.0006) came back as 0.018, with
// four figures a scale of 144.854 +/- 0.157 as 144.9, and the next run started 0.3 to 0.6 sigma
// off. Patterns of counts keep the three decimals of the layout. The final values and
// deviations are those of the run's own listing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/file_backgrounds.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Background_Sources = fs::path(LATKERN_TEST_DATA) / ".." / "..";

enum class Counts { As_Measured, Xye_Normalised, Esd_Normalised };

struct Background_Case {
    const char *name;
    const char *pcr;  // under the checkout
    const char *data; // the data file, beside it
    Counts counts;
};

std::string number_text(double v, const char *fmt) {
    char b[32];
    std::snprintf(b, sizeof b, fmt, v);
    return b;
}

// Counts and their deviations divided by 1000, as a monitor-normalised pattern holds them.
std::string normalised(const std::string &text, Counts kind) {
    std::string out;
    int line = 0;
    for (const std::string &l : lines_of(text)) {
        ++line;
        if (kind == Counts::Xye_Normalised) {
            const auto w = lkrn_test::words_of(l);
            if (l.starts_with("#") || w.size() < 3) {
                out += l + "\n";
                continue;
            }
            out += w[0] + " " + number_text(std::stod(w[1]) / 1000.0, "%.6g") + " " +
                   number_text(std::stod(w[2]) / 1000.0, "%.6g") + "\n";
        } else {
            // Title and BANK lines, then values in fields of eight.
            if (line <= 2) {
                out += l + "\n";
                continue;
            }
            std::string r;
            for (std::size_t i = 0; i + 8 <= l.size(); i += 8)
                r += number_text(std::stod(l.substr(i, 8)) / 1000.0, "%8.5f");
            out += r + "\n";
        }
    }
    return out;
}

std::size_t heading_values_line(const std::vector<std::string> &lines, const std::string &heading) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].starts_with(heading))
            return i + 1;
    return lines.size();
}

// The final value and deviation of each parameter the listing names prefix<k>_.
std::map<int, std::pair<double, double>> final_coefficients(const std::string &listing,
                                                            const std::string &prefix = "Bck_") {
    std::map<int, std::pair<double, double>> f;
    bool final_list = false;
    for (const std::string &l : lines_of(listing)) {
        if (l.find("FINAL VALUES AND SIGMA") != std::string::npos)
            final_list = true;
        const std::size_t at = l.find(": " + prefix);
        if (!final_list || at == std::string::npos)
            continue;
        const std::size_t from = at + 2 + prefix.size();
        const int k = std::stoi(l.substr(from));
        const std::size_t v = l.find(' ', from);
        const std::size_t s = l.find("+/-");
        f[k] = {std::stod(l.substr(v)), std::stod(l.substr(s + 3))};
    }
    return f;
}

class Kstr_Background_Write_Back : public testing::TestWithParam<Background_Case> {};

} // namespace

TEST_P(Kstr_Background_Write_Back, RefinedCoefficientsComeBackWithinATenthOfTheirSigma) {
    const Background_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const fs::path pcr = Background_Sources / c.pcr;
    const std::string code = pcr.stem().string();
    for (const auto &e : fs::directory_iterator(pcr.parent_path()))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir.path() / e.path().filename());
    std::vector<std::string> lines = lines_of(read_file(pcr));
    if (c.counts != Counts::As_Measured) {
        write_file(dir.path() / c.data,
                   normalised(read_file(pcr.parent_path() / c.data), c.counts));
        // The scale and the flat background start where the normalised counts put them.
        for (const char *heading : {"!  Scale  ", "!   Background coefficients/codes"}) {
            const std::size_t at = heading_values_line(lines, heading);
            ASSERT_LT(at, lines.size()) << heading;
            auto w = lkrn_test::words_of(lines[at]);
            w[0] = number_text(std::stod(w[0]) / 1000.0, "%.6f");
            std::string edited;
            for (const auto &f : w)
                edited += "  " + f;
            lines[at] = edited;
        }
    }
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    write_file(dir.path() / (code + ".pcr"), text);

    const auto r = run_process(KSTR_PATH, {code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto finals = final_coefficients(read_file(dir.path() / (code + ".out")));
    ASSERT_GE(finals.size(), 6u);
    const auto out = lines_of(read_file(dir.path() / (code + ".pcr")));
    const std::size_t first = heading_values_line(out, "!   Background coefficients/codes");
    ASSERT_LT(first + 2, out.size());
    std::vector<std::string> written;
    for (std::size_t set = 0; set < 4 && first + 2 * set < out.size(); ++set) {
        const auto w = lkrn_test::words_of(out[first + 2 * set]);
        if (w.size() != 6 || out[first + 2 * set].starts_with("!"))
            break;
        written.insert(written.end(), w.begin(), w.end());
    }
    for (const auto &[k, f] : finals) {
        ASSERT_LT(static_cast<std::size_t>(k), written.size());
        const std::string &t = written[static_cast<std::size_t>(k)];
        EXPECT_LE(std::fabs(std::stod(t) - f.first), 0.1 * f.second)
            << "Bck_" << k << " = " << f.first << " +/- " << f.second << " written " << t;
        if (c.counts == Counts::As_Measured)
            EXPECT_EQ(t.size() - t.find('.') - 1, 3u) << "Bck_" << k << " written " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Data_Kinds, Kstr_Background_Write_Back,
    testing::Values(Background_Case{"xray_counts", "examples/pbso4x/pbso4x.pcr", "PBSO4.XRA",
                                    Counts::As_Measured},
                    Background_Case{"neutron_counts", "examples/lamno3n/lamno3n.pcr",
                                    "LaMnO3_50k.gsas", Counts::As_Measured},
                    Background_Case{"neutron_normalised", "examples/lamno3n/lamno3n.pcr",
                                    "LaMnO3_50k.gsas", Counts::Esd_Normalised},
                    Background_Case{"time_of_flight_normalised", "examples/lab6tof/lab6tof.pcr",
                                    "PG3_17541.xye", Counts::Xye_Normalised}),
    [](const testing::TestParamInfo<Background_Case> &i) { return std::string(i.param.name); });

namespace {

struct Factor_Case {
    const char *name;
    const char *pcr; // under the checkout
};

class Kstr_Factor_Write_Back : public testing::TestWithParam<Factor_Case> {};

} // namespace

TEST_P(Kstr_Factor_Write_Back, RefinedScalesAndExtinctionComeBackWithinATenthOfTheirSigma) {
    const Factor_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const fs::path pcr = Background_Sources / c.pcr;
    const std::string code = pcr.stem().string();
    for (const auto &e : fs::directory_iterator(pcr.parent_path()))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir.path() / e.path().filename());
    const auto r = run_process(KSTR_PATH, {code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string listing = read_file(dir.path() / (code + ".out"));
    const auto out = lines_of(read_file(dir.path() / (code + ".pcr")));
    int checked = 0;
    for (const auto &[prefix, heading] :
         {std::pair<std::string, std::string>{"Scale", "!   Sc1 "}, {"Ext", "! Ext1 "}}) {
        const std::size_t at = heading_values_line(out, heading);
        ASSERT_LT(at, out.size()) << heading;
        const auto w = lkrn_test::words_of(out[at]);
        for (const auto &[k, f] : final_coefficients(listing, prefix)) {
            ASSERT_LE(static_cast<std::size_t>(k), w.size());
            const std::string &t = w[static_cast<std::size_t>(k - 1)];
            EXPECT_LE(std::fabs(std::stod(t) - f.first), 0.1 * f.second)
                << prefix << k << " = " << f.first << " +/- " << f.second << " written " << t;
            ++checked;
        }
    }
    EXPECT_GE(checked, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Single_Crystals, Kstr_Factor_Write_Back,
    testing::Values(Factor_Case{"nacl", "tests/data/single_crystal/nacl.pcr"},
                    Factor_Case{"nacl_laue", "tests/data/single_crystal/nacl_laue.pcr"},
                    Factor_Case{"pbso4", "tests/data/single_crystal/pbso4_sx.pcr"},
                    Factor_Case{"rutile", "tests/data/single_crystal/rutile_sx.pcr"},
                    Factor_Case{"zno", "tests/data/single_crystal/zno_sx.pcr"}),
    [](const testing::TestParamInfo<Factor_Case> &i) { return std::string(i.param.name); });

namespace {

// The PbSO4 X-ray pattern from its x, y, sigma twin, times f with its sigmas, refined over a
// background of seven points: six refined heights and a fixed last one, all f times a count.
std::string points_control_file(double f) {
    std::string pcr = read_file(Background_Sources / "examples" / "pbso4x" / "pbso4x.pcr");
    auto replace = [&pcr](const std::string &from, const std::string &to) {
        const std::size_t at = pcr.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            pcr.replace(at, from.size(), to);
    };
    replace("\nPBSO4.XRA\n", "\nPBSO4_XRA.xye\n");
    replace("   0   0   1   0   0   0   1  12", "   0   0   1   0   0   0   1  10");
    replace("   0   7  -5   1", "   0   7   7   1");
    replace("\n     1.0000     0.00000", "\n" + number_text(f, "%11.5g") + "     0.00000");
    const std::size_t from = pcr.find("! Chebyshev background");
    const std::size_t to = pcr.find("!----", from);
    EXPECT_NE(to, std::string::npos);
    pcr.erase(from, to - from);
    std::string points = "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n";
    const double x[7] = {10, 30, 50, 70, 100, 130, 159.9},
                 h[7] = {150, 160, 150, 140, 130, 130, 140};
    for (int k = 0; k < 7; ++k)
        points += number_text(x[k], "  %10.4f") + number_text(h[k] * f, "  %14.8g") +
                  (k < 6 ? number_text(21 + 10 * k, "  %8.2f") : "      0.00") + "\n";
    replace("! Excluded regions", points + "! Excluded regions");
    return pcr;
}

} // namespace

// The heights of a background of points come back within a tenth of the sigma of the refined
// ones, and as given for a fixed one, at every scale of the data: with four decimals a refined
// 0.010548 +/- 0.00017 of normalised counts came back 0.0105, and at a millionth of the counts
// every height 0.0001 or 0.0002, the fixed 0.00014 with them; at 1e-8, where eight decimals
// hold no height, the fixed 1.4e-6 came back 0.000001. Counts keep the four decimals.
TEST(Kstr_Background_Points_Write_Back, HeightsComeBackWithinATenthOfTheirSigma) {
    for (const double f : {1.0, 1.0e-4, 1.0e-6, 1.0e3, 1.0e-8, 2.0e-10}) {
        SCOPED_TRACE(f);
        lkrn_test::Scratch_Dir dir;
        std::string xye;
        for (const std::string &l : lines_of(read_file(fs::path(LATKERN_TEST_DATA) /
                                                       "diffraction_patterns" / "PBSO4_XRA.xye"))) {
            const auto w = lkrn_test::words_of(l);
            if (l.starts_with("#") || w.size() < 3) {
                xye += l + "\n";
                continue;
            }
            xye += w[0] + " " + number_text(std::stod(w[1]) * f, "%.8g") + " " +
                   number_text(std::stod(w[2]) * f, "%.8g") + "\n";
        }
        write_file(dir.path() / "PBSO4_XRA.xye", xye);
        fs::copy_file(Background_Sources / "examples" / "pbso4x" / "INST_XRY.PRM",
                      dir.path() / "INST_XRY.PRM");
        write_file(dir.path() / "pts.pcr", points_control_file(f));
        const auto r = run_process(KSTR_PATH, {"pts"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto finals = final_coefficients(read_file(dir.path() / "pts.out"));
        ASSERT_EQ(finals.size(), 6u);
        const auto out = lines_of(read_file(dir.path() / "pts.pcr"));
        const std::size_t first = heading_values_line(out, "!2Theta/TOF/E(Kev)   Background");
        ASSERT_LT(first + 7, out.size());
        for (int k = 0; k < 7; ++k) {
            const auto w = lkrn_test::words_of(out[first + static_cast<std::size_t>(k)]);
            ASSERT_EQ(w.size(), 3u) << out[first + static_cast<std::size_t>(k)];
            const std::string &t = w[1];
            if (f == 1.0)
                EXPECT_EQ(t.size() - t.find('.') - 1, 4u) << "point " << k << " written " << t;
            if (k == 6) {
                EXPECT_NEAR(std::stod(t), 140.0 * f, 1.0e-6 * 140.0 * f) << t;
                continue;
            }
            const auto &[value, sigma] = finals.at(k);
            EXPECT_LE(std::fabs(std::stod(t) - value), 0.1 * sigma)
                << "point " << k << " = " << value << " +/- " << sigma << " written " << t;
        }
    }
}

namespace {

class Kstr_Fixed_Background_Write_Back : public testing::TestWithParam<Background_Case> {};

} // namespace

// Fixed coefficients of the second set, as a user's normalised or counted data gives them:
// kstr writes each back so that it reads as the value given (five figures where eight decimals
// do not hold it), and those that three decimals hold as they were (0.000003 came back 0.000).
// The E form has the figures a single-precision value holds.
TEST_P(Kstr_Fixed_Background_Write_Back, FixedCoefficientsComeBackAsGiven) {
    const Background_Case &c = GetParam();
    struct Set {
        const char *what;
        std::vector<std::string> given;
    };
    const Set sets[] = {
        {"normalised", {"0.000003", "-0.000025", "0.0176", "0.00014", "0.000000314159", "0.125"}},
        {"below_a_millionth",
         {"-0.00000000271828", "0.000000123457", "0.0000001", "0.00000123", "0.00123457",
          "-0.000000000001"}},
        {"counts", {"1.250", "-0.500", "0.125", "0.000", "0.750", "-0.250"}},
    };
    for (const Set &s : sets) {
        SCOPED_TRACE(s.what);
        lkrn_test::Scratch_Dir dir;
        const fs::path pcr = Background_Sources / c.pcr;
        const std::string code = pcr.stem().string();
        for (const auto &e : fs::directory_iterator(pcr.parent_path()))
            if (e.is_regular_file())
                fs::copy_file(e.path(), dir.path() / e.path().filename());
        std::vector<std::string> lines = lines_of(read_file(pcr));
        const std::size_t at = heading_values_line(lines, "!   Background coefficients/codes");
        ASSERT_LT(at + 3, lines.size());
        ASSERT_EQ(lkrn_test::words_of(lines[at + 3]), std::vector<std::string>(6, "0.00"));
        lines[at + 2].clear();
        for (const std::string &g : s.given)
            lines[at + 2] += "  " + g;
        std::string text;
        for (const std::string &l : lines)
            text += l + "\n";
        write_file(dir.path() / (code + ".pcr"), text);

        const auto r = run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto out = lines_of(read_file(dir.path() / (code + ".pcr")));
        const std::size_t first = heading_values_line(out, "!   Background coefficients/codes");
        ASSERT_LT(first + 2, out.size());
        const auto written = lkrn_test::words_of(out[first + 2]);
        ASSERT_EQ(written.size(), 6u) << out[first + 2];
        for (std::size_t k = 0; k < 6; ++k) {
            const double given = std::stod(s.given[k]);
            // Single precision: five figures cut 3.14159e-7 to 3.1416e-7.
            EXPECT_LE(std::fabs(std::stod(written[k]) - given), 1e-6 * std::fabs(given))
                << s.given[k] << " written " << written[k];
            if (std::string(s.what) == "counts")
                EXPECT_EQ(written[k], s.given[k]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Data_Kinds, Kstr_Fixed_Background_Write_Back,
    testing::Values(Background_Case{"xray", "examples/pbso4x/pbso4x.pcr", "PBSO4.XRA",
                                    Counts::As_Measured},
                    Background_Case{"neutron", "examples/lamno3n/lamno3n.pcr", "LaMnO3_50k.gsas",
                                    Counts::As_Measured},
                    Background_Case{"time_of_flight", "examples/lab6tof/lab6tof.pcr",
                                    "PG3_17541.xye", Counts::As_Measured}),
    [](const testing::TestParamInfo<Background_Case> &i) { return std::string(i.param.name); });

// A background from files on a scale a million times that of the counts, as a normalised
// pattern sets one up: the transfer coefficients of the background file and the coefficients
// of the profiles added to it come back within a tenth of the sigma of the refined ones, and
// as given for the fixed ones (five decimals cut a fixed shift 0.00314159 to 0.00314, four
// every profile to 0.0000). A run of no cycle on the written file writes it again as it was.
TEST(Kstr_Background_File_Write_Back, CoefficientsComeBackWithinATenthOfTheirSigmaOrAsGiven) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_transfer_background(
        dir.path(), "filebk", "  0.0000010   0.0   0.0000123456  0.00314159", "  21.0 31.0 0.0 0.0",
        "   5  0.0000001  0.0  0.0 0.0 0.00000000314159", "  41.0 51.0 61.0 71.0 0.0");
    const auto r = run_process(KSTR_PATH, {"filebk"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto finals = final_coefficients(read_file(dir.path() / "filebk.out"));
    const std::string written_text = read_file(dir.path() / "filebk.pcr");
    const auto out = lines_of(written_text);
    const std::size_t transfer = heading_values_line(out, "!   Background Tranf_coefficients");
    const std::size_t profiles = heading_values_line(out, "! Number and coefficients of profiles");
    ASSERT_LT(transfer, out.size());
    ASSERT_LT(profiles, out.size());
    const auto t = lkrn_test::words_of(out[transfer]);
    const auto pr = lkrn_test::words_of(out[profiles]);
    ASSERT_EQ(t.size(), 4u) << out[transfer];
    ASSERT_EQ(pr.size(), 6u) << out[profiles];
    // The listing names the transfer coefficients Bck_0 and Bck_1, the profiles from Bck_277.
    const std::pair<int, std::string> refined[] = {{0, t[0]},    {1, t[1]},    {277, pr[1]},
                                                   {278, pr[2]}, {279, pr[3]}, {280, pr[4]}};
    ASSERT_EQ(finals.size(), 6u);
    for (const auto &[k, text] : refined) {
        const auto &[value, sigma] = finals.at(k);
        EXPECT_LE(std::fabs(std::stod(text) - value), 0.1 * sigma)
            << "Bck_" << k << " = " << value << " +/- " << sigma << " written " << text;
    }
    const std::pair<std::string, double> fixed[] = {
        {t[2], 0.0000123456}, {t[3], 0.00314159}, {pr[5], 0.00000000314159}};
    for (const auto &[text, given] : fixed)
        EXPECT_LE(std::fabs(std::stod(text) - given), 1e-6 * given) << text;

    std::string again = written_text;
    const std::size_t cycles = again.find("\n 20  0.10");
    ASSERT_NE(cycles, std::string::npos);
    again.replace(cycles, 4, "\n  0");
    write_file(dir.path() / "filebk.pcr", again);
    const auto r2 = run_process(KSTR_PATH, {"filebk"}, dir.path());
    ASSERT_EQ(r2.status, 0) << r2.out;
    const auto out2 = lines_of(read_file(dir.path() / "filebk.pcr"));
    ASSERT_LT(profiles + 1, out2.size());
    EXPECT_EQ(out2[transfer], out[transfer]);
    EXPECT_EQ(out2[profiles], out[profiles]);
}
