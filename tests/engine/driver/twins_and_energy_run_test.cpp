// kstr on two kinds of data that other runs leave aside: single-crystal F^2 of twinned crystals
// (the twin fractions refined beside the scale, the last fraction 1 minus the others) and an
// energy-dispersive powder pattern. The data were made with cctbx's structure factors
// (scripts/fixtures/make_twin_and_energy_fixtures.py) from known values, which the runs must
// give back from a start away from them; the positions and intensity factors of the
// energy-dispersive reflections are checked against E = hc / (2 d sin theta) and d^2 by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

// Every observation of the .int file (its closing row, F^2 >= 0) is one line of the last
// reflection list, "F2obs F2cal Dif/sig"; the data are exact sums over the domains, so F2cal
// gives F2obs back, and the listing's count, RF2 and Chi2 are those of all the observations the
// least squares fitted (n parameters).
void check_observations(const std::string &code, std::size_t n) {
    std::vector<double> sigma, obs;
    const auto data = lkrn_test::lines_of(lkrn_test::read_file(code + ".int"));
    for (std::size_t i = 3; i < data.size(); ++i) {
        std::istringstream in(data[i]);
        int h = 0, k = 0, l = 0;
        double f2 = 0, s = 0;
        if (in >> h >> k >> l >> f2 >> s && f2 >= 0) {
            obs.push_back(f2);
            sigma.push_back(s);
        }
    }
    const std::string listing = lkrn_test::read_file(code + ".out");
    const std::size_t from = listing.rfind("=> F2cal= scale*Corr*F2");
    const std::size_t to = listing.find("R-Factors and Chi2 for Integrated", from);
    ASSERT_NE(from, std::string::npos);
    std::vector<double> cal;
    for (const std::string &l : lkrn_test::lines_of(listing.substr(from, to - from))) {
        std::istringstream in(l);
        std::vector<std::string> w;
        for (std::string x; in >> x;)
            w.push_back(x);
        if (w.size() == 3 && w[0].find('.') != std::string::npos)
            cal.push_back(std::stod(w[1]));
    }
    ASSERT_EQ(cal.size(), obs.size());
    double sum_d = 0, sum_o = 0, chi = 0;
    for (std::size_t i = 0; i < obs.size(); ++i) {
        EXPECT_NEAR(cal[i], obs[i], 0.006 + 2e-5 * obs[i]) << i;
        sum_d += std::fabs(obs[i] - cal[i]);
        sum_o += obs[i];
        chi += std::pow((obs[i] - cal[i]) / sigma[i], 2);
    }
    chi /= static_cast<double>(obs.size() - n);
    auto listed = [&](const std::string &head) {
        const std::size_t at = listing.rfind(head);
        return at == std::string::npos ? -1.0 : std::stod(listing.substr(at + head.size()));
    };
    EXPECT_EQ(listed(" -> Nobserv (I>n*sigma): "), static_cast<double>(obs.size()));
    EXPECT_NEAR(listed(" =>    RF2 -factor : "), 100.0 * sum_d / sum_o,
                0.03 * 100.0 * sum_d / sum_o);
    EXPECT_NEAR(listed(" =>    Chi2(Intens): "), chi, 0.05 * chi);
}

} // namespace

TEST(Twins_Run, FractionsAndScaleComeBackWithTheirStandardDeviations) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    struct Case {
        std::string code;
        std::vector<double> fractions; // refined ones: all but the last
        // The fit's standard deviations (the script's least squares), scale first.
        std::vector<double> sigmas;
    };
    const std::vector<Case> cases{
        {"twin_p4", {0.7}, {0.43543146, 0.00152036}},
        {"twin_p1", {0.5, 0.3}, {0.34638907, 0.00157854, 0.00145812}},
        // scripts/fixtures/make_pseudo_twin_fixtures.py: a pseudo-merohedral twin and an
        // obverse/reverse twin, whose reverse-only observations have forbidden indices.
        {"twin_orth", {0.6}, {0.384541, 0.00130981}},
        {"twin_rev", {0.8}, {0.45927122, 0.00058051}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        lkrn_test::Scratch_Dir dir;
        for (const char *ext : {".pcr", ".int"})
            fs::copy_file(data / (c.code + ext), c.code + ext);
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto v = lkrn_test::final_values(lkrn_test::read_file(c.code + ".out"));
        ASSERT_EQ(v.size(), c.fractions.size() + 1);
        ASSERT_EQ(v.count("Scale_ph1_pat1"), 1u);
        EXPECT_NEAR(v.at("Scale_ph1_pat1").value, 250.0, 0.01);
        EXPECT_NEAR(v.at("Scale_ph1_pat1").sigma, c.sigmas[0], 1e-3 * c.sigmas[0]);
        for (std::size_t i = 0; i < c.fractions.size(); ++i) {
            const std::string name = "Dom_x" + std::to_string(i + 1) + "_ph1_pat1";
            ASSERT_EQ(v.count(name), 1u) << name;
            EXPECT_NEAR(v.at(name).value, c.fractions[i], 1e-5) << name;
            EXPECT_NEAR(v.at(name).sigma, c.sigmas[i + 1], 1e-3 * c.sigmas[i + 1]) << name;
        }
        check_observations(c.code, c.fractions.size() + 1);
    }
}

