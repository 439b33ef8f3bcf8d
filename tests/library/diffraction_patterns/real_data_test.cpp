// The GSAS and X-Y-sigma readers on measured patterns, against the x y sigma conversions
// made by another program from the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "patterns_test_util.h"

namespace {

namespace lp = lkrn_patterns;
using pat_test::data;

struct Xye {
    std::vector<double> x, y, s;
};

// Drops the first line as a heading, then takes triples until one fails to parse, so an incomplete
// last line adds nothing. A file that cannot be opened gives empty lists rather than an error, and
// callers have to check the size before indexing.
Xye read_xye(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    Xye r;
    double a, b, c;
    while (in >> a >> b >> c) {
        r.x.push_back(a);
        r.y.push_back(b);
        r.s.push_back(c);
    }
    return r;
}

// What a GSAS read of one file must give, paired with its conversion. compared is how many leading
// points are checked against the conversion; for the two PBSO4 files it is one less than npts, so
// their last point is not compared.
struct Gsas_Case {
    const char *gsas, *xye;
    int npts;
    float first, step;
    std::size_t compared;
};

const Gsas_Case gsas_cases[] = {
    {"PBSO4.XRA", "PBSO4_XRA.xye", 6001, 10.0f, 0.025f, 6000},
    {"PBSO4.CWN", "PBSO4_CWN.xye", 2919, 10.0f, 0.05f, 2918},
    {"LaMnO3_50k.gsas", "LaMnO3_50k.xye", 3296, 3.0f, 0.05f, 3296},
    {"NIST660CBI.gsas", "NIST660CBI.xye", 8378, 15.0066f, 0.0131303f, 8378},
};

TEST(ReadPatternGsas, RealFilesAgreeWithTheirConversions) {
    for (const auto &c : gsas_cases) {
        SCOPED_TRACE(c.gsas);
        lp::Diffraction_Pattern p;
        // With true as the last argument sigma comes back as the standard deviation, directly
        // comparable with the third column of the conversion. The reads below that leave it out
        // give the square.
        lp::Read_Pattern(data(c.gsas), p, "GSAS", nullptr, true);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, c.npts);
        EXPECT_FLOAT_EQ(p.x_min, c.first);
        EXPECT_FLOAT_EQ(p.step, c.step);
        EXPECT_TRUE(p.constant_step);
        EXPECT_EQ(p.instrument_label, " 12  - GSAS");
        EXPECT_EQ(p.experiment_kind, "constant_wavelength");
        const Xye ref = read_xye(data(c.xye));
        // Fatal, because the loop below indexes the conversion up to compared; a missing or short
        // file stops here.
        ASSERT_GE(ref.x.size(), c.compared);
        for (std::size_t i = 0; i < c.compared; ++i) {
            ASSERT_NEAR(p.x[i], ref.x[i], 2e-3) << i;
            // The tolerance is relative for large counts and absolute below 1: y = 5000 may differ
            // by 5, y = 0.2 by 0.001.
            ASSERT_NEAR(p.y[i], ref.y[i], 1e-3 * std::max(1.0, std::fabs(ref.y[i]))) << i;
            ASSERT_NEAR(p.sigma[i], ref.s[i], 1e-4 * std::max(1.0, ref.s[i]) + 1e-4) << i;
        }
    }
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(data("PBSO4.XRA"), p, "GSAS");
    // The last abscissa follows from start and step: 10 + 6000 * 0.025 = 160 for 6001 points.
    EXPECT_NEAR(p.x_max, 160.0f, 1e-3);
    std::ifstream in(data("PBSO4.XRA"));
    std::string first;
    std::getline(in, first);
    // The title is expected to be the first 80 characters of the file without trailing blanks. For
    // a wholly blank line npos + 1 wraps to 0, which gives an empty title.
    first = first.substr(0, 80);
    EXPECT_EQ(p.title, first.substr(0, first.find_last_not_of(' ') + 1));
    lp::Diffraction_Pattern m;
    lp::Read_Pattern(data("LaMnO3_50k.gsas"), m, "GSAS");
    EXPECT_NE(m.title.find('\xf0'), std::string::npos); // non-ASCII bytes kept as bytes
}

