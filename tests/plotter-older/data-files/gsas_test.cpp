// GSAS files: the real banks of four instruments against their conversions by another program
// and against the library's reader of the same files, and small files of the bank layouts.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
namespace lp = lkrn_patterns;
using lkrn_test_support::Data_Files;

struct Xye {
    std::vector<double> x, y, s;
};

Xye read_xye(const std::string &path) {
    Xye r;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        double a, b, c;
        if (std::sscanf(line.c_str(), "%lf %lf %lf", &a, &b, &c) == 3) {
            r.x.push_back(a);
            r.y.push_back(b);
            r.s.push_back(c);
        }
    }
    return r;
}

std::string patterns_data(const char *name) {
    return std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/" + name;
}

class Gsas : public Data_Files {
protected:
    int answers = 0;
    void SetUp() override {
        Data_Files::SetUp();
        cp::command_line_mode = false;
        df::gsas_x_unit = 0;
        df::dialog_box_2theta_tof = [this] {
            ++answers;
            return 1;
        };
    }
    // The reads of these tests ask the dialog, as a person's reads do; the unattended ones
    // set the command-line mode again.
    void store(int patterns, int points, bool sigma_arrays) {
        Data_Files::store(patterns, points, sigma_arrays);
        cp::command_line_mode = false;
    }
    void TearDown() override {
        df::dialog_box_2theta_tof = nullptr;
        df::gsas_x_unit = 0;
        Data_Files::TearDown();
    }
};

TEST_F(Gsas, RealBanksAgreeWithTheirConversionsAndTheLibrary) {
    struct Case {
        const char *gsas, *xye;
        int points, compared;
    };
    for (const Case &c : {Case{"PBSO4.XRA", "PBSO4_XRA.xye", 6001, 6000},
                          Case{"PBSO4.CWN", "PBSO4_CWN.xye", 2919, 2918},
                          Case{"LaMnO3_50k.gsas", "LaMnO3_50k.xye", 3296, 3296},
                          Case{"NIST660CBI.gsas", "NIST660CBI.xye", 8378, 8378}}) {
        SCOPED_TRACE(c.gsas);
        store(15, 10000, false);
        df::gsas_x_unit = 0;
        ASSERT_TRUE(read(patterns_data(c.gsas), 11)) << last_box();
        ASSERT_EQ(cp::NPAT, 1);
        ASSERT_EQ(cp::nombre_de_points(1), c.points);
        EXPECT_EQ(cp::KS_format(1), 12);
        EXPECT_TRUE(cp::raw_sigma(1));
        EXPECT_EQ(cp::data_file(1).legend, "BANK_1");
        const Xye ref = read_xye(patterns_data(c.xye));
        ASSERT_GE(static_cast<int>(ref.x.size()), c.compared);
        lp::Diffraction_Pattern g;
        lp::Read_Pattern(patterns_data(c.gsas), g, "GSAS", nullptr, true);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(g.npts, c.points);
        for (int i = 0; i < c.compared; ++i) {
            const float x = cp::X(i + 1, 1), y = cp::Y(i + 1, 1), s = cp::sigY(i + 1, 1);
            ASSERT_NEAR(x, ref.x[i], 1e-4) << i;
            ASSERT_NEAR(y, ref.y[i], 1e-4 * std::max(1.0, std::fabs(ref.y[i]))) << i;
            ASSERT_NEAR(s, ref.s[i], 1e-4 * std::max(1.0, ref.s[i])) << i;
            ASSERT_NEAR(x, g.x[i], 1e-4) << i;
            ASSERT_NEAR(y, g.y[i], 1e-4 * std::max(1.0f, std::fabs(g.y[i]))) << i;
            ASSERT_NEAR(s, g.sigma[i], 1e-4 * std::max(1.0f, g.sigma[i])) << i;
        }
    }
    // The point the conversion left out.
    store(15, 10000, false);
    df::gsas_x_unit = 0;
    ASSERT_TRUE(read(patterns_data("PBSO4.XRA"), 11));
    EXPECT_FLOAT_EQ(cp::X(6001, 1), 160.0f);
    EXPECT_FLOAT_EQ(cp::Y(6001, 1), 368.0f);
    EXPECT_FLOAT_EQ(cp::sigY(6001, 1), std::sqrt(368.0f));
    EXPECT_EQ(answers, 5); // once a file
}

TEST_F(Gsas, TimeOfFlightAnswer) {
    store(15, 10000, false);
    df::dialog_box_2theta_tof = [] { return 2; };
    ASSERT_TRUE(read(patterns_data("PBSO4.XRA"), 11));
    EXPECT_FLOAT_EQ(cp::X(1, 1), 1000.0f);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 1002.5f);
    EXPECT_TRUE(cp::data_tof);
    EXPECT_EQ(df::gsas_x_unit, -1);
}

