// The CIF and magnetic CIF kstr writes (Rpa -1) carry every figure of what the model holds
// fixed: read by gemmi and cctbx, cells, positions, Uiso and moments held to six or seven
// figures come back as the control file typed them, to a float step or two, and the
// form-factor coefficients as the tables give them. Values without a
// deviation were written with five decimals: PbSO4's cell of the older GSAS refinement lost
// its sixth decimal, a Uiso of 0.0035 two of its figures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"
#include "tests/support/cif_values.h"

namespace fs = std::filesystem;

namespace {

const fs::path Kf_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Kf_Examples = Kf_Data / ".." / ".." / "examples";

struct Kf_Check {
    std::string file;
    bool cctbx; // cctbx builds the file's structure too (a SHELX file: cctbx alone)
    std::map<std::string, double> want; // "item label" (label "-" for the cell) -> value
};

struct Kf_Case {
    std::string name, code;
    std::vector<fs::path> files;
    std::vector<std::pair<std::string, std::string>> edits;
    std::vector<Kf_Check> checks;
    friend void PrintTo(const Kf_Case &c, std::ostream *os) { *os << c.name; }
};

const std::pair<std::string, std::string> Kf_Rpa{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0",
                                                 "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1"};

// One Mn of La0.7Ca0.3MnO3's pattern, nothing refined: a general position, a B of 0.2747712,
// a moment and a cell held to seven figures.
const std::vector<std::pair<std::string, std::string>> Kf_Mn_Edits = {
    Kf_Rpa,
    {" 0.00000  0.00000  0.50000  0.27477   0.50000",
     " 0.0123457  0.1345678  0.5123457  0.2747712   0.50000"},
    {"           3.00000  0.00000  0.00000", "           3.1234567  0.0123457  -0.1234567"},
    {"   5.480000   5.470000   7.730000", "   5.4801234   5.4701234   7.7301234"}};

const std::map<std::string, double> Kf_Mn_Cell{
    {"a -", 5.4801234}, {"b -", 5.4701234}, {"c -", 7.7301234}, {"beta -", 90.0}};

std::map<std::string, double> mn_site(const std::string &label, bool moment) {
    std::map<std::string, double> m{
        {"x " + label, 0.0123457}, {"y " + label, 0.1345678}, {"z " + label, 0.5123457}};
    if (moment) {
        m["mx " + label] = 3.1234567;
        m["my " + label] = 0.0123457;
        m["mz " + label] = -0.1234567;
    }
    return m;
}

std::map<std::string, double> joined(std::map<std::string, double> a,
                                     const std::map<std::string, double> &b) {
    a.insert(b.begin(), b.end());
    return a;
}

const double Kf_Mn_Uiso = 0.2747712 / 78.95683520871486;

std::vector<std::pair<std::string, std::string>>
kf_with(std::vector<std::pair<std::string, std::string>> e,
        const std::vector<std::pair<std::string, std::string>> &more) {
    e.insert(e.end(), more.begin(), more.end());
    return e;
}

const Kf_Case Kf_Cases[] = {
    // The group as a block of Pn'ma' operators: the structure CIF and the magnetic CIF.
    {"MagneticBlock",
     "mcif_sites",
     {Kf_Data / "magnetic" / "mcif_sites.pcr", Kf_Data / "magnetic" / "La7Ca3MnO3_50k.gsas"},
     kf_with(Kf_Mn_Edits, {{"   1   0   0  10   0   0   0", "   1   0   0  10   2   0   0"},
                           {"P n m a              <--Space group symbol\n",
                            "P n' m a'  number: 62.448   <--Magnetic Space group symbol\n"
                            "!Nsym Cen N_Clat N_Ant\n  4   2   0   0\n"
                            "SYMM x,y,z,+1\nSYMM -x+1/2,-y,z+1/2,-1\n"
                            "SYMM -x,y+1/2,-z,+1\nSYMM x+1/2,-y+1/2,-z+1/2,-1\n"}}),
     {{"mcif_sites1.mcif", false,
       joined(joined(Kf_Mn_Cell, mn_site("Mn", true)), {{"uiso Mn", Kf_Mn_Uiso}})},
      {"mcif_sites.cif", true,
       joined(joined(Kf_Mn_Cell, mn_site("Mn", false)), {{"uiso Mn", Kf_Mn_Uiso}})}}},
    // The group by its symbol: the magnetic CIF in P1, whose first row is the site itself.
    {"MagneticInP1",
     "mcif_sites",
     {Kf_Data / "magnetic" / "mcif_sites.pcr", Kf_Data / "magnetic" / "La7Ca3MnO3_50k.gsas"},
     Kf_Mn_Edits,
     {{"mcif_sites1.mcif", false, joined(Kf_Mn_Cell, mn_site("Mn_1", false))},
      {"mcif_sites.cif", true, joined(Kf_Mn_Cell, {{"uiso Mn", Kf_Mn_Uiso}})}}},
    // k = (1/2, 0, 0) doubles a: each x of the magnetic cell is half the site's.
    {"MagneticInP1DoubledCell",
     "mcif_sites",
     {Kf_Data / "magnetic" / "mcif_sites.pcr", Kf_Data / "magnetic" / "La7Ca3MnO3_50k.gsas"},
     kf_with(Kf_Mn_Edits,
             {{"882.2000   0   0", "882.2000   1   0"},
              {"!  2Th1/TOF1", "! Propagation vectors:\n0.5 0 0   Propagation Vector  1\n"
                               "0 0 0\n!  2Th1/TOF1"}}),
     {{"mcif_sites1.mcif",
       false,
       {{"a -", 2.0 * 5.4801234},
        {"b -", 5.4701234},
        {"x Mn_1", 0.0123457 / 2.0},
        {"y Mn_1", 0.1345678},
        {"z Mn_1", 0.5123457}}}}},
    // PbSO4's X-ray refinement with O3 scattering as hydrogen: the atom-type loop gives the
    // coefficients of International Tables Vol. C Table 6.1.1.4 (cctbx's it1992 has the same),
    // which have six figures.
    {"XrayCoefficientsOfHydrogen",
     "pbso4x",
     {Kf_Examples / "pbso4x" / "pbso4x.pcr", Kf_Examples / "pbso4x" / "PBSO4.XRA"},
     {Kf_Rpa, {"O3     O        0.08500", "O3     H        0.08500"}},
     {{"pbso4x.cif",
       false,
       {{"a1 H", 0.493002},
        {"b1 H", 10.5109},
        {"a2 H", 0.322912},
        {"b2 H", 26.1257},
        {"a3 H", 0.140191},
        {"b3 H", 3.14236},
        {"a4 H", 0.040810},
        {"b4 H", 57.7997},
        {"c H", 0.003038}}}}},
    // PbSO4's neutron refinement with the cell held at the older GSAS refinement's values
    // (/work/shared/realdata/README.md), its three codes taken off the end of the list; the
    // SHELX file (Fou 2) too, whose four decimals gave 8.4728.
    {"PbSO4NeutronHeldCell",
     "pbso4n",
     {Kf_Examples / "pbso4n" / "pbso4n.pcr", Kf_Examples / "pbso4n" / "PBSO4.CWN"},
     {Kf_Rpa,
      {"      31    !Number of refined parameters", "      28    !Number of refined parameters"},
      {"   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1",
       "   0   0   1   0   0   0   1  12   0   2   0  !-> Patt#: 1"},
      {"   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n"
       "  291.00000  301.00000  311.00000",
       "   8.472792   5.393243   6.953462  90.000000  90.000000  90.000000\n"
       "    0.00000    0.00000    0.00000"}},
     {{"pbso4n.cif", true, {{"a -", 8.472792}, {"b -", 5.393243}, {"c -", 6.953462}}},
      {"pbso4n.ins", true, {{"a -", 8.472792}, {"b -", 5.393243}, {"c -", 6.953462}}}}},
};

// |got - want| within two steps of the float nearest want: what a single-precision model
// holds, and no more.
bool same_float(double got, double want) {
    return test_support::within_float_steps(got, want, 2);
}

class KstrCifFigures : public testing::TestWithParam<Kf_Case> {};

TEST_P(KstrCifFigures, GemmiAndCctbxReadTheValuesHeld) {
    const Kf_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("gemmi, iotbx.cif", dir.path()))
        GTEST_SKIP() << "python3-gemmi or python3-cctbx is not installed";
    lkrn_kstr_run_files::copy_into(dir.path(), c.files);
    std::string lacking;
    ASSERT_TRUE(
        lkrn_kstr_run_files::edit_control_file(dir.path() / (c.code + ".pcr"), c.edits, lacking))
        << lacking;
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    for (const Kf_Check &k : c.checks) {
        SCOPED_TRACE(k.file);
        std::vector<std::string> args{k.file};
        if (k.cctbx)
            args.push_back("cctbx");
        const auto py =
            lkrn_test::run_fixture_script("cif_values_gemmi_cctbx.py", args, dir.path());
        ASSERT_EQ(py.status, 0) << py.out;
        std::map<std::string, double> got = test_support::cif_values_of(py.out);
        const bool shelx = k.file.ends_with(".ins");
        for (const std::string reader : {"gemmi", "cctbx"}) {
            if ((reader == "cctbx" && !k.cctbx) || (reader == "gemmi" && shelx))
                continue;
            for (const auto &[key, want] : k.want) {
                const std::string name = reader + " " + key;
                ASSERT_TRUE(got.count(name)) << name << "\n" << py.out;
                EXPECT_TRUE(same_float(got[name], want))
                    << std::setprecision(10) << name << ": read " << got[name] << ", held " << want
                    << "\n"
                    << lkrn_test::read_file(dir.path() / k.file);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrCifFigures, testing::ValuesIn(Kf_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
