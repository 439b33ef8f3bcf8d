// kstr run as a process on shipped examples edited the way a user refines them: a pair of
// parameters that correlate so closely that the data hardly tell them apart is named at
// the end of the run, in the listing and the summary, beside its correlation; a pair the
// model makes exact is held, and named as held only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Nearly_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

using Edits = std::vector<std::pair<std::string, std::string>>;

std::string nearly_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void edit(const fs::path &pcr, const Edits &edits) {
    std::string text = nearly_text_of(pcr);
    for (const auto &[from, to] : edits) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
}

// The lines of text that start with head.
std::vector<std::string> lines_starting(const std::string &text, const std::string &head) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(head, 0) == 0)
            found.push_back(l);
    return found;
}

const std::string Nearly = " ==> Nearly dependent, correlation";
const std::string Held_Last = " ==> Held in the last cycle as linearly dependent (its sigma is "
                              "not determined): ";

// Y and the isotropic Lorentzian size (Size-Model -10) both widen the Lorentzian as
// 1/cos(theta); the size term also carries the wavelength of its component.
const Edits Y_Beside_Size_Xray{
    {"   0.001109  -0.001109   0.002773   0.000000   0.000000   0.000055   0.000000    0",
     "   0.001109  -0.001109   0.002773   0.000000   0.000000   0.000055   0.010000  -10"},
    {"    251.000    261.000    271.000      0.000      0.000", // Y is 271 already
     "    251.000    261.000    271.000      0.000    321.000"},
    {"      31    !Number", "      32    !Number"}};
const Edits Y_Beside_Size_Neutron{
    {"   0.196316  -0.421658   0.361319   0.000000   0.000000   0.000000   0.000000    0",
     "   0.196316  -0.421658   0.361319   0.000000   0.000000   0.000000   0.010000  -10"},
    {"    251.000    261.000    271.000      0.000    281.000      0.000      0.000",
     "    251.000    261.000    271.000      0.000    281.000      0.000    321.000"},
    {"      31    !Number", "      32    !Number"}};

} // namespace

// On the K-alpha doublet the size term of the second component is wider by lambda2/lambda1,
// the only thing that tells it from Y: the pair refined to Y 2.03(27) beside a size term of
// -35.5(4.7), a combination of 0.035 split in two values that mean nothing, at a correlation
// of -0.9999936 that no line named (the correlation list shows positive values only). With
// the second wavelength set to the first the same pair is exact, and held. On a single
// wavelength (neutron), and for Gam-1 beside LStr on time of flight (both widen as d), the
// pair is exact and held, and not named twice. Two temperature factors a stiff restraint
// ties are one to the restraint, not to the data, and are not named. The examples as
// shipped, and a Chebyshev background over its whole range, name nothing; six terms over the first
// third of their range (neutron, X-ray and time of flight alike) leave the first two as closely
// tied as Y and the size term, and are named.
TEST(Nearly_Dependent_Run, APairTheDataHardlyTellApartIsNamedAndAnExactOneHeld) {
    struct Case {
        const char *name;
        const char *code;
        Edits edits;
        const char *nearly; // the pair named, nullptr for none
        const char *held;   // the member held in the last cycle, nullptr for none
    };
    const std::string doublet = " 1.540500 1.544300  0.50000";
    Edits single_wavelength = Y_Beside_Size_Xray;
    single_wavelength.push_back({doublet, " 1.540500 1.540500  0.50000"});
    const Case cases[] = {
        {"X-ray doublet, Y and the size term", "pbso4x", Y_Beside_Size_Xray,
         "Y-cos_ph1_pat1 L-Size_ph1_pat1", nullptr},
        {"X-ray, both components at one wavelength, Y and the size term", "pbso4x",
         single_wavelength, nullptr, "L-Size_ph1_pat1"},
        {"neutron, Y and the size term", "pbso4n", Y_Beside_Size_Neutron, nullptr,
         "L-Size_ph1_pat1"},
        {"time of flight, Gam-1 and LStr",
         "lab6tof",
         {{"    0.0000   10.7486    0.0000     0.000     0.000\n"
           "      0.00     91.00      0.00      0.00      0.00",
           "    0.0000   10.7486    0.0000     1.000     0.000\n"
           "      0.00     91.00      0.00    111.00      0.00"},
          {"      10    !Number", "      11    !Number"}},
         nullptr,
         "LStr_ph1_pat1"},
        {"X-ray, Biso of Pb and S tied by a restraint at a sigma of 1E-7",
         "pbso4x",
         {{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   1"},
          {"!  2Th1/TOF1",
           "!  Set of  1 linear restraints:\nBiso       2  0.0  1E-7\n  1.0  10  -1.0  13\n"
           "!  2Th1/TOF1"}},
         nullptr,
         nullptr},
        {"X-ray as shipped", "pbso4x", {}, nullptr, nullptr},
        {"neutron as shipped", "pbso4n", {}, nullptr, nullptr},
        {"time of flight as shipped", "lab6tof", {}, nullptr, nullptr},
        {"neutron, background over the first third",
         "pbso4n",
         {{"      155.88      180.00", "       60.00      180.00"}},
         "Bck_0_pat1 Bck_1_pat1",
         nullptr},
        {"X-ray, background over the first third",
         "pbso4x",
         {{"      159.99      180.00", "       60.00      180.00"}},
         "Bck_0_pat1 Bck_1_pat1",
         nullptr},
        {"time of flight, background over the first third",
         "lab6tof",
         {{"   100000.00   200000.00", "    40000.00   200000.00"}},
         "Bck_0_pat1 Bck_1_pat1",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const std::string code = c.code;
        for (const fs::path &f : fs::directory_iterator(Nearly_Examples / code))
            fs::copy_file(f, dir.path() / f.filename());
        edit(dir.path() / (code + ".pcr"), c.edits);
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string out = nearly_text_of(dir.path() / (code + ".out"));
        const std::string sum = nearly_text_of(dir.path() / (code + ".sum"));
        const std::vector<std::string> named = lines_starting(out, Nearly);
        EXPECT_EQ(lines_starting(sum, Nearly), named);
        if (c.held) {
            EXPECT_EQ(lines_starting(out, Held_Last), std::vector{Held_Last + c.held});
        } else {
            EXPECT_TRUE(lines_starting(out, Held_Last).empty()) << out;
        }
        if (!c.nearly) {
            EXPECT_TRUE(named.empty()) << named.front();
            continue;
        }
        ASSERT_EQ(named.size(), 1u) << out;
        const std::string &line = named.front();
        const std::string tail = std::string("): ") + c.nearly;
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), tail.size())), tail) << line;
        const double r_named = std::strtod(line.c_str() + Nearly.size(), nullptr);
        EXPECT_GE(std::fabs(r_named), 1.0 - 1e-5) << line;
        EXPECT_LT(std::fabs(r_named), 1.0) << line;
    }
}