// The unit of a file's constant steps follows the kind chosen for that file, whatever files of
// the other kind were read before in the session (no start-up reset between them).
TEST_F(Gsas, EachFileTakesTheUnitOfItsOwnKind) {
    df::gsas_x_unit = 0;
    struct Read {
        int answer;
        float x1, x2;
        int unit;
    };
    for (const Read r :
         {Read{1, 10.0f, 10.025f, 1}, Read{2, 1000.0f, 1002.5f, -1}, Read{1, 10.0f, 10.025f, 1}}) {
        store(15, 10000, false);
        df::dialog_box_2theta_tof = [a = r.answer] { return a; };
        ASSERT_TRUE(read(patterns_data("PBSO4.XRA"), 11)) << r.answer;
        EXPECT_FLOAT_EQ(cp::X(1, 1), r.x1) << r.answer;
        EXPECT_FLOAT_EQ(cp::X(2, 1), r.x2) << r.answer;
        EXPECT_EQ(df::gsas_x_unit, r.unit) << r.answer;
    }
}

// Files as POWGEN and 11-BM write them: the BANK line after a heading of 13 and 16 lines,
// FXYE triplets point for point, POWGEN's SLOG binning and 11-BM's CONS (GSAS's four
// characters of CONST). Asked, the person's answer decides; read unattended (a command line),
// nothing is asked: 11-BM's constant steps are constant wavelength, POWGEN's logarithmic bins
// time of flight. A constant-wavelength x is read in degrees, from GSAS's centidegrees, as the
// steps are; a time of flight as written.
TEST_F(Gsas, InstrumentFilesAfterLongHeadings) {
    struct Case {
        std::string file;
        bool unattended;
        std::size_t points;
        double x_divisor;
        bool tof;
    };
    const std::string data = std::string(LATKERN_TEST_DATA);
    for (const Case &c :
         {Case{data + "/diffraction_patterns/PG3_22048.gsa", false, 6825, 1.0, true},
          Case{data + "/diffraction_patterns/PG3_22048.gsa", true, 6825, 1.0, true},
          Case{data + "/data_files/11BM_NAC_head.fxye", false, 1000, 100.0, false},
          Case{data + "/data_files/11BM_NAC_head.fxye", true, 1000, 100.0, false},
          // the same file taken as time of flight by the person asked
          Case{data + "/data_files/11BM_NAC_head.fxye", false, 1000, 1.0, true}}) {
        SCOPED_TRACE(c.file + (c.unattended ? " unattended" : " asked"));
        store(15, 10000, false);
        cp::data_tof = false;
        cp::command_line_mode = c.unattended;
        answers = 0;
        df::dialog_box_2theta_tof = [this, &c] {
            ++answers;
            return c.tof ? 2 : 1;
        };
        ASSERT_TRUE(read(c.file, 11)) << last_box();
        EXPECT_EQ(answers, c.unattended ? 0 : 1);
        ASSERT_EQ(cp::NPAT, 1);
        ASSERT_EQ(static_cast<std::size_t>(cp::nombre_de_points(1)), c.points);
        EXPECT_EQ(cp::data_tof, c.tof);
        // The triplets after the BANK line, read here from the text.
        std::ifstream in(c.file);
        std::size_t i = 0;
        bool bank = false;
        for (std::string line; std::getline(in, line);) {
            if (!bank) {
                bank = line.rfind("BANK", 0) == 0;
                continue;
            }
            double x, y, s;
            if (std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &s) != 3)
                continue;
            ++i;
            const int k = static_cast<int>(i);
            ASSERT_FLOAT_EQ(cp::X(k, 1), static_cast<float>(x / c.x_divisor)) << i;
            ASSERT_FLOAT_EQ(cp::Y(k, 1), y < 1e-5 ? 1.0f : static_cast<float>(y)) << i;
            ASSERT_FLOAT_EQ(cp::sigY(k, 1), s < 1e-5 ? 1.0f : static_cast<float>(s)) << i;
        }
        EXPECT_EQ(i, c.points);
    }
    // A heading of any length without a BANK line is still refused as such.
    store(15, 10000, false);
    std::string heading;
    for (int k = 0; k < 12; ++k)
        heading += "# line " + std::to_string(k) + "\n";
    EXPECT_FALSE(read(file("nobank.gsa", "title\n" + heading), 11));
    EXPECT_EQ(last_box(), "=> Error in the input GSAS-file: BANK not found!");
    EXPECT_EQ(stub.boxes.back().title, "Curvista message: GSAS data");
    EXPECT_EQ(cp::NPAT, 0);
}

