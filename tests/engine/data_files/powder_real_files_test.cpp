// Real pattern files: GSAS banks of four instruments, a time-of-flight file
// read three ways, a synchrotron scan, and the x y sigma twins of the GSAS
// files, which must give the same points.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/data_files/powder_test_support.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/engine/support/two_bank_file.h"
#include "tests/functional/process.h"

namespace t = lkrn_engine_tables;

namespace {

struct Real_File_Points {
    std::vector<float> x, y, sigma;
    std::vector<int> iww;
    std::string stop;
};

class Real_Files : public lkrn_test::Powder_Test {
protected:
    // Reads one file (copied into the scratch directory) as pattern 1.
    Real_File_Points read_as(const std::string &rel, int instr, int job) {
        prepare(70000, 1);
        const std::filesystem::path src = lkrn_test::data_path(rel);
        const std::string file = src.filename().string();
        std::filesystem::copy_file(src, file, std::filesystem::copy_options::overwrite_existing);
        const std::string ext = src.extension().string();
        pattern(1, instr, file.substr(0, file.size() - ext.size()), ext);
        t::Job[0] = job;
        Real_File_Points p;
        p.stop = read(1);
        for (int i = 1; p.stop.empty() && i <= NPTS(); ++i) {
            p.x.push_back(X(i));
            p.y.push_back(Y(i));
            p.sigma.push_back(std::sqrt(VAR(i)));
            p.iww.push_back(IWW(i));
        }
        return p;
    }
};

constexpr const char *Shared = "diffraction_patterns/";

// The x, y, sigma triplets after the first BANK line of an FXYE file, read here from its
// text, independently of the readers.
std::vector<std::array<double, 3>> fxye_triplets(const std::string &rel) {
    std::ifstream in(lkrn_test::data_path(rel));
    std::vector<std::array<double, 3>> out;
    bool data = false;
    for (std::string line; std::getline(in, line);) {
        if (!data) {
            data = line.rfind("BANK", 0) == 0;
            continue;
        }
        std::istringstream s(line);
        std::array<double, 3> v{};
        if (s >> v[0] >> v[1] >> v[2])
            out.push_back(v);
    }
    return out;
}

} // namespace

TEST_F(Real_Files, GsasBanks) {
    struct Case {
        std::string file;
        int job, npts;
        float first, last, step;
    };
    const Case cases[] = {
        {"PBSO4.XRA", 0, 6001, 10.0f, 160.0f, 0.025f},
        {"PBSO4.CWN", 1, 2919, 10.0f, 155.9f, 0.05f},
        {"LaMnO3_50k.gsas", 1, 3296, 3.0f, 167.75f, 0.05f},
        {"NIST660CBI.gsas", 0, 8378, 15.0066f, 124.9991f, 0.0131303f},
    };
    for (const Case &c : cases) {
        const Real_File_Points p = read_as(std::string(Shared) + c.file, 12, c.job);
        ASSERT_EQ(p.stop, "") << c.file;
        EXPECT_EQ(NPTS(), c.npts) << c.file;
        EXPECT_NEAR(p.x.front(), c.first, 1e-4f) << c.file;
        EXPECT_NEAR(p.x.back(), c.last, 2e-3f) << c.file;
        EXPECT_FLOAT_EQ(t::Step[0], c.step) << c.file;
        EXPECT_EQ(t::Constant_Step[0], 1) << c.file;
        if (c.file == "PBSO4.XRA") {
            EXPECT_EQ(p.y[0], 179.0f);
            EXPECT_EQ(VAR(1), 179.0f);
            EXPECT_EQ(p.y[6000], 368.0f);
            EXPECT_TRUE(listed(" => Number of items read in BANK line:  9"));
            EXPECT_TRUE(listed(" -> IBANK,NCHAN,NREC:     1 6001  601"));
        }
        if (c.file == "PBSO4.CWN") {
            EXPECT_EQ(p.y[41], 211.0f);
            EXPECT_EQ(p.iww[41], 2);
            EXPECT_EQ(VAR(42), 105.5f);
            EXPECT_EQ(lkrn_powder_data::Gsas_Bank.DATTYP, "STD"); // eight items
        }
        if (c.file == "LaMnO3_50k.gsas") {
            EXPECT_EQ(VAR(1), 2304.0f);
            EXPECT_NEAR(t::Variance_Ratio[0], 1.1800f, 5e-5f);
            EXPECT_EQ(lkrn_powder_data::Gsas_Bank.DATTYP, "ESD"); // the line's CR is gone
        }
    }
}