TEST(Energy_Dispersive_Run, PositionsIntensityFactorsAndRefinedValues) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "energy_dispersive";
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"nacl_eds.pcr", "nacl_eds.dat"})
        fs::copy_file(data / f, f);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl_eds"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string listing = lkrn_test::read_file("nacl_eds.out");
    const auto v = lkrn_test::final_values(listing);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v.at("Zero_pat1").value, 0.05, 1e-4);
    EXPECT_NEAR(v.at("Cell_A_ph1_pat1").value, 5.64, 1e-5);
    EXPECT_NEAR(v.at("Scale_ph1_pat1").value, 0.01, 1e-5);
    EXPECT_NEAR(v.at("Bck_0_pat1").value, 10.0, 1e-3);

    // The reflection table of the last cycle: the position column is hc/(2 d sin theta), the
    // energy before Zero and the StE2 term, and CORR the multiplicity times d^2.
    const double hc = 12.398419843, sin_theta = std::sin(5.0 * std::acos(-1.0) / 180.0);
    std::vector<std::string> rows;
    for (const std::string &l : lkrn_test::lines_of(listing)) {
        if (l.find("   No.  Code     H   K   L  Mult") == 0)
            rows.clear();
        else
            rows.push_back(l);
    }
    int checked = 0;
    for (const std::string &l : rows) {
        if (checked == 0 && l.find_first_not_of(' ') == std::string::npos)
            continue;
        std::istringstream in(l);
        int no = 0, code = 0, h = 0, k = 0, m = 0, mult = 0;
        double hw = 0, x = 0, icalc = 0, iobs = 0, sig = 0, hg = 0, hl = 0, eta = 0, d = 0,
               corr = 0;
        if (!(in >> no >> code >> h >> k >> m >> mult >> hw >> x >> icalc >> iobs >> sig >> hg >>
              hl >> eta >> d >> corr))
            break;
        SCOPED_TRACE(l);
        EXPECT_NEAR(d, 5.64 / std::sqrt(h * h + k * k + m * m), 2e-6);
        EXPECT_NEAR(x, hc / (2.0 * d * sin_theta), 1.5e-3);
        EXPECT_NEAR(corr, mult * d * d, 1e-5 * corr);
        ++checked;
    }
    EXPECT_EQ(checked, 8); // 111 to 420 between 10 and 60 keV
}