// With a column of sigmas per pattern, every bank of a file keeps its own sigmas, after a file
// read before them as well; with one column (the default) the last bank's stand there.
TEST_F(Gsas, EachBankKeepsItsSigmas) {
    const std::string std3 =
        "title\n"
        "BANK 1 2 1 CONST 1000 5 0 0 STD\n 1     4 2    16\n"
        "# Data for spectrum :1\nBANK 2 2 1 CONST 2000 5 0 0\n 1     9 1     4\n"
        "BANK 3 2 1 CONST 3000 5 0 0 STD\n 1    25 1    36\n";
    // sqrt(counts / counters) of each bank's two points
    const float sigmas[3][2] = {{2.0f, std::sqrt(8.0f)}, {3.0f, 2.0f}, {5.0f, 6.0f}};
    for (int before = 0; before < 2; ++before) {
        SCOPED_TRACE(before);
        store(15, 200, true);
        if (before) {
            ASSERT_TRUE(read(
                file("one.gsa", "one\nBANK 1 2 1 CONST 1000 5 0 0 STD\n 1    49 1    64\n"), 11));
        }
        ASSERT_TRUE(read(file("three.gsa", std3), 11)) << last_box();
        ASSERT_EQ(cp::NPAT, 3 + before);
        for (int b = 0; b < 3; ++b)
            for (int i = 0; i < 2; ++i)
                EXPECT_FLOAT_EQ(cp::sigY(i + 1, before + b + 1), sigmas[b][i]) << b << " " << i;
        if (before) {
            EXPECT_FLOAT_EQ(cp::sigY(1, 1), 7.0f);
            EXPECT_FLOAT_EQ(cp::sigY(2, 1), 8.0f);
        }
    }
}

TEST_F(Gsas, BankLayouts) {
    const std::string std3 = "title\n"
                             "BANK 1 2 1 CONST 1000 5 0 0 STD\n 0     0 2    16\n"
                             "BANK 2 2 1 CONST 2000 5 0 0\n 1     9 1     4\n"
                             "BANK 3 2 1 CONST 3000 5 0 0 STD\n 1    25 1    36\n";
    ASSERT_TRUE(read(file("three.gsa", std3), 11)) << last_box();
    EXPECT_EQ(cp::NPAT, 3);
    EXPECT_EQ(answers, 1);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(cp::data_file(k).legend, "BANK_" + std::to_string(k));
    EXPECT_FLOAT_EQ(cp::X(2, 1), 10.05f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 1.0f);    // zero count and zero counter
    EXPECT_FLOAT_EQ(cp::X(1, 2), 20.0f);   // no TYPE: STD
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 6.0f); // the last bank's
    EXPECT_EQ(cp::KS_format(3), 12);

    // ALT/RALF: X/32 and intensities per microsecond times 1000.
    store(15, 200, false);
    // 4(F8.0,F7.4,F5.4): X coded, Y, sigma.
    const std::string alt = "   32000 4.0000.5000   32064 6.0000.0000\n";
    ASSERT_TRUE(read(file("alt.gsa", "t\nBANK 1 2 1 RALF 32000 64 0 0 ALT\n" + alt), 11));
    EXPECT_FLOAT_EQ(cp::X(1, 1), 1000.0f);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 1002.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 4.0f * 1000.0f / 2.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 1000.0f / 2.0f); // floored to 1, then per width
    EXPECT_TRUE(cp::data_tof);

    struct Refusal {
        const char *bank, *box;
    };
    for (const Refusal &r :
         {Refusal{"BANK 1 2 1 CONST 1000 5 0 0 XYZ",
                  " !! XYZ keyword not recognized by Curvista !!"},
          Refusal{"BANK 1 2 1 SLOG 1000 5 0 0 STD",
                  " => Only BINTYP=CONST is allowed for standard data"},
          Refusal{"BANK 1 1 1 RALF 32000 64 0 0 ALT", "! Problem with THmin, step & THmax !"},
          Refusal{"BANK 1 12 1 CONST 1000 5 0 0 STD", "Error reading GSAS data"}}) {
        SCOPED_TRACE(r.bank);
        store(15, 200, false);
        stub.boxes.clear();
        EXPECT_FALSE(read(file("bad.gsa", std::string("t\n") + r.bank + "\n 1    10\n"), 11));
        EXPECT_EQ(last_box(), r.box);
        EXPECT_EQ(cp::NPAT, 0);
    }
}

} // namespace
