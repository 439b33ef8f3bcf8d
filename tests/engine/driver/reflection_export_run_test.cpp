// The reflection files a refinement writes for other programs (Fou 2, SHELX-type; Fou 7, the
// charge-flipping input), read as the receiving programs read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace reflection_export_run {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// The control file at pcr with the Fou value of its output line (either layout).
std::string with_fou(const fs::path &pcr_file, int fou) {
    std::istringstream pcr(lkrn_test::read_file(pcr_file));
    std::string text, before;
    for (std::string line; std::getline(pcr, line);) {
        const bool single =
            before.rfind(" NLI Prf Ins", 0) == 0 || before.rfind("!Ipr Ppl Ioc Mat Pcr", 0) == 0;
        if (single || before.rfind("!Ipr Ppl Ioc", 0) == 0) {
            std::istringstream in(line);
            std::vector<int> v;
            const std::size_t n = single ? 17 : 11;
            for (int x; v.size() < n && in >> x;)
                v.push_back(x);
            v.at(single ? 14 : 9) = fou;
            char buf[64];
            line.clear();
            for (int x : v) {
                std::snprintf(buf, sizeof buf, "%4d", x);
                line += buf;
            }
            if (!single)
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
TEST(Reflection_Export_Run, TheKeywordFileDeclaresTheFobsItsRecordsHold) {
    const fs::path sx = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    const struct {
        fs::path pcr, data;
        const char *as;
    } cases[] = {{Examples / "pbso4x" / "pbso4x.pcr", Examples / "pbso4x" / "PBSO4.XRA", ""},
                 {Examples / "pbso4n" / "pbso4n.pcr", Examples / "pbso4n" / "PBSO4.CWN", ""},
                 // Integrated intensities wrote no record for Fou 7: Superflip got an empty file.
                 {sx / "nacl_one_pattern.pcr", sx / "NaCl.int", "nacl_one_pattern.int"}};
    for (const auto &c : cases) {
        const std::string code = c.pcr.stem().string();
        SCOPED_TRACE(code);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(c.data, *c.as ? fs::path(c.as) : c.data.filename());
        if (fs::exists(c.pcr.parent_path() / "INST_XRY.PRM"))
            fs::copy_file(c.pcr.parent_path() / "INST_XRY.PRM", "INST_XRY.PRM");
        std::vector<std::vector<std::string>> records;
        for (int fou : {2, 7}) {
            lkrn_test::write_file(code + ".pcr", with_fou(c.pcr, fou));
            const auto run = lkrn_test::run_process(KSTR_PATH, {code}, fs::current_path());
            ASSERT_EQ(run.status, 0) << run.out;
            std::vector<std::string> lines =
                lkrn_test::lines_of(lkrn_test::read_file(code + ".fou"));
            records.push_back(lines);
        }
        ASSERT_GT(records[1].size(), 100u);
        EXPECT_EQ(records[1], records[0]);
        const auto spf = lkrn_test::lines_of(lkrn_test::read_file(code + ".spf"));
        std::string format, file;
        for (const std::string &l : spf) {
            if (l.rfind("dataformat", 0) == 0)
                format = l;
            if (l.rfind("fbegin", 0) == 0)
                file = l.substr(6);
        }
        EXPECT_EQ(format, "dataformat amplitude sigma");
        EXPECT_EQ(file, "  " + code + ".fou");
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

// The SHELX-type reflection file began with the text line " Phase no.:   1 PbSO4", where
// SHELX-type readers stop (iotbx: "Invalid character while reading integer value"). It holds
// records alone now, a later phase after the end record 0 0 0: iotbx reads the reflections of
// the first phase, as many as the phase lists, for a powder phase, the first of two phases
// and a single crystal.
TEST(Reflection_Export_Run, TheShelxTypeFileReadsAsHklf3) {
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("iotbx.shelx.hklf", dir.path()))
        GTEST_SKIP() << "python3-cctbx is not installed";
    const fs::path data = LATKERN_TEST_DATA;
    const struct {
        fs::path pcr;
        std::vector<fs::path> files;
    } cases[] = {
        {Examples / "pbso4x" / "pbso4x.pcr", {Examples / "pbso4x" / "PBSO4.XRA"}},
        {data / "data_files" / "11BM_NAC_cut.pcr", {data / "data_files" / "11BM_NAC_cut.fxye"}},
        {data / "single_crystal" / "nacl_one_pattern.pcr", {data / "single_crystal" / "NaCl.int"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pcr.filename().string());
        for (const fs::path &f : c.files)
            fs::copy_file(
                f, f.filename() == "NaCl.int" ? fs::path("nacl_one_pattern.int") : f.filename(),
                fs::copy_options::overwrite_existing);
        const std::string code = c.pcr.stem().string();
        lkrn_test::write_file(code + ".pcr", with_fou(c.pcr, 2));
        const auto run = lkrn_test::run_process(KSTR_PATH, {code}, fs::current_path());
        ASSERT_EQ(run.status, 0) << run.out;
        const auto lines = lkrn_test::lines_of(lkrn_test::read_file(code + ".fou"));
        std::size_t first = 0;
        while (first < lines.size() && lines[first].rfind("   0   0   0", 0) != 0)
            ++first;
        ASSERT_GT(first, 10u);
        const auto read =
            lkrn_test::run_process(lkrn_test::Reference_Python,
                                   {"-c", "from iotbx.shelx import hklf\n"
                                          "r = hklf.reader(file_object=open('" +
                                              code +
                                              ".fou'))\n"
                                              "print(len(r.indices()), sum(r.data()))"},
                                   fs::current_path());
        ASSERT_EQ(read.status, 0) << read.out;
        std::istringstream in(read.out);
        std::size_t n = 0;
        double sum = 0.0, mine = 0.0;
        in >> n >> sum;
        for (std::size_t i = 0; i < first; ++i)
            mine += std::stod(lines[i].substr(12, 8));
        EXPECT_EQ(n, first);
        EXPECT_NEAR(sum, mine, 1e-6 * mine);
        for (std::size_t i = first + 1; i < lines.size(); ++i) {
            if (lines[i].find("Phase no.:") != std::string::npos) {
                EXPECT_EQ(lines[i - 1], "   0   0   0    0.00    0.00") << i;
            }
        }
    }
}

} // namespace reflection_export_run
