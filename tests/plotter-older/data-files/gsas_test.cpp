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
        df::gsas_x_unit = 0;
        df::dialog_box_2theta_tof = [this] {
            ++answers;
            return 1;
        };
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

TEST_F(Gsas, TimeOfFlightAnswerAndTheSevenLineRule) {
    store(15, 10000, false);
    df::dialog_box_2theta_tof = [] { return 2; };
    ASSERT_TRUE(read(patterns_data("PBSO4.XRA"), 11));
    EXPECT_FLOAT_EQ(cp::X(1, 1), 1000.0f);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 1002.5f);
    EXPECT_TRUE(cp::data_tof);
    EXPECT_EQ(df::gsas_x_unit, -1);

    store(15, 10000, false);
    const std::string pg3 = std::string(LATKERN_TEST_DATA) + "/curvista/PG3_17541_head.gsa";
    EXPECT_FALSE(read(pg3, 11));
    EXPECT_EQ(last_box(), "=> Error in the input GSAS-file: BANK not found!");
    EXPECT_EQ(stub.boxes.back().title, "Curvista message: GSAS data");
    EXPECT_EQ(cp::NPAT, 0);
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
          Refusal{"BANK 1 2 1 CONS 1000 5 0 0 STD",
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
