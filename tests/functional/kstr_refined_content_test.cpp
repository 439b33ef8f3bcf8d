// The ATZ values and weight fractions kstr gives when an occupancy is refined, on two-phase
// NAC + CaF2 runs (neutron time of flight, synchrotron X-rays, the two jointly) and on PbSO4
// (neutron and X-ray constant wavelength). A phase whose ATZ the run computes (ATZ 0 in the
// control file) must end with the cell content of its refined atoms, in the Bragg tables and
// in the control file written back; a given ATZ stays. The weight fractions must follow
// from the scales, volumes and those ATZ (scripts/fixtures/refined_content_check.py, with
// periodictable masses and cctbx multiplicities).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Rc_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Rc_Examples = Rc_Data / ".." / ".." / "examples";

struct Rc_Case {
    std::string name, code;
    std::vector<fs::path> files; // copied into the run folder; a folder is copied whole
    std::string atom;            // its occupancy is refined from `start`
    double start;
    bool given; // the control file's ATZ are kept, else set to 0
    friend void PrintTo(const Rc_Case &c, std::ostream *os) { *os << c.name; }
};

const fs::path Nac_Tof[] = {Rc_Data / "engine" / "nac_tof.pcr",
                            Rc_Data / "data_files" / "PG3_22048.xye"};

const Rc_Case Rc_Cases[] = {
    {"TofTwoPhasesComputed", "nac_tof", {Nac_Tof[0], Nac_Tof[1]}, "Na1", 0.2, false},
    {"TofTwoPhasesGiven", "nac_tof", {Nac_Tof[0], Nac_Tof[1]}, "Na1", 0.2, true},
    {"SynchrotronTwoPhasesComputed",
     "11BM_NAC_cut",
     {Rc_Data / "data_files" / "11BM_NAC_cut.pcr", Rc_Data / "data_files" / "11BM_NAC_cut.fxye"},
     "Na1",
     0.2,
     false},
    {"TofXrayJointComputed",
     "nac_joint",
     {Rc_Data / "engine" / "nac_joint.pcr", Nac_Tof[1],
      Rc_Data / "data_files" / "11BM_NAC_cut.fxye"},
     "Na1",
     0.2,
     false},
    {"NeutronCwComputed", "pbso4n", {Rc_Examples / "pbso4n"}, "O3", 0.8, false},
    {"XrayCwComputed", "pbso4x", {Rc_Examples / "pbso4x"}, "O3", 0.8, false},
};

// The control file with the occupancy of `atom` started at `start` and refined as a new
// parameter, and, unless `given`, every ATZ set to 0; false when a line is missing.
bool refine_occupancy_in(const fs::path &pcr, const Rc_Case &c, std::vector<double> &atz) {
    std::vector<std::string> lines = lkrn_test::lines_of(lkrn_test::read_file(pcr));
    int refined = -1;
    bool atom = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        auto w = lkrn_test::words_of(lines[i]);
        if (lines[i].find("!Number of refined parameters") != std::string::npos) {
            refined = std::stoi(w[0]) + 1;
            lines[i] = "  " + std::to_string(refined) + "    !Number of refined parameters";
        } else if (lines[i].rfind("!Nat Dis", 0) == 0) {
            auto v = lkrn_test::words_of(lines[i + 1]);
            atz.push_back(std::stod(v[7]));
            if (!c.given)
                v[7] = "0.0";
            std::string t;
            for (const auto &s : v)
                t += " " + s;
            lines[i + 1] = t;
        } else if (!w.empty() && w[0] == c.atom && w.size() > 6 && refined > 0 && !atom) {
            char occ[32];
            std::snprintf(occ, sizeof occ, "%.5f", c.start);
            w[6] = occ;
            std::string t;
            for (const auto &s : w)
                t += " " + s;
            lines[i] = t;
            auto codes = lkrn_test::words_of(lines[i + 1]);
            codes[4] = std::to_string(10 * refined + 1) + ".00";
            t.clear();
            for (const auto &s : codes)
                t += " " + s;
            lines[i + 1] = "       " + t;
            atom = true;
        }
    }
    std::string text;
    for (const auto &l : lines)
        text += l + "\n";
    lkrn_test::write_file(pcr, text);
    return atom && !atz.empty();
}

class KstrRefinedContent : public testing::TestWithParam<Rc_Case> {};

TEST_P(KstrRefinedContent, AtzAndWeightFractionsFollowTheRefinedAtoms) {
    const Rc_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("cctbx, periodictable", dir.path()))
        GTEST_SKIP() << "python3-cctbx and python3-periodictable are not installed";
    lkrn_kstr_run_files::copy_into(dir.path(), c.files);
    std::vector<double> atz;
    ASSERT_TRUE(refine_occupancy_in(dir.path() / (c.code + ".pcr"), c, atz)) << c.atom;
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> args{c.code + ".pcr", c.code + ".out"};
    for (double v : atz)
        args.push_back(std::to_string(c.given ? v : 0.0));
    const auto py = lkrn_test::run_fixture_script("refined_content_check.py", args, dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrRefinedContent, testing::ValuesIn(Rc_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
