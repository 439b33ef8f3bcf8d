// kstr as a process on control files whose data-file name is a path: the point that starts the
// extension is the first one of the file's own name, whatever points its folders hold, and the
// file opened is the one named; the name is written back as it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::write_file;

namespace {

const fs::path Names_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

// The neutron example in dir/work with its data-file line replaced by name, the data placed at
// work/file, and one cycle.
void lay_out(const fs::path &dir, const std::string &name, const std::string &file) {
    fs::create_directories(dir / "work");
    std::string pcr = read_file(Names_Example / "pbso4n.pcr");
    for (const auto &[from, to] :
         {std::pair<std::string, std::string>{"\nPBSO4.CWN\n", "\n" + name + "\n"},
          {"\n 30  0.10", "\n  1  0.10"}}) {
        const auto at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    }
    write_file(dir / "work" / "pbso4n.pcr", pcr);
    const fs::path data = dir / "work" / file;
    fs::create_directories(data.parent_path());
    fs::copy_file(Names_Example / "PBSO4.CWN", data);
}

} // namespace

TEST(KstrDataFileNames, PathsAndExtensionsNameTheFileOpened) {
    struct Case {
        std::string line; // the data-file line of the control file
        std::string file; // where the data are, from the control file's folder
        std::string back; // the line written back
    };
    const std::vector<Case> cases{
        {"PBSO4.CWN", "PBSO4.CWN", "PBSO4.CWN"},
        {"../PBSO4.CWN", "../PBSO4.CWN", "../PBSO4.CWN"},
        {"./PBSO4.CWN", "PBSO4.CWN", "./PBSO4.CWN"},
        {"run.1/PBSO4.CWN", "run.1/PBSO4.CWN", "run.1/PBSO4.CWN"},
        {"run 1.d/bank1.CWN", "run 1.d/bank1.CWN", "run 1.d/bank1.CWN"},
        {"pbso4.cwn.dat", "pbso4.cwn.dat", "pbso4.cwn.dat"},
        {"PBSO4.neutrons", "PBSO4.neutrons", "PBSO4.neutrons"},
        {"../data.d/pbso4", "../data.d/pbso4.dat", "../data.d/pbso4.dat"},
        {"../data.d/../data.d/pbso4.xye", "../data.d/pbso4.xye", "../data.d/../data.d/pbso4.xye"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        lkrn_test::Scratch_Dir dir;
        lay_out(dir.path(), c.line, c.file);
        const fs::path work = dir.path() / "work";
        const auto run = lkrn_kstr_run_files::kstr(work, "pbso4n");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out.find("does not exist"), std::string::npos) << run.out;
        // The outputs beside the control file, and the name written back as it was read.
        EXPECT_TRUE(fs::exists(work / "pbso4n.out"));
        EXPECT_NE(read_file(work / "pbso4n.pcr")
                      .find("!File names of data(patterns) files\n" + c.back + "\n"),
                  std::string::npos);
    }
}

// The data file named on kstr's command line, from another folder, through folders with points
// or blanks, given relative or absolute, with an extension longer than six characters: the file
// opened is the one named. A longer extension whose first six characters name a file, where
// the whole one names none, opens that file as it always did.
TEST(KstrDataFileNames, TheCommandLineOpensTheDataFileNamed) {
    lkrn_test::Scratch_Dir dir;
    const fs::path work = dir.path() / "work";
    struct Case {
        std::string argument; // the data-file name on the command line
        std::string file;     // where the data are, from the working folder
        std::string listed;   // the data file the run lists at its end
    };
    const std::vector<Case> cases{
        {"PBSO4_XRA.xye", "PBSO4_XRA.xye", "PBSO4_XRA.xye"},
        {"PBSO4_XRA.xye_2027", "PBSO4_XRA.xye_2027", "PBSO4_XRA.xye_2027"},
        {"../data.d/pbso4.xrdml1", "../data.d/pbso4.xrdml1", "../data.d/pbso4.xrdml1"},
        {(dir.path() / "run 1.d" / "bank1.counts").string(), "../run 1.d/bank1.counts",
         (dir.path() / "run 1.d" / "bank1.counts").string()},
        {"run.1/PBSO4.xye", "run.1/PBSO4.xye", "run.1/PBSO4.xye"},
        {"pbso4.xye1234", "pbso4.xye12", "pbso4.xye12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        fs::remove_all(work);
        fs::create_directories(work);
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "trinac06" / "pbso4_1.pcr",
                      work / "pbso4_1.pcr");
        const fs::path data = work / c.file;
        fs::create_directories(data.parent_path());
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye", data,
                      fs::copy_options::overwrite_existing);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"pbso4_1", c.argument}, work);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("            - " + c.listed + "\n"), std::string::npos) << run.out;
        EXPECT_TRUE(fs::exists(work / "pbso4_1.out"));
        fs::remove(data);
    }
}