TEST_F(Real_Files, TimeOfFlightFileReadThreeWays) {
    const std::string gsa = "diffraction_patterns/PG3_22048.gsa";
    const Real_File_Points xy = read_as(gsa, 10, -1);
    ASSERT_EQ(xy.stop, "");
    ASSERT_EQ(xy.x.size(), 6825u);
    EXPECT_NEAR(xy.x.front(), 6777.0815f, 1e-3f);
    EXPECT_NEAR(xy.x.back(), 103815.51f, 0.01f);
    EXPECT_EQ(t::Constant_Step[0], 0);

    const Real_File_Points bank = read_as(gsa, 14, -1);
    ASSERT_EQ(bank.stop, "");
    ASSERT_EQ(bank.x.size(), 6825u);
    EXPECT_EQ(bank.x, xy.x);
    for (std::size_t i = 0; i < bank.x.size(); i += 97) {
        EXPECT_NEAR(bank.y[i], 1000.0f * xy.y[i], 1e-6f * bank.y[i]) << i;
        EXPECT_NEAR(bank.sigma[i], 1000.0f * xy.sigma[i], 1e-5f * bank.sigma[i]) << i;
    }
    EXPECT_FALSE(lkrn_powder_data::Ralf_Binning);

    // As a GSAS bank: its BANK line after a heading of 13 lines, the FXYE triplets point for
    // point, the counts per SLOG bin ("Y multiplied by the bin widths") over the width
    // between the neighbouring centres, no constant step.
    const Real_File_Points gsas = read_as(gsa, 12, -1);
    ASSERT_EQ(gsas.stop, "");
    const auto file = fxye_triplets(gsa);
    ASSERT_EQ(file.size(), 6825u);
    ASSERT_EQ(gsas.x.size(), file.size());
    for (std::size_t i = 0; i < file.size(); ++i) {
        const std::size_t lo = i == 0 ? 0 : i - 1, hi = std::min(i + 1, file.size() - 1);
        const double w = (file[hi][0] - file[lo][0]) / static_cast<double>(hi - lo);
        ASSERT_FLOAT_EQ(gsas.x[i], static_cast<float>(file[i][0])) << i;
        ASSERT_NEAR(gsas.y[i], file[i][1] / w, 2e-6 * std::fabs(file[i][1] / w) + 1e-9) << i;
        const double s = file[i][2] / w;
        ASSERT_NEAR(gsas.sigma[i], s > 0 ? s : 1.0, 2e-6 * s + 1e-9) << i;
    }
    EXPECT_EQ(gsas.x, xy.x);
    EXPECT_EQ(t::Constant_Step[0], 0);
    EXPECT_FLOAT_EQ(t::Thmin[0], gsas.x.front());
    EXPECT_FLOAT_EQ(t::Thmax[0], gsas.x.back());
    EXPECT_TRUE(listed("    BANK 2 6825 6825 SLOG       6776     103816  0.0004000 0 FXYE"));

    // The twin holds bin centres and intensities per microsecond. The bin
    // widths (about 3 us) come from single-precision x near 7000 us, good to
    // 2.5e-4: the per-width values are checked to 3e-4, plus the twin's
    // rounding to four decimals.
    const Real_File_Points twin = read_as("data_files/PG3_22048.xye", 10, -1);
    ASSERT_EQ(twin.stop, "");
    ASSERT_EQ(twin.x.size(), 6824u); // its first line, a heading, is the one comment
    for (std::size_t j = 0; j < twin.x.size(); ++j) {
        const std::size_t i = j;
        const float dx = xy.x[i + 1] - xy.x[i];
        ASSERT_NEAR(twin.x[j], 0.5f * (xy.x[i] + xy.x[i + 1]), 1e-4f * twin.x[j]) << j;
        if (twin.y[j] <= 1.0e-5f) // rounded to zero in the twin: the reader's floor
            continue;
        ASSERT_NEAR(twin.y[j], xy.y[i] / dx, 3e-4f * twin.y[j] + 5e-5f) << j;
        ASSERT_NEAR(twin.sigma[j], xy.sigma[i] / dx, 3e-4f * twin.sigma[j] + 5e-5f) << j;
    }
}

