// Refinements one after another in one process, as a window runs them: each
// example's listing and files are those kstr writes when it refines the example
// alone, in a process of its own, but for the lines that carry the date, the
// time or the CPU time.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Many_Run_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

bool stamped(const std::string &line) {
    for (const char *mark : {"Date:", "Time:", "DATE & TIME", "Date and Time", "CPU"})
        if (line.find(mark) != std::string::npos)
            return true;
    // kstr's CPU time in minutes, below the seconds.
    return line.starts_with("                       ") && line.ends_with(" minutes");
}

// The lines but the stamped ones, without the blank lines that end the file (kstr
// writes two above its CPU time).
std::vector<std::string> unstamped_lines(const fs::path &file) {
    std::ifstream in(file);
    std::vector<std::string> v;
    for (std::string line; std::getline(in, line);)
        if (!stamped(line))
            v.push_back(line);
    while (!v.empty() && v.back().find_first_not_of(' ') == std::string::npos)
        v.pop_back();
    return v;
}

std::vector<std::string> names_in(const fs::path &dir) {
    std::vector<std::string> v;
    for (const auto &e : fs::directory_iterator(dir))
        v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// The first line where the two files differ, or none.
void expect_same_file(const fs::path &alone, const fs::path &after_others) {
    const std::vector<std::string> a = unstamped_lines(alone), b = unstamped_lines(after_others);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) {
            ADD_FAILURE() << after_others.filename() << ", line " << i + 1
                          << " of the kept lines:\n"
                          << "  alone:        " << a[i] << "\n  after others: " << b[i];
            return;
        }
    EXPECT_EQ(a.size(), b.size()) << after_others.filename() << ": line counts";
}

} // namespace

TEST(Many_Runs, EachExampleRefinesAsWhenRunAlone) {
    lkrn_test::Scratch_Dir dir;
    const std::vector<std::string> codes{"lamno3n", "pbso4x", "pbso4n"};
    for (const std::string &code : codes)
        for (const char *where : {"alone", "together"}) {
            const fs::path d = dir.path() / where / code;
            fs::create_directories(d);
            for (const auto &e : fs::directory_iterator(Many_Run_Examples / code))
                fs::copy_file(e.path(), d / e.path().filename());
        }
    for (const std::string &code : codes) {
        const lkrn_test::Process_Result r =
            lkrn_test::run_process(KSTR_PATH, {code}, dir.path() / "alone" / code);
        ASSERT_EQ(r.status, 0) << code << " alone:\n" << r.out;
    }
    for (const std::string &code : codes) {
        fs::current_path(dir.path() / "together" / code);
        ASSERT_EQ(lkrn_test::run_refinement(code), 0) << code << " after the others";
    }
    fs::current_path(dir.path());
    lkrn_work_arrays::Deallocate_Work_Arrays();
    for (const std::string &code : codes) {
        const fs::path alone = dir.path() / "alone" / code;
        const fs::path together = dir.path() / "together" / code;
        ASSERT_EQ(names_in(alone), names_in(together)) << code << ": the files written";
        for (const std::string &name : names_in(alone))
            expect_same_file(alone / name, together / name);
    }
}

// The axial-divergence set-ups of one run's peaks are found again by the next run's
// peaks at the same places (the same data, a supercell of the same structure): the
// later run still writes what it writes alone.
TEST(Many_Runs, ARunAfterOneOfTheSamePeaksRefinesAsAlone) {
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    const struct { const char *code, *before; } cases[] = {{"pbso4x", "supercell"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " after " + c.before);
        lkrn_test::Scratch_Dir dir;
        for (const char *where : {"alone", "after"}) {
            fs::create_directories(dir.path() / where);
            for (const auto &e : fs::directory_iterator(Many_Run_Examples / c.code))
                fs::copy_file(e.path(), dir.path() / where / e.path().filename());
        }
        const fs::path before = dir.path() / "before";
        fs::create_directories(before);
        std::string before_code = c.before;
        if (before_code == "supercell") {
            // PbSO4 as a P 1 cell of eight, one cycle, on the same X-ray pattern.
            fs::copy_file(Many_Run_Examples / "pbso4x" / "PBSO4.XRA", before / "PBSO4.XRA");
            std::string pcr =
                lkrn_test::read_file(data / "pbso4_supercells" / "pbso4x_p1_2x2x2.pcr");
            const std::size_t ncy = pcr.find("\n 20  0.10");
            ASSERT_NE(ncy, std::string::npos);
            pcr.replace(ncy, 4, "\n  1");
            lkrn_test::write_file(before / "p1.pcr", pcr);
            lkrn_test::write_file(before / "kestrand.dim",
                                  "MaxPOINT = 70000 !\nMaxREFLX = 46000 !\nMaxPARAM = 500 !\n"
                                  "MaxOVERL = 2024 !\n");
            before_code = "p1";
        } else {
            for (const auto &e : fs::directory_iterator(Many_Run_Examples / c.before))
                fs::copy_file(e.path(), before / e.path().filename());
        }
        const lkrn_test::Process_Result r =
            lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path() / "alone");
        ASSERT_EQ(r.status, 0) << r.out;
        fs::current_path(before);
        lkrn_test::run_refinement(before_code);
        fs::current_path(dir.path() / "after");
        ASSERT_EQ(lkrn_test::run_refinement(c.code), 0);
        fs::current_path(dir.path());
        lkrn_work_arrays::Deallocate_Work_Arrays();
        ASSERT_EQ(names_in(dir.path() / "alone"), names_in(dir.path() / "after"));
        for (const std::string &name : names_in(dir.path() / "alone"))
            expect_same_file(dir.path() / "alone" / name, dir.path() / "after" / name);
    }
}
