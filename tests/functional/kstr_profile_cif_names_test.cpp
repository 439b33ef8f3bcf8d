// The profile CIFs of kstr runs (Rpa -1): each powder pattern gets a file of its own, named
// after its data file, also when two patterns' data files share a name without extension
// (the later one then takes its pattern number, and so do its block and its _pd_block_id, which
// were the earlier one's: the files joined into one CIF had two blocks of one name). gemmi reads
// every file, whose block holds its own pattern: radiation (none named for time of flight), x
// column and number of points.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Pn_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Pn_Examples = Pn_Data / ".." / ".." / "examples";

struct Pn_Profile {
    std::string file, block, probe, x; // x: 2theta or d, the point loop's abscissa
    int points;
    int wave_line; // which wavelength line of the rewritten control file, -1 for none
};

struct Pn_Case {
    std::string name, code;
    std::vector<fs::path> files; // copied into the run folder
    std::vector<Pn_Profile> profiles;
    friend void PrintTo(const Pn_Case &c, std::ostream *os) { *os << c.name; }
};

const std::pair<std::string, std::string> Pn_Rpa{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0",
                                                 "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1"};

const Pn_Case Pn_Cases[] = {
    // PBSO4.CWN (neutrons) and PBSO4.XRA (X-rays).
    {"DataFilesOfOneName",
     "pbso4nx",
     {Pn_Examples / "pbso4nx" / "pbso4nx.pcr", Pn_Examples / "pbso4nx" / "PBSO4.CWN",
      Pn_Examples / "pbso4nx" / "PBSO4.XRA"},
     {{"PBSO4_prof.cif", "PBSO4", "neutrons", "2theta", 2918, 0},
      {"PBSO4_2_prof.cif", "PBSO4_2", "x-rays", "2theta", 6000, 1}}},
    // Time of flight and X-rays from files of their own names.
    {"DataFilesOfTheirOwnNames",
     "nac_joint",
     {Pn_Data / "engine" / "nac_joint.pcr", Pn_Data / "data_files" / "PG3_22048.xye",
      Pn_Data / "data_files" / "11BM_NAC_cut.fxye"},
     {{"PG3_22048_prof.cif", "PG3_22048", "-", "d", 5301, -1},
      {"11BM_NAC_cut_prof.cif", "11BM_NAC_cut", "x-rays", "2theta", 5625, 0}}},
    {"OnePattern",
     "lab6tof",
     {Pn_Examples / "lab6tof" / "lab6tof.pcr", Pn_Examples / "lab6tof" / "PG3_17541.xye"},
     {{"PG3_17541_prof.cif", "PG3_17541", "-", "d", 5302, -1}}},
};

// The file's one block: its radiation probe, the abscissa, the rows of its point loop and its
// wavelength.
const char *const Pn_Read = R"(
import sys, gemmi
doc = gemmi.cif.read(sys.argv[1])
assert len(doc) == 1, [b.name for b in doc]
b = doc[0]
x = '2theta' if len(b.find_values('_pd_proc_2theta_corrected')) else 'd'
print(b.name, b.find_value('_pd_block_id'), b.find_value('_diffrn_radiation_probe') or '-', x,
      len(b.find_values('_pd_proc_intensity_total')))
print(b.find_value('_diffrn_radiation_wavelength') or '-')
)";

class KstrProfileCifNames : public testing::TestWithParam<Pn_Case> {};

TEST_P(KstrProfileCifNames, EveryPatternKeepsItsProfile) {
    const Pn_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("gemmi", dir.path()))
        GTEST_SKIP() << "python3-gemmi is not installed";
    for (const fs::path &f : c.files)
        fs::copy_file(f, dir.path() / f.filename());
    std::string lacking;
    ASSERT_TRUE(
        lkrn_kstr_run_files::edit_control_file(dir.path() / (c.code + ".pcr"), {Pn_Rpa}, lacking))
        << lacking;

    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> written;
    for (const auto &e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().ends_with("_prof.cif"))
            written.push_back(e.path().filename().string());
    EXPECT_EQ(written.size(), c.profiles.size());
    // The wavelengths the run ended with (refined for PbSO4's neutrons), as the control file
    // keeps them: six decimals.
    std::vector<double> waves;
    const auto pcr = lkrn_test::lines_of(lkrn_test::read_file(dir.path() / (c.code + ".pcr")));
    for (std::size_t i = 0; i + 1 < pcr.size(); ++i)
        if (pcr[i].starts_with("! Lambda1  Lambda2"))
            waves.push_back(std::stod(pcr[i + 1]));
    for (const Pn_Profile &p : c.profiles) {
        SCOPED_TRACE(p.file);
        ASSERT_TRUE(fs::exists(dir.path() / p.file));
        const auto py = lkrn_test::run_process(lkrn_test::Reference_Python, {"-c", Pn_Read, p.file},
                                               dir.path());
        ASSERT_EQ(py.status, 0) << py.out;
        const std::size_t end = py.out.find('\n') + 1;
        EXPECT_EQ(py.out.substr(0, end), p.block + " " + p.block + " " + p.probe + " " + p.x + " " +
                                             std::to_string(p.points) + "\n");
        const std::string wave = py.out.substr(end, py.out.size() - end - 1);
        if (p.wave_line < 0) {
            EXPECT_EQ(wave, "-");
        } else {
            ASSERT_LT(static_cast<std::size_t>(p.wave_line), waves.size());
            EXPECT_NEAR(std::stod(wave), waves[static_cast<std::size_t>(p.wave_line)], 5e-7);
        }
    }
    // The run's profiles joined into one CIF: a block each.
    std::vector<std::string> args = {
        "-c", "import sys, gemmi\n"
              "doc = gemmi.cif.read_string(''.join(open(f).read() for f in sys.argv[1:]))\n"
              "assert len(doc) == len(sys.argv) - 1, [b.name for b in doc]\n"};
    for (const Pn_Profile &p : c.profiles)
        args.push_back(p.file);
    const auto joined = lkrn_test::run_process(lkrn_test::Reference_Python, args, dir.path());
    EXPECT_EQ(joined.status, 0) << joined.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrProfileCifNames, testing::ValuesIn(Pn_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