TEST_F(Real_Files, SynchrotronScanKeepsItsX) {
    const Real_File_Points p = read_as("data_files/11BM_NAC_trimmed.fxye", 10, 0);
    ASSERT_EQ(p.stop, "");
    ASSERT_EQ(p.x.size(), 600u);
    EXPECT_EQ(p.x.front(), 50.0f); // hundredths of a degree, as stored
    EXPECT_FLOAT_EQ(p.x.back(), 5998.93f);
    EXPECT_FLOAT_EQ(p.y.front(), 239.933f);
    EXPECT_FLOAT_EQ(p.sigma.front(), 16.08f);
    // As a GSAS bank: its BANK line after 16 lines, BINTYP CONS (GSAS's four characters of
    // CONST), x in hundredths of a degree, point for point as the file writes them.
    const Real_File_Points g = read_as("data_files/11BM_NAC_head.fxye", 12, 0);
    ASSERT_EQ(g.stop, "");
    const auto file = fxye_triplets("data_files/11BM_NAC_head.fxye");
    ASSERT_EQ(file.size(), 1000u);
    ASSERT_EQ(g.x.size(), file.size());
    for (std::size_t i = 0; i < file.size(); ++i) {
        ASSERT_FLOAT_EQ(g.x[i], static_cast<float>(file[i][0]) / 100.0f) << i;
        ASSERT_FLOAT_EQ(g.y[i], static_cast<float>(file[i][1])) << i;
        ASSERT_FLOAT_EQ(g.sigma[i], static_cast<float>(file[i][2])) << i;
    }
    EXPECT_FLOAT_EQ(g.x.front(), 0.5f);
    EXPECT_EQ(t::Constant_Step[0], 1);
    // The calibrated scan's mean step, a little under its nominal 0.001 degree.
    EXPECT_NEAR(t::Step[0], (file.back()[0] - file.front()[0]) / 100.0 / 999.0, 1e-8);
    // The cut copy declares the whole scan: its 600 points are kept, with a warning.
    const Real_File_Points cut = read_as("data_files/11BM_NAC_trimmed.fxye", 12, 0);
    ASSERT_EQ(cut.stop, "");
    EXPECT_EQ(cut.x.size(), 600u);
    EXPECT_TRUE(listed(" => Warning: the GSAS bank of 11BM_NAC_trimmed.fxye (BANK line 17) "
                       "declares 59497 points, the file holds 600 (up to line 617)"));
}

