// kstr run as a process on a synchrotron job whose used range is a part of its file: the
// APS 11-BM scan of Na2Ca3Al2F14 with CaF2, 2 to 30 degrees, excluded regions keeping 2.5 to
// 25, a Chebyshev background of six terms over the file's whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Synchrotron_Data = fs::path(LATKERN_TEST_DATA) / "data_files";

std::string synchrotron_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The job on the file itself, or on the file cut to the range the excluded regions leave
// (its points only, its BANK line giving their count and first angle, no excluded region).
void write_job(const fs::path &dir, bool cut) {
    const std::string pcr = synchrotron_text_of(Synchrotron_Data / "11BM_NAC_cut.pcr");
    if (!cut) {
        fs::copy_file(Synchrotron_Data / "11BM_NAC_cut.fxye", dir / "nac.fxye");
        std::ofstream(dir / "nac.pcr") << pcr;
        return;
    }
    std::ifstream in(Synchrotron_Data / "11BM_NAC_cut.fxye");
    std::vector<std::string> head, points;
    bool bank = false;
    for (std::string l; std::getline(in, l);) {
        if (!bank) {
            bank = l.rfind("BANK", 0) == 0;
            if (!bank)
                head.push_back(l);
            continue;
        }
        const double x = std::stod(l);
        if (x >= 250.0 && x <= 2500.0)
            points.push_back(l);
    }
    ASSERT_FALSE(points.empty());
    std::ofstream out(dir / "nac.fxye");
    for (const auto &l : head)
        out << l << '\n';
    char line[96];
    std::snprintf(line, sizeof line, "BANK  1 %8zu %8zu CONS %10.2f %10.2f 0 0 FXYE", points.size(),
                  points.size(), std::stod(points.front()), 0.4);
    out << line << '\n';
    for (const auto &l : points)
        out << l << '\n';
    std::string job = pcr;
    const std::string regions = "! Excluded regions (LowT  HighT) for Pattern#  1\n"
                                "        0.00        2.50\n"
                                "       25.00      180.00\n";
    const auto at = job.find(regions);
    ASSERT_NE(at, std::string::npos);
    job.erase(at, regions.size());
    const std::string nex = "   0   7  -5   2   0";
    ASSERT_NE(job.find(nex), std::string::npos);
    job.replace(job.find(nex), nex.size(), "   0   7  -5   0   0");
    std::ofstream(dir / "nac.pcr") << job;
}

// Profile matching of both phases in place of their structures: no scale, no atom refined.
void profile_matching(const fs::path &pcr) {
    std::string job = synchrotron_text_of(pcr);
    auto swap = [&](const std::string &from, const std::string &to) {
        const auto at = job.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        job.replace(at, from.size(), to);
    };
    swap("   6   0   0   0   0   0   0       1944.6000",
         "   6   0   0   2   0   0   0       1944.6000");
    swap("   2   0   0   0   0   0   0        312.3000",
         "   2   0   0   2   0   0   0        312.3000");
    swap("    81.00000     0.000", "     0.00000     0.000");
    swap("   121.00000     0.000", "     0.00000     0.000");
    for (int code = 171; code <= 221; code += 10)
        swap(std::to_string(code) + ".00", "  0.00");
    swap("      24    !Number", "      16    !Number");
    std::ofstream(pcr) << job;
}

} // namespace

// The background over part of the file refines as on the file cut to that part: same Rwp,
// converged, no set of background terms named dependent; profile matching on it fits at
// least as well. Its peaks narrow as they refine, which lowers the count of points with
// reflections: no cycle is taken for a rise of Chi2 that only that count made.
TEST(Synchrotron_Range_Run, ABackgroundOverPartOfTheFileFitsAsOnTheCutFile) {
    float rwp[2] = {};
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut file" : "excluded regions");
        lkrn_test::Scratch_Dir dir;
        write_job(dir.path(), cut);
        std::string pcr = synchrotron_text_of(dir.path() / "nac.pcr");
        pcr.replace(pcr.find("11BM_NAC_cut.fxye"), 17, "nac.fxye");
        std::ofstream(dir.path() / "nac.pcr") << pcr;
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"nac"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("Convergence reached at this CYCLE"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Linearly dependent"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(" => Chi2 rose"), std::string::npos) << r.out;
        rwp[cut ? 1 : 0] = lkrn_test::final_rwp(dir.path() / "nac.out");
    }
    EXPECT_GT(rwp[0], 0.0f);
    EXPECT_NEAR(rwp[0], rwp[1], 0.01f);

    // Profile matching of the same job fits at least as well as the structures do.
    lkrn_test::Scratch_Dir dir;
    write_job(dir.path(), false);
    std::string pcr = synchrotron_text_of(dir.path() / "nac.pcr");
    pcr.replace(pcr.find("11BM_NAC_cut.fxye"), 17, "nac.fxye");
    std::ofstream(dir.path() / "nac.pcr") << pcr;
    profile_matching(dir.path() / "nac.pcr");
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"nac"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Singular"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Linearly dependent"), std::string::npos) << r.out;
    const float matched = lkrn_test::final_rwp(dir.path() / "nac.out");
    EXPECT_GT(matched, 0.0f);
    EXPECT_LE(matched, rwp[0]);
}

