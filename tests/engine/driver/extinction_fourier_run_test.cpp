// The Fourier file of single-crystal runs under each extinction model: kstr writes for every
// observation Fo = Fc sqrt(F2obs / F2cal), the observed modulus freed of scale and extinction,
// and the deviation of a modulus, sigma(Fo) = Fo sigma(F2obs) / (2 F2obs) (at least 0.1 % of
// Fo). The deviation was sigma(F2obs) / (2 F2obs) sqrt(F2obs / F2cal) / (scale y): no modulus
// at all (0.18 for a PbSO4 Fo of 183.8 whose deviation is 1.84, the floor of 0.1 % in most
// lines), so a synthesis or a merge weighted by it weighed nothing right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace extinction_fourier {

const fs::path Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

const std::string Output_Line = "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";

struct Row {
    int h, k, l;
    double a, b; // F2obs and F2cal of the listing, or sigma(F2obs) of the data file
};

// The last reflection block of the listing: h k l, F2obs, F2cal.
std::vector<Row> listing_rows(const std::string &out) {
    const auto at = out.rfind(" => F2cal= scale*Corr*F2\n   h   k   l ivk   cod      F2obs");
    std::vector<Row> rows;
    if (at == std::string::npos)
        return rows;
    std::istringstream s(out.substr(out.find('\n', out.find('\n', at) + 1) + 1));
    for (std::string line; std::getline(s, line);) {
        std::istringstream f(line);
        Row r{};
        int ivk = 0, cod = 0;
        if (!(f >> r.h >> r.k >> r.l >> ivk >> cod >> r.a >> r.b))
            break;
        rows.push_back(r);
    }
    return rows;
}

// h k l, F2obs, sigma of the reflection lines of an integrated-intensity file.
std::vector<Row> data_rows(const fs::path &file) {
    std::istringstream s(lkrn_test::read_file(file));
    std::vector<Row> rows;
    std::string line;
    for (int i = 0; i < 3; ++i)
        std::getline(s, line);
    while (std::getline(s, line)) {
        std::istringstream f(line);
        Row r{};
        if (f >> r.h >> r.k >> r.l >> r.a >> r.b && (r.h || r.k || r.l))
            rows.push_back(r);
    }
    return rows;
}

TEST(Extinction_Fourier_Run, TheModulusAndItsDeviationFollowTheObservation) {
    const struct {
        const char *what, *pcr, *data, *ext;
        int fou;
    } cases[] = {
        {"NaCl, refined isotropic extinction, layout 1", "nacl", "NaCl.int", nullptr, 1},
        {"NaCl, Becker-Coppens Lorentzian, layout 2", "nacl", "NaCl.int",
         "   0.0002     0.0003     0.0000     0.0000     0.0000     0.0000     0.0000   3", 2},
        {"PbSO4, anisotropic, layout -1", "pbso4_sx", "PbSO4_sim.int",
         "   0.1400     0.3000     0.2000     0.0200    -0.0100     0.0300     0.0000   4", -1},
        {"PbSO4, Becker-Coppens Gaussian, layout 1", "pbso4_sx", "PbSO4_sim.int",
         "   0.0010     0.0010     0.0000     0.0000     0.0000     0.0000     0.0000   2", 1},
        {"PbSO4, no correction, layout 2", "pbso4_sx", "PbSO4_sim.int", nullptr, 2},
    };
    lkrn_test::Scratch_Dir dir;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.path() / std::to_string(++n);
        fs::create_directories(folder);
        std::string text = lkrn_test::read_file(Data / (std::string(c.pcr) + ".pcr"));
        const auto out_at = text.find(Output_Line);
        ASSERT_NE(out_at, std::string::npos);
        char fou[8];
        std::snprintf(fou, sizeof fou, "%4d", c.fou);
        text.replace(out_at + 36, 4, fou);
        if (c.ext != nullptr) {
            // The extinction line and its codes, fixed at the given values.
            const auto head = text.find("! Ext1       Ext2");
            ASSERT_NE(head, std::string::npos);
            const auto ext_at = text.find('\n', head) + 1;
            const auto codes_at = text.find('\n', ext_at) + 1;
            const auto codes_end = text.find('\n', codes_at);
            const bool refined =
                text.substr(codes_at, codes_end - codes_at).find("41.00") != std::string::npos;
            text.replace(codes_at, codes_end - codes_at,
                         std::string(72, ' ').replace(4, 4, "0.00"));
            text.replace(ext_at, text.find('\n', ext_at) - ext_at, c.ext);
            if (refined)
                text.replace(text.find("      4    !Number"), 7, "      3");
        }
        lkrn_test::write_file(folder / (std::string(c.pcr) + ".pcr"), text);
        fs::copy_file(Data / c.data, folder / c.data);
        const auto run = lkrn_test::run_process(KSTR_PATH, {c.pcr}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        const std::vector<Row> listed =
            listing_rows(lkrn_test::read_file(folder / (std::string(c.pcr) + ".out")));
        const std::vector<Row> read = data_rows(folder / c.data);
        ASSERT_EQ(listed.size(), read.size());

        std::istringstream f(lkrn_test::read_file(folder / (std::string(c.pcr) + ".fou")));
        std::string line;
        if (std::abs(c.fou) == 1)
            std::getline(f, line); // the phase line (none in the SHELX-type layout 2)
        std::size_t i = 0;
        int floors = 0;
        for (; std::getline(f, line) && i < listed.size(); ++i) {
            std::istringstream v(line);
            int h = 0, k = 0, l = 0;
            double Fc = 0, ph = 0, Fo = 0, sig = 0;
            v >> h >> k >> l;
            if (std::abs(c.fou) == 1)
                v >> Fc >> ph;
            v >> Fo >> sig;
            ASSERT_TRUE(v) << line;
            const Row &L = listed[i], &D = read[i];
            ASSERT_EQ(h, L.h) << line;
            ASSERT_EQ(l, D.l) << line;
            if (L.a <= 0)
                continue;
            const double ratio = std::max(0.001, D.b / (2 * L.a));
            floors += D.b / (2 * L.a) < 0.001;
            // Half a unit of the last printed decimal of Sig and of Fo (two decimals in
            // layout 2, four in layout 1), of F2obs and F2cal in the listing (four).
            const double unit = std::abs(c.fou) == 2 ? 0.01 : 1e-4;
            EXPECT_NEAR(sig, ratio * Fo, 0.6 * unit * (1 + ratio) + 2e-4 * ratio * Fo) << line;
            if (std::abs(c.fou) == 1) {
                EXPECT_NEAR(Fo, Fc * std::sqrt(L.a / L.b),
                            1e-4 + 1e-4 * Fo + 0.5 * Fo * (5e-5 / L.a + 5e-5 / L.b))
                    << line;
            }
        }
        EXPECT_EQ(i, listed.size());
        EXPECT_LT(floors, static_cast<int>(i) / 2); // the deviations, not the floor, are tested
    }
}

} // namespace extinction_fourier