// A POWGEN FXYE bank (SLOG binning, counts over the bin widths) with a line past its NCHAN of
// 6825: the bank keeps its 6825 points, as the plain file gives them, and the listing names the
// line left out.
TEST_F(Real_Files, AnFxyeBankLongerThanItsCountKeepsItWithAWarning) {
    const Real_File_Points plain = read_as("data_files/PG3_17541.gsa", 12, -1);
    ASSERT_EQ(plain.stop, "");
    ASSERT_EQ(plain.x.size(), 6825u);
    std::ifstream in(lkrn_test::data_path("data_files/PG3_17541.gsa"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    prepare(70000, 1);
    lkrn_test::write_file("long.gsa", text + "      103858.573215604          68.030144135"
                                             "          15.342180103            \n");
    pattern(1, 12, "long", ".gsa");
    t::Job[0] = -1;
    ASSERT_EQ(read(1), "");
    ASSERT_EQ(NPTS(), 6825);
    for (int i = 1; i <= NPTS(); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        ASSERT_EQ(X(i), plain.x[k]) << i;
        ASSERT_EQ(Y(i), plain.y[k]) << i;
        ASSERT_EQ(std::sqrt(VAR(i)), plain.sigma[k]) << i;
    }
    EXPECT_TRUE(
        listed(" => Warning: the GSAS bank of long.gsa (BANK line 14) declares 6825 points, "
               "the file holds more: those from line 6840 on are not read"));
}

TEST_F(Real_Files, XySigmaTwinsGiveTheGsasPoints) {
    struct Case {
        std::string gsas, twin;
        int job;
        std::size_t shared;
    };
    const Case cases[] = {
        {"PBSO4.XRA", "PBSO4_XRA.xye", 0, 6000},
        {"PBSO4.CWN", "PBSO4_CWN.xye", 1, 0},
        {"LaMnO3_50k.gsas", "LaMnO3_50k.xye", 1, 0},
    };
    for (const Case &c : cases) {
        const Real_File_Points g = read_as(std::string(Shared) + c.gsas, 12, c.job);
        const Real_File_Points x = read_as(std::string(Shared) + c.twin, 10, c.job);
        ASSERT_EQ(g.stop, "");
        ASSERT_EQ(x.stop, "");
        if (c.shared) {
            EXPECT_EQ(x.x.size(), c.shared) << c.twin;
        }
        ASSERT_GT(x.x.size(), 2000u) << c.twin;
        // Every point of the twin, its first included: only its heading line is a comment.
        for (std::size_t j = 0; j < x.x.size() && j < g.x.size(); ++j) {
            ASSERT_NEAR(x.x[j], g.x[j], 1e-4f) << c.twin << " " << j;
            ASSERT_NEAR(x.y[j], g.y[j], 1e-4f) << c.twin << " " << j;
            ASSERT_NEAR(x.sigma[j], g.sigma[j], 1e-4f) << c.twin << " " << j;
        }
    }
}

// kstr on the shipped LaB6 example with POWGEN's own file in place of its conversion
// (examples/lab6tof/PG3_17541.xye, the counts per SLOG bin over the bin width by
// scripts/fixtures/make_lab6_tof_data.py): the same refined cell and agreement.
TEST(Real_Files_Run, PowgenFileRefinesAsItsConversion) {
    namespace fs = std::filesystem;
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lab6tof";
    lkrn_test::Scratch_Dir dir;
    fs::create_directories("xye");
    fs::create_directories("gsa");
    for (const char *f : {"lab6tof.pcr", "PG3_17541.xye"})
        fs::copy_file(example / f, fs::path("xye") / f);
    fs::copy_file(lkrn_test::data_path("data_files/PG3_17541.gsa"), "gsa/PG3_17541.gsa");
    std::string pcr = lkrn_test::read_file(example / "lab6tof.pcr");
    for (const auto &[from, to] :
         {std::pair<std::string, std::string>{"\nPG3_17541.xye\n", "\nPG3_17541.gsa\n"},
          {"   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1",
           "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1"}}) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    }
    lkrn_test::write_file("gsa/lab6tof.pcr", pcr);
    std::vector<float> rwp;
    std::vector<std::string> cells;
    for (const char *run : {"xye", "gsa"}) {
        SCOPED_TRACE(run);
        const auto r = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, fs::current_path() / run);
        ASSERT_EQ(r.status, 0) << r.out;
        const fs::path out = fs::path(run) / "lab6tof.out";
        rwp.push_back(lkrn_test::final_rwp(out));
        const auto lines = lkrn_test::lines_of(fs::path(run) / "lab6tof.pcr");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].rfind("!     a          b", 0) == 0)
                cells.push_back(lines[i + 1]);
    }
    EXPECT_EQ(lkrn_test::count_lines(fs::path("gsa") / "lab6tof.out",
                                     "    BANK 2 6825 6825 SLOG       6776     103816  0.0004000 0 "
                                     "FXYE"),
              1);
    ASSERT_EQ(rwp.size(), 2u);
    EXPECT_GT(rwp[0], 0.0f);
    EXPECT_NEAR(rwp[1], rwp[0], 0.05f);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1], cells[0]);
}

namespace {

// The numbers of the line after each line of the file that starts with head.
std::vector<std::vector<double>> lines_after(const std::filesystem::path &file,
                                             const std::string &head) {
    const auto lines = lkrn_test::lines_of(file);
    std::vector<std::vector<double>> v;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0) {
            std::istringstream s(lines[i + 1]);
            std::vector<double> row;
            for (double x = 0; s >> x;)
                row.push_back(x);
            v.push_back(row);
        }
    return v;
}

// The first and last time of flight of each pattern read, as the listing gives them.
std::vector<std::pair<double, double>> listed_ranges(const std::filesystem::path &out) {
    std::vector<std::pair<double, double>> v;
    for (const std::string &line : lkrn_test::lines_of(out)) {
        const auto at = line.find("TOFmin:");
        const auto to = line.find("TOFmax:");
        if (at != std::string::npos && to != std::string::npos)
            v.emplace_back(std::stod(line.substr(at + 7)), std::stod(line.substr(to + 7)));
    }
    return v;
}