namespace {

// The significant figures of a number as written: its digits from the first that is not 0.
int written_figures(const std::string &word) {
    int n = 0;
    for (char c : word)
        if (std::isdigit(static_cast<unsigned char>(c)) && (n > 0 || c != '0'))
            ++n;
    return n;
}

// The numbers of the written control file's data records with five or more decimals that
// show only one or two significant figures, each with its record; but for those the start
// gave as they stand, which read back as the values held.
std::vector<std::string> cut_values(const fs::path &pcr, const std::string &start) {
    std::vector<std::string> cut;
    std::istringstream given(start);
    std::vector<std::string> as_given;
    for (std::string w; given >> w;)
        as_given.push_back(w);
    std::ifstream in(pcr);
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '!')
            continue;
        std::istringstream words(l);
        for (std::string w; words >> w;) {
            const auto point = w.find('.');
            if (point == std::string::npos || w.size() - point - 1 < 5 ||
                w.find_first_of("Ee") != std::string::npos ||
                w.find_first_not_of("+-.0123456789") != std::string::npos)
                continue;
            const int f = written_figures(w);
            if ((f == 1 || f == 2) &&
                std::find(as_given.begin(), as_given.end(), w) == as_given.end())
                cut.push_back(w + " in \"" + l + "\"");
        }
    }
    return cut;
}

// The record under the first heading that starts with head.
std::string record_under(const fs::path &pcr, const std::string &head) {
    std::ifstream in(pcr);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(head, 0) == 0 && std::getline(in, l))
            return l;
    return {};
}

} // namespace

// A synchrotron fit ends with widths of a few 1e-5 (W of NAC 2.7e-5, of CaF2 3.2e-5) and a
// zero shift of a few 1e-6 degrees; written back with the layout's six (five) decimals they
// kept one or two figures, and the whole 11-BM scan then reran from a Chi2 0.7 % above the
// one the run ended on. Every value of five or more decimals is written back with three
// figures at least, unless it reads back as written (a value the start gave as it stands);
// values that show three already keep the layout's columns: the neutron
// and time-of-flight examples, whose widths are of order 0.1 and 100, write their lines as
// before.
TEST(Synchrotron_Range_Run, SmallRefinedValuesAreWrittenBackWithThreeFigures) {
    const fs::path examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";
    struct Case {
        const char *name, *code;
        fs::path from;
        const char *head; // of a record whose columns stay the layout's
        std::size_t columns;
    } cases[] = {
        {"11-BM NAC with CaF2", "nac", {}, nullptr, 0},
        {"PbSO4 neutrons", "pbso4n", examples / "pbso4n", "!       U         V          W", 82},
        {"LaB6 time of flight", "lab6tof", examples / "lab6tof", "!      Pref1      Pref2", 72},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        if (c.from.empty()) {
            write_job(dir.path(), false);
            std::string pcr = synchrotron_text_of(dir.path() / "nac.pcr");
            pcr.replace(pcr.find("11BM_NAC_cut.fxye"), 17, "nac.fxye");
            std::ofstream(dir.path() / "nac.pcr") << pcr;
        } else {
            fs::copy(c.from, dir.path(), fs::copy_options::recursive);
        }
        const fs::path pcr = dir.path() / (std::string(c.code) + ".pcr");
        const std::string start = synchrotron_text_of(pcr);
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        for (const std::string &v : cut_values(pcr, start))
            ADD_FAILURE() << v;
        if (c.head != nullptr) {
            EXPECT_EQ(record_under(pcr, c.head).size(), c.columns) << record_under(pcr, c.head);
        }
    }
}

// The job starts from scales of 1 where the fit wants 4e-5: its first Chi2, some 1e12, was
// shown on the console as sixteen asterisks. It is shown in full, a blank before it, and the
// later ones keep their sixteen columns.
TEST(Synchrotron_Range_Run, AFarStartsChi2IsShownInFullOnTheConsole) {
    lkrn_test::Scratch_Dir dir;
    write_job(dir.path(), false);
    std::string pcr = synchrotron_text_of(dir.path() / "nac.pcr");
    pcr.replace(pcr.find("11BM_NAC_cut.fxye"), 17, "nac.fxye");
    std::ofstream(dir.path() / "nac.pcr") << pcr;
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"nac"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<float> listed = lkrn_test::listed_chi2(dir.path() / "nac.out");
    ASSERT_GE(listed.size(), 2u);
    ASSERT_GT(listed[0], 1.0e10f);
    const std::string head = "    => Global user-weigthed Chi2 (Bragg contrib.):";
    std::vector<std::string> shown;
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);)
        if (l.rfind(head, 0) == 0)
            shown.push_back(l.substr(head.size()));
    ASSERT_EQ(shown.size(), listed.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].find('*'), std::string::npos) << shown[i];
        ASSERT_FALSE(shown[i].empty());
        EXPECT_EQ(shown[i][0], ' ') << shown[i];
        // The listing's Chi2 carries three figures.
        EXPECT_NEAR(std::stod(shown[i]), listed[i], 5.0e-3 * listed[i]) << shown[i];
        if (listed[i] < 1.0e10f) {
            EXPECT_EQ(shown[i].size(), 16u) << shown[i];
        }
    }
}
