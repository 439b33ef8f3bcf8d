// kstr on a variable-counting-time file (layout 11): counts measured for a time of their own,
// brought to the mean time T. A count C of time t scaled by T/t has the variance C (T/t)^2;
// weighted by the scaled count instead, the points counted longest weighed too little.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace kstr_variable_time {

const fs::path Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

// The "Rp: Rwp: Rexp: Chi2:" line of the run's summary.
std::string agreement(const fs::path &dir) {
    std::istringstream in(read_file(dir / "pbso4n.sum"));
    for (std::string l; std::getline(in, l);)
        if (l.find("Chi2:") != std::string::npos && l.find("Rwp:") != std::string::npos)
            return l;
    return {};
}

// The example in dir, its data file named data (written from text when given) and read with
// the layout ins, run.
void run_in(const fs::path &dir, const std::string &data, int ins, const std::string &text = {}) {
    fs::create_directories(dir);
    for (const auto &e : fs::directory_iterator(Example))
        fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    if (!text.empty())
        write_file(dir / data, text);
    std::string pcr = read_file(dir / "pbso4n.pcr");
    const std::size_t file = pcr.find("\nPBSO4.CWN\n");
    ASSERT_NE(file, std::string::npos);
    pcr.replace(file + 1, 9, data);
    // The Ins field of the pattern line: "   0   0   1   0   0   0   1  12 ...".
    const std::size_t line = pcr.find("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins");
    ASSERT_NE(line, std::string::npos);
    const std::size_t ins_at = pcr.find('\n', line) + 1 + 28;
    ASSERT_EQ(pcr.substr(ins_at, 4), "  12");
    char field[8];
    std::snprintf(field, sizeof field, "%4d", ins);
    pcr.replace(ins_at, 4, field);
    write_file(dir / "pbso4n.pcr", pcr);
    const auto r = run_process(KSTR_PATH, {"pbso4n"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
}

} // namespace kstr_variable_time

// The PbSO4 neutron round-robin data, whose GSAS records give each count with the number of
// counters summed into it (the count is their mean, of variance I / n), rewritten as n counts
// measured for a time n: the same pattern with the same weights, scaled by the mean time, so
// kstr ends at the same agreement factors (Chi2 5.33 for 5.03 before).
TEST(KstrVariableTime, CountsOfTheirOwnTimesWeighAsTheGsasFileOfTheSameData) {
    namespace vt = kstr_variable_time;
    lkrn_test::Scratch_Dir dir;
    std::istringstream gsas(read_file(vt::Example / "PBSO4.CWN"));
    std::string title, bank, rec;
    std::getline(gsas, title);
    std::getline(gsas, bank);
    std::istringstream b(bank);
    std::string word;
    int npts = 0;
    float bcoef1 = 0, bcoef2 = 0;
    b >> word >> word >> npts >> word >> word >> bcoef1 >> bcoef2;
    ASSERT_EQ(npts, 2919);
    std::vector<int> counters;
    std::vector<float> counts;
    while (std::getline(gsas, rec) && static_cast<int>(counts.size()) < npts)
        for (std::size_t at = 0; at + 8 <= rec.size() && static_cast<int>(counts.size()) < npts;
             at += 8) {
            const int n = std::max(1, std::atoi(rec.substr(at, 2).c_str()));
            counters.push_back(n);
            counts.push_back(std::stof(rec.substr(at + 2, 6)));
        }
    ASSERT_EQ(static_cast<int>(counts.size()), npts);
    std::string tv = "PbSO4 neutron, counters as counting times\nl2\nl3\nl4\n";
    char buf[64];
    std::snprintf(buf, sizeof buf, " %10.4f %10.4f %10.4f\n", bcoef1 / 100, bcoef2 / 100,
                  (bcoef1 + static_cast<float>(npts - 1) * bcoef2) / 100);
    tv += buf;
    for (int i = 0; i < npts; ++i) {
        std::snprintf(buf, sizeof buf, "%6.1f%10.0f", static_cast<double>(counters[i]),
                      static_cast<double>(counts[i]) * counters[i]);
        tv += buf;
        if (i % 5 == 4 || i == npts - 1)
            tv += "\n";
    }
    vt::run_in(dir.path() / "gsas", "PBSO4.CWN", 12);
    vt::run_in(dir.path() / "time", "pbso4n_time.dat", 11, tv);
    const std::string g = vt::agreement(dir.path() / "gsas"),
                      t = vt::agreement(dir.path() / "time");
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(t, g);
}