// Rwp of the last R-Factors line of pattern p.
float last_rwp(const std::filesystem::path &out, int p) {
    float rwp = -1.0f;
    for (const std::string &line : lkrn_test::lines_of(out)) {
        const auto at = line.find("Patt#:");
        if (line.rfind(" => R-Factors:", 0) != 0 || at == std::string::npos ||
            std::stoi(line.substr(at + 6)) != p)
            continue;
        std::istringstream s(line.substr(14));
        float rp = 0.0f;
        s >> rp >> rwp;
    }
    return rwp;
}

} // namespace

// kstr on POWGEN's LaB6 bank cut in two and written as two banks of one file, as Mantid writes
// several banks (two "#" lines before each BANK line): two patterns that name the file, the same
// two patterns with a laboratory X-ray scan of another file between them (also with a resolution
// file of one section a bank, whose TOFRG trims each), and the same with each bank in a file of
// its own. Each time-of-flight pattern reads its own bank (its first and last time of flight are
// the bank's, read here from the text, within its section's TOFRG), the runs refine the
// banks alike, DIFC refined on the second bank beside the cell of the first comes back to the
// instrument file's 22591.86 and the cell to LaB6's (SRM 660a, 4.1569162 A).
TEST(Real_Files_Run, BanksOfOneFileGoToTheirPatterns) {
    namespace fs = std::filesystem;
    lkrn_test::Scratch_Dir dir;
    const struct {
        const char *run, *pcr;
        bool split;
        std::vector<int> tof; // its time-of-flight patterns
        bool irf;             // they share a resolution file, one section a bank
    } runs[] = {{"one", "lab6tof_two_banks", false, {1, 2}, false},
                {"joint", "lab6_joint_banks", false, {1, 3}, false},
                {"split", "lab6tof_two_banks", true, {1, 2}, false},
                {"joint_irf", "lab6_joint_banks", false, {1, 3}, true}};
    // The TOFRG ranges of the resolution file's sections.
    const std::pair<double, double> tofrg[2] = {{12000.0, 40000.0}, {40000.0, 100000.0}};
    std::vector<std::vector<double>> difc, cell;
    std::vector<std::vector<float>> rwp;
    for (const auto &r : runs) {
        SCOPED_TRACE(r.run);
        fs::create_directories(r.run);
        const auto banks =
            lkrn_test::write_two_bank_file(fs::path(r.run) / "PG3_17541_two.gsa", r.split);
        ASSERT_EQ(banks[0].records.size() + banks[1].records.size(), 6825u);
        std::string pcr =
            lkrn_test::read_file(lkrn_test::data_path(std::string("data_files/") + r.pcr + ".pcr"));
        if (r.split)
            for (const char *b : {"_1", "_2"}) {
                const auto at = pcr.find("\nPG3_17541_two.gsa\n");
                ASSERT_NE(at, std::string::npos);
                pcr.replace(at + 1, 17, std::string("PG3_17541_two") + b + ".gsa");
            }
        if (r.irf) {
            for (int t : r.tof) {
                const std::string job = "   0   0   1   0   0   0  !-> Patt#: " + std::to_string(t);
                const auto at = pcr.find(job);
                ASSERT_NE(at, std::string::npos) << job;
                pcr.replace(at, 4, "   5"); // Res
            }
            const std::string files = "PG3_17541_two.gsa\n!\n!Mat";
            const auto at = pcr.find(files);
            ASSERT_NE(at, std::string::npos);
            pcr.replace(at, files.size(),
                        "PG3_17541_two.gsa\n!\n!  Resolution file for Pattern#   1\n"
                        "powgen_banks.irf\n!  Resolution file for Pattern#   3\n"
                        "powgen_banks.irf\n!Mat");
            std::string irf = "POWGEN LaB6, two banks\n";
            for (const auto &[lo, hi] : tofrg)
                irf += "TOFRG " + std::to_string(lo) + " 14 " + std::to_string(hi) +
                       "\nZD2TOF 0 0 0\nTWOTH 90\nEND\n";
            lkrn_test::write_file(fs::path(r.run) / "powgen_banks.irf", irf);
        }
        lkrn_test::write_file(fs::path(r.run) / (std::string(r.pcr) + ".pcr"), pcr);
        fs::copy_file(lkrn_test::data_path("diffraction_patterns/NIST660CBI.gsas"),
                      fs::path(r.run) / "NIST660CBI.gsas");
        const auto p = lkrn_test::run_process(KSTR_PATH, {r.pcr}, fs::current_path() / r.run);
        ASSERT_EQ(p.status, 0) << p.out;
        ASSERT_NE(p.out.find("Normal end"), std::string::npos) << p.out;
        const fs::path out = fs::path(r.run) / (std::string(r.pcr) + ".out");
        const auto ranges = listed_ranges(out);
        ASSERT_EQ(ranges.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            // The bank's first and last x, within its section's TOFRG when there is one.
            double first = 0, last = 0;
            for (const std::string &rec : banks[k].records) {
                const double x = std::stod(rec);
                if (r.irf && (x < tofrg[k].first || x > tofrg[k].second))
                    continue;
                first = first == 0 ? x : first;
                last = x;
            }
            EXPECT_NEAR(ranges[k].first, first, 1e-7 * first) << k;
            EXPECT_NEAR(ranges[k].second, last, 1e-7 * last) << k;
        }
        const fs::path refined = fs::path(r.run) / (std::string(r.pcr) + ".pcr");
        const auto zero_lines = lines_after(refined, "!    Zero    Code      Dtt1");
        ASSERT_EQ(zero_lines.size(), 2u);
        difc.push_back({zero_lines[0].at(2), zero_lines[1].at(2)});
        const auto cells = lines_after(refined, "!     a          b");
        ASSERT_GE(cells.size(), 1u);
        cell.push_back(cells[0]);
        std::vector<float> w;
        for (int t : r.tof)
            w.push_back(last_rwp(out, t));
        rwp.push_back(w);
    }
    for (std::size_t k = 0; k < difc.size(); ++k) {
        SCOPED_TRACE(runs[k].run);
        EXPECT_NEAR(difc[k][0], 22591.86, 0.0015); // fixed: as written, to its float
        EXPECT_NEAR(difc[k][1] / 22591.86, 1.0, 1e-4);
        EXPECT_NEAR(cell[k].at(0) / 4.1569162, 1.0, 1e-4);
        EXPECT_NEAR(difc[k][1], difc[0][1], 0.01);
        EXPECT_NEAR(cell[k].at(0), cell[0].at(0), 2e-6);
        for (std::size_t t = 0; t < 2; ++t)
            EXPECT_NEAR(rwp[k][t], rwp[0][t], 0.05) << t;
    }
}

