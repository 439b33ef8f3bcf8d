// The anisotropic SHELX-like extinction (model 4) with one codeword on its three diagonal
// terms is the isotropic one (model 1) of a cubic crystal: for X-rays Q = e (h^2 + k^2 + l^2)
// = 4 e a^2 s^2, so y = (1 + e a^2 1E-6 lambda^3 F^2 / sin 2theta)^-1/2, where model 1 has
// (1 + g 1E-3 lambda^3 F^2 / sin 2theta)^-1/2: the fit must give g = e a^2 / 1000. The terms that
// share the codeword act as one parameter: their derivatives add up. Both readers of NaCl.hkl
// are run: the integrated intensities and the same records as a monochromatic Laue set.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Et_Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

struct Et_Refined {
    double scale = 0, value = 0, sigma = 0;
};

// The final value and deviation of a parameter in the listing.
bool refined(const std::string &out, const std::string &name, double &value, double &sigma) {
    const std::regex re(name + R"( +([-+.0-9E]+)\( \+/- +([-+.0-9E]+) \))");
    std::smatch m;
    std::string::const_iterator from = out.begin();
    bool found = false;
    while (std::regex_search(from, out.end(), m, re)) {
        value = std::stod(m[1].str());
        sigma = std::stod(m[2].str());
        found = true;
        from = m.suffix().first;
    }
    return found;
}

struct Tensor_Case {
    std::string name, code, data;
    friend void PrintTo(const Tensor_Case &c, std::ostream *os) { *os << c.name; }
};

// Runs the control file with its extinction line and codeword line replaced.
Et_Refined et_run(const Tensor_Case &c, const std::string &values, const std::string &codes) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Et_Data / (c.code + ".pcr"), dir.path() / (c.code + ".pcr"));
    fs::copy_file(Et_Data / c.data, dir.path() / c.data);
    std::string pcr = lkrn_test::read_file(dir.path() / (c.code + ".pcr"));
    const std::string head = "! Ext1";
    std::size_t at = pcr.find('\n', pcr.find(head)) + 1;
    const std::size_t end = pcr.find('\n', pcr.find('\n', at) + 1);
    pcr.replace(at, end - at, values + "\n" + codes);
    lkrn_test::write_file(dir.path() / (c.code + ".pcr"), pcr);
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string out = lkrn_test::read_file(dir.path() / (c.code + ".out"));
    Et_Refined f;
    double s = 0;
    EXPECT_TRUE(refined(out, "Scale1_ph1_pat1", f.scale, s)) << out;
    EXPECT_TRUE(refined(out, "Ext1_ph1_pat1", f.value, f.sigma)) << out;
    return f;
}

class KstrExtinctionTensor : public testing::TestWithParam<Tensor_Case> {};

TEST_P(KstrExtinctionTensor, ASharedCodewordOnTheDiagonalIsTheIsotropicModel) {
    const Tensor_Case &c = GetParam();
    const double a2 = 5.641087 * 5.641087; // CELL of NaCl.res
    const Et_Refined iso =
        et_run(c, "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1",
               "    41.00       0.00       0.00       0.00       0.00       0.00       0.00");
    const Et_Refined tensor =
        et_run(c, "   0.0500     0.0500     0.0500     0.0000     0.0000     0.0000     0.0000   4",
               "    41.00      41.00      41.00       0.00       0.00       0.00       0.00");
    ASSERT_GT(iso.value, 0.0);
    EXPECT_NEAR(tensor.scale, iso.scale, 1e-5 * iso.scale);
    EXPECT_NEAR(tensor.value * a2 / 1000.0, iso.value, 1e-3 * iso.value);
    EXPECT_NEAR(tensor.sigma * a2 / 1000.0, iso.sigma, 1e-3 * iso.sigma);
}

const Tensor_Case Tensor_Cases[] = {
    {"IntegratedIntensities", "nacl", "NaCl.int"},
    {"MonochromaticLaue", "nacl_laue", "NaCl_laue.int"},
};

INSTANTIATE_TEST_SUITE_P(NaCl, KstrExtinctionTensor, testing::ValuesIn(Tensor_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
