// Real pattern files: GSAS banks of four instruments, a time-of-flight file
// read three ways, a synchrotron scan, and the x y sigma twins of the GSAS
// files, which must give the same points.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/data_files/powder_test_support.h"

namespace t = lkrn_engine_tables;

namespace {

struct Points {
    std::vector<float> x, y, sigma;
    std::vector<int> iww;
    std::string stop;
};

class Real_Files : public lkrn_test::Powder_Test {
protected:
    // Reads one file (copied into the scratch directory) as pattern 1.
    Points read_as(const std::string &rel, int instr, int job) {
        prepare(70000, 1);
        const std::filesystem::path src = lkrn_test::data_path(rel);
        const std::string file = src.filename().string();
        std::filesystem::copy_file(src, file, std::filesystem::copy_options::overwrite_existing);
        const std::string ext = src.extension().string();
        pattern(1, instr, file.substr(0, file.size() - ext.size()), ext);
        t::Job[0] = job;
        Points p;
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
        const Points p = read_as(std::string(Shared) + c.file, 12, c.job);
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
    const Points xy = read_as(gsa, 10, -1);
    ASSERT_EQ(xy.stop, "");
    ASSERT_EQ(xy.x.size(), 6825u);
    EXPECT_NEAR(xy.x.front(), 6777.0815f, 1e-3f);
    EXPECT_NEAR(xy.x.back(), 103815.51f, 0.01f);
    EXPECT_EQ(t::Constant_Step[0], 0);

    const Points bank = read_as(gsa, 14, -1);
    ASSERT_EQ(bank.stop, "");
    ASSERT_EQ(bank.x.size(), 6825u);
    EXPECT_EQ(bank.x, xy.x);
    for (std::size_t i = 0; i < bank.x.size(); i += 97) {
        EXPECT_NEAR(bank.y[i], 1000.0f * xy.y[i], 1e-6f * bank.y[i]) << i;
        EXPECT_NEAR(bank.sigma[i], 1000.0f * xy.sigma[i], 1e-5f * bank.sigma[i]) << i;
    }
    EXPECT_FALSE(lkrn_powder_data::Ralf_Binning);

    const Points gsas = read_as(gsa, 12, -1);
    EXPECT_EQ(gsas.stop, " => Error in the input GSAS-file: BANK not found!");

    // The twin holds bin centres and intensities per microsecond. The bin
    // widths (about 3 us) come from single-precision x near 7000 us, good to
    // 2.5e-4: the per-width values are checked to 3e-4, plus the twin's
    // rounding to four decimals.
    const Points twin = read_as("data_files/PG3_22048.xye", 10, -1);
    ASSERT_EQ(twin.stop, "");
    ASSERT_EQ(twin.x.size(), 6824u - 5u); // its first five points are comments
    for (std::size_t j = 0; j < twin.x.size(); ++j) {
        const std::size_t i = j + 5;
        const float dx = xy.x[i + 1] - xy.x[i];
        ASSERT_NEAR(twin.x[j], 0.5f * (xy.x[i] + xy.x[i + 1]), 1e-4f * twin.x[j]) << j;
        if (twin.y[j] <= 1.0e-5f) // rounded to zero in the twin: the reader's floor
            continue;
        ASSERT_NEAR(twin.y[j], xy.y[i] / dx, 3e-4f * twin.y[j] + 5e-5f) << j;
        ASSERT_NEAR(twin.sigma[j], xy.sigma[i] / dx, 3e-4f * twin.sigma[j] + 5e-5f) << j;
    }
}

TEST_F(Real_Files, SynchrotronScanKeepsItsX) {
    const Points p = read_as("data_files/11BM_NAC_trimmed.fxye", 10, 0);
    ASSERT_EQ(p.stop, "");
    ASSERT_EQ(p.x.size(), 600u);
    EXPECT_EQ(p.x.front(), 50.0f); // hundredths of a degree, as stored
    EXPECT_FLOAT_EQ(p.x.back(), 5998.93f);
    EXPECT_FLOAT_EQ(p.y.front(), 239.933f);
    EXPECT_FLOAT_EQ(p.sigma.front(), 16.08f);
    // Its BANK line comes after seven lines: no GSAS bank.
    const Points g = read_as("data_files/11BM_NAC_trimmed.fxye", 12, 0);
    EXPECT_EQ(g.stop, " => Error in the input GSAS-file: BANK not found!");
}

TEST_F(Real_Files, XySigmaTwinsGiveTheGsasPoints) {
    struct Case {
        std::string gsas, twin;
        int job;
        std::size_t shared;
    };
    const Case cases[] = {
        {"PBSO4.XRA", "PBSO4_XRA.xye", 0, 5995},
        {"PBSO4.CWN", "PBSO4_CWN.xye", 1, 0},
        {"LaMnO3_50k.gsas", "LaMnO3_50k.xye", 1, 0},
    };
    for (const Case &c : cases) {
        const Points g = read_as(std::string(Shared) + c.gsas, 12, c.job);
        const Points x = read_as(std::string(Shared) + c.twin, 10, c.job);
        ASSERT_EQ(g.stop, "");
        ASSERT_EQ(x.stop, "");
        if (c.shared) {
            EXPECT_EQ(x.x.size(), c.shared) << c.twin;
        }
        ASSERT_GT(x.x.size(), 2000u) << c.twin;
        for (std::size_t j = 0; j < x.x.size() && j + 5 < g.x.size(); ++j) {
            ASSERT_NEAR(x.x[j], g.x[j + 5], 1e-4f) << c.twin << " " << j;
            ASSERT_NEAR(x.y[j], g.y[j + 5], 1e-4f) << c.twin << " " << j;
            ASSERT_NEAR(x.sigma[j], g.sigma[j + 5], 1e-4f) << c.twin << " " << j;
        }
    }
}
