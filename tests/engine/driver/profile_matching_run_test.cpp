// The usual switch of a phase to profile matching: Jbt 2 in the PbSO4
// neutron and X-ray examples, the atom lines kept with their codes. The atoms
// give the intensities' start, from which they are extracted cycle by cycle;
// the codes the atoms and the fixed scale leave unused are closed up, so that
// the written-back file holds the atoms fixed and no hole.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Matching_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::string example_text(const std::string &code) {
    std::ifstream in(Matching_Examples / code / (code + ".pcr"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void matching_replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

const std::string Phase_Line = "   5   0   0   0   0   0   0       1213.0400   0   0";
const std::string Matching_Line = "   5   0   0   2   0   0   0       1213.0400   0   0";

struct Run_End {
    float rwp = -1.0f;
    bool normal = false, singular = false;
};

Run_End run_matching(const std::string &code) {
    Run_End e;
    EXPECT_EQ(lkrn_test::run_refinement(code), 0);
    for (const auto &m : lkrn_test::Captured_Messages) {
        e.normal = e.normal || m.find("Normal end") != std::string::npos;
        e.singular = e.singular || m.find("Singular") != std::string::npos;
    }
    EXPECT_EQ(lkrn_test::count_lines(code + ".out", "Hole in the matrix"), 0);
    e.rwp = lkrn_test::final_rwp(code + ".out");
    lkrn_work_arrays::Deallocate_Work_Arrays();
    return e;
}

// The Rwp of each cycle's all-points block, in cycle order.
std::vector<float> cycle_rwp(const std::string &out) {
    std::vector<float> v;
    const std::string head = " => R-Factors:";
    for (const std::string &line : lkrn_test::lines_of(fs::path(out)))
        if (line.compare(0, head.size(), head) == 0) {
            std::istringstream s(line.substr(head.size()));
            float rp = 0.0f, rwp = 0.0f;
            if (s >> rp >> rwp)
                v.push_back(rwp);
        }
    return v;
}

} // namespace

// From the shipped starts, 100 cycles at most: the extraction fits at least
// as well as the Rietveld fit of the same data (4.36 / 8.61 %) and as
// pyobjcryst's Le Bail extraction of it (3.71 / 7.62 %), with no singular
// matrix; the extracted intensities no longer changing ends the run, not
// the Chi2 alone (7.2 % neutron when it stopped at the atoms' first
// cycles). Then from the converged Rietveld file the first cycle already has
// the Rietveld fit (not the 38-43 % of a start from the observed profile).
TEST(Profile_Matching_Run, AtomLinesKeptStartTheExtractionFromTheStructure) {
    const struct {
        const char *code, *data;
        float le_bail;
    } examples[] = {{"pbso4n", "PBSO4.CWN", 3.71f}, {"pbso4x", "PBSO4.XRA", 7.62f}};
    for (const auto &e : examples) {
        SCOPED_TRACE(e.code);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Matching_Examples / e.code / e.data, e.data);
        std::string atoms = example_text(e.code);
        const std::string rietveld = atoms;
        matching_replace_once(atoms, Phase_Line, Matching_Line);
        const auto ncy =
            atoms.find("\n 30  0.10") != std::string::npos ? "\n 30  0.10" : "\n 20  0.10";
        matching_replace_once(atoms, ncy, "\n100  0.10");
        std::ofstream("atoms.pcr") << atoms;
        const Run_End m = run_matching("atoms");
        EXPECT_TRUE(m.normal);
        EXPECT_FALSE(m.singular);
        EXPECT_GT(m.rwp, 0.0f);
        EXPECT_LE(m.rwp, e.le_bail);
        // Written back: 14 parameters, the atoms fixed.
        EXPECT_EQ(lkrn_test::count_lines("atoms.pcr", "      14    !Number of refined parameters"),
                  1);
        const auto lines = lkrn_test::lines_of(fs::path("atoms.pcr"));
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].compare(0, 7, "Pb     ") == 0) {
                EXPECT_EQ(lines[i + 1].find_first_not_of(" 0."), std::string::npos) << lines[i + 1];
            }

        std::ofstream("rietveld.pcr") << rietveld;
        const Run_End r = run_matching("rietveld");
        ASSERT_TRUE(r.normal);
        EXPECT_LE(m.rwp, r.rwp);
        // The converged file as profile matching, one cycle.
        std::string converged;
        {
            std::ifstream in("rietveld.pcr");
            std::stringstream t;
            t << in.rdbuf();
            converged = t.str();
        }
        matching_replace_once(converged, Phase_Line, Matching_Line);
        matching_replace_once(converged, ncy, "\n  1  0.10");
        std::ofstream("start.pcr") << converged;
        run_matching("start");
        const std::vector<float> first = cycle_rwp("start.out");
        ASSERT_FALSE(first.empty());
        EXPECT_LE(first.front(), 1.02f * r.rwp);
    }
}