namespace {

// text with its one occurrence of from replaced by to; false when it has none.
bool edit_once(std::string &text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

// v in a field of width w with p decimals, as the control file takes it.
std::string fixed(double v, int w, int p) {
    char b[64];
    std::snprintf(b, sizeof b, "%*.*f", w, p, v);
    return b;
}

// The energies and calculated counts of a tabbed .prf file, point by point.
struct Counts {
    std::vector<double> x, ycal;
};
Counts calculated_counts(const std::string &prf) {
    Counts c;
    bool body = false;
    for (const std::string &l : lkrn_test::lines_of(prf)) {
        if (l.rfind(" Energy\t", 0) == 0) {
            body = true;
            continue;
        }
        std::vector<std::string> f;
        std::stringstream s(l);
        for (std::string v; std::getline(s, v, '\t');)
            f.push_back(v);
        if (body && f.size() >= 5) {
            c.x.push_back(std::stod(f[0]));
            c.ycal.push_back(std::stod(f[2]));
        }
    }
    return c;
}

// An energy-dispersive NaCl run with the cubic quadratic shift model of D2 (or none) and StE1
// as given (0: from the bank angle), nothing refined; profile matching from the reflection file
// of a first run when listed. Its .prf counts; each listed position (the energy before Zero and
// StE2) checked against position(h, k, l).
struct Shift_Run {
    const char *code;
    double D2, ste1;
    bool listed;
    std::string data; // the points, when not the fixture's
    double zero = 0.3;
    // When given: the marks file the run writes in place of the .prf (the Grace file for Prf 7,
    // the .pl2 file for Prf 5, the IGOR text file for Prf 2).
    std::string *marks = nullptr;
    int prf = 7;
};
Counts shift_run(const Shift_Run &c, double (*position)(int, int, int, double), double at) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "energy_dispersive";
    lkrn_test::Scratch_Dir dir;
    if (c.data.empty())
        fs::copy_file(data / "nacl_eds.dat", "nacl_eds.dat");
    else
        std::ofstream("nacl_eds.dat") << c.data;
    std::string pcr = lkrn_test::read_file(data / "nacl_eds.pcr");
    const std::string code(c.code);
    // Nothing refined, a zero and a quadratic term beside the shift.
    for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
             {"       4    !Number", "       0    !Number"},
             {" 20  0.05", "  0  0.05"},
             {"   0.00000   11.00   0.00000    0.00   0.50000",
              fixed(c.zero, 10, 5) + "    0.00" + fixed(c.ste1, 10, 5) + "    0.00   0.50000"},
             {"\n       41.00        0.00", "\n        0.00        0.00"},
             {"    21.00000     0.000", "     0.00000     0.000"},
             {"   31.00000   31.00000   31.00000", "    0.00000    0.00000    0.00000"},
             {"   0   7   0   0   0   0   0   0   0   0   2",
              "   0   " + code + "   0   0   0   0   0   0   0   0   2"},
             {"   0   7    0      0      0", "   0   " + code + "    0      0      0"}})
        EXPECT_TRUE(edit_once(pcr, from, to)) << from;
    if (c.listed)
        EXPECT_TRUE(edit_once(pcr, "   2   0   0   0   0   0   0          0.0000",
                              "   2   0   0   2   0   0   0          0.0000"));
    if (c.D2 != 0.0) {
        EXPECT_TRUE(edit_once(pcr, "          0.0000   0   0\n",
                              "          0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter  "
                              "N_Domains\n   0   0   0   1   0   0   0\n"));
        const std::string codes =
            "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
        EXPECT_TRUE(edit_once(pcr, codes,
                              codes +
                                  "!   Shift1    Shift2    Shift3    ModS\n"
                                  "   0.00000   0.00000   0.00000     114\n"
                                  "      0.00      0.00      0.00\n!   D2_200\n" +
                                  fixed(c.D2, 12, 7) +
                                  "\n        0.00\n!   D4_400      D4_220\n"
                                  "   0.0000000   0.0000000\n        0.00        0.00\n"));
    }
    if (c.marks != nullptr)
        EXPECT_TRUE(
            edit_once(pcr, "   0   0   1   0   0   0   1  10   0   0   0",
                      "   0   0   1   0   0   0   " + std::to_string(c.prf) + "  10   0   0   0"));
    std::ofstream("nacl_eds.pcr") << pcr;
    if (c.listed) {
        // The first run writes the phase's list and turns it to be read.
        EXPECT_EQ(lkrn_test::run_process(KSTR_PATH, {"nacl_eds"}, dir.path()).status, 0);
        EXPECT_TRUE(fs::exists("nacl_eds1.hkl"));
    }
    const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl_eds"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;

    // The last reflection table; code 5 lists Hw and ETA/M before the position.
    const std::string listing = lkrn_test::read_file("nacl_eds.out");
    const std::size_t from = listing.rfind("   No.  Code     H   K   L  Mult");
    EXPECT_NE(from, std::string::npos);
    int checked = 0;
    for (const std::string &l :
         lkrn_test::lines_of(listing.substr(from == std::string::npos ? 0 : from))) {
        std::istringstream in(l);
        int no = 0, kind = 0, h = 0, k = 0, m = 0, mult = 0;
        double hw = 0, eta = 0, x = 0;
        if (in >> no >> kind >> h >> k >> m >> mult >> hw && (code != "5" || in >> eta) &&
            in >> x) {
            EXPECT_NEAR(x, position(h, k, m, at), 2e-3) << l;
            ++checked;
        } else if (checked > 0) {
            break;
        }
    }
    EXPECT_GE(checked, 7);
    if (c.marks != nullptr) {
        *c.marks = lkrn_test::read_file(c.prf == 7   ? "nacl_eds.agr"
                                        : c.prf == 5 ? "nacl_eds.pl2"
                                                     : "nacl_eds.prf");
        return {};
    }
    return calculated_counts(lkrn_test::read_file("nacl_eds.prf"));
}

} // namespace

