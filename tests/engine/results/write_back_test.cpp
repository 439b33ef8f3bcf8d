// kstr's write-back of a refinement that diverged: every value it writes is read again by
// the next run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

// PbSO4 with O3 starting at Biso 300 and one cycle: its position and Biso run off, the Biso
// wider than its field.
TEST(Write_Back, DivergedValuesAreWrittenSoThatTheNextRunReadsThem) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &e :
         fs::directory_iterator(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n"))
        fs::copy_file(e.path(), e.path().filename());
    std::string pcr = lkrn_test::read_file("pbso4n.pcr");
    for (const auto &[old, now] :
         {std::pair<std::string, std::string>{"\n 30  0.10", "\n  1  0.10"},
          {"O3     O        0.08500  0.02600  0.80600  0.78957",
           "O3     O        0.08500  0.02600  0.80600 300.00000"}}) {
        const auto at = pcr.find(old);
        ASSERT_NE(at, std::string::npos) << old;
        pcr.replace(at, old.size(), now);
    }
    lkrn_test::write_file("pbso4n.pcr", pcr);

    const auto first = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path());
    ASSERT_EQ(first.status, 0) << first.out;
    const std::string written = lkrn_test::read_file("pbso4n.pcr");
    const auto o3 = written.find("\nO3     O   ");
    ASSERT_NE(o3, std::string::npos) << written;
    const std::string line = written.substr(o3 + 1, written.find('\n', o3 + 1) - o3 - 1);
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
    // x, y, z, Biso and Occ, each after a blank.
    std::istringstream fields(line.substr(14));
    double x, y, z, b, occ;
    ASSERT_TRUE(fields >> x >> y >> z >> b >> occ) << line;
    EXPECT_GT(std::abs(b), 100.0) << line;
    EXPECT_EQ(occ, 1.0) << line;

    // The next run reads the whole file and goes on to its cycle.
    const auto second = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path());
    EXPECT_EQ(second.out.find("Error reading the PCR file"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("CYCLE:       1"), std::string::npos) << second.out;
}