// kstr on the PbSO4 X-ray example read from its CSV export, as written and with lines of blanks
// among its points (an empty line, one of a blank and a tab, one with a carriage return, an
// empty row of a comma): the same points, so the same profile file and agreement. Such a line
// ended the points there, silently.
TEST(Real_Files_Run, BlankLinesAmongCsvPointsLeaveThePointsWhole) {
    namespace fs = std::filesystem;
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x";
    lkrn_test::Scratch_Dir dir;
    std::string pcr = lkrn_test::read_file(example / "pbso4x.pcr");
    for (const auto &[from, to] :
         {std::pair<std::string, std::string>{"\nPBSO4.XRA\n", "\npbso4.csv\n"},
          {"   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1",
           "   0   0   1   0   0   0   1  13   0   0   0  !-> Patt#: 1"},
          {"\n 20  0.10", "\n  1  0.10"}}) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    }
    const std::string csv =
        lkrn_test::read_file(lkrn_test::data_path("data_files/instrument/pbso4.csv"));
    std::string blanks = csv;
    for (const auto &[after, inserted] : {std::pair<const char *, const char *>{"\n20.0000", "\n"},
                                          {"\n60.0000", " \t\n"},
                                          {"\n100.0000", "\r\n"},
                                          {"\n140.0000", ",\n"}}) {
        const std::size_t at = blanks.find(after);
        ASSERT_NE(at, std::string::npos) << after;
        blanks.insert(at + 1, inserted);
    }
    std::vector<float> rwp;
    std::vector<std::string> prf;
    for (const auto &[run, text] :
         {std::pair<const char *, const std::string &>{"plain", csv}, {"blanks", blanks}}) {
        SCOPED_TRACE(run);
        fs::create_directories(run);
        lkrn_test::write_file(fs::path(run) / "pbso4x.pcr", pcr);
        lkrn_test::write_file(fs::path(run) / "pbso4.csv", text);
        const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, fs::current_path() / run);
        ASSERT_EQ(r.status, 0) << r.out;
        rwp.push_back(lkrn_test::final_rwp(fs::path(run) / "pbso4x.out"));
        prf.push_back(lkrn_test::read_file(fs::path(run) / "pbso4x.prf"));
    }
    ASSERT_EQ(rwp.size(), 2u);
    EXPECT_GT(rwp[0], 0.0f);
    EXPECT_EQ(rwp[1], rwp[0]);
    // Every point, observed and calculated, as the profile file lists them.
    EXPECT_GT(prf[0].size(), 6001u * 10);
    EXPECT_EQ(prf[1], prf[0]);
}

