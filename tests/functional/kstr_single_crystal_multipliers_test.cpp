// A codeword's multiplier changes the parameter the least squares refine, not the fit: the
// scale, extinction and twin fractions of single-crystal data given 10.50, 40.50, 20.50 or
// -21.00 end where 11.00, 41.00 and 21.00 do, with the same deviations, in the integrated
// intensities and in the Laue sets, as an atom's B of 20.50 already did. Their derivatives
// lacked the multiplier: the deviations came out halved and the steps too short.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Sm_Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

struct Final_Value {
    std::string name;
    double value = 0, sigma = 0;
};

// The final values and deviations of the refined parameters in the listing.
std::vector<Final_Value> final_values(const std::string &out) {
    // The three captures are the name, the value and its deviation: "Parameter number 1 : Scale
    // 0.5( +/- 0.01 )" gives {"Scale", 0.5, 0.01}. A number printed as NaN or asterisks does not
    // match, so that parameter drops out of the list.
    const std::regex re(R"(Parameter number +\d+ : (\S+) +([-+.0-9E]+)\( \+/- +([-+.0-9E]+) \))");
    std::vector<Final_Value> v;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator();
         ++it)
        v.push_back({(*it)[1].str(), std::stod((*it)[2].str()), std::stod((*it)[3].str())});
    return v;
}

// `code` is the stem of the control file and of the listing, and `from` must be a whole line of
// that control file. `to` keeps the column widths of `from`.
struct Multiplier_Case {
    std::string name, code, data, from, to;
    friend void PrintTo(const Multiplier_Case &c, std::ostream *os) { *os << c.name; }
};

// Each run works on copies in its own scratch directory, so the fixtures stay as they are and
// neither run can read the other's listing.
std::vector<Final_Value> sm_run(const Multiplier_Case &c, bool changed) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Sm_Data / (c.code + ".pcr"), dir.path() / (c.code + ".pcr"));
    fs::copy_file(Sm_Data / c.data, dir.path() / c.data);
    if (changed) {
        std::string pcr = lkrn_test::read_file(dir.path() / (c.code + ".pcr"));
        // The newlines on both sides make the match a whole line, and only the first such line is
        // changed. The match begins at the newline before it, hence at + 1 below.
        const std::size_t at = pcr.find("\n" + c.from + "\n");
        // An ASSERT cannot be used in a function that returns a value, so the run goes on after a
        // failure here. Without the check below, npos + 1 would wrap to 0 and overwrite the start
        // of the file.
        EXPECT_NE(at, std::string::npos) << c.from;
        if (at != std::string::npos)
            pcr.replace(at + 1, c.from.size(), c.to);
        lkrn_test::write_file(dir.path() / (c.code + ".pcr"), pcr);
    }
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    return final_values(lkrn_test::read_file(dir.path() / (c.code + ".out")));
}

class KstrSingleCrystalMultipliers : public testing::TestWithParam<Multiplier_Case> {};

TEST_P(KstrSingleCrystalMultipliers, TheFitAndItsDeviationsDoNotMove) {
    const Multiplier_Case &c = GetParam();
    const std::vector<Final_Value> plain = sm_run(c, false), changed = sm_run(c, true);
    // Two empty lists would agree and pass with nothing compared; equal sizes also keep the
    // indexing below in range.
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(changed.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(plain[i].name);
        EXPECT_EQ(changed[i].name, plain[i].name);
        // Both tolerances are relative, so a value of exactly zero must be matched exactly.
        EXPECT_NEAR(changed[i].value, plain[i].value, 1e-5 * std::abs(plain[i].value));
        // A halved deviation is off by 0.5 sigma, 500 times what is allowed here.
        EXPECT_NEAR(changed[i].sigma, plain[i].sigma, 1e-3 * plain[i].sigma);
    }
}

const char *const Nacl_Scale = "    11.00     0.00     0.00     0.00     0.00     0.00";
const char *const Nacl_Ext =
    "    41.00       0.00       0.00       0.00       0.00       0.00       0.00";

// A codeword is ten times the parameter's number plus the multiplier, with the sign over both:
// 11.00 is parameter 1 times 1.00, 10.50 the same times 0.50, and -21.00 parameter 2 times -1.00.
// Each case keeps the number, so both runs refine the same parameters.
const Multiplier_Case Multiplier_Cases[] = {
    {"IntegratedScale", "nacl", "NaCl.int", Nacl_Scale,
     "    10.50     0.00     0.00     0.00     0.00     0.00"},
    {"IntegratedExtinction", "nacl", "NaCl.int", Nacl_Ext,
     "    40.50       0.00       0.00       0.00       0.00       0.00       0.00"},
    {"LaueScale", "nacl_laue", "NaCl_laue.int", Nacl_Scale,
     "    10.50     0.00     0.00     0.00     0.00     0.00"},
    {"LaueExtinction", "nacl_laue", "NaCl_laue.int", Nacl_Ext,
     "    40.50       0.00       0.00       0.00       0.00       0.00       0.00"},
    {"TwinScale", "twin_p4", "twin_p4.int",
     "    11.00    21.00     0.00     0.00     0.00     0.00",
     "    10.50    21.00     0.00     0.00     0.00     0.00"},
    {"TwinFractionHalf", "twin_p4", "twin_p4.int",
     "    11.00    21.00     0.00     0.00     0.00     0.00",
     "    11.00    20.50     0.00     0.00     0.00     0.00"},
    {"TwinFractionNegative", "twin_p4", "twin_p4.int",
     "    11.00    21.00     0.00     0.00     0.00     0.00",
     "    11.00   -21.00     0.00     0.00     0.00     0.00"},
};

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Codewords, KstrSingleCrystalMultipliers,
                         testing::ValuesIn(Multiplier_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