// GSAS takes BINTYP by its first four characters, and APS 11-BM writes CONS: each real bank
// with CONS on its BANK line reads as with CONST (STD with counters, STD without a TYPE, ESD),
// and so does a small ALT bank; another binning is still refused.
TEST(ReadPatternGsas, ConsIsConstAsGsasReadsIt) {
    const std::string dir = testing::TempDir() + "/gsas_cons/";
    std::filesystem::create_directories(dir);
    // Writes a copy of text with one word of its BANK line replaced and returns the path. The
    // search starts at BANK so that the same word in a heading is not touched. The replacements
    // used here are padded to the five characters of CONST, which keeps the later columns of that
    // line in place.
    const auto with_bintyp = [&](const std::string &text, const std::string &from,
                                 const std::string &to, const std::string &name) {
        std::string t = text;
        const auto bank = t.find("BANK");
        const auto at = t.find(from, bank);
        EXPECT_NE(at, std::string::npos) << name;
        t.replace(at, from.size(), to);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to a reader. Binary mode keeps line ends and non-ASCII bytes as they
        // were.
        std::ofstream(dir + name, std::ios::binary) << t;
        return dir + name;
    };
    const auto slurp = [](const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // Four points on one data line: the first number of each rises by the 64 of the BANK line, and
    // the third is the square root of the second (100 and 10, 400 and 20).
    const std::string alt = "alt\nBANK 1 4 1 CONST 1000 64 0 0 ALT\n"
                            "   32000    100    10   32064    400    20"
                            "   32128    900    30   32192   1600    40\n";
    std::ofstream(dir + "alt.gsa") << alt;
    std::vector<std::string> files;
    for (const auto &c : gsas_cases)
        files.push_back(data(c.gsas));
    files.push_back(dir + "alt.gsa");
    for (const std::string &orig : files) {
        SCOPED_TRACE(orig);
        lp::Diffraction_Pattern want;
        lp::Read_Pattern(orig, want, "GSAS");
        // From the second file on, the flag is still set by the refusals that ended the previous
        // round, so this also needs Read_Pattern to clear it on entry.
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        const std::string cons = with_bintyp(slurp(orig), "CONST", "CONS ", "cons.gsa");
        lp::Diffraction_Pattern got;
        lp::Read_Pattern(cons, got, "GSAS");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        // Equality is exact from here on, since both reads parse the same digits and only the
        // binning word differs. The length check is fatal because it bounds the loop below.
        ASSERT_EQ(got.npts, want.npts);
        EXPECT_EQ(got.constant_step, want.constant_step);
        EXPECT_EQ(got.x_min, want.x_min);
        EXPECT_EQ(got.step, want.step);
        EXPECT_EQ(got.x_max, want.x_max);
        for (int i = 0; i < want.npts; ++i) {
            ASSERT_EQ(got.x[i], want.x[i]) << i;
            ASSERT_EQ(got.y[i], want.y[i]) << i;
            ASSERT_EQ(got.sigma[i], want.sigma[i]) << i;
        }
        // "CON  " is the near miss: its first four characters are "CON " and not "CONS", so it
        // must be refused like the other two words.
        for (const char *other : {"SLOG ", "CON  ", "RALF "}) {
            // RALF on the ALT bank is left out, so nothing is asserted about that pair.
            if (orig.ends_with("alt.gsa") && std::string(other) == "RALF ")
                continue;
            lp::Diffraction_Pattern refused;
            lp::Read_Pattern(with_bintyp(slurp(orig), "CONST", other, "other.gsa"), refused,
                             "GSAS");
            EXPECT_TRUE(lp::ERR_Patterns) << other;
            // The message is checked too, so that a failure for some other reason does not pass as
            // a refused binning.
            EXPECT_NE(lp::ERR_Patterns_Mess.find("Only BINTYP="), std::string::npos)
                << lp::ERR_Patterns_Mess;
        }
    }
}

TEST(ReadPatternGsas, UnreadableTypeFailsNamingIt) {
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(data("PG3_22048.gsa"), p, "GSASTOF2");
    EXPECT_TRUE(lp::ERR_Patterns);
    // Named at its BANK line, after Mantid's 13 lines of heading (the folder shortened from
    // its front past the message's 150 characters).
    const std::string head = " Error in Intensity file, data TYPE FXYE of BANK 2 cannot be read "
                             "(only STD, ESD and ALT) in ";
    // Start and end of the message are compared separately because the folder between them depends
    // on where the data lies.
    EXPECT_EQ(lp::ERR_Patterns_Mess.substr(0, head.size()), head);
    EXPECT_TRUE(lp::ERR_Patterns_Mess.ends_with("/PG3_22048.gsa, line 14"))
        << lp::ERR_Patterns_Mess;
}

TEST(ReadPatternXYSigma, RealConversionsAgreeWithTheirSources) {
    for (const auto &c : gsas_cases) {
        SCOPED_TRACE(c.xye);
        const Xye ref = read_xye(data(c.xye));
        lp::Diffraction_Pattern x;
        std::string header;
        lp::Read_Pattern(data(c.xye), x, "XYSIGMA", &header);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(x.npts, static_cast<int>(ref.x.size())); // the last point is kept
        EXPECT_FALSE(x.constant_step);
        EXPECT_EQ(x.instrument_label, " 10  - XYSIGMA");
        EXPECT_EQ(x.scattering_variable, "2theta");
        // Without a constant step, step is the mean spacing, the range over the number of gaps:
        // 6001 points from 10 to 160 would give 150 / 6000 = 0.025.
        EXPECT_NEAR(x.step, (ref.x.back() - ref.x.front()) / (ref.x.size() - 1), 1e-6);
        lp::Diffraction_Pattern g;
        lp::Read_Pattern(data(c.gsas), g, "GSAS");
        // The two files may differ in length by a last point, so only the common part is compared.
        const int n = std::min(x.npts, g.npts);
        for (int i = 0; i < n; ++i) {
            ASSERT_NEAR(x.x[i], g.x[i], 2e-3) << i;
            ASSERT_NEAR(x.y[i], g.y[i], 1e-3 * std::max(1.0f, std::fabs(g.y[i]))) << i;
            // sigma written with four decimals
            const double s = std::sqrt(g.sigma[i]);
            // Both sigmas are squares here. A deviation s rounded by up to 5e-5 moves its square
            // by about 2 * s * 5e-5; for s = 20 the limit is 0.0021 + 0.0004 = 0.0025.
            ASSERT_NEAR(x.sigma[i], g.sigma[i], 2.1 * 5e-5 * s + 1e-6 * g.sigma[i]) << i;
        }
    }
}

TEST(ReadMultiPatterns, IsisOnTimeOfFlightBanks) {
    std::vector<lp::Diffraction_Pattern> pats(7);
    int count = 7;
    // The same file that GSASTOF2 refuses above is read here as isis. count goes in as the room in
    // pats and comes back as the number of patterns read.
    lp::Read_Multi_Patterns(data("PG3_22048.gsa"), pats, count, "isis");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(count, 1);
    const auto &p = pats[0];
    EXPECT_EQ(p.npts, 6825);
    EXPECT_FLOAT_EQ(p.x[0], 6777.0815f);
    EXPECT_FLOAT_EQ(p.x_max, 103815.51f);
    EXPECT_FLOAT_EQ(p.y[0], 117138.86f);
    // sigma holds the square of the scaled deviation, 5252.8004 squared or about 2.76e7.
    EXPECT_FLOAT_EQ(p.sigma[0], (1000.0f * 5.2528004f) * (1000.0f * 5.2528004f));
    EXPECT_FLOAT_EQ(p.step, (p.x_max - p.x_min) / 6824.0f);
    std::ifstream in(data("PG3_22048.gsa"));
    std::string first;
    std::getline(in, first);
    // Unlike the GSAS title above, this one is not cut at 80 characters; a carriage return at the
    // end goes with the blanks.
    EXPECT_EQ(p.title, first.substr(0, first.find_last_not_of(" \r") + 1));
    EXPECT_EQ(p.instrument_label, " 14  - isis");
    EXPECT_EQ(p.experiment_kind, "neutrons_tof");
    // The file name, without its folder, reaches even the last slot, although only one pattern was
    // read.
    EXPECT_EQ(pats[6].file_name, "PG3_22048.gsa");
}

} // namespace
