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

#include "engine/driver/cycle_background.h"
#include "engine/model/engine_tables.h"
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

namespace {

// A control file and the folder it is refined in, with everything beside it.
struct Run_Files_Of {
    fs::path folder;
    std::string code;
    // Edits of the copied folder before the in-process runs start.
    void (*prepare)(const fs::path &folder) = nullptr;
    // A test control file copied, with the files of its folder, beside the folder's data.
    fs::path control_file{};
};

const fs::path Data_Dir = fs::path(LATKERN_TEST_DATA);

Run_Files_Of shipped_run(const char *code) {
    return {Many_Run_Examples / code, code};
}

void copy_folder(const fs::path &from, const fs::path &to) {
    fs::create_directories(to);
    for (const auto &e : fs::directory_iterator(from))
        if (e.is_regular_file())
            fs::copy_file(e.path(), to / e.path().filename());
}

void edit_pcr(const fs::path &pcr, const std::string &from, const std::string &to) {
    std::string text = lkrn_test::read_file(pcr);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    lkrn_test::write_file(pcr, text);
}

// The PbSO4 X-ray profile matching from a reflection list that only the fallback name
// "hkl1.hkl" finds: its own list, written by a first run of the matching, renamed.
void matching_from_fallback_list(const fs::path &folder) {
    const fs::path pcr = folder / "pbso4x.pcr";
    edit_pcr(pcr, "   5   0   0   0   0   0   0       1213.0400   0   0",
             "   5   0   0   2   0   0   0       1213.0400   0   0");
    edit_pcr(pcr, " 20  0.10", "  3  0.10");
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, folder).status, 0);
    fs::rename(folder / "pbso4x1.hkl", folder / "hkl1.hkl");
}

// The PbSO4 neutron profile matching from generated reflections, which writes the phase's
// reflection list.
void neutron_matching(const fs::path &folder) {
    const fs::path pcr = folder / "pbso4n.pcr";
    edit_pcr(pcr, "   5   0   0   0   0   0   0       1213.0400   0   0",
             "   5   0   0   2   0   0   0       1213.0400   0   0");
    edit_pcr(pcr, " 30  0.10", "  3  0.10");
}

// The test control file data/relative (tests/data) refined on the data of a shipped example.
Run_Files_Of beside_example(const char *example, const fs::path &relative) {
    return {Many_Run_Examples / example, relative.stem().string(), nullptr, Data_Dir / relative};
}

// PbSO4 with Y and an isotropic Lorentzian size refined together: on the X-ray doublet the
// pair is nearly dependent and named so, on neutron data it is exact and one is held.
void y_beside_size_xray(const fs::path &folder) {
    const fs::path pcr = folder / "pbso4x.pcr";
    edit_pcr(pcr, "   0.000000   0.000055   0.000000    0",
             "   0.000000   0.000055   0.010000  -10");
    edit_pcr(pcr, "    271.000      0.000      0.000", "    271.000      0.000    321.000");
    edit_pcr(pcr, "      31    !Number", "      32    !Number");
}
void y_beside_size_neutron(const fs::path &folder) {
    const fs::path pcr = folder / "pbso4n.pcr";
    edit_pcr(pcr, "   0.000000   0.000000   0.000000    0",
             "   0.000000   0.000000   0.010000  -10");
    edit_pcr(pcr, "    281.000      0.000      0.000", "    281.000      0.000    321.000");
    edit_pcr(pcr, "      31    !Number", "      32    !Number");
}

// PbSO4 X-ray again on the control file its first run, in a process of its own, wrote back.
void refined_once(const fs::path &folder) {
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, folder).status, 0);
}

} // namespace

