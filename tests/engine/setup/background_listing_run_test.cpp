// kstr's set-up listing of a Chebyshev background: the coefficients the control file gives
// come back in the listing's twelve-column fields, whatever their size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The twelve values of the listing's first two Chebyshev value lines, read field by field.
std::vector<std::string> listed_fields(const fs::path &out) {
    std::vector<std::string> f;
    std::istringstream in(lkrn_test::read_file(out));
    std::string line;
    while (std::getline(in, line))
        if (line == " => Background parameters and codes for Chebychev polynomials ==>")
            break;
    for (int row = 0; row < 2 && std::getline(in, line); ++row) {
        for (int k = 0; k < 6; ++k)
            f.push_back(line.substr(std::min(line.size(), std::size_t(12 * k)), 12));
        std::getline(in, line); // the codes
    }
    return f;
}

} // namespace

// Summed counters give backgrounds of 1E7, normalised data coefficients of 1E-6: each value
// is listed with five decimals where they hold it and show it, else to five figures, never as
// asterisks nor as zero. The first row is the example's refined start, the second row fixed
// terms of every size and sign.
TEST(Background_Listing_Run, ChebyshevCoefficientsOfEverySizeAreListed) {
    const double values[12] = {200.0,   1.5e7,   -8.9696e5, 3.0e-6,   -2.5e-6, 128450.0,
                               12.3456, -9.0125, 0.0,       999999.0, 4.2e-5,  -1.0e8};
    const fs::path example = fs::path(lkrn_test_paths::examples_dir()) / "pbso4n";
    std::string pcr = lkrn_test::read_file(example / "pbso4n.pcr");
    std::string rows[2];
    char field[32];
    for (int k = 0; k < 12; ++k) {
        std::snprintf(field, sizeof field, " %.8g", values[k]);
        rows[k / 6] += field;
    }
    replace_once(pcr,
                 "     200.000       0.000       0.000       0.000       0.000       0.000\n"
                 "       21.00       31.00       41.00       51.00       61.00       71.00\n"
                 "       0.000       0.000       0.000       0.000       0.000       0.000\n",
                 rows[0] + "\n       21.00       31.00       41.00       51.00       61.00" +
                     "       71.00\n" + rows[1] + "\n");
    replace_once(pcr, "\n 30  0.10  1.00", "\n  1  0.10  1.00");
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(example / "PBSO4.CWN", "PBSO4.CWN");
    fs::copy_file(example / "inst_neutron.prm", "inst_neutron.prm");
    lkrn_test::write_file("big.pcr", pcr);
    // The listing is written before the cycles; the fit of such a background is not at issue
    // here (its guards end the run).
    const auto r = lkrn_test::run_process(KSTR_PATH, {"big"}, fs::current_path());
    ASSERT_NE(r.out.find("CYCLE:"), std::string::npos) << r.out;
    const std::vector<std::string> f = listed_fields("big.out");
    ASSERT_EQ(f.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(std::string("field \"") + f[k] + "\"");
        EXPECT_EQ(f[k].find('*'), std::string::npos);
        double v = std::nan("");
        std::istringstream(f[k]) >> v;
        // Five decimals, or five figures where those would not show the value.
        EXPECT_NEAR(v, values[k], std::max(5.0e-6, 5.0e-5 * std::fabs(values[k])));
        EXPECT_EQ(v == 0.0, values[k] == 0.0);
    }
}