// The list a profile matching with a propagation vector writes (h k l ivk Mult ...), read
// again by the next run (Irf 2, as the run writes the file back): every reflection comes
// back, but for those at the top of the range that the refined cell takes beyond it. The
// satellites are generated wherever they lie, and those below the first point (the origin's
// at 2d = 13.9 A and 10.9 A) were lost when the list was read.
TEST(Profile_Matching_Run, ListOfSatellitesReadBackWhole) {
    const struct {
        const char *code, *data, *vector;
    } cases[] = {{"pbso4n", "PBSO4.CWN", "   0.5000000   0.0000000   0.0000000"},
                 {"pbso4x", "PBSO4.XRA", "   0.0000000   0.0000000   0.5000000"},
                 {"pbso4n", "PBSO4.CWN", "   0.0000000   0.3100000   0.0000000"}};
    using Entry = std::array<int, 5>;
    // The entries of the list below 2theta = below degrees, and the smallest 2theta.
    auto list_of = [](const std::string &file, float below, float &lowest) {
        std::set<Entry> v;
        lowest = 1e9f;
        const auto lines = lkrn_test::lines_of(fs::path(file));
        for (std::size_t i = 4; i < lines.size(); ++i) {
            std::istringstream in(lines[i]);
            Entry e{};
            float i2 = 0, s2 = 0, x = 0;
            if (in >> e[0] >> e[1] >> e[2] >> e[3] >> e[4] >> i2 >> s2 >> x && x < below) {
                v.insert(e);
                lowest = std::min(lowest, x);
            }
        }
        return v;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + c.vector);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Matching_Examples / c.code / c.data, c.data);
        std::string pcr = example_text(c.code);
        matching_replace_once(pcr, Phase_Line,
                              "   5   0   0   2   0   0   0       1213.0400   1   0");
        const auto ncy =
            pcr.find("\n 30  0.10") != std::string::npos ? "\n 30  0.10" : "\n 20  0.10";
        matching_replace_once(pcr, ncy, "\n  1  0.10");
        const std::string asym = "!  Pref1    Pref2      Asy1";
        const std::size_t at = pcr.find(asym);
        ASSERT_NE(at, std::string::npos);
        const std::size_t after = pcr.find('\n', pcr.find('\n', pcr.find('\n', at) + 1) + 1) + 1;
        pcr.insert(after, "! Propagation vectors:\n" + std::string(c.vector) +
                              "          Propagation Vector  1\n"
                              "    0.000000    0.000000    0.000000\n");
        const std::string list = std::string(c.code) + "1.hkl";
        std::ofstream(std::string(c.code) + ".pcr") << pcr;
        ASSERT_EQ(lkrn_test::run_refinement(c.code), 0);
        lkrn_work_arrays::Deallocate_Work_Arrays();
        float lowest = 0;
        const std::set<Entry> written = list_of(list, 100.0f, lowest);
        ASSERT_GT(written.size(), 100u);
        EXPECT_LT(lowest, 10.0f);
        // Written back to read the list (Irf 2).
        const auto back = lkrn_test::lines_of(fs::path(std::string(c.code) + ".pcr"));
        bool irf2 = false;
        for (std::size_t i = 0; i + 1 < back.size(); ++i)
            irf2 = irf2 || (back[i].rfind("!Irf", 0) == 0 && back[i + 1].rfind("   2 ", 0) == 0);
        ASSERT_TRUE(irf2);

        ASSERT_EQ(lkrn_test::run_refinement(c.code), 0);
        lkrn_work_arrays::Deallocate_Work_Arrays();
        const std::set<Entry> read = list_of(list, 180.0f, lowest);
        for (const Entry &e : written)
            EXPECT_TRUE(read.count(e)) << e[0] << " " << e[1] << " " << e[2] << " " << e[3];
    }
}
