// The charge-flipping input of a refinement (Fou 7): the keyword file and the reflection
// file it names, read as the keyword file tells Superflip to read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace superflip_run {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::string with_fou(const std::string &code, int fou) {
    std::istringstream pcr(lkrn_test::read_file(Examples / code / (code + ".pcr")));
    std::string text, before;
    for (std::string line; std::getline(pcr, line);) {
        if (before.rfind("!Ipr Ppl Ioc", 0) == 0) {
            std::istringstream in(line);
            std::vector<int> v;
            for (int x; v.size() < 11 && in >> x;)
                v.push_back(x);
            v.at(9) = fou;
            char buf[64];
            line.clear();
            for (int x : v) {
                std::snprintf(buf, sizeof buf, "%4d", x);
                line += buf;
            }
            line += "  !-> Patt#: 1";
        }
        before = line;
        text += line + "\n";
    }
    return text;
}

// The keyword file said "intensities (F**2)" and "dataformat shelx" over records of Fobs and
// sigma(F), so Superflip took every modulus for an intensity (the density of |F|^(1/2)). It
// declares amplitudes with sigmas now; read in free format as that declaration asks, every
// record gives h k l Fobs sigma(F), the values of the fixed SHELX-type (Fou 2) file.
TEST(Superflip_Run, TheKeywordFileDeclaresTheFobsItsRecordsHold) {
    const struct {
        const char *code, *data;
    } cases[] = {{"pbso4x", "PBSO4.XRA"}, {"pbso4n", "PBSO4.CWN"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Examples / c.code))
            fs::copy_file(e.path(), e.path().filename());
        std::vector<std::vector<std::string>> records;
        for (int fou : {2, 7}) {
            lkrn_test::write_file(std::string(c.code) + ".pcr", with_fou(c.code, fou));
            const auto run = lkrn_test::run_process(KSTR_PATH, {c.code}, fs::current_path());
            ASSERT_EQ(run.status, 0) << run.out;
            std::vector<std::string> lines =
                lkrn_test::lines_of(lkrn_test::read_file(std::string(c.code) + ".fou"));
            if (fou == 2 && !lines.empty() && lines[0].rfind(" Phase no.:", 0) == 0)
                lines.erase(lines.begin());
            records.push_back(lines);
        }
        ASSERT_GT(records[1].size(), 100u);
        EXPECT_EQ(records[1], records[0]);
        const auto spf = lkrn_test::lines_of(lkrn_test::read_file(std::string(c.code) + ".spf"));
        std::string format, file;
        for (const std::string &l : spf) {
            if (l.rfind("dataformat", 0) == 0)
                format = l;
            if (l.rfind("fbegin", 0) == 0)
                file = l.substr(6);
        }
        EXPECT_EQ(format, "dataformat amplitude sigma");
        EXPECT_EQ(file, std::string("  ") + c.code + ".fou");
        for (const std::string &r : records[1]) {
            std::istringstream in(r);
            std::vector<double> v;
            for (double x; in >> x;)
                v.push_back(x);
            ASSERT_EQ(v.size(), 5u) << r;
            ASSERT_EQ(r.size(), 28u) << r;
            EXPECT_EQ(v[3], std::stod(r.substr(12, 8))) << r;
            EXPECT_EQ(v[4], std::stod(r.substr(20, 8))) << r;
            EXPECT_GE(v[3], 0.0) << r;
        }
    }
}

} // namespace superflip_run