// The cubic quadratic hkl shift (ModS 114), F D2 (h^2 + k^2 + l^2) with F = 0.5 d StE1/100,
// is StE1 a^2 D2/(200 d) for every reflection of a cubic cell: the peaks lie where the
// StE1 (1 + a^2 D2/200) of a run without the model puts them, for the reflections generated
// or read from the list of the run before, and the listed position (the energy before Zero
// and StE2) is that StE1 over d. The first ordering of the points placed each peak without
// its shift: peaks shifted by more than their reach were missing from the calculated pattern.
TEST(Energy_Dispersive_Run, AnHklShiftMovesThePeaksAsTheirStE1Does) {
    const double a = 5.63, ste1 = 12.398419 / (2.0 * std::sin(5.0 * std::acos(-1.0) / 180.0));
    auto position = [](int h, int k, int l, double ste) {
        return ste * std::sqrt(h * h + k * k + l * l) / 5.63;
    };
    const Shift_Run cases[] = {
        {"7", 0.3, 0.0, false, ""}, {"5", -0.3, 0.0, false, ""}, {"7", 0.3, 0.0, true, ""}};
    for (Shift_Run c : cases) {
        SCOPED_TRACE(std::string("code ") + c.code + " D2 " + std::to_string(c.D2) +
                     (c.listed ? " from the reflection file" : ""));
        const double scaled = ste1 * (1.0 + a * a * c.D2 / 200.0);
        if (c.listed) {
            // Points with the peaks where the shift puts them, for the profile matching to take
            // its intensities from.
            const Counts points =
                shift_run({c.code, 0.0, scaled, false, "", 0.3, nullptr, 7}, position, scaled);
            for (std::size_t i = 0; i < points.x.size(); ++i)
                c.data += fixed(points.x[i], 10, 4) + fixed(points.ycal[i], 13, 3) +
                          fixed(std::sqrt(points.ycal[i]), 11, 3) + "\n";
        }
        const Counts model = shift_run(c, position, scaled);
        Shift_Run plain = c;
        plain.D2 = 0.0;
        plain.ste1 = scaled;
        const Counts none = shift_run(plain, position, scaled);
        ASSERT_EQ(model.ycal.size(), 5001u);
        ASSERT_EQ(none.ycal.size(), 5001u);
        double highest = 0;
        for (std::size_t i = 0; i < none.ycal.size(); ++i) {
            highest = std::max(highest, none.ycal[i]);
            // The file's counts have one decimal.
            EXPECT_NEAR(model.ycal[i], none.ycal[i], 0.11 + 1e-3 * none.ycal[i])
                << "at " << none.x[i] << " keV";
        }
        EXPECT_GT(highest, 1000.0);
    }
}

// The Bragg marks of the Grace file and the ticks of the .pl2 and IGOR files stand where the
// profile puts each peak, at Zero + StE1/d + StE2/d^2 with the hkl shift in StE1 as above: the
// Grace marks were drawn without the pattern's zero, the .pl2 ticks took StE1 and StE2 for the
// SyCos and SySin displacements of a 2theta scan, tens of keV off, and the IGOR ticks had no
// StE2 term.
TEST(Energy_Dispersive_Run, TheMarkFilesStandAtThePeaks) {
    const double a = 5.63, ste1 = 12.398419 / (2.0 * std::sin(5.0 * std::acos(-1.0) / 180.0));
    auto position = [](int h, int k, int l, double ste) {
        return ste * std::sqrt(h * h + k * k + l * l) / 5.63;
    };
    for (const int prf : {7, 5, 2}) {
        for (const double zero : {0.3, -0.2}) {
            for (const double D2 : {0.0, 0.3}) {
                SCOPED_TRACE("Prf " + std::to_string(prf) + " Zero " + std::to_string(zero) +
                             " D2 " + std::to_string(D2));
                const double scaled = ste1 * (1.0 + a * a * D2 / 200.0);
                std::string text;
                shift_run({"7", D2, 0.0, false, "", zero, &text, prf}, position, scaled);
                std::size_t at = 0;
                if (prf != 5) {
                    const std::string head =
                        prf == 7 ? "@target G0.S3\n@type xy\n" : "WAVES     Phase1, tik1\nBEGIN\n";
                    at = text.find(head);
                    ASSERT_NE(at, std::string::npos);
                    at += head.size();
                }
                std::vector<double> marks;
                for (const std::string &l : lkrn_test::lines_of(text.substr(at))) {
                    std::istringstream in(l);
                    double x = 0;
                    if (!(in >> x))
                        break;
                    marks.push_back(x);
                }
                // 111, 200, 220, 311, 222, 400, 331 and 420 between 10 and 60 keV.
                const int Q[] = {3, 4, 8, 11, 12, 16, 19, 20};
                ASSERT_EQ(marks.size(), 8u);
                for (std::size_t i = 0; i < marks.size(); ++i)
                    EXPECT_NEAR(marks[i],
                                zero + scaled * std::sqrt(Q[i]) / a + 0.5 * Q[i] / (a * a), 2e-3)
                        << Q[i];
            }
        }
    }
}