// A run of any kind after a run of another kind (or the same control file again), in one
// process, writes what the same run writes in a process of its own: whatever the first run
// set, the second one reads only what it set itself.
TEST(Many_Runs, EachKindOfRunAfterAnotherWritesWhatItWritesAlone) {
    const struct {
        Run_Files_Of before, after;
    } cases[] = {
        {shipped_run("lab6tof"), shipped_run("lab6tof")},
        {shipped_run("lab6tof"), shipped_run("pbso4n")},
        {shipped_run("pbso4nx"), shipped_run("lab6tof")},
        {{Data_Dir / "magnetic", "lcmo"}, shipped_run("pbso4x")},
        {{Data_Dir / "single_crystal", "nacl"}, {Data_Dir / "magnetic", "lcmo"}},
        {shipped_run("lamno3n"), {Data_Dir / "single_crystal", "nacl"}},
        {shipped_run("pbso4nx"), shipped_run("pbso4x")},
        {{Data_Dir / "single_crystal", "rutile_sx"}, {Data_Dir / "single_crystal", "twin_p4"}},
        {{Many_Run_Examples / "pbso4x", "pbso4x", matching_from_fallback_list},
         {Many_Run_Examples / "pbso4n", "pbso4n", neutron_matching}},
        // PbSO4 neutron data with three more phases whose groups are listed operator by operator.
        {beside_example("pbso4n", "engine/pbso4n_cif_operators.pcr"),
         {Many_Run_Examples / "pbso4x", "pbso4x", refined_once}},
        {{Many_Run_Examples / "lamno3n", "lamno3n_two_phases"},
         {Many_Run_Examples / "pbso4x", "pbso4x", refined_once}},
        {shipped_run("pbso4x"), shipped_run("pbso4x")},
        // Runs without cycles after runs with them.
        {shipped_run("lab6tof"), beside_example("pbso4n", "control_file/pbso4n_calculation.pcr")},
        {shipped_run("lamno3n"), beside_example("pbso4x", "microstructure/platelet_files.pcr")},
        // Runs that solve nothing after runs that held a parameter or named a pair.
        {{Many_Run_Examples / "pbso4x", "pbso4x", y_beside_size_xray},
         beside_example("pbso4n", "control_file/pbso4n_calculation.pcr")},
        {{Many_Run_Examples / "pbso4n", "pbso4n", y_beside_size_neutron},
         beside_example("pbso4n", "control_file/pbso4n_calculation.pcr")},
        // A phase that the powder pattern does not hold, after two phases that it did.
        {{Many_Run_Examples / "lamno3n", "lamno3n_two_phases"},
         beside_example("pbso4x", "single_crystal/pbso4x_nacl_joint.pcr")},
        // Its single-crystal pattern holds no atom of the first phase: its species are the second
        // phase's alone.
        {beside_example("pbso4x", "single_crystal/pbso4x_nacl_joint.pcr"),
         beside_example("pbso4x", "single_crystal/pbso4x_nacl_joint.pcr")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after.code + " after " + c.before.code);
        lkrn_test::Scratch_Dir dir;
        // The same control file again runs in its own folder, on what its first run wrote back.
        const bool again = c.before.folder == c.after.folder && c.before.code == c.after.code;
        const fs::path before = dir.path() / (again ? "after" : "before");
        auto lay_out = [](const Run_Files_Of &run, const fs::path &folder) {
            copy_folder(run.folder, folder);
            // The control file with what lies beside it (its resolution file …).
            if (!run.control_file.empty())
                for (const auto &e : fs::directory_iterator(run.control_file.parent_path()))
                    if (e.is_regular_file())
                        fs::copy_file(e.path(), folder / e.path().filename(),
                                      fs::copy_options::overwrite_existing);
            if (run.prepare)
                run.prepare(folder);
        };
        lay_out(c.before, before);
        if (!again)
            lay_out(c.after, dir.path() / "after");
        ASSERT_FALSE(HasFatalFailure());
        fs::current_path(before);
        ASSERT_EQ(lkrn_test::run_refinement(c.before.code), 0);
        fs::current_path(dir.path());
        copy_folder(dir.path() / "after", dir.path() / "alone");
        const lkrn_test::Process_Result r =
            lkrn_test::run_process(KSTR_PATH, {c.after.code}, dir.path() / "alone");
        ASSERT_EQ(r.status, 0) << r.out;
        fs::current_path(dir.path() / "after");
        ASSERT_EQ(lkrn_test::run_refinement(c.after.code), 0);
        fs::current_path(dir.path());
        ASSERT_EQ(names_in(dir.path() / "alone"), names_in(dir.path() / "after"));
        for (const std::string &name : names_in(dir.path() / "alone"))
            expect_same_file(dir.path() / "alone" / name, dir.path() / "after" / name);
    }
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// The sign of Nba is kept apart from its count during a run (Background_Sign); the write-back
// gives Nba the sign of the file again. What reads the background kind after it (the final
// listings, the window) sees the kind the run refined, not the points of a positive Nba.
TEST(Many_Runs, TheWriteBackLeavesTheBackgroundKindOfEachPattern) {
    for (const char *code : {"pbso4x", "lab6tof", "lamno3n"}) {
        SCOPED_TRACE(code);
        lkrn_test::Scratch_Dir dir;
        copy_folder(Many_Run_Examples / code, dir.path());
        ASSERT_EQ(lkrn_test::run_refinement(code), 0);
        EXPECT_EQ(lkrn_cycle_background::Signed_Nba(1), -5);
        const std::string pcr = lkrn_test::read_file(dir.path() / (std::string(code) + ".pcr"));
        const std::size_t job = pcr.find("!Job Npr Nba");
        ASSERT_NE(job, std::string::npos);
        const std::vector<std::string> w =
            lkrn_test::words_of(pcr.substr(pcr.find('\n', job) + 1, 30));
        ASSERT_GE(w.size(), 3u);
        EXPECT_EQ(w[2], "-5");
    }
    lkrn_work_arrays::Deallocate_Work_Arrays();
}