// The PbSO4 X-ray twin read as x y sigma: a point whose sigma lost its sign (or was written
// below zero) stops the run at its line; with its sign mended the same job runs.
TEST(Real_Files_Run, ANegativeSigmaStopsTheRunAtItsLine) {
    namespace fs = std::filesystem;
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x";
    lkrn_test::Scratch_Dir dir;
    std::string pcr = lkrn_test::read_file(example / "pbso4x.pcr");
    for (const auto &[from, to] :
         {std::pair<std::string, std::string>{"\nPBSO4.XRA\n", "\nPBSO4_XRA.xye\n"},
          {"   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1",
           "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1"},
          {"\n 20  0.10", "\n  1  0.10"}}) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    }
    const std::string xye =
        lkrn_test::read_file(lkrn_test::data_path(std::string(Shared) + "PBSO4_XRA.xye"));
    // Line 1001 of the file is point 1000 (one comment line before the points).
    std::size_t at = 0;
    for (int line = 1; line < 1001; ++line)
        at = xye.find('\n', at) + 1;
    const std::size_t sigma = xye.rfind(' ', xye.find('\n', at)) + 1;
    std::string damaged = xye;
    damaged.insert(sigma, "-");
    lkrn_test::write_file("pbso4x.pcr", pcr);
    lkrn_test::write_file("PBSO4_XRA.xye", damaged);
    const auto bad = lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, fs::current_path());
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.out.find(" => Error in the data file PBSO4_XRA.xye, line 1001: negative sigma -" +
                           xye.substr(sigma, xye.find('\n', at) - sigma)),
              std::string::npos)
        << bad.out;
    lkrn_test::write_file("PBSO4_XRA.xye", xye);
    const auto good = lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, fs::current_path());
    EXPECT_EQ(good.status, 0) << good.out;
}

// The PbSO4 X-ray twin cut inside line 5000, "134.95000 432.0000 20.7846", as a copy that stops
// leaves it: cut inside its intensity or after it, the point's count may be the first digits of
// one and its sigma is lost (it took the variance of a zero sigma), so the file is refused at
// that line; cut inside its sigma, the line holds its three values and the points are kept.
TEST_F(Real_Files, AnXySigmaFileCutInItsLastLineIsRefusedThereOrKeepsItsPoints) {
    const std::string full =
        lkrn_test::read_file(lkrn_test::data_path(std::string(Shared) + "PBSO4_XRA.xye"));
    std::size_t at = 0;
    for (int line = 1; line < 5000; ++line)
        at = full.find('\n', at) + 1;
    const Real_File_Points whole = read_as(std::string(Shared) + "PBSO4_XRA.xye", 10, 0);
    ASSERT_EQ(whole.stop, "");
    const struct {
        std::size_t column;
        const char *kept; // the line's values, or "" when the points are kept
    } cases[] = {{13, "134.95000 432"}, {19, "134.95000 432.0000"}, {22, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        prepare(70000, 1);
        lkrn_test::write_file("cut.xye", full.substr(0, at + c.column));
        pattern(1, 10, "cut", ".xye");
        t::Job[0] = 0;
        const std::string stop = read(1);
        if (*c.kept) {
            EXPECT_EQ(stop, std::string(" => Error in the data file cut.xye, line 5000: the file "
                                        "ends inside the line, which holds 2 of the 3 values of "
                                        "the line before: \"") +
                                c.kept + "\"");
            continue;
        }
        ASSERT_EQ(stop, "");
        ASSERT_EQ(NPTS(), 4999);
        for (int i = 1; i <= NPTS(); ++i) {
            ASSERT_EQ(X(i), whole.x[static_cast<std::size_t>(i - 1)]) << i;
            ASSERT_EQ(Y(i), whole.y[static_cast<std::size_t>(i - 1)]) << i;
        }
    }
}