// An energy-dispersive peak of no width, every width term 0 in the phase and in the resolution
// file's table, is no peak that a point holds: kstr stops before the first cycle naming the width
// terms, the file's among them. Every reflection was listed with Hw 0 and Icalc 0 and the
// calculated pattern was the background alone, without a word. A width in the file's table
// alone makes a peak.
TEST(Energy_Dispersive_Run, APeakOfNoWidthStopsTheRun) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "energy_dispersive";
    struct Widthless {
        const char *code, *table_width;
        bool stops;
    };
    for (const Widthless &c :
         {Widthless{"7", "0.0", true}, Widthless{"5", "0.0", true}, Widthless{"7", "0.1", false}}) {
        SCOPED_TRACE(std::string("code ") + c.code + " table width " + c.table_width);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(data / "nacl_eds.dat", "nacl_eds.dat");
        std::string pcr = lkrn_test::read_file(data / "nacl_eds.pcr");
        const std::string code(c.code);
        for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"   0   7   0   0   0   0   0   0   0   0   2",
                  "   0   " + code + "   0   0   0   0   0   0   4   0   2"},
                 {"   0   7    0      0      0", "   0   " + code + "    0      0      0"},
                 {"nacl_eds.dat\n!\n",
                  "nacl_eds.dat\n!\n!  Resolution file for Pattern#   1\nnacl_eds.irf\n"},
                 {"   0.000000   0.000000   0.010000", "   0.000000   0.000000   0.000000"},
                 // The bank's StE1, which a resolution file does not give by default.
                 {"   0.00000   11.00   0.00000    0.00", "   0.00000   11.00  71.12796    0.00"}})
            ASSERT_TRUE(edit_once(pcr, from, to)) << from;
        std::ofstream("nacl_eds.pcr") << pcr;
        std::ofstream("nacl_eds.irf")
            << "NaCl energy-dispersive bank\nS2ENRG 0.0 0.0 0.0\n2\n10.0 " << c.table_width
            << " 0.0\n60.0 " << c.table_width << " 0.0\n";
        const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl_eds"}, dir.path());
        if (!c.stops) {
            EXPECT_EQ(r.status, 0) << r.out;
            continue;
        }
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.out.find(" => Phase 1, pattern 1: the energy-dispersive FWHM is 0.00000 at "
                             "d =  3.25048 (energy "),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("W = 0.00000, GauSiz = 0.00000"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(", the resolution file's FWHM(G)^2 = 0.00000, FWHM(L) = 0.00000; it "
                             "must be above 0"),
                  std::string::npos)
            << r.out;
        EXPECT_FALSE(fs::exists("nacl_eds.prf"));
    }
}

// With a resolution file StE1 keeps no default from the bank's angle: an StE1 (with the file's
// StE1-inst) not above 0 puts no d-spacing in the energy range, and kstr stops naming it. The
// generation's bounds were no numbers and the run ended in an integer overflow.
TEST(Energy_Dispersive_Run, AnStE1NotAbove0StopsTheRun) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "energy_dispersive";
    for (const char *inst : {"0.0", "-1.0"}) {
        SCOPED_TRACE(std::string("StE1-inst ") + inst);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(data / "nacl_eds.dat", "nacl_eds.dat");
        std::string pcr = lkrn_test::read_file(data / "nacl_eds.pcr");
        ASSERT_TRUE(edit_once(pcr, "   0   7   0   0   0   0   0   0   0   0   2",
                              "   0   7   0   0   0   0   0   0   4   0   2"));
        ASSERT_TRUE(edit_once(pcr, "nacl_eds.dat\n!\n",
                              "nacl_eds.dat\n!\n!  Resolution file for Pattern#   1\n"
                              "nacl_eds.irf\n"));
        std::ofstream("nacl_eds.pcr") << pcr;
        std::ofstream("nacl_eds.irf") << "NaCl energy-dispersive bank\nS2ENRG " << inst
                                      << " 0.0 0.0\n2\n10.0 0.1 0.0\n60.0 0.1 0.0\n";
        const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl_eds"}, dir.path());
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.out.find(" => Pattern 1: StE1 = " +
                             std::string(inst[0] == '-' ? "-1.00000" : "0.00000") +
                             " (with its instrumental value) is not above 0: no d-spacing lies in "
                             "the energy range"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << r.out;
    }
}
